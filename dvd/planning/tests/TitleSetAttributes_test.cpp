// Tests of the title-set table builder's stream attributes and finish step.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableProject.h"

namespace {

using tableproject::kTicksPerSecond;

// Title set V1 with title t1 and chains P1 to P<n> (search pointers s1 to s<n>), the title stream
// attributes of `titleAttributes`; chain k (from 1) gets `keys[k - 1]`.
std::string TsaProject(const std::vector<std::string>& keys, const std::string& titleAttributes = "") {
    // The opening "DR = { " is 7 characters long, and the AssetCompliance case cuts off exactly
    // that much with substr(7) to put its own opening in front. A change to this prefix needs the
    // same change there.
    std::string text = "DR = { PGC = [ ";
    std::string pointers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        text += std::string(i ? ",\n " : "") + "P" + n +
                " = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; UseGlobalPalette = "
                "false; " +
                keys[i] + " }";
        pointers += std::string(i ? ", " : "") + "s" + n + " = { bpIDReference = \"P" + n + "\" }";
    }
    text += " ];\n VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ " + pointers + " ]; " +
            titleAttributes + " } ] }";
    return text;
}

// Member order matters: `vts` refers to the title set that the constructor appends to the
// project's volume, so `project` has to be constructed before it. Tests set stream facts through
// `vts` and settings through the project text or `project.root`, then run the builder on
// `project.volume`.
struct TsaFixture {
    tableproject::VideoFacts facts;
    tableproject::Project project;
    CVTSNode& vts;

    explicit TsaFixture(const std::string& text) : project(text), vts(project.volume.AppendTitleSet("V1")) {}
    // Sizes are in sectors. The tests call this between Build() and Finish(), because Finish()
    // derives its sector numbers from them.
    void Place(uint32_t ifo, uint32_t menus, uint32_t titles, uint32_t start) {
        tableproject::PlaceTitleSet(project.volume, "V1", ifo, menus, titles, start);
    }
    VTS_ATRI& Attributes() { return vts.Info().mat.attributes; }
};

// Copies raw bytes from the record's start, so that packed bit fields are compared as stored. `n`
// must not exceed the record's size.
std::vector<uint8_t> TsaBytes(const BSPMolecule& record, std::size_t n) {
    return std::vector<uint8_t>(record.Data(), record.Data() + n);
}

// ---- Attributes ----------------------------------------------------------------------------------------

TEST(TitleSetAttributes, IdentificationVersionAndCategory) {
    TsaFixture f(TsaProject({""}, "TitleStreamAttributes = { Video = { applicationType = 2 } };"));
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    const std::string id = "DVDVIDEO-VTS";
    EXPECT_EQ(TsaBytes(f.vts.Info().mat, 12), std::vector<uint8_t>(id.begin(), id.end()));
    EXPECT_EQ(f.vts.Info().mat.vern.version.Get(), 0x11u);
    EXPECT_EQ(f.vts.Info().mat.category.type.Get(), 2u);
}

TEST(TitleSetAttributes, TwoTitleAudioStreams) {
    TsaFixture f(TsaProject({""}));
    f.vts.Title().audio = {AudioInfo{1, 16, 2, 2}, AudioInfo{0, 24, 3, 2}};
    AudioSPUAttributeEditor audio = f.project.root.GetVTSByName("V1").GetTitleStreamAttributes().GetAudio();
    audio.ResizeStreams(2);
    // A language code is two ASCII letters in one number: 0x656E is "en", 0x6672 is "fr". They
    // come back as bytes 2 and 3 of each entry.
    audio.SetStreamAttributes(0, 1, 0x656E, 0);
    audio.SetStreamAttributes(1, 1, 0x6672, 0);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    const VTS_ATRI& attributes = f.Attributes();
    EXPECT_EQ(attributes.audioCount.count.Get(), 2u);
    // AC-3: coding 0, quantization 3, 48 kHz, 2 channels; linear PCM 24 bits 96 kHz: coding 4, 2, 1.
    EXPECT_EQ(TsaBytes(attributes.audio.entries[0], 8),
              (std::vector<uint8_t>{0x04, 0xC1, 0x65, 0x6E, 0, 0, 0, 0}));
    // Byte 0 holds the coding in its top 3 bits and the language type in bits 3 and 2: 100 0 01 00
    // is 0x84. Byte 1 holds quantization, sample rate and channels minus 1: 10 01 0 001 is 0x91.
    EXPECT_EQ(TsaBytes(attributes.audio.entries[1], 8),
              (std::vector<uint8_t>{0x84, 0x91, 0x66, 0x72, 0, 0, 0, 0}));
    for (std::size_t i = 2; i < 8; ++i)
        EXPECT_EQ(TsaBytes(attributes.audio.entries[i], 8), std::vector<uint8_t>(8, 0)) << i;
}

