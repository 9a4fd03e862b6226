// The move and rotate tools' reading half: the Shift-move snapped to 45 degrees in square pixels with
// its length kept (screen aspect 1 and 2), what a press on an object records, and the rotation's base
// angle and turn.
#include "title/editing/tools/MoveTools.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

// Drives the move, rotate, handle and duplicate tools with simulated pointer input and checks both
// the numbers they compute and the places and angles that end up in the document. Press lets a
// tool capture the pointer and record the selection, drags are measured from that press, and
// Release ends the gesture. The first tests question the captured tool directly between press and
// release; the later ones send real drags and read the document back.
class MoveToolsTest : public ToolFixture {
protected:
    MoveTool* Mover() { return dynamic_cast<MoveTool*>(Tools().FindTool(kMoveTool)); }
    Rotate* Rotator() { return dynamic_cast<Rotate*>(Tools().FindTool(kRotateTool)); }
    // The offset of a Shift-drag from the press by a vector at the angle (square pixels) and length.
    Point SnappedOffset(double degrees, double length) {
        // The 120s are the press point of the calling tests, so another press point would falsify
        // the vector. Only x is multiplied by the aspect: at aspect 2, length 60 at 30 degrees
        // becomes (103.9, 30) in layout units.
        const double aspect = state_->GetScreenAspect();
        const double radians = degrees * 3.14159 / 180;
        Lumaret::PointerEvent event;
        event.x = 120 + length * std::cos(radians) * aspect;
        event.y = 120 + length * std::sin(radians);
        return Mover()->DragOffset(state_, &event, true);
    }
};

TEST_F(MoveToolsTest, APressOnAnUnselectedObjectSelectsItAndRecordsItsPlace) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(300, 100, 40, 40);
    SelectOnly({b});
    // The point lies inside a, which is not selected, so the plain press must replace b by a
    // before the record is taken.
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kMoveTool);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a});
    ASSERT_EQ(Mover()->Records().size(), 1u);
    EXPECT_EQ(Mover()->Records()[0].id, a);
    Point position;
    ASSERT_TRUE(state_->GetObjectPosition(a, &position));
    EXPECT_EQ(Mover()->Records()[0].position, position);
    Release(120, 120);

    Press(320, 120, {kShift});
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b})) << "Shift adds the object";
    EXPECT_EQ(Mover()->Records().size(), 2u);
    Release(320, 120, {kShift});
}

TEST_F(MoveToolsTest, AShiftMoveSnapsToFortyFiveDegreesAndKeepsItsLength) {
    Rectangle(100, 100, 40, 40);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kMoveTool);
    // 30 degrees is past the 22.5 midpoint and snaps to 45, where length 60 gives 42.43 on both
    // axes. 20 degrees falls back to 0 and keeps the full 60 along x.
    const double r = 60 / std::sqrt(2.0);
    const Point at30 = SnappedOffset(30, 60);
    EXPECT_NEAR(at30.x, r, 1e-3);
    EXPECT_NEAR(at30.y, r, 1e-3);
    const Point at20 = SnappedOffset(20, 60);
    EXPECT_NEAR(at20.x, 60, 1e-3);
    EXPECT_NEAR(at20.y, 0, 1e-3);
    Lumaret::PointerEvent plain;
    plain.x = 150;
    plain.y = 137;
    const Point free = Mover()->DragOffset(state_, &plain, false);
    EXPECT_EQ(free, (Point{30, 17})) << "without Shift the vector is the pointer's";
    Release(120, 120);
}

class WideMoveToolsTest : public MoveToolsTest {
protected:
    // The inherited SetUp is not called, so Open alone has to prepare everything the test uses.
    void SetUp() override { Open(2.0); }
};

