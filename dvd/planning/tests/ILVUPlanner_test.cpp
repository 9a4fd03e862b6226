// Interleaved-unit planners: jump-table rates, contiguous checks, unit merging, VOBU marking and the
// errors of interleaved blocks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/PGCError.h"
#include "dvd/planning/ILVUPlanner.h"

namespace {

constexpr int64_t kIlvuSecond = 27000000;

struct IlvuVobu {
    int32_t sectors;
    int64_t ticks;
    uint16_t unit = 0;
};

// Appends a VOB of one cell whose VOBUs follow each other; spans equal the presentation times.
CVNode& AddIlvuVOB(CBlockNode& block, const std::vector<IlvuVobu>& vobus) {
    CVNode& vob = block.AppendVNode();
    CCellNode& cell = vob.AppendCell();
    cell.ID = 1;
    int64_t time = 0;
    for (const IlvuVobu& v : vobus) {
        CVobuNode& node = cell.AppendVOBU();
        node.StartTime = time;
        node.PlayTime = v.ticks;
        node.SpanStart = time;
        node.SpanEnd = time + v.ticks;
        node.PackCount = static_cast<uint32_t>(v.sectors);
        node.ILVUNum = v.unit;
        time += v.ticks;
    }
    cell.PlayTime = time;
    vob.PlayTime = time;
    return vob;
}

// Code and text of the engine error the call raises; pgc_error reports its code too.
std::pair<int32_t, std::string> IlvuError(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        return {e.GetError(), e.what()};
    }
    return {0, "no error"};
}

} // namespace

TEST(ILVURates, JumpTableRowsAndLimits) {
    EXPECT_EQ(TableRate(0), 8000000.0);
    EXPECT_EQ(TableRate(9999), 8000000.0);
    EXPECT_EQ(TableRate(10000), 7500000.0);
    EXPECT_EQ(TableRate(19999), 7000000.0);
    EXPECT_EQ(TableRate(20000), 0.0);
    EXPECT_EQ(JumpTime(4999), 6957900); // 0.2577 s
    EXPECT_EQ(JumpTime(20000), 27000000);
    EXPECT_EQ(ReadTime(11000), 442368000); // 11000 x 16384 bits at 11 Mbit/s = 16.384 s
    // A long read: the table's 7 Mbit/s bounds it; a short one: reading plus the jump does.
    EXPECT_EQ(LegalBitRate(19000, 19999), 7000000.0);
    EXPECT_NEAR(LegalBitRate(100, 19999), 1638400.0 / (double(ReadTime(100) + JumpTime(19999)) / 27e6), 1e-6);
    EXPECT_EQ(LegalBitRate(19000, 20000), 0.0);
}

TEST(ILVURates, BitRateDoesNotWrapAt512MiB) {
    // 262,144 sectors x 16384 bits is 2^32: formed in 32 bits it would read as 0 bit/s.
    EXPECT_EQ(BitRate(262144, kIlvuSecond), 4294967296.0);
    EXPECT_GT(BitRate(300000, 100 * kIlvuSecond), 49000000.0);
}

TEST(ContiguousCheck, JumpLimitAndLeadTime) {
    CBlockNode block;
    AddIlvuVOB(block, {{100, kIlvuSecond}, {100, kIlvuSecond / 2}});
    EXPECT_EQ(CheckContiguous(block, 19999), 0);
    EXPECT_EQ(IlvuError([&] { CheckContiguous(block, 20000); }),
              std::make_pair(-1, std::string("Interleave requires skip over 20000 sectors.")));
    // The two VOBUs are exactly 1.5 s: accepted, and every VOBU is marked for the jump.
    for (const CVobuNode& vobu : block.VOB(0).Cells()[0].VOBUs()) {
        EXPECT_EQ(vobu.ILVUNum, 1);
        EXPECT_EQ(vobu.MuxRate, 7000000.0);
    }
    CBlockNode shorter;
    AddIlvuVOB(shorter, {{100, kIlvuSecond}, {100, kIlvuSecond / 2 - 1}});
    EXPECT_EQ(
        IlvuError([&] { CheckContiguous(shorter, 10); }),
        std::make_pair(-31000, std::string("There must be at 1.5 seconds of contiguous material prior to an "
                                           "interleaved block.")));
    EXPECT_EQ(CheckContiguous(shorter, 0), 0); // no jump: nothing to check
}

