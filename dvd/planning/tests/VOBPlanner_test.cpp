// VOB planner: blocks, VOBs and cells of the volume tree, VOB IDs shared by identical blocks on one layer,
// angle numbers, cell entries with their attributes and cell-command numbers, and bad plans.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/ESPlan.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/planning/VOBPlanner.h"
#include "dvd/planning/tests/BlockPlanProject.h"
#include "dvd/vocabulary/EntryPointKeys.h"

namespace vobplantest {

using namespace blockplantest;

constexpr int64_t kVobSecond = 27000000;

// Plans the title domain with the block planner, then with the VOB planner.
void PlanVOBs(Project& project, VobPlanner& planner) {
    project.Plan();
    planner.Run(project.collection, project.Domain().vobs, project.Domain());
}

// The (VOB ID, cell ID) of every cell entry of chain `pgc` of the title domain, in program order.
std::vector<std::pair<int, int>> CellEntries(Project& project, std::size_t pgc) {
    std::vector<std::pair<int, int>> out;
    for (const CPGNode& program : project.Domain().nav.FirstLUPGCs().at(pgc).PGs())
        for (const CellRef& cell : program.Cells()) out.emplace_back(cell.VobID, cell.CellID);
    return out;
}

void SetLayers(Project& project, uint32_t layers) {
    project.root.GetVolInfo().SetDiscLayerCount(static_cast<DDPMasterDefs::eDiscLayerCount>(layers));
}

// Gives the entry point a cell command.
void AddCellCommand(PGCEditor pgc, uint32_t entry) {
    pgc.GetEntryPointAt(entry).GetCellCommandArray().Append();
}

const Track kClip{1, {{0x10001, 0.0, 2.002}}};
const Track kClipAudio{2, {{0x30004, 0.0, 2.002}}};

} // namespace vobplantest

using namespace vobplantest;

TEST(VobPlanner, IdenticalBlocksShareVOBsOnOneLayer) {
    for (uint32_t layers : {1u, 2u}) {
        SCOPED_TRACE(layers);
        Project project;
        SetLayers(project, layers);
        project.AddChain("P1", {{0.0}}, {kClip, kClipAudio});
        project.AddChain("P2", {{0.0}}, {kClip, kClipAudio});
        VobPlanner planner;
        PlanVOBs(project, planner);
        if (layers == 1) {
            EXPECT_EQ(planner.VOBIDs(), (std::vector<uint16_t>{1, 1}));
            EXPECT_EQ(project.Domain().vobs.BlockCount(), 1u);
            EXPECT_EQ(CellEntries(project, 1), (std::vector<std::pair<int, int>>{{1, 1}}));
        } else {
            EXPECT_EQ(planner.VOBIDs(), (std::vector<uint16_t>{1, 2}));
            EXPECT_EQ(project.Domain().vobs.BlockCount(), 2u);
            EXPECT_EQ(CellEntries(project, 1), (std::vector<std::pair<int, int>>{{2, 1}}));
        }
        EXPECT_EQ(CellEntries(project, 0), (std::vector<std::pair<int, int>>{{1, 1}}));
    }
}

TEST(VobPlanner, DifferentCutsAreNotShared) {
    Project project;
    project.AddChain("P1", {{0.0}}, {kClip});
    project.AddChain("P2", {{0.0}, {1.001}}, {kClip});
    VobPlanner planner;
    PlanVOBs(project, planner);
    EXPECT_EQ(planner.VOBIDs(), (std::vector<uint16_t>{1, 2, 3}));
}

TEST(VobPlanner, CellsOfAVOB) {
    // A PAL chain of cells of 2 s, 1 s and 3 s, the second and third seamless.
    Project project(true);
    project.AddChain("P1", {{0.0}, {2.0, true, true}, {3.0, true, true}}, {{1, {{0x10001, 0.0, 6.0}}}});
    VobPlanner planner;
    PlanVOBs(project, planner);
    ASSERT_EQ(project.Domain().vobs.BlockCount(), 1u);
    const CBlockNode& block = project.Domain().vobs.Blocks()[0];
    EXPECT_EQ(block.BlockType, kBlockContiguous);
    EXPECT_EQ(block.Flag, 0);
    ASSERT_EQ(block.VOBCount(), 1u);
    const CVNode& vob = block.VOB(0);
    EXPECT_EQ(vob.VOBID(), 1u);
    EXPECT_EQ(vob.AngleNumber, 0);
    EXPECT_EQ(vob.PlayTime, 6 * kVobSecond);
    ASSERT_EQ(vob.Cells().size(), 3u);
    const std::vector<int64_t> starts = {0, 2 * kVobSecond, 3 * kVobSecond};
    const std::vector<int64_t> durations = {2 * kVobSecond, kVobSecond, 3 * kVobSecond};
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vob.Cells()[i].StartTime, starts[i]) << int(i);
        EXPECT_EQ(vob.Cells()[i].PlayTime, durations[i]) << int(i);
        EXPECT_EQ(vob.Cells()[i].ID, i + 1);
        EXPECT_EQ(vob.Cells()[i].Discon, i == 0);
    }
    ASSERT_NE(vob.StreamPlan(), nullptr);
    EXPECT_EQ(vob.StreamPlan()->Domain(), &project.Domain());
}

