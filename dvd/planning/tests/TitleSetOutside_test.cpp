// A title set built and finished by the title-set table builder, written as VTS_01_0.IFO and .BUP beside a
// minimal manager, and read back by libdvdread's ifoOpen field by field: identification, sectors, stream
// attributes, the title chain, its time map, cell addresses and VOBU map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableProject.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace {

using tableproject::kTicksPerSecond;

using videots::ByValue;

void TsoWrite(VTSI& record, const std::filesystem::path& path) {
    std::ostringstream out;
    record.Write(out, false);
    std::ofstream file(path, std::ios::binary);
    file << out.str();
    ASSERT_TRUE(file.good()) << path;
}

// The title set V1 built, placed (information, then `titleSectors` of title VOBs, then the backup) and
// finished by the title-set table builder, written as VTS_01_0.IFO and .BUP beside a minimal manager (with
// the title set's attributes) into folder/VIDEO_TS. Returns the information sectors.
uint32_t TsoBuildAndWrite(tableproject::Project& project, CVTSNode& vts, uint32_t titleSectors,
                          const std::filesystem::path& folder) {
    TitleSetTableBuilder builder(project.volume, "V1");
    builder.Build();
    const uint32_t ifo = builder.InformationSectors();
    tableproject::PlaceTitleSet(project.volume, "V1", ifo, 0, titleSectors, 64 + ifo);
    builder.Finish();
    ifodisc::MinimalDisc disc({}, {});
    VTS_ATR& attributes = disc.vmgi.attributes.records[0]; // what the manager's builder copies
    attributes.category.CopyFrom(vts.Info().mat.category);
    attributes.attributes.CopyFrom(vts.Info().mat.attributes);
    disc.WriteTo(folder);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
        TsoWrite(vts.Info(), folder / "VIDEO_TS" / name);
    return ifo;
}

// Title set V1: title t1 played by P1 (PAL 16:9, 10 s, time interval 1, one chapter), AC-3 and linear PCM
// audio in English and French, one English subpicture stream.
const char* const kTsoProject =
    "DR = { PGC = [ P1 = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; srpIDReference "
    "= "
    "\"s1\"; entryType = true; UseGlobalPalette = false; timeInterval = 1;\n"
    "  entryPoint = [ e1 = { isPTT = true; bPointType = \"PGENTRY\" } ];\n"
    "  track = [ Vt = { trackType = \"VIDEO\"; Stream = [ Vs = { pgcRelativeStartTime = 0.0; "
    "pgcRelativePlayTime = "
    "10.0; streamRef = { SFRef = \"pal169\"; StreamID = 1 } } ] } ] } ];\n"
    " VTS = [ V1 = { VTSTT = [ t1 = { AGL_Ns = 1 } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" } ];\n"
    "  TitleStreamAttributes = { Video = { applicationType = 0; displayMode = 2 }; Subpicture = { "
    "streamCount = 1 } "
    "} } ] }";

// Appends a VOBU of 2.5 s and 10 sectors at the sector to the cell.
CVobuNode& TsoVobu(CCellNode& cell, uint32_t sector) {
    CVobuNode& vobu = cell.AppendVOBU();
    vobu.PlayTime = 5 * kTicksPerSecond / 2;
    vobu.LBNumber = sector;
    vobu.PackCount = 10;
    return vobu;
}

// The one program of the title chain P1, the chain of title 1.
CPGNode& TsoProgram(DomainContent& titles) {
    CPGCNode& chain = titles.nav.AppendPGCToFirstLU();
    chain.Ref = "P1";
    chain.TitleNum = 1;
    return chain.AppendPG();
}

// The volume's title set V1 of kTsoProject with its streams: PAL 16:9 720 x 576 video, AC-3 and linear PCM
// audio in English and French, one English subpicture stream.
CVTSNode& TsoTitleSet(tableproject::Project& project) {
    VTSEditor settings = project.root.GetVTSByName("V1");
    AudioSPUAttributeEditor audio = settings.GetTitleStreamAttributes().GetAudio();
    audio.ResizeStreams(2);
    audio.SetStreamAttributes(0, 1, 0x656E, 0);
    audio.SetStreamAttributes(1, 1, 0x6672, 0);
    AudioSPUAttributeEditor subpictures = settings.GetTitleStreamAttributes().GetSubpicture();
    subpictures.ResizeStreams(1);
    subpictures.SetStreamAttributes(0, 1, 0x656E, 0);

    CVTSNode& vts = project.volume.AppendTitleSet("V1");
    DomainContent& titles = vts.Title();
    titles.video.VideoFormat = 1;
    titles.video.AspectRatio = 2;
    titles.video.HorizontalResolution = 720;
    titles.video.VerticalResolution = 576;
    titles.audio = {AudioInfo{1, 16, 2, 2}, AudioInfo{0, 24, 3, 2}};
    return vts;
}

