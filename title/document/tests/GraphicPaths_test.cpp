// Paths of graphic objects from their control points, the box a rebuilt graphic takes, and the point
// geometry of editing.
#include <gtest/gtest.h>

#include <cmath>

#include "title/document/rendering/GraphicPaths.h"

namespace {

using restrel::ControlPoint;
using restrel::GE_RECORD;
using restrel::Point2;

ControlPoint At(double x, double y, Point2 in = {}, Point2 out = {}) {
    ControlPoint p;
    p.point = {x, y};
    p.in = in;
    p.out = out;
    return p;
}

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
    restrel::ControlPathFrame frame{true, true, 50.0, 2.0, 1.0, 1.5, 0.0, 0.0};
    restrel::BuildControlPointPath(path, {At(0, 0, {}, {2, 1}), At(10, 20, {-1, -3}, {})}, frame);
    EXPECT_EQ(path.coordinates, (std::vector<double>{0, 50, 6, 49, 27, 33, 30, 30}));
}

TEST(GraphicPaths, SkewsTurnTheirAxesByTheDocumentsDegree) {
    restrel::LineTrace::Pathv path;
    restrel::ControlPathFrame frame;
    frame.open = true;
    frame.skewX = 45.0;
    restrel::BuildControlPointPath(path, {At(0, 10), At(0, 0)}, frame);
    // tan(45 x 0.01745328888888889), not tan(pi / 4).
    EXPECT_DOUBLE_EQ(path.coordinates[0], -10.0 * std::tan(45.0 * 0.01745328888888889));
    EXPECT_NE(path.coordinates[0], -10.0 * std::tan(std::atan(1.0)));
}

TEST(GraphicPaths, AFlatUnstrokedGraphicGetsTheLeastHeight) {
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
    restrel::MirrorGraphicObject(g, true, false, 1.0);
    EXPECT_EQ(g.controlPoints[0].point, (Point2{20, 0}));
    EXPECT_EQ(g.controlPoints[0].in, (Point2{1, 2}));
    EXPECT_EQ(g.controlPoints[0].out, (Point2{-3, 4}));
    EXPECT_EQ(g.controlPoints[1].point, (Point2{0, 10}));

    // Aspect 2: the point stays on the ellipse of half-axes 2:1 about the centre.
    Point2 p{12, 5};
    restrel::RotatePointAbout(p, {10, 5}, 1.0, 2.0);
    EXPECT_NEAR(std::pow((p.x - 10) / 2, 2) + std::pow(p.y - 5, 2), 1.0, 1e-12);
    Point2 q{12, 5};
    restrel::RotatePointAbout(q, {10, 5}, 5e-7, 2.0);
    EXPECT_EQ(q, (Point2{12, 5}));
    EXPECT_EQ(restrel::SideOffset({3, 4}, 10), (Point2{4, -3}));
}

} // namespace
