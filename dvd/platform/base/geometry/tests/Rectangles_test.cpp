// Tests of the rectangle, point and span values: clamps, edges, centres, clipping and keeping inside.
#include "dvd/platform/base/geometry/Rectangles.h"

#include "dvd/platform/base/geometry/tests/RectanglesPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the geometry values mainly through tables: a loop takes one row at a time, makes the call
// and compares the answer with the expected value through the types' defaulted equality, often
// streaming the inputs or a name to identify a failing row. Functions that change their object
// work on a copy, since the rows are const. The tests share only the constants below, so their
// order does not matter. Many expected doubles are exact binary fractions and are compared
// exactly; the union test at the end uses tolerances for decimal fractions such as 0.1.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// NaN equals nothing, itself included, so it serves only as an input; a NaN result has to be
// tested with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ClampTest, NegativeIntegersBecomeZero) {
    const struct {
        int32_t in;
        int32_t out;
    } rows[] = {{-1, 0}, {0, 0}, {5, 5}, {kMin, 0}, {kMax, kMax}};
    for (const auto& row : rows) {
        EXPECT_EQ(ClampNonNegative(row.in), row.out) << row.in;
    }
}

TEST(ClampTest, NegativeAndNaNFloatingValuesBecomeZero) {
    const struct {
        double in;
        double out;
    } rows[] = {{-0.5, 0.0}, {0.0, 0.0}, {2.5, 2.5}, {-kInf, 0.0}, {kInf, kInf}, {kNaN, 0.0}};
    // One table serves both widths because -0.5, 0, 2.5, the infinities and NaN keep their meaning
    // when cast to float. A NaN answer would fail the comparison with 0, so the last row does
    // prove the clamp.
    for (const auto& row : rows) {
        EXPECT_EQ(ClampNonNegativeDouble(row.in), row.out) << row.in;
        EXPECT_EQ(ClampNonNegativeFloat(static_cast<float>(row.in)), static_cast<float>(row.out)) << row.in;
    }
}

// The rows straddle both limits: 2147483647.9 still truncates into range while 2147483648.0 is one
// past it, and -2147483648.9 truncates to the lowest value while -2147483649.0 has to saturate to
// it. The -2.9 and -0.5 rows tell truncation from floor, which would give -3 and -1.
TEST(TruncateToInt32Test, TruncatesTowardZeroAndSaturatesOutOfRange) {
    const struct {
        double in;
        int32_t out;
    } rows[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {0.0, 0},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {1e20, kMax},
        {kInf, kMax},
        {-2147483648.9, kMin},
        {-2147483649.0, kMin},
        {-1e20, kMin},
        {-kInf, kMin},
        {kNaN, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TruncateToInt32(row.in), row.out) << row.in;
    }
}

// The end is start + length, so {10, 5} ends at 15: a start of 8 gives length 15 - 8 = 7, and a
// start of 20 gives -5, held to 0. Moving {kMax, 0} to kMin gives 2^32 - 1, which wrapped to 32
// bits would be -1 and end as 0 instead of kMax.
TEST(SpanTest, SetStartKeepsTheEnd) {
    const struct {
        Span span;
        int32_t newStart;
        Span expected;
    } rows[] = {
        {{10, 5}, 8, {8, 7}},
        {{10, 5}, 12, {12, 3}},
        {{10, 5}, 15, {15, 0}},
        // Past the end: the negative length becomes 0.
        {{10, 5}, 20, {20, 0}},
        {{-4, 2}, -10, {-10, 8}},
        // The length would pass 32 bits: it saturates.
        {{kMax, 0}, kMin, {kMin, kMax}},
        {{kMin, 5}, kMax, {kMax, 0}},
    };
    for (const auto& row : rows) {
        Span span = row.span;
        span.SetStart(row.newStart);
        EXPECT_EQ(span, row.expected) << row.span.start << " " << row.span.length << " -> " << row.newStart;
    }
}

