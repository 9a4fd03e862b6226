// The table builders driven as the back end drives them: the manager's tables first, then every title set's
// in volume order, the information sizes fed to the volume plan, the volume placed, every title set's
// finish and the manager's last; then the records are written without laying them out again and read by
// libdvdread, lsdvd and mediainfo.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableBuilderProject.h"
#include "dvd/platform/base/streams/CountedPtr.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace {

constexpr int64_t kBedSecond = tableproject::kTicksPerSecond;

// Two title sets: V1 with a root menu (M1) and title t1 of P1 (two chapters), V2 with title u1 of Q1. The
// manager has a title menu (G1), a first-play chain, a text data manager and the parental country "ZZ".
std::string BedProject() {
    const std::string plain = "UseGlobalPalette = false; ";
    return "PGC = [ FP = { domain = \"FP\"; " + plain +
           "},\n"
           " G1 = { domain = \"VMGM\"; entryType = true; " +
           plain +
           "},\n"
           " M1 = { domain = \"VTSM\"; vtsIDReference = \"V1\"; entryType = true; " +
           plain +
           "},\n"
           " P1 = { domain = \"VTS\"; vtsIDReference = \"V1\"; entryType = true; ttIDReference = \"t1\"; "
           "srpIDReference = \"s1\"; timeInterval = 1; " +
           plain +
           "entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" }, e2 = { isPTT = true; bPointType "
           "= "
           "\"PGENTRY\" } ] },\n"
           " Q1 = { domain = \"VTS\"; vtsIDReference = \"V2\"; entryType = true; ttIDReference = \"u1\"; "
           "srpIDReference = \"r1\"; " +
           plain +
           "entryPoint = [ f1 = { isPTT = true } ] } ];\n"
           " VMG = { bpIDFirstPlayReference = \"FP\"; hasTextDataManager = true; id = \"DISC\";\n"
           "   TXTDT_LU = [ td = { TXTDT_LCD = 25966; TXTDT_LU_SRP = [ a = { IDCD = 48; ByteText = \"Disc\" "
           "} ] } "
           "];\n"
           "   overview = { parentalCountries = [ \"ZZ\" ] };\n"
           "   VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ g = { bpIDReference = \"G1\"; MenuID = 2 } ] } "
           "] "
           "};\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" } ];\n"
           "     VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ m = { bpIDReference = \"M1\"; "
           "MenuID = 3 "
           "} ] } ] } },\n"
           "   V2 = { VTSTT = [ u1 = { } ]; VTS_PGCI_SRP = [ r1 = { bpIDReference = \"Q1\" } ] } ]";
}