TEST(VobPlanner, AngleBlockNumbersItsVOBs) {
    Project project;
    project.SetAngles(3);
    project.AddChain("P1", {{0.0}},
                     {{1, {{0x10001, 0.0, 2.002}}, 1},
                      {1, {{0x10001, 0.0, 2.002}}, 2},
                      {1, {{0x10001, 0.0, 2.002}}, 3},
                      kClipAudio});
    VobPlanner planner;
    PlanVOBs(project, planner);
    ASSERT_EQ(project.Domain().vobs.BlockCount(), 1u);
    const CBlockNode& block = project.Domain().vobs.Blocks()[0];
    EXPECT_EQ(block.BlockType, kBlockMultiAngle);
    ASSERT_EQ(block.VOBCount(), 3u);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(block.VOB(i).AngleNumber, i + 1);
        EXPECT_EQ(block.VOB(i).VOBID(), i + 1u);
        EXPECT_EQ(block.VOB(i).AudioTrackCount, 1);
        EXPECT_EQ(block.VOB(i).Cells().at(0).AngleCount, 3);
    }
    EXPECT_EQ(CellEntries(project, 0), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
}

TEST(VobPlanner, VOBIDsRestartPerDomain) {
    Project project;
    project.AddChain("P1", {{0.0}}, {kClip});
    project.AddChain("P2", {{0.0}, {1.001}}, {kClip}, "t1", &project.vts->Menu());
    VobPlanner titles;
    PlanVOBs(project, titles);
    BlockPlanCollection menus;
    project.Plan(project.vts->Menu(), menus);
    VobPlanner menuPlanner;
    menuPlanner.Run(menus, project.vts->Menu().vobs, project.vts->Menu());
    EXPECT_EQ(titles.VOBIDs(), (std::vector<uint16_t>{1}));
    EXPECT_EQ(menuPlanner.VOBIDs(), (std::vector<uint16_t>{1, 2}));
}

TEST(VobPlanner, CellEntryAttributesAndCommandNumbers) {
    Project project;
    PGCEditor pgc =
        project.AddChain("P1", {{0.0}, {1.001}, {2.002}, {3.003}}, {{1, {{0x10001, 0.0, 4.004}}}});
    AddCellCommand(pgc, 0);
    AddCellCommand(pgc, 2);
    AddCellCommand(pgc, 3);
    EntryPointEditor second = pgc.GetEntryPointAt(1);
    StdFieldEditor<bool>(second, DravelCore::EntryPointKeys::accessRestrictionFlag).Set(true);
    second.SetStillTime(0x1FF);
    StdFieldEditor<bool>(second, DravelCore::EntryPointKeys::VOBUStill).Set(true);
    VobPlanner planner;
    PlanVOBs(project, planner);
    std::vector<uint16_t> numbers;
    const CPGCNode& node = project.Domain().nav.FirstLUPGCs().at(0);
    for (const CPGNode& program : node.PGs())
        for (const CellRef& cell : program.Cells()) numbers.push_back(cell.CellCommandNumber);
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 0, 2, 3}));
    const CellRef& cell = node.PGs().at(1).Cells().at(0);
    EXPECT_EQ(cell.Name, second.GetName());
    EXPECT_EQ(cell.AccessRestriction, 1);
    EXPECT_EQ(cell.StillTime, 0xFF);
    EXPECT_EQ(cell.VOBUStill, 1);
    EXPECT_EQ(cell.Seamless, 0);
}