// Reversed edges are not swapped: {10, 20, 5, 30} keeps left 10 and only its width of -5 becomes
// 0. In the last row right - left is -(2^32 - 1), which wrapped to 32 bits would read as 1, so the
// expected 0 depends on the wider arithmetic.
TEST(PixelRectTest, FromEdgesClampsNegativeSizes) {
    const struct {
        int32_t left, top, right, bottom;
        PixelRect expected;
    } rows[] = {
        {10, 20, 5, 30, {10, 20, 0, 10}},
        {0, 0, 720, 480, {0, 0, 720, 480}},
        {-5, -6, 5, 6, {-5, -6, 10, 12}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
        {3, 4, 3, 4, {3, 4, 0, 0}},
        {kMin, kMin, kMax, kMax, {kMin, kMin, kMax, kMax}}, // 2^32 - 1 wide: saturates
        {kMax, kMax, kMin, kMin, {kMax, kMax, 0, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PixelRect::FromEdges(row.left, row.top, row.right, row.bottom), row.expected)
            << row.left << " " << row.top << " " << row.right << " " << row.bottom;
    }
}

// Four different values make any swap of fields visible. The brace-initialised rows throughout
// these tests rely on this order, so reordering the fields would silently change their meaning.
TEST(PixelRectTest, BraceInitialisationTakesLeftTopWidthHeight) {
    const PixelRect rect{1, 2, 3, 4};
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.width, 3);
    EXPECT_EQ(rect.height, 4);
    EXPECT_EQ(PixelRect{}, PixelRect::FromEdges(0, 0, 0, 0));
}

// A height of -3 halves to -1, where rounding down would give -2. Negative sizes are used as
// stored, not clamped first: {-10, -10, -5, 5} has its centre at -10 - 2 = -12 and -10 + 2 = -8.
TEST(PixelRectTest, CentreHalvesTruncateTowardZero) {
    const struct {
        PixelRect rect;
        PixelPoint centre;
    } rows[] = {
        {{0, 0, 5, -3}, {2, -1}},
        {{10, 20, 7, 9}, {13, 24}},
        {{-10, -10, -5, 5}, {-12, -8}},
        {{0, 0, 0, 0}, {0, 0}},
        {{kMax, kMin, kMax, kMin}, {kMax, kMin}}, // beyond 32 bits: saturates
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.rect.GetCentre(), row.centre);
    }
}

