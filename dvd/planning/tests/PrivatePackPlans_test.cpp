// Tests of the program-end, RTI and highlight pack plans: header and payload sizes of their packs, the
// PTS of RTI packs, and which VOBU each planner puts a pack in.
#include "dvd/planning/PrivatePackPlans.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dvd/build/PackList.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using packtest::HandAUList;
using packtest::HandUnit;

constexpr int64_t kPPSecond = 27000000;

// A VOB of one cell with `count` VOBUs of `length` ticks and a hand-made list of private units.
struct PPVOB {
    PPVOB(int count, int64_t length) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        for (int i = 0; i < count; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = i * length;
            vobu.PlayTime = length;
        }
        cell.PlayTime = count * length;
        vob.PlayTime = cell.PlayTime;
    }
    // Units of (size, PTS) pairs.
    const HandAUList& Units(int32_t type, const std::vector<std::pair<uint32_t, int64_t>>& units) {
        std::vector<HandUnit> hand;
        for (const auto& [size, pts] : units) hand.push_back(HandUnit{size, pts, pts, 0, false, 0});
        lists.push_back(std::make_unique<HandAUList>(type, std::move(hand)));
        return *lists.back();
    }
    VOBUIterator VOBUs() { return VOBUIterator(vob, false); }
    const CVobuNode* VOBU(size_t i) const { return &vob.Cells()[0].VOBUs()[i]; }

    std::vector<std::unique_ptr<HandAUList>> lists;
    CVNode vob;
};

// One pack as a cursor re-plans it.
struct PPPack {
    const ProgramStreamEntry* vobu;
    std::vector<ChunkSegment> segments;
    bool hasPTS;
    int64_t pts;
};

std::vector<PPPack> PPPacks(PackList& list) {
    std::vector<PPPack> packs;
    for (PackCursor c = list.Begin(); !c.AtEnd(); c.Next()) {
        const ChunkPlan& plan = c.Plan();
        packs.push_back({c.Entry(), plan.segments, plan.hasPTS, plan.pts});
    }
    EXPECT_EQ(list.SCRs().size(), packs.size());
    return packs;
}

std::vector<ChunkSegment> PPSegments(std::initializer_list<std::pair<int32_t, int32_t>> runs) {
    std::vector<ChunkSegment> segments;
    for (const auto& [kind, bytes] : runs) segments.push_back({kind, bytes});
    return segments;
}

} // namespace

TEST(PrivatePackPlans, RTIUnitCutIntoPacksWithThePTSOnTheFirst) {
    PPVOB v(2, kPPSecond);
    const HandAUList& aus = v.Units(kStreamRTI, {{3000, 300 * 1000}});
    VOBPackLists lists;
    PlanRTIPacks(lists, v.vob, aus, v.VOBUs(), 3);
    ASSERT_EQ(lists.count(KeyIndexPair{kStreamRTI, 3}), 1u);
    const std::vector<PPPack> packs = PPPacks(*lists.at(KeyIndexPair{kStreamRTI, 3}));
    ASSERT_EQ(packs.size(), 2u);
    // The list's first unit: 26 header bytes and 5 of PTS, then 2043 - 31 = 2012 bytes of data.
    EXPECT_EQ(packs[0].segments,
              PPSegments({{kChunkHeader, 31}, {kChunkPrivateHeader, 5}, {kChunkAUData, 2012}}));
    EXPECT_TRUE(packs[0].hasPTS);
    EXPECT_EQ(packs[0].pts, 300 * 1000);
    // The rest: 23 header bytes and room for 2020.
    EXPECT_EQ(packs[1].segments, PPSegments({{kChunkHeader, 23},
                                             {kChunkPrivateHeader, 5},
                                             {kChunkAUData, 988},
                                             {kChunkPESPadding, 2048 - 23 - 5 - 988}}));
    EXPECT_FALSE(packs[1].hasPTS);
    EXPECT_EQ(packs[0].vobu, v.VOBU(0));
    EXPECT_EQ(packs[1].vobu, v.VOBU(0));
    EXPECT_EQ(v.VOBU(0)->PackCount, 2u);
    EXPECT_EQ(v.VOBU(1)->PackCount, 0u);
}

TEST(PrivatePackPlans, RTIUnitsGoToTheVOBUTheirPTSFallsIn) {
    const int64_t half = kPPSecond / 2;
    PPVOB v(2, half);
    // Two units of one PTS share a pack; a unit at the end of VOBU 0 goes to VOBU 1, as does one after
    // the last VOBU's end.
    const HandAUList& aus = v.Units(kStreamRTI, {{100, 0}, {100, 0}, {100, 1}, {100, half}, {100, 3 * half}});
    VOBPackLists lists;
    PlanRTIPacks(lists, v.vob, aus, v.VOBUs(), 0);
    const std::vector<PPPack> packs = PPPacks(*lists.at(KeyIndexPair{kStreamRTI, 0}));
    ASSERT_EQ(packs.size(), 4u);
    EXPECT_EQ(packs[0].segments, PPSegments({{kChunkHeader, 31},
                                             {kChunkPrivateHeader, 5},
                                             {kChunkAUData, 100},
                                             {kChunkAUData, 100},
                                             {kChunkPESPadding, 2048 - 36 - 200}}));
    EXPECT_EQ(packs[1].segments, PPSegments({{kChunkHeader, 28},
                                             {kChunkPrivateHeader, 5},
                                             {kChunkAUData, 100},
                                             {kChunkPESPadding, 2048 - 33 - 100}}));
    EXPECT_TRUE(packs[1].hasPTS);
    EXPECT_EQ(packs[1].pts, 1);
    const ProgramStreamEntry* expected[] = {v.VOBU(0), v.VOBU(0), v.VOBU(1), v.VOBU(1)};
    for (size_t i = 0; i < packs.size(); ++i) EXPECT_EQ(packs[i].vobu, expected[i]) << i;
}

