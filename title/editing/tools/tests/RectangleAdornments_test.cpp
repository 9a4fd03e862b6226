// Rectangle adornments: the three-line frames and fills of centred squares pixel by pixel, the extent
// of a frame without fill, degenerate heights, and a handle copied into an empty overlay.
#include "title/editing/tools/RectangleAdornments.h"

#include <gtest/gtest.h>

#include "title/editing/tools/tests/AdornmentManagerFixture.h"
#include "title/framework/WritableStructures.h"

namespace {

using Lumaret::Implementation::BasicRectangle;
using Lumaret::Implementation::PrettyCenteredRectangle;
using Lumaret::Implementation::Rect;
using tools_tests::RecordingOwner;

// No colour expected in these tests has this value, so a pixel that still holds it was never
// written. A pixel that was written as transparent holds 0 and can be told apart from it.
constexpr uint32_t kFrameSentinel = 0x12345678u;
// "spline control points": colour 255, 255, 255, 32; inner 0, 0, 0, 255; outer 255, 255, 255, 96.
constexpr uint32_t kOuter = 0x60FFFFFFu, kInner = 0xFF000000u, kFill = 0x20FFFFFFu;
const char* const kHandlePath[] = {"spline control points"};

// Rows y0 to y1 - 1, columns x0 to x1 - 1 of the adornment, each row one span into a sentinel row.
std::vector<std::vector<uint32_t>> Paint(Lumaret::Implementation::AdornmentInterface& a, int32_t x0,
                                         int32_t x1, int32_t y0, int32_t y1) {
    // Row i of the result is display line y0 + i, and column j is display column x0 + j.
    // Expectations therefore use indices relative to the painted window, not display coordinates.
    std::vector<std::vector<uint32_t>> rows;
    for (int32_t y = y0; y < y1; ++y) {
        std::vector<uint32_t> row(static_cast<size_t>(x1 - x0), kFrameSentinel);
        a.DrawSpan(row.data(), x0, x1 - x0, y);
        rows.push_back(row);
    }
    return rows;
}

// The environment is started once for the suite, while googletest builds a new fixture object per
// test. The owner's list of marks therefore starts afresh in every test.
class RectangleAdornmentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tools_tests::StartEnvironment(); }
    RecordingOwner owner;
};

TEST_F(RectangleAdornmentsTest, HalfSizeThreeIsSevenPixelsOfOuterInnerOuterRingsAroundOneFillPixel) {
    PrettyCenteredRectangle handle(std::begin(kHandlePath), std::end(kHandlePath));
    handle.Attach(&owner, 1, 1);
    handle.SetCentre({10, 10});
    handle.SetHalfSize(3);
    handle.Update();
    // The left edge is 10 - 3 = 7 and the width 2 * 3 = 6. Both edges are painted, so columns 7 to
    // 13 are covered: seven pixels for a width of 6.
    EXPECT_TRUE(handle.DisplayRect() == (Rect{7, 7, 6, 6}));
    const uint32_t O = kOuter, I = kInner, F = kFill, S = kFrameSentinel;
    // Nine columns, 6 to 14, are painted, so the first and last column of every row must keep the
    // sentinel. Along the middle row the order from column 7 is outer, inner, outer, then the fill
    // at column 10, and the same mirrored.
    const std::vector<std::vector<uint32_t>> expected{
        {S, O, O, O, O, O, O, O, S}, {S, O, I, I, I, I, I, O, S}, {S, O, I, O, O, O, I, O, S},
        {S, O, I, O, F, O, I, O, S}, {S, O, I, O, O, O, I, O, S}, {S, O, I, I, I, I, I, O, S},
        {S, O, O, O, O, O, O, O, S}};
    EXPECT_EQ(Paint(handle, 6, 15, 7, 14), expected);
    // Rows 6 and 14 are the direct neighbours of the square's rows 7 to 13, so a frame one row too
    // tall in either direction fails here.
    EXPECT_EQ(Paint(handle, 6, 15, 6, 7)[0], std::vector<uint32_t>(9, S));
    EXPECT_EQ(Paint(handle, 6, 15, 14, 15)[0], std::vector<uint32_t>(9, S));
}