// Every angle entry of one cell shares the cell's command number: the numbers count entry points, as
// the cell-command table holds one command per entry point.
TEST(VobPlanner, AngleEntriesShareTheirCellsCommandNumber) {
    Project project;
    project.SetAngles(2);
    PGCEditor pgc = project.AddChain("P1", {{0.0}, {1.001}},
                                     {{1, {{0x10001, 0.0, 2.002}}, 1}, {1, {{0x10001, 0.0, 2.002}}, 2}});
    AddCellCommand(pgc, 0);
    AddCellCommand(pgc, 1);
    VobPlanner planner;
    PlanVOBs(project, planner);
    std::vector<uint16_t> numbers;
    for (const CPGNode& program : project.Domain().nav.FirstLUPGCs().at(0).PGs())
        for (const CellRef& cell : program.Cells()) numbers.push_back(cell.CellCommandNumber);
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 1, 2, 2}));
}

TEST(VobPlanner, BadPlans) {
    // Plans of one chain, damaged after the block planner made them.
    struct Row {
        const char* name;
        std::function<void(BlockPlanCollection&)> damage;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"a placement outside the VOB-ID table",
         [](BlockPlanCollection& c) { c.summary.at(0).programs.at(0).placements.at(0).VOBNumber = 7; },
         "other: invalid vector<T> subscript"},
        {"a cell name that is no entry point",
         [](BlockPlanCollection& c) { c.summary.at(0).programs.at(0).placements.at(0).name = "nothing"; },
         "other: Use of invalid editor : DravelCore::EntryPointEditorBase"},
        {"a block naming VOBs the collection lacks",
         [](BlockPlanCollection& c) { c.blocks.at(0).VOBCount = 3; }, "other: invalid vector<T> subscript"},
        {"a block starting at VOB 0", [](BlockPlanCollection& c) { c.blocks.at(0).firstVOB = 0; },
         "other: invalid vector<T> subscript"},
        {"a VOB of more cells than byte cell IDs can number",
         [](BlockPlanCollection& c) { c.VOBs.at(0).cells.resize(256, c.VOBs.at(0).cells.front()); },
         "KV_X -1: Too many cells in VOB."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.AddChain("P1", {{0.0}}, {kClip});
        project.Plan();
        row.damage(project.collection);
        VobPlanner planner;
        EXPECT_EQ(Failure([&] { planner.Run(project.collection, project.Domain().vobs, project.Domain()); }),
                  row.expected);
    }
    DomainContent loose;
    BlockPlanCollection empty;
    VobPlanner planner;
    EXPECT_EQ(Failure([&] { planner.Run(empty, loose.vobs, loose); }),
              "KV_X -1: VobPlanner: the domain is in no volume.");
}

// Plans equal but for the names of the chain, track and segment their pieces came from hold the same
// content; any other difference (a caption path, the Split counter, a cell's further value) keeps VOBs
// apart.
TEST(VobPlanner, VOBsEqualComparesContent) {
    const auto makeVOB = [](CBlockNode& block, const std::string& pgc, const std::string& captions,
                            int32_t split, uint32_t further) -> CVNode& {
        CVNode& vob = block.AppendVNode();
        CCellNode& cell = vob.AppendCell();
        cell.PlayTime = 2 * kVobSecond;
        cell.UserOperations = further;
        vob.PlayTime = 2 * kVobSecond;
        auto plan = std::make_shared<ESPlan>(0, 0);
        ESTrack& track = plan->AppendTrack();
        track.format = 0x10001;
        ESSegment segment;
        segment.SFRef = "sf";
        segment.duration = 2 * kVobSecond;
        segment.texts[0] = pgc;
        segment.texts[1] = pgc + "-track";
        segment.texts[2] = pgc + "-segment";
        segment.texts[3] = captions;
        segment.Split = split;
        track.segments.push_back(segment);
        vob.SetStreamPlan(plan);
        return vob;
    };
    CBlockNode block;
    const CVNode& base = makeVOB(block, "P1", "", 0, 0);
    EXPECT_TRUE(VobPlanner::VOBsEqual(base, makeVOB(block, "P2", "", 0, 0)));
    EXPECT_FALSE(VobPlanner::VOBsEqual(base, makeVOB(block, "P2", "T:\\c.scc", 0, 0)));
    EXPECT_FALSE(VobPlanner::VOBsEqual(base, makeVOB(block, "P2", "", 1, 0)));
    EXPECT_FALSE(VobPlanner::VOBsEqual(base, makeVOB(block, "P2", "", 0, 7)));
}
