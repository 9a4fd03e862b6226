// Polygon adornments: the rings and extent strips of box bands, rotated and degenerate boxes, the
// cursor's rectangle, the overflow mark's points and pixels, redraw requests, and rebuilds at a new
// scale.
#include "title/editing/tools/PolygonAdornments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "title/editing/tools/tests/AdornmentManagerFixture.h"

namespace {

using Lumaret::Implementation::BoundingBoxAdornment;
using Lumaret::Implementation::CursorAdornment;
using Lumaret::Implementation::LineAdornment;
using Lumaret::Implementation::OverflowAdornment;
using Lumaret::Implementation::Point;
using Lumaret::Implementation::Rect;
using tools_tests::RecordingOwner;

const char* const kBoxPath[] = {"graphic selection box"};
const char* const kCursorPath[] = {"text insert cursor"};

std::vector<Point> Rounded(const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const Point& p : points)
        out.push_back({std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000});
    return out;
}

bool Same(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].x - b[i].x) > 1e-9 || std::fabs(a[i].y - b[i].y) > 1e-9) return false;
    }
    return true;
}

std::string Describe(const std::vector<Point>& points) {
    std::string text;
    for (const Point& p : points) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

class PolygonAdornmentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tools_tests::StartEnvironment(); }
    RecordingOwner owner;
};

TEST_F(PolygonAdornmentsTest, AxisAlignedBoxGivesInnerAndOuterRingsAndFourStrips) {
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.Attach(&owner, 1, 1);
    box.SetCorners({10, 20}, {110, 20}, {10, 70}, {110, 70});
    box.Update();
    const std::vector<Point> expected{{10.8, 20.8}, {10.8, 69.2}, {109.2, 69.2}, {109.2, 20.8}, {10.8, 20.8},
                                      {9.2, 19.2},  {9.2, 70.8},  {110.8, 70.8}, {110.8, 19.2}, {9.2, 19.2}};
    EXPECT_TRUE(Same(Rounded(box.DisplayPoints()), expected)) << Describe(box.DisplayPoints());
    // The outline's bounds plus 1 outside the box shrunk by 1.8 on every side.
    const std::vector<Rect> strips{
        {8.2, 18.2, 103.6, 3.6}, {8.2, 68.2, 103.6, 3.6}, {8.2, 21.8, 3.6, 46.4}, {108.2, 21.8, 3.6, 46.4}};
    ASSERT_EQ(box.ExtentStrips().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Rect& r = box.ExtentStrips()[i];
        EXPECT_NEAR(r.x, strips[i].x, 1e-9) << i;
        EXPECT_NEAR(r.y, strips[i].y, 1e-9) << i;
        EXPECT_NEAR(r.width, strips[i].width, 1e-9) << i;
        EXPECT_NEAR(r.height, strips[i].height, 1e-9) << i;
    }
    box.Show();
    std::vector<Rect> extent;
    EXPECT_TRUE(box.AddDisplayExtent(extent));
    EXPECT_EQ(extent.size(), 4u);
}

TEST_F(PolygonAdornmentsTest, RotatedBoxReportsOneExtentRectangle) {
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.Attach(&owner, 1, 1);
    // The box (10, 20)-(110, 70) turned by 30 degrees about (60, 45).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const auto turn = [&](double x, double y) { // and moved well inside the visible rectangle
        return Point{260 + (x - 60) * c - (y - 45) * s, 245 + (x - 60) * s + (y - 45) * c};
    };
    box.SetCorners(turn(10, 20), turn(110, 20), turn(10, 70), turn(110, 70));
    box.Update();
    box.Show();
    EXPECT_TRUE(box.ExtentStrips().empty());
    EXPECT_EQ(box.DisplayPoints().size(), 10u);
    std::vector<Rect> extent;
    box.AddDisplayExtent(extent);
    ASSERT_EQ(extent.size(), 1u);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Point& p : box.DisplayPoints()) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(extent[0].x, left - 1, 1e-9);
    EXPECT_NEAR(extent[0].y, top - 1, 1e-9);
    EXPECT_NEAR(extent[0].width, right - left + 2, 1e-9);
    EXPECT_NEAR(extent[0].height, bottom - top + 2, 1e-9);
}

