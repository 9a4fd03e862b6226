// A small project built through every table builder and written as a VIDEO_TS folder by the back end's
// navigation-file stream, read back by outside readers: libdvdread field by field (with its messages
// kept), lsdvd, dvdunauthor and mediainfo. libdvdread's records are packed: their fields are compared by
// value, never through references.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/planning/tests/TableBuildersVolume.h"

namespace {

using tablesvolume::FileBytes;
using tablesvolume::OneLine;
using videots::ByValue;
using videots::Reader;

// The small disc written once into a temporary folder.
struct WrittenDisc {
    tablesvolume::SmallDisc disc;
    ifodisc::TempFolder folder;
    explicit WrittenDisc(const tablesvolume::ChainCells& cells = tablesvolume::SmallDiscCells())
        : disc(cells) {
        tablesvolume::WriteVideoTs(disc.project.volume, folder.Path());
    }
    std::filesystem::path File(const std::string& name) const { return folder.Path() / "VIDEO_TS" / name; }
    const VIDEOTSLayout::VTS& Plan(const std::string& name) { return disc.project.volume.Layout().Get(name); }
};

// BCD time of a chain: hours, minutes, seconds and the frame byte (rate code in the top two bits).
void ExpectTime(dvd_time_t time, uint64_t seconds, uint64_t frameByte) {
    EXPECT_EQ(ByValue(time.hour), 0u);
    EXPECT_EQ(ByValue(time.minute), 0u);
    EXPECT_EQ(ByValue(time.second), seconds);
    EXPECT_EQ(ByValue(time.frame_u), frameByte);
}

TEST(TableBuildersOutside, IfoAndBupFilesAreTheSame) {
    WrittenDisc written;
    for (const char* name : {"VIDEO_TS", "VTS_01_0", "VTS_02_0"}) {
        SCOPED_TRACE(name);
        const std::string ifo = FileBytes(written.File(std::string(name) + ".IFO"));
        ASSERT_FALSE(ifo.empty());
        EXPECT_EQ(ifo.size() % 2048, 0u);
        EXPECT_EQ(FileBytes(written.File(std::string(name) + ".BUP")), ifo);
    }
}

TEST(TableBuildersOutside, LibdvdreadReadsTheManagerFieldByField) {
    WrittenDisc written;
    const uint32_t v1 = written.Plan("V1").GetIFOSector();
    const uint32_t v2 = written.Plan("V2").GetIFOSector();
    const uint32_t vmgSectors = written.disc.builders->manager.InformationSectors();
    Reader reader(written.folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        Reader::Ifo vmg = reader.Open(0);
        ASSERT_NE(vmg, nullptr) << reader.log;
        const vmgi_mat_t* mat = vmg->vmgi_mat;
        EXPECT_EQ(std::string(mat->vmg_identifier, 12), "DVDVIDEO-VMG");
        EXPECT_EQ(ByValue(mat->specification_version), 0x11u);
        EXPECT_EQ(ByValue(mat->vmg_nr_of_title_sets), 2u);
        EXPECT_EQ(ByValue(mat->vmgi_last_sector), vmgSectors - 1);
        EXPECT_EQ(ByValue(mat->vmgm_vobs), vmgSectors);                  // the menu VOB right after the IFO
        EXPECT_EQ(ByValue(mat->vmgi_last_byte), 1023u + 236u + 8u + 8u); // with the first play's one command

        // First play: its one pre-command, an all-zero palette.
        ASSERT_NE(vmg->first_play_pgc, nullptr);
        const pgc_command_tbl_t* commands = vmg->first_play_pgc->command_tbl;
        ASSERT_NE(commands, nullptr);
        EXPECT_EQ(ByValue(commands->nr_of_pre), 1u);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(ByValue(vmg->first_play_pgc->palette[k]), 0u) << k;

        // Titles: t1 (two chains: title type 1; parental field 3 of its entry chain with 4 of the other chain
        // of its group), t2 and u1; UOP0 set where the first chain has no time-search interval.
        ASSERT_NE(vmg->tt_srpt, nullptr);
        ASSERT_EQ(ByValue(vmg->tt_srpt->nr_of_srpts), 3u);
        struct TitleRow {
            uint64_t chapters, set, number, type, parental, uop0;
            uint32_t sector;
        };
        const TitleRow rows[] = {{3, 1, 1, 1, 7, 1, v1}, {1, 1, 2, 0, 0, 0, v1}, {2, 2, 1, 0, 0, 1, v2}};
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE("title " + std::to_string(t + 1));
            const title_info_t& title = vmg->tt_srpt->title[t];
            EXPECT_EQ(ByValue(title.nr_of_ptts), rows[t].chapters);
            EXPECT_EQ(ByValue(title.title_set_nr), rows[t].set);
            EXPECT_EQ(ByValue(title.vts_ttn), rows[t].number);
            EXPECT_EQ(ByValue(title.nr_of_angles), 1u);
            EXPECT_EQ(ByValue(title.pb_ty.multi_or_random_pgc_title), rows[t].type);
            EXPECT_EQ(ByValue(title.pb_ty.title_or_time_play), rows[t].uop0);
            EXPECT_EQ(ByValue(title.parental_id), rows[t].parental);
            EXPECT_EQ(ByValue(title.title_set_sector), rows[t].sector);
        }

        // Menus: one English unit with the title menu (entry, menu 2).
        ASSERT_NE(vmg->pgci_ut, nullptr);
        ASSERT_EQ(ByValue(vmg->pgci_ut->nr_of_lus), 1u);
        EXPECT_EQ(ByValue(vmg->pgci_ut->lu[0].lang_code), 0x656Eu);
        EXPECT_EQ(ByValue(vmg->pgci_ut->lu[0].exists), 0x80u);
        ASSERT_EQ(ByValue(vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp), 1u);
        EXPECT_EQ(ByValue(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id), 0x82u);

        // Parental: "ZZ" masks 1, 4, ... 16384 from level 1 to 8 for the manager and both title sets; "US"
        // has no levels in the project.
        ASSERT_NE(vmg->ptl_mait, nullptr);
        ASSERT_EQ(ByValue(vmg->ptl_mait->nr_of_countries), 2u);
        EXPECT_EQ(ByValue(vmg->ptl_mait->nr_of_vtss), 2u);
        EXPECT_EQ(ByValue(vmg->ptl_mait->countries[0].country_code), 0x5A5Au);
        EXPECT_EQ(ByValue(vmg->ptl_mait->countries[1].country_code), 0x5553u);
        EXPECT_EQ(ByValue(vmg->ptl_mait->countries[0].pf_ptl_mai_start_byte), 8u + 16u);
        EXPECT_EQ(ByValue(vmg->ptl_mait->countries[1].pf_ptl_mai_start_byte), 8u + 16u + 48u);
        for (int set = 0; set <= 2; ++set)
            for (int level = 0; level < 8; ++level) {
                EXPECT_EQ(ByValue(vmg->ptl_mait->countries[0].pf_ptl_mai[set][level]), 1u << (2 * level))
                    << set << " " << level;
                EXPECT_EQ(ByValue(vmg->ptl_mait->countries[1].pf_ptl_mai[set][level]), 0u)
                    << set << " " << level;
            }

        // Title-set attributes: V1's menus are MPEG-2 video, V2 has no menus and zero menu attributes.
        ASSERT_NE(vmg->vts_atrt, nullptr);
        ASSERT_EQ(ByValue(vmg->vts_atrt->nr_of_vtss), 2u);
        EXPECT_EQ(ByValue(vmg->vts_atrt->vts[0].last_byte), 775u);
        EXPECT_EQ(ByValue(vmg->vts_atrt->vts[0].vtsm_vobs_attr.mpeg_version), 1u);
        EXPECT_EQ(ByValue(vmg->vts_atrt->vts[1].vtsm_vobs_attr.mpeg_version), 0u);
        EXPECT_EQ(ByValue(vmg->vts_atrt->vts[1].vtsm_vobs_attr.display_aspect_ratio), 0u);
        EXPECT_EQ(ByValue(vmg->vts_atrt->vts[1].vtstt_vobs_video_attr.mpeg_version), 1u);

        // Text data: the identifier padded with spaces.
        ASSERT_NE(vmg->txtdt_mgi, nullptr);
        EXPECT_EQ(std::string(vmg->txtdt_mgi->disc_name, 12), "SMALL DISC  ");

        // Menu cells and VOBUs: the title menu's one cell of 4 sectors.
        ASSERT_NE(vmg->menu_c_adt, nullptr);
        EXPECT_EQ(ByValue(vmg->menu_c_adt->nr_of_vobs), 1u);
        EXPECT_EQ(ByValue(vmg->menu_c_adt->cell_adr_table[0].vob_id), 1u);
        EXPECT_EQ(ByValue(vmg->menu_c_adt->cell_adr_table[0].cell_id), 1u);
        EXPECT_EQ(ByValue(vmg->menu_c_adt->cell_adr_table[0].start_sector), 0u);
        EXPECT_EQ(ByValue(vmg->menu_c_adt->cell_adr_table[0].last_sector), 3u);
        ASSERT_NE(vmg->menu_vobu_admap, nullptr);
        EXPECT_EQ(ByValue(vmg->menu_vobu_admap->last_byte), 7u);
        EXPECT_EQ(ByValue(vmg->menu_vobu_admap->vobu_start_sectors[0]), 0u);
    }
    EXPECT_FALSE(reader.ChecksFailed()) << reader.log;
}

