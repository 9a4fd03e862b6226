// Paths of graphic objects from their control points, the box a rebuilt graphic takes, and the point
// geometry of editing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "title/document/rendering/GraphicPaths.h"

namespace {

using restrel::ControlPoint;
using restrel::GE_RECORD;
using restrel::Point2;

// The handles are offsets from the point, not positions: in {-15, 0} on a point at x 10 ends at x
// -5. An omitted handle is a zero offset.
ControlPoint At(double x, double y, Point2 in = {}, Point2 out = {}) {
    ControlPoint p;
    p.point = {x, y};
    p.in = in;
    p.out = out;
    return p;
}

// Sets the fields of a graphic by hand and builds no path, so size, cursor and path stay at their
// defaults until a test sets them or calls a function that computes them.
GE_RECORD Graphic(uint32_t primitive, restrel::ControlPoints points, double lineWidth = 0.0,
                  int32_t cap = 0) {
    GE_RECORD g;
    g.primitive = primitive;
    g.controlPoints = std::move(points);
    g.lineWidth = lineWidth;
    g.endCaps = cap;
    g.joinType = 1;
    g.miterLimit = 4.0;
    return g;
}

TEST(GraphicPaths, OperationsFromControlPoints) {
    struct Case {
        size_t points;
        bool open;
        std::vector<int32_t> operations;
    };
    // An open path of n points has one 1 and n - 1 fives; a closed one has a further 5 back to the
    // first point and then a 10. A single point gives no operations at all.
    for (const Case& c : {Case{1, true, {}}, Case{2, true, {1, 5}}, Case{2, false, {1, 5, 5, 10}},
                          Case{3, false, {1, 5, 5, 5, 10}}}) {
        restrel::ControlPoints points;
        for (size_t i = 0; i < c.points; ++i) points.push_back(At(double(i) * 10, 0, {-1, 0}, {2, 1}));
        restrel::LineTrace::Pathv path;
        restrel::ControlPathFrame frame;
        frame.open = c.open;
        restrel::BuildControlPointPath(path, points, frame);
        EXPECT_EQ(path.operations, c.operations) << c.points << " " << c.open;
    }
    // Handles are offsets of their point; x takes the scale and the aspect, a flip mirrors y in the height.
    restrel::LineTrace::Pathv path;
    // Here x is multiplied by 2.0 x 1.5 = 3 and y becomes 50 - y. The second point (10, 20) lands
    // on (30, 30), and its incoming handle end (9, 17) on (27, 33). The handle is added before the
    // flip, so its y offset is mirrored too.
    restrel::ControlPathFrame frame{true, true, 50.0, 2.0, 1.0, 1.5, 0.0, 0.0};
    restrel::BuildControlPointPath(path, {At(0, 0, {}, {2, 1}), At(10, 20, {-1, -3}, {})}, frame);
    EXPECT_EQ(path.coordinates, (std::vector<double>{0, 50, 6, 49, 27, 33, 30, 30}));
}

TEST(GraphicPaths, SkewsTurnTheirAxesByTheDocumentsDegree) {
    restrel::LineTrace::Pathv path;
    restrel::ControlPathFrame frame;
    frame.open = true;
    // With only the x skew set, a point moves by -y times the tangent: (0, 10) goes to about x
    // -10, while (0, 0) stays.
    frame.skewX = 45.0;
    restrel::BuildControlPointPath(path, {At(0, 10), At(0, 0)}, frame);
    // tan(45 x 0.01745328888888889), not tan(pi / 4).
    EXPECT_DOUBLE_EQ(path.coordinates[0], -10.0 * std::tan(45.0 * 0.01745328888888889));
    // The two tangents differ by about 3e-7, far more than EXPECT_DOUBLE_EQ allows. Replacing the
    // factor with an exact pi / 180 would therefore break this test.
    EXPECT_NE(path.coordinates[0], -10.0 * std::tan(std::atan(1.0)));
}

TEST(GraphicPaths, AFlatUnstrokedGraphicGetsTheLeastHeight) {
    // Both points have y 0, so the box has no height of its own and the rebuild must supply one.
    GE_RECORD flat = Graphic(18, {At(0, 0), At(100, 0)});
    restrel::RebuildGraphicPath(flat, 1.0);
    EXPECT_DOUBLE_EQ(flat.size.x, 100.0);
    EXPECT_DOUBLE_EQ(flat.size.y, 0.0002);
    EXPECT_EQ(flat.cursor, (Point2{0, 0})) << "already at the origin";

    GE_RECORD stroked = Graphic(16, {At(0, 0), At(100, 0)}, 5.0, 0);
    restrel::RebuildGraphicPath(stroked, 1.0);
    EXPECT_NEAR(stroked.size.y, 5.0, 1e-9) << "the height of its stroke";
    EXPECT_FALSE(stroked.path.outline.empty()) << "the object keeps its stroked path";
}

TEST(GraphicPaths, RebuildingMovesTheOriginToThePathsBox) {
    // The box starts at (10, 20), so every point moves back by that much and the cursor moves
    // forward by (10 x 2, 20). The two shifts cancel, so the graphic stays where it was. The size
    // stays 20 in x because it is kept without the aspect.
    GE_RECORD g = Graphic(18, {At(10, 20), At(30, 20), At(30, 40)});
    g.cursor = {100, 100};
    restrel::RebuildGraphicPath(g, 2.0);
    EXPECT_EQ(g.controlPoints[0].point, (Point2{0, 0}));
    EXPECT_EQ(g.controlPoints[2].point, (Point2{20, 20}));
    EXPECT_EQ(g.cursor, (Point2{120, 120})) << "x of the box in units of the aspect";
    EXPECT_DOUBLE_EQ(g.size.x, 20.0);
    EXPECT_DOUBLE_EQ(g.size.y, 20.0);
}

TEST(GraphicPaths, MirroringAndTurningPoints) {
    GE_RECORD g = Graphic(18, {At(0, 0, {-1, 2}, {3, 4}), At(20, 10)});
    g.size = {20, 10};
    // Mirroring across the width maps x to 20 - x for points, while handles, being offsets, only
    // change the sign of their x. All y values stay.
    restrel::MirrorGraphicObject(g, true, false, 1.0);
    EXPECT_EQ(g.controlPoints[0].point, (Point2{20, 0}));
    EXPECT_EQ(g.controlPoints[0].in, (Point2{1, 2}));
    EXPECT_EQ(g.controlPoints[0].out, (Point2{-3, 4}));
    EXPECT_EQ(g.controlPoints[1].point, (Point2{0, 10}));

    // Aspect 2: the point stays on the ellipse of half-axes 2:1 about the centre.
    Point2 p{12, 5};
    restrel::RotatePointAbout(p, {10, 5}, 1.0, 2.0);
    // At the start (2 / 2)^2 + 0 = 1, and a turn must keep that sum. The check holds for any
    // angle, so it fixes neither the direction nor the unit of the turn.
    EXPECT_NEAR(std::pow((p.x - 10) / 2, 2) + std::pow(p.y - 5, 2), 1.0, 1e-12);
    Point2 q{12, 5};
    // So small a turn counts as none: the point must compare equal to its start, not merely lie
    // near it.
    restrel::RotatePointAbout(q, {10, 5}, 5e-7, 2.0);
    EXPECT_EQ(q, (Point2{12, 5}));
    // The result is at right angles to the direction and half the width long: (3, 4) has length 5,
    // its unit vector turned is (0.8, -0.6), and 10 / 2 times that is (4, -3).
    EXPECT_EQ(restrel::SideOffset({3, 4}, 10), (Point2{4, -3}));
}

TEST(GraphicPaths, TheControlPointBoxCountsBothHandleEnds) {
    // x from the handle end -5 to 30, y from 20 to 40; with aspect 2 the size and the move double in x.
    GE_RECORD g = Graphic(18, {At(10, 20, {1, 0}, {-15, 0}), At(30, 40)});
    // The position is both input and output: the call moves it to the corner of the box, here by
    // (-5 x 2, 20).
    Point2 position{100, 100};
    EXPECT_EQ(restrel::GetControlPointBox(g, position, 2.0), (Point2{70, 20}));
    EXPECT_EQ(position, (Point2{90, 120}));
    // The same box as left, top, right and bottom: 90 + 70 = 160 and 120 + 20 = 140. Getting 90
    // again from the original position also shows that the call before left the points unshifted.
    EXPECT_EQ(restrel::GetControlPointBounds(g, {100, 100}, 2.0), (std::array<double, 4>{90, 120, 160, 140}));
    // One point at the origin: the least extent, and no move within 0.0001.
    GE_RECORD dot = Graphic(18, {At(0.00005, 0)});
    position = {7, 8};
    EXPECT_EQ(restrel::GetControlPointBox(dot, position, 1.0), (Point2{0.0002, 0.0002}));
    EXPECT_EQ(position, (Point2{7, 8}));
    // Without points the size is a true zero, not the least extent, and the position is left
    // alone.
    GE_RECORD none = Graphic(18, {});
    EXPECT_EQ(restrel::GetControlPointBox(none, position, 1.0), (Point2{0, 0}));
    EXPECT_EQ(position, (Point2{7, 8}));
}

TEST(GraphicPaths, TurningAGraphicTurnsItsPointsAboutItsMiddleAndRebuildsItsBox) {
    GE_RECORD g = Graphic(18, {At(0, 0), At(20, 0), At(20, 10)});
    g.size = {20, 10};
    g.cursor = {50, 50};
    // The tolerances below are wider than elsewhere. A quarter turn taken with the degree factor
    // 0.01745328888888889 misses the right angle by about 3.3e-7, which changes a 20 unit side's
    // box by up to 7e-6.
    restrel::RotateGraphicObject(g, 90.0, 1.0);
    // About (10, 5): the 20 x 10 box stands 10 x 20, from (5, -5) before the origin moves there.
    EXPECT_NEAR(g.size.x, 10.0, 1e-5);
    EXPECT_NEAR(g.size.y, 20.0, 1e-5);
    EXPECT_NEAR(g.cursor.x, 55.0, 1e-5);
    EXPECT_NEAR(g.cursor.y, 45.0, 1e-5);
    // Nothing built a path before the turn, so a filled one shows that turning rebuilds the path
    // as well as the points.
    EXPECT_FALSE(g.path.flattened.empty());
}

TEST(GraphicPaths, SeparateScalesKeepTheStrokeWidthAsStored) {
    // A horizontal stroke of width 4 with flat ends, 10 long.
    struct Case {
        bool separate;
        std::array<double, 4> bounds;
    };
    // A single scale of 2 also doubles the width to 8, hence 4 to each side. With separate scales
    // 2 and 3 the width stays 4, hence 2 to each side, and the y scale does not show.
    const Case cases[] = {{false, {0, -4, 20, 4}}, {true, {0, -2, 20, 2}}};
    for (const Case& c : cases) {
        GE_RECORD g = Graphic(16, {At(0, 0), At(10, 0)}, 4.0, 0);
        restrel::LineTrace::Pathv path;
        if (c.separate)
            restrel::BuildObjectPathXY(path, g, false, 2.0, 3.0, 1.0);
        else
            restrel::BuildObjectPath(path, g, false, 2.0, 1.0);
        const std::array<double, 4> b = restrel::GetPathBounds(path, g, 1.0);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.bounds[i], 1e-9) << c.separate << " " << i;
    }
    // Traced with a skew: x leans by tan(45 degrees) of y.
    GE_RECORD open = Graphic(18, {At(0, 10), At(0, 0)});
    open.primitive = 16;
    open.size = {0, 10};
    restrel::LineTrace::Pathv traced;
    restrel::TraceObjectPath(traced, open, false, 1.0, 1.0, 1.0, 45.0, 0.0);
    // Stops the test before it would index an empty vector.
    ASSERT_GE(traced.coordinates.size(), 2u);
    EXPECT_FALSE(traced.flattened.empty());
    EXPECT_DOUBLE_EQ(traced.coordinates[0], -10.0 * std::tan(45.0 * 0.01745328888888889));
}

