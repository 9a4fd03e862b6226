// Tests of relative rectangles: mapping to and from a frame, fitting into a reference and cutting to pixels.
#include "dvd/files/RelativeRect.h"

#include "dvd/platform/base/geometry/tests/RectanglesPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Most tests walk a table of rows, call one conversion per row and compare the result with a
// rectangle worked out by hand. A relative rectangle counts in fractions of its reference, so {0,
// 0, 1, 1} is the reference itself. The two mappings are checked as inverses of each other, while
// fitting and pixel conversion, which lose information, are checked in one direction. The tests
// share only constants, so they can run in any order.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values below are sums and products of binary fractions, exact in doubles and floats.
const DoubleRect kFrame{0.0, 0.0, 720.0, 480.0};

// Fractions are scaled by the frame's size and then shifted by its origin. In the fourth row x is
// 100 - 0.25 * 200 = 50, left of the frame: positions outside are kept, not clamped.
TEST(RelativeRectTest, MapFromRelative) {
    const struct {
        DoubleRect frame;
        DoubleRect relative;
        DoubleRect expected;
    } rows[] = {
        {kFrame, {0.5, 0.25, 0.25, 0.5}, {360.0, 120.0, 180.0, 240.0}},
        {kFrame, {0.0, 0.0, 1.0, 1.0}, kFrame},
        {{100.0, 50.0, 200.0, 100.0}, {0.0, 0.0, 1.0, 1.0}, {100.0, 50.0, 200.0, 100.0}},
        {{100.0, 50.0, 200.0, 100.0}, {-0.25, 0.5, 0.5, 0.75}, {50.0, 100.0, 100.0, 75.0}},
        {kFrame, {0.5, 0.5, -0.25, 0.125}, {360.0, 240.0, 0.0, 60.0}}, // negative size: 0
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MapFromRelative(row.frame, row.relative), row.expected);
    }
}

TEST(RelativeRectTest, MapToRelative) {
    const struct {
        DoubleRect rect;
        DoubleRect reference;
        DoubleRect expected;
    } rows[] = {
        {{360.0, 120.0, 180.0, 240.0}, kFrame, {0.5, 0.25, 0.25, 0.5}},
        {kFrame, kFrame, {0.0, 0.0, 1.0, 1.0}},
        {{-16.0, 8.0, 32.0, 16.0}, {0.0, 0.0, 64.0, 32.0}, {-0.25, 0.25, 0.5, 0.5}}, // stays negative
        {{50.0, 100.0, 100.0, 75.0}, {100.0, 50.0, 200.0, 100.0}, {-0.25, 0.5, 0.5, 0.75}},
    };
    for (const auto& row : rows) {
        // The comparison has no tolerance, so new rows need quotients that are exact in binary;
        // 240 / 720 would not be.
        EXPECT_EQ(MapToRelative(row.rect, row.reference), row.expected);
        // The reference comes first in one mapping and second in the other.
        EXPECT_EQ(MapFromRelative(row.reference, MapToRelative(row.rect, row.reference)), row.rect);
    }
}

TEST(RelativeRectTest, ReferenceOfNoWidthFollowsIEEE) {
    const DoubleRect flat{0.0, 0.0, 0.0, 10.0};
    // The left and right edges become 10 / 0 and 15 / 0, both infinity. The vertical axis is
    // worked out separately and stays finite.
    const DoubleRect beside = MapToRelative({10.0, 0.0, 5.0, 5.0}, flat);
    EXPECT_EQ(beside.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(beside.width, 0.0); // infinity minus infinity is NaN, which FromCorners makes 0
    EXPECT_EQ(beside.y, 0.0);
    EXPECT_EQ(beside.height, 0.5);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(MapToRelative({0.0, 0.0, 5.0, 5.0}, flat).x)); // 0 / 0
}