TEST_F(RectangleAdornmentsTest, HalfSizeFourIsNineByNineWithAThreeByThreeFill) {
    PrettyCenteredRectangle handle(std::begin(kHandlePath), std::end(kHandlePath));
    handle.SetHalfSize(4);
    handle.SetCentre({20, 30}); // no owner: display point = layout point
    handle.Update();
    EXPECT_TRUE(handle.DisplayRect() == (Rect{16, 26, 8, 8}));
    // With its fill the extent is the whole square, inclusive edges.
    std::vector<Rect> extent;
    handle.Show();
    EXPECT_TRUE(handle.AddDisplayExtent(extent));
    // The display rectangle is 8 wide, but its edge pixels at 16 and 24 both belong to the square.
    // The area reported is therefore 9 by 9.
    EXPECT_EQ(extent, (std::vector<Rect>{{16, 26, 9, 9}}));
    const auto rows = Paint(handle, 16, 25, 26, 35);
    int fills = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == kFill) {
                ++fills;
                // Nine pixels less three lines on either side leave three. Indices 3 to 5 are
                // display columns 19 to 21 and rows 29 to 31. This bound and the count of nine
                // below together prove that the fill is complete and nowhere else.
                EXPECT_TRUE(x >= 3 && x <= 5 && y >= 3 && y <= 5) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(fills, 9);
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], std::vector<uint32_t>(9, kOuter));
}

TEST_F(RectangleAdornmentsTest, TransparentFillReportsFourStripsThreePixelsDeep) {
    const char* const path[] = {"safe title area"}; // only its inner colour is visible; off by default
    Lumaret::Structure* style = tools_tests::PreferenceStructure({"safe title area"});
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(style->SetBoolean("on", true), 0);
    BasicRectangle frame(std::begin(path), std::end(path));
    frame.Attach(&owner, 2, 1);
    frame.Update();
    frame.Show();
    // The left edge 10.5 lands on 10 and the right edge 10.5 + 19.2 = 29.7 on 30, which makes the
    // pixel width 20. No second Update follows: reading the display rectangle is enough to get the
    // new geometry.
    frame.SetLayoutRect({10.5, 10, 19.2, 20});
    EXPECT_TRUE(frame.DisplayRect() == (Rect{10, 10, 20, 20}));
    EXPECT_EQ(frame.GeometryState(), 3);
    std::vector<Rect> extent;
    EXPECT_TRUE(frame.AddDisplayExtent(extent));
    // The square covers pixels 10 to 30. The top strip takes rows 10 to 12, the bottom one rows 28
    // to 30, and the side strips the rows between, 13 to 27. As 3 + 15 + 3 = 21, the strips cover
    // the full height without overlapping.
    EXPECT_EQ(extent,
              (std::vector<Rect>{{10, 10, 21, 3}, {10, 28, 21, 3}, {10, 13, 3, 15}, {28, 13, 3, 15}}));
    // The inside is left untouched: no fill is painted.
    const auto middle = Paint(frame, 10, 31, 20, 21)[0];
    // Index 3 is column 13 and index 17 is column 27, the first and last columns between the side
    // strips.
    EXPECT_EQ(middle[3], kFrameSentinel);
    EXPECT_EQ(middle[17], kFrameSentinel);
    EXPECT_EQ(middle[1], 0x7E70FF70u);
    EXPECT_EQ(middle[0], 0u) << "the transparent outer colour is still written";
    // The style was switched on for this test alone, so it goes back to off before the reference
    // is given up.
    EXPECT_EQ(style->SetBoolean("on", false), 0);
    style->Release();
    tools_tests::FlushTasks();
}

