// Block assignment: cells grouped into VOBs and blocks, angle placements, angle video, the placement
// summary and the block-plan dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/planning/BlockPlanner.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace blockassigntest {

// A planned cell: its name, seamless flag, the video sequences with one piece each (named "v<seq>"),
// and an audio piece.
ProgramCellPlan MakeCell(const std::string& name, bool seamless, const std::vector<int32_t>& videos,
                         int64_t duration = 27027000) {
    // The default length, 27027000, is 1.001 s at 27,000,000 units a second, which is 30 NTSC
    // frames.
    ProgramCellPlan cell;
    cell.cell.name = name;
    cell.cell.seamless = seamless ? 1 : 0;
    cell.cell.duration = duration;
    for (int32_t sequence : videos) {
        SegmentPiece piece;
        piece.streamName = "v" + std::to_string(sequence);
        piece.SFRef = "sf";
        piece.streamID = 4;
        piece.length = duration;
        // Sequences {1, 3} give two keys, holding v1 and v3. The index operator makes the empty
        // list on first use, so a sequence listed twice would put two pieces under one key.
        cell.cell.pieces[StreamPieceKey{0x10001, sequence, 3, 0}].push_back(piece);
    }
    SegmentPiece audio;
    audio.streamName = "a1";
    audio.SFRef = "sf";
    audio.streamID = 5;
    audio.length = duration;
    // The audio goes in whatever `videos` holds, so a cell made with an empty list still has one
    // piece. The test of a cell without video relies on this: sound alone does not make a cell
    // that can be placed.
    cell.cell.pieces[StreamPieceKey{0x30004, 1, 3, 0}].push_back(audio);
    return cell;
}

// A chain of one program per group of cells.
PGCPlan MakeChain(const std::string& name, const std::vector<std::vector<ProgramCellPlan>>& programs,
                  uint32_t angles = 1) {
    PGCPlan pgc;
    pgc.name = name;
    pgc.angleCount = angles;
    int n = 1;
    for (const auto& cells : programs) {
        ProgramPlan program;
        // Empty groups use up a number too: {{}, {a}, {}} gives PG 1 to PG 3, with the cell in PG
        // 2.
        program.label = "PG " + std::to_string(n++);
        program.cells = cells;
        // Each cell carries the angle count of the title, even when it has fewer video sequences.
        // The loop changes the program's own copy of the cells, not the caller's.
        for (ProgramCellPlan& cell : program.cells) cell.cell.angleCount = angles;
        pgc.programs.push_back(program);
    }
    return pgc;
}

// An expected place of a cell, with VOB number and cell ID both counted from 1. The comparison
// lets EXPECT_EQ check whole vectors of places.
struct Placed {
    uint32_t vob;
    uint32_t cell;
    bool operator==(const Placed& other) const { return vob == other.vob && cell == other.cell; }
};
// Has to stay in the namespace of Placed: GoogleTest finds it by argument-dependent lookup, and a
// failed check then prints (2,1) in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "(" << p.vob << "," << p.cell << ")";
}

// The order is kept because it has a meaning: the first placement is for angle 1, the second for
// angle 2. So {{2, 1}, {3, 1}} says that angle 2 plays from VOB 3.
std::vector<Placed> PlacementsOf(const ProgramCellPlan& cell) {
    std::vector<Placed> out;
    for (const CellPlacement& p : cell.placements) out.push_back({p.VOBNumber, p.cellID});
    return out;
}

// `first` is a VOB number counted from 1, while the VOB list is indexed from 0: the block {true,
// 2, 2} covers VOBs 2 and 3, found at indexes 1 and 2.
struct Block {
    bool angle;
    uint32_t first;
    uint32_t count;
};

