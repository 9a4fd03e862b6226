// Volume file placement: the DVD orders of AUDIO_TS and VIDEO_TS, a second layout, the (S)VCD layout
// at the recorded disc addresses, level-by-level placement, resource areas, the layer break of a
// two-layer DVD and the overlap check.
#include "dvd/image/placement/ExtentAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/SvcdTrackListSchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

struct FileRow {
    const char* folder; // "" for the root
    const char* name;
    uint32_t sectors;
};

// A project whose image script gives the options, and a directory tree (its own document) whose root
// "Untitled" holds the files of a table.
class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        project = DREditor(projectRoot->AsMultiNode(), AVUndoAccessor());
        script = project.GetImageScript();
        top.SetName("Untitled");
        top.SetIsDirectory(true);
    }
    Image::ImageOptions Options() {
        Image::ImageOptions options;
        return script.GetOptions(options);
    }
    Image::MasterOptions Master() {
        Image::MasterOptions master;
        return Options().GetMaster(master);
    }
    Image::LayerOptions Layers() {
        Image::LayerOptions layers;
        return Master().GetLayers(layers);
    }
    void SetType(uint32_t type) { Options().SetProjectType(static_cast<eProjectType>(type)); }

    Image::DirEntry Folder(const std::string& name) {
        if (name.empty()) return top;
        Image::DirEntry found;
        if (top.GetEntries().Lookup(name, found, true)) return found;
        found = top.GetEntries().AppendNew();
        found.SetName(name);
        found.SetIsDirectory(true);
        return found;
    }
    Image::DirEntry Add(const FileRow& row) {
        Image::DirEntry folder = Folder(row.folder);
        Image::DirEntry file = folder.GetEntries().AppendNew();
        file.SetName(row.name);
        file.SetSectors(row.sectors);
        return file;
    }
    template <size_t N> void AddAll(const FileRow (&rows)[N]) {
        for (const FileRow& row : rows) Add(row);
    }
    uint32_t ExtentOf(const std::string& folder, const std::string& name) {
        Image::DirEntry file;
        EXPECT_TRUE(Folder(folder).GetEntries().Lookup(name, file, true)) << name;
        return file.IsValid() ? file.GetExtent() : 0;
    }
    // "folder\name extent" for every file, in extent order (after CheckExtents).
    std::vector<std::string> Layout(ExtentAllocator& allocator) {
        std::vector<Image::DirEntryInfo> files;
        allocator.CheckExtents(top, files);
        std::vector<std::string> lines;
        for (const Image::DirEntryInfo& file : files) {
            std::string name;
            file.GetName(&name);
            std::string folder;
            file.GetParentEntry().GetName(&folder);
            lines.push_back(folder + "\\" + name + " " + std::to_string(file.GetExtent()));
        }
        return lines;
    }

    NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project;
    Image::ImageScript script;
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(Placement, VideoOrderWithBackupGapsAndOtherFilesAfter) {
    SetType(0);
    AddAll({{"", "readme.txt", 2},
            {"VIDEO_TS", "VTS_01_0.BUP", 3},
            {"VIDEO_TS", "VTS_01_1.VOB", 100},
            {"VIDEO_TS", "VIDEO_TS.BUP", 4},
            {"VIDEO_TS", "VTS_01_0.IFO", 3},
            {"VIDEO_TS", "VIDEO_TS.IFO", 4},
            {"VIDEO_TS", "VIDEO_TS.VOB", 50},
            {"VIDEO_TS", "VTS_01_2.VOB", 10},
            {"VIDEO_TS", "VTS_01_0.VOB", 20}});
    ExtentAllocator allocator(script, 300);
    allocator.AssignExtents(top);
    const std::vector<std::string> expected = {
        "VIDEO_TS\\VIDEO_TS.IFO 300", "VIDEO_TS\\VIDEO_TS.VOB 304", // then 16 sectors before the backup
        "VIDEO_TS\\VIDEO_TS.BUP 370", "VIDEO_TS\\VTS_01_0.IFO 374", "VIDEO_TS\\VTS_01_0.VOB 377",
        "VIDEO_TS\\VTS_01_1.VOB 397", "VIDEO_TS\\VTS_01_2.VOB 497", "VIDEO_TS\\VTS_01_0.BUP 523",
        "Untitled\\readme.txt 526"};
    EXPECT_EQ(Layout(allocator), expected);
    EXPECT_EQ(allocator.GetCounter(), 528u);
    EXPECT_FALSE(allocator.IsFixed());
    EXPECT_EQ(allocator.GetLayerBreak(), 0u);
    EXPECT_EQ(allocator.GetShift(), 0u);
}

