// Paths: flattening of moves, lines, cubics and arcs into subpath records; strokes checked against the
// areas they must cover; offset windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "title/document/rendering/Paths.h"

namespace {

using restrel::LineTrace::Pathv;
using restrel::LineTrace::Point;
using List = std::vector<double>;

// The path with raw operations and coordinates, as a layout file may hold them.
Pathv RawPath(std::vector<int32_t> operations, List coordinates) {
    Pathv path;
    path.operations = std::move(operations);
    path.coordinates = std::move(coordinates);
    return path;
}

// The shoelace area of the first record of a list (its sign dropped).
double RecordArea(const List& list) {
    const size_t n = size_t(list.at(0));
    double twice = 0.0;
    for (size_t i = 2; i + 3 < n; i += 2) twice += list[i] * list[i + 3] - list[i + 2] * list[i + 1];
    twice += list[n - 2] * list[3] - list[2] * list[n - 1];
    return std::fabs(twice) / 2.0;
}

Pathv Polyline(std::vector<Point> points, bool closed, double width, int32_t cap, int32_t join) {
    List record{double(2 + 2 * points.size()), closed ? 1.0 : 0.0};
    for (Point p : points) record.insert(record.end(), {p.x, p.y});
    Pathv path;
    path.SetFlattened(record);
    path.SetLineWidth(width);
    path.SetEndCap(cap);
    path.SetLineJoin(join);
    return path;
}

size_t PointsOf(const List& list) {
    return (size_t(list.at(0)) - 2) / 2;
}

TEST(Flatten, RecordsOfMovesLinesAndCloses) {
    struct Case {
        const char* name;
        std::vector<int32_t> operations;
        List coordinates;
        List flattened;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"operations without coordinates", {10, 10}, {}, {}},
        {"move, move, close", {1, 1, 10}, {0, 0, 5, 5}, {4, 0, 0, 0, 4, 1, 5, 5}},
        // A line after a close starts from the last point drawn, not from the closed record's first.
        {"line after close",
         {1, 3, 3, 10, 3},
         {0, 0, 10, 0, 10, 10, 20, 20},
         {8, 1, 0, 0, 10, 0, 10, 10, 6, 0, 10, 10, 20, 20}},
        {"relative forms", {1, 4, 2, 4}, {1, 1, 2, 0, 1, 1, 0, 3}, {6, 0, 1, 1, 3, 1, 6, 0, 4, 2, 4, 5}},
        {"relative move without a point", {2, 1}, {7, 7, 1, 2}, {4, 0, 1, 2}},
        {"line without a point", {3, 1}, {7, 7, 1, 2}, {4, 0, 1, 2}},
        {"unknown codes take no coordinates", {1, 42, 3}, {0, 0, 4, 0}, {6, 0, 0, 0, 4, 0}},
        {"coordinates run out", {1, 3, 3}, {0, 0, 4, 0, 9}, {6, 0, 0, 0, 4, 0}},
        {"a straight cubic gives its end point", {1, 5}, {0, 0, 1, 0, 2, 0, 3, 0}, {6, 0, 0, 0, 3, 0}},
        {"a whole turn adds nothing", {7}, {0, 0, 10, 0, 2 * std::numbers::pi}, {2, 0}},
        {"a sweep within 0.02 of a whole turn gives its end",
         {7},
         {0, 0, 10, 0, 2 * std::numbers::pi - 0.01},
         {4, 0, 10 * std::cos(2 * std::numbers::pi - 0.01), 10 * std::sin(2 * std::numbers::pi - 0.01)}},
    };
    for (const Case& c : cases) {
        Pathv path = RawPath(c.operations, c.coordinates);
        path.Flatten();
        EXPECT_EQ(path.flattened, c.flattened) << c.name;
        EXPECT_EQ(path.flattenedChanged, 1) << c.name;
    }
}