// A size above 1 is cut to 1, then the position is moved until the rectangle lies inside. For
// "beyond the right", x is 540 / 720 = 0.75 with width 0.5, so x drops to 0.5 and the width is
// kept.
TEST(RelativeRectTest, FitRelative) {
    const struct {
        const char* what;
        DoubleRect reference;
        PixelRect rect;
        DoubleRect expected;
    } rows[] = {
        {"the reference itself", kFrame, {0, 0, 720, 480}, {0.0, 0.0, 1.0, 1.0}},
        {"larger than the reference", kFrame, {-10, -10, 1000, 1000}, {0.0, 0.0, 1.0, 1.0}},
        {"inside", kFrame, {180, 120, 360, 240}, {0.25, 0.25, 0.5, 0.5}},
        {"beyond the right", kFrame, {540, 0, 360, 240}, {0.5, 0.0, 0.5, 0.5}},
        {"before the left", kFrame, {-90, 0, 180, 120}, {0.0, 0.0, 0.25, 0.25}},
        {"beyond the bottom", kFrame, {0, 420, 180, 120}, {0.0, 0.75, 0.25, 0.25}},
        {"wider only", kFrame, {100, 60, 1000, 240}, {0.0, 0.125, 1.0, 0.5}},
        {"negative size", kFrame, {180, 120, -5, -5}, {0.25, 0.25, 0.0, 0.0}},
        {"offset reference", {100.0, 50.0, 200.0, 100.0}, {0, 0, 50, 50}, {0.0, 0.0, 0.25, 0.5}},
        {"offset reference, far side",
         {100.0, 50.0, 200.0, 100.0},
         {400, 200, 100, 25},
         {0.5, 0.75, 0.5, 0.25}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FitRelative(row.reference, row.rect), row.expected) << row.what;
    }
}

TEST(RelativeFrameTest, TakesThePixelFrameAndTheMinimumSize) {
    // The two minimums differ so that swapping them would show.
    const RelativeFrame frame({10, 20, -5, 30}, 18, 12);
    // The negative width becomes 0, not the minimum. The outer parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(frame.rect, (DoubleRect{10.0, 20.0, 0.0, 30.0}));
    EXPECT_EQ(frame.minimumWidth, 18);
    EXPECT_EQ(frame.minimumHeight, 12);
}

// The size is the distance between the converted edges, so the minimum can still vanish: far
// right, both edges saturate at kMax and the width is 0 despite a minimum of 18.
TEST(RelativeFrameTest, ToPixelRect) {
    const struct {
        const char* what;
        PixelRect frame;
        // Zero switches the minimum off; with 18, the 4 by 5 result of the truncation row would be
        // hidden.
        int32_t minimumWidth, minimumHeight;
        DoubleRect relative;
        PixelRect expected;
    } rows[] = {
        {"whole frame", {0, 0, 720, 480}, 18, 18, {0.0, 0.0, 1.0, 1.0}, {0, 0, 720, 480}},
        {"quarter", {0, 0, 720, 480}, 18, 18, {0.25, 0.25, 0.5, 0.5}, {180, 120, 360, 240}},
        {"size zero gets the minimum", {0, 0, 720, 480}, 18, 18, {0.5, 0.5, 0.0, 0.0}, {360, 240, 18, 18}},
        {"narrow gets the minimum width", {0, 0, 720, 480}, 18, 18, {0.0, 0.0, 0.0125, 1.0}, {0, 0, 18, 480}},
        {"offset frame", {100, 50, 200, 100}, 0, 0, {0.5, 0.5, 0.25, 0.5}, {200, 100, 50, 50}},
        // -2.5 .. 2.5 and 3.75 .. 8.75: edges truncate toward zero (flooring would give -3, 3, 5, 5).
        {"fractions truncate toward zero", {0, 0, 10, 10}, 0, 0, {-0.25, 0.375, 0.5, 0.5}, {-2, 3, 4, 5}},
        // Edges beyond 32 bits saturate; NaN edges give 0.
        {"far right", {0, 0, 720, 480}, 18, 18, {1e12, 0.0, 1.0, 1.0}, {kMax, 0, 0, 480}},
        {"far left", {0, 0, 720, 480}, 18, 18, {-1e12, 0.0, 1.0, 1.0}, {kMin, 0, 0, 480}},
        {"beyond the float range", {0, 0, 720, 480}, 18, 18, {1e300, 0.0, 1e300, 1.0}, {kMax, 0, 0, 480}},
        {"not a number", {0, 0, 720, 480}, 18, 18, {kNaN, kNaN, kNaN, kNaN}, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        const RelativeFrame frame(row.frame, row.minimumWidth, row.minimumHeight);
        EXPECT_EQ(frame.ToPixelRect(row.relative), row.expected) << row.what;
    }
}

} // namespace
