// The move and rotate tools' reading half: the Shift-move snapped to 45 degrees in square pixels with
// its length kept (screen aspect 1 and 2), what a press on an object records, and the rotation's base
// angle and turn.
#include "title/editing/tools/MoveTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class MoveToolsTest : public ToolFixture {
protected:
    MoveTool* Mover() { return dynamic_cast<MoveTool*>(Tools().FindTool(kMoveTool)); }
    Rotate* Rotator() { return dynamic_cast<Rotate*>(Tools().FindTool(kRotateTool)); }
    // The offset of a Shift-drag from the press by a vector at the angle (square pixels) and length.
    Point SnappedOffset(double degrees, double length) {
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
    void SetUp() override { Open(2.0); }
};

TEST_F(WideMoveToolsTest, SnappingMeasuresInSquarePixels) {
    ASSERT_EQ(state_->GetScreenAspect(), 2.0);
    Rectangle(100, 100, 40, 40);
    Press(120, 120);
    ASSERT_EQ(Tools().CapturedId(), kMoveTool);
    const double r = 60 / std::sqrt(2.0);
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
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, false), 10, 1e-6);
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, true), 15, 1e-6);
    event.y = centre.y + 100 * std::sin(radians);
    EXPECT_NEAR(Rotator()->TurnFor(state_, &event, true), -30, 1e-6) << "30 - 10 = 20 snaps to 0";
    Release(centre.x + 100, centre.y);
}

} // namespace
} // namespace tools_tests
