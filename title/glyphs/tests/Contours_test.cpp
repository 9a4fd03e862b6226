// Tests of the outline contours: the clean-up operations, orientation, the tiny test and edge angles as
// one table of cases worked out by hand from the operations' rules, then relations and the two
// groupings into shapes.
#include "title/glyphs/outline/Contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "title/glyphs/tests/OutlineBlocks.h"

namespace {

using namespace glyphs;
using glyphs_test::ContourOf;
using glyphs_test::PointsOf;
using glyphs_test::Pt;
using glyphs_test::Square;

std::string Text(const std::vector<Pt>& points) {
    std::string s;
    for (const Pt& p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

struct ContourCase {
    const char* name;
    std::vector<Pt> input;
    std::function<void(CContour&)> operation;
    std::vector<Pt> expected; // the points afterwards
};

TEST(Contours, CleanUpOperations) {
    const ContourCase cases[] = {
        {"repeated point keeps one copy",
         {{0, 0}, {1, 0}, {1, 0}, {1, 1}},
         [](CContour& c) { c.RemoveRepeatedPoints(); },
         {{0, 0}, {1, 0}, {1, 1}}},
        {"last equal to first is not a repeat",
         {{0, 0}, {1, 0}, {0, 0}},
         [](CContour& c) { c.RemoveRepeatedPoints(); },
         {{0, 0}, {1, 0}, {0, 0}}},
        {"closing point: the first goes",
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}},
         [](CContour& c) { c.RemoveClosingPoint(); },
         {{1, 0}, {1, 1}, {0, 0}}},
        {"one point is its own closing point", {{3, 3}}, [](CContour& c) { c.RemoveClosingPoint(); }, {}},
        // Edges 0-1 and 2-3 cross: the loop 1..2 holds 2 of 5 points and goes.
        {"figure eight loses its smaller loop",
         {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {4, -4}},
         [](CContour& c) { c.RemoveSelfIntersections(); },
         {{0, 0}, {2, 0}, {4, -4}}},
        // Edges 0-1 and 4-5 cross: the loop 1..4 holds 4 of 6 points and stays, without its ends.
        {"figure eight keeps a loop above half the points",
         {{0, 0}, {2, 2}, {4, 6}, {-2, 6}, {0, 2}, {2, 0}},
         [](CContour& c) { c.RemoveSelfIntersections(); },
         {{4, 6}, {-2, 6}}},
        // Edge 1-2 crosses the closing edge: the loop 2..4 stays without its first point.
        {"crossing of the closing edge",
         {{0, 0}, {0, 2}, {2, 0}, {4, 1}, {2, 2}},
         [](CContour& c) { c.RemoveSelfIntersections(); },
         {{4, 1}, {2, 2}}},
        {"touching at an end point is no crossing",
         {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}},
         [](CContour& c) { c.RemoveSelfIntersections(); },
         {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}},
        {"tolerance 0 removes nothing",
         {{0, 0}, {1, 0}, {2, 0}},
         [](CContour& c) { c.Simplify(0.0); },
         {{0, 0}, {1, 0}, {2, 0}}},
        {"three collinear points become two",
         {{0, 0}, {1, 0}, {2, 0}},
         [](CContour& c) { c.Simplify(0.5); },
         {{0, 0}, {2, 0}}},
        {"a point exactly at the tolerance stays",
         {{0, 0}, {1, 1}, {2, 0}},
         [](CContour& c) { c.Simplify(1.0); },
         {{0, 0}, {1, 1}, {2, 0}}},
        {"runs within the tolerance thin to their ends",
         {{0, 0}, {1, 0.1}, {2, 0}, {3, 0.1}, {4, 0}, {4, 4}},
         [](CContour& c) { c.Simplify(0.5); },
         {{0, 0}, {4, 0}, {4, 4}}},
        {"a zero-length chord takes what lies between",
         {{0, 0}, {5, 5}, {0, 0}},
         [](CContour& c) { c.Simplify(0.1); },
         {{0, 0}, {0, 0}}},
    };
    for (const ContourCase& row : cases) {
        CContour contour = ContourOf(row.input);
        row.operation(contour);
        EXPECT_EQ(Text(PointsOf(contour)), Text(row.expected)) << row.name;
        EXPECT_EQ(contour.Count(), row.expected.size()) << row.name;
    }
}