TEST_F(WideMoveToolsTest, SnappingMeasuresInSquarePixels) {
    ASSERT_EQ(state_->GetScreenAspect(), 2.0);
    Rectangle(100, 100, 40, 40);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kMoveTool);
    const double r = 60 / std::sqrt(2.0);
    // The event's offset (103.9, 30) is (51.96, 30) in square pixels, 30 degrees, and snaps to 45.
    // Measured in layout units it would be about 16 degrees and would wrongly snap to 0.
    const Point at30 = SnappedOffset(30, 60);
    EXPECT_NEAR(at30.x, 2 * r, 1e-3) << "45 degrees in square pixels is twice as wide in layout units";
    EXPECT_NEAR(at30.y, r, 1e-3);
    const Point at20 = SnappedOffset(20, 60);
    EXPECT_NEAR(at20.x, 120, 1e-3);
    EXPECT_NEAR(at20.y, 0, 1e-3);
    Release(120, 120);
}

TEST_F(MoveToolsTest, RotationStartsFromTheCommonAngleOrZero) {
    const uint16_t a = Rectangle(100, 100, 100, 40);
    const uint16_t b = Rectangle(300, 100, 100, 40);
    ASSERT_NE(LDSetObjectRotation(doc_, a, 30), 0);
    SetCurrentTool(kRotateTool);
    SelectOnly({a});
    Press(150, 120);
    ASSERT_EQ(Tools().CapturedId(), kRotateTool);
    EXPECT_NEAR(Rotator()->BaseAngle(), 30, 1e-9);
    Point centre;
    ASSERT_TRUE(state_->GetObjectCenter(a, &centre));
    EXPECT_EQ(Rotator()->Pivot(), centre) << "one object turns about its own centre";
    Release(150, 120);

    // The first press was released without moving, so a is still at 30 while b is at 0.
    SelectOnly({a, b});
    Press(150, 120);
    EXPECT_EQ(Rotator()->BaseAngle(), 0) << "mixed angles start from 0";
    EXPECT_EQ(Rotator()->Records().size(), 2u);
    Release(150, 120);
}

TEST_F(MoveToolsTest, AShiftTurnSnapsTheAbsoluteAngle) {
    const uint16_t a = Rectangle(100, 100, 100, 40);
    ASSERT_NE(LDSetObjectRotation(doc_, a, 30), 0);
    SelectOnly({a});
    SetCurrentTool(kRotateTool);
    Point centre;
    ASSERT_TRUE(state_->GetObjectCenter(a, &centre));
    Press(centre.x + 100, centre.y);
    // 10 degrees counter-clockwise on screen (y down): 30 + 10 = 40, snapped to 45.
    const double radians = 10 * 3.14159 / 180;
    Lumaret::PointerEvent event;
    event.x = centre.x + 100 * std::cos(radians);
    event.y = centre.y - 100 * std::sin(radians);
    // TurnFor returns the change from the base angle, not the new angle: with Shift it is 45 - 30
    // = 15, whereas snapping the turn of 10 itself would give 0. A finer pi in the test would
    // shift the event by about 8e-6 degrees, more than the 1e-6 tolerance allows.
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, false), 10, 1e-6);
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, true), 15, 1e-6);
    event.y = centre.y + 100 * std::sin(radians);
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, true), -30, 1e-6) << "30 - 10 = 20 snaps to 0";
    Release(centre.x + 100, centre.y);
}

} // namespace
} // namespace tools_tests

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class MoveDragsTest : public ToolFixture {
protected:
    Point Position(uint16_t id) {
        // The preset stands out as a place if the query fails. EXPECT is used because ASSERT needs
        // a function that returns void.
        Point p{-1, -1};
        EXPECT_TRUE(state_->GetObjectPosition(id, &p));
        return p;
    }
    double Rotation(uint16_t id) {
        double angle = -1;
        EXPECT_TRUE(state_->GetObjectRotation(id, &angle));
        return angle;
    }
};