// Without manager menu VOB data (the title menu plays no cell): no menu VOB start, no menu cells, zero menu
// attributes, and the manager's parental fields of every level 0 while the title sets' stay.
TEST(TableBuildersOutside, LibdvdreadReadsAManagerWithoutMenuVOBs) {
    tablesvolume::ChainCells cells = tablesvolume::SmallDiscCells();
    cells.erase("G1");
    WrittenDisc written(cells);
    Reader reader(written.folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        Reader::Ifo vmg = reader.Open(0);
        ASSERT_NE(vmg, nullptr) << reader.log;
        EXPECT_EQ(ByValue(vmg->vmgi_mat->vmgm_vobs), 0u);
        EXPECT_EQ(ByValue(vmg->vmgi_mat->vmgm_video_attr.mpeg_version), 0u);
        EXPECT_EQ(ByValue(vmg->vmgi_mat->vmgm_video_attr.display_aspect_ratio), 0u);
        EXPECT_EQ(ByValue(vmg->vmgi_mat->nr_of_vmgm_audio_streams), 0u);
        EXPECT_EQ(vmg->menu_c_adt, nullptr);
        EXPECT_EQ(vmg->menu_vobu_admap, nullptr);
        ASSERT_NE(vmg->pgci_ut, nullptr);
        EXPECT_EQ(ByValue(vmg->pgci_ut->lu[0].exists), 0x80u);
        ASSERT_NE(vmg->ptl_mait, nullptr);
        for (int level = 0; level < 8; ++level) {
            EXPECT_EQ(ByValue(vmg->ptl_mait->countries[0].pf_ptl_mai[0][level]), 0u) << level;
            for (int set = 1; set <= 2; ++set)
                EXPECT_EQ(ByValue(vmg->ptl_mait->countries[0].pf_ptl_mai[set][level]), 1u << (2 * level))
                    << set << " " << level;
        }
    }
    EXPECT_FALSE(reader.ChecksFailed()) << reader.log;
}