TEST(TitleSetOutsideRead, LibdvdreadReadsTheTitleSetFieldByField) {
    tableproject::VideoFacts facts;
    tableproject::Project project(kTsoProject);
    CVTSNode& vts = TsoTitleSet(project);
    DomainContent& titles = vts.Title();
    // One VOB of two 5-second cells, each of two VOBUs of 2.5 s and 10 sectors, from sector 0 of the title
    // VOBs.
    CBlockNode& block = titles.vobs.AppendBlock();
    CVNode& vob = block.AppendVNode();
    vob.SetVOBID(1);
    uint32_t sector = 0;
    for (uint8_t id = 1; id <= 2; ++id) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = id;
        cell.AngleCount = 1;
        cell.PlayTime = 5 * kTicksPerSecond;
        for (int k = 0; k < 2; ++k) {
            TsoVobu(cell, sector);
            sector += 10;
        }
    }
    CPGNode& program = TsoProgram(titles);
    for (uint8_t id = 1; id <= 2; ++id) {
        CellRef& cell = program.AppendCell();
        cell.VobID = 1;
        cell.CellID = id;
    }

    ifodisc::TempFolder folder;
    const uint32_t ifo = TsoBuildAndWrite(project, vts, sector, folder.Path());

    EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    videots::Reader::Ifo handle = reader.Open(1);
    ASSERT_NE(handle, nullptr) << reader.log;
    EXPECT_EQ(reader.log.find("CHECK_VALUE failed"), std::string::npos) << reader.log;

    const vtsi_mat_t* mat = handle->vtsi_mat;
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(std::string(mat->vts_identifier, 12), "DVDVIDEO-VTS");
    EXPECT_EQ(ByValue(mat->specification_version), 0x11u);
    EXPECT_EQ(ByValue(mat->vtsi_last_sector), ifo - 1);
    EXPECT_EQ(ByValue(mat->vts_last_sector), 2 * ifo + sector - 1);
    EXPECT_EQ(ByValue(mat->vtstt_vobs), ifo);
    EXPECT_EQ(ByValue(mat->vtsm_vobs), 0u);
    EXPECT_EQ(ByValue(mat->vtsi_last_byte), 2047u);

    // No menus: every menu attribute is 0.
    EXPECT_EQ(ByValue(mat->vtsm_video_attr.mpeg_version), 0u);
    EXPECT_EQ(ByValue(mat->nr_of_vtsm_audio_streams), 0u);
    EXPECT_EQ(ByValue(mat->nr_of_vtsm_subp_streams), 0u);

    // MPEG-2, 625/50, 16:9 with the project's display mode, 720 x 576.
    const video_attr_t& video = mat->vts_video_attr;
    EXPECT_EQ(ByValue(video.mpeg_version), 1u);
    EXPECT_EQ(ByValue(video.video_format), 1u);
    EXPECT_EQ(ByValue(video.display_aspect_ratio), 3u);
    EXPECT_EQ(ByValue(video.permitted_df), 2u);
    EXPECT_EQ(ByValue(video.picture_size), 0u);

    EXPECT_EQ(ByValue(mat->nr_of_vts_audio_streams), 2u);
    const audio_attr_t& ac3 = mat->vts_audio_attr[0];
    EXPECT_EQ(ByValue(ac3.audio_format), 0u);
    EXPECT_EQ(ByValue(ac3.lang_type), 1u);
    EXPECT_EQ(ByValue(ac3.quantization), 3u);
    EXPECT_EQ(ByValue(ac3.sample_frequency), 0u);
    EXPECT_EQ(ByValue(ac3.channels), 1u);
    EXPECT_EQ(ByValue(ac3.lang_code), 0x656Eu);
    const audio_attr_t& pcm = mat->vts_audio_attr[1];
    EXPECT_EQ(ByValue(pcm.audio_format), 4u);
    EXPECT_EQ(ByValue(pcm.quantization), 2u);
    EXPECT_EQ(ByValue(pcm.sample_frequency), 1u);
    EXPECT_EQ(ByValue(pcm.lang_code), 0x6672u);
    EXPECT_EQ(ByValue(mat->nr_of_vts_subp_streams), 1u);
    EXPECT_EQ(ByValue(mat->vts_subp_attr[0].lang_code), 0x656Eu);

    // The title chain: title 1, an entry chain of 10 s (PAL), its two cells.
    ASSERT_NE(handle->vts_pgcit, nullptr);
    EXPECT_EQ(ByValue(handle->vts_pgcit->nr_of_pgci_srp), 1u);
    const pgci_srp_t* pointers = handle->vts_pgcit->pgci_srp;
    EXPECT_EQ(ByValue(pointers[0].entry_id), 0x81u);
    const pgc_t* pgc = pointers[0].pgc;
    ASSERT_NE(pgc, nullptr);
    EXPECT_EQ(ByValue(pgc->playback_time.second), 0x10u);
    EXPECT_EQ(ByValue(pgc->playback_time.frame_u), 0x40u);
    EXPECT_EQ(ByValue(pgc->nr_of_cells), 2u);

    // One time map of 9 entries (1 s to 9 s), each in the VOBU playing then.
    ASSERT_NE(handle->vts_tmapt, nullptr);
    EXPECT_EQ(ByValue(handle->vts_tmapt->nr_of_tmaps), 1u);
    const vts_tmap_t* maps = handle->vts_tmapt->tmap;
    EXPECT_EQ(ByValue(maps[0].tmu), 1u);
    ASSERT_EQ(ByValue(maps[0].nr_of_entries), 9u);
    const map_ent_t* entries = maps[0].map_ent;
    EXPECT_EQ(ByValue(entries[0]), 0u);          // 1 s: first VOBU
    EXPECT_EQ(ByValue(entries[2]), 10u);         // 3 s: second VOBU
    EXPECT_EQ(ByValue(entries[3]), 0x8000000Au); // 4 s: second VOBU, last entry of cell 1
    EXPECT_EQ(ByValue(entries[4]), 20u);         // 5 s: on the boundary, the third VOBU
    EXPECT_EQ(ByValue(entries[8]), 0x8000001Eu); // 9 s: fourth VOBU, last entry of cell 2

    ASSERT_NE(handle->vts_c_adt, nullptr);
    EXPECT_EQ(ByValue(handle->vts_c_adt->nr_of_vobs), 1u);
    const cell_adr_t* cells = handle->vts_c_adt->cell_adr_table;
    EXPECT_EQ(ByValue(cells[1].cell_id), 2u);
    EXPECT_EQ(ByValue(cells[1].start_sector), 20u);
    EXPECT_EQ(ByValue(cells[1].last_sector), 39u);

    ASSERT_NE(handle->vts_vobu_admap, nullptr);
    const uint32_t* vobus = handle->vts_vobu_admap->vobu_start_sectors;
    EXPECT_EQ(ByValue(vobus[3]), 30u);
}

