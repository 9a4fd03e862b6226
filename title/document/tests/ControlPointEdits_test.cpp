// Control points of path objects through the flat interface: edits of a turned object at aspect 10/9
// that keep every other point in place, the two continuity rules, splitting a segment without changing
// the drawn curve, the segment past the end of an open path, and deleting the last point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::ControlPoint;
using restrel::GE_RECORD;
using Pair = std::array<double, 2>;

// Control points are edited through the flat interface and read back in the layout frame, where
// the tests compare positions, handles and drawn curves. Path writes points and rotation straight
// into a graphic and rebuilds it, Points reads all of them back, and OnSegment computes a curve
// position independently of the code under test. Comparing a reading from before an edit with one
// from after it shows what the edit moved. Stored values are inspected directly only where a
// continuity rule is checked.
struct LayoutPoint {
    Pair p, forward, backward;
};

// The cubic from point a to point b in the layout frame, by de Casteljau.
Pair OnSegment(const LayoutPoint& a, const LayoutPoint& b, double t) {
    // Handles are offsets from their point, so they are added to it to get the two inner points of
    // the cubic.
    const Pair q[4] = {a.p,
                       {a.p[0] + a.forward[0], a.p[1] + a.forward[1]},
                       {b.p[0] + b.backward[0], b.p[1] + b.backward[1]},
                       b.p};
    auto lerp = [t](Pair u, Pair v) { return Pair{u[0] + (v[0] - u[0]) * t, u[1] + (v[1] - u[1]) * t}; };
    const Pair r0 = lerp(q[0], q[1]), r1 = lerp(q[1], q[2]), r2 = lerp(q[2], q[3]);
    return lerp(lerp(r0, r1), lerp(r1, r2));
}

class ControlPointEditsTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        // The aspect is not 1, so stored and layout values can differ even without a turn; tests
        // that need them equal set pSCREENAR to 1.0 first.
        layout_ = Keep(LDCreateLayoutSized(720, 486, 10.0 / 9.0));
        ASSERT_NE(layout_, nullptr);
    }
    // A path graphic of the given kind and points (stored frame), turned and rebuilt.
    uint16_t Path(uint32_t primitive, std::vector<ControlPoint> points, double degrees) {
        const uint16_t id = LDCreateObject(layout_, 0, 200, 150, primitive);
        GE_RECORD& g = *restrel::LookupGraphicObject(*layout_, id);
        g.controlPoints = std::move(points);
        g.rotation = degrees;
        // The fields above were written directly, so the path has to be rebuilt before anything
        // reads the object.
        restrel::RebuildGraphicPath(g, layout_->pSCREENAR);
        return id;
    }
    std::vector<LayoutPoint> Points(uint16_t id) {
        std::vector<LayoutPoint> all(size_t(LDGetControlPointCount(layout_, id)));
        // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
        // function that returns a vector.
        for (uint32_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(LDGetControlPoint(layout_, id, i, all[i].p.data(), all[i].forward.data(),
                                        all[i].backward.data()),
                      1);
        return all;
    }
    GE_RECORD& Graphic(uint16_t id) { return *restrel::LookupGraphicObject(*layout_, id); }
    LDLayout layout_ = nullptr;
};

// Each entry holds position, incoming handle, outgoing handle and continuity. Point 1, for
// example, lies at (60, 10) with the opposite handles (-6, -6) and (6, 6).
const std::vector<ControlPoint> kFour = {
    ControlPoint{{0, 0}, {-5, 3}, {8, -2}, 0}, ControlPoint{{60, 10}, {-6, -6}, {6, 6}, 2},
    ControlPoint{{70, 50}, {4, -9}, {-4, 9}, 1}, ControlPoint{{10, 45}, {5, 5}, {-3, -7}, 0}};

