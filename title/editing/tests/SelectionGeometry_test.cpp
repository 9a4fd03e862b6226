// The geometry of objects and of a selection: the point arithmetic, the correction of point-sized
// and line-thin boxes, box intersection and union, the marquee test, the screen aspect conversions
// and the safe area boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "title/editing/NavigationGeometry.h"
#include "title/editing/tests/SelectionTesting.h"

namespace selection_tests {
namespace {

using Lumaret::Box;
using Lumaret::Implementation::Corners;
using Lumaret::Implementation::Point;
namespace geometry = Lumaret::Implementation;

// EXPECT_DOUBLE_EQ allows four units in the last place, enough for the rounding of a few sums and
// products. A NaN in any of the four values fails, as it equals nothing.
void ExpectBox(const Box& got, const Box& wanted) {
    EXPECT_DOUBLE_EQ(got.x, wanted.x);
    EXPECT_DOUBLE_EQ(got.y, wanted.y);
    EXPECT_DOUBLE_EQ(got.width, wanted.width);
    EXPECT_DOUBLE_EQ(got.height, wanted.height);
}

TEST(CornerCorrection, PointAndThinBoxesAsATable) {
    struct Case {
        const char* name;
        Corners corners;
        // The factor takes x into aspect-free units, so it is the reciprocal of the aspect: 0.5
        // stands for aspect 2.
        double factorX;
        Box bounds;
    };
    // A point grows to 8 by 8 around itself, so 10 - 4 gives 6. At factor 0.5 the 8 units are 8 /
    // 0.5 = 16 wide, and x starts at 10 - 8 = 2. The vertical line gets 2.5 on either side, while
    // the horizontal one keeps its height of 0.
    const Case cases[] = {
        {"a point box: 8 by 8 in aspect-free units",
         {{{10, 10}, {10, 10}, {10, 10}, {10, 10}}},
         1,
         {6, 6, 8, 8}},
        {"the same point at aspect 2: 16 wide",
         {{{10, 10}, {10, 10}, {10, 10}, {10, 10}}},
         0.5,
         {2, 6, 16, 8}},
        {"a vertical line: a band 5 wide", {{{0, 0}, {0, 0}, {0, 100}, {0, 100}}}, 1, {-2.5, 0, 5, 100}},
        {"a horizontal line is left thin", {{{0, 0}, {100, 0}, {100, 0}, {0, 0}}}, 1, {0, 0, 100, 0}},
        {"a diagonal of exactly 1 is no point", {{{0, 0}, {1, 0}, {1, 0}, {0, 0}}}, 1, {0, 0, 1, 0}},
        {"an ordinary box is untouched", {{{0, 0}, {50, 0}, {50, 20}, {0, 20}}}, 0.5, {0, 0, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NormalizeCorners changes the corners in place, so it works on a copy of the constant
        // row.
        Corners corners = c.corners;
        geometry::NormalizeCorners(&corners, c.factorX, 1);
        ExpectBox(geometry::BoundsOfPoints(corners.data(), corners.data() + 4), c.bounds);
    }
    // The band's corners, in order.
    Corners line{{{0, 0}, {0, 0}, {0, 100}, {0, 100}}};
    // The corners run round the box: top left, top right, bottom right, bottom left. Each
    // coinciding pair is spread to -2.5 and 2.5. The bounds alone would not show two corners that
    // changed places.
    geometry::NormalizeCorners(&line, 1, 1);
    EXPECT_EQ(line, (Corners{{{-2.5, 0}, {2.5, 0}, {2.5, 100}, {-2.5, 100}}}));
    // A vector of length 0 has no direction to keep, so the result points along x instead of
    // coming from a division by 0.
    EXPECT_EQ(geometry::PointWithLength({0, 0}, 2.5), (Point{2.5, 0}));
}

TEST(BoxArithmetic, ContainmentUnionIntersectionAndRatio) {
    const Box r{0, 0, 100, 50};
    // The left edge belongs to the box, with a small allowance: -1e-7 is still inside and -2e-6 is
    // not. The right edge does not belong to it, so x = 100 is outside a box 100 wide.
    EXPECT_TRUE(geometry::BoundsContainPoint(r, {-1e-7, 10})); // just left of the left edge
    EXPECT_FALSE(geometry::BoundsContainPoint(r, {100, 10}));  // on the right edge
    EXPECT_FALSE(geometry::BoundsContainPoint(r, {-2e-6, 10}));
    // A box without width counts as empty in a union, wherever it lies: the other box comes back
    // unchanged from either side. Of two empty boxes the second is returned.
    const Box thin{5, 5, 0, 20};
    const Box other{10, 10, 0, 5};
    ExpectBox(geometry::UniteBoxes(thin, r), r);
    ExpectBox(geometry::UniteBoxes(r, thin), r);
    ExpectBox(geometry::UniteBoxes(thin, other), other);
    // The union reaches from 0 to the farther ends, 50 + 100 = 150 and 40 + 20 = 60. The
    // intersection on the next line runs from 50 to 100 across and from 25 to 50 down.
    ExpectBox(geometry::UniteBoxes(r, {50, 40, 100, 20}), {0, 0, 150, 60});
    ExpectBox(geometry::IntersectBoxes(r, {50, 25, 100, 100}), {50, 25, 50, 25});
    ExpectBox(geometry::IntersectBoxes(r, {100, 0, 10, 10}), {}); // touches along an edge
    ExpectBox(geometry::IntersectBoxes(r, thin), {});
    // The first area is divided by the second, 2000 / 10000 = 0.2. A second box without area gives
    // 0 instead of an infinite ratio.
    EXPECT_DOUBLE_EQ(geometry::AreaRatio({0, 0, 20, 100}, {0, 0, 100, 100}), 0.2);
    EXPECT_EQ(geometry::AreaRatio(r, {0, 0, 0, 10}), 0);
    EXPECT_EQ(geometry::AreaRatio(thin, r), 0);
}

TEST(BoxArithmetic, AThinLineIsTakenInByAnEnd) {
    // The document library keeps a margin around every object, so a zero-height box reaches the
    // marquee only from its own arithmetic.
    const Box line{100, 300, 100, 0};
    struct Case {
        const char* name;
        Box rectangle;
        bool taken;
    };
    // A line has no area of which a share could be inside, so its ends decide. This one runs from
    // 100 to 200: the rectangle from 140 to 160 crosses it but holds neither end, and the one from
    // 180 to 200 has the right end on its excluded edge.
    const Case cases[] = {
        {"left end inside", {90, 290, 20, 20}, true},
        {"right end inside", {190, 290, 20, 20}, true},
        {"through the middle only", {140, 290, 20, 20}, false},
        {"left end 1e-7 right of the rectangle's left edge", {100 + 1e-7, 290, 20, 20}, true},
        {"right end on the rectangle's right edge", {180, 290, 20, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometry::MarqueeTakesIn(line, c.rectangle), c.taken);
    }
}

TEST(SafeAreas, BoxesOfTheFrameInView) {
    // The values are fractions of the frame, the near edges before the far ones: 0.1 gives 72 of
    // 720 and 48 of 480. The height shows the rounding explained below as well, 386 where two
    // margins of 48 would leave 384.
    const double area[4] = {0.1, 0.1, 0.9, 0.9};
    // (1 - 0.9) x 720 in doubles lies just below 72: its floor is 71, so the box is 578 wide.
    ExpectBox(geometry::MakeSafeBox(area, {0, 0}, 720, 480, {0, 0, 720, 480}), {72, 48, 578, 386});
    // A roll: a centre far beyond the end is clamped to the content's bottom edge.
    Point centre{360, 50000};
    geometry::ClampViewCentre(720, 480, {0, 0, 720, 3000}, &centre);
    EXPECT_EQ(centre, (Point{360, 3000}));
    // The lower bounds are applied last and win.
    centre = {-50, 1e9};
    // The content is smaller than the frame here. The upper bound first brings y down to 100, then
    // the lower bound, half the frame's height, raises it to 240; x goes from -50 to half the
    // width, 360.
    geometry::ClampViewCentre(720, 480, {0, 0, 100, 100}, &centre);
    EXPECT_EQ(centre, (Point{360, 240}));
    // A frame that leaves no room: no negative sizes.
    const double wide[4] = {0.9, 0.9, 0.1, 0.1};
    // The near edges at 0.9 lie beyond the far ones at 0.1, so a plain difference would be
    // negative. Both sizes stop at 0.
    const Box none = geometry::MakeSafeBox(wide, {0, 0}, 720, 480, {0, 0, 720, 480});
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

class Geometry : public SelectionFixture {
protected:
    // Makes an object on layer 0 and then sets its width and height one by one. The checks are
    // EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
    uint16_t Graphic(double x, double y, double width, double height) {
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 10);
        EXPECT_NE(LDSetObjectWidth(doc_, id, width), 0);
        EXPECT_NE(LDSetObjectHeight(doc_, id, height), 0);
        return id;
    }
};

TEST_F(Geometry, SafeBoxesOfAStillAndTheContentBox) {
    LDResetLayoutDimensions(doc_, 720, 480, 1.0);
    const double area[4] = {0.1, 0.1, 0.9, 0.9};
    LDSetSafeTitleArea(doc_, area);
    const double action[4] = {0.05, 0.05, 0.95, 0.95};
    LDSetSafeActionArea(doc_, action);
    ExpectBox(selection_.GetContentBox(), {0, 0, 720, 480});
    ExpectBox(selection_.GetSafeTitleBoxAtOrigin(), {72, 48, 578, 386});
    Box actionBox;
    Box titleBox;
    selection_.GetSafeBoxes({0, 0}, &actionBox, &titleBox); // not clamped first: the same here
    ExpectBox(titleBox, {72, 48, 578, 386});
    ExpectBox(actionBox, selection_.GetSafeActionBoxAtOrigin());
    // The action margins are 0.05 against 0.1 for the title, so its box must be the wider one.
    // With the equality above, this also catches the two outputs being exchanged.
    EXPECT_GT(actionBox.width, titleBox.width);
    // Both boxes still hold the values from above. Without a layout the call has to overwrite them
    // with empty boxes, not leave them alone, and the aspect falls back to 1.
    selection_.SetNavigationLayout(nullptr);
    selection_.GetSafeBoxes({0, 0}, &actionBox, &titleBox);
    ExpectBox(actionBox, {});
    ExpectBox(titleBox, {});
    ExpectBox(selection_.GetSafeTitleBox({0, 0}), {});
    ExpectBox(selection_.GetContentBox(), {});
    EXPECT_EQ(selection_.GetScreenAspect(), 1.0);
}

TEST_F(Geometry, RotationAndAspectConversions) {
    const double quarter = std::numbers::pi / 2;
    // A quarter turn takes (1, 0) to (0, 1). The cosine of pi / 2 in doubles is not exactly 0,
    // hence the tolerance.
    Point turned = selection_.RotatePointAbout({1, 0}, {0, 0}, quarter);
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    // An angle this small counts as no rotation: the point comes back exactly, without rounding
    // from a sine and cosine.
    EXPECT_EQ(selection_.RotatePointAbout({3, 4}, {1, 1}, 5e-7), (Point{3, 4}));
    LDSetScreenAspect(doc_, 2);
    // The turn is made in aspect-free units: x = 1 becomes 1 / 2 = 0.5, turns into y = 0.5, and
    // the x of 0 is scaled back. Turning without the conversion would give y = 1.
    turned = selection_.RotatePointAbout({1, 0}, {0, 0}, quarter);
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 0.5, 1e-12);
    EXPECT_EQ(selection_.RemoveScreenAspect({4, 3}), (Point{2, 3}));
    EXPECT_EQ(selection_.ApplyScreenAspect({4, 3}), (Point{8, 3}));
    LDSetScreenAspect(doc_, 0);
    EXPECT_EQ(selection_.RemoveScreenAspect({4, 3}), (Point{4, 3}));
}

TEST_F(Geometry, ObjectAndSelectionBoxes) {
    const uint16_t a = Graphic(100, 100, 100, 100);
    const uint16_t b = Graphic(300, 150, 50, 20);
    Box boxA;
    ASSERT_TRUE(selection_.GetObjectBounds(a, &boxA));
    ExpectBox(boxA, {100, 100, 100, 100});
    Point c0, c1, c3, c2;
    // The outputs come as top left, top right, bottom left, bottom right, so c3 stands before c2.
    // This differs from the order round the box that Corners uses.
    ASSERT_TRUE(selection_.GetObjectCorners(a, &c0, &c1, &c3, &c2));
    EXPECT_EQ(c0, (Point{100, 100}));
    EXPECT_EQ(c1, (Point{200, 100}));
    EXPECT_EQ(c3, (Point{100, 200}));
    EXPECT_EQ(c2, (Point{200, 200}));
    // The output starts with other values to show that they do not enter the union. The objects
    // span 100 to 350 across and 100 to 200 down, which gives 250 by 100.
    Box all{1, 2, 3, 4};
    ASSERT_TRUE(selection_.GetSelectionBounds({a, 999, b}, &all)); // an unknown id adds nothing
    ExpectBox(all, {100, 100, 250, 100});
    Box kept{1, 2, 3, 4};
    EXPECT_FALSE(selection_.GetSelectionBounds({}, &kept));
    ExpectBox(kept, {1, 2, 3, 4});
    EXPECT_FALSE(selection_.GetObjectBounds(999, &kept));

    ASSERT_TRUE(selection_.GetSelectionCorners({a, b}, &c0, &c1, &c3, &c2));
    EXPECT_EQ(c0, (Point{100, 100}));
    EXPECT_EQ(c2, (Point{350, 200}));
    Point untouched{7, 7};
    EXPECT_FALSE(selection_.GetSelectionCorners({}, &untouched, &untouched, &untouched, &untouched));
    EXPECT_FALSE(selection_.GetSelectionCenter({}, &untouched));
    EXPECT_EQ(untouched, (Point{7, 7}));
    Point centre;
    ASSERT_TRUE(selection_.GetSelectionCenter({a, b}, &centre));
    // This is the centre of the common box, 100 + 250 / 2 and 100 + 100 / 2. The mean of the two
    // objects' centres would be (237.5, 155).
    EXPECT_EQ(centre, (Point{225, 150}));

    EXPECT_FALSE(selection_.HaveCommonRotation({}));
    // One object stands at 0 and the other at 90 degrees, and that counts as common: a quarter
    // turn keeps the sides along the same axes. At 30 degrees they no longer line up.
    ASSERT_NE(LDSetObjectRotation(doc_, b, 90), 0);
    EXPECT_TRUE(selection_.HaveCommonRotation({a, b}));
    ASSERT_NE(LDSetObjectRotation(doc_, b, 30), 0);
    EXPECT_FALSE(selection_.HaveCommonRotation({a, b}));

    // A point-sized object: 8 by 8 in aspect-free units, 16 wide at aspect 2.
    const uint16_t dot = Graphic(400, 300, 0, 0);
    Box dotBox;
    ASSERT_TRUE(selection_.GetObjectBounds(dot, &dotBox));
    EXPECT_DOUBLE_EQ(dotBox.width, 8);
    EXPECT_DOUBLE_EQ(dotBox.height, 8);
    LDSetScreenAspect(doc_, 2);
    ASSERT_TRUE(selection_.GetObjectBounds(dot, &dotBox));
    EXPECT_DOUBLE_EQ(dotBox.width, 16);
    EXPECT_DOUBLE_EQ(dotBox.height, 8);
}

TEST_F(Geometry, AnAspectThatCannotDivideLeavesTheCornersFinite) {
    const uint16_t dot = Graphic(400, 300, 0, 0);
    // NaN is unequal to every number, itself included, so a comparison with 0 alone would let it
    // through to the division. Negative zero does compare equal to 0.
    for (const double aspect : {0.0, std::nan(""), -0.0}) {
        SCOPED_TRACE(aspect);
        LDSetScreenAspect(doc_, aspect);
        Box box;
        ASSERT_TRUE(selection_.GetObjectBounds(dot, &box));
        EXPECT_TRUE(std::isfinite(box.x) && std::isfinite(box.width));
        EXPECT_DOUBLE_EQ(box.width, 8); // measured as at aspect 1
        Point p;
        // The position is given even for an empty selection. (4, 4) is a corner of an 8 by 8 box
        // centred on the origin, so the aspect has not stretched it.
        ASSERT_TRUE(selection_.GetSelectionHandlePosition({}, 14, &p));
        EXPECT_EQ(p, (Point{4, 4}));
        EXPECT_EQ(selection_.RemoveScreenAspect({4, 3}), (Point{4, 3}));
    }
}

TEST_F(Geometry, MarqueeTakesInAFifthOfABoxOrAnEndOfALine) {
    const uint16_t a = Graphic(100, 100, 100, 100);
    struct Case {
        const char* name;
        Box rectangle;
        bool taken;
    };
    // The object spans 100 to 200, and these rectangles cover its full height, so the overlap in
    // width is the share: from 180 it is 20 of 100, from 185 it is 15, which is still enough, and
    // from 190 it is 10, which is not.
    const Case boxes[] = {
        {"20 percent inside", {180, 50, 100, 200}, true},  {"10 percent inside", {190, 50, 100, 200}, false},
        {"15 percent exactly", {185, 50, 100, 200}, true}, {"all inside", {0, 0, 500, 500}, true},
        {"beside it", {300, 50, 100, 200}, false},
    };
    for (const Case& c : boxes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection_.IsObjectInBox(a, c.rectangle), c.taken);
    }
    EXPECT_FALSE(selection_.IsObjectInBox(999, {0, 0, 720, 486}));
}

} // namespace
} // namespace selection_tests