TEST(Contours, Orientation) {
    const struct {
        const char* name;
        std::vector<Pt> points;
        uint8_t expected;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
        {"square reversed", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
        // The lowest point's neighbours are collinear with it: the next points out decide.
        {"collinear lowest points", {{0, 8}, {4, 0}, {8, 0}, {0, 0}, {-2, 4}}, 1},
        {"collinear lowest points reversed", {{-2, 4}, {0, 0}, {8, 0}, {4, 0}, {0, 8}}, 0},
        {"all collinear keeps the last sign", {{0, 0}, {1, 0}, {2, 0}}, 1},
        {"lowest y, then largest x decides the vertex", {{0, 0}, {4, 0}, {2, 3}}, 0},
    };
    for (const auto& row : cases) {
        CContour c = ContourOf(row.points);
        c.orientation = 7;
        c.UpdateOrientation();
        EXPECT_EQ(c.orientation, row.expected) << row.name;
        c.Reverse();
        EXPECT_EQ(c.orientation, row.expected ? 0 : 1) << row.name << ": Reverse toggles";
    }
    CContour empty;
    empty.orientation = 1;
    empty.UpdateOrientation();
    EXPECT_EQ(empty.orientation, 1) << "an empty contour keeps its value";
}

TEST(Contours, TinyContours) {
    const struct {
        const char* name;
        std::vector<Pt> points;
        bool tiny;
    } cases[] = {
        {"two points", {{0, 0}, {10, 0}}, true},
        {"triangle with a side of 3.9", {{0, 0}, {3.9, 0}, {2, 10}}, true},
        {"triangle with sides of 4.0", {{0, 0}, {4, 0}, {2, 3.4641016151377544}}, false},
        {"quadrilateral, AB and CD short", {{0, 0}, {3, 0}, {3, 10}, {0, 10}}, true},
        {"quadrilateral, AB and BC short", {{0, 0}, {3, 0}, {3, 3}, {-10, 10}}, false},
        {"pentagon, AB, CD and EA short", {{0, 0}, {3, 0}, {3, 20}, {0, 20}, {-2, 2}}, true},
        {"pentagon, BC, DE and EA short", {{0, 0}, {20, 0}, {20, 3}, {2, 3}, {1, 1}}, true},
        {"pentagon, AB and CD short only", {{0, 0}, {3, 0}, {3, 20}, {0, 20}, {-10, 10}}, false},
        {"hexagon never", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}, {0, 0.2}}, false},
    };
    for (const auto& row : cases) EXPECT_EQ(ContourOf(row.points).IsTiny(), row.tiny) << row.name;
    ContourList list;
    list.push_back(ContourOf({{0, 0}, {1, 0}, {0, 1}}));
    list.push_back(ContourOf({{0, 0}, {10, 0}, {0, 10}}));
    ClearTinyContours(list);
    ASSERT_EQ(list.size(), 2u) << "emptied contours stay in the list";
    EXPECT_EQ(list.front().Count(), 0u);
    EXPECT_EQ(list.back().Count(), 3u);
}

