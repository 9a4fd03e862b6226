// The polygon rasteriser: exact alphas of known shapes into sentinel-filled rows, incremental and
// rebuilt row order, and the four-edge clip.
#include "title/editing/tools/PolygonRasteriser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Lumaret::Implementation::AdvanceToRow;
using Lumaret::Implementation::BuildRasteriser;
using Lumaret::Implementation::ClipToRect;
using Lumaret::Implementation::Point;
using Lumaret::Implementation::RasteriserState;
using Lumaret::Implementation::RasteriseSpan;
using Lumaret::Implementation::Rect;

constexpr uint32_t kRowSentinel = 0xDEADBEEFu;
constexpr uint32_t kColour = 0xFF336699u;

std::vector<Point> Square(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// One row painted over columns x0 to x1 - 1 into a sentinel-filled buffer.
std::vector<uint32_t> PaintRow(RasteriserState& state, int32_t row, int32_t x0, int32_t x1,
                               uint32_t colour = kColour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(x1 - x0), kRowSentinel);
    AdvanceToRow(state, row);
    RasteriseSpan(state, pixels.data(), colour, x0, x1);
    return pixels;
}

uint32_t WithAlpha(uint32_t alpha) {
    return (kColour & 0x00FFFFFFu) | (alpha << 24);
}

TEST(PolygonRasteriser, SquarePaintsFullAlphaInsideAndOneTransparentPixelPerUncoveredRun) {
    const auto points = Square(10, 10, 20, 20);
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    for (int32_t row = 10; row < 20; ++row) {
        const auto pixels = PaintRow(state, row, 0, 30);
        for (int32_t x = 0; x < 30; ++x) {
            uint32_t expected = kRowSentinel;
            if (x == 0 || x == 20) expected = WithAlpha(0);
            if (x >= 10 && x < 20) expected = 0xFF336699u;
            EXPECT_EQ(pixels[x], expected) << "row " << row << " column " << x;
        }
    }
}

TEST(PolygonRasteriser, HalfPixelShiftGivesHalfAlphaAtBothEdges) {
    const auto points = Square(10.5, 10, 20.5, 20);
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    for (int32_t row = 10; row < 20; ++row) {
        const auto pixels = PaintRow(state, row, 0, 30);
        EXPECT_EQ(pixels[0], WithAlpha(0));
        EXPECT_EQ(pixels[10], WithAlpha(127)) << row;
        EXPECT_EQ(pixels[20], WithAlpha(127)) << row;
        for (int32_t x = 11; x < 20; ++x) EXPECT_EQ(pixels[x], WithAlpha(255)) << x;
        for (int32_t x = 21; x < 30; ++x) EXPECT_EQ(pixels[x], kRowSentinel) << x;
    }
}

TEST(PolygonRasteriser, OuterAndInnerLoopPaintOnlyTheBand) {
    std::vector<Point> points = Square(0, 0, 30, 30);
    points.push_back(points.front());
    const auto inner = Square(10, 10, 20, 20);
    points.insert(points.end(), inner.begin(), inner.end());
    points.push_back(inner.front());
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    const auto pixels = PaintRow(state, 15, 0, 40);
    for (int32_t x = 0; x < 40; ++x) {
        uint32_t expected = kRowSentinel;
        if (x < 10 || (x >= 20 && x < 30)) expected = WithAlpha(255);
        if (x == 10 || x == 30) expected = WithAlpha(0);
        EXPECT_EQ(pixels[x], expected) << x;
    }
    // Above the hole the band is full width.
    const auto top = PaintRow(state, 5, 0, 40);
    for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(top[x], WithAlpha(255)) << x;
}

TEST(PolygonRasteriser, RowAboveTheCurrentOneRebuildsAndPaintsCorrectly) {
    // A triangle: every row has partly covered pixels, so a stale list would show.
    const std::vector<Point> points{{2, 1}, {30, 4}, {9, 14}};
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    const auto firstPass = PaintRow(state, 5, 0, 32);
    PaintRow(state, 9, 0, 32);
    EXPECT_EQ(state.currentRow, 9);
    const auto again = PaintRow(state, 5, 0, 32);
    EXPECT_EQ(state.currentRow, 5);
    EXPECT_EQ(again, firstPass);
    RasteriserState fresh = BuildRasteriser(points.data(), points.data() + points.size());
    EXPECT_EQ(PaintRow(fresh, 5, 0, 32), again);
    // And the square's row 12 after row 15 is its plain inside row.
    const auto square = Square(10, 10, 20, 20);
    RasteriserState squareState = BuildRasteriser(square.data(), square.data() + square.size());
    PaintRow(squareState, 15, 0, 30);
    const auto row12 = PaintRow(squareState, 12, 0, 30);
    EXPECT_EQ(row12[9], kRowSentinel);
    EXPECT_EQ(row12[10], WithAlpha(255));
    EXPECT_EQ(row12[19], WithAlpha(255));
    EXPECT_EQ(row12[20], WithAlpha(0));
}