TEST_F(MoveDragsTest, AMoveDragCarriesEverySelectedObject) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const uint16_t b = Rectangle(300, 100, 40, 40);
    SelectOnly({a, b});
    const Point pa = Position(a), pb = Position(b);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kMoveTool);
    DragTo(150, 137);
    Release(150, 137);
    EXPECT_EQ(Position(a), (Point{pa.x + 30, pa.y + 17}));
    EXPECT_EQ(Position(b), (Point{pb.x + 30, pb.y + 17}));
    // With Shift the offset keeps to 45 degrees: (60, 10) is nearest the horizontal.
    Press(150, 137);
    // The offset is about 9.5 degrees off the horizontal and snaps to 0 with its length kept, so x
    // grows by hypot(60, 10) = 60.83, slightly more than the pointer's 60, and y not at all.
    DragTo(210, 147, {kShift});
    Release(210, 147, {kShift});
    EXPECT_NEAR(Position(a).x, pa.x + 30 + std::hypot(60.0, 10.0), 1e-6);
    EXPECT_NEAR(Position(a).y, pa.y + 17, 1e-6);
}

TEST_F(MoveDragsTest, ARotationPastAFullTurnIsStoredWithinOneTurn) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    ASSERT_NE(LDSetObjectRotation(doc_, a, 350), 0);
    SelectOnly({a});
    SetCurrentTool(kRotateTool);
    Point centre;
    ASSERT_TRUE(state_->GetObjectCenter(a, &centre));
    Press(centre.x + 100, centre.y);
    // 20 degrees counter-clockwise on screen: 350 + 20 = 370, kept as 10.
    const double radians = 20 * 3.14159 / 180;
    DragTo(centre.x + 100 * std::cos(radians), centre.y - 100 * std::sin(radians));
    EXPECT_NEAR(Rotation(a), 10, 1e-6);
    Point after;
    ASSERT_TRUE(state_->GetObjectCenter(a, &after));
    EXPECT_NEAR(after.x, centre.x, 1e-6) << "one object turns about its own centre";
    EXPECT_NEAR(after.y, centre.y, 1e-6);
    // Clockwise 40 degrees from the press: 350 - 40 = 310.
    DragTo(centre.x + 100 * std::cos(2 * radians), centre.y + 100 * std::sin(2 * radians));
    EXPECT_NEAR(Rotation(a), 310, 1e-6);
    Release(centre.x + 100 * std::cos(2 * radians), centre.y + 100 * std::sin(2 * radians));
    ASSERT_NE(LDSetObjectRotation(doc_, a, 5), 0);
    // A fresh press is needed for the tool to take up the new angle of 5 as its base; 5 - 20 = -15
    // is then stored as 345.
    Press(centre.x + 100, centre.y);
    DragTo(centre.x + 100 * std::cos(radians), centre.y + 100 * std::sin(radians));
    EXPECT_NEAR(Rotation(a), 345, 1e-6) << "below 0 a turn is added";
    Release(centre.x + 100 * std::cos(radians), centre.y + 100 * std::sin(radians));
}

TEST_F(MoveDragsTest, AHandlePressWithoutMovementChangesNothing) {
    const uint16_t a = Rectangle(100, 100, 80, 40);
    SelectOnly({a});
    const std::array<double, 4> before = Box(a);
    double x = 0, y = 0;
    ASSERT_TRUE(HandlePoint(12, &x, &y));
    Press(x, y);
    ASSERT_EQ(Tools().CapturedId(), kMoveControlPointTool);
    Release(x, y);
    const std::array<double, 4> after = Box(a);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
    // A drag of the same handle resizes the object.
    Press(x, y);
    DragTo(x + 30, y + 20);
    Release(x + 30, y + 20);
    const std::array<double, 4> resized = Box(a);
    // The changes of the last two box values are added up, so the check holds whichever of them
    // the handle affects.
    EXPECT_GT(std::fabs(resized[2] - before[2]) + std::fabs(resized[3] - before[3]), 10);
}

TEST_F(MoveDragsTest, DuplicateDragsCopiesAndLeavesTheOriginals) {
    const uint16_t a = Rectangle(100, 100, 40, 40);
    const Point pa = Position(a);
    SetCurrentTool(kDuplicateMoveTool);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kDuplicateMoveTool);
    DragTo(220, 150);
    Release(220, 150);
    const std::vector<uint16_t> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NE(selected[0], a) << "the copy is selected";
    EXPECT_EQ(Position(a), pa);
    EXPECT_EQ(Position(selected[0]), (Point{pa.x + 100, pa.y + 30}));
}

} // namespace
} // namespace tools_tests