TEST(ContiguousCheck, ReencodeMessageNamesTimeAndRate) {
    CBlockNode block;
    CVNode& vob = AddIlvuVOB(block, {{10, 3 * kIlvuSecond / 2}, {2000, 3 * kIlvuSecond / 2}});
    CVobuNode& last = vob.Cells()[0].VOBUs()[1];
    last.SpanEnd = last.SpanStart + 33333333; // 1.2345679 s between its first and last pack
    try {
        CheckContiguous(block, 100);
        ADD_FAILURE() << "no error";
    } catch (const pgc_error& e) {
        EXPECT_EQ(e.GetError(), -31000);
        EXPECT_STREQ(
            e.what(),
            "The 1.235 seconds prior to an interleaved block must be re-encoded below 7.8MBits/second.");
        EXPECT_EQ(e.Info().time, 3 * kIlvuSecond / 2);
    }
    EXPECT_EQ(vob.Cells()[0].VOBUs()[0].ILVUNum, 0);
    EXPECT_EQ(vob.Cells()[0].VOBUs()[1].ILVUNum, 1);
}

TEST(ContiguousCheck, AssetComplianceScalesTheMuxRate) {
    VOBSNode vobs;
    vobs.AssetCompliance = 3;
    CBlockNode& block = vobs.AppendBlock();
    AddIlvuVOB(block, {{10, kIlvuSecond}});
    CheckContiguous(block, 0);
    EXPECT_EQ(block.VOB(0).Cells()[0].VOBUs()[0].MuxRate, 6.0 * 10080000.0);
}

TEST(InterleavePlanner, MergeUntilLegalLeavesLegalUnitsOfTwoOrMoreVobus) {
    std::mt19937 random(39);
    for (int round = 0; round < 20; ++round) {
        CBlockNode block;
        block.BlockType = kBlockInterleaved;
        for (int v = 0; v < 2 + round % 2; ++v) {
            std::vector<IlvuVobu> vobus;
            for (int i = 0; i < 40; ++i)
                vobus.push_back(
                    {int32_t(20 + random() % 300), int64_t(kIlvuSecond / 2 + random() % kIlvuSecond)});
            AddIlvuVOB(block, vobus);
        }
        DirectorsILVUPlanner planner;
        planner.CollectAngles(block);
        planner.UnitsPerVOBU();
        planner.MergeUntilLegal();
        const std::size_t count = planner.UnitCount();
        ASSERT_GE(count, 1u);
        if (count == 1) continue;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_GE(planner.angles[0].units[i].vobuCount, 2) << round << " unit " << i;
            EXPECT_LT(planner.RateMargin(i), 0.0) << round << " unit " << i;
        }
        EXPECT_EQ(planner.SkipOf(count), 0);
        EXPECT_EQ(planner.angles.back().units.back().skip, 0);
    }
}

