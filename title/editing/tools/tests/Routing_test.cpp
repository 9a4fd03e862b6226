// Routing of a press: "Select-Move" over nothing, an unselected object, a selected object, a resize
// and a rotation handle under every modifier combination; the same from a tool that routes there with
// Ctrl; and the Bezier router over the points and the curve of a selected spline.
#include <gtest/gtest.h>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

// The scene is one selected and one unselected rectangle, with points on two handles of the
// selected one. The tests press at fixed places in this scene, so moving a rectangle means
// changing the coordinates in their tables too.
class RoutingTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        selected_ = Rectangle(100, 100, 100, 40);
        other_ = Rectangle(400, 300, 100, 40);
        SelectOnly({selected_});
        // The handle points are looked up after the object has been selected. They remain usable
        // because PressedId restores that same selection before every press.
        ASSERT_TRUE(HandlePoint(14, &resize_[0], &resize_[1]));
        ASSERT_TRUE(HandlePoint(24, &rotation_[0], &rotation_[1]));
    }

    // The id that takes a press at the point with these keys; the gesture is then cancelled and the
    // selection put back.
    ToolId PressedId(double x, double y, std::set<int32_t> keys) {
        SelectOnly({selected_});
        Press(x, y, std::move(keys));
        // The id is read before the cancel, which ends the capture. If no tool took the press the
        // result is -1, which matches none of the expected ids.
        const ToolId id = Tools().IsCapturing() ? Tools().CapturedId() : -1;
        // Key 27 is Escape. The host must report it as handled, otherwise the gesture could still
        // be running when the next press arrives.
        EXPECT_TRUE(host_->KeyDown(27));
        return id;
    }

    uint16_t selected_ = 0, other_ = 0;
    double resize_[2] = {}, rotation_[2] = {};
};

TEST_F(RoutingTest, SelectMoveTurnsPlaceAndModifiersIntoOneTool) {
    // The position in this list is also the index into the ids of every row below. A set added or
    // moved here needs the same change in all the rows.
    const std::vector<std::set<int32_t>> modifiers = {
        {}, {kShift}, {kCtrl}, {kAlt}, {kAlt, kShift}, {kCtrl, kAlt}, {kCtrl, kAlt, kShift}};
    const struct {
        const char* place;
        double x, y;
        std::vector<ToolId> ids; // one per modifier set above
    } rows[] = {
        {"nothing", 650, 60, {2, 5, 2, 2, 204, 2, 205}},
        {"unselected object", 450, 320, {200, 200, 200, 206, 204, 200, 205}},
        {"selected object", 150, 120, {200, 3, 200, 206, 204, 200, 205}},
        {"resize handle", resize_[0], resize_[1], {310, 310, 310, 310, 310, 310, 310}},
        {"rotation handle", rotation_[0], rotation_[1], {311, 311, 311, 311, 311, 311, 311}},
    };
    // Over a handle the place alone decides, so those rows repeat one id. Elsewhere the keys
    // matter, and so does the selection: Shift gives 200 on the unselected object but 3 on the
    // selected one.
    for (const auto& row : rows)
        for (size_t m = 0; m < modifiers.size(); ++m)
            EXPECT_EQ(PressedId(row.x, row.y, modifiers[m]), row.ids[m])
                << row.place << ", modifier set " << m;
}

// In the table above, Ctrl+Alt on this object gives 200, the same as no keys, while Alt alone
// gives 206. Here Ctrl has already been used to reach Select-Move, so what remains counts as Alt.
// Ctrl+Alt+Shift becomes Alt+Shift in the same way.
TEST_F(RoutingTest, FromAToolThatRoutesHereWithCtrlCtrlAltActsAsAlt) {
    for (ToolId current : {kChangeZOrderTool, kRotateTool}) {
        SetCurrentTool(current);
        EXPECT_EQ(PressedId(450, 320, {kCtrl, kAlt}), kDuplicateMoveTool) << current;
        EXPECT_EQ(PressedId(450, 320, {kCtrl, kAlt, kShift}), kRotateTool) << current;
        EXPECT_EQ(PressedId(450, 320, {kCtrl}), kMoveTool) << current << ": Ctrl alone reaches Select-Move";
        EXPECT_EQ(PressedId(450, 320, {}), current) << "without Ctrl the tool keeps the press";
        // A handle still wins over the modifiers when the press arrives by way of another tool.
        EXPECT_EQ(PressedId(resize_[0], resize_[1], {kCtrl, kAlt, kShift}), kMoveControlPointTool);
    }
}