TEST(Flatten, CubicsGiveAtMost64Points) {
    struct Case {
        Point p1, p2, p3;
        size_t least, most;
    };
    for (const Case& c :
         {Case{{1000, 0}, {-1000, 1000}, {0, 0}, 30, 64}, Case{{0, 100}, {100, 100}, {100, 0}, 4, 64},
          Case{{1e300, 0}, {-1e300, 1e300}, {0, 1e300}, 64, 64},
          Case{{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}, {2, 2}, 64, 64}}) {
        Pathv path;
        path.MoveTo({0, 0});
        path.CurveTo(c.p1, c.p2, c.p3);
        path.Flatten();
        const size_t points = PointsOf(path.flattened) - 1; // less the start point
        EXPECT_GE(points, c.least) << c.p1.x;
        EXPECT_LE(points, c.most) << c.p1.x;
        EXPECT_EQ(path.flattened.size(), size_t(path.flattened[0]));
    }
}

// With its start point an arc gives the start and the ends of its first n - 1 chords: the last chord is
// left to whatever is drawn next.
TEST(Flatten, ArcsStayOnTheirCircleAndStopOneChordShortOfTheirEnd) {
    for (double r : {3.0, 100.0, 5000.0}) {
        Pathv path = RawPath({7}, {50, 50, r, 0.0, std::numbers::pi / 2});
        path.Flatten();
        const List& f = path.flattened;
        const restrel::LineTrace::ChordSteps steps =
            restrel::LineTrace::SolveChordSteps(r, std::numbers::pi / 2, 0.02, 0.01);
        ASSERT_GE(steps.n, 2u);
        ASSERT_EQ(PointsOf(f), steps.n) << r;
        for (size_t i = 2; i < f.size(); i += 2)
            EXPECT_NEAR(std::hypot(f[i] - 50, f[i + 1] - 50), r, 0.03) << r << " point " << i;
        EXPECT_EQ(f[2], 50 + r);
        // One chord of the arc's length short of the end (0, r).
        const double chord = r * std::numbers::pi / 2 / steps.n;
        EXPECT_NEAR(std::hypot(f[f.size() - 2] - 50, f.back() - 50 - r), chord, 0.011) << r;
        // The sagitta of each chord is within the tolerance, so more chords for larger radii.
        EXPECT_LE(r * (1 - std::cos(std::numbers::pi / 2 / steps.n / 2)), 0.02) << r;
    }
}