TEST_F(Placement, MissingTitleSetNumberLeavesLaterSetsUnplaced) {
    SetType(0);
    AddAll({{"VIDEO_TS", "VIDEO_TS.IFO", 1},
            {"VIDEO_TS", "VTS_01_0.IFO", 1},
            {"VIDEO_TS", "VTS_03_0.IFO", 1},
            {"VIDEO_TS", "VTS_03_1.VOB", 1}});
    ExtentAllocator allocator(script, 100);
    EXPECT_EQ(imagetest::RaisedText([&] { allocator.AssignExtents(top); }),
              "-27303 Unexpected files were found in the AUDIO_TS or VIDEO_TS directory.");
    EXPECT_EQ(ExtentOf("VIDEO_TS", "VTS_01_0.IFO"), 117u); // placed before the error, and kept
    EXPECT_EQ(ExtentOf("VIDEO_TS", "VTS_03_0.IFO"), 0u);
}

TEST_F(Placement, AbsentTitleSetMenuVobAndAudioOrder) {
    SetType(0);
    AddAll({{"VIDEO_TS", "VTS_01_0.IFO", 2},
            {"VIDEO_TS", "VTS_01_1.VOB", 5},
            {"AUDIO_TS", "AUDIO_TS.IFO", 1},
            {"AUDIO_TS", "AUDIO_PP.IFO", 1},
            {"AUDIO_TS", "AUDIO_TS.BUP", 1},
            {"AUDIO_TS", "AUDIO_SV.IFO", 1},
            {"AUDIO_TS", "AUDIO_SV.BUP", 1},
            {"AUDIO_TS", "ATS_01_0.IFO", 1},
            {"AUDIO_TS", "ATS_01_1.AOB", 7}});
    ExtentAllocator allocator(script, 1000);
    allocator.AssignExtents(top);
    const std::vector<std::string> expected = {
        "AUDIO_TS\\AUDIO_PP.IFO 1000", "AUDIO_TS\\AUDIO_TS.IFO 1001", "AUDIO_TS\\AUDIO_TS.BUP 1018",
        "AUDIO_TS\\AUDIO_SV.IFO 1019", "AUDIO_TS\\AUDIO_SV.BUP 1036", "AUDIO_TS\\ATS_01_0.IFO 1037",
        "AUDIO_TS\\ATS_01_1.AOB 1038",
        // VIDEO_TS without its own information file still gets the gap before its backup.
        "VIDEO_TS\\VTS_01_0.IFO 1077", "VIDEO_TS\\VTS_01_1.VOB 1079"};
    EXPECT_EQ(Layout(allocator), expected);
}

TEST_F(Placement, SecondLayoutKeepsExtentsAndAddsOnlyTitleSetGaps) {
    SetType(0);
    AddAll({{"VIDEO_TS", "VIDEO_TS.IFO", 4},
            {"VIDEO_TS", "VIDEO_TS.BUP", 4},
            {"VIDEO_TS", "VTS_01_0.IFO", 2},
            {"VIDEO_TS", "VTS_01_1.VOB", 10},
            {"VIDEO_TS", "VTS_01_0.BUP", 2},
            {"VIDEO_TS", "VTS_02_0.IFO", 2},
            {"VIDEO_TS", "VTS_02_0.BUP", 2},
            {"", "new.txt", 1}});
    {
        ExtentAllocator first(script, 500);
        first.AssignExtents(top);
        EXPECT_EQ(first.GetCounter(), 500u + 4 + 16 + 4 + 2 + 10 + 16 + 2 + 2 + 16 + 2 + 1);
    }
    // Laid out again: every extent stays; VIDEO_TS.BUP gets no gap, each title set's backup still
    // adds 16 to the counter.
    Image::DirEntry added = Add({"", "later.txt", 3});
    ExtentAllocator again(script, 500);
    again.AssignExtents(top);
    EXPECT_TRUE(again.IsFixed());
    EXPECT_EQ(ExtentOf("VIDEO_TS", "VIDEO_TS.BUP"), 520u);
    EXPECT_EQ(ExtentOf("", "new.txt"), 574u);
    EXPECT_EQ(added.GetExtent(), 575u);
    EXPECT_EQ(again.GetCounter(), 578u);
}

