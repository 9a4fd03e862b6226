// Intersection of time ranges: bounds and which ends count as included.
#include <gtest/gtest.h>

#include "dvd/planning/TimeRanges.h"

namespace {

// Rows with an empty intersection are compared in full too, so they fix its form: the larger
// start, the smaller end and both flags false. Disjoint ranges give a start after the end, as 0 to
// 5 with 7 to 9 gives {7, 5, false, false}.
struct IntersectCase {
    const char* what;
    TimeRange a;
    TimeRange b;
    TimeRange expected;
    bool empty;
};

// Ranges as {start, end, start included, end included}.
const IntersectCase kCases[] = {
    {"overlap, half-open both", {0, 10, true, false}, {5, 20, true, false}, {5, 10, true, false}, false},
    {"later start open", {0, 10, true, true}, {5, 20, false, true}, {5, 10, false, true}, false},
    {"start inside the other's interior",
     {0, 10, false, true},
     {5, 20, true, true},
     {5, 10, true, true},
     false},
    {"equal starts, one open", {5, 10, true, true}, {5, 10, false, true}, {5, 10, false, true}, false},
    {"equal ends, one open", {0, 10, true, true}, {5, 10, true, false}, {5, 10, true, false}, false},
    {"b inside a", {0, 100, true, false}, {20, 30, false, false}, {20, 30, false, false}, false},
    {"touch at a closed point", {0, 5, true, true}, {5, 10, true, true}, {5, 5, true, true}, false},
    {"touch at an open end", {0, 10, true, false}, {10, 20, true, false}, {10, 10, false, false}, true},
    {"touch at an open start", {0, 10, true, true}, {10, 20, false, true}, {10, 10, false, false}, true},
    {"disjoint", {0, 5, true, true}, {7, 9, true, true}, {7, 5, false, false}, true},
    {"negative times", {-30, -10, true, false}, {-20, 0, true, true}, {-20, -10, true, false}, false},
};

TEST(TimeRanges, IntersectionTable) {
    for (const IntersectCase& c : kCases) {
        SCOPED_TRACE(c.what);
        for (int order = 0; order < 2; ++order) { // the intersection does not depend on the order
            // No row has 99 as a bound, so a bound left unwritten would show; the true flags do
            // the same for rows expecting false.
            TimeRange out{99, 99, true, true};
            if (order == 0)
                IntersectTimeRanges(&out, c.a, c.b);
            else
                IntersectTimeRanges(&out, c.b, c.a);
            EXPECT_EQ(out.start, c.expected.start);
            EXPECT_EQ(out.end, c.expected.end);
            EXPECT_EQ(out.startIncluded, c.expected.startIncluded);
            EXPECT_EQ(out.endIncluded, c.expected.endIncluded);
            EXPECT_EQ(IsTimeRangeEmpty(out), c.empty);
        }
    }
}

// The start 4 and its open flag come from b, the end 10 and its closed flag from a, so overwriting
// a before it has been compared could spoil the result.
TEST(TimeRanges, OutputMayBeAnInput) {
    TimeRange a{0, 10, true, true};
    const TimeRange b{4, 20, false, false};
    IntersectTimeRanges(&a, a, b);
    EXPECT_EQ(a.start, 4);
    EXPECT_EQ(a.end, 10);
    EXPECT_FALSE(a.startIncluded);
    EXPECT_TRUE(a.endIncluded);
}

// The step is 300 ticks, 27 MHz over 90 kHz. C++ division truncates towards zero, so -1 / 300 *
// 300 would be 0; the row for -1 demands -300.
TEST(TimeRanges, FloorTo90kHzRoundsTowardsMinusInfinity) {
    const struct {
        int64_t time;
        int64_t expected;
    } rows[] = {{0, 0},     {299, 0},     {300, 300},   {601, 600},
                {-1, -300}, {-300, -300}, {-301, -600}, {-1620000, -1620000}};
    for (const auto& row : rows) EXPECT_EQ(FloorTo90kHz(row.time), row.expected) << row.time;
}

} // namespace
