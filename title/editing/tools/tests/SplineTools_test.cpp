// The spline point editing tools through the tool manager: a Shift-drag of a point keeps to eight
// directions in square pixels, double-clicks delete points or insert one on the curve, handles are
// set relative to their point, "Insert Control Point" on an end point pulls its handle and hands over
// to appending, the hover cursors, and presses that hit nothing change nothing.
#include "title/editing/tools/SplineTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/editing/tools/MoveTools.h"
#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class SplineToolsTest : public ToolFixture {
protected:
    // Three points (100, 100), (140, 130), (180, 100), selected, with "Append Control Point" current as
    // drawing leaves it: presses on its parts go on to the editing tools.
    uint16_t SelectedSpline() {
        const uint16_t id = Spline(100, 100, 3);
        SelectOnly({id});
        SetCurrentTool(kAppendBezierTool);
        return id;
    }
    int32_t Continuity(uint16_t id, int32_t index) {
        int32_t c = -1;
        EXPECT_NE(LDGetControlPointContinuity(doc_, id, uint32_t(index), &c), 0);
        return c;
    }
    // A Shift-drag of point 1 by a vector of the angle (degrees, square pixels) and length; where the
    // point ends up relative to where it was.
    Point ShiftDragPoint1(double degrees, double length) {
        const uint16_t id = SelectedSpline();
        const Point p = Part(id, 1, kPartPoint);
        const double aspect = state_->GetScreenAspect();
        const double radians = degrees * 3.141592653589793 / 180;
        Press(p.x, p.y);
        EXPECT_EQ(Tools().CapturedId(), kMoveSplinePointTool);
        const double x = p.x + length * std::cos(radians) * aspect, y = p.y + length * std::sin(radians);
        DragTo(x, y, {kShift});
        Release(x, y, {kShift});
        const Point q = Part(id, 1, kPartPoint);
        LDDeleteObject(doc_, id);
        return {(q.x - p.x) / aspect, q.y - p.y};
    }
    void ExpectSnapped(double degrees, double snapped) {
        SCOPED_TRACE(degrees);
        const Point moved = ShiftDragPoint1(degrees, 60);
        EXPECT_NEAR(std::hypot(moved.x, moved.y), 60, 1e-3) << "the length is kept";
        EXPECT_NEAR(std::atan2(moved.y, moved.x) * 180 / 3.141592653589793, snapped, 1e-3);
    }
};

TEST_F(SplineToolsTest, AShiftDragOfAPointKeepsToEightDirections) {
    ExpectSnapped(22.4, 0);
    ExpectSnapped(22.6, 45);
    ExpectSnapped(-30, -45);
    ExpectSnapped(100, 90);
    ExpectSnapped(170, 180);
    // An angle of exactly 22.5 rounds down.
    EXPECT_EQ(SnapToOctant(22.5), 0);
    EXPECT_EQ(SnapToOctant(-22.5), -45);
}

class WideSplineToolsTest : public SplineToolsTest {
protected:
    void SetUp() override { Open(2.0); }
};

TEST_F(WideSplineToolsTest, TheDirectionsAreMeasuredInSquarePixels) {
    ASSERT_EQ(state_->GetScreenAspect(), 2.0);
    ExpectSnapped(30, 45);
    ExpectSnapped(-60, -45);
    ExpectSnapped(80, 90);
}

TEST_F(SplineToolsTest, ADoubleClickOnAPointDeletesIt) {
    const uint16_t id = SelectedSpline();
    const Point last = Part(id, 2, kPartPoint);
    DoubleClick(140, 130);
    Release(140, 130);
    ASSERT_EQ(state_->GetControlPointCount(id), 2);
    ExpectAt(Part(id, 1, kPartPoint), last);
}

TEST_F(SplineToolsTest, ADoubleClickOnTheCurveInsertsAPointThatFollowsTheDrag) {
    const uint16_t id = SelectedSpline();
    int32_t index = -1;
    double parameter = 0;
    ASSERT_EQ(state_->HitTestControlPoints(Point{120, 115}, id, Point{1, 1}, &index, &parameter), kPartCurve);
    DoubleClick(120, 115);
    ASSERT_EQ(state_->GetControlPointCount(id), 4);
    uint16_t current = 0;
    int32_t inserted = -1;
    ASSERT_TRUE(state_->GetSelectedControlPoint(&current, &inserted));
    EXPECT_EQ(current, id);
    EXPECT_EQ(inserted, 1);
    DragTo(125, 160);
    Release(125, 160);
    const Point moved = Part(id, 1, kPartPoint);
    EXPECT_NEAR(moved.x, 125, 1e-6);
    EXPECT_NEAR(moved.y, 160, 1e-6);
    ExpectAt(Part(id, 2, kPartPoint), Point{140, 130}); // the next point stays
}