TEST(PolygonRasteriser, SideBetweenTwoSampleLinesAddsNothing) {
    // Every vertex lies between the sample lines 10.125 and 10.375 of row 10.
    const std::vector<Point> points{{5, 10.2}, {15, 10.3}, {10, 10.35}};
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    const auto pixels = PaintRow(state, 10, 0, 20);
    EXPECT_EQ(pixels[0], WithAlpha(0));
    for (int32_t x = 1; x < 20; ++x) EXPECT_EQ(pixels[x], kRowSentinel) << x;
}

TEST(PolygonRasteriser, SpanNoEdgeCrossesWritesOnlyItsFirstPixel) {
    const auto points = Square(10, 10, 20, 20);
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    for (int32_t row : {3, 25}) {
        const auto pixels = PaintRow(state, row, 4, 12);
        EXPECT_EQ(pixels[0], WithAlpha(0)) << row;
        for (size_t x = 1; x < pixels.size(); ++x) EXPECT_EQ(pixels[x], kRowSentinel) << row;
    }
    // Right of the square on an inside row: also only the first pixel.
    const auto right = PaintRow(state, 15, 22, 28);
    EXPECT_EQ(right[0], WithAlpha(0));
    for (size_t x = 1; x < right.size(); ++x) EXPECT_EQ(right[x], kRowSentinel);
    // An empty span writes nothing.
    uint32_t one = kRowSentinel;
    RasteriseSpan(state, &one, kColour, 12, 12);
    EXPECT_EQ(one, kRowSentinel);
}

TEST(PolygonRasteriser, QuarterCoveredSubRowsGiveTheirShareOfAlpha) {
    // Top edge at y 10.5: sample lines 10.625 and 10.875 are inside, 10.125 and 10.375 are not.
    const auto points = Square(10, 10.5, 20, 20);
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    const auto pixels = PaintRow(state, 10, 8, 22);
    EXPECT_EQ(pixels[0], WithAlpha(0));
    EXPECT_EQ(pixels[2], WithAlpha(127)); // (255 x 2) >> 2
    EXPECT_EQ(pixels[11], WithAlpha(127));
    EXPECT_EQ(pixels[12], WithAlpha(0));
}

TEST(PolygonRasteriser, PointsThatAreNotFiniteMakeThePolygonEmpty) {
    const std::vector<Point> points{{0, 0}, {std::nan(""), 10}, {10, 1e300}, {5, 20}};
    RasteriserState state = BuildRasteriser(points.data(), points.data() + points.size());
    EXPECT_TRUE(state.sortedVertices.empty());
    const auto pixels = PaintRow(state, 5, 0, 8);
    EXPECT_EQ(pixels[0], WithAlpha(0));
    EXPECT_EQ(pixels[1], kRowSentinel);
    // Finite but far beyond 32-bit rows and columns: clamped, painted where the span is.
    const auto huge = Square(-1e15, -1e15, 1e15, 1e15);
    RasteriserState hugeState = BuildRasteriser(huge.data(), huge.data() + huge.size());
    const auto inside = PaintRow(hugeState, 0, -4, 4);
    for (uint32_t pixel : inside) EXPECT_EQ(pixel, WithAlpha(255));
}

TEST(PolygonRasteriser, ClipSetsTheClippedCoordinateToTheBoundExactly) {
    const auto square = Square(0, 0, 10, 10);
    const auto clipped = ClipToRect(square, Rect{2.5, -1, 5, 20});
    ASSERT_EQ(clipped.size(), 4u);
    int atLeft = 0, atRight = 0;
    for (const Point& p : clipped) {
        if (p.x == 2.5) ++atLeft;
        if (p.x == 7.5) ++atRight;
    }
    EXPECT_EQ(atLeft, 2);
    EXPECT_EQ(atRight, 2);
    // Entirely outside: empty.
    EXPECT_TRUE(ClipToRect(square, Rect{20, 20, 5, 5}).empty());
    // Entirely inside keeps the points and their order.
    const auto kept = ClipToRect(square, Rect{-5, -5, 30, 30});
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].x, 0);
    EXPECT_EQ(kept[1].x, 10);
    EXPECT_EQ(kept[2].y, 10);
}

TEST(PolygonRasteriser, ClipInsideTestsUseTheToleranceBelowEachBound) {
    const std::vector<Point> triangle{{5, 5}, {8, 5}, {5, 8}};
    struct Case {
        Rect rect;
        size_t points;
    };
    const Case cases[] = {
        {{5 + 5e-7, 0, 20, 20}, 3}, // just below a lower bound still counts as inside
        {{5 + 2e-6, 0, 20, 20}, 1}, // beyond it: both x = 5 points are out, their cuts too close to keep
        {{0, 0, 8 + 2e-6, 20}, 3},  // an upper bound keeps points at most 1e-6 below it
        {{0, 0, 8 + 5e-7, 20}, 2},  // closer than that: the tip at x = 8 is out
        {{0, 0, 8, 20}, 2},         // exactly on the upper bound is out, and t = 1 gives no cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipToRect(triangle, c.rect).size(), c.points) << c.rect.x << " " << c.rect.width;
    }
}

} // namespace