TEST(TableBuildersOutside, LibdvdreadReadsTheTitleSetsFieldByField) {
    WrittenDisc written;
    Reader reader(written.folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        Reader::Ifo vts = reader.Open(1);
        ASSERT_NE(vts, nullptr) << reader.log;
        const vtsi_mat_t* mat = vts->vtsi_mat;
        EXPECT_EQ(std::string(mat->vts_identifier, 12), "DVDVIDEO-VTS");
        const uint32_t ifo = written.disc.builders->titleSets[0]->InformationSectors();
        EXPECT_EQ(ByValue(mat->vtsi_last_sector), ifo - 1);
        EXPECT_EQ(ByValue(mat->vtsm_vobs), ifo);
        EXPECT_EQ(ByValue(mat->vtstt_vobs), ifo + 2 * tablesvolume::kVobuSectors); // after two menu cells

        // Chapters: t1 is chain 1 programs 1 and 2, then chain 2 (its next chain) program 1; t2 chain 3.
        ASSERT_NE(vts->vts_ptt_srpt, nullptr);
        ASSERT_EQ(ByValue(vts->vts_ptt_srpt->nr_of_srpts), 2u);
        ASSERT_EQ(ByValue(vts->vts_ptt_srpt->title[0].nr_of_ptts), 3u);
        const uint64_t chapters[3][2] = {{1, 1}, {1, 2}, {2, 1}};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(ByValue(vts->vts_ptt_srpt->title[0].ptt[j].pgcn), chapters[j][0]) << j;
            EXPECT_EQ(ByValue(vts->vts_ptt_srpt->title[0].ptt[j].pgn), chapters[j][1]) << j;
        }
        ASSERT_EQ(ByValue(vts->vts_ptt_srpt->title[1].nr_of_ptts), 1u);
        EXPECT_EQ(ByValue(vts->vts_ptt_srpt->title[1].ptt[0].pgcn), 3u);

        // Title chains: P1 (entry of title 1, next chain 2, 7 s: 6 s 29 frames at rate 3),
        // P2 (title 1), P3 (entry of title 2).
        ASSERT_NE(vts->vts_pgcit, nullptr);
        ASSERT_EQ(ByValue(vts->vts_pgcit->nr_of_pgci_srp), 3u);
        const uint64_t entries[] = {0x81, 0x01, 0x82};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ByValue(vts->vts_pgcit->pgci_srp[k].entry_id), entries[k]) << k;
        // P1 and P2, one parental group, form a parental block: modes 1 (first) and 3 (last), type 1.
        const uint64_t masks[] = {3, 4, 0}, modes[] = {1, 3, 0}, types[] = {1, 1, 0};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ByValue(vts->vts_pgcit->pgci_srp[k].ptl_id_mask), masks[k]) << k;
            EXPECT_EQ(ByValue(vts->vts_pgcit->pgci_srp[k].block_mode), modes[k]) << k;
            EXPECT_EQ(ByValue(vts->vts_pgcit->pgci_srp[k].block_type), types[k]) << k;
        }
        const pgc_t* p1 = vts->vts_pgcit->pgci_srp[0].pgc;
        ASSERT_NE(p1, nullptr);
        ExpectTime(p1->playback_time, 0x06, 0xC0 | 0x29);
        EXPECT_EQ(ByValue(p1->nr_of_programs), 2u);
        EXPECT_EQ(ByValue(p1->nr_of_cells), 2u);
        EXPECT_EQ(ByValue(p1->next_pgc_nr), 2u);
        EXPECT_EQ(ByValue(p1->cell_playback[1].first_sector), 4u);
        EXPECT_EQ(ByValue(p1->cell_playback[1].last_sector), 7u);
        ExpectTime(vts->vts_pgcit->pgci_srp[2].pgc->playback_time, 0x04, 0xC0 | 0x29);

        // Menus: root (3) and chapter (7) menus, existence byte 0x88.
        ASSERT_NE(vts->pgci_ut, nullptr);
        ASSERT_EQ(ByValue(vts->pgci_ut->nr_of_lus), 1u);
        EXPECT_EQ(ByValue(vts->pgci_ut->lu[0].exists), 0x88u);
        ASSERT_EQ(ByValue(vts->pgci_ut->lu[0].pgcit->nr_of_pgci_srp), 2u);
        EXPECT_EQ(ByValue(vts->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id), 0x83u);
        EXPECT_EQ(ByValue(vts->pgci_ut->lu[0].pgcit->pgci_srp[1].entry_id), 0x87u);

        // Time maps: none for P1 and P2 (no interval), P3's in units of its interval of 1 s.
        ASSERT_NE(vts->vts_tmapt, nullptr);
        ASSERT_EQ(ByValue(vts->vts_tmapt->nr_of_tmaps), 3u);
        EXPECT_EQ(ByValue(vts->vts_tmapt->tmap[0].tmu), 0u);
        EXPECT_EQ(ByValue(vts->vts_tmapt->tmap[0].nr_of_entries), 0u);
        EXPECT_EQ(ByValue(vts->vts_tmapt->tmap[2].tmu), 1u);
        // 5 s in units of 1.001 s: 4 entries, all in the chain's one VOBU (sector 12, after P1's and P2's),
        // the last flagged.
        ASSERT_EQ(ByValue(vts->vts_tmapt->tmap[2].nr_of_entries), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ByValue(vts->vts_tmapt->tmap[2].map_ent[k]), k == 3 ? 0x8000000Cu : 12u) << k;

        // Cells and VOBUs of the titles: 4 cells of 4 sectors one after another.
        ASSERT_NE(vts->vts_c_adt, nullptr);
        EXPECT_EQ(ByValue(vts->vts_c_adt->nr_of_vobs), 3u);
        ASSERT_NE(vts->vts_vobu_admap, nullptr);
        EXPECT_EQ(ByValue(vts->vts_vobu_admap->last_byte), 4u + 4u * 4u - 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ByValue(vts->vts_vobu_admap->vobu_start_sectors[k]), 4u * k) << k;
        ASSERT_NE(vts->menu_c_adt, nullptr);
        EXPECT_EQ(ByValue(vts->menu_c_adt->nr_of_vobs), 2u);
    }
    {
        Reader::Ifo vts = reader.Open(2);
        ASSERT_NE(vts, nullptr) << reader.log;
        EXPECT_EQ(ByValue(vts->vtsi_mat->vtsm_vobs), 0u);
        EXPECT_EQ(ByValue(vts->vtsi_mat->vtsm_video_attr.mpeg_version), 0u);
        EXPECT_EQ(vts->pgci_ut, nullptr);
        EXPECT_EQ(vts->menu_c_adt, nullptr);
        ASSERT_NE(vts->vts_ptt_srpt, nullptr);
        ASSERT_EQ(ByValue(vts->vts_ptt_srpt->title[0].nr_of_ptts), 2u);
        EXPECT_EQ(ByValue(vts->vts_ptt_srpt->title[0].ptt[1].pgn), 2u);
    }
    EXPECT_FALSE(reader.ChecksFailed()) << reader.log;
}