TEST_F(PolygonAdornmentsTest, BoxWithoutWidthIsDrawnSixPixelsWideAndOneWithoutHeightNotAtAll) {
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.Attach(&owner, 1, 1);
    // No height: the right edge (top right to bottom right) has no length.
    box.SetCorners({10, 30}, {60, 30}, {10, 30}, {60, 30});
    box.Update();
    EXPECT_TRUE(box.DisplayPoints().empty());
    // A vertical line: bottom left and bottom right coincide, so the box has no width.
    box.SetCorners({50, 10}, {50, 10}, {50, 60}, {50, 60});
    box.Update();
    ASSERT_EQ(box.DisplayPoints().size(), 10u);
    double left = 1e9, right = -1e9;
    for (const Point& p : box.DisplayPoints()) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_NEAR(right - left, 6 + 1.6, 1e-9);
    // Corners that are not finite give no outline.
    box.SetCorners({std::nan(""), 10}, {50, 60}, {50, 10}, {50, 60});
    box.Update();
    EXPECT_TRUE(box.DisplayPoints().empty());
}

TEST_F(PolygonAdornmentsTest, AfterAScaleChangeTheBandIsStillOnePointSixPixels) {
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.Attach(&owner, 1, 1);
    box.SetCorners({10, 20}, {110, 20}, {10, 70}, {110, 70});
    box.Update();
    owner.scale = 2;
    box.SetScale(2, 2);
    EXPECT_EQ(box.GeometryState(), 0);
    box.Update();
    ASSERT_EQ(box.DisplayPoints().size(), 10u);
    EXPECT_TRUE(
        Same(Rounded({box.DisplayPoints()[0], box.DisplayPoints()[5]}), {{20.8, 40.8}, {19.2, 39.2}}));
    EXPECT_EQ(box.GeometryState(), 3);
    EXPECT_NEAR(box.LayoutPoints()[0].x, 10.4, 1e-9);
}

TEST_F(PolygonAdornmentsTest, CursorIsTheRectangleThreePixelsWideShortOfItsEnds) {
    CursorAdornment cursor(std::begin(kCursorPath), std::end(kCursorPath));
    cursor.Attach(&owner, 2, 1);
    cursor.SetEnds({5, 5}, {5, 25});
    cursor.Update();
    EXPECT_TRUE(Same(cursor.DisplayPoints(), {{3.5, 6.5}, {6.5, 6.5}, {6.5, 23.5}, {3.5, 23.5}}))
        << Describe(cursor.DisplayPoints());
    // The same ends again mark nothing.
    const size_t marks = owner.marked.size();
    cursor.SetEnds({5, 5 + 5e-7}, {5, 25});
    EXPECT_EQ(owner.marked.size(), marks);
    cursor.SetEnds({5, 5}, {5, 26});
    EXPECT_EQ(owner.marked.size(), marks + 1);
    // Coinciding ends: invisible.
    cursor.Show();
    cursor.SetEnds({5, 5}, {5, 5});
    cursor.Update();
    EXPECT_FALSE(cursor.IsVisible());
    // The cursor's pixels: columns 4 and 5 full (x 3.5 to 6.5 covers half of 3 and 6).
    cursor.SetEnds({5, 5}, {5, 25});
    cursor.Update();
    std::vector<uint32_t> row(10, 0x11111111u);
    cursor.DrawSpan(row.data(), 0, 10, 15);
    const uint32_t colour = cursor.GetColour("colour");
    EXPECT_EQ(row[3], (colour & 0xFFFFFFu) | (((colour >> 24) * 8 >> 4) << 24));
    EXPECT_EQ(row[4], colour);
    EXPECT_EQ(row[5], colour);
    EXPECT_EQ(row[7], 0x11111111u);
}