TEST_F(RoutingTest, DuplicateOverEmptySpaceRoutesToSelectAndDuplicatesNothing) {
    SetCurrentTool(kDuplicateMoveTool);
    EXPECT_EQ(PressedId(650, 60, {}), kSelectBoxTool);
    std::vector<uint16_t> all;
    state_->GetObjectsInLayer(0, &all);
    // The two objects are those of SetUp. They are counted after the press was cancelled, so this
    // is the state the whole gesture leaves behind.
    EXPECT_EQ(all.size(), 2u) << "no copy made";
    EXPECT_EQ(PressedId(450, 320, {}), kDuplicateMoveTool);
}

class BezierRoutingTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        spline_ = Spline(300, 200, 4);
        SelectOnly({spline_});
    }
    // The id where routing from the Bezier router ends for a press at the point.
    ToolId Routed(double x, double y, bool ctrl, bool shift, bool alt) {
        // Only the position is filled in, as the modifiers are passed separately. They go in by
        // address, so routing may change them; being copies, they leave the caller's values alone.
        // No press is sent, so no gesture needs cancelling afterwards.
        Lumaret::PointerEvent event;
        event.x = x;
        event.y = y;
        ToolId id = 0;
        Tools().RouteEvent(&event, &ctrl, &shift, &alt, host_, kEditBezierTool, &id);
        return id;
    }
    // A point on the curve between control points 1 and 2.
    bool CurvePoint(double* x, double* y) {
        // The loop walks the straight line from (340, 230) to (380, 200) and takes the first place
        // where the hit test answers 4. It starts at t = 0.2, which is (348, 224), and stops by
        // 0.8, to keep clear of the points at both ends.
        for (double t = 0.2; t <= 0.8; t += 0.05) {
            const Point p{340 + 40 * t, 230 - 30 * t};
            int32_t index = 0;
            double parameter = 0;
            if (state_->HitTestControlPoints(p, spline_, {1, 1}, &index, &parameter) == 4) {
                *x = p.x;
                *y = p.y;
                return true;
            }
        }
        return false;
    }
    uint16_t spline_ = 0;
};

TEST_F(BezierRoutingTest, PointsAndCurveOfASelectedSpline) {
    // The same point and key are tried again below once the spline is closed. The state of the
    // spline is then the one difference that turns closing into opening.
    EXPECT_EQ(Routed(300, 200, true, false, false), kCloseSplineTool) << "Ctrl on the first point, open";
    EXPECT_EQ(Routed(340, 230, false, true, false), kDeleteControlPointTool) << "Shift on a point";
    EXPECT_EQ(Routed(340, 230, false, false, true), kStartSplineExtensionTool)
        << "Alt on a point: Restart Extension, which hands a point on to the extension";
    EXPECT_EQ(Routed(340, 230, false, false, false), kMoveSplinePointTool) << "a selected part, no keys";
    double x = 0, y = 0;
    ASSERT_TRUE(CurvePoint(&x, &y));
    EXPECT_EQ(Routed(x, y, false, true, false), kInsertControlPointTool) << "Shift on the curve";
    EXPECT_EQ(Routed(x, y, false, false, false), kMoveSplinePointTool);
    EXPECT_EQ(Routed(650, 60, false, false, false), kSelectBoxTool) << "over nothing: Select";

    restrel::GraphicPrimitiveData closed{12, 1, 17};
    ASSERT_NE(LDSetGraphicPrimitive(doc_, spline_, &closed), 0);
    EXPECT_EQ(Routed(300, 200, true, false, false), kOpenSplineTool) << "Ctrl on the first point, closed";

    const uint16_t unselected = Spline(300, 350, 3);
    // The press is on the first point with Ctrl, which would close a selected open spline. The id
    // stays the one routing started from, so the router does not pass the press on.
    EXPECT_EQ(Routed(300, 350, true, false, false), kEditBezierTool)
        << "an unselected spline keeps the press";
    EXPECT_NE(unselected, 0);
}

} // namespace
} // namespace tools_tests