TEST(PrivatePackPlans, HighlightPacksInConsecutiveVOBUsStopAtTheVOBUEnd) {
    PPVOB v(3, kPPSecond);
    // A unit longer than a pack holds; one at 0.5 s, earlier than VOBU 1's end; one at 2 s, its end.
    const HandAUList& aus = v.Units(kStreamHLI, {{2500, 0}, {300, kPPSecond / 2}, {300, 2 * kPPSecond}});
    VOBPackLists lists;
    PlanHighlightPacks(lists, v.vob, aus, v.VOBUs());
    const std::vector<PPPack> packs = PPPacks(*lists.at(KeyIndexPair{kStreamHLI, 0}));
    ASSERT_EQ(packs.size(), 3u);
    // The headers leave 2006 bytes: a pack never grows past 2048.
    EXPECT_EQ(packs[0].segments,
              PPSegments({{kChunkHeader, 41}, {kChunkPrivateHeader, 1}, {kChunkAUData, 2006}}));
    EXPECT_EQ(packs[1].segments, PPSegments({{kChunkHeader, 41},
                                             {kChunkPrivateHeader, 1},
                                             {kChunkAUData, 494},
                                             {kChunkAUData, 300},
                                             {kChunkPESPadding, 2048 - 42 - 794}}));
    EXPECT_EQ(packs[2].segments, PPSegments({{kChunkHeader, 41},
                                             {kChunkPrivateHeader, 1},
                                             {kChunkAUData, 300},
                                             {kChunkPESPadding, 2048 - 42 - 300}}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packs[i].vobu, v.VOBU(i)) << i;
        EXPECT_EQ(v.VOBU(i)->PackCount, 1u) << i;
    }
}

TEST(PrivatePackPlans, ProgramEndPacksSkipVOBUsEndingBeforeTheirUnit) {
    PPVOB v(3, kPPSecond);
    const HandAUList& aus =
        v.Units(kStreamProgramEnd,
                {{4, kPPSecond / 5}, {4, kPPSecond / 2}, {4, 5 * kPPSecond / 2}, {4, 5 * kPPSecond}});
    VOBPackLists lists;
    PlanProgramEndPacks(lists, v.vob, aus, v.VOBUs());
    const std::vector<PPPack> packs = PPPacks(*lists.at(KeyIndexPair{kStreamProgramEnd, 0}));
    ASSERT_EQ(packs.size(), 4u);
    // The next pack goes to the next VOBU even when its unit starts earlier; later units stay on the
    // last VOBU.
    const ProgramStreamEntry* expected[] = {v.VOBU(0), v.VOBU(1), v.VOBU(2), v.VOBU(2)};
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].vobu, expected[i]) << i;
        EXPECT_EQ(packs[i].segments,
                  PPSegments({{kChunkHeader, 23}, {kChunkAUData, 4}, {kChunkPESPadding, 2048 - 27}}));
    }
    EXPECT_EQ(v.VOBU(2)->PackCount, 2u);
}

TEST(PrivatePackPlans, PlannersStepTenPacksAndKeepARegisteredList) {
    PPVOB v(25, kPPSecond);
    std::vector<std::pair<uint32_t, int64_t>> units;
    for (int i = 0; i < 25; ++i) units.emplace_back(100, i * kPPSecond);
    const HandAUList& aus = v.Units(kStreamHLI, units);
    VOBPackLists lists;
    HLIPackPlanner planner(lists, v.vob, aus, v.VOBUs());
    EXPECT_EQ(planner.PlanPacks(0), 0);
    EXPECT_EQ(planner.PlanPacks(10), 10);
    EXPECT_EQ(planner.PlanPacks(10), 10);
    EXPECT_EQ(planner.List().SCRs().size(), 0u);
    EXPECT_EQ(planner.PlanPacks(10), 5);
    EXPECT_EQ(planner.List().SCRs().size(), 25u);
    EXPECT_EQ(planner.PlanPacks(10), 0);
    // A second planner of the same key adds to the registered list.
    HLIPackPlanner again(lists, v.vob, aus, v.VOBUs());
    EXPECT_EQ(&again.List(), &planner.List());

    // More units than VOBUs: the navigation step has no VOBU for the last one.
    PPVOB short_(1, kPPSecond);
    const HandAUList& two = short_.Units(kStreamHLI, {{100, 0}, {100, 1}});
    VOBPackLists shortLists;
    try {
        PlanHighlightPacks(shortLists, short_.vob, two, short_.VOBUs());
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_STREQ(e.what(), "VOBUIterator dereferenced at its end.");
    }
}