TEST(InterleavePlanner, PlanDirectorsMarksUnitsAndAnswersSkip) {
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    block.Flag = 1;
    for (int v = 0; v < 2; ++v) AddIlvuVOB(block, std::vector<IlvuVobu>(6, IlvuVobu{100, kIlvuSecond}));
    const int32_t skip = PlanBlock(block, 0);
    // Units of 2 VOBUs of 100 sectors: the skip into the block is 1.05 x 200 of the first VOB's unit 0.
    EXPECT_EQ(skip, 210);
    const std::vector<CVobuNode>& vobus = block.VOB(0).Cells()[0].VOBUs();
    const uint16_t units[] = {0, 0, 1, 1, 2, 2};
    const uint8_t starts[] = {1, 0, 1, 0, 1, 0};
    for (std::size_t i = 0; i < vobus.size(); ++i) {
        EXPECT_EQ(vobus[i].ILVUNum, units[i]) << i;
        EXPECT_EQ(vobus[i].ILVUStart, starts[i]) << i;
        EXPECT_EQ(vobus[i].MuxRate, 8000000.0) << i;
    }
    block.Flag = 0; // the skip does not count
    EXPECT_EQ(CheckBlock(block, 0), 0);
}

TEST(InterleavePlanner, CheckInterleaveReportsTheUnitThatIsTooFast) {
    CBlockNode block;
    block.BlockType = kBlockMultiAngle;
    // Unit 1 of the first VOB carries 6000 sectors in 1 s: far beyond any legal rate.
    AddIlvuVOB(block,
               {{100, kIlvuSecond, 0}, {100, kIlvuSecond, 0}, {6000, kIlvuSecond, 1}, {100, kIlvuSecond, 1}});
    AddIlvuVOB(block,
               {{100, kIlvuSecond, 0}, {100, kIlvuSecond, 0}, {100, kIlvuSecond, 1}, {100, kIlvuSecond, 1}});
    try {
        CheckBlock(block, 0);
        ADD_FAILURE() << "no error";
    } catch (const pgc_error& e) {
        EXPECT_EQ(e.GetError(), -20404);
        EXPECT_STREQ(e.what(), "Unable to interleave angles.  Reencode at a lower bit rate.");
        EXPECT_EQ(e.Info().time, 2 * kIlvuSecond);
    }
}

TEST(InterleavePlanner, StructuralAndAngleShapeErrors) {
    CBlockNode single;
    single.BlockType = kBlockInterleaved;
    AddIlvuVOB(single, {{100, kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { PlanBlock(single, 0); }).second, "Bad number of VOBS in an Interleaved block.");
    AddIlvuVOB(single, {{100, kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { PlanBlock(single, 5); }).second, "Successive interleave blocks are illegal.");

    CBlockNode angles;
    angles.BlockType = kBlockMultiAngle;
    AddIlvuVOB(angles, {{100, kIlvuSecond}, {100, kIlvuSecond}});
    AddIlvuVOB(angles, {{100, kIlvuSecond}}); // shorter and fewer VOBUs: the duration is named
    EXPECT_EQ(
        IlvuError([&] { PlanBlock(angles, 0); }),
        std::make_pair(-31000, std::string("All angles in an angle block must have the same duration.")));
    CBlockNode pattern;
    pattern.BlockType = kBlockMultiAngle;
    AddIlvuVOB(pattern, {{100, kIlvuSecond}, {100, kIlvuSecond}});
    AddIlvuVOB(pattern, {{100, 2 * kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { PlanBlock(pattern, 0); }).second,
              "All angles in an angle block must have the same GOP structure and IVT pattern.");

    CBlockNode odd;
    odd.BlockType = 7;
    EXPECT_EQ(IlvuError([&] { CheckBlock(odd, 0); }).second, "Unknown block type.");
    CBlockNode two;
    AddIlvuVOB(two, {{100, kIlvuSecond}});
    AddIlvuVOB(two, {{100, kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { CheckBlock(two, 0); }).second, "Bad number of VOBS in a contiguous block.");
}

TEST(InterleavePlanner, OversizedBlockRefusesTheJumpInto) {
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    // One huge VOBU each: a lone unit whose skip into the block is beyond 19999 sectors.
    AddIlvuVOB(block, {{30000, 100 * kIlvuSecond}});
    AddIlvuVOB(block, {{30000, 100 * kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { PlanBlock(block, 0); }).first, -20404);
}