TEST_F(Placement, FilesOfEveryLevelFollowTheirParentsLevel) {
    SetType(0);
    AddAll({{"A", "a1", 1}, {"", "r1", 2}, {"B", "b1", 3}, {"A", "a2", 4}, {"", "r2", 5}});
    Image::DirEntry deep = Folder("A").GetEntries().AppendNew();
    deep.SetName("C");
    deep.SetIsDirectory(true);
    Image::DirEntry c1 = deep.GetEntries().AppendNew();
    c1.SetName("c1");
    c1.SetSectors(1);
    Image::DirEntry empty = Folder("B").GetEntries().AppendNew();
    empty.SetName("z");
    empty.SetSectors(0);
    ExtentAllocator allocator(script, 40);
    allocator.AssignExtents(top);
    EXPECT_EQ(ExtentOf("", "r1"), 40u);
    EXPECT_EQ(ExtentOf("", "r2"), 42u);
    EXPECT_EQ(ExtentOf("A", "a1"), 47u);
    EXPECT_EQ(ExtentOf("A", "a2"), 48u);
    EXPECT_EQ(ExtentOf("B", "b1"), 52u);
    EXPECT_EQ(empty.GetExtent(), 55u); // a file of 0 sectors takes its place and no room
    EXPECT_EQ(c1.GetExtent(), 55u);
    EXPECT_EQ(allocator.GetCounter(), 56u);
}

TEST_F(Placement, ResourceAreaFollowsItsFile) {
    SetType(0);
    Image::DirEntry file = Add({"", "f", 3});
    file.SetResourceSize((uint64_t{1} << 32) + 1); // only the low 32 bits count: 1 byte
    Image::DirEntry big = Add({"", "g", 1});
    big.SetResourceSize(4096 - 2098); // header sector plus 50 bytes: exactly two sectors
    ExtentAllocator allocator(script, 10);
    allocator.AssignExtents(top);
    EXPECT_EQ(file.GetExtent(), 10u);
    EXPECT_EQ(file.GetResourceExtent(), 13u);
    EXPECT_EQ(big.GetExtent(), 15u); // 1 + 2098 bytes round up to 2 sectors
    EXPECT_EQ(big.GetResourceExtent(), 16u);
    EXPECT_EQ(allocator.GetCounter(), 18u);
}

TEST_F(Placement, SvcdFollowsTheRecordedAddresses) {
    SetType(1);
    AddAll({{"SVCD", "INFO.SVD", 1},
            {"SVCD", "ENTRIES.SVD", 1},
            {"SVCD", "LOT.SVD", 32},
            {"SVCD", "PSD.SVD", 2},
            {"SVCD", "SEARCH.DAT", 3},
            {"SVCD", "TRACKS.SVD", 1},
            {"MPEG2", "AVSEQ01.MPG", 1000},
            {"MPEG2", "AVSEQ02.MPG", 500},
            {"SEGMENT", "ITEM0001.MPG", 151},
            {"SEGMENT", "ITEM0003.MPG", 10}});
    // What the formatter records: segments from 450 (2 + 1 units), tracks after a 150-sector gap.
    RecordedCDAddresses recorded;
    recorded.firstSegmentAddress = 450;
    recorded.trackStartSectors = {450 + 3 * 150 + 150, 450 + 3 * 150 + 150 + 1000 + 150};
    ExtentAllocator allocator(script, 30);
    allocator.SetRecordedCDAddresses(recorded);
    allocator.AssignExtents(top);
    const std::vector<std::string> expected = {
        "SVCD\\INFO.SVD 150", "SVCD\\ENTRIES.SVD 151", "SVCD\\LOT.SVD 152", "SVCD\\PSD.SVD 184",
        // Segment items in 150-sector units: the item of 151 sectors takes 300.
        "SEGMENT\\ITEM0001.MPG 300", "SEGMENT\\ITEM0003.MPG 600",
        // Each track at its start sector - 150.
        "MPEG2\\AVSEQ01.MPG 900", "MPEG2\\AVSEQ02.MPG 2050",
        // No recorded address: after the tracks.
        "SVCD\\SEARCH.DAT 2550", "SVCD\\TRACKS.SVD 2553"};
    EXPECT_EQ(Layout(allocator), expected);
    EXPECT_EQ(allocator.GetCounter(), 2554u);
}