TEST(Flatten, BadRadiiEndWithFewPoints) {
    for (double r :
         {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Pathv path = RawPath({7}, {0, 0, r, 0.0, 3.0});
        path.Flatten();
        EXPECT_LE(path.flattened.size(), size_t(2 + 2 * (1 << 14))) << r;
    }
}

TEST(Flatten, ATangentArcRoundsTheCorner) {
    Pathv path = RawPath({1, 9}, {0, 0, 10, 0, 10, 10, 2});
    path.Flatten();
    const List& f = path.flattened;
    ASSERT_GE(PointsOf(f), 3u);
    // From the current point straight to the start of the arc, round the centre (8, 2) towards (10, 2).
    EXPECT_NEAR(f[4], 8.0, 1e-9);
    EXPECT_NEAR(f[5], 0.0, 1e-9);
    for (size_t i = 4; i < f.size(); i += 2) EXPECT_NEAR(std::hypot(f[i] - 8, f[i + 1] - 2), 2.0, 0.03);
    EXPECT_GT(f[f.size() - 2], 9.9);
    EXPECT_LT(f.back(), 2.0);
}

TEST(Flatten, AMatrixMapsThePointsAndTheSameFlattenIsANoOp) {
    Pathv path = RawPath({1, 3}, {1, 2, 3, 4});
    const restrel::LineTrace::Matrix shift{2, 0, 0, 1, 10, 20};
    path.Flatten(&shift);
    EXPECT_EQ(path.flattened, (List{6, 0, 12, 22, 16, 24}));
    path.flattenedChanged = 0;
    path.Flatten(&shift);
    EXPECT_EQ(path.flattenedChanged, 0);
    path.Flatten();
    EXPECT_EQ(path.flattened, (List{6, 0, 1, 2, 3, 4}));
}

TEST(Flatten, SplittingACubicKeepsItsShape) {
    Pathv path;
    path.MoveTo({0, 0});
    path.CurveTo({0, 10}, {10, 10}, {10, 0});
    path.SplitCurve(1, 0.5);
    EXPECT_EQ(path.operations, (std::vector<int32_t>{1, 5, 5}));
    EXPECT_EQ(path.coordinates, (List{0, 0, 0, 5, 2.5, 7.5, 5, 7.5, 7.5, 7.5, 10, 5, 10, 0}));
    path.SplitCurve(3, 0.5); // there are only two
    EXPECT_EQ(path.operations.size(), 3u);
}

TEST(Flatten, SettersMarkOnlyRealChanges) {
    Pathv path;
    path.flattenedChanged = 0;
    path.SetLineWidth(2.0);
    EXPECT_EQ(path.flattenedChanged, 0);
    path.SetMiterLimit(0.5);
    EXPECT_EQ(path.miterLimit, 1.0);
    EXPECT_EQ(path.flattenedChanged, 1);
    EXPECT_EQ(path.GetOutlineBounds(), (std::array<double, 4>{}));
    path.SetFlattened({});
    EXPECT_EQ(path.flattenedGiven, 0);
}

TEST(Stroke, ASegmentCoversItsAreaWithEachCap) {
    constexpr double w = 10.0, length = 100.0;
    struct Case {
        int32_t cap;
        double area;
    };
    for (const Case& c : {Case{0, length * w}, Case{2, (length + w) * w},
                          Case{1, length * w + std::numbers::pi * w * w / 4}}) {
        Pathv path = Polyline({{0, 0}, {length, 0}}, false, w, c.cap, 1);
        path.Stroke();
        ASSERT_FALSE(path.outline.empty()) << c.cap;
        EXPECT_NEAR(RecordArea(path.outline), c.area, c.area * 0.002) << c.cap;
        EXPECT_EQ(path.outline[1], 1.0);
        const std::array<double, 4> bounds = path.GetOutlineBounds();
        EXPECT_NEAR(bounds[2], c.cap == 0 ? length : length + w / 2, 0.01) << c.cap;
    }
}

TEST(Stroke, EachJoinOfAnLCoversItsArea) {
    // Two bands of 100 by w meeting at (100, 0), less their overlap, plus what the join adds at the
    // outer corner: a square (miter), a triangle (bevel) or a quarter circle (round).
    struct Case {
        double w, miterLimit;
        int32_t join;
        double area;
    };
    const Case cases[] = {
        {10, 10, 0, 2000.0},
        {10, 3, 0, 1987.5}, // the miter point is 3.54 from the bevel's middle: beyond
                            // the limit
        {10, 4, 0, 2000.0},
        {10, 10, 2, 1987.5},
        {10, 10, 1, 1975.0 + std::numbers::pi * 25 / 4},
        {4, 10, 1, 798.0}, // a gap of 2.83 is under 5: a bevel
    };
    for (const Case& c : cases) {
        Pathv path = Polyline({{0, 0}, {100, 0}, {100, 100}}, false, c.w, 0, c.join);
        path.SetMiterLimit(c.miterLimit);
        path.Stroke();
        EXPECT_NEAR(RecordArea(path.outline), c.area, c.area * 0.002)
            << c.w << " " << c.join << " " << c.miterLimit;
    }
}

// The winding number of the first record of an outline list about p.
int Winding(const List& list, Point p) {
    const size_t n = size_t(list.at(0));
    int winding = 0;
    for (size_t i = 2; i + 1 < n; i += 2) {
        const size_t j = i + 2 < n ? i + 2 : 2;
        const Point a{list[i], list[i + 1]}, b{list[j], list[j + 1]};
        const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
        if (a.y > p.y && b.y <= p.y && side < 0) --winding;
    }
    return winding;
}

// What a butt-ended round-joined stroke must cover: each segment's band, and a disc at each inner vertex.
bool InStroke(const std::vector<Point>& points, double h, Point p) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point a = points[i], b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
        const double across = ((p.y - a.y) * dx - (p.x - a.x) * dy) / length;
        if (along >= 0 && along <= length && std::fabs(across) <= h) return true;
        if (i > 0 && std::hypot(p.x - a.x, p.y - a.y) <= h) return true;
    }
    return false;
}

