// Path queries: the inside test with its boundary and fill rule, the side of a path at a corner, the
// nearest point with scales and on an empty list, the curve hit and its Newton search, and the curve drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "title/document/rendering/PathQueries.h"
#include "title/document/rendering/Paths.h"

namespace {

using restrel::LineTrace::Point;

// One record: [n, closed, x0, y0, ...] with n counting every double of it.
std::vector<double> Record(const std::vector<Point>& points, bool closed) {
    std::vector<double> r{double(2 + 2 * points.size()), closed ? 1.0 : 0.0};
    for (const Point& p : points) {
        r.push_back(p.x);
        r.push_back(p.y);
    }
    return r;
}

std::vector<double> Square(double a, double b) {
    return Record({{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}, true);
}

// Along an L of two records' worth of length: inside a segment the normal is the segment's own, at the
// corner it halves the turn, at the very end it stays the last segment's, and the walk goes on into the
// next record; past the end there is no point.
TEST(PathQueries, PointAtLengthAndTheNormalAtAVertex) {
    using restrel::LineTrace::PointAtLength;
    std::vector<double> list = Record({{0, 0}, {10, 0}, {10, 10}}, false);
    const std::vector<double> next = Record({{20, 0}, {20, 5}}, false);
    list.insert(list.end(), next.begin(), next.end());
    const double r = 1.0 / std::sqrt(2.0);
    struct Case {
        double length;
        Point point, normal;
    };
    const Case cases[] = {
        {0.0, {0, 0}, {0, 1}},    {4.0, {4, 0}, {0, 1}},     {10.0, {10, 0}, {-r, r}},
        {15.0, {10, 5}, {-1, 0}}, {20.0, {10, 10}, {-1, 0}}, {23.0, {20, 3}, {-1, 0}},
    };
    for (const Case& c : cases) {
        Point point, normal;
        ASSERT_TRUE(PointAtLength(list, c.length, point, normal)) << c.length;
        EXPECT_NEAR(point.x, c.point.x, 1e-12) << c.length;
        EXPECT_NEAR(point.y, c.point.y, 1e-12) << c.length;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-12) << c.length;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-12) << c.length;
    }
    Point point, normal;
    EXPECT_FALSE(PointAtLength(list, 25.5, point, normal));
    EXPECT_FALSE(PointAtLength(list, -1.0, point, normal));
    // A turn straight back keeps the incoming normal.
    ASSERT_TRUE(PointAtLength(Record({{0, 0}, {5, 0}, {0, 0}}, false), 5.0, point, normal));
    EXPECT_NEAR(normal.y, 1.0, 1e-12);
}

TEST(PathQueries, InsideBoundaryAndFillRule) {
    using restrel::LineTrace::InsideTest;
    const std::vector<double> square = Square(0, 10);
    EXPECT_EQ(InsideTest({5, 5}, square, false), 0);
    EXPECT_EQ(InsideTest({15, 5}, square, false), 1);
    EXPECT_EQ(InsideTest({-3, 5}, square, false), 1);
    EXPECT_EQ(InsideTest({5, 0}, square, false), 2) << "on a horizontal edge";
    EXPECT_EQ(InsideTest({10, 10}, square, false), 2);
    EXPECT_EQ(InsideTest({10, 4}, square, true), 2);
    // Two squares turning the same way: winding 2 inside both, an even count of crossings.
    std::vector<double> nested = Square(0, 10);
    const std::vector<double> inner = Square(2, 8);
    nested.insert(nested.end(), inner.begin(), inner.end());
    EXPECT_EQ(InsideTest({5, 5}, nested, false), 0);
    EXPECT_EQ(InsideTest({5, 5}, nested, true), 1);
    EXPECT_EQ(InsideTest({1, 5}, nested, true), 0);
    EXPECT_DOUBLE_EQ(restrel::LineTrace::ListLength(square), 40.0);
}