TEST(TitleSetAttributes, AudioStreamWithoutFormatIsNotCounted) {
    TsaFixture f(TsaProject({""}));
    // Codes 2 and 4 become coding 2 and 6; code 3 has none. Its stream is left out of the count,
    // yet the others keep their index: entry 1 stays zero and the 6-channel stream is described in
    // entry 2, with a count of 2.
    f.vts.Title().audio = {AudioInfo{2, 16, 2, 2}, AudioInfo{3, 16, 2, 2}, AudioInfo{4, 16, 2, 6}};
    f.project.root.GetVTSByName("V1").GetTitleStreamAttributes().GetAudio().ResizeStreams(3);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    const VTS_ATRI& attributes = f.Attributes();
    EXPECT_EQ(attributes.audioCount.count.Get(), 2u);
    EXPECT_EQ(attributes.audio.entries[0].coding.Get(), 2u);
    EXPECT_EQ(attributes.audio.entries[0].quantization.Get(), 0u);
    EXPECT_EQ(TsaBytes(attributes.audio.entries[1], 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(attributes.audio.entries[2].coding.Get(), 6u);
    EXPECT_EQ(attributes.audio.entries[2].quantization.Get(), 3u);
    EXPECT_EQ(attributes.audio.entries[2].channelsMinus1.Get(), 5u);
}

TEST(TitleSetAttributes, CountsNeverExceedTheirTables) {
    // Nine title audio streams and 40 subpicture streams: the tables describe 8 and 32 of them.
    TsaFixture f(TsaProject({""}));
    f.vts.Title().audio = std::vector<AudioInfo>(9, AudioInfo{1, 16, 2, 2});
    StreamAttributesEditor settings = f.project.root.GetVTSByName("V1").GetTitleStreamAttributes();
    AudioSPUAttributeEditor audio = settings.GetAudio();
    audio.ResizeStreams(9);
    AudioSPUAttributeEditor subpictures = settings.GetSubpicture();
    subpictures.ResizeStreams(32);
    // The count is set apart from the 32 stream settings, so here the number alone exceeds the
    // limit.
    subpictures.SetStreamCount(40);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    EXPECT_EQ(f.Attributes().audioCount.count.Get(), 8u);
    EXPECT_EQ(f.Attributes().subpictureCount.count.Get(), 32u);
}

TEST(TitleSetAttributes, TitleVideoCodes) {
    TsaFixture f(TsaProject({""}, "TitleStreamAttributes = { Video = { displayMode = 2; filmCameraMode = 1; "
                                  "sourceLetterboxed = 1 } };"));
    // These facts supply system, aspect and resolution, the project text the display and film
    // modes. Aspect 2 becomes code 3 for 16:9, and 704 x 576 becomes resolution 1.
    VideoInfo& video = f.vts.Title().video;
    video.VideoFormat = 1;
    video.AspectRatio = 2;
    video.HorizontalResolution = 704;
    video.VerticalResolution = 576;
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    const VTS_V_ATR& v = f.Attributes().video;
    EXPECT_EQ(v.coding.Get(), 1u);
    EXPECT_EQ(v.system.Get(), 1u);
    EXPECT_EQ(v.aspect.Get(), 3u);
    EXPECT_EQ(v.displayModes.Get(), 2u);
    EXPECT_EQ(v.resolution.Get(), 1u);
    EXPECT_EQ(v.letterboxed.Get(), 0u); // 16:9 is never letterboxed
    EXPECT_EQ(v.filmMode.Get(), 1u);
}

// By default a bad aspect ratio stops the builder with an error. With AssetCompliance = 1 it
// passes as code 0, and a picture size that fits no entry is written as code 7 instead of being
// refused.
TEST(TitleSetAttributes, TitleVideoErrorsAndCompliance) {
    {
        TsaFixture f(TsaProject({""}));
        f.vts.Title().video.AspectRatio = 0;
        TitleSetTableBuilder builder(f.project.volume, "V1");
        EXPECT_EQ(tableproject::ErrorText([&] { builder.FillAttributes(); }),
                  "Illegal Video Still aspect ratio.");
    }
    {
        TsaFixture f("DR = { AssetCompliance = 1; " + TsaProject({""}).substr(7));
        f.vts.Title().video.AspectRatio = 0;
        f.vts.Title().video.VerticalResolution = 576; // 720 x 576 is no NTSC size
        TitleSetTableBuilder builder(f.project.volume, "V1");
        builder.FillAttributes();
        EXPECT_EQ(f.Attributes().video.aspect.Get(), 0u);
        EXPECT_EQ(f.Attributes().video.resolution.Get(), 7u);
    }
}

// A picture size is judged together with its video format: 352 x 240 is code 3 with the default
// format, whose system code is 0, but illegal with format 1. The display mode of 3 arises without
// any setting in the project.
TEST(TitleSetAttributes, MenuVideoResolutionAndFormat) {
    {
        TsaFixture f(TsaProject({""}));
        f.vts.Menu().video.HorizontalResolution = 352;
        f.vts.Menu().video.VerticalResolution = 240;
        TitleSetTableBuilder builder(f.project.volume, "V1");
        builder.FillAttributes();
        EXPECT_EQ(f.Attributes().menuVideo.resolution.Get(), 3u);
        EXPECT_EQ(f.Attributes().menuVideo.system.Get(), 0u);
        EXPECT_EQ(f.Attributes().menuVideo.displayModes.Get(), 3u);
    }
    {
        TsaFixture f(TsaProject({""}));
        f.vts.Menu().video.VideoFormat = 1;
        f.vts.Menu().video.HorizontalResolution = 352;
        f.vts.Menu().video.VerticalResolution = 240;
        TitleSetTableBuilder builder(f.project.volume, "V1");
        EXPECT_EQ(tableproject::ErrorText([&] { builder.FillAttributes(); }), "Illegal picture resolution.");
    }
    {
        TsaFixture f(TsaProject({""}));
        f.vts.Menu().video.VideoFormat = 3;
        TitleSetTableBuilder builder(f.project.volume, "V1");
        EXPECT_EQ(tableproject::ErrorText([&] { builder.FillAttributes(); }), "Unsupported video format.");
    }
}

TEST(TitleSetAttributes, MenuAudioFromItsFirstStream) {
    TsaFixture f(TsaProject({""}, "MenuStreamAttributes = { Subpicture = { streamCount = 1 } };"));
    // The streams differ in codec, bits and channels, so values taken from the second would show:
    // its coding would be 0 and its channel field 5. The count still covers both.
    f.vts.Menu().audio = {AudioInfo{0, 20, 2, 2}, AudioInfo{1, 16, 2, 6}};
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.FillAttributes();
    const VTS_ATRI& attributes = f.Attributes();
    EXPECT_EQ(attributes.menuAudioCount.count.Get(), 2u);
    EXPECT_EQ(attributes.menuAudio.coding.Get(), 4u);
    EXPECT_EQ(attributes.menuAudio.quantization.Get(), 1u);
    EXPECT_EQ(attributes.menuAudio.channelsMinus1.Get(), 1u);
    EXPECT_EQ(attributes.menuSubpictureCount.count.Get(), 1u);
}

// ---- Finish ---------------------------------------------------------------------------------------------

TEST(TitleSetAttributes, FinishWithoutMenusClearsTheMenuAttributes) {
    TsaFixture f(TsaProject({""}, "MenuStreamAttributes = { Subpicture = { streamCount = 1 } };"));
    f.vts.Menu().audio = {AudioInfo{1, 16, 2, 2}};
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    // Build() has filled the menu attributes; without this check, the zeros expected after
    // Finish() would also pass if nothing had ever been set.
    EXPECT_NE(f.Attributes().menuVideo.coding.Get(), 0u);
    f.Place(5, 0, 100, 1000);
    builder.Finish();
    const VTSI_MAT& mat = f.vts.Info().mat;
    EXPECT_EQ(mat.menuVobsStart.Get(), 0u);
    EXPECT_EQ(TsaBytes(f.Attributes(), 20), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(mat.titleVobsStart.Get(), 5u);
    // The information counts twice, for the IFO and its backup: 5 + 100 + 5 sectors, so the last
    // is number 109. The management table's end, in contrast, is a byte offset, 2048 - 1.
    EXPECT_EQ(mat.vtsEa.Get(), 2u * 5 + 100 - 1);
    EXPECT_EQ(mat.vtsiEa.Get(), 4u);
    EXPECT_EQ(mat.matEnd.Get(), 2047u);
}

TEST(TitleSetAttributes, FinishTurnsTableStartsIntoSectors) {
    TsaFixture f(TsaProject({""}));
    // The menu VOB gives the menu cell and VOBU tables something to describe; they take the
    // sectors between the title chains and the title cell table.
    tableproject::AddVOB(f.vts.Menu(), {kTicksPerSecond}, 1, 0, 7);
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    const VTSI_MAT& mat = f.vts.Info().mat;
    // Management table, chapter search, title chains, then the menu cell and VOBU tables.
    EXPECT_EQ(mat.menuCellsStart.Get(), 6144u);
    // The seven information sectors are the management table and six tables of one sector each.
    // Menus then start at 7 and titles at 7 + 7 = 14.
    f.Place(7, 7, 50, 1014);
    builder.Finish();
    EXPECT_EQ(mat.menuVobsStart.Get(), 7u);
    EXPECT_EQ(mat.titleVobsStart.Get(), 14u);
    EXPECT_EQ(mat.chapterSearchStart.Get(), 1u);
    EXPECT_EQ(mat.titleChainsStart.Get(), 2u);
    EXPECT_EQ(mat.menuCellsStart.Get(), 3u);
    EXPECT_EQ(mat.menuVobusStart.Get(), 4u);
    EXPECT_EQ(mat.cellsStart.Get(), 5u);
    EXPECT_EQ(mat.vobusStart.Get(), 6u);
    // An absent table keeps start 0: this project has neither menu chains nor a time interval.
    EXPECT_EQ(mat.menuTableStart.Get(), 0u);
    EXPECT_EQ(mat.timeMapsStart.Get(), 0u);

    // Written without laying out again, the file keeps the sector numbers.
    std::ostringstream out;
    f.vts.Info().Write(out, false);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 7u * 2048);
    // Sector numbers are 4 bytes, most significant first, at 0xD8 and 0xE0; below 256 the last
    // byte holds the whole number.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0xDB]), 3u); // VTSM_C_ADT's start sector
    EXPECT_EQ(static_cast<uint8_t>(bytes[0xE3]), 5u); // VTS_C_ADT's
}

// Three chains of one parental group (and a fourth without group) placed and finished; with or without a
// parental management table in the manager.
std::vector<std::pair<uint32_t, uint32_t>> TsaParentalBlocks(bool managerHasParental) {
    const std::string group = "parentalGroupIDReference = \"g\";";
    TsaFixture f(TsaProject({group, group, group, ""}));
    for (int i = 1; i <= 4; ++i)
        tableproject::AddChain(f.vts.Title(), "P" + std::to_string(i),
                               tableproject::AddVOB(f.vts.Title(), {kTicksPerSecond}));
    if (managerHasParental) {
        VMGI& manager = f.project.volume.Manager().Info();
        // One cleared record is enough for the table to count as present.
        BSPResizeCleared(manager.parental, 1, &manager);
    }
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    f.Place(10, 0, 10, 1010);
    builder.Finish();
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (const VTS_PGCI_SRP& pointer : f.vts.Info().titleChains.pointers)
        blocks.emplace_back(pointer.category.blockMode.Get(), pointer.category.blockType.Get());
    return blocks;
}

// Block modes 1, 2 and 3 mark the first, a middle and the last chain of a block, and type 1 a
// parental block. Without the manager's table each grouped chain gets mode 1 and type 0; the
// ungrouped chain has 0 for both either way.
TEST(TitleSetAttributes, ParentalBlocksOnlyWithTheManagersParentalTable) {
    EXPECT_EQ(TsaParentalBlocks(true),
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 1}, {3, 1}, {0, 0}}));
    EXPECT_EQ(TsaParentalBlocks(false),
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {1, 0}, {1, 0}, {0, 0}}));
}

