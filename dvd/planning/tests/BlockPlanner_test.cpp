// Block planner: snapping, cells cut from entry points, stream pieces of every track kind, seamless audio,
// PCM frame alignment, the highlight flag, VOB and block assignment, the dump and bad project trees.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/planning/TimeRanges.h"
#include "dvd/planning/tests/BlockPlanProject.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/TrackKeys.h"

using namespace blockplantest;

TEST(BlockPlannerSnap, GridRounding) {
    EXPECT_EQ(SnapToGrid(10.01, 450450), 270270000);
    EXPECT_EQ(SnapToGrid(10.0, 450450), 269819550);
    EXPECT_EQ(SnapToGrid(1.0, 864000), 26784000);
    EXPECT_EQ(SnapToGrid(0.0, 540000), 0);
    // Halves go up; negative times floor toward minus infinity.
    EXPECT_EQ(NearestMultiple(270000, 540000), 540000);
    EXPECT_EQ(NearestMultiple(269999, 540000), 0);
    // Half a step is 270000, so -270000 is a tie and goes up to 0, while one unit less goes down
    // to -540000. Plain integer division truncates toward zero: adding the half gives -1, and -1 /
    // 540000 would be 0 here too.
    EXPECT_EQ(NearestMultiple(-270001, 540000), -540000);
    EXPECT_EQ(NearestMultiple(-270000, 540000), 0);
}

// The upper 16 bits of the class choose the kind: 0x10001 and 0x20009 both give 3. An upper part
// of 0 or 6 is refused with an error.
TEST(BlockPlannerSnap, ClassKindsAndPeriods) {
    EXPECT_EQ(BlockPlanner::StreamKindOfClass(0x10001), 3);
    EXPECT_EQ(BlockPlanner::StreamKindOfClass(0x20009), 3);
    EXPECT_EQ(BlockPlanner::StreamKindOfClass(0x3000A), 4);
    EXPECT_EQ(BlockPlanner::StreamKindOfClass(0x40001), 13);
    EXPECT_EQ(BlockPlanner::StreamKindOfClass(0x50000), 1);
    // The first eleven characters are exactly "KV_X -19023", so the check covers the error code
    // and leaves the message text free.
    EXPECT_EQ(Failure([] { BlockPlanner::StreamKindOfClass(0x60000); }).substr(0, 11), "KV_X -19023");
    EXPECT_EQ(Failure([] { BlockPlanner::StreamKindOfClass(0); }).substr(0, 11), "KV_X -19023");
    // The sound classes have fixed periods whatever the second argument is: 648000 units are 24
    // ms, 864000 are 32 ms and 45000 are 1/600 s. The video, subpicture and highlight classes give
    // back the second argument, here the length of an NTSC field.
    const std::vector<std::pair<int32_t, int64_t>> periods = {
        {0x30003, 648000}, {0x30008, 648000}, {0x30004, 864000}, {0x30009, 864000},
        {0x30005, 288000}, {0x3000A, 288000}, {0x30001, 45000},  {0x30002, 45000},
        {0x10001, 450450}, {0x40000, 450450}, {0x50000, 450450}};
    for (const auto& [streamClass, period] : periods)
        EXPECT_EQ(BlockPlanner::UnitPeriodOfClass(streamClass, 450450), period) << std::hex << streamClass;
    EXPECT_EQ(Failure([] { BlockPlanner::UnitPeriodOfClass(0x70000, 450450); }).substr(0, 11), "KV_X -19023");
}

TEST(BlockPlannerSnap, AudioFrameAlignerKeepsWholeFrames) {
    AudioFrameAligner aligner;
    aligner.period = 45000;
    // 27027000 / 45000 is 600.6 frames, so the range has to grow by 18000 units to end on a frame.
    TimeRange first{0, 27027000, true, false};
    aligner.Align(first);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(first.end, 27045000); // 601 frames
    // Asks to start where the first range was meant to end. The aligner remembers where that range
    // really ended; without this, 18000 units of sound would be in both pieces. Ranges therefore
    // have to be given in playing order.
    TimeRange second{27027000, 54054000, true, false};
    aligner.Align(second);
    EXPECT_EQ(second.start, 27045000); // after the frame the first piece finished
    EXPECT_EQ((second.end - second.start) % 45000, 0);
    // The count goes up by one for each range aligned.
    EXPECT_EQ(aligner.count, 2u);
}