TEST_F(SplineToolsTest, AHandleIsSetRelativeToItsPoint) {
    const uint16_t id = SelectedSpline();
    ASSERT_TRUE(state_->SelectControlPoint(id, 1));
    ASSERT_TRUE(state_->SetControlPointContinuity(id, 1, 0));
    ASSERT_TRUE(state_->SetControlPointPart(id, 1, 0, kPartForward, Point{20, -20}));
    ASSERT_TRUE(state_->SetControlPointPart(id, 1, 0, kPartBackward, Point{-20, -20}));
    const Point p = Part(id, 1, kPartPoint);
    struct Case {
        int32_t part;
        Point handle;
        Point to;
    };
    // Part 2 is the forward handle, part 3 the backward one; each is read back as a vector from the point.
    for (const Case& c :
         {Case{kPartForward, {20, -20}, {175, 90}}, Case{kPartBackward, {-20, -20}, {105, 95}}}) {
        SCOPED_TRACE(c.part);
        int32_t index = -1;
        double t = 0;
        ASSERT_EQ(state_->HitTestControlPoints(Point{p.x + c.handle.x, p.y + c.handle.y}, id, Point{1, 1},
                                               &index, &t),
                  c.part);
        Press(p.x + c.handle.x, p.y + c.handle.y);
        EXPECT_EQ(Tools().CapturedId(), kMoveSplinePointTool);
        DragTo(c.to.x, c.to.y);
        Release(c.to.x, c.to.y);
        const Point h = Part(id, 1, c.part);
        EXPECT_NEAR(h.x, c.to.x - p.x, 1e-6);
        EXPECT_NEAR(h.y, c.to.y - p.y, 1e-6);
        ExpectAt(Part(id, 1, kPartPoint), p); // the point stays
    }
}

TEST_F(SplineToolsTest, InsertOnTheLastPointPullsItsHandleAndHandsOverToAppending) {
    const uint16_t id = SelectedSpline();
    SetCurrentTool(kInsertControlPointTool);
    const Point last = Part(id, 2, kPartPoint);
    Press(last.x, last.y);
    ASSERT_EQ(Tools().CapturedId(), kInsertControlPointTool);
    DragTo(last.x + 30, last.y + 10);
    EXPECT_EQ(GetCurrentTool(), kInsertControlPointTool) << "until the release";
    Release(last.x + 30, last.y + 10);
    EXPECT_EQ(state_->GetControlPointCount(id), 3) << "no point added";
    const Point h = Part(id, 2, kPartForward);
    EXPECT_NEAR(h.x, 30, 1e-6);
    EXPECT_NEAR(h.y, 10, 1e-6);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
}

TEST_F(SplineToolsTest, HoverShowsTheCurrentPointApart) {
    const uint16_t id = SelectedSpline();
    ASSERT_TRUE(state_->SelectControlPoint(id, 1));
    Hover(140, 130);
    EXPECT_EQ(LastCursor(), 0x8026Cu);
    Hover(180, 100);
    EXPECT_EQ(LastCursor(), 620u);
}

TEST_F(SplineToolsTest, RestartExtensionOnEmptySpaceChangesNoPoint) {
    const uint16_t id = SelectedSpline();
    ASSERT_TRUE(state_->SetControlPointContinuity(id, 0, 2));
    SetCurrentTool(kRestartSplineExtensionTool);
    Press(500, 400);
    ASSERT_EQ(Tools().CapturedId(), kRestartSplineExtensionTool);
    DragTo(520, 420);
    Release(520, 420);
    EXPECT_EQ(Continuity(id, 0), 2);
    ExpectAt(Part(id, 0, kPartPoint), Point{100, 100});
}

TEST_F(SplineToolsTest, RestartExtensionFreesTheHandlePressed) {
    const uint16_t id = SelectedSpline();
    ASSERT_TRUE(state_->SelectControlPoint(id, 1));
    ASSERT_TRUE(state_->SetControlPointContinuity(id, 1, 2));
    ASSERT_TRUE(state_->SetControlPointPart(id, 1, 0, kPartForward, Point{20, -20}));
    const Point backward = Part(id, 1, kPartBackward);
    SetCurrentTool(kRestartSplineExtensionTool);
    Press(160, 110);
    ASSERT_EQ(Tools().CapturedId(), kRestartSplineExtensionTool);
    DragTo(170, 140);
    Release(170, 140);
    EXPECT_EQ(Continuity(id, 1), 0);
    ExpectAt(Part(id, 1, kPartForward), Point{30, 10});
    ExpectAt(Part(id, 1, kPartBackward), backward); // the partner stays where it was
}

} // namespace
} // namespace tools_tests

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

TEST_F(SplineToolsTest, AnAspectOfZeroOrNotANumberStillSnapsToFiniteVectors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LDSetScreenAspect(doc_, nan);
    const Point square = SnapVectorToOctant(state_, 60, 10);
    EXPECT_NEAR(square.x, std::hypot(60.0, 10.0), 1e-3) << "not a number counts as square pixels";
    EXPECT_NEAR(square.y, 0, 1e-3);
    LDSetScreenAspect(doc_, 0.0);
    // The division by the aspect is skipped; the way back multiplies by it.
    const Point flat = SnapVectorToOctant(state_, 10, 60);
    EXPECT_EQ(flat.x, 0.0);
    EXPECT_NEAR(flat.y, std::hypot(60.0, 10.0), 1e-3);
    LDSetScreenAspect(doc_, 1.0);
}

TEST_F(SplineToolsTest, PressesFarOutsideTheLayoutChangeNoPoint) {
    const uint16_t id = SelectedSpline();
    for (const double far : {1e7, -1e7}) {
        Press(far, far);
        DragTo(far / 2, -far);
        Release(far / 2, -far);
    }
    // Appending is what the current tool does with an empty place; the points already there stay.
    EXPECT_GE(state_->GetControlPointCount(id), 3);
    ExpectAt(Part(id, 0, kPartPoint), Point{100, 100});
    ExpectAt(Part(id, 1, kPartPoint), Point{140, 130});
}

} // namespace
} // namespace tools_tests
