// Interleaved-unit planners: jump-table rates, contiguous checks, unit merging, VOBU marking and the
// errors of interleaved blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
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

namespace {

// Sentinels that no plan writes: a VOBU still holding one was left unplanned.
constexpr uint16_t kIlvuUnplannedUnit = 0xBEEF;
constexpr uint8_t kIlvuUnplannedStart = 7;
constexpr double kIlvuUnplannedRate = -1.0;

// A directors cut block of branches with the given VOBU counts. VOBU v of branch k is 100 + 10k + v
// sectors of 1 s (at most 1.7 Mbit/s, legal for any jump below 20000 sectors), so every unit size tells
// which VOBUs it holds.
void AddIlvuBranches(CBlockNode& block, const std::vector<int>& lengths) {
    block.BlockType = kBlockInterleaved;
    block.Flag = 1;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        std::vector<IlvuVobu> vobus;
        for (int v = 0; v < lengths[k]; ++v)
            vobus.push_back({int32_t(100 + 10 * k + v), kIlvuSecond, kIlvuUnplannedUnit});
        CVNode& vob = AddIlvuVOB(block, vobus);
        for (CVobuNode& vobu : vob.Cells()[0].VOBUs()) {
            vobu.ILVUStart = kIlvuUnplannedStart;
            vobu.MuxRate = kIlvuUnplannedRate;
        }
    }
}

// Sectors the player jumps over when it leaves each unit, from the layout itself: round after round,
// unit i of every VOB that has one in VOB order. After a VOB's unit i comes its unit i + 1, or, after
// its last unit, the end of the block.
std::vector<std::vector<int64_t>> IlvuStoredJumps(const std::vector<AngleRecord>& angles) {
    std::size_t rounds = 0;
    for (const AngleRecord& angle : angles) rounds = std::max(rounds, angle.units.size());
    std::vector<std::vector<int64_t>> ends(angles.size()), starts(angles.size());
    int64_t at = 0;
    for (std::size_t i = 0; i < rounds; ++i) {
        for (std::size_t k = 0; k < angles.size(); ++k) {
            if (i >= angles[k].units.size()) continue;
            starts[k].push_back(at);
            at += angles[k].units[i].sectors;
            ends[k].push_back(at);
        }
    }
    std::vector<std::vector<int64_t>> jumps(angles.size());
    for (std::size_t k = 0; k < angles.size(); ++k)
        for (std::size_t i = 0; i < ends[k].size(); ++i)
            jumps[k].push_back((i + 1 < starts[k].size() ? starts[k][i + 1] : at) - ends[k][i]);
    return jumps;
}

} // namespace

namespace {

// Checks a directors cut plan of `block`: every VOBU of every branch lies in a unit and carries that
// unit's number, start flag and the mux rate of its jump's table row; every unit's skip covers the jump
// the stored layout asks of it and stays below 20000 sectors; every unit but those of a lone round has
// two or more VOBUs, and the rounds after the first a legal rate. Then the check that runs after a
// multiplex must read the same units back from the unit numbers.
void ExpectIlvuDirectorsPlan(CBlockNode& block, const DirectorsILVUPlanner& planner, int32_t skip) {
    ASSERT_EQ(planner.angles.size(), block.VOBCount());
    const std::vector<std::vector<int64_t>> jumps = IlvuStoredJumps(planner.angles);
    const bool loneRound = planner.UnitCount() == 1;
    for (std::size_t k = 0; k < planner.angles.size(); ++k) {
        const std::vector<ILVUInfo>& units = planner.angles[k].units;
        const std::vector<CVobuNode>& vobus = block.VOB(k).Cells()[0].VOBUs();
        std::size_t v = 0;
        for (std::size_t i = 0; i < units.size(); ++i) {
            EXPECT_GE(units[i].skip, jumps[k][i]) << "VOB " << k << " unit " << i;
            EXPECT_LT(units[i].skip, kMaxJumpSectors) << "VOB " << k << " unit " << i;
            if (!loneRound) {
                EXPECT_GE(units[i].vobuCount, 2) << "VOB " << k << " unit " << i;
            }
            for (int32_t n = 0; n < units[i].vobuCount; ++n, ++v) {
                ASSERT_LT(v, vobus.size()) << "VOB " << k << " unit " << i;
                EXPECT_EQ(vobus[v].ILVUNum, i) << "VOB " << k << " VOBU " << v;
                EXPECT_EQ(vobus[v].ILVUStart, n == 0 ? 1 : 0) << "VOB " << k << " VOBU " << v;
                EXPECT_EQ(vobus[v].MuxRate, TableRate(units[i].skip)) << "VOB " << k << " VOBU " << v;
            }
        }
        EXPECT_EQ(v, vobus.size()) << "VOB " << k << ": VOBUs outside every unit";
    }
    for (std::size_t i = 1; i < planner.UnitCount(); ++i) EXPECT_LT(planner.RateMargin(i), 0.0) << i;

    DirectorsILVUPlanner check;
    EXPECT_EQ(check.CheckInterleave(block, 0), skip);
    for (std::size_t k = 0; k < planner.angles.size(); ++k) {
        ASSERT_EQ(check.angles[k].units.size(), planner.angles[k].units.size()) << "VOB " << k;
        for (std::size_t i = 0; i < check.angles[k].units.size(); ++i) {
            EXPECT_EQ(check.angles[k].units[i].vobuCount, planner.angles[k].units[i].vobuCount);
            EXPECT_EQ(check.angles[k].units[i].skip, planner.angles[k].units[i].skip);
        }
    }
}

} // namespace