// The overlap runs from the larger start to the smaller end. In the first row that is 12 to 15
// across and 10 to 12 down, hence {12, 10, 3, 2}. Disjoint rectangles keep the larger starts, so
// {20, 20, 0, 0} is expected and not an all-zero rectangle. In the row ending beyond 32 bits, kMax
// - 1 + kMax must not wrap, or the end would turn negative and the width of 1 would be lost.
TEST(PixelRectTest, Intersect) {
    const struct {
        const char* what;
        PixelRect rect;
        PixelRect clip;
        PixelRect expected;
    } rows[] = {
        {"overlap", {10, 10, 5, 5}, {12, 0, 100, 12}, {12, 10, 3, 2}},
        {"empty clip is copied", {10, 10, 5, 5}, {0, 0, 0, 7}, {0, 0, 0, 7}},
        {"clip of negative width is copied, clamped", {10, 10, 5, 5}, {3, 4, -2, 9}, {3, 4, 0, 9}},
        {"empty rectangle stays", {5, 5, 0, 3}, {0, 0, 100, 100}, {5, 5, 0, 3}},
        {"negative rectangle stays, clamped", {5, 5, -4, 3}, {0, 0, 100, 100}, {5, 5, 0, 3}},
        {"inside the clip", {10, 10, 5, 5}, {0, 0, 100, 100}, {10, 10, 5, 5}},
        {"clip inside", {0, 0, 100, 100}, {10, 20, 5, 6}, {10, 20, 5, 6}},
        {"disjoint", {0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        {"edges touch", {0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}},
        {"crop to a picture", {-8, -8, 40, 40}, {0, 0, 16, 24}, {0, 0, 16, 24}},
        {"ends beyond 32 bits", {kMax - 1, 0, kMax, 1}, {0, 0, kMax, 1}, {kMax - 1, 0, 1, 1}},
        {"starts at the lowest", {kMin, kMin, kMax, kMax}, {-5, -5, 10, 10}, {-5, -5, 4, 4}},
    };
    for (const auto& row : rows) {
        PixelRect rect = row.rect;
        rect.Intersect(row.clip);
        EXPECT_EQ(rect, row.expected) << row.what;
    }
}

TEST(DoublePointTest, SumProductAndDifferenceAreComponentWise) {
    const DoublePoint a{5.0, 7.0};
    const DoublePoint b{2.0, 10.0};
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not at those inside parentheses.
    EXPECT_EQ(a + b, (DoublePoint{7.0, 17.0}));
    EXPECT_EQ(a * b, (DoublePoint{10.0, 70.0}));
    EXPECT_EQ(DoublePoint::Difference(a, b), (DoublePoint{3.0, -3.0}));
}

TEST(DoubleRectTest, FromEdgesClampsNegativeSizes) {
    const struct {
        double left, top, right, bottom;
        DoubleRect expected;
    } rows[] = {
        {0.0, 0.0, 1.0, 1.0, {0.0, 0.0, 1.0, 1.0}},
        {5.0, 0.0, 3.0, 2.0, {5.0, 0.0, 0.0, 2.0}}, // right before left: width 0, not -2
        {0.0, 5.0, 1.0, 2.0, {0.0, 5.0, 1.0, 0.0}},
        {-1.5, -2.5, 0.5, 0.5, {-1.5, -2.5, 2.0, 3.0}},
        {0.0, 0.0, 640.0, 480.0, {0.0, 0.0, 640.0, 480.0}},
    };
    for (const auto& row : rows) {
        const DoubleRect rect = DoubleRect::FromEdges(row.left, row.top, row.right, row.bottom);
        EXPECT_EQ(rect, row.expected) << row.left << " " << row.top << " " << row.right << " " << row.bottom;
        // Equality treats -0.0 and 0.0 as the same, so the sign bit is checked separately to make
        // sure a clamped size is a positive zero.
        EXPECT_FALSE(std::signbit(rect.width));
        EXPECT_FALSE(std::signbit(rect.height));
    }
    const DoubleRect fromNaN = DoubleRect::FromEdges(0.0, 0.0, kNaN, 1.0);
    EXPECT_EQ(fromNaN.width, 0.0);
}

// Only sizes are clamped; negative positions pass through. Corners given in reverse order are not
// exchanged either: {4, 6} stays the origin and both sizes become 0.
TEST(DoubleRectTest, FromPixelRectAndFromCornersClampNegativeSizes) {
    EXPECT_EQ(DoubleRect::FromPixelRect({1, 2, 3, 4}), (DoubleRect{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(DoubleRect::FromPixelRect({-1, -2, -3, -4}), (DoubleRect{-1.0, -2.0, 0.0, 0.0}));
    EXPECT_EQ(DoubleRect::FromCorners({1.0, 2.0}, {4.0, 6.0}), (DoubleRect{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(DoubleRect::FromCorners({4.0, 6.0}, {1.0, 2.0}), (DoubleRect{4.0, 6.0, 0.0, 0.0}));
}

TEST(DoubleRectTest, CentreCornerAndSize) {
    DoubleRect rect{1.0, 2.0, 3.0, 5.0};
    EXPECT_EQ(rect.GetCentre(), (DoublePoint{2.5, 4.5}));
    EXPECT_EQ(rect.BottomRight(), (DoublePoint{4.0, 7.0}));
    // The position must survive a change of size, and each component is clamped by itself: -1
    // becomes 0 while 2.5 is kept.
    rect.SetSize({-1.0, 2.5});
    EXPECT_EQ(rect, (DoubleRect{1.0, 2.0, 0.0, 2.5}));
}

// For the point (350, 175) the fractions are (350 - 100) / 200 = 1.25 and (175 - 50) / 100 = 1.25.
// The clamped form keeps them, as it has a lower bound only. The point (0, 150) shows the axes
// clamped independently: -0.5 becomes 0 while 1.0 stays. All these fractions are exact in binary,
// so exact comparison works.
TEST(DoubleRectTest, NormalisePoint) {
    const DoubleRect rect{100.0, 50.0, 200.0, 100.0};
    const struct {
        PixelPoint point;
        DoublePoint plain;
        DoublePoint clamped;
    } rows[] = {
        {{200, 100}, {0.5, 0.5}, {0.5, 0.5}},   {{100, 50}, {0.0, 0.0}, {0.0, 0.0}},
        {{300, 150}, {1.0, 1.0}, {1.0, 1.0}},   {{350, 175}, {1.25, 1.25}, {1.25, 1.25}},
        {{50, 25}, {-0.25, -0.25}, {0.0, 0.0}}, {{0, 150}, {-0.5, 1.0}, {0.0, 1.0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rect.NormalisePoint(row.point), row.plain);
        EXPECT_EQ(rect.NormalisePointClamped(row.point), row.clamped);
    }
}

// With zero sizes, 1 / 0 is +infinity, -1 / 0 is -infinity and 0 / 0 is NaN. Clamping turns the
// last two into 0 but leaves +infinity, so a caller of the clamped form can still receive an
// infinite fraction.
TEST(DoubleRectTest, NormalisePointInAnEmptyRectangleFollowsIEEE) {
    const DoubleRect empty{};
    const DoublePoint outside = empty.NormalisePoint({1, -1});
    EXPECT_EQ(outside.x, kInf);
    EXPECT_EQ(outside.y, -kInf);
    EXPECT_TRUE(std::isnan(empty.NormalisePoint({0, 0}).x));
    EXPECT_EQ(empty.NormalisePointClamped({1, -1}), (DoublePoint{kInf, 0.0}));
    EXPECT_EQ(empty.NormalisePointClamped({0, 0}), (DoublePoint{0.0, 0.0}));
}

// The near edge is handled before the far one, which decides the result for a rectangle too large
// to fit: left -50 with width 800 first becomes 0, then its right of 800 passes 720 and the left
// becomes 720 - 800 = -80. In the fractional far edge row, 95 + 10 = 105 passes 100.9, so the left
// is 90.9 truncated to 90. With a NaN area each comparison is false, so nothing moves.
TEST(DoubleRectTest, KeepInside) {
    const struct {
        const char* what;
        DoubleRect area;
        PixelRect rect;
        bool moved;
        PixelRect expected;
    } rows[] = {
        {"already inside", {0, 0, 720, 480}, {10, 10, 100, 100}, false, {10, 10, 100, 100}},
        {"touching the far edges", {0, 0, 720, 480}, {620, 380, 100, 100}, false, {620, 380, 100, 100}},
        {"before the left", {0, 0, 720, 480}, {-5, 10, 100, 100}, true, {0, 10, 100, 100}},
        {"beyond the right", {0, 0, 720, 480}, {700, 10, 100, 100}, true, {620, 10, 100, 100}},
        {"beyond the bottom", {0, 0, 720, 480}, {10, 450, 100, 100}, true, {10, 380, 100, 100}},
        {"above the top", {0, 0, 720, 480}, {10, -450, 100, 100}, true, {10, 0, 100, 100}},
        {"wider than the area", {0, 0, 720, 480}, {-50, 0, 800, 100}, true, {-80, 0, 800, 100}},
        {"wider, starting inside", {0, 0, 720, 480}, {10, 0, 800, 100}, true, {-80, 0, 800, 100}},
        {"fractional start truncates toward zero",
         {10.7, -3.5, 100.25, 50},
         {0, -10, 10, 10},
         true,
         {10, -3, 10, 10}},
        {"fractional far edge truncates", {0, 0, 100.9, 100}, {95, 0, 10, 10}, true, {90, 0, 10, 10}},
        {"huge area start saturates", {1e20, 0, 1, 1}, {0, 0, 1, 1}, true, {kMax, 0, 1, 1}},
        {"NaN area moves nothing", {kNaN, kNaN, kNaN, kNaN}, {5, 6, 7, 8}, false, {5, 6, 7, 8}},
    };
    for (const auto& row : rows) {
        PixelRect rect = row.rect;
        EXPECT_EQ(row.area.KeepInside(rect), row.moved) << row.what;
        EXPECT_EQ(rect, row.expected) << row.what;
    }
}

// The area spans 64 to 576 across and 48 to 432 down. An obstacle ending at 14 + 50 = 64 counts,
// one starting at 576 does not, and one ending at 63.5 falls just short. The all-zero extent ends
// at 0, before 64, and so does not block this area.
TEST(DoubleRectTest, IntersectsCountsTheNearEdgesAndNotTheFarOnes) {
    const DoubleRect area{64, 48, 512, 384};
    const struct {
        const char* what;
        DoubleRect obstacle;
        bool meets;
    } rows[] = {
        {"inside", {100, 100, 50, 50}, true},
        {"touching the left edge from outside", {14, 100, 50, 50}, true},
        {"touching the top edge from outside", {100, 0, 50, 48}, true},
        {"touching the right edge from outside", {576, 100, 50, 50}, false},
        {"touching the bottom edge from outside", {100, 432, 50, 50}, false},
        {"left of the area", {0, 100, 63.5, 50}, false},
        {"covering the area", {0, 0, 640, 480}, true},
        {"an absent button's all-zero extent", {0, 0, 0, 0}, false},
    };
    for (const auto& row : rows) EXPECT_EQ(DoubleRect::Intersects(row.obstacle, area), row.meets) << row.what;
}

TEST(FloatRectTest, FromEdgesAndAssignClampNegativeSizes) {
    EXPECT_EQ(FloatRect::FromEdges(1.0f, 2.0f, 4.0f, 6.0f), (FloatRect{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(FloatRect::FromEdges(4.0f, 6.0f, 1.0f, 2.0f), (FloatRect{4.0f, 6.0f, 0.0f, 0.0f}));
    // Starting from nines shows that Assign overwrites all four fields. The height is 0.25 - 0.5 =
    // -0.25, which becomes 0.
    FloatRect rect{9.0f, 9.0f, 9.0f, 9.0f};
    FloatRect& result = rect.Assign(-1.5f, 0.5f, 1.5f, 0.25f);
    EXPECT_EQ(&result, &rect);
    EXPECT_EQ(rect, (FloatRect{-1.5f, 0.5f, 3.0f, 0.0f}));
}

} // namespace

namespace rectangles_union_test {

// The union runs from the smaller start to the larger end: {-5, -5, 2, 2} with {0, 0, 1, 1} spans
// -5 to 1, which is 6. In the last row the span is 2000000010 + 2000000000 = 4000000010, beyond 32
// bits, so the width stops at 2147483647 and the left edge stays exact.
TEST(RectangleUnion, EmptyRectanglesAddNothingAndSizesStopAt32Bits) {
    struct Case {
        PixelRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {20, 20, 0, 5}, {0, 0, 10, 10}}, // no width: unchanged
        {{3, 4, 0, 0}, {20, 20, 5, 5}, {20, 20, 5, 5}},   // an empty rectangle becomes the argument
        {{-5, -5, 2, 2}, {0, 0, 1, 1}, {-5, -5, 6, 6}},
        {{-2000000000, 0, 10, 1}, {2000000000, 0, 10, 1}, {-2000000000, 0, 2147483647, 1}},
    };
    for (const Case& c : cases) {
        PixelRect r = c.a;
        r.Union(c.b);
        EXPECT_EQ(r, c.expected);
    }
    DoubleRect d{0.1, 0.2, 0.4, 0.14};
    // Counting this zero-width argument would still leave the width at 0.4, but would push the
    // bottom to 1.5; the height check of 0.24 further down is the one that would notice.
    d.Union(DoubleRect{0.5, 0.5, 0.0, 1.0});
    EXPECT_DOUBLE_EQ(d.width, 0.4);
    // The right edge becomes 0.2 + 0.5 = 0.7 and the bottom stays 0.2 + 0.14 = 0.34, giving 0.7 -
    // 0.1 = 0.6 and 0.34 - 0.1 = 0.24. Sizes derived from such sums carry rounding errors, hence
    // the tolerance.
    d.Union(DoubleRect{0.2, 0.1, 0.5, 0.1});
    EXPECT_DOUBLE_EQ(d.x, 0.1);
    EXPECT_DOUBLE_EQ(d.y, 0.1);
    EXPECT_NEAR(d.width, 0.6, 1e-12);
    EXPECT_NEAR(d.height, 0.24, 1e-12);
    // A default rectangle has no size, so it takes over the argument whole; if its origin counted,
    // x would stay 0 instead of 1.
    DoubleRect empty;
    empty.Union(DoubleRect{1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(empty.x, 1);
    EXPECT_DOUBLE_EQ(empty.height, 4);
}

} // namespace rectangles_union_test