TEST_F(ControlPointEditsTest, EditsOfATurnedObjectKeepTheOtherPoints) {
    const uint16_t id = Path(17, kFour, 30.0);
    struct Edit {
        uint32_t part, index;
        Pair value;
    };
    // Part 1 is the point itself, given as a layout position; part 2 is its forward handle, given
    // as an offset. The edits build on each other, so the points are read again before each one.
    for (const Edit& e : {Edit{1, 2, {300.5, 260.25}}, Edit{1, 0, {150, 120}}, Edit{2, 3, {12, -4}}}) {
        SCOPED_TRACE(testing::Message() << "part " << e.part << " index " << e.index);
        const std::vector<LayoutPoint> before = Points(id);
        LDSetControlPointPart(layout_, id, e.part, e.index, e.value.data(), 0.0);
        const std::vector<LayoutPoint> after = Points(id);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // Only a part 1 edit moves a point, and only the one at its index; after a handle edit
            // all four must read as before.
            const Pair want = i == e.index && e.part == 1 ? e.value : before[i].p;
            EXPECT_NEAR(after[i].p[0], want[0], 1e-9) << i;
            EXPECT_NEAR(after[i].p[1], want[1], 1e-9) << i;
        }
        if (e.part == 2) {
            EXPECT_NEAR(after[e.index].forward[0], e.value[0], 1e-9);
            EXPECT_NEAR(after[e.index].forward[1], e.value[1], 1e-9);
        }
    }
    EXPECT_EQ(LDGetControlPoint(layout_, id, 4, nullptr, nullptr, nullptr), 0);
    // The outputs may be null, so the result alone tells whether an index exists: 3 is the last of
    // four points, 4 is past the end.
    EXPECT_EQ(LDGetControlPoint(layout_, id, 3, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(LDGetControlPoint(layout_, 999, 0, nullptr, nullptr, nullptr), 0);
    // An object of kind 1 has no control points: its count is 0 and setting a continuity is
    // refused.
    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    EXPECT_EQ(LDGetControlPointCount(layout_, box), 0);
    EXPECT_EQ(LDSetControlPointContinuity(layout_, box, 0, 1), 0);
}

TEST_F(ControlPointEditsTest, ContinuityRules) {
    // With aspect 1 and no rotation a handle is stored with the numbers passed in, so the record
    // can be compared directly.
    layout_->pSCREENAR = 1.0;
    const uint16_t id = Path(17, kFour, 0.0);
    // Continuity 2 mirrors the opposite handle in direction and length: a forward handle of (10,
    // 5) makes the incoming one (-10, -5).
    ASSERT_EQ(LDSetControlPointContinuity(layout_, id, 3, 2), 1);
    const Pair handle{10, 5};
    LDSetControlPointPart(layout_, id, 2, 3, handle.data(), 0.0);
    EXPECT_NEAR(Graphic(id).controlPoints[3].in.x, -10.0, 1e-12);
    EXPECT_NEAR(Graphic(id).controlPoints[3].in.y, -5.0, 1e-12);

    // Continuity 1 only turns the opposite handle into line and keeps its length, which is why the
    // length is measured before the edit.
    ASSERT_EQ(LDSetControlPointContinuity(layout_, id, 1, 1), 1);
    const restrel::Point2 other = Graphic(id).controlPoints[1].in;
    const double length = std::hypot(other.x, other.y);
    LDSetControlPointPart(layout_, id, 2, 1, handle.data(), 0.0);
    const restrel::Point2 in = Graphic(id).controlPoints[1].in;
    // atan2(5, 10) is about 0.4636, so the expected angle is about 3.6052.
    const double angle = std::atan2(5.0, 10.0) + 3.141592;
    EXPECT_DOUBLE_EQ(in.x, length * std::cos(angle));
    EXPECT_DOUBLE_EQ(in.y, length * std::sin(angle));
    // The two half turns differ by about 6.5e-7. On a handle of length 8.49, such as (-6, -6),
    // that moves y by about 5e-6, well above the limit of 1e-7.
    EXPECT_GT(std::fabs(in.y - length * std::sin(std::atan2(5.0, 10.0) + std::numbers::pi)), 1e-7)
        << "the half turn is 3.141592, not the full-precision one";

    int32_t continuity = -1;
    ASSERT_EQ(LDSetControlPointContinuity(layout_, id, 0, 7), 1) << "any value is stored";
    ASSERT_EQ(LDGetControlPointContinuity(layout_, id, 0, &continuity), 1);
    EXPECT_EQ(continuity, 7);
    EXPECT_EQ(LDGetControlPointContinuity(layout_, id, 4, &continuity), 0);
}

TEST_F(ControlPointEditsTest, SplittingKeepsTheCurve) {
    const uint16_t open =
        Path(16, {ControlPoint{{0, 0}, {}, {30, -20}, 2}, ControlPoint{{80, 10}, {-10, -40}, {}, 0}}, 30.0);
    const std::vector<LayoutPoint> before = Points(open);
    // The index names the segment by the point it leads to, which is also the index the new point
    // gets. With two points on an open path only 1 is valid; 0 and 2 would need a closing segment.
    EXPECT_EQ(LDInsertControlPointAtParameter(layout_, open, 2, 0.5), 0)
        << "an open path of two points has one segment";
    EXPECT_EQ(LDInsertControlPointAtParameter(layout_, open, 0, 0.5), 0);
    ASSERT_EQ(LDInsertControlPointAtParameter(layout_, open, 1, 0.5), 1);
    const std::vector<LayoutPoint> after = Points(open);
    ASSERT_EQ(after.size(), 3u);
    int32_t continuity = 0;
    ASSERT_EQ(LDGetControlPointContinuity(layout_, open, 1, &continuity), 1);
    EXPECT_EQ(continuity, 1);
    // Steps of 0.125 are exact in binary, so the loop does reach u = 1.0 and compares the end
    // points too.
    for (double u = 0.0; u <= 1.0; u += 0.125) {
        const Pair first = OnSegment(after[0], after[1], u), second = OnSegment(after[1], after[2], u);
        // Each half runs over its own 0 to 1, so u is mapped to half the old range: u = 0.5 is
        // compared with the old curve at 0.25 and at 0.75.
        const Pair wantFirst = OnSegment(before[0], before[1], u / 2),
                   wantSecond = OnSegment(before[0], before[1], 0.5 + u / 2);
        EXPECT_NEAR(first[0], wantFirst[0], 1e-6) << u;
        EXPECT_NEAR(first[1], wantFirst[1], 1e-6) << u;
        EXPECT_NEAR(second[0], wantSecond[0], 1e-6) << u;
        EXPECT_NEAR(second[1], wantSecond[1], 1e-6) << u;
    }

    // The closing segment of a closed path ends at point 0, whose incoming handle is the one split.
    const uint16_t closed = Path(17, kFour, 0.0);
    const std::vector<LayoutPoint> whole = Points(closed);
    // Index 4 equals the point count and is accepted here because a closed path has a segment from
    // point 3 back to point 0.
    ASSERT_EQ(LDInsertControlPointAtParameter(layout_, closed, 4, 0.25), 1);
    const std::vector<LayoutPoint> split = Points(closed);
    ASSERT_EQ(split.size(), 5u);
    // Splitting at t leaves the end point's incoming handle with 1 - t of its length, here 0.75.
    EXPECT_NEAR(split[0].backward[0], 0.75 * whole[0].backward[0], 1e-9);
    EXPECT_NEAR(split[0].backward[1], 0.75 * whole[0].backward[1], 1e-9);
    const Pair on = OnSegment(whole[3], whole[0], 0.25);
    EXPECT_NEAR(split[4].p[0], on[0], 1e-9);
    EXPECT_NEAR(split[4].p[1], on[1], 1e-9);
}

TEST_F(ControlPointEditsTest, InsertingOnTheCurve) {
    // With all handles zero the curve is the straight line between the two points, so every
    // position that along gives for 0 to 1 lies on it.
    const uint16_t id = Path(16, {ControlPoint{{0, 0}, {}, {}, 2}, ControlPoint{{72, 9}, {}, {}, 2}}, 0.0);
    const std::vector<LayoutPoint> ends = Points(id);
    auto along = [&](double f) {
        return Pair{ends[0].p[0] + f * (ends[1].p[0] - ends[0].p[0]),
                    ends[0].p[1] + f * (ends[1].p[1] - ends[0].p[1])};
    };
    // Near the start the start point moves there; nothing is inserted.
    const Pair nearStart = along(0.005);
    int32_t index = -1;
    ASSERT_EQ(LDInsertControlPointOnCurve(layout_, id, nearStart.data(), &index), 1);
    EXPECT_EQ(index, 0);
    std::vector<LayoutPoint> now = Points(id);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NEAR(now[0].p[0], nearStart[0], 1e-9);
    EXPECT_NEAR(now[0].p[1], nearStart[1], 1e-9);
    EXPECT_NEAR(now[1].p[0], ends[1].p[0], 1e-9);
    // In the middle a point is inserted on the curve, where the curve is made to pass.
    const Pair middle = along(0.5);
    ASSERT_EQ(LDInsertControlPointOnCurve(layout_, id, middle.data(), &index), 1);
    EXPECT_EQ(index, 1);
    now = Points(id);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_NEAR(now[1].p[0], middle[0], 1e-6);
    EXPECT_NEAR(now[1].p[1], middle[1], 1e-6);
    EXPECT_EQ(LDInsertControlPointOnCurve(layout_, 999, middle.data(), &index), 0);
}

TEST_F(ControlPointEditsTest, TheSegmentPastAnOpenPathsEnd) {
    layout_->pSCREENAR = 1.0;
    const uint16_t id = Path(16, {ControlPoint{{0, 0}, {}, {}, 2}, ControlPoint{{40, 20}, {}, {}, 2}}, 90.0);
    const GE_RECORD& g = Graphic(id);
    Pair point{};
    // The getter takes the index before the part, the reverse of LDSetControlPointPart. Part 4 is
    // the curve position at the given parameter on the segment leading to that index. Index 2 is
    // one past this open path, yet the call succeeds and gives a fixed place beside the cursor.
    ASSERT_EQ(LDGetControlPointPart(layout_, id, 2, 4, point.data(), 0.5), 1);
    // (-1, -1) from the cursor, turned back a quarter about the middle of the box.
    const double cx = g.cursor.x + g.size.x / 2, cy = g.cursor.y + g.size.y / 2;
    // The offset (u, v) from the middle becomes (v, -u). For a box of 40 by 20 it is (-21, -11),
    // which gives (-11, 21).
    const double u = g.cursor.x - 1 - cx, v = g.cursor.y - 1 - cy;
    EXPECT_NEAR(point[0], cx + v, 1e-4);
    EXPECT_NEAR(point[1], cy - u, 1e-4);
    // Parameter 0 on the real segment must give its start, which is point 0 read as part 1.
    ASSERT_EQ(LDGetControlPointPart(layout_, id, 1, 4, point.data(), 0.0), 1);
    Pair start{};
    ASSERT_EQ(LDGetControlPointPart(layout_, id, 0, 1, start.data(), 0.0), 1);
    EXPECT_NEAR(point[0], start[0], 1e-9);
    EXPECT_NEAR(point[1], start[1], 1e-9);
    // Only the first index past the end is answered, and only for part 4. Index 3, a segment
    // leading to point 0 of an open path, a position at index 2 and part 5 are all refused.
    EXPECT_EQ(LDGetControlPointPart(layout_, id, 3, 4, point.data(), 0.5), 0);
    EXPECT_EQ(LDGetControlPointPart(layout_, id, 0, 4, point.data(), 0.5), 0);
    EXPECT_EQ(LDGetControlPointPart(layout_, id, 2, 1, point.data(), 0.5), 0);
    EXPECT_EQ(LDGetControlPointPart(layout_, id, 0, 5, point.data(), 0.5), 0);
}

TEST_F(ControlPointEditsTest, InsertingAppendingAndDeletingTheLast) {
    const uint16_t id = Path(18, kFour, 30.0);
    const Pair at{250, 190};
    // Appending returns the index of the new point, which is the old count.
    ASSERT_EQ(LDAppendControlPoint(layout_, id, at.data()), 4);
    // There are five points now, so index 5 would be the end position, and inserting refuses it.
    EXPECT_EQ(LDInsertControlPoint(layout_, id, 5, at.data()), 0) << "appending is not inserting";
    ASSERT_EQ(LDInsertControlPoint(layout_, id, 1, at.data()), 1);
    const std::vector<LayoutPoint> points = Points(id);
    ASSERT_EQ(points.size(), 6u);
    // The insertion at 1 pushed the appended point from 4 to 5, so both places hold the same
    // position.
    for (size_t i : {size_t(1), size_t(5)}) {
        EXPECT_NEAR(points[i].p[0], at[0], 1e-9);
        EXPECT_NEAR(points[i].p[1], at[1], 1e-9);
    }
    int32_t continuity = 0;
    ASSERT_EQ(LDGetControlPointContinuity(layout_, id, 1, &continuity), 1);
    // An inserted point starts with continuity 2, unlike one made by splitting a segment, which
    // has 1.
    EXPECT_EQ(continuity, 2);
    while (LDGetControlPointCount(layout_, id) > 0) ASSERT_EQ(LDDeleteControlPoint(layout_, id, 0), 1);
    EXPECT_EQ(restrel::LookupObject(*layout_, id), nullptr) << "a graphic without points is deleted";

    const uint16_t spline = LDCreateObject(layout_, 0, 100, 100, 14);
    restrel::TextCaret caret{spline, 0, 0, 0};
    const std::u16string text = u"along";
    // The text has to be there before the points are deleted, since the characters are what keeps
    // the object.
    ASSERT_EQ(LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0), 1);
    ASSERT_GT(LDGetControlPointCount(layout_, spline), 0);
    while (LDGetControlPointCount(layout_, spline) > 0)
        ASSERT_EQ(LDDeleteControlPoint(layout_, spline, 0), 1);
    // The line is looked up only after the deletions, so the pointer cannot be one from before
    // them.
    restrel::TE_RECORD* line = restrel::LookupTextObject(*layout_, spline);
    ASSERT_NE(line, nullptr) << "a line that holds characters stays";
    // Without its points the line turns into normal text and keeps its id.
    EXPECT_EQ(line->enclosingType, restrel::kNormalText);
    EXPECT_EQ(LDGetControlPointCount(layout_, spline), 0);
}

} // namespace