// Every Snap and cut example: one chain per row, one expected piece per (cell, stream class) asked for.
TEST(BlockPlannerCuts, SnapAndCutExamples) {
    struct Expected {
        std::size_t cell; // cell index over the chain's programs
        int32_t streamClass;
        // Position in the stream: the segment's own stream start plus what earlier cells have
        // used. With a stream start of 1.001 s and cells of 2.002 s, the pieces start at 27027000,
        // 81081000 and 135135000.
        int64_t esStart;
        // Start of the piece measured from the start of its cell. It is negative when seamless
        // sound is taken early (-3240000), and positive when the cell before has kept a whole
        // frame: 27045000 - 27027000 = 18000.
        int64_t offsetInCell;
        int64_t length;
        // 0 when the segment lies whole in the cell, 2 when it runs on into the next cell, 1 when
        // it began in an earlier one, and 3 when both hold.
        int32_t cutKind;
    };
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        std::vector<Track> tracks;
        // Lengths between the snapped entry times, so they add up to the chain without a gap. An
        // entry at 10.0 s in a chain of 1200 fields gives 599 and 601 fields.
        std::vector<int64_t> durations;
        std::vector<Expected> pieces;
    };
    // In the seamless row, 24.024 s is 648648000, or 1001 frames of 648000. Cutting 0.12 s
    // (3240000, five frames) early ends the first piece after frame 996, still on a whole frame,
    // and the second starts there, so no sound is lost or repeated. Rounding depends on where the
    // sound ends: 31.25 frames that stop before the pictures become 31, but PCM that plays to the
    // chain's end, 1201.2 frames, becomes 1202.
    const std::vector<Row> rows = {
        {"entry at 10.01 s on the NTSC field grid",
         {{0.0}, {10.01}},
         {{1, {{kMPEG2, 0.0, 20.02}}}},
         {270270000, 270270000},
         {{0, kMPEG2, 0, 0, 270270000, 2}, {1, kMPEG2, 270270000, 0, 270270000, 1}}},
        {"entry at 10.0 s floors to 599 fields",
         {{0.0}, {10.0}},
         {{1, {{kMPEG2, 0.0, 20.02}}}},
         {269819550, 540540000 - 269819550},
         {{1, kMPEG2, 269819550, 0, 540540000 - 269819550, 1}}},
        // Sound that ends before the chain does keeps the nearest whole number of frames.
        {"AC-3 of 1.0 s is 31 frames",
         {{0.0}},
         {{1, {{kMPEG2, 0.0, 2.002}}}, {2, {{kAC3, 0.0, 1.0}}}},
         {54054000},
         {{0, kAC3, 0, 0, 26784000, 0}}},
        {"seamless audio cut 0.12 s early on both sides",
         {{0.0}, {24.024, true, true}},
         {{1, {{kMPEG2, 0.0, 48.048}}}, {2, {{kMPA, 0.0, 48.048}}}},
         {648648000, 648648000},
         {{0, kMPA, 0, 0, 648648000 - 3240000, 2},
          {1, kMPA, 648648000 - 3240000, -3240000, 648648000 + 3240000, 1}}},
        {"video over three cells: cut kinds 2, 3, 1",
         {{0.0}, {2.002}, {4.004}},
         {{1, {{kMPEG2, 0.0, 6.006, 1.001}}}},
         {54054000, 54054000, 54054000},
         {{0, kMPEG2, 27027000, 0, 54054000, 2},
          {1, kMPEG2, 27027000 + 54054000, 0, 54054000, 3},
          {2, kMPEG2, 27027000 + 108108000, 0, 54054000, 1}}},
        // The sound plays to the chain's end: the frame in which the pictures stop (2.002 s lies inside
        // the 1202nd frame of 1/600 s) is kept whole.
        {"linear PCM pieces of whole frames",
         {{0.0}, {1.0}},
         {{1, {{kMPEG2, 0.0, 2.002}}}, {2, {{kLPCM, 0.0, 2.002}}}},
         {27027000, 27027000},
         {{0, kLPCM, 0, 0, 27045000, 2}, {1, kLPCM, 27045000, 18000, 27045000, 1}}},
        {"AC-3 to the chain's end keeps the frame the pictures stop in",
         {{0.0}},
         {{1, {{kMPEG2, 0.0, 2.002}}}, {2, {{kAC3, 0.0, 2.002}}}},
         {54054000},
         {{0, kAC3, 0, 0, 864000 * 63, 0}}},
        {"a jump point makes a cell of the program before it",
         {{0.0}, {1.001, false}},
         {{1, {{kMPEG2, 0.0, 2.002}}}},
         {27027000, 27027000},
         {{1, kMPEG2, 27027000, 0, 27027000, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new project for each row, because the chain P1 and the plan collection would otherwise
        // carry over from the row before.
        Project project;
        project.AddChain("P1", row.entries, row.tracks);
        project.Plan();
        std::vector<const CellPlan*> cells;
        // Cells are numbered across programs, so index 1 finds the second cell whether it opens a
        // program or, as in the jump point row, belongs to the first. The pointers stay good
        // because nothing changes the collection after Plan.
        for (const ProgramPlan& program : project.collection.PGCs.at(0).programs)
            for (const ProgramCellPlan& cell : program.cells) cells.push_back(&cell.cell);
        ASSERT_EQ(cells.size(), row.durations.size());
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->duration, row.durations[i]) << i;
        for (const Expected& e : row.pieces) {
            const std::vector<SegmentPiece>& pieces = Pieces(*cells.at(e.cell), e.streamClass);
            ASSERT_EQ(pieces.size(), 1u) << "cell " << e.cell << " class " << std::hex << e.streamClass;
            EXPECT_EQ(pieces[0].esStart, e.esStart) << e.cell;
            EXPECT_EQ(pieces[0].offsetInCell, e.offsetInCell) << e.cell;
            EXPECT_EQ(pieces[0].length, e.length) << e.cell;
            EXPECT_EQ(pieces[0].cutKind, e.cutKind) << e.cell;
            if (e.streamClass == kLPCM) {
                EXPECT_EQ(pieces[0].length % 45000, 0);
            }
        }
    }
}

TEST(BlockPlannerCuts, ProgramsCellsLinksAndVolumeProgramNodes) {
    Project project;
    // The entry at 1.001 s is not a program entry, so its cell stays in PG 1, and the programs get
    // 2, 1 and 1 cells. The seamless flags are set independently of that, on the second and third
    // entries.
    project.AddChain("P1", {{0.0}, {1.001, false, true}, {2.002, true, true}, {3.003, true, false}},
                     {{1, {{kMPEG2, 0.0, 4.004}}}});
    project.Plan();
    const PGCPlan& pgc = project.collection.PGCs.at(0);
    EXPECT_EQ(pgc.name, "P1");
    ASSERT_EQ(pgc.programs.size(), 3u);
    EXPECT_EQ(pgc.programs[0].label, "PG 1");
    EXPECT_EQ(pgc.programs[1].label, "PG 2");
    ASSERT_EQ(pgc.programs[0].cells.size(), 2u);
    // Own seamless flags 0, 1, 1, 0; next-cell flags follow the cell after.
    const std::vector<std::pair<int, int>> flags = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Counts on across program borders, as the flags do: the last cell of PG 1 takes its next-cell
    // flag from the first cell of PG 2. The last cell of the chain has no successor and gets 0.
    std::size_t i = 0;
    for (const ProgramPlan& program : pgc.programs) {
        for (const ProgramCellPlan& cell : program.cells) {
            EXPECT_EQ(cell.cell.seamless, flags.at(i).first) << i;
            EXPECT_EQ(cell.cell.nextSeamless, flags.at(i).second) << i;
            ++i;
        }
    }
    // One program node per program entry, named after the entry point, chapter flag from isPTT.
    const CPGCNode& node = project.Domain().nav.FirstLUPGCs().at(0);
    // Planning also writes into the chain's node in the volume. The four entries give three
    // program nodes, because the jump point gets none.
    ASSERT_EQ(node.PGs().size(), 3u);
    EntryPointEditor first = project.root.GetPGCByName("P1").GetEntryPointAt(0);
    EXPECT_EQ(node.PGs()[0].PGRef, first.GetName());
    EXPECT_EQ(node.PGs()[0].IsPtt, 1);
    // The video covers the whole chain: 4 cells of 30 frames, grouped by seamlessness into 2 VOBs.
    ASSERT_EQ(project.collection.VOBs.size(), 2u);
    // The third cell opens PG 2 but stays in the first VOB, since it is seamless: a program border
    // alone does not split a VOB. The fourth cell is not seamless and opens the second.
    EXPECT_EQ(project.collection.VOBs[0].cells.size(), 3u);
    EXPECT_EQ(project.collection.VOBs[1].cells.size(), 1u);
}

TEST(BlockPlannerCuts, SubpictureKeyAndHighlightFlag) {
    Project project;
    // The highlights run from 2.002 to 4.004 s and from 5.005 to 8.008 s. The first subpicture
    // starts at 2.002 s, together with a highlight; the second starts at 6.006 s, in the middle of
    // one.
    project.AddChain("P1", {{0.0}},
                     {{1, {{kMPEG2, 0.0, 10.01}}},
                      {3, {{kSPU, 2.002, 1.001, 5.0}, {kSPU, 6.006, 1.001}}, 2, 1},
                      {3, {{0x40001, 2.002, 1.001}}, 2, 2},
                      {4, {{kHLI, 2.002, 2.002}, {kHLI, 5.005, 3.003}}}});
    project.Plan();
    const CellPlan& cell = project.Cell(0, 0, 0);
    // Subpicture keys: (0x40000, sequence, decode type, distinct decode types of the chain's subpictures).
    const StreamPieceKey wide{kSPU, 2, 1, 2};
    // This track's segment has class 0x40001 but is filed under 0x40000; the decode type keeps it
    // apart from the other track, which has the same sequence. The last 2 counts the decode types
    // 1 and 2.
    const StreamPieceKey letterbox{kSPU, 2, 2, 2};
    ASSERT_EQ(cell.pieces.count(wide), 1u);
    ASSERT_EQ(cell.pieces.count(letterbox), 1u);
    const std::vector<SegmentPiece>& pieces = cell.pieces.at(wide);
    ASSERT_EQ(pieces.size(), 2u);
    // The segment was given a stream start of 5.0 s, which does not reach the piece.
    EXPECT_EQ(pieces[0].esStart, 0) << "subpicture pieces start their stream at 0";
    EXPECT_EQ(pieces[0].highlightAtStart, 1) << "a highlight starts with it";
    EXPECT_EQ(pieces[1].highlightAtStart, 0) << "it starts inside a highlight, not with one";
    EXPECT_EQ(cell.pieces.at(letterbox).at(0).highlightAtStart, 1);
    // The highlight's own pieces are keyed by its class and never flagged.
    ASSERT_EQ(Pieces(cell, kHLI).size(), 2u);
    EXPECT_EQ(Pieces(cell, kHLI)[0].highlightAtStart, 0);
    EXPECT_EQ(Pieces(cell, kHLI)[0].PGCName, "P1");
}

// Without an entry point no cell is cut, even though the chain has video. The chain is still
// listed, and the error for missing video does not arise, because it takes a cell to raise it.
TEST(BlockPlannerCuts, ChainWithoutEntryPointsHasNoPrograms) {
    Project project;
    project.AddChain("P1", {}, {{1, {{kMPEG2, 0.0, 1.001}}}});
    project.Plan();
    ASSERT_EQ(project.collection.PGCs.size(), 1u);
    EXPECT_TRUE(project.collection.PGCs[0].programs.empty());
    EXPECT_TRUE(project.collection.VOBs.empty());
    EXPECT_TRUE(project.collection.blocks.empty());
}

TEST(BlockPlannerBadInput, QuotedErrorsAndEditorErrors) {
    {
        SCOPED_TRACE("a cell without video");
        Project project;
        project.AddChain("P1", {{0.0}}, {{1, {{kMPEG2, 0.0, 1.001}}}});
        project.AddChain("P2", {{0.0}}, {{2, {{kAC3, 0.0, 1.0}}}});
        EXPECT_EQ(Failure([&] { project.Plan(); }), "KV_X -1: Found PG with no video.");
        // What was assigned before the error stays.
        EXPECT_EQ(project.collection.VOBs.size(), 1u);
        // P1 had its VOB and block before P2 failed, so a failed run leaves the collection partly
        // filled.
        EXPECT_EQ(project.collection.blocks.size(), 1u);
    }
    {
        SCOPED_TRACE("a segment of no known class");
        Project project;
        // The unknown segment sits in a video track, but its own class decides, not the type of
        // the track.
        project.AddChain("P1", {{0.0}}, {{1, {{kMPEG2, 0.0, 1.001}, {0x90000, 1.001, 1.001}}}});
        EXPECT_EQ(Failure([&] { project.Plan(); }).substr(0, 11), "KV_X -19023");
    }
    {
        SCOPED_TRACE("a chain node naming no chain");
        Project project;
        // The node is added directly, without AddChain, so its name matches no chain. The error
        // comes from the editor and not as a KV_X, hence the "other: " prefix.
        project.Domain().nav.AppendPGCToFirstLU().Ref = "nothing";
        EXPECT_EQ(Failure([&] { project.Plan(); }),
                  "other: Use of invalid editor : DravelCore::PGCEditorBase");
    }
    {
        SCOPED_TRACE("a title chain whose title set does not exist");
        Project project;
        PGCEditor pgc = project.AddChain("P1", {{0.0}}, {{1, {{kMPEG2, 0.0, 1.001}}}});
        // Has to follow AddChain, which points the chain at title set V itself.
        pgc.SetVtsIDReference("nowhere");
        EXPECT_EQ(Failure([&] { project.Plan(); }),
                  "other: Use of invalid editor : DravelCore::VTSEditorBase");
    }
    {
        SCOPED_TRACE("entry points out of order, empty tracks, a segment of no length");
        Project project;
        project.AddChain("P1", {{0.0}}, {{1, {{kMPEG2, 0.0, 2.002}, {kMPEG2, 1.0, 0.0}}}, {2, {}}, {3, {}}});
        PGCEditor pgc = project.root.GetPGCByName("P1");
        // Inserted by index, with its time set afterwards, so that 1.5 s stands before 0.0 s in
        // the list and the first cell would run from 1.5 s back to 0.
        EntryPointEditor late = pgc.InsertEntryPointAt(0);
        late.SetPgcRelativeTime(1.5);
        late.SetBPointType("PGENTRY");
        // The first cell runs backwards and gets no piece: a cell without video.
        EXPECT_EQ(Failure([&] { project.Plan(); }), "KV_X -1: Found PG with no video.");
        // Both programs are present because the chain is cut into cells before VOBs are assigned,
        // and the error comes from the assignment.
        EXPECT_EQ(project.collection.PGCs.at(0).programs.size(), 2u);
    }
}

TEST(BlockPlannerAngles, TitleAnglesFromTheProject) {
    Project project;
    project.SetAngles(3);
    // Two video tracks with sequences 1 and 2 give two angles, one fewer than the title has. The
    // second entry is seamless, so its cell continues in the same two VOBs.
    project.AddChain(
        "P1", {{0.0}, {1.001, true, true}},
        {{1, {{kMPEG2, 0.0, 2.002}}, 1}, {1, {{kMPEG2, 0.0, 2.002}}, 2}, {2, {{kAC3, 0.0, 2.002}}}});
    project.Plan();
    // Two seamless two-angle cells: one angle block of two VOBs, each with cell IDs 1 and 2; the title
    // has three angles, so every cell also points its third angle at the block's first VOB.
    ASSERT_EQ(project.collection.blocks.size(), 1u);
    EXPECT_TRUE(project.collection.blocks[0].multiAngle);
    EXPECT_EQ(project.collection.blocks[0].VOBCount, 2u);
    const std::vector<CellPlacement>& first = project.collection.PGCs[0].programs[0].cells[0].placements;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].VOBNumber, 1u);
    EXPECT_EQ(first[1].VOBNumber, 2u);
    EXPECT_EQ(first[2].VOBNumber, 1u);
    EXPECT_EQ(first[2].cellID, 1u);
    const std::vector<CellPlacement>& second = project.collection.PGCs[0].programs[1].cells[0].placements;
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].VOBNumber, 2u);
    EXPECT_EQ(second[1].cellID, 2u);
    // In an angle block the cell keeps the title's count of 3, not the two VOBs that were made.
    EXPECT_EQ(project.collection.VOBs[0].cells[0].angleCount, 3u);
    // Every angle VOB carries the audio.
    EXPECT_EQ(Pieces(project.collection.VOBs[1].cells[0], kAC3).size(), 1u);
}

