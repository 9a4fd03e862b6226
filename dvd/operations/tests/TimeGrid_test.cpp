// Tests of the time grid of access-unit times and of the picture field counter.
#include "dvd/operations/compilation/TimeGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// An expected run: count points, the first at start, the others one grid period apart.
struct GridRun {
    uint32_t count;
    int64_t start;
};

// Compares the runs one by one and checks that the grid's total is the sum of their counts. The
// size check comes first because the loop indexes both lists.
void ExpectGridRuns(const TimeGrid& grid, const std::vector<GridRun>& expected) {
    ASSERT_EQ(grid.Runs().size(), expected.size());
    uint32_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(grid.Runs()[i].count, expected[i].count) << "run " << i;
        EXPECT_EQ(grid.Runs()[i].start, expected[i].start) << "run " << i;
        total += expected[i].count;
    }
    EXPECT_EQ(grid.Total(), total);
}

// Returns the message of the error a call raises, or an empty text if it raises none, so comparing
// with an expected message also fails when nothing was thrown. Domain and code are checked on the
// way.
std::string GridErrorText(TimeGrid& grid, int64_t time, bool fill) {
    try {
        if (fill)
            grid.AddGridPointFill(time);
        else
            grid.AddGridPoint(time);
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -1);
        return e.what();
    }
    return "";
}

// With period 10 the points 0, 10 and 20 form one run that ends at 30. Time 40 lies past that end,
// so it opens a second run. Indexes count on across runs, which makes 40 point 3.
TEST(TimeGridTest, PointsJoinRunsAndNewRunsStartPastTheEnd) {
    TimeGrid grid(10);
    EXPECT_EQ(grid.AddGridPoint(0), 0u);
    EXPECT_EQ(grid.AddGridPoint(10), 1u);
    EXPECT_EQ(grid.AddGridPoint(20), 2u);
    ExpectGridRuns(grid, {{3, 0}});
    EXPECT_EQ(grid.AddGridPoint(40), 3u);
    ExpectGridRuns(grid, {{3, 0}, {1, 40}});
    EXPECT_EQ(grid.GetTime(3), 40);
    // The last run begins at index 3 with time 40, so index 5 gives 40 + 2 * 10 = 60, although the
    // grid holds four points.
    EXPECT_EQ(grid.GetTime(5), 60); // extrapolated from the last run
    EXPECT_EQ(grid.GetTime(1), 10);
    EXPECT_EQ(grid.AddGridPoint(10), 1u); // an existing point answers its index
    EXPECT_EQ(grid.AddGridPoint(50), 4u);
    ExpectGridRuns(grid, {{3, 0}, {2, 40}});
}

TEST(TimeGridTest, AddGridPointExtendsByOnePointAndRefusesOffGridTimes) {
    TimeGrid grid(10);
    grid.AddGridPoint(0);
    grid.AddGridPoint(10);
    grid.AddGridPoint(20);
    // Time 30 is exactly the end of the run, one period after its last point, so it joins the run
    // instead of opening another.
    EXPECT_EQ(grid.AddGridPoint(30), 3u);
    ExpectGridRuns(grid, {{4, 0}});
    EXPECT_EQ(GridErrorText(grid, 25, false), "TimeGrid::AddGridPoint -- Time not on field boundary.");
    // A refused time leaves the runs as they were.
    ExpectGridRuns(grid, {{4, 0}});

    TimeGrid later(10);
    later.AddGridPoint(100);
    // Before the run's start: the first run ends after the time but does not hold it.
    EXPECT_EQ(GridErrorText(later, 90, false), "TimeGrid::AddGridPoint -- Time not on field boundary.");
    ExpectGridRuns(later, {{1, 100}});
}

