// Grab handles: the frame test's tolerances as one table, narrow frames, the cursor codes turned by the
// rotation, zero-length path handles, and the handle frame of an object through the flat interface.
#include <gtest/gtest.h>

#include "title/document/model/GrabHandles.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::HitTestFrame;
using restrel::Point2;

constexpr double kTx = 0.5, kTy = 0.25;

TEST(GrabHandles, FrameTolerances) {
    const restrel::HandleFrame frame{0, 0, 100, 80};
    struct Case {
        Point2 p;
        int32_t code;
    };
    const Case cases[] = {
        {{4.9 * kTx, 4.9 * kTy}, 10},
        {{5.0 * kTx, 4.9 * kTy}, 1},
        {{100 - 4.9 * kTx, 80}, 14},
        {{50, 80 + 4.9 * kTy}, 15},
        {{-5.0 * kTx, 20}, 2},
        {{25, -5.0 * kTy}, 0},
        {{100 + 5.0 * kTx, 20}, 2},
        {{25, 80 + 3.9 * kTy}, 2},
        {{50, 40}, 1},
        {{-10 * kTx, -6 * kTy}, 20},
        {{106, 86}, 0},
        {{100 + 11 * kTx, 40}, 23},
        {{100 + 12 * kTx, 40}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestFrame(c.p, frame, 0.0, {50, 40}, 1.0, {kTx, kTy}), c.code) << c.p.x << ", " << c.p.y;
}

TEST(GrabHandles, NarrowFramesWidenExceptForRotationZones) {
    // Two units wide with tx 0.5: widened to 12 tx = 6 for handles, edges and inside.
    const restrel::HandleFrame narrow{50, 0, 52, 80};
    EXPECT_EQ(HitTestFrame({49.5, 20}, narrow, 0.0, {51, 40}, 1.0, {kTx, kTy}), 1);
    EXPECT_EQ(HitTestFrame({48.2, 0.5}, narrow, 0.0, {51, 40}, 1.0, {kTx, kTy}), 10);
    // The zone of the top-left handle stays about the unwidened corner.
    EXPECT_EQ(HitTestFrame({53.5, -2.5}, narrow, 0.0, {51, 40}, 1.0, {kTx, kTy}), 20);
    // Turned a quarter about its centre, the frame's top-left handle is drawn where its bottom-left was.
    const restrel::HandleFrame square{0, 0, 100, 100};
    const int32_t turned = HitTestFrame({0, 100}, square, 90.0, {50, 50}, 1.0, {kTx, kTx});
    EXPECT_EQ(turned, 10);
}

TEST(GrabHandles, CursorsTurnWithTheRotation) {
    using restrel::CursorForHandle;
    EXPECT_EQ(CursorForHandle(10, 30.0, true), 17);
    EXPECT_EQ(CursorForHandle(20, 30.0, true), 27);
    EXPECT_EQ(CursorForHandle(10, 20.0, true), 10);
    EXPECT_EQ(CursorForHandle(13, 20.0, true), 13);
    EXPECT_EQ(CursorForHandle(10, -30.0, true), 11);
    EXPECT_EQ(CursorForHandle(1, 30.0, true), 1);
    // The single-object form gives the same shapes: 13 and 17 are one double arrow.
    EXPECT_EQ(CursorForHandle(10, 30.0, false), 13);
    EXPECT_EQ(CursorForHandle(10, 0.0, false), 14);
    EXPECT_EQ(restrel::MirrorHandle(10, 2), 12);
    EXPECT_EQ(restrel::MirrorHandle(10, 6), 14);
    EXPECT_EQ(restrel::MirrorHandle(11, 2), 11);
    EXPECT_EQ(restrel::HandleAxes(17), 0);
    EXPECT_EQ(restrel::HandleAxes(15), 1);
    EXPECT_EQ(restrel::HandleAxes(1), 2);
}

class GrabHandlesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    LDLayout layout_ = nullptr;
};

TEST_F(GrabHandlesTest, ControlPointsAndZeroLengthHandles) {
    const uint16_t id = LDCreateObject(layout_, 0, 100, 80, 16);
    restrel::GE_RECORD& g = *restrel::LookupGraphicObject(*layout_, id);
    g.controlPoints = {restrel::ControlPoint{{0, 0}, {}, {}, 2},
                       restrel::ControlPoint{{60, 20}, {-10, 0}, {}, 2}};
    restrel::RebuildGraphicPath(g, 1.0);
    const double tol[2] = {0.5, 0.5};
    double anchor[2] = {};
    ASSERT_EQ(LDGetControlPoint(layout_, id, 0, anchor, nullptr, nullptr), 1);
    int32_t index = -1;
    double t = -1;
    const double right[2] = {anchor[0] + 6 * tol[0], anchor[1]},
                 left[2] = {anchor[0] - 6 * tol[0], anchor[1]};
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, anchor, &index, tol, &t), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, right, &index, tol, &t), 2);
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, left, &index, tol, &t), 3);
    double backward[2] = {};
    double second[2] = {};
    ASSERT_EQ(LDGetControlPoint(layout_, id, 1, second, nullptr, backward), 1);
    const double handleEnd[2] = {second[0] + backward[0], second[1] + backward[1]};
    EXPECT_EQ(LDHitTestControlPointsDefault(layout_, id, handleEnd, &index, tol), 3);
    EXPECT_EQ(index, 1);
    double mid[2] = {};
    ASSERT_EQ(LDGetControlPointPart(layout_, id, 1, 4, mid, 0.5), 1);
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, mid, &index, tol, &t), 4);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(t, 0.5, 0.01);
    const double far[2] = {anchor[0] + 30, anchor[1] + 60};
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, far, &index, tol, &t), 0);
    EXPECT_EQ(LDHitTestControlPoints(layout_, id, far, &index, nullptr, &t), 0);
    EXPECT_EQ(LDHitTestControlPoints(layout_, 999, far, &index, tol, &t), 0);
}

TEST_F(GrabHandlesTest, TheHandleFrameOfAGraphic) {
    const uint16_t id = LDCreateObject(layout_, 0, 100, 80, 1);
    restrel::LookupGraphicObject(*layout_, id)->size = {60, 40};
    double box[4] = {};
    ASSERT_EQ(LDGetObjectBounds(layout_, id, box, 0x20D), 1);
    ASSERT_GT(box[2] - box[0], 50.0);
    const double tol[2] = {0.5, 0.5};
    int32_t cursor = -1;
    const double corner[2] = {box[2], box[3]};
    EXPECT_EQ(LDHitTestHandles(layout_, id, corner, &cursor, tol), 14);
    EXPECT_EQ(cursor, 10 + (0 + 14 + 10) % 8);
    EXPECT_EQ(LDGetHandleCursor(layout_, id, 14), cursor);
    EXPECT_EQ(LDGetHandleCursor(layout_, 999, 14), 0);
    EXPECT_EQ(LDHitTestHandles(layout_, id, corner, nullptr, nullptr), 0);
}

} // namespace
