// Grab handles: the frame test's tolerances as one table, narrow frames, the cursor codes turned by the
// rotation, zero-length path handles, and the handle frame of an object through the flat interface.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "title/document/model/GrabHandles.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/tests/ChainTesting.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::HitTestFrame;
using restrel::Point2;
using restrel::TE_RECORD;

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

// The handle positions of a turned graphic: its corners are those the corner query gives, the middle
// of the top edge lies between two of them, codes without a place stand at the top left, and the frame
// test finds each handle at its place again.
TEST_F(GrabHandlesTest, HandleRectsTurnWithTheObject) {
    const uint16_t id = LDCreateObject(layout_, 0, 100, 80, 1);
    restrel::LookupGraphicObject(*layout_, id)->size = {60, 40};
    ASSERT_EQ(LDSetObjectRotation(layout_, id, 30.0), 1);
    double corners[8] = {}, centre[2] = {};
    ASSERT_EQ(LDGetObjectCorners(layout_, id, corners), 1);
    ASSERT_EQ(LDGetObjectCenter(layout_, id, centre), 1);
    auto rect = [&](int32_t code) {
        double p[2] = {-1, -1};
        EXPECT_EQ(LDGetHandleRect(layout_, id, code, p), 1) << code;
        return std::pair<double, double>{p[0], p[1]};
    };
    const std::pair<int32_t, std::pair<double, double>> expected[] = {
        {10, {corners[0], corners[1]}},
        {12, {corners[2], corners[3]}},
        {14, {corners[4], corners[5]}},
        {16, {corners[6], corners[7]}},
        {11, {(corners[0] + corners[2]) / 2, (corners[1] + corners[3]) / 2}},
        {1, {centre[0], centre[1]}},
        {2, {corners[0], corners[1]}},
        {25, {corners[0], corners[1]}},
        {99, {corners[0], corners[1]}},
    };
    for (const auto& [code, at] : expected) {
        const auto got = rect(code);
        EXPECT_NEAR(got.first, at.first, 1e-9) << code;
        EXPECT_NEAR(got.second, at.second, 1e-9) << code;
    }
    const double tol[2] = {0.5, 0.5};
    for (const int32_t code : {10, 11, 12, 13, 14, 15, 16, 17}) {
        const auto at = rect(code);
        const double p[2] = {at.first, at.second};
        EXPECT_EQ(LDHitTestHandles(layout_, id, p, nullptr, tol), code);
    }
    double p[2] = {};
    EXPECT_EQ(LDGetHandleRect(layout_, id, 14, nullptr), 0);
    EXPECT_EQ(LDGetHandleRect(layout_, 999, 14, p), 0);
}

struct Reports {
    std::vector<std::pair<int32_t, int32_t>> calls; // (report, base id)
    uint16_t refused = 0;
};
void Collect(int32_t report, int32_t base, void* user) {
    static_cast<Reports*>(user)->calls.emplace_back(report, base);
}
uint8_t Refuse(int32_t id, void* user) {
    return id != static_cast<Reports*>(user)->refused;
}

// The walk over every object under a point: the upper group first, each hit reported with what was hit
// (a precise hit inside a filled box, its drawn margin only), none missed, the filter obeyed.
TEST_F(GrabHandlesTest, TheObjectWalkReportsEveryHitTopFirst) {
    const uint16_t lower = LDCreateObject(layout_, 0, 100, 80, 1);
    restrel::LookupGraphicObject(*layout_, lower)->size = {100, 50};
    const uint16_t upper = LDCreateObject(layout_, 0, 150, 100, 1);
    restrel::LookupGraphicObject(*layout_, upper)->size = {100, 50};
    const double tol[2] = {0.1, 0.1};
    Reports r;
    const double both[2] = {175, 120};
    ASSERT_EQ(LDForEachObjectPointAll(layout_, both, &Collect, &r, tol), 1);
    EXPECT_EQ(r.calls, (std::vector<std::pair<int32_t, int32_t>>{{0, upper}, {0, lower}}));
    // Just right of the upper box: inside its drawn margin, outside its handle frame.
    r.calls.clear();
    const double margin[2] = {251.5, 120};
    ASSERT_EQ(LDForEachObjectPointAll(layout_, margin, &Collect, &r, tol), 1);
    EXPECT_EQ(r.calls, (std::vector<std::pair<int32_t, int32_t>>{{3, upper}}));
    r.calls.clear();
    r.refused = upper;
    ASSERT_EQ(LDForEachObjectPoint(layout_, both, &Collect, &Refuse, &r, tol), 1);
    EXPECT_EQ(r.calls, (std::vector<std::pair<int32_t, int32_t>>{{0, lower}}));
    r.calls.clear();
    const double nowhere[2] = {600, 400};
    ASSERT_EQ(LDForEachObjectPointAll(layout_, nowhere, &Collect, &r, tol), 1);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(LDForEachObjectPointAll(layout_, both, &Collect, &r, nullptr), 0);
    EXPECT_EQ(LDForEachObjectPointAll(nullptr, both, &Collect, &r, tol), 0);
}