TEST_F(PolygonAdornmentsTest, OverflowMarkIsASquareWithAPlusCutOut) {
    const char* const path[] = {"text overflow indicator"};
    OverflowAdornment mark(std::begin(path), std::end(path));
    mark.Attach(&owner, 3, 1);
    mark.SetPosition({20.7, 33.2});
    mark.Update();
    const double l = 20, t = 30;
    const std::vector<Point> expected{{l, t},
                                      {l + 7, t},
                                      {l + 7, t + 7},
                                      {l, t + 7},
                                      {l, t},
                                      {l + 3, t + 3},
                                      {l + 0.6, t + 3},
                                      {l + 0.6, t + 4},
                                      {l + 3, t + 4},
                                      {l + 3, t + 6.4},
                                      {l + 4, t + 6.4},
                                      {l + 4, t + 4},
                                      {l + 6.4, t + 4},
                                      {l + 6.4, t + 3},
                                      {l + 4, t + 3},
                                      {l + 4, t + 0.6},
                                      {l + 3, t + 0.6},
                                      {l + 3, t + 3},
                                      {l, t}};
    EXPECT_TRUE(Same(mark.DisplayPoints(), expected)) << Describe(mark.DisplayPoints());
    // Painted with an opaque colour: the square's corner pixels are full, the plus's arms empty.
    const uint32_t colour = 0xFF00FF00u;
    Lumaret::Implementation::RasteriserState state =
        Lumaret::Implementation::BuildRasteriser(expected.data(), expected.data() + expected.size());
    // The alpha painted at a pixel; pixels left unwritten (full runs of no coverage) count as 0.
    const auto pixel = [&](int32_t x, int32_t y) {
        Lumaret::Implementation::AdvanceToRow(state, y);
        std::vector<uint32_t> row(8, 0x11111111u);
        Lumaret::Implementation::RasteriseSpan(state, row.data(), colour, 20, 28);
        const uint32_t value = row[x - 20];
        return value == 0x11111111u ? 0u : value >> 24;
    };
    EXPECT_EQ(pixel(21, 31), 255u); // inside the square, away from the plus
    EXPECT_EQ(pixel(26, 36), 255u);
    EXPECT_EQ(pixel(23, 31), 0u);   // the plus's vertical arm
    EXPECT_EQ(pixel(21, 33), 0u);   // its horizontal arm
    EXPECT_EQ(pixel(27, 33), 0u);   // right of the square
    EXPECT_EQ(pixel(20, 33), 127u); // the arm starts 0.6 into the square's first column
    EXPECT_EQ(pixel(26, 33), 191u);
}

TEST_F(PolygonAdornmentsTest, BoxClippedAwayByTheVisibleRectangleDrawsNothing) {
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.Attach(&owner, 1, 1);
    owner.visible = {0, 0, 50, 50};
    box.SetCorners({100, 100}, {200, 100}, {100, 200}, {200, 200});
    box.Update();
    EXPECT_TRUE(box.DisplayPoints().empty());
    // Far beyond 32-bit pixels at a high zoom: clipped to the visible rectangle before any row.
    owner.visible = {0, 0, 1000, 1000};
    owner.scale = 1e12;
    box.SetCorners({-1, -1}, {1, -1}, {-1, 1}, {1, 1});
    box.Update();
    for (const Point& p : box.DisplayPoints()) {
        EXPECT_GE(p.x, -1e6);
        EXPECT_LE(p.x, 1e15);
    }
}

using PolygonOverlayTest = tools_tests::AdornmentManagerFixture;

// Through the manager: the cursor's pixels land in the overlay, and the box's inside is not repainted.
TEST_F(PolygonOverlayTest, BandAndCursorPaintOnlyTheirPixels) {
    overlay->Fill(0);
    Attach();
    BoundingBoxAdornment box(std::begin(kBoxPath), std::end(kBoxPath));
    box.SetCorners({10, 20}, {110, 20}, {10, 70}, {110, 70});
    box.Show();
    manager->AddAdornment(&box, 1);
    manager->Draw();
    const uint32_t colour = box.GetColour("colour");
    ASSERT_NE(colour >> 24, 0u);
    // Column 10 spans the band from 9.2 to 10.8: mostly covered; column 60 of row 45 is inside.
    EXPECT_GT(overlay->At(10, 45) >> 24, 0u);
    EXPECT_EQ(overlay->At(60, 45), 0u) << "the box's inside is not repainted";
    // An uncovered pixel of a painted span is written transparent (alpha 0, the colour's channels).
    EXPECT_EQ(overlay->At(8, 45) >> 24, 0u);
    // The damage was the four strips, not the box's inside.
    for (const Rect& r : manager->LastDamage())
        EXPECT_FALSE(r.x < 60 && r.x + r.width > 60 && r.y < 45 && r.y + r.height > 45);
    manager->RemoveAdornment(box.GetHandle());
}

} // namespace