TEST(TitleSetAttributes, FinishFillsChainAndTimeMapStartBytes) {
    TsaFixture f(
        TsaProject({"timeInterval = 1; track = [ " + tableproject::VideoTrack("pal43", 10.0) + " ]",
                    "timeInterval = 1; track = [ " + tableproject::VideoTrack("pal43", 4.0) + " ]"}));
    tableproject::AddChain(f.vts.Title(), "P1", tableproject::AddVOB(f.vts.Title(), {10 * kTicksPerSecond}));
    tableproject::AddChain(f.vts.Title(), "P2", tableproject::AddVOB(f.vts.Title(), {4 * kTicksPerSecond}));
    TitleSetTableBuilder builder(f.project.volume, "V1");
    builder.Build();
    f.Place(8, 0, 10, 1008);
    builder.Finish();
    const VTS_PGCIT& chains = f.vts.Info().titleChains;
    // Starts count from the table's first byte: 8 bytes of header and two 8-byte pointers put
    // chain 1 at 24, and chain 2 follows directly. The end is the last byte's offset, hence size
    // minus 1.
    EXPECT_EQ(chains.pointers[0].start.Get(), 8u + 2 * 8);
    EXPECT_EQ(chains.pointers[1].start.Get(), 8u + 2 * 8 + chains.chains[0].Size(0));
    EXPECT_EQ(chains.info.end.Get(), chains.Size(0) - 1);
    const VTS_TMAPT& maps = f.vts.Info().timeMaps.at(0);
    // Map 1 holds 9 entries (1 s to 9 s), map 2 holds 3.
    EXPECT_EQ(maps.maps[0].entryCount.Get(), 9u);
    EXPECT_EQ(maps.maps[1].entryCount.Get(), 3u);
    // Time map pointers are 4 bytes, so map 1 starts at 16. A map takes 4 bytes plus 4 per entry:
    // map 2 starts at 16 + 4 + 36 = 56, and the table's last byte is 56 + 4 + 12 - 1 = 71.
    EXPECT_EQ(maps.pointers[0].start.Get(), 8u + 2 * 4);
    EXPECT_EQ(maps.pointers[1].start.Get(), 8u + 2 * 4 + 4 + 4 * 9);
    EXPECT_EQ(maps.info.end.Get(), 8u + 2 * 4 + 4 + 4 * 9 + 4 + 4 * 3 - 1);
}

} // namespace