TEST_F(RectangleAdornmentsTest, TwoPixelsHighDrawsOnlyItsOuterRowsAndAnEmptyOneReportsNothing) {
    BasicRectangle frame(std::begin(kHandlePath), std::end(kHandlePath));
    frame.Update();
    frame.Show();
    // A height of 1 covers rows 5 and 6, both of them edge rows. Neither has room for the inner
    // line, so the outer colour runs across all eleven columns, 5 to 15.
    frame.SetLayoutRect({5, 5, 10, 1});
    const auto rows = Paint(frame, 4, 17, 4, 8);
    const uint32_t S = kFrameSentinel, O = kOuter;
    const std::vector<uint32_t> outerRow{S, O, O, O, O, O, O, O, O, O, O, O, S};
    EXPECT_EQ(rows, (std::vector<std::vector<uint32_t>>{std::vector<uint32_t>(13, S), outerRow, outerRow,
                                                        std::vector<uint32_t>(13, S)}));
    std::vector<Rect> extent;
    // With a height of 0 the call still returns true but adds no rectangle. Callers have to look
    // at the list, not at the result, to learn whether there is something to draw.
    frame.SetLayoutRect({5, 5, 10, 0});
    EXPECT_TRUE(frame.AddDisplayExtent(extent));
    EXPECT_TRUE(extent.empty());
    // Coordinates that are not finite or far beyond 32-bit pixels draw nothing.
    for (const Rect& bad : {Rect{std::nan(""), 5, 10, 10}, Rect{1e300, 5, 10, 10}}) {
        // Converting such a double to a 32-bit integer is undefined in C++, so these values have
        // to be caught before the conversion. The same list is passed on every round and must stay
        // empty throughout.
        frame.SetLayoutRect(bad);
        EXPECT_EQ(Paint(frame, 4, 17, 5, 6)[0], std::vector<uint32_t>(13, S));
        EXPECT_TRUE(frame.AddDisplayExtent(extent));
        EXPECT_TRUE(extent.empty());
    }
}

TEST_F(RectangleAdornmentsTest, ChangesMarkDirtyOnlyWhenSomethingChanged) {
    PrettyCenteredRectangle handle(std::begin(kHandlePath), std::end(kHandlePath));
    handle.Attach(&owner, 5, 1);
    handle.SetCentre({10, 10});
    handle.SetHalfSize(3);
    EXPECT_EQ(owner.marked.size(), 2u);
    // Half a millionth of a unit does not count as a move, and the half size is the one already
    // set, so the count of marks stays at two.
    handle.SetCentre({10 + 5e-7, 10});
    handle.SetHalfSize(3);
    EXPECT_EQ(owner.marked.size(), 2u);
    // A new scale rebuilds the square at the same pixel size around the converted centre.
    handle.Update();
    // The owner converts the coordinates and the handle keeps its own scale, so both have to be
    // changed. The centre 10 becomes 20 in pixels, and 20 - 3 = 17 is the new left edge.
    owner.scale = 2;
    handle.SetScale(2, 2);
    EXPECT_EQ(handle.GeometryState(), 0);
    handle.Update();
    EXPECT_TRUE(handle.DisplayRect() == (Rect{17, 17, 6, 6}));
    EXPECT_EQ(handle.GeometryState(), 3);
    // The pixel size is fixed, so the layout rectangle shrinks as the scale grows: 17 / 2 = 8.5
    // for the edge and 6 / 2 = 3 for the size.
    EXPECT_TRUE(handle.LayoutRect() == (Rect{8.5, 8.5, 3, 3}));
}

using RectangleOverlayTest = tools_tests::AdornmentManagerFixture;

// Copied into an empty overlay: the frame's colours land exactly, written rather than blended.
TEST_F(RectangleOverlayTest, AHandleIsCopiedIntoTheOverlayWithItsOwnColours) {
    overlay->Fill(0);
    Attach();
    PrettyCenteredRectangle handle(std::begin(kHandlePath), std::end(kHandlePath));
    handle.SetCentre({50, 40});
    handle.SetHalfSize(3);
    handle.Show();
    manager->AddAdornment(&handle, 3);
    manager->Draw();
    // The square spans columns 47 to 53 and rows 37 to 43. The first four checks step along its
    // diagonal from the corner to the centre, through outer, inner, outer and fill. The last two
    // look one pixel beyond its right and left edges.
    EXPECT_EQ(overlay->At(47, 37), kOuter);
    EXPECT_EQ(overlay->At(48, 38), kInner);
    EXPECT_EQ(overlay->At(49, 39), kOuter);
    EXPECT_EQ(overlay->At(50, 40), kFill);
    EXPECT_EQ(overlay->At(53, 43), kOuter);
    EXPECT_EQ(overlay->At(54, 43), 0u);
    EXPECT_EQ(overlay->At(46, 40), 0u);
    // The manager was given the address of a local object, which is destroyed before the fixture
    // is torn down. It has to be taken out before the test returns.
    manager->RemoveAdornment(handle.GetHandle());
}

} // namespace