// The points of a grid one unit apart (off the outline's edges) that the outline fills outside the
// stroke, or leaves unfilled inside it, under the non-zero or the even-odd rule: an outline that runs over
// itself fills its overlap twice, a hole under the even-odd rule.
size_t FillMismatches(const Pathv& path, const std::vector<Point>& points, double h) {
    size_t wrong = 0;
    for (double x = -19.87; x <= 120; x += 1.0) {
        for (double y = -19.87; y <= 20; y += 1.0) {
            const int winding = Winding(path.outline, {x, y});
            const bool in = InStroke(points, h, {x, y});
            wrong += (winding != 0) != in || (winding % 2 != 0) != in;
        }
    }
    return wrong;
}

// A butt end on a segment shorter than half the width folds back into the stroke: the side it folds
// over is cut back so that the outline fills the stroke and nothing beside it.
TEST(Stroke, AShortButtEndFoldedBackFillsOnlyTheStroke) {
    const std::vector<std::vector<Point>> cases = {
        {{0, 0}, {100, 0}, {95, 5}},
        {{0, 0}, {100, 0}, {95, -5}},
        {{5, 5}, {0, 0}, {100, 0}},
        {{5, 5}, {0, 0}, {100, 0}, {95, -5}},
    };
    for (const std::vector<Point>& points : cases) {
        Pathv path = Polyline(points, false, 20, 0, 1);
        path.Stroke();
        ASSERT_FALSE(path.outline.empty());
        // Only grid points by the chords of the round join may differ.
        EXPECT_LT(FillMismatches(path, points, 10.0), 10u) << points.size() << " " << points.back().y;
    }
    // Short ends that do not fold stay plain butt ends: a stub shorter than its width, a short straight
    // run on (at an angle, where rounding may bring a corner a hair inside).
    const double angle = 0.3;
    const Point along{std::cos(angle), std::sin(angle)};
    const struct {
        std::vector<Point> points;
        double area;
    } plain[] = {
        {{{0, 0}, {4, 0}}, 80.0},
        {{{0, 0}, {100, 0}, {103, 0}}, 2060.0},
        {{{0, 0}, {100 * along.x, 100 * along.y}, {103 * along.x, 103 * along.y}}, 2060.0},
    };
    for (const auto& c : plain) {
        Pathv path = Polyline(c.points, false, 20, 0, 1);
        path.Stroke();
        EXPECT_NEAR(RecordArea(path.outline), c.area, 1e-6) << c.points.size();
    }
}

// Where the segments near a short butt end cross each other, the end is rounded instead of cut.
TEST(Stroke, AShortButtEndOverCrossingSegmentsIsRounded) {
    const std::vector<Point> points{{0, 0}, {100, 0}, {95, -3}, {97, 2}};
    Pathv path = Polyline(points, false, 20, 0, 1);
    path.Stroke();
    ASSERT_FALSE(path.outline.empty());
    const Point end = points.back();
    const double length = std::hypot(2.0, 5.0);
    const Point along{2.0 / length, 5.0 / length};
    bool capped = false;
    for (size_t i = 2; i + 1 < path.outline.size(); i += 2) {
        const Point p{path.outline[i] - end.x, path.outline[i + 1] - end.y};
        capped |= std::fabs(std::hypot(p.x, p.y) - 10.0) < 0.05 && p.x * along.x + p.y * along.y > 9.9;
    }
    EXPECT_TRUE(capped) << "the cap reaches half the width beyond the end";
}

TEST(Stroke, AnInnerCornerGivesOnePoint) {
    Pathv path = Polyline({{0, 0}, {100, 0}, {100, 100}}, false, 10, 0, 0);
    path.Stroke();
    // Side A with its miter (start, corner, miter point, corner, end), side B with the inner point, the
    // first point again.
    const List expected{20, 1, 0, -5, 100, -5, 105, -5, 105, 0, 105, 100, 95, 100, 95, 5, 0, 5, 0, -5};
    EXPECT_EQ(path.outline, expected);
}