TEST(TimeGridTest, AddGridPointFillFillsUpToTheTime) {
    TimeGrid grid(10);
    EXPECT_EQ(grid.AddGridPointFill(0), 0u);
    // From a run holding only 0, the fill adds 10, 20, 30 and 40 before 50 itself, which becomes
    // index 5.
    EXPECT_EQ(grid.AddGridPointFill(50), 5u);
    ExpectGridRuns(grid, {{6, 0}});
    // Time 75 is off the grid of the first run, so that run is filled to 60 and 75 opens a new
    // one. A point at 70 would lie only 5 before it, less than a period.
    EXPECT_EQ(grid.AddGridPointFill(75), 7u);
    ExpectGridRuns(grid, {{7, 0}, {1, 75}}); // the run ends at 60, not 70
    EXPECT_EQ(grid.GetTime(6), 60);
    EXPECT_EQ(grid.GetTime(7), 75);
    EXPECT_EQ(grid.AddGridPointFill(85), 8u);
    EXPECT_EQ(grid.AddGridPointFill(20), 2u);

    // Both times fall between points of an existing run: 33 between 30 and 40, 77 between 75 and
    // 85. Filling does not help there, so they are refused.
    EXPECT_EQ(GridErrorText(grid, 33, true), "TimeGrid::AddGridPointFill -- Time not on field boundary.");
    EXPECT_EQ(GridErrorText(grid, 77, true), "TimeGrid::AddGridPointFill -- Time not on field boundary.");
    ExpectGridRuns(grid, {{7, 0}, {2, 75}});

    TimeGrid empty(10);
    // The first point of an empty grid sets the start of its run. It may be negative and off any
    // multiple of the period, and nothing is filled in before it.
    EXPECT_EQ(empty.AddGridPointFill(-35), 0u);
    ExpectGridRuns(empty, {{1, -35}});
}

// A time between two points gives the earlier one, so 19 gives index 1. Times before the first run
// give its first point, and times after the last run give its last point.
TEST(TimeGridTest, GetIndexClampsToTheFoundRun) {
    TimeGrid grid(10);
    grid.AddGridPoint(0);
    grid.AddGridPoint(10);
    grid.AddGridPoint(20);
    EXPECT_EQ(grid.GetIndex(25), 2u);
    EXPECT_EQ(grid.GetIndex(1000), 2u);
    EXPECT_EQ(grid.GetIndex(-5), 0u);
    EXPECT_EQ(grid.GetIndex(19), 1u);
    EXPECT_EQ(grid.GetIndex(29), 2u); // inside the run's end, clamped to its last point
    grid.AddGridPoint(100);
    // Time 60 lies in the gap between the first run's end at 30 and the second run's start at 100.
    // The later run is taken, so the answer is 3 and not 2.
    EXPECT_EQ(grid.GetIndex(60), 3u); // at or before the second run's start
    EXPECT_EQ(grid.GetIndex(105), 3u);
}

// The run holds 100, 110 and 120 and ends at 130. That end is not on the grid of the run, and
// EndsBefore is strict, so 130 does not count as past it but 131 does.
TEST(TimeGridTest, RunOperations) {
    const TimeGrid::Run run{3, 100};
    EXPECT_TRUE(run.IsOnGrid(10, 100));
    EXPECT_TRUE(run.IsOnGrid(10, 120));
    EXPECT_FALSE(run.IsOnGrid(10, 130));
    EXPECT_FALSE(run.IsOnGrid(10, 115));
    EXPECT_FALSE(run.IsOnGrid(10, 90));
    EXPECT_FALSE(run.EndsBefore(10, 130));
    EXPECT_TRUE(run.EndsBefore(10, 131));
    TimeGrid::Run grown = run;
    // Growing adds the points that lie before the given time: 100 to 150 for 155, six in all. A
    // time already covered does not shrink the run.
    grown.ExtendTo(10, 155);
    EXPECT_EQ(grown.count, 6u);
    grown.ExtendTo(10, 110);
    EXPECT_EQ(grown.count, 6u);
}

TEST(TimeGridTest, ManyRunsStayIndexedInOrder) {
    // Runs whose starts are off each other's grid: every point starts a run of its own.
    TimeGrid grid(10);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(grid.AddGridPoint(int64_t(i) * 25), uint32_t(i));
    EXPECT_EQ(grid.Runs().size(), 1000u); // each point lies past the previous run's end
    for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(grid.GetTime(i), int64_t(i) * 25) << i;
    EXPECT_EQ(grid.GetIndex(5000), 200u);
    // Run 200 holds the single point 5000 and ends at 5010. Time 5005 is inside it, while 5011 is
    // past its end and goes to run 201, although that starts only at 5025.
    EXPECT_EQ(grid.GetIndex(5005), 200u);
    EXPECT_EQ(grid.GetIndex(5011), 201u);
}