namespace blockplantest {
// Records every progress value.
class RecordingTickle : public TickleImplBase {
public:
    // Does nothing, so that the recorded list holds progress values and no trace of refreshes.
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};
} // namespace blockplantest

TEST(BlockPlannerProgress, OnePercentOfTheRestPerPieceThenDone) {
    Project project;
    project.AddChain("P1", {{0.0}, {1.001}}, {{1, {{kMPEG2, 0.0, 2.002}}}, {2, {{kAC3, 0.0, 2.002}}}});
    RecordingTickle progress;
    BlockPlanner planner;
    planner.Run(project.root, project.Domain(), project.Domain().vobs, project.collection,
                Tickler(&progress));
    // Four pieces (video and audio in two cells), then the end.
    ASSERT_EQ(progress.values.size(), 5u);
    // Each step adds a hundredth of what is left: 0.01, 0.0199, 0.029701, then about 0.0394. The
    // steps alone come near 1 without reaching it, so the closing 1.0 has to be reported
    // separately.
    EXPECT_DOUBLE_EQ(progress.values[0], 0.01);
    EXPECT_DOUBLE_EQ(progress.values[1], 0.01 + 0.99 * 0.01);
    EXPECT_LT(progress.values[3], 0.05);
    EXPECT_EQ(progress.values[4], 1.0);
}