// 32-bit big-endian word of the bytes at the offset.
uint32_t BedWord(const std::vector<uint8_t>& bytes, std::size_t at) {
    return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) |
           (uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

std::vector<uint8_t> BedFile(BSPMolecule& record) {
    std::ostringstream out;
    record.Write(out, false);
    const std::string text = out.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

void BedWrite(BSPMolecule& record, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = BedFile(record);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The volume of BedProject planned (one VOB per chain), built, placed and finished as the back end does.
struct BedVolume {
    tablebuild::Project project{BedProject()};
    tableproject::VideoFacts facts;
    ManagerTableBuilder manager{project.volume};
    std::vector<CountedPtr<TitleSetTableBuilder>> titleSets;

    BedVolume() {
        CVolumeNode& volume = project.volume;
        tableproject::AddChain(volume.Manager().Menu(), "G1",
                               tableproject::AddVOB(volume.Manager().Menu(), {kBedSecond}, 1, 0, 4));
        CVTSNode& v1 = volume.AppendTitleSet("V1");
        tableproject::AddChain(v1.Menu(), "M1", tableproject::AddVOB(v1.Menu(), {kBedSecond}, 1, 0, 3));
        CPGCNode& p1 = tableproject::AddChain(
            v1.Title(), "P1", tableproject::AddVOB(v1.Title(), {5 * kBedSecond, 5 * kBedSecond}, 1, 0, 10));
        p1.TitleNum = 1; // the title each chain plays, as the planners number it
        // A program per chapter: the second cell starts program 2.
        p1.PGs().front().Cells().pop_back();
        CellRef& second = p1.AppendPG().AppendCell();
        second.VobID = 1;
        second.CellID = 2;
        CVTSNode& v2 = volume.AppendTitleSet("V2");
        tableproject::AddChain(v2.Title(), "Q1", tableproject::AddVOB(v2.Title(), {3 * kBedSecond}, 1, 0, 6))
            .TitleNum = 1;

        // The planners number the VOBs of every domain from 1.
        for (DomainContent* content : {&volume.Manager().Menu(), &v1.Menu(), &v1.Title(), &v2.Title()})
            content->vobs.Blocks().front().VOB(0).SetVOBID(1);

        manager.BuildAll();
        for (CVTSNode& node : volume.TitleSets()) {
            titleSets.emplace_back(new TitleSetTableBuilder(volume, node.Name()));
            titleSets.back()->Build();
        }

        // Sizes into the plan, then the files packed from sector 0: IFO, menu VOB, title VOBs, BUP.
        VIDEOTSLayout& layout = volume.Layout();
        uint32_t at = 0;
        const auto place = [&at](VIDEOTSLayout::VTS& entry, uint32_t ifo, uint64_t menus, uint64_t titles) {
            entry.SetIFOSize(ifo);
            entry.SetMenuVOBSize(static_cast<uint32_t>(menus));
            entry.SetTitleVOBSize(static_cast<uint32_t>(titles));
            entry.SetStart(at + ifo + static_cast<uint32_t>(menus));
            at += entry.GetExtent();
        };
        place(layout.Manager(), manager.InformationSectors(), volume.Manager().Menu().vobs.SectorCount(), 0);
        for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets)
            place(layout.Get(builder->Name()), builder->InformationSectors(),
                  builder->Node().Menu().vobs.SectorCount(), builder->Node().Title().vobs.SectorCount());
        for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) builder->Finish();
        manager.Finish();
    }
};

} // namespace

TEST(BackEndDrive, ManagerFirstTitleSetsInOrderFinishesLast) {
    BedVolume bed;
    CVolumeNode& volume = bed.project.volume;
    ManagerTableBuilder& manager = bed.manager;
    std::vector<CountedPtr<TitleSetTableBuilder>>& titleSets = bed.titleSets;
    VIDEOTSLayout& layout = volume.Layout();
    // The manager: information of 8 sectors (management table with the first-play chain, titles, menus,
    // parental, attributes, text, menu cells, menu VOBUs: eight tables, each from a sector boundary).
    VMGI& vmgi = volume.Manager().Info();
    const uint32_t vmgSectors = manager.InformationSectors();
    EXPECT_EQ(vmgSectors, 8u);
    const std::vector<uint8_t> vmg = BedFile(vmgi);
    ASSERT_EQ(vmg.size(), vmgSectors * 2048u);
    EXPECT_EQ(std::string(vmg.begin(), vmg.begin() + 12), "DVDVIDEO-VMG");
    EXPECT_EQ(BedWord(vmg, 12), 2 * vmgSectors + 4 - 1); // last sector of the manager (IFO, VOB, BUP)
    EXPECT_EQ(BedWord(vmg, 28), vmgSectors - 1);         // last sector of its information
    EXPECT_EQ(BedWord(vmg, 0xC0), vmgSectors);           // menu VOB start, after the IFO
    // The table starts, as sector numbers, in the order of the tables.
    for (std::size_t field = 0; field < 7; ++field) EXPECT_EQ(BedWord(vmg, 0xC4 + 4 * field), field + 1);
    EXPECT_EQ(vmgi.titleSearch.info.end.Get(), 8u + 2u * 12u - 1u);
    EXPECT_NE(vmgi.menus.front().info.end.Get(), 0u);
    EXPECT_EQ(vmgi.parental.front().info.end.Get(), 8u + 8u + 8u * (2u + 2u * 2u) - 1u);
    EXPECT_EQ(vmgi.attributes.info.end.Get(), 8u + 2u * 4u + 2u * 776u - 1u);
    EXPECT_EQ(vmgi.text.front().info.end.Get(), 20u + 8u + 208u + 4u + 5u - 1u);
    // Title starts relative to the manager, plan numbers, chapters.
    const std::vector<TT_SRP>& titles = vmgi.titleSearch.titles;
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].vtsStartSector.Get(), layout.Get("V1").GetIFOSector());
    EXPECT_EQ(titles[1].vtsStartSector.Get(), layout.Get("V2").GetIFOSector());
    EXPECT_EQ(titles[0].chapters.Get(), 2u);
    EXPECT_EQ(titles[1].vtsn.Get(), 2u);
    // The first title set's attributes copied; its menu attributes stay (it has menus), the second's are 0.
    EXPECT_EQ(vmgi.attributes.records[0].attributes.menuVideo.coding.Get(), 1u);
    EXPECT_EQ(vmgi.attributes.records[1].attributes.menuVideo.coding.Get(), 0u);

    // Every title set: last sectors, table starts in sectors, end addresses, written without a new layout.
    for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) {
        SCOPED_TRACE(builder->Name());
        VTSI& vtsi = builder->Info();
        const VIDEOTSLayout::VTS& plan = layout.Get(builder->Name());
        const std::vector<uint8_t> vts = BedFile(vtsi);
        ASSERT_EQ(vts.size(), builder->InformationSectors() * 2048u);
        EXPECT_EQ(BedWord(vts, 12), plan.GetExtent() - 1);
        EXPECT_EQ(BedWord(vts, 28), plan.GetIFOSize() - 1);
        EXPECT_EQ(BedWord(vts, 0xC4), plan.GetStart() - plan.GetIFOSector()); // title VOBs start
        EXPECT_EQ(BedWord(vts, 0xC8), 1u);                                    // chapter search table
        for (std::size_t field = 0; field < 8; ++field) EXPECT_LT(BedWord(vts, 0xC8 + 4 * field), 16u);
        EXPECT_EQ(vtsi.chapterSearch.info.end.Get(), vtsi.chapterSearch.Size(0) - 1);
        EXPECT_EQ(vtsi.titleChains.info.end.Get(), vtsi.titleChains.Size(0) - 1);
    }
    // Writing twice gives the same bytes (IFO and BUP).
    EXPECT_EQ(BedFile(vmgi), vmg);
}