TEST(TimeGridTest, EmptyGridHasNoTime) {
    TimeGrid grid(10);
    // With no run there is nothing to extrapolate from, so the call throws. A period of 0 is
    // refused on construction.
    EXPECT_THROW(grid.GetTime(0), KV_X);
    EXPECT_THROW(TimeGrid(0), KV_X);
}

struct FieldsCase {
    const char* what;
    bool progressive;
    // A picture fed before the one checked (type 0: none).
    uint32_t prevType, prevStructure;
    bool prevTop, prevRepeat;
    uint32_t type, structure;
    bool top, repeat;
    int expected;
};

TEST(PictureFieldCounterTest, FieldsOfCodingTypeAndStructure) {
    const FieldsCase rows[] = {
        {"progressive B frame", true, 0, 0, false, false, 3, 3, false, false, 2},
        {"progressive B frame, rff and tff", true, 0, 0, false, false, 3, 3, true, true, 6},
        {"progressive B frame, rff only", true, 0, 0, false, false, 3, 3, false, true, 4},
        {"progressive I after a repeating tff P", true, 2, 3, true, true, 1, 3, false, false, 6},
        {"progressive I after a repeating P", true, 2, 3, false, true, 1, 3, true, false, 4},
        {"progressive I first", true, 0, 0, false, false, 1, 3, true, true, 2},
        {"interlaced first top field", false, 0, 0, false, false, 1, 1, false, false, 1},
        {"interlaced first bottom field", false, 0, 0, false, false, 1, 2, false, false, 2},
        {"interlaced frame before any I or P", false, 0, 0, false, false, 3, 3, false, false, 2},
        {"interlaced B frame with rff", false, 1, 3, false, false, 3, 3, true, true, 3},
        {"interlaced B frame", false, 1, 3, false, true, 3, 3, true, false, 2},
        {"interlaced B field", false, 1, 3, false, false, 3, 1, false, false, 1},
        {"interlaced P frame after repeating I", false, 1, 3, false, true, 2, 3, false, false, 3},
        {"interlaced P frame after I", false, 1, 3, false, false, 2, 3, false, true, 2},
        {"interlaced P top field", false, 1, 3, false, true, 2, 1, false, false, 1},
        {"interlaced P bottom after repeating frame", false, 1, 3, false, true, 2, 2, false, false, 2},
        {"interlaced P bottom after field", false, 1, 1, false, true, 2, 2, false, false, 1},
        {"interlaced P bottom after plain frame", false, 1, 3, false, false, 2, 2, false, false, 1},
    };
    for (const auto& row : rows) {
        PictureFieldCounter counter;
        counter.Init(row.progressive);
        // This call sets up the remembered picture; its result is not checked. Each row has a
        // fresh counter, so nothing carries over from other rows.
        if (row.prevType != 0) counter.FieldsOf(row.prevType, row.prevStructure, row.prevTop, row.prevRepeat);
        EXPECT_EQ(counter.FieldsOf(row.type, row.structure, row.top, row.repeat), row.expected) << row.what;
    }
}

TEST(PictureFieldCounterTest, OnlyIAndPPicturesAreRemembered) {
    PictureFieldCounter counter;
    counter.Init(false);
    EXPECT_EQ(counter.FieldsOf(3, 1, false, false), 1); // a B field: nothing remembered
    EXPECT_EQ(counter.FieldsOf(3, 3, false, false), 2); // still before any I or P picture
    EXPECT_EQ(counter.FieldsOf(1, 3, true, true), 2);   // first I frame
    EXPECT_EQ(counter.FieldsOf(2, 3, true, false), 3);  // charged the repeating I frame
    counter.Clear();
    EXPECT_EQ(counter.FieldsOf(3, 1, false, false), 1);
    EXPECT_EQ(counter.FieldsOf(3, 3, false, true), 2);
}

} // namespace