void ExpectBlocks(const BlockPlanCollection& collection, const std::vector<Block>& blocks) {
    // A failed ASSERT leaves this helper but not the test that called it. It has to come before
    // the loop, which would otherwise index past the end of a shorter block list.
    ASSERT_EQ(collection.blocks.size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(collection.blocks[i].multiAngle, blocks[i].angle) << i;
        // The same expected flag serves twice, because in these plans a block is interleaved
        // exactly when it has several angles.
        EXPECT_EQ(collection.blocks[i].interleaved, blocks[i].angle) << i;
        EXPECT_EQ(collection.blocks[i].firstVOB, blocks[i].first) << i;
        EXPECT_EQ(collection.blocks[i].VOBCount, blocks[i].count) << i;
    }
}

} // namespace blockassigntest

using namespace blockassigntest;

// Cell b is seamless and takes the next cell ID in a's VOB. Cell c is not, so it opens VOB 2,
// where the cell IDs start again at 1.
TEST(BlockAssignment, SeamlessCellsShareAVOB) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain(
        "P1", {{MakeCell("a", false, {1}), MakeCell("b", true, {1})}, {MakeCell("c", false, {1})}}));
    AssignVOBsAndBlocks(collection);
    ASSERT_EQ(collection.VOBs.size(), 2u);
    ASSERT_EQ(collection.VOBs[0].cells.size(), 2u);
    EXPECT_EQ(collection.VOBs[0].cells[0].name, "a");
    EXPECT_EQ(collection.VOBs[0].cells[1].name, "b");
    ASSERT_EQ(collection.VOBs[1].cells.size(), 1u);
    EXPECT_EQ(collection.VOBs[1].cells[0].name, "c");
    ExpectBlocks(collection, {{false, 1, 1}, {false, 2, 1}});
    const PGCPlan& pgc = collection.PGCs[0];
    EXPECT_EQ(PlacementsOf(pgc.programs[0].cells[0]), (std::vector<Placed>{{1, 1}}));
    EXPECT_EQ(PlacementsOf(pgc.programs[0].cells[1]), (std::vector<Placed>{{1, 2}}));
    EXPECT_EQ(PlacementsOf(pgc.programs[1].cells[0]), (std::vector<Placed>{{2, 1}}));
    // A contiguous cell keeps all its pieces and gets angle count 1.
    EXPECT_EQ(collection.VOBs[0].cells[0].pieces.size(), 2u);
    EXPECT_EQ(collection.VOBs[0].cells[0].angleCount, 1u);
}

// Cell b is flagged seamless, but it is the first of its chain and so cannot run on from a: it
// gets VOB 2, cell 1, and c joins it there. VOB numbers run on from one chain to the next.
TEST(BlockAssignment, EveryChainStartsANewBlock) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1})}}));
    collection.PGCs.push_back(MakeChain("P2", {{MakeCell("b", true, {1}), MakeCell("c", true, {1})}}));
    AssignVOBsAndBlocks(collection);
    ExpectBlocks(collection, {{false, 1, 1}, {false, 2, 1}});
    EXPECT_EQ(PlacementsOf(collection.PGCs[1].programs[0].cells[0]), (std::vector<Placed>{{2, 1}}));
    EXPECT_EQ(PlacementsOf(collection.PGCs[1].programs[0].cells[1]), (std::vector<Placed>{{2, 2}}));
}

TEST(BlockAssignment, TwoAngleCellsFormOneAngleBlock) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P0", {{MakeCell("x", false, {1})}}));
    collection.PGCs.push_back(
        MakeChain("P1", {{MakeCell("a", false, {1, 2}), MakeCell("b", true, {1, 2})}}, 2));
    AssignVOBsAndBlocks(collection);
    // f = 2: VOBs 2 and 3 each get cell IDs 1 and 2.
    ExpectBlocks(collection, {{false, 1, 1}, {true, 2, 2}});
    const PGCPlan& pgc = collection.PGCs[1];
    EXPECT_EQ(PlacementsOf(pgc.programs[0].cells[0]), (std::vector<Placed>{{2, 1}, {3, 1}}));
    EXPECT_EQ(PlacementsOf(pgc.programs[0].cells[1]), (std::vector<Placed>{{2, 2}, {3, 2}}));
    // Here `vob` is an index into the VOB list and an angle number at once: index 1 is VOB 2 with
    // angle 1, index 2 is VOB 3 with angle 2. That works because exactly one VOB, from P0, stands
    // before the angle block.
    for (uint32_t vob : {1u, 2u}) {
        ASSERT_EQ(collection.VOBs[vob].cells.size(), 2u);
        for (const CellPlan& cell : collection.VOBs[vob].cells) {
            EXPECT_EQ(cell.angleCount, 2u);
            // Its own angle's video under (0x10001, angle) and the audio.
            ASSERT_EQ(cell.pieces.size(), 2u);
            const auto video = cell.pieces.find(StreamPieceKey{0x10001, static_cast<int32_t>(vob), 3, 0});
            ASSERT_NE(video, cell.pieces.end());
            EXPECT_EQ(video->second.at(0).streamName, "v" + std::to_string(vob));
        }
    }
}