TEST(GraphicPaths, APointAtALengthStandsBackByHalfTheWidth) {
    struct Case {
        Point2 to;
        Point2 point;
        double angle;
    };
    // The angle is the direction's less the quarter turn 1.570796.
    const Case cases[] = {{{100, 0}, {25, 0}, std::atan2(1.0, 0.0) - 1.570796},
                          {{0, 100}, {0, 25}, std::atan2(0.0, -1.0) - 1.570796}};
    for (const Case& c : cases) {
        restrel::LineTrace::Pathv path;
        restrel::ControlPathFrame frame;
        frame.open = true;
        restrel::TraceControlPointPath(path, {At(0, 0), At(c.to.x, c.to.y)}, frame);
        Point2 point;
        double angle = 0.0;
        // Length 30 less half of width 10 gives the point at 25.
        ASSERT_TRUE(restrel::PointAtLength(path, 30.0, 10.0, point, &angle));
        EXPECT_NEAR(point.x, c.point.x, 1e-9);
        EXPECT_NEAR(point.y, c.point.y, 1e-9);
        EXPECT_NEAR(angle, c.angle, 1e-9);
        // The length itself is checked against the path's 100 units: 101 fails although 101 - 5 =
        // 96 would still lie on the path.
        EXPECT_FALSE(restrel::PointAtLength(path, 101.0, 10.0, point, nullptr));
    }
}

} // namespace