// lsdvd: three titles with their NTSC lengths (7 s, 5 s, 6 s less one frame's rounding) and the chapters
// of the title's first chain.
TEST(TableBuildersOutside, LsdvdListsTitlesChaptersAndLengths) {
    ASSERT_TRUE(ifodisc::ToolPresent("lsdvd")) << "lsdvd is not installed";
    WrittenDisc written;
    int status = -1;
    const std::string xml = OneLine(
        ifodisc::Run("lsdvd -Ox -c -d '" + written.folder.Path().string() + "' 2>/dev/null", &status));
    ASSERT_EQ(status, 0) << xml;
    tablesvolume::ExpectFragments(
        xml, {"<track> <ix>1</ix> <length>6.967</length> <vts_id>DVDVIDEO-VTS</vts_id> <chapter> <ix>1</ix> "
              "<length>3.967</length> <startcell>1</startcell> </chapter> <chapter> <ix>2</ix> "
              "<length>2.967</length> <startcell>2</startcell> </chapter>",
              "<track> <ix>2</ix> <length>4.967</length>", "<track> <ix>3</ix> <length>5.967</length>"});
    EXPECT_EQ(xml.find("<ix>4</ix>"), std::string::npos) << xml;
}

// dvdunauthor: the first play's jump into title set 1's root menu, the title map, menu entries and the
// next-chain link of title 1.
TEST(TableBuildersOutside, DvdunauthorShowsTitleMapMenusAndFirstPlay) {
    ASSERT_TRUE(ifodisc::ToolPresent("dvdunauthor")) << "dvdunauthor (dvdauthor) is not installed";
    WrittenDisc written;
    int status = -1;
    std::string errors;
    const std::string xml = tablesvolume::Decompiled(written.File(""), status, errors);
    ASSERT_EQ(status, 0) << errors;
    tablesvolume::ExpectFragments(xml, {"<fpc> jump titleset 1 menu entry root; <!-- title=1 --> </fpc> "
                                        "<titlemap titleset=\"1\" title=\"1\"/> <titlemap titleset=\"1\" "
                                        "title=\"2\"/> <titlemap titleset=\"2\" title=\"1\"/>",
                                        "<pgc entry=\"title\">", "<pgc entry=\"root\">",
                                        "<pgc entry=\"ptt\">", "<pgc next=\"2\">"});
}

// mediainfo: both title-set files are DVD video of NTSC 720 x 480 with the first title's length.
TEST(TableBuildersOutside, MediainfoReadsTheInformationFiles) {
    ASSERT_TRUE(ifodisc::ToolPresent("mediainfo")) << "mediainfo is not installed";
    WrittenDisc written;
    struct Row {
        const char* file;
        const char* general;
    };
    const Row rows[] = {{"VIDEO_TS.IFO", "DVD Video|Menu|"},
                        {"VTS_01_0.IFO", "DVD Video|Program|6966"},
                        {"VTS_02_0.IFO", "DVD Video|Program|5966"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = "'" + written.File(row.file).string() + "'";
        EXPECT_EQ(OneLine(ifodisc::Run("mediainfo --Inform='General;%Format%|%Format_Profile%|%Duration%' " +
                                       path)),
                  row.general);
        EXPECT_EQ(OneLine(ifodisc::Run("mediainfo --Inform='Video;%Width%x%Height% %Standard%' " + path)),
                  "720x480 NTSC");
    }
}

} // namespace