// The cell has two videos, so two VOBs are made, but it still needs one placement for each of the
// title's three angles. The third repeats (1,1).
TEST(BlockAssignment, TitleWithMoreAnglesPointsTheRestAtTheFirstVOB) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1, 2})}}, 3));
    AssignVOBsAndBlocks(collection);
    EXPECT_EQ(PlacementsOf(collection.PGCs[0].programs[0].cells[0]),
              (std::vector<Placed>{{1, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(collection.VOBs.size(), 2u);
}

TEST(BlockAssignment, AngleWithoutItsOwnVideoRepeatsAngleOne) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1, 3})}}, 2));
    AssignVOBsAndBlocks(collection);
    ASSERT_EQ(collection.VOBs.size(), 2u);
    const CellPlan& second = collection.VOBs[1].cells.at(0);
    // Two video sequences give two VOBs, but they are numbered 1 and 3, so angle 2 finds none of
    // its own. The borrowed video is stored under sequence 2, the number of the angle it stands in
    // for.
    const auto video = second.pieces.find(StreamPieceKey{0x10001, 2, 3, 0});
    ASSERT_NE(video, second.pieces.end());
    ASSERT_EQ(video->second.size(), 1u);
    EXPECT_EQ(video->second[0].streamName, "v1");
    EXPECT_EQ(second.pieces.count(StreamPieceKey{0x10001, 3, 3, 0}), 0u);
}

// The title's count of 2 is the same for all three cells; what changes is their number of videos.
// That outweighs b's seamless flag: a fills VOBs 1 and 2, b opens VOB 3, and c, with one video
// like b, joins it as cell 2.
TEST(BlockAssignment, AChangeOfAngleCountStartsANewBlock) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain(
        "P1", {{MakeCell("a", false, {1, 2}), MakeCell("b", true, {1}), MakeCell("c", true, {1})}}, 2));
    AssignVOBsAndBlocks(collection);
    ExpectBlocks(collection, {{true, 1, 2}, {false, 3, 1}});
    EXPECT_EQ(PlacementsOf(collection.PGCs[0].programs[0].cells[1]), (std::vector<Placed>{{3, 1}}));
    EXPECT_EQ(PlacementsOf(collection.PGCs[0].programs[0].cells[2]), (std::vector<Placed>{{3, 2}}));
}

TEST(BlockAssignment, CellWithoutVideoStopsWithWhatCameBefore) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1}), MakeCell("b", false, {})}}));
    try {
        AssignVOBsAndBlocks(collection);
        // FAIL records the failure and returns from the test; unless GoogleTest is set to throw,
        // the handler below does not see it.
        FAIL() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Found PG with no video.");
    }
    // Cell a was assigned before b raised the error, and nothing is rolled back: a caller that
    // catches the error holds a partly filled collection.
    EXPECT_EQ(collection.VOBs.size(), 1u);
    EXPECT_EQ(collection.blocks.size(), 1u);
}

