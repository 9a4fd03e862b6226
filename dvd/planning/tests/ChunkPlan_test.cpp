// Tests of the generic pack filler: free-byte handling, spanning units, the time limit, the sequence
// end code and its carry to the next pack, unit-start counting and the empty-chunk error.
#include "dvd/planning/ChunkPlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::HandUnit;
using packtest::UnitsOfSizes;

// Each test lays units of chosen sizes into a hand-made list, puts a byte cursor on it and lets a
// FixedChunkPlan with a given header size fill one 2048-byte pack. The result is then compared
// segment by segment, along with the byte count, the unit starts, the time stamps and the sequence
// end flag. Follow-on packs are planned by moving the cursor on by the auBytes of the pack before,
// so that count has to be exact. With kNoLimit as the time limit, only the payload size, the unit
// data and a sequence end stop the filling.
constexpr int64_t kNoLimit = INT64_MAX;

// Runs the action and returns the text of the KV_X it throws, checking domain and code on the way.
// An action that throws nothing gives an empty string, so a comparison with the expected message
// fails then too.
std::string FillErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -1);
        return e.what();
    }
    return "";
}

// Sums all segments, whatever their kind, so that a test can check that they fill the pack
// exactly.
int32_t SegmentTotal(const ChunkPlan& plan) {
    int32_t total = 0;
    for (const ChunkSegment& s : plan.segments) total += s.bytes;
    return total;
}

TEST(ChunkPlanTest, FreeBytesBecomeNothingStuffingOrPadding) {
    // One unit larger than any payload below, so the payload size alone decides how much data is
    // taken.
    HandAUList list(kStreamVideo, UnitsOfSizes({5000}));
    // Free bytes are 2048 less header and payload, and the header size already includes the
    // private header. In the last row 28 + 4 + 2015 leaves 1 byte, with the 28 being the header
    // without those 4.
    const struct {
        const char* what;
        int32_t header, privateHeader, payload;
        std::vector<ChunkSegment> expected;
    } rows[] = {
        {"0 free", 20, 0, 2028, {{kChunkHeader, 20}, {kChunkAUData, 2028}}},
        {"7 free: stuffing behind the header",
         20,
         0,
         2021,
         {{kChunkHeader, 20}, {kChunkStuffing, 7}, {kChunkAUData, 2021}}},
        {"8 free: padding at the end",
         20,
         0,
         2020,
         {{kChunkHeader, 20}, {kChunkAUData, 2020}, {kChunkPESPadding, 8}}},
        {"1 free with a private header: stuffing before it",
         28,
         4,
         2015,
         {{kChunkHeader, 28}, {kChunkStuffing, 1}, {kChunkPrivateHeader, 4}, {kChunkAUData, 2015}}},
    };
    for (const auto& row : rows) {
        FixedChunkPlan plan(row.header, row.privateHeader, kNoLimit);
        plan.Plan(nullptr, AUByteCursor(list.Begin()), row.payload);
        EXPECT_EQ(plan.segments, row.expected) << row.what;
        EXPECT_EQ(plan.auBytes, row.payload) << row.what;
        EXPECT_EQ(SegmentTotal(plan), 2048) << row.what;
        EXPECT_FALSE(plan.endsSequence) << row.what;
    }
}

TEST(ChunkPlanTest, PayloadRunsAcrossUnitsAndCountsUnitStarts) {
    std::vector<HandUnit> units = UnitsOfSizes({1000, 500, 3000});
    units[2].frameStart = 700; // this header lies just past what the pack takes of the unit
    HandAUList list(kStreamVideo, units);
    FixedChunkPlan plan(20, 0, kNoLimit);
    // The cursor stands 200 bytes into unit 0, so the 2000 bytes are made up of 800 left in unit
    // 0, all 500 of unit 1 and the first 700 of unit 3000 bytes long. With the 20-byte header that
    // leaves 28 bytes, enough for padding.
    plan.Plan(nullptr, AUByteCursor(list.Begin(), 200), 2000);
    const std::vector<ChunkSegment> expected = {{kChunkHeader, 20},
                                                {kChunkAUData, 800},
                                                {kChunkAUData, 500},
                                                {kChunkAUData, 700},
                                                {kChunkPESPadding, 28}};
    EXPECT_EQ(plan.segments, expected);
    EXPECT_EQ(plan.auBytes, 2000);
    EXPECT_EQ(plan.auStarts, 1); // unit 1 only: unit 0 began before, unit 2's header at byte 700 is not in
    EXPECT_TRUE(plan.hasPTS);
    EXPECT_EQ(plan.GetPTS(), 900900);
    EXPECT_EQ(plan.GetDTS(), 900900); // no DTS of its own

    // Of unit 2 the pack takes bytes 0 to 699, so a header at 699 is just inside and counts.
    units[2].frameStart = 699;
    HandAUList inside(kStreamVideo, units);
    // The same plan object is filled a second time; the expected 2 holds only if Plan starts its
    // count afresh.
    plan.Plan(nullptr, AUByteCursor(inside.Begin(), 200), 2000);
    EXPECT_EQ(plan.auStarts, 2);
}