TEST_F(Placement, VcdFollowsTheRecordedAddresses) {
    SetType(2);
    AddAll({{"VCD", "INFO.VCD", 1},
            {"VCD", "ENTRIES.VCD", 1},
            {"VCD", "LOT.VCD", 32},
            {"VCD", "PSD.VCD", 1},
            {"MPEGAV", "AVSEQ01.DAT", 200},
            {"EXT", "LOT_X.VCD", 32},
            {"EXT", "PSD_X.VCD", 1}});
    RecordedCDAddresses recorded;
    recorded.firstSegmentAddress = 450;
    recorded.trackStartSectors = {450 + 180};
    ExtentAllocator allocator(script, 20);
    allocator.SetRecordedCDAddresses(recorded);
    allocator.AssignExtents(top);
    EXPECT_EQ(ExtentOf("VCD", "INFO.VCD"), 150u);
    EXPECT_EQ(ExtentOf("VCD", "PSD.VCD"), 184u);
    EXPECT_EQ(ExtentOf("MPEGAV", "AVSEQ01.DAT"), 480u);
    EXPECT_EQ(ExtentOf("EXT", "LOT_X.VCD"), 680u);
    EXPECT_EQ(ExtentOf("EXT", "PSD_X.VCD"), 712u);
}

TEST_F(Placement, RecordedAddressesComeFromTheProject) {
    SVCDEditor svcd = project.GetSVCD();
    svcd.SetFirstSegmentAddress(600);
    const struct {
        bool item;
        uint32_t start;
    } tracks[] = {{true, 0}, {false, 1200}, {true, 0}, {false, 2400}};
    for (uint32_t i = 0; i < 4; ++i) {
        SVCDTrackEditor track;
        svcd.AddTrack(track);
        track.SetIsSPItem(tracks[i].item);
        track.SetStartSector(tracks[i].start);
    }
    const RecordedCDAddresses read = ReadRecordedCDAddresses(svcd);
    EXPECT_EQ(read.firstSegmentAddress, 600u);
    EXPECT_EQ(read.trackStartSectors, (std::vector<uint32_t>{1200, 2400}));
}