namespace blockplantest {
// Drive T: holding the caption files a video segment names.
class BlockPlannerCaptions : public filespectest::FileSpecDrive {};
} // namespace blockplantest

TEST_F(BlockPlannerCaptions, VideoPiecesCarryTheirLine21Files) {
    // Makes the host file that the path on drive T: stands for, before the segment is pointed at
    // it.
    MakeHostFile("Show/field1.scc", "captions");
    Project project;
    PGCEditor pgc = project.AddChain("P1", {{0.0}}, {{1, {{kMPEG2, 0.0, 2.002}}}, {2, {{kAC3, 0.0, 2.002}}}});
    SegmentEditor video = pgc.GetTrackAt(0).GetSegmentAt(0);
    // Both caption settings have to be in the project before Plan, which puts them into the piece.
    video.GetLine21Field(1).SetFromPath("T:\\Show\\field1.scc", FileSpec());
    StdFieldEditor<double>(video, DravelCore::SegmentKeys::line21_Offset_field1).Set(1.5);
    project.Plan();
    const SegmentPiece& piece = Pieces(project.Cell(0, 0, 0), kMPEG2).at(0);
    EXPECT_EQ(piece.line21Field1, 1);
    // The offset arrives in seconds as it was set, not in the 27,000,000 units of the piece's
    // times.
    EXPECT_EQ(piece.line21Start1, 1.5);
    EXPECT_EQ(piece.line21Path1, "T:\\Show\\field1.scc");
    // No file was set for field 2, so its flag is 0 and its path is empty.
    EXPECT_EQ(piece.line21Field2, 0);
    EXPECT_EQ(piece.line21Path2, "");
    // Only video pieces carry captions.
    EXPECT_EQ(Pieces(project.Cell(0, 0, 0), kAC3).at(0).line21Field1, 0);
}