TEST(ChunkPlanTest, AUnitAtTheTimeLimitIsNotStarted) {
    HandAUList list(kStreamSPU, UnitsOfSizes({100, 100, 100}));
    const struct {
        int64_t limit;
        int32_t auBytes;
    } rows[] = {{900900, 100}, {900901, 200}, {1801801, 300}};
    // The units start at 0, 900900 and 1801800. A limit of 900900 therefore stops before unit 1,
    // while 900901 lets it in but not unit 2.
    for (const auto& row : rows) {
        FixedChunkPlan plan(20, 0, row.limit);
        plan.Plan(nullptr, AUByteCursor(list.Begin()), 2028);
        EXPECT_EQ(plan.auBytes, row.auBytes) << row.limit;
        EXPECT_EQ(plan.segments.back(), (ChunkSegment{kChunkPESPadding, 2028 - row.auBytes})) << row.limit;
    }
    // Only units after the first are held back: the unit under the cursor is always continued.
    FixedChunkPlan plan(20, 0, 0);
    // The limit of 0 is already reached by unit 0, yet its remaining 100 - 30 = 70 bytes are still
    // taken.
    plan.Plan(nullptr, AUByteCursor(list.Begin(), 30), 2028);
    EXPECT_EQ(plan.auBytes, 70);
}

TEST(ChunkPlanTest, SequenceEndCodeFollowsTheLastUnitOrMovesItsLastByteOn) {
    {
        // 2024 bytes and the 4-byte end code fill the 2028 bytes behind the header exactly.
        std::vector<HandUnit> units = UnitsOfSizes({2024, 1000});
        units[0].sequenceEnd = true;
        HandAUList list(kStreamVideo, units);
        FixedChunkPlan plan(20, 0, 900900);
        plan.Plan(nullptr, AUByteCursor(list.Begin()), 2028);
        const std::vector<ChunkSegment> expected = {
            {kChunkHeader, 20}, {kChunkAUData, 2024}, {kChunkSequenceEnd, 4}};
        EXPECT_EQ(plan.segments, expected);
        EXPECT_TRUE(plan.endsSequence);
    }
    // One byte more and the end code no longer fits: 2025 + 4 = 2029. The pack then gives up the
    // unit's last byte, and the 4 bytes left free become stuffing.
    std::vector<HandUnit> units = UnitsOfSizes({2025, 1000});
    units[0].sequenceEnd = true;
    HandAUList list(kStreamVideo, units);
    FixedChunkPlan first(20, 0, 900900);
    first.Plan(nullptr, AUByteCursor(list.Begin()), 2028);
    const std::vector<ChunkSegment> firstExpected = {
        {kChunkHeader, 20}, {kChunkStuffing, 4}, {kChunkAUData, 2024}};
    EXPECT_EQ(first.segments, firstExpected);
    EXPECT_EQ(first.auBytes, 2024);
    EXPECT_FALSE(first.endsSequence);

    // Re-planning with the recorded byte count gives the same pack.
    FixedChunkPlan again(20, 0, 900900);
    // The payload is now capped at 2024 instead of 2028, so the filler must not hold back a
    // further byte.
    again.Plan(nullptr, AUByteCursor(list.Begin()), first.auBytes);
    EXPECT_EQ(again.segments, firstExpected);

    FixedChunkPlan next(20, 0, 900900);
    // The carried byte and the end code take 5 of the 2028 bytes, which leaves 2023 for padding.
    next.Plan(nullptr, AUByteCursor(list.Begin(), first.auBytes), 2028);
    const std::vector<ChunkSegment> nextExpected = {
        {kChunkHeader, 20}, {kChunkAUData, 1}, {kChunkSequenceEnd, 4}, {kChunkPESPadding, 2023}};
    EXPECT_EQ(next.segments, nextExpected);
    EXPECT_TRUE(next.endsSequence);
    EXPECT_EQ(next.auBytes, 1);
}