TEST(BlockAssignment, ProgramsWithoutCellsAreSkipped) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{}, {MakeCell("a", false, {1})}, {}}));
    AssignVOBsAndBlocks(collection);
    // The summary is built from the placements, so it has to follow the assignment. Programs
    // without cells keep their position in it, which is why a's placement is at index 1.
    BuildPlacementSummary(collection);
    ExpectBlocks(collection, {{false, 1, 1}});
    ASSERT_EQ(collection.summary.size(), 1u);
    ASSERT_EQ(collection.summary[0].programs.size(), 3u);
    EXPECT_TRUE(collection.summary[0].programs[0].placements.empty());
    ASSERT_EQ(collection.summary[0].programs[1].placements.size(), 1u);
}

// The dump of a chain with a contiguous program and a two-angle program in a three-angle title.
TEST(BlockAssignment, DumpGoldenText) {
    BlockPlanCollection collection;
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1})}}, 3));
    // Makes the two flags of a read "false true" while those of b read "true false", so a dump
    // that swapped them would not match.
    collection.PGCs[0].programs[0].cells[0].cell.nextSeamless = 1;
    ProgramPlan angles;
    angles.label = "Angles (2)";
    angles.cells.push_back(MakeCell("b", true, {1, 2}, 54054000));
    // This program is not built by MakeChain, so its angle count has to be set here. With 3 angles
    // and two videos, the third placement points back at VOB 2.
    angles.cells[0].cell.angleCount = 3;
    collection.PGCs[0].programs.push_back(angles);
    AssignVOBsAndBlocks(collection);
    BuildPlacementSummary(collection);
    std::ostringstream out;
    DumpBlockPlanCollection(out, collection);
    const std::string expected =
        // Placement summary.
        "P1\n"
        "\tPG 1\n"
        "\t\tVOBID =    1 CellID =    1\n"
        "\tAngles (2)\n"
        "\t\tVOBID =    2 CellID =    1\n"
        "\t\tVOBID =    3 CellID =    1\n"
        "\t\tVOBID =    2 CellID =    1\n"
        "\n"
        // Blocks.
        "Contiguous Block.First VOB:  1.\tNum VOBs:  1.\n\n"
        "Angle Block.First VOB:  2.\tNum VOBs:  2.\n\n"
        "\n"
        // Chains, programs, cells and pieces.
        "                              P1\n"
        "\t                            PG 1\n"
        "\t\tVOB 0\tCell 0\n"
        "\t\t    VOBID =    1 CellID =    1\n"
        "\t\tCell:  a\tfalse true    27027000    3\n"
        "\t\t\t                              v1           0           0                        27027000"
        "          sf4\n"
        "\t\t\t                              a1           0           0                        27027000"
        "          sf5\n"
        "\t                      Angles (2)\n"
        "\t\tVOB 0\tCell 0\n"
        "\t\t    VOBID =    2 CellID =    1VOBID =    3 CellID =    1VOBID =    2 CellID =    1\n"
        "\t\tCell:  b\ttrue false    54054000    3\n"
        "\t\t\t                              v1           0           0                        54054000"
        "          sf4\n"
        "\t\t\t                              v2           0           0                        54054000"
        "          sf4\n"
        "\t\t\t                              a1           0           0                        54054000"
        "          sf5\n"
        "\n";
    // The match is exact, tabs and column widths included. Cell a shows an angle count of 3
    // although it lies in a contiguous block: the count of 1 is set in the VOB's copy of the cell,
    // not in the chain's.
    EXPECT_EQ(out.str(), expected);
}

// A title's angle count beyond the 9 a disc can hold is refused before any placement is made for it.
TEST(BlockAssignment, AngleCountBeyondNineIsRefused) {
    BlockPlanCollection collection;
    // The count still fits in uint32_t, whose largest value is 4294967295, so it reaches the
    // planner unchanged.
    collection.PGCs.push_back(MakeChain("P1", {{MakeCell("a", false, {1, 2})}}, 4000000000u));
    try {
        AssignVOBsAndBlocks(collection);
        FAIL() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Too many angles in title.");
    }
    // Up to two placements are accepted, one for each video of the cell; filling up to the title's
    // count must not have begun.
    EXPECT_LE(collection.PGCs[0].programs[0].cells[0].placements.size(), 2u);
}