TEST(InterleavePlanner, DirectorsCutPlansEveryVOBUOfBranchesOfAnyLength) {
    const struct {
        const char* name;
        std::vector<int> lengths;
    } cases[] = {
        {"equal", {6, 6}},
        {"shorter first", {4, 8}},
        {"shorter last", {8, 4}},
        {"one VOBU and five", {1, 5}},
        {"three branches", {4, 8, 6}},
        {"short middle", {5, 1, 3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CBlockNode block;
        AddIlvuBranches(block, row.lengths);
        DirectorsILVUPlanner planner;
        const int32_t skip = planner.PlanDirectors(block, 0);
        ExpectIlvuDirectorsPlan(block, planner, skip);
        // Units this small jump less than 5000 sectors: the first row of the jump table.
        for (std::size_t k = 0; k < block.VOBCount(); ++k)
            for (const CVobuNode& vobu : block.VOB(k).Cells()[0].VOBUs()) EXPECT_EQ(vobu.MuxRate, 8000000.0);
        EXPECT_EQ(CheckBlock(block, 0), skip);

        // Typed as an angle block the same VOBs are refused unless their lengths agree.
        block.BlockType = kBlockMultiAngle;
        const bool equal = std::equal(row.lengths.begin() + 1, row.lengths.end(), row.lengths.begin());
        EXPECT_EQ(IlvuError([&] { PlanBlock(block, 0); }).first, equal ? 0 : -31000);
    }
}

TEST(InterleavePlanner, RandomBranchesArePlannedWhole) {
    std::mt19937 random(49);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        CBlockNode block;
        block.BlockType = kBlockInterleaved;
        const int branches = 2 + round % 2;
        for (int k = 0; k < branches; ++k) {
            std::vector<IlvuVobu> vobus;
            const int length = 1 + int(random() % 30);
            for (int i = 0; i < length; ++i)
                vobus.push_back({int32_t(20 + random() % 300),
                                 int64_t(kIlvuSecond / 2 + random() % kIlvuSecond), kIlvuUnplannedUnit});
            AddIlvuVOB(block, vobus);
        }
        DirectorsILVUPlanner planner;
        const int32_t skip = planner.PlanDirectors(block, 0);
        ExpectIlvuDirectorsPlan(block, planner, skip);
    }
}

TEST(InterleavePlanner, ShortBranchBeforeALongRestIsRefused) {
    // The first branch is one VOBU; the second 25,000 sectors. Whatever the cut, the first branch's last
    // unit must jump over the rest of the second: beyond the 19,999 sectors the jump table holds.
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    AddIlvuVOB(block, {{100, kIlvuSecond, kIlvuUnplannedUnit}});
    AddIlvuVOB(block, std::vector<IlvuVobu>(5, IlvuVobu{5000, 20 * kIlvuSecond, kIlvuUnplannedUnit}));
    EXPECT_EQ(
        IlvuError([&] { PlanBlock(block, 0); }),
        std::make_pair(-20404, std::string("Unable to interleave angles.  Reencode at a lower bit rate.")));
    // Refused before any VOBU was marked.
    for (std::size_t k = 0; k < 2; ++k)
        for (const CVobuNode& vobu : block.VOB(k).Cells()[0].VOBUs())
            EXPECT_EQ(vobu.ILVUNum, kIlvuUnplannedUnit);

    // The other order is refused too: there the jump into the block passes the long branch.
    CBlockNode reversed;
    reversed.BlockType = kBlockInterleaved;
    AddIlvuVOB(reversed, std::vector<IlvuVobu>(5, IlvuVobu{5000, 20 * kIlvuSecond}));
    AddIlvuVOB(reversed, {{100, kIlvuSecond}});
    EXPECT_EQ(IlvuError([&] { PlanBlock(reversed, 0); }).first, -20404);
}
