// Tests of the build's title-set layout and build context: lookups by name and number, unassigned numbers,
// numbering from the volume on first use.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace layouttest {

// "DVer <code> <text>" of the engine error the call raises, or "no error".
template <class Call> std::string LayoutError(Call&& call) {
    // Puts domain, code and message into one text, so a test can compare them together. KV_X alone
    // is caught; another kind of exception passes through and fails the test.
    try {
        call();
    } catch (const KV_X& error) {
        return std::string(error.GetDomain() == FourCharCode("DVer") ? "DVer " : "other ") +
               std::to_string(error.GetError()) + " " + error.what();
    }
    return "no error";
}

} // namespace layouttest

TEST(VIDEOTSLayout, LookupsByNameAndNumber) {
    VIDEOTSLayout layout;
    EXPECT_EQ(layout.Manager().GetNumber(), 0);
    EXPECT_EQ(&layout.GetByNumber(0), &layout.Manager());
    VIDEOTSLayout::VTS& a = layout.GetOrCreate("A");
    EXPECT_EQ(&layout.GetOrCreate("A"), &a);
    EXPECT_EQ(layout.Count(), 1u);
    // A new entry has no number, so GetNumber throws instead of giving a default, and GetByNumber
    // cannot find the entry until SetNumber has been called.
    EXPECT_FALSE(a.HasNumber());
    EXPECT_EQ(layouttest::LayoutError([&] { a.GetNumber(); }), "DVer -1 VIDEOTSLayout not ready.");
    EXPECT_EQ(layouttest::LayoutError([&] { layout.GetByNumber(1); }),
              "DVer -1 VIDEOTSLayout::VTS not found.");
    a.SetNumber(1);
    EXPECT_EQ(&layout.GetByNumber(1), &a);
    EXPECT_EQ(&layout.Get("A"), &a);
    EXPECT_EQ(layouttest::LayoutError([&] { layout.Get("a"); }), "DVer -1 VIDEOTSLayout::VTS not found.");
    EXPECT_EQ(layouttest::LayoutError([&] { layout.Get(""); }), "DVer -1 VIDEOTSLayout::VTS not found.");
}

TEST(VIDEOTSLayout, VolumeNumbersItsTitleSetsOnFirstUse) {
    CVolumeNode volume;
    volume.AppendTitleSet("Second");
    volume.AppendTitleSet("First");
    // The volume makes its layout once and numbers the title sets in the order they were appended,
    // so "Second" gets 1. Compute is what renumbers them by name.
    VIDEOTSLayout& layout = volume.Layout();
    EXPECT_EQ(&volume.Layout(), &layout);
    EXPECT_EQ(layout.Count(), 2u);
    EXPECT_EQ(layout.Get("Second").GetNumber(), 1);
    EXPECT_EQ(layout.Get("First").GetNumber(), 2);
    EXPECT_EQ(layout.GetByNumber(2).GetName(), "First");

    CVolumeNode bare;
    EXPECT_EQ(bare.Layout().Count(), 0u);
}

TEST(VIDEOTSLayout, TitleSetFilesFollowTheComputedNumbers) {
    CVolumeNode volume;
    volume.AppendTitleSet("Second");
    volume.AppendTitleSet("First");
    EXPECT_EQ(volume.FindTitleSetByName("Second").IFOFileName(), "VTS_01_0.IFO"); // place until computed
    VIDEOTSLayout& layout = volume.Layout();
    layout.Get("First").SetIFOSize(10);
    layout.Get("Second").SetIFOSize(10);
    // The arguments are the sector range 0 to 100,000, no edit on disc and no layer break.
    // Numbering by name makes First 1 and Second 2, the reverse of their places in the volume, and
    // the file names change with the numbers.
    layout.Compute(0, 100000, false, 0);
    EXPECT_EQ(volume.FindTitleSetByName("First").IFOFileName(), "VTS_01_0.IFO");
    EXPECT_EQ(volume.FindTitleSetByName("Second").VOBFileName(1), "VTS_02_1.VOB");
    EXPECT_EQ(volume.FindTitleSetByNumber(1).Name(), "First");
    EXPECT_EQ(volume.FindTitleSetByNumber(2).TitleSetNumber(), 2);
    CVTSNode& late = volume.AppendTitleSet("Late"); // appended after the layout was made: no entry
    EXPECT_EQ(layouttest::LayoutError([&] { late.TitleSetNumber(); }),
              "DVer -1 VIDEOTSLayout::VTS not found.");
    layout.GetOrCreate("Late");
    EXPECT_EQ(layouttest::LayoutError([&] { late.TitleSetNumber(); }), "DVer -1 VIDEOTSLayout not ready.");
}