// An interleaved block of two VOBs, directors-cut branches or the two angles of title t1, whose interleaved
// units alternate on the disc; each VOBU is 10 sectors and 2.5 s. The chain plays every cell of both VOBs.
struct TsoInterleavedCase {
    const char* name;
    int32_t kind; // block kind
    // For each VOB, for each cell, its VOBUs as (start sector, interleaved-unit number).
    std::vector<std::vector<std::vector<std::pair<uint32_t, uint16_t>>>> vobs;
    uint32_t sectors; // title VOB sectors in all
};

// The title VOBU map lists the VOBUs in disc order; every cell piece holds only its own cell's VOBUs; every
// table agrees with the others.
TEST(TitleSetOutsideRead, InterleavedBlockTablesAgree) {
    const TsoInterleavedCase cases[] = {
        {"BranchesOfOneCellEach", kBlockInterleaved, {{{{0, 0}, {20, 1}}}, {{{10, 0}, {30, 1}}}}, 40},
        // VOB 1's first unit holds its cell 1 and the start of its cell 2.
        {"UnitAcrossTwoCells", kBlockInterleaved, {{{{0, 0}}, {{10, 0}, {30, 1}}}, {{{20, 0}, {40, 1}}}}, 50},
        {"TwoAngles", kBlockMultiAngle, {{{{0, 0}, {20, 1}}}, {{{10, 0}, {30, 1}}}}, 40},
    };
    for (const TsoInterleavedCase& c : cases) {
        SCOPED_TRACE(c.name);
        tableproject::VideoFacts facts;
        std::string text = kTsoProject;
        if (c.kind == kBlockMultiAngle) text.replace(text.find("AGL_Ns = 1"), 10, "AGL_Ns = 2");
        tableproject::Project project(text);
        DomainContent& titles = TsoTitleSet(project).Title();
        CBlockNode& block = titles.vobs.AppendBlock();
        block.BlockType = c.kind;
        CPGNode& program = TsoProgram(titles);
        for (uint16_t id = 1; id <= c.vobs.size(); ++id) {
            CVNode& vob = block.AppendVNode();
            vob.SetVOBID(id);
            for (const std::vector<std::pair<uint32_t, uint16_t>>& vobus : c.vobs[id - 1]) {
                CCellNode& cell = vob.AppendCell();
                cell.ID = static_cast<uint8_t>(vob.Cells().size());
                cell.AngleCount = c.kind == kBlockMultiAngle ? static_cast<uint8_t>(c.vobs.size()) : 1;
                for (const auto& [sector, unit] : vobus) {
                    CVobuNode& vobu = TsoVobu(cell, sector);
                    vobu.ILVUNum = unit;
                    vobu.ILVUStart = 1;
                    cell.PlayTime += vobu.PlayTime;
                }
                CellRef& entry = program.AppendCell();
                entry.VobID = id;
                entry.CellID = cell.ID;
            }
        }
        ifodisc::TempFolder folder;
        TsoBuildAndWrite(project, project.volume.TitleSets()[0], c.sectors, folder.Path());
        EXPECT_EQ(videots::TableProblems(folder.Path()), "");
    }
}

} // namespace