// A path whose handle reaches far outside what it draws: at the handle's end the walk reports a precise
// hit; beside it, inside the frame of its points alone, it reports nothing.
TEST_F(GrabHandlesTest, AHitThroughTheControlPointsAloneMustBePrecise) {
    const uint16_t id = LDCreateObject(layout_, 0, 100, 80, 16);
    restrel::GE_RECORD& g = *restrel::LookupGraphicObject(*layout_, id);
    g.controlPoints = {restrel::ControlPoint{{0, 0}, {}, {0, -60}, 0},
                       restrel::ControlPoint{{60, 0}, {}, {}, 0}};
    restrel::RebuildGraphicPath(g, 1.0);
    double anchor[2] = {}, forward[2] = {};
    ASSERT_EQ(LDGetControlPoint(layout_, id, 0, anchor, forward, nullptr), 1);
    const double end[2] = {anchor[0] + forward[0], anchor[1] + forward[1]};
    double drawn[4] = {};
    ASSERT_EQ(LDGetObjectBounds(layout_, id, drawn, 0x1E), 1);
    ASSERT_LT(end[1], drawn[1] - 10) << "the handle's end lies well outside the drawn bounds";
    const double tol[2] = {0.5, 0.5};
    Reports r;
    ASSERT_EQ(LDForEachObjectPointAll(layout_, end, &Collect, &r, tol), 1);
    EXPECT_EQ(r.calls, (std::vector<std::pair<int32_t, int32_t>>{{0, id}}));
    r.calls.clear();
    const double beside[2] = {end[0] + 20, end[1] + 2};
    ASSERT_EQ(LDForEachObjectPointAll(layout_, beside, &Collect, &r, tol), 1);
    EXPECT_TRUE(r.calls.empty());
}

using TextShapeTest = document_test::ChainTest;

// Chained text turns about its chain's position (its own origin when asked), other text not on a spline
// about its origin, a path text and a graphic about the middle of their box (x in units of the aspect).
TEST_F(TextShapeTest, RotationCentresByKind) {
    TE_RECORD* boxed = AddLine(u"Box", 40);
    TE_RECORD* path = AddLine(u"Path", 0, restrel::kSplineText);
    path->cursor = {50, 200};
    path->size = {100, 30};
    const uint16_t id = LDCreateObject(layout_, 0, 100, 80, 1);
    restrel::GE_RECORD& graphic = *restrel::LookupGraphicObject(*layout_, id);
    graphic.cursor = {100, 80};
    graphic.size = {60, 40};
    const double a = layout_->pSCREENAR;
    struct Case {
        restrel::GenericRenderObject* object;
        bool own;
        Point2 centre;
    };
    const Case cases[] = {
        {boxed, false, {10, 20}},
        {boxed, true, boxed->GetOrigin()},
        {path, false, {50 + 50 * a, 215}},
        {&graphic, false, {100 + 30 * a, 100}},
        {&graphic, true, {100 + 30 * a, 100}},
    };
    for (const Case& c : cases) {
        const Point2 got = restrel::GetRotationCentre(*layout_, *c.object, c.own);
        EXPECT_NEAR(got.x, c.centre.x, 1e-9) << c.object->GetId() << " " << c.own;
        EXPECT_NEAR(got.y, c.centre.y, 1e-9) << c.object->GetId() << " " << c.own;
    }
}

// A line is hit in the cells of its characters; a path text within its ascent above the path and its
// descent below it, the upper band alone when asked.
TEST_F(TextShapeTest, CellsOfALineAndTheBandOfAPath) {
    chain_->wordWrap = 0;
    TE_RECORD* line = AddLine(u"Hit", 80, restrel::kNormalText);
    const restrel::Bounds cell = restrel::UnturnedCharacterCell(*layout_, *line, 1);
    const Point2 inside{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    EXPECT_TRUE(restrel::HitTestObjectShape(*layout_, *line, inside, {0.5, 0.5}));
    EXPECT_FALSE(restrel::HitTestObjectShape(*layout_, *line, {cell.right + 60, inside.y}, {0.5, 0.5}));

    TE_RECORD* path = AddLine(u"Band", 0, restrel::kSplineText);
    path->cursor = {50, 200};
    path->controlPoints = {restrel::ControlPoint{{0, 0}, {}, {}, 0},
                           restrel::ControlPoint{{300, 0}, {}, {}, 0}};
    path->size = {301, 1};
    restrel::MarkLineLayoutStale(*path);
    for (restrel::CachedBox& box : path->boxes) box.valid = 0;
    const restrel::Bounds asLine = path->GetBounds(*layout_, 0x25);
    const double ascent = path->GetOrigin().y - asLine.top, descent = asLine.bottom - path->GetOrigin().y;
    ASSERT_GT(ascent, 10.0);
    ASSERT_GT(descent, 2.0);
    struct Case {
        double dy;
        bool upperOnly, hit;
    };
    const Case cases[] = {
        {-(ascent - 0.5), false, true}, {-(ascent + 0.5), false, false}, {descent - 0.5, false, true},
        {descent + 0.5, false, false},  {descent - 0.5, true, false},    {0.0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restrel::HitTestSplineBand(*layout_, *path, {200, 200 + c.dy}, c.upperOnly), c.hit)
            << c.dy << (c.upperOnly ? " upper only" : "");
    EXPECT_FALSE(restrel::HitTestSplineBand(*layout_, *line, inside, false)) << "not a path text";
}

} // namespace