TEST(VIDEOTSLayout, EntryPositionsFollowFromStartAndSizes) {
    VIDEOTSLayout layout;
    VIDEOTSLayout::VTS& entry = layout.GetOrCreate("A");
    EXPECT_EQ(entry.GetExtent(), 0u);
    entry.SetIFOSize(10);
    entry.SetMenuVOBSize(100);
    entry.SetTitleVOBSize(500);
    // The start is the first sector of the title VOBs, not of the whole set, so the IFO and the
    // menu VOB are counted back from it. The BUP is as long as the IFO, which gives the extent 10
    // + 100 + 500 + 10 = 620.
    entry.SetStart(1000);
    EXPECT_EQ(entry.GetIFOSector(), 890u);     // S - M - I
    EXPECT_EQ(entry.GetMenuVOBSector(), 900u); // S - M
    EXPECT_EQ(entry.GetExtent(), 620u);        // IFO, menu VOB, title VOBs, BUP
    EXPECT_EQ(layout.Get("A").GetTitleVOBSize(), 500u);
}

namespace layouttest {

// One title-set entry of a layout case. A disc number other than -1 makes the entry kept in place,
// its title VOB piece 1 recorded at `keptStart`.
struct EntryRow {
    const char* name;
    uint32_t ifo, menu, title;
    // With -1 the entry is new and Compute chooses its place. Other values must have one digit,
    // because the test builds the file name by putting "VTS_0" in front.
    int32_t disc = -1;
    uint32_t keptStart = 0;
    // Cell starts counted from the start of the title VOBs, at which a layer break may fall. With
    // {0, 400, 700} and the break at sector 500, the set starts at 500 - 400 = 100, so the second
    // cell begins on the break.
    std::vector<uint32_t> titleCells = {};
};

// Name, new number and start (first sector of the title VOBs) after the computation.
struct Placed {
    const char* name;
    int32_t number;
    uint32_t start;
};

// The members up to layerBreak are input, the rest is expected. In the first row the manager's IFO
// and BUP take 8 + 8 sectors and 16 follow as padding, so A's IFO is at 32 and its title VOBs at
// 32 + 10 + 20 = 62. A and its padding end at 62 + 200 + 10 + 16 = 288, which puts B at 288 + 5 =
// 293.
struct ComputeCase {
    const char* what;
    uint32_t managerIFO;
    std::vector<EntryRow> entries;
    // In the edit-on-disc rows the space after Z begins at 724 + 840 + 64 + 16 = 1644, and A needs
    // 16 + 64 + 340 + 64 + 16 = 500 sectors. That reaches 2144, and a gap must be longer than the
    // need, so an end of 2145 works and an end of 2144 gives the error.
    uint32_t first, end;
    bool editOnDisc;
    uint32_t layerBreak;
    int32_t error; // 0: none
    uint32_t managerStart;
    std::vector<Placed> placed;
    const char* breakFile;
    uint32_t breakOffset;
};

// Classic padding: P1 0, P2 16. Edit-on-disc padding with IFO 64 and no menu VOB: P1 16, P2 16.
const ComputeCase kComputeCases[] = {
    {"fresh: numbered in name order, packed after the manager",
     8,
     {{"C", 10, 0, 100}, {"A", 10, 20, 200}, {"B", 5, 0, 50}},
     0,
     2000000,
     false,
     0,
     0,
     8,
     {{"A", 1, 62}, {"B", 2, 293}, {"C", 3, 374}},
     "",
     0},
    {"edit on disc: the equal gap before the kept set is passed over, the longer one after is used",
     64,
     {{"Z", 64, 0, 840, 1, 724}, {"A", 64, 0, 340}},
     0,
     2145,
     true,
     0,
     0,
     80,
     {{"Z", 1, 724}, {"A", 2, 1724}},
     "",
     0},
    {"edit on disc: only equal gaps",
     64,
     {{"Z", 64, 0, 840, 1, 724}, {"A", 64, 0, 340}},
     0,
     2144,
     true,
     0,
     -31202,
     80,
     {},
     "",
     0},
    {"kept set with the edit-on-disc flag off",
     64,
     {{"Z", 64, 0, 840, 1, 724}},
     0,
     5000,
     false,
     0,
     -31200,
     0,
     {},
     "",
     0},
    {"dual layer: the largest set straddles at a title cell, the smaller fills the gap before it",
     8,
     {{"X", 10, 0, 1000, -1, 0, {0, 400, 700}}, {"Y", 4, 0, 20}},
     0,
     3000,
     false,
     500,
     0,
     8,
     {{"Y", 1, 36}, {"X", 2, 100}},
     "VTS_02_1.VOB",
     400},
    {"dual layer: only P1 below the room puts the IFO on the break (IFO at 228 - 64 = 164)",
     64,
     {{"W", 64, 0, 1000}},
     0,
     5000,
     true,
     164,
     0,
     80,
     {{"W", 1, 228}},
     "",
     0},
    {"dual layer: manager beyond the break",
     8,
     {{"X", 10, 0, 1000}},
     0,
     3000,
     false,
     20,
     -31205,
     0,
     {},
     "",
     0},
    {"dual layer: kept set", 64, {{"Z", 64, 0, 840, 1, 724}}, 0, 5000, true, 1000, -31204, 0, {}, "", 0},
    {"dual layer: no boundary within the room",
     8,
     {{"X", 10, 0, 1000}},
     0,
     3000,
     false,
     40,
     -31203,
     0,
     {},
     "",
     0},
    {"dual layer: the rest does not fit on layer 1",
     8,
     {{"X", 10, 0, 1000}},
     0,
     600,
     false,
     500,
     -31203,
     0,
     {},
     "",
     0},
};

TEST(VIDEOTSLayoutCompute, CaseTable) {
    for (const ComputeCase& c : kComputeCases) {
        SCOPED_TRACE(c.what);
        VIDEOTSLayout layout;
        layout.Manager().SetIFOSize(c.managerIFO);
        for (const EntryRow& row : c.entries) {
            VIDEOTSLayout::VTS& entry = layout.GetOrCreate(row.name);
            entry.SetIFOSize(row.ifo);
            entry.SetMenuVOBSize(row.menu);
            entry.SetTitleVOBSize(row.title);
            for (uint32_t cell : row.titleCells) entry.AddTitleCellOffset(cell);
            // The disc number has to be set before the file is recorded, because
            // RecordExistingFile finds the entry by that number and ignores a file that matches
            // none. The start of piece 1 then becomes the entry's start.
            if (row.disc != -1) {
                entry.SetDiscNumberFromFileName("VTS_0" + std::to_string(row.disc) + "_0.IFO");
                layout.RecordExistingFile("VTS_0" + std::to_string(row.disc) + "_1.VOB", row.keptStart);
            }
        }
        try {
            layout.Compute(c.first, c.end, c.editOnDisc, c.layerBreak);
            // Reached when Compute did not throw, so a row that expects an error fails here. After
            // an expected error the placement is not looked at.
            EXPECT_EQ(c.error, 0);
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), FourCharCode("DVer"));
            EXPECT_EQ(error.GetError(), c.error);
            continue;
        }
        EXPECT_EQ(layout.IsFreePlacement(), (c.editOnDisc && c.layerBreak == 0) ? 0 : 1);
        EXPECT_EQ(layout.Manager().GetStart(), c.managerStart);
        for (const Placed& p : c.placed) {
            EXPECT_EQ(layout.Get(p.name).GetNumber(), p.number) << p.name;
            EXPECT_EQ(layout.Get(p.name).GetStart(), p.start) << p.name;
        }
        std::string file = "unset";
        uint32_t offset = 0;
        layout.FindLayerBreak(file, offset);
        EXPECT_EQ(file, c.breakFile);
        EXPECT_EQ(offset, c.breakOffset);
    }
}