TEST(PathQueries, SideOfAPathAtACorner) {
    using restrel::LineTrace::SideOfPath;
    const std::vector<double> turn = Record({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_EQ(SideOfPath(turn, {12, -2}), 0) << "a left turn reports right at its corner";
    EXPECT_EQ(SideOfPath(turn, {13, -1}), 0);
    const std::vector<double> rightTurn = Record({{0, 0}, {10, 0}, {10, -10}}, false);
    EXPECT_EQ(SideOfPath(rightTurn, {12, 2}), 1);
    EXPECT_EQ(SideOfPath(turn, {5, 3}), 1);
    EXPECT_EQ(SideOfPath(turn, {5, -3}), 0);
    EXPECT_EQ(SideOfPath(turn, {5, 0}), 2);
}

TEST(PathQueries, NearestPointScalesAndAnEmptyList) {
    restrel::LineTrace::Pathv path;
    path.flattened = Record({{0, 0}, {0, 10}}, false);
    auto plain = restrel::LineTrace::NearestPoint(path, {3, 5}, 1, 1);
    EXPECT_DOUBLE_EQ(plain.distance, 3.0);
    EXPECT_EQ(plain.point, (Point{0, 5}));
    EXPECT_DOUBLE_EQ(plain.slope, 100000.0);
    EXPECT_DOUBLE_EQ(restrel::LineTrace::NearestPoint(path, {3, 5}, 2, 1).distance, 6.0);
    EXPECT_DOUBLE_EQ(restrel::LineTrace::NearestPoint(path, {3, 5}, 1, 2).distance, 3.0);

    restrel::LineTrace::Pathv empty;
    const auto none = restrel::LineTrace::NearestPoint(empty, {3, 5}, 1, 1);
    EXPECT_EQ(none.point, (Point{0, 0}));
    EXPECT_DOUBLE_EQ(none.distance, 1000.0);
    EXPECT_DOUBLE_EQ(none.slope, 100000.0);
    EXPECT_FALSE(restrel::LineTrace::HitTestPathCurve(empty, {3, 5}, 999.0, 1, 1).hit);
}

TEST(PathQueries, CurveHitDragAndTheNewtonLimit) {
    restrel::LineTrace::Pathv path;
    path.MoveTo({0, 0});
    path.CurveTo({30, 60}, {70, 60}, {100, 0});
    path.FlattenOnly();
    const restrel::LineTrace::Cubic c{Point{0, 0}, Point{30, 60}, Point{70, 60}, Point{100, 0}};
    // The test's own de Casteljau.
    auto at = [](const restrel::LineTrace::Cubic& q, double t) {
        auto lerp = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
        const Point a = lerp(q[0], q[1]), b = lerp(q[1], q[2]), d = lerp(q[2], q[3]);
        return lerp(lerp(a, b), lerp(b, d));
    };
    const Point on = at(c, 0.3);
    const auto hit = restrel::LineTrace::HitTestPathCurve(path, {on.x, on.y + 0.5}, 5.0, 1, 1);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.curve, 1u);
    EXPECT_NEAR(hit.t, 0.3, 0.01);
    EXPECT_FALSE(restrel::LineTrace::HitTestPathCurve(path, {50, 80}, 5.0, 1, 1).hit);

    Point p1, p2;
    const std::vector<double> before = path.coordinates;
    for (double t : {0.0, 1.0}) {
        EXPECT_FALSE(restrel::LineTrace::DragCurve(path, 1, t, {50, 90}, p1, p2));
        EXPECT_EQ(path.coordinates, before);
    }
    ASSERT_TRUE(restrel::LineTrace::DragCurve(path, 1, 0.5, {50, 90}, p1, p2));
    const Point dragged = at({Point{0, 0}, p1, p2, Point{100, 0}}, 0.5);
    EXPECT_NEAR(dragged.x, 50.0, 1e-9);
    EXPECT_NEAR(dragged.y, 90.0, 1e-9);
    EXPECT_EQ(restrel::LineTrace::CurvePoint(path, 1, 0.5), dragged);
    EXPECT_EQ(path.coordinates[2], p1.x) << "the inner points are replaced in the path";

    // x(t) = s^3 - 2k^2 s + 2k^3 with s = t - 0.75, y = 0: Newton from 0.75 cycles between s = 0 and
    // s = k. With k = 0.3 the nudge after 100 steps lands in the cycle again and the search gives up
    // after 150, although the turning points of x (in [0, 1], at the right y) would have been accepted;
    // with k = 0.2 the nudge escapes and the root at t = 0.39566 is found.
    auto cycling = [](double k) {
        const double a = 1.0, b = -2.25, cc = 1.6875 - 2 * k * k, d = -0.421875 + 1.5 * k * k + 2 * k * k * k;
        return restrel::LineTrace::Cubic{Point{d, 0}, Point{d + cc / 3, 0}, Point{d + 2 * cc / 3 + b / 3, 0},
                                         Point{a + b + cc + d, 0}};
    };
    double t = -1.0;
    EXPECT_FALSE(restrel::LineTrace::SearchCurveParameter(cycling(0.3), {0.0, 0.0}, 0.001, true, t));
    EXPECT_EQ(t, -1.0);
    ASSERT_TRUE(restrel::LineTrace::SearchCurveParameter(cycling(0.2), {0.0, 0.0}, 0.001, true, t));
    EXPECT_NEAR(t, 0.39566, 1e-3);
    EXPECT_TRUE(restrel::LineTrace::SearchCurveParameter(c, at(c, 0.6), 0.001, true, t));
    EXPECT_NEAR(t, 0.6, 1e-4);
}

} // namespace