TEST(Stroke, ClosedRecordsOfOneAndTwoPoints) {
    Pathv open = Polyline({{0, 0}, {100, 0}}, false, 10, 2, 1);
    Pathv closed = Polyline({{0, 0}, {100, 0}}, true, 10, 2, 1);
    open.Stroke();
    closed.Stroke();
    EXPECT_EQ(closed.outline, open.outline) << "two points stroke as an open line";

    Pathv dot = Polyline({{7, 7}}, true, 10, 0, 1);
    dot.Stroke();
    EXPECT_TRUE(dot.outline.empty()) << "a butt dot is nothing";
    dot.SetEndCap(1);
    dot.Stroke();
    ASSERT_FALSE(dot.outline.empty());
    EXPECT_EQ(dot.outline[1], 1.0);
    for (size_t i = 2; i < dot.outline.size(); i += 2)
        EXPECT_NEAR(std::hypot(dot.outline[i] - 7, dot.outline[i + 1] - 7), 5.0, 0.03);
}

TEST(Stroke, AClosedSquareIsARing) {
    Pathv square = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, 10, 0, 0);
    square.Stroke();
    EXPECT_NEAR(RecordArea(square.outline), 110.0 * 110.0 - 90.0 * 90.0, 0.01);
}

TEST(Stroke, AZeroWidthOutlineLiesOnThePath) {
    Pathv path = Polyline({{0, 0}, {50, 0}, {50, 30}}, false, 0, 0, 0);
    path.Stroke();
    for (size_t i = 2; i < path.outline.size(); i += 2) {
        const double x = path.outline[i], y = path.outline[i + 1];
        EXPECT_TRUE((y == 0 && x >= 0 && x <= 50) || (x == 50 && y >= 0 && y <= 30)) << x << "," << y;
    }
}

TEST(Stroke, RecordsThatDoNotFitTheListAreNotWalked) {
    for (const List& bad : {List{1e9, 0, 1, 1, 2, 2}, List{std::numeric_limits<double>::quiet_NaN(), 0, 1, 1},
                            List{1, 0, 1, 1}, List{5}}) {
        Pathv path;
        path.SetFlattened(bad);
        path.Stroke();
        EXPECT_TRUE(path.outline.empty());
    }
}

TEST(OffsetWindow, StartsAfterAVertexAndCutsAtItsEnd) {
    struct Case {
        double start, end;
        List outline;
    };
    const Case cases[] = {
        {10, 15, {6, 0, 11, 0, 11, 5}}, // exactly at the vertex: the window begins with the next segment
        {5, 15, {10, 0, 5, -1, 10, -1, 11, 0, 11, 5}}, // a bevel at the vertex,
        {100, 200, {2, 0}},                            // beyond the path: only the header
    };
    for (const Case& c : cases) {
        Pathv path = Polyline({{0, 0}, {10, 0}, {10, 10}}, false, 2, 0, 2);
        path.OffsetWindow(c.start, c.end);
        EXPECT_EQ(path.outline, c.outline) << c.start;
    }
    Pathv path = Polyline({{0, 0}, {10, 0}}, false, 2, 0, 2);
    path.outline = {1, 2, 3};
    path.OffsetWindow(0, 0);
    EXPECT_EQ(path.outline, (List{1, 2, 3})) << "an empty window leaves the outline";
}

TEST(OffsetWindow, AnUnderlineBandRunsBesideTheBaseline) {
    Pathv baseline = Polyline({{0, 0}, {100, 0}}, false, 2, 1, 1);
    const restrel::LineTrace::OffsetBand band = BuildOffsetBand(baseline, -3 * 2.0, 2.0, 10, 60);
    // Centre line 3 to the other side of side A, butt ends over [10, 60].
    EXPECT_EQ(band.bounds, (std::array<double, 4>{10, 2, 60, 4}));
    EXPECT_NEAR(RecordArea(band.outline), 100.0, 1e-9);
}

} // namespace