TEST(VIDEOTSLayoutCompute, DualLayerBreakSectorsAndBoundaries) {
    VIDEOTSLayout layout;
    layout.Manager().SetIFOSize(64);
    VIDEOTSLayout::VTS& w = layout.GetOrCreate("W");
    w.SetIFOSize(64);
    w.SetTitleVOBSize(1000);
    layout.Compute(0, 5000, true, 164);
    EXPECT_EQ(w.GetIFOSector(), 164u);
    EXPECT_EQ(w.GetLayerBreakOffset(), 16u);
    // Offsets count from the start of the 16 sectors of room before the IFO: the IFO is at 16, the
    // title VOBs begin at 16 + 64 = 80 and end at 1080, and the BUP follows 16 sectors later at
    // 1096. The break offset 16 is therefore the IFO's boundary, sector 164.
    EXPECT_EQ(w.GetBoundaries(), (std::vector<uint32_t>{16, 80, 1080, 1096})); // extent 1160 left out
    EXPECT_EQ(w.GetBUPSector(), 228u + 1000 + 16);
}

TEST(VIDEOTSLayoutPadding, GrowthRoomOfTheTwoPolicies) {
    struct PadCase {
        uint32_t ifo, menu, title;
        uint32_t editLead, editTrail;
    };
    // The leading room adds the IFO's room to the menu VOB's: in the last row 32 lets the IFO
    // reach 64, and 32,769 lets the menu reach 65,536. In the rows with title VOBs the trailing
    // room is the larger of the IFO's room and 16, so it is 32 in the last row and 16 in the
    // others.
    const PadCase cases[] = {
        {16, 65536, 100, 16, 16},     // IFO 16 grows to 32
        {64, 65536, 100, 0, 16},      // IFO 64 or more: no room
        {100, 16384, 100, 16383, 16}, // menu 16,384 grows up to 32,767
        {15, 0, 0, 1 + 16, 1},        // nothing to play: trailing is the IFO's room
        {32, 32767, 3, 32 + 32769, 32},
    };
    const EditDiscTitleSetPadding edit;
    const ClassicTitleSetPadding classic;
    for (const PadCase& c : cases) {
        // For these sizes neither policy lets the kept flag change its answer.
        for (bool kept : {false, true}) {
            EXPECT_EQ(edit.LeadingPad(c.ifo, c.menu, c.title, kept), c.editLead) << c.ifo << " " << c.menu;
            EXPECT_EQ(edit.TrailingPad(c.ifo, c.menu, c.title, kept), c.editTrail) << c.ifo << " " << c.menu;
            EXPECT_EQ(classic.LeadingPad(c.ifo, c.menu, c.title, kept), 0u);
            EXPECT_EQ(classic.TrailingPad(c.ifo, c.menu, c.title, kept), 16u);
        }
    }
    // Cloning must keep the concrete policy, since that decides the room.
    EXPECT_NE(dynamic_cast<EditDiscTitleSetPadding*>(edit.Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<ClassicTitleSetPadding*>(classic.Clone().get()), nullptr);
}

TEST(VIDEOTSLayoutEntry, PiecesNamesAndNotReady) {
    VIDEOTSLayout layout;
    VIDEOTSLayout::VTS& entry = layout.GetOrCreate("A");
    entry.SetIFOSize(10);
    entry.SetMenuVOBSize(20);
    entry.SetTitleVOBSize(524273);
    EXPECT_EQ(LayoutError([&] { entry.GetVOBName(1); }), "DVer -1 VIDEOTSLayout not ready.");
    EXPECT_EQ(LayoutError([&] { entry.GetPieceStart(1); }), "DVer -1 VIDEOTSLayout not ready.");
    EXPECT_EQ(entry.GetDiscVOBName(1), "");
    EXPECT_EQ(entry.GetPieceSize(0), 20u);
    // Piece 0 is the menu VOB and the title VOBs are cut from piece 1 on. A piece holds at most
    // 524,272 sectors, which at 2,048 bytes each stays just under 1 GiB, so 524,273 sectors leave
    // one for piece 2. Pieces past the end have size 0 instead of raising an error.
    EXPECT_EQ(entry.GetPieceSize(1), 524272u);
    EXPECT_EQ(entry.GetPieceSize(2), 1u);
    EXPECT_EQ(entry.GetPieceSize(3), 0u);
    entry.SetNumber(3);
    entry.SetStart(1000);
    EXPECT_EQ(entry.GetPieceStart(0), 980u);
    EXPECT_EQ(entry.GetPieceStart(1), 1000u);
    EXPECT_EQ(entry.GetPieceStart(2), 1000u + 524272);
    EXPECT_EQ(entry.GetIFOName(), "VTS_03_0.IFO");
    EXPECT_EQ(entry.GetBUPName(), "VTS_03_0.BUP");
    EXPECT_EQ(entry.GetVOBName(0), "VTS_03_0.VOB");
    EXPECT_EQ(entry.GetVOBName(2), "VTS_03_2.VOB");
    // The title set digits alone are taken from the name: it carries piece 3, yet piece 1 can be
    // asked for.
    entry.SetDiscNumberFromFileName("VTS_07_3.VOB");
    EXPECT_EQ(entry.GetDiscVOBName(1), "VTS_07_1.VOB");
    EXPECT_EQ(layout.Manager().GetIFOName(), "VIDEO_TS.IFO");
    EXPECT_EQ(layout.Manager().GetVOBName(0), "VIDEO_TS.VOB");
    // A start below the files before it.
    entry.SetStart(25);
    // The IFO would have to begin at 25 - 20 - 10 = -5, which an unsigned sector number cannot
    // hold, so the call throws instead of wrapping.
    EXPECT_EQ(LayoutError([&] { entry.GetIFOSector(); }),
              "DVer -31202 EditOnDisc -- This disc must be defragmented.");
}

TEST(VIDEOTSLayoutNames, ParsingAndExistingFiles) {
    struct NameCase {
        const char* name;
        bool parses;
        int32_t titleSet, piece;
        const char* extension;
    };
    // A title set name needs capitals, two digits for the set, an underscore before the piece and
    // nothing after the extension. The manager's names have no digits and give title set 0 and
    // piece 0.
    const NameCase cases[] = {
        {"VTS_01_1.VOB", true, 1, 1, "VOB"},
        {"VTS_12_0.IFO", true, 12, 0, "IFO"},
        {"VIDEO_TS.BUP", true, 0, 0, "BUP"},
        {"VTS_1_1.VOB", false, 0, 0, ""},
        {"VTS_0A_1.VOB", false, 0, 0, ""},
        {"vts_01_1.VOB", false, 0, 0, ""},
        {"VTS_01-1.VOB", false, 0, 0, ""},
        {"VTS_01_1.VOBX", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"VIDEO_TS.XYZ", false, 0, 0, ""},
    };
    for (const NameCase& c : cases) {
        VIDEOTSFileName parts;
        ASSERT_EQ(ParseVIDEOTSFileName(c.name, parts), c.parses) << c.name;
        if (!c.parses) continue;
        EXPECT_EQ(parts.titleSet, c.titleSet) << c.name;
        EXPECT_EQ(parts.piece, c.piece) << c.name;
        EXPECT_EQ(parts.extension, c.extension) << c.name;
    }
    VIDEOTSLayout layout;
    VIDEOTSLayout::VTS& entry = layout.GetOrCreate("A");
    entry.SetDiscNumberFromFileName("garbage");
    EXPECT_EQ(entry.GetDiscNumber(), -1);
    entry.SetDiscNumberFromFileName("VTS_02_0.IFO");
    for (const char* ignored : {"VTS_02_2.VOB", "VTS_02_1.IFO", "VTS_03_1.VOB", "nonsense", "VIDEO_TS.VOB"})
        layout.RecordExistingFile(ignored, 77);
    // None of those names counts: the start belongs to the title VOBs as a whole, so it is taken
    // from piece 1 with the extension VOB and the entry's own disc number 2, and from nothing
    // else.
    EXPECT_EQ(entry.GetStart(), 0u);
    layout.RecordExistingFile("VTS_02_1.VOB", 5000);
    EXPECT_EQ(entry.GetStart(), 5000u);
    EXPECT_TRUE(entry.IsKept());
    // Marking the entry for rewriting ends its kept state even though its place on the disc is
    // known.
    entry.SetRewrite(true);
    EXPECT_FALSE(entry.IsKept());
}

} // namespace layouttest