TEST(Contours, InsideTestAndRelations) {
    const CContour square = ContourOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_TRUE(square.ContainsPoint(1, 1));
    EXPECT_TRUE(square.ContainsPoint(2, 0)) << "the lower end of an edge is included";
    EXPECT_FALSE(square.ContainsPoint(2, 4)) << "the upper end is not";
    EXPECT_FALSE(square.ContainsPoint(4, 2)) << "x must lie left of the crossing";
    EXPECT_FALSE(CContour().ContainsPoint(0, 0));
    const CContour inner = ContourOf({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    const CContour apart = ContourOf({{10, 10}, {11, 10}, {11, 11}});
    const CContour across = ContourOf({{3, 1}, {6, 1}, {6, 2}, {3, 2}});
    EXPECT_EQ(Relation(inner, square), 1);
    EXPECT_EQ(Relation(square, inner), 2);
    EXPECT_EQ(Relation(square, apart), 0);
    EXPECT_EQ(Relation(across, square), 3);
    // No point of the square lies in a stroke that starts inside it and leaves: the two overlap, the
    // stroke is no hole (two strokes of a glyph meeting at a junction).
    const CContour leaving = ContourOf({{3, 3}, {8, -1}, {9, 0}});
    EXPECT_EQ(Relation(square, leaving), 3);
    EXPECT_EQ(Relation(leaving, square), 3);
    EXPECT_EQ(Relation(CContour(), square), 0);
    EXPECT_EQ(Relation(square, CContour()), 0);
}

TEST(Contours, EdgeAnglesOfThreePointsAndMore) {
    CContour square = ContourOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    square.UpdateEdgeAngles();
    const std::vector<double> expected = {1.5 * M_PI, 0.0, 0.5 * M_PI, M_PI};
    size_t i = 0;
    for (const OutlinePoint& p : square.points) EXPECT_DOUBLE_EQ(p.z, expected[i++]);
    CContour two;
    two.AppendPoint(0, 0, 7.0);
    two.AppendPoint(1, 1, 8.0);
    two.UpdateEdgeAngles();
    EXPECT_EQ(two.points.front().z, 7.0);
    EXPECT_EQ(two.points.back().z, 8.0);
}

ContourList Oriented(const std::vector<std::vector<Pt>>& contours) {
    ContourList list;
    for (const auto& c : contours) {
        list.push_back(ContourOf(c));
        list.back().UpdateOrientation();
    }
    return list;
}

TEST(Contours, GroupByNesting) {
    const struct {
        const char* name;
        std::vector<std::vector<Pt>> contours;
        std::vector<size_t> holesPerShape;
    } cases[] = {
        {"two disjoint squares", {Square(0, 0, 4), Square(10, 0, 4)}, {0, 0}},
        {"a square inside a square", {Square(0, 0, 10), Square(2, 2, 6)}, {1}},
        {"a third inside the hole", {Square(0, 0, 10), Square(2, 2, 6), Square(4, 4, 2)}, {1, 0}},
        {"an overlapping contour as if alone", {Square(0, 0, 10), Square(8, 8, 10)}, {0, 0}},
        {"a stroke from inside a bar out of it, listed after it",
         {Square(0, 0, 4), {{3, 3}, {8, -1}, {9, 0}}},
         {0, 0}},
        // Both big squares hold the small one: depth 2 with no hole to sit in, so it is dropped.
        {"inside two overlapping contours", {Square(0, 0, 10), Square(2, 0, 10), Square(4, 4, 1)}, {0, 0}},
        {"an empty contour vanishes", {Square(0, 0, 4), {}}, {0}},
    };
    for (const auto& row : cases) {
        ContourList list = Oriented(row.contours);
        CShapeSet set;
        set.shapes.emplace_back(); // grouping clears the set first
        set.GroupByNesting(list);
        ASSERT_EQ(set.shapes.size(), row.holesPerShape.size()) << row.name;
        size_t i = 0;
        for (const CShape& shape : set.shapes) {
            EXPECT_EQ(shape.holes.size(), row.holesPerShape[i++]) << row.name;
            // Outlines run with orientation 1, holes with 0.
            CContour outline = shape.outline;
            outline.UpdateOrientation();
            EXPECT_EQ(outline.orientation, 1) << row.name;
            for (CContour hole : shape.holes) {
                hole.UpdateOrientation();
                EXPECT_EQ(hole.orientation, 0) << row.name;
            }
        }
    }
    // The points move out of the listed contours.
    ContourList list = Oriented({Square(0, 0, 10), Square(2, 2, 6)});
    CShapeSet set;
    set.GroupByNesting(list);
    for (const CContour& c : list) EXPECT_EQ(c.Count(), 0u);
}

// Strokes drawn as separate contours, as fonts fill them: a contour running as the outermost ones do is
// an outline, one running the other way a hole of the innermost outline holding it. By depth the same
// list reads a bar through a frame's hole as a hole of the frame.
TEST(Contours, GroupByNestingByWinding) {
    auto reversed = [](std::vector<Pt> points) { return std::vector<Pt>(points.rbegin(), points.rend()); };
    const std::vector<Pt> bar = {{8, 1}, {12, 1}, {12, 19}, {8, 19}}; // crosses the frame's hole
    const struct {
        const char* name;
        std::vector<std::vector<Pt>> contours;
        std::vector<size_t> byWinding, byDepth; // holes per shape
    } cases[] = {
        {"a bar with a hole across a frame's hole",
         {Square(0, 0, 20), reversed(Square(2, 2, 16)), bar, reversed(Square(9, 4, 2))},
         {1, 1},
         {2}}, // and the bar's hole, at depth 3 in no hole of depth 2, is dropped
        {"a stroke drawn twice", {Square(0, 0, 4), Square(0, 0, 4), Square(10, 0, 4)}, {0, 0, 0}, {0, 0, 0}},
        {"an island in a hole",
         {Square(0, 0, 10), reversed(Square(2, 2, 6)), Square(4, 4, 2)},
         {1, 0},
         {1, 0}},
        // The outermost contours run both ways: read by depth.
        {"outermost contours that disagree", {Square(0, 0, 10), reversed(Square(20, 0, 4))}, {0, 0}, {0, 0}},
    };
    for (const auto& row : cases) {
        for (const auto fill : {CShapeSet::Fill::kByWinding, CShapeSet::Fill::kByDepth}) {
            ContourList list = Oriented(row.contours);
            CShapeSet set;
            set.GroupByNesting(list, fill);
            const std::vector<size_t>& expected =
                fill == CShapeSet::Fill::kByWinding ? row.byWinding : row.byDepth;
            std::vector<size_t> holes;
            for (const CShape& shape : set.shapes) holes.push_back(shape.holes.size());
            EXPECT_EQ(holes, expected) << row.name;
        }
    }
}

TEST(Contours, GroupByOrientation) {
    ContourList list;
    for (const auto& [points, orientation] : std::vector<std::pair<std::vector<Pt>, uint8_t>>{
             {Square(0, 0, 4), 0}, {Square(10, 0, 10), 0}, {Square(12, 2, 2), 1}, {{}, 1}}) {
        list.push_back(ContourOf(points));
        list.back().orientation = orientation;
    }
    CShapeSet set;
    set.GroupByOrientation(list);
    ASSERT_EQ(set.shapes.size(), 2u);
    EXPECT_EQ(set.shapes.front().holes.size(), 1u) << "the hole goes into the first shape, wherever it lies";
    EXPECT_EQ(set.shapes.back().holes.size(), 0u);
    EXPECT_EQ(list.front().Count(), 4u) << "points are copied";
    // Without an orientation-0 contour every contour is an outline of its own.
    for (CContour& c : list) c.orientation = 1;
    set.GroupByOrientation(list);
    EXPECT_EQ(set.shapes.size(), 3u);
    for (const CShape& s : set.shapes) EXPECT_TRUE(s.holes.empty());
}

TEST(Contours, UnsafeContoursAreEmptied) {
    ContourList list;
    list.push_back(ContourOf(Square(0, 0, 4)));
    list.push_back(ContourOf({{0, 0}, {std::nan(""), 1}, {2, 2}}));
    list.push_back(ContourOf({{0, 0}, {HUGE_VAL, 1}, {2, 2}}));
    list.push_back(ContourOf({{0, 0}, {kCoordinateLimit * 2, 1}, {2, 2}}));
    EXPECT_TRUE(ClearUnsafeContours(list));
    std::vector<uint32_t> counts;
    for (const CContour& c : list) counts.push_back(c.Count());
    EXPECT_EQ(counts, (std::vector<uint32_t>{4, 0, 0, 0}));
}

} // namespace