TEST(ChunkPlanTest, NoUnitFollowsOneThatEndsASequence) {
    // Without the stop, the later units' data would sit between the unit and its sequence end code, and
    // re-planning the pack with its recorded byte count would move yet another byte.
    std::vector<HandUnit> units = UnitsOfSizes({500, 300, 3000});
    units[1].sequenceEnd = true;
    HandAUList list(kStreamVideo, units);
    FixedChunkPlan plan(20, 0, kNoLimit);
    // 400 bytes of unit 0 and 300 of unit 1 are followed by the end code; 2028 - 704 leaves 1324
    // for padding, although unit 2 still has data and no time limit applies.
    plan.Plan(nullptr, AUByteCursor(list.Begin(), 100), 2028);
    const std::vector<ChunkSegment> expected = {{kChunkHeader, 20},
                                                {kChunkAUData, 400},
                                                {kChunkAUData, 300},
                                                {kChunkSequenceEnd, 4},
                                                {kChunkPESPadding, 1324}};
    EXPECT_EQ(plan.segments, expected);
    EXPECT_EQ(plan.auBytes, 700);
    EXPECT_TRUE(plan.endsSequence);
    FixedChunkPlan again(20, 0, kNoLimit);
    again.Plan(nullptr, AUByteCursor(list.Begin(), 100), plan.auBytes);
    EXPECT_EQ(again.segments, expected);

    // The same when the first run of the pack ends the sequence.
    units[0].sequenceEnd = true;
    HandAUList first(kStreamVideo, units);
    plan.Plan(nullptr, AUByteCursor(first.Begin(), 100), 2028);
    EXPECT_EQ(plan.auBytes, 400);
    // 400 bytes and the 4-byte end code leave 2028 - 404 = 1624.
    EXPECT_EQ(plan.segments.back(), (ChunkSegment{kChunkPESPadding, 1624}));
}

TEST(ChunkPlanTest, EmptyChunksAreRefused) {
    HandAUList list(kStreamVideo, UnitsOfSizes({100}));
    FixedChunkPlan plan(20, 0, kNoLimit);
    EXPECT_EQ(FillErrorText([&] { plan.Plan(nullptr, AUByteCursor(list.Begin()), 0); }),
              "Adding empty chunk.");
    // A cursor past the last unit has nothing to add: the same error, not a read past the list.
    EXPECT_EQ(FillErrorText([&] { plan.Plan(nullptr, AUByteCursor(list.End()), 100); }),
              "Adding empty chunk.");
}

TEST(ChunkPlanTest, KindNamesAndReset) {
    const char* names[] = {"Header",      "Stuffing", "Private Header", "AU Data", "Sequence End Code",
                           "PES Padding", "Empty"};
    for (int32_t k = 0; k < 7; ++k) EXPECT_STREQ(ChunkSegmentKindName(k), names[k]);
    // Values outside the known kinds, above or below, fall back to the last name.
    EXPECT_STREQ(ChunkSegmentKindName(7), "Empty");
    EXPECT_STREQ(ChunkSegmentKindName(-1), "Empty");

    HandAUList list(kStreamVideo, UnitsOfSizes({100}));
    FixedChunkPlan plan(20, 0, kNoLimit);
    plan.Plan(nullptr, AUByteCursor(list.Begin()), 100);
    // Sets a DTS by hand, so that GetDTS returns it instead of falling back to the PTS, and so
    // that Reset has a flag to clear.
    plan.hasDTS = true;
    plan.dts = 5;
    EXPECT_EQ(plan.GetDTS(), 5);
    plan.Reset();
    EXPECT_TRUE(plan.segments.empty());
    EXPECT_EQ(plan.auBytes, 0);
    EXPECT_FALSE(plan.hasPTS || plan.hasDTS || plan.endsSequence);
    EXPECT_EQ(plan.auStarts, 0);
}

} // namespace