TEST(BackEndDrive, OutsideReadersReadTheWrittenInformationFiles) {
    BedVolume bed;
    CVolumeNode& volume = bed.project.volume;
    ifodisc::TempFolder folder;
    const std::filesystem::path videoTs = folder.Path() / "VIDEO_TS";
    std::filesystem::create_directories(videoTs);
    // Every file twice, as .IFO and .BUP.
    CVMGNode& manager = volume.Manager();
    BedWrite(manager.Info(), videoTs / manager.IFOFileName());
    BedWrite(manager.Info(), videoTs / manager.BUPFileName());
    for (CVTSNode& node : volume.TitleSets()) {
        BedWrite(node.Info(), videoTs / node.IFOFileName());
        BedWrite(node.Info(), videoTs / node.BUPFileName());
    }

    EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    auto reader = std::make_unique<videots::Reader>(folder.Path());
    const std::string& log = reader->log;
    ASSERT_NE(reader->dvd, nullptr) << log;
    {
        videots::Reader::Ifo vmg = reader->Open(0);
        ASSERT_NE(vmg, nullptr) << log;
        const vmgi_mat_t& mat = *vmg->vmgi_mat;
        EXPECT_EQ(std::string(mat.vmg_identifier, 12), "DVDVIDEO-VMG");
        EXPECT_EQ(mat.vmgi_last_sector, bed.manager.InformationSectors() - 1);
        EXPECT_EQ(mat.vmg_nr_of_title_sets, 2);
        EXPECT_EQ(mat.vmgm_vobs, bed.manager.InformationSectors());
        ASSERT_NE(vmg->first_play_pgc, nullptr);
        ASSERT_NE(vmg->tt_srpt, nullptr);
        ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 2);
        EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 2);
        EXPECT_EQ(vmg->tt_srpt->title[0].title_set_nr, 1);
        EXPECT_EQ(vmg->tt_srpt->title[1].title_set_nr, 2);
        EXPECT_EQ(vmg->tt_srpt->title[1].vts_ttn, 1);
        EXPECT_EQ(vmg->tt_srpt->title[1].title_set_sector, volume.Layout().Get("V2").GetIFOSector());
        ASSERT_NE(vmg->pgci_ut, nullptr);
        ASSERT_EQ(vmg->pgci_ut->nr_of_lus, 1);
        EXPECT_EQ(vmg->pgci_ut->lu[0].lang_code, 0x656E);
        EXPECT_EQ(vmg->pgci_ut->lu[0].exists, 0x80);
        EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 1);
        ASSERT_NE(vmg->ptl_mait, nullptr);
        EXPECT_EQ(vmg->ptl_mait->nr_of_countries, 1);
        EXPECT_EQ(vmg->ptl_mait->countries[0].country_code, 0x5A5A);
        ASSERT_NE(vmg->vts_atrt, nullptr);
        EXPECT_EQ(vmg->vts_atrt->nr_of_vtss, 2);
        ASSERT_NE(vmg->txtdt_mgi, nullptr);
        EXPECT_EQ(std::string(vmg->txtdt_mgi->disc_name, 12), "DISC        ");
        ASSERT_NE(vmg->menu_c_adt, nullptr);
        EXPECT_EQ(vmg->menu_c_adt->nr_of_vobs, 1);
        ASSERT_NE(vmg->menu_vobu_admap, nullptr);
    }
    {
        videots::Reader::Ifo vts = reader->Open(1);
        ASSERT_NE(vts, nullptr) << log;
        EXPECT_EQ(std::string(vts->vtsi_mat->vts_identifier, 12), "DVDVIDEO-VTS");
        ASSERT_NE(vts->vts_ptt_srpt, nullptr);
        ASSERT_EQ(vts->vts_ptt_srpt->nr_of_srpts, 1);
        ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 2);
        EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[1].pgcn, 1);
        EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[1].pgn, 2);
        ASSERT_NE(vts->pgci_ut, nullptr);
        EXPECT_EQ(vts->pgci_ut->lu[0].exists, 0x80); // root menu
        ASSERT_NE(vts->vts_pgcit, nullptr);
        EXPECT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
    }
    EXPECT_EQ(log.find("CHECK_VALUE failed"), std::string::npos) << log;
    reader.reset();

    ASSERT_TRUE(ifodisc::ToolPresent("lsdvd")) << "lsdvd is not installed";
    int status = -1;
    const std::string xml = ifodisc::Squashed(
        ifodisc::Run("lsdvd -Ox -c -d '" + folder.Path().string() + "' 2>/dev/null", &status));
    EXPECT_EQ(status, 0) << xml;
    // NTSC: 10 s play 299 frames (9 s and 29 frames), 3 s 89; one chapter per program of title 1.
    EXPECT_NE(xml.find("<track> <ix>1</ix> <length>9.967</length> <vts_id>DVDVIDEO-VTS</vts_id> <chapter> "
                       "<ix>1</ix> <length>4.967</length> <startcell>1</startcell> </chapter> <chapter> "
                       "<ix>2</ix> <length>4.967</length> <startcell>2</startcell> </chapter>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<track> <ix>2</ix> <length>2.967</length>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<ix>3</ix>"), std::string::npos) << xml;

    // mediainfo on the IFOs: the title set's program with its NTSC video, length and chapter marks; the
    // manager's menus.
    ASSERT_TRUE(ifodisc::ToolPresent("mediainfo")) << "mediainfo is not installed";
    const std::string vts =
        ifodisc::Squashed(ifodisc::Run("mediainfo '" + (videoTs / "VTS_01_0.IFO").string() + "'"));
    for (const char* line :
         {"Format : DVD Video", "Format profile : Program", "Duration : 9 s 966 ms", "Width : 720 pixels",
          "Height : 480 pixels", "Standard : NTSC", "00:00:00.000 : Chapter 1", "00:00:04.966 : Chapter 2"})
        EXPECT_NE(vts.find(line), std::string::npos) << line << "\n" << vts;
    const std::string vmg =
        ifodisc::Squashed(ifodisc::Run("mediainfo '" + (videoTs / "VIDEO_TS.IFO").string() + "'"));
    EXPECT_NE(vmg.find("Format profile : Menu"), std::string::npos) << vmg;
}