TEST_F(Placement, CdPlacementErrors) {
    struct Row {
        uint32_t type;
        std::vector<FileRow> files;
        bool recorded;
        uint32_t firstFree;
        std::vector<uint32_t> starts;
        const char* raised;
    };
    const Row rows[] = {
        {1, {{"MPEG2", "AVSEQ01.MPG", 5}}, false, 30, {}, "1 "},
        {1, {{"SVCD", "INFO.SVD", 1}}, true, 30, {}, "Entry Not Found"},
        {1, {{"SVCD", "PSD.SVD", 1}}, true, 30, {}, "Entry Not Found"}, // no SEARCH.DAT
        {2,
         {{"VCD", "PSD.VCD", 1}},
         true,
         200,
         {},
         "-19024 Internal Software Error [Untitled\\VCD\\PSD.VCD]"},
        {2,
         {{"MPEGAV", "AVSEQ01.DAT", 5}, {"MPEGAV", "AVSEQ02.DAT", 5}},
         true,
         30,
         {630},
         "-19024 Internal Software Error [Untitled\\MPEGAV\\AVSEQ02.DAT]"},
    };
    for (const Row& row : rows) {
        NodePtr tree(new AVTree(InternName("DirEntry")));
        top = Image::DirEntry(
            EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
        top.SetName("Untitled");
        top.SetIsDirectory(true);
        for (const FileRow& file : row.files) Add(file);
        SetType(row.type);
        ExtentAllocator allocator(script, row.firstFree);
        if (row.recorded) allocator.SetRecordedCDAddresses(RecordedCDAddresses{450, row.starts});
        const std::string raised = imagetest::RaisedText([&] { allocator.AssignExtents(top); });
        EXPECT_EQ(raised.substr(0, std::string(row.raised).size()), row.raised) << raised;
    }
}

TEST_F(Placement, TwoLayerVolumeThatFitsOnOneLayer) {
    SetType(0);
    Master().SetLayerCount(2);
    Master().SetDiscSize(static_cast<DDPMasterDefs::eDiscDiameter>(2));
    Add({"VIDEO_TS", "VTS_01_0.IFO", 1});
    Add({"VIDEO_TS", "VTS_01_1.VOB", 2084960 - 400}); // ends before sector 2,084,960
    ExtentAllocator allocator(script, 300);
    EXPECT_EQ(imagetest::RaisedText([&] { allocator.AssignExtents(top); }),
              "-27313 Target Volume will fit on a Single Layer");
}

TEST_F(Placement, LayerBreakInsideAnAVFileOrAtLayerCapacity) {
    SetType(0);
    Master().SetLayerCount(2);
    Master().SetDiscSize(static_cast<DDPMasterDefs::eDiscDiameter>(1)); // 8 cm: 649,414 rounds to 649,408
    Add({"VIDEO_TS", "VTS_01_0.IFO", 1});
    Image::DirEntry vob = Add({"VIDEO_TS", "VTS_01_1.VOB", 700000});
    vob.SetIsAV(true);
    {
        ExtentAllocator allocator(script, 300);
        EXPECT_EQ(imagetest::RaisedText([&] { allocator.AssignExtents(top); }),
                  "-27317 Layer Break has not been properly set during Formatting "
                  "[Untitled\\VIDEO_TS\\VTS_01_1.VOB]");
    }
    vob.SetIsAV(false);
    ExtentAllocator allocator(script, 300);
    allocator.AssignExtents(top);
    EXPECT_EQ(allocator.GetLayerBreak(), 649408u);
    EXPECT_EQ(allocator.GetShift(), 0u);
}

TEST_F(Placement, OppositeTrackPathMovesTheBreakAndEveryFile) {
    SetType(0);
    Master().SetLayerCount(2);
    Layers().SetIsOppositeTrackPath(true);
    Layers().SetLayerBreakFileName("vts_01_1.vob"); // found ignoring case
    Layers().SetLayerBreakLogicalBlock(1400000 - 317);
    Add({"VIDEO_TS", "VTS_01_0.IFO", 1});
    Image::DirEntry vob = Add({"VIDEO_TS", "VTS_01_1.VOB", 2999664});
    Image::DirEntry readme = Add({"", "readme.txt", 1});
    readme.SetResourceSize(10);
    // The data ends at counter 3,000,000 with the break at 1,400,000: T = 3,000,016, pad 200,016.
    ExtentAllocator allocator(script, 300);
    allocator.AssignExtents(top);
    EXPECT_EQ(allocator.GetLayerBreak(), 1600016u);
    EXPECT_EQ(allocator.GetShift(), 200016u);
    EXPECT_EQ(allocator.GetCounter(), 3000000u + 200016u);
    EXPECT_EQ(ExtentOf("VIDEO_TS", "VTS_01_0.IFO"), 316u + 200016u);
    EXPECT_EQ(vob.GetExtent(), 317u + 200016u);
    EXPECT_EQ(readme.GetExtent(), 2999997u + 200016u);
    EXPECT_EQ(readme.GetResourceExtent(), 2999998u + 200016u);

    // Relayout of the same break rounded up to the ECC block: the counter grows by the same amount.
    Layers().SetIsOppositeTrackPath(false);
    Layers().SetLayerBreakLogicalBlock(1400000 - 317 + 3);
    NodePtr fresh(new AVTree(InternName("DirEntry")));
    top =
        Image::DirEntry(EditorLocator{fresh->AsMultiNode(), fresh->AsMultiNode(), AVUndoAccessor(), nullptr});
    top.SetName("Untitled");
    top.SetIsDirectory(true);
    Add({"VIDEO_TS", "VTS_01_0.IFO", 1});
    Add({"VIDEO_TS", "VTS_01_1.VOB", 10});
    ExtentAllocator rounded(script, 300);
    rounded.AssignExtents(top);
    EXPECT_EQ(rounded.GetLayerBreak(), 1400016u); // 1,400,003 up to a multiple of 16
    EXPECT_EQ(rounded.GetShift(), 13u);
    EXPECT_EQ(ExtentOf("VIDEO_TS", "VTS_01_0.IFO"), 316u + 13);
}

TEST_F(Placement, CheckExtentsFindsOverlapsOnly) {
    SetType(0);
    Image::DirEntry a = Add({"", "a", 10});
    Image::DirEntry b = Add({"D", "b", 5});
    Image::DirEntry c = Add({"", "c", 0});
    a.SetExtent(100);
    b.SetExtent(110); // touching is fine
    c.SetExtent(115);
    ExtentAllocator allocator(script, 1);
    std::vector<Image::DirEntryInfo> files;
    allocator.CheckExtents(top, files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(files[0].IsSameNode(a));
    EXPECT_TRUE(files[1].IsSameNode(b));
    EXPECT_TRUE(files[2].IsSameNode(c));
    b.SetExtent(109);
    EXPECT_EQ(imagetest::RaisedText([&] { allocator.CheckExtents(top, files); }),
              "-19024 Internal Software Error [Untitled\\a]");
}

TEST_F(Placement, ACounterBeyondThirtyTwoBitsIsAnError) {
    SetType(0);
    Add({"", "a", 0xFFFFFFE0u});
    Add({"", "b", 0x20});
    ExtentAllocator allocator(script, 16);
    EXPECT_EQ(imagetest::RaisedText([&] { allocator.AssignExtents(top); }),
              "-19024 Internal Software Error [Untitled\\b]");
}

} // namespace
