// Tests of the two tessellation runs on GLU's tessellator. GLU's index order is not ours to fix, so the
// triangle runs are judged by properties: indices in range, areas adding up to the area the winding rule
// fills, no sample point in two triangles, a sample covered exactly when its own winding number passes
// the rule, and extra vertices lying on two input edges. The boundary runs are judged by counts,
// directions and the same sample test.
#include "title/glyphs/outline/Tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "title/glyphs/tests/OutlineBlocks.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

std::vector<Pt> Reversed(std::vector<Pt> p) {
    return {p.rbegin(), p.rend()};
}

std::vector<Pt> Pentagram(double r) {
    std::vector<Pt> p;
    for (int k = 0; k < 5; ++k) {
        const double a = (90.0 + 144.0 * k) * M_PI / 180.0;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// Within the tessellator's own rounding of its crossing points (about 1e-6 of the edge).
bool OnSegment(const OutlinePoint& p, const Pt& a, const Pt& b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double reach = 1e-6 * std::max(1.0, length);
    const double distance = std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
    return distance <= reach && p.x >= std::min(a.x, b.x) - reach && p.x <= std::max(a.x, b.x) + reach &&
           p.y >= std::min(a.y, b.y) - reach && p.y <= std::max(a.y, b.y) + reach;
}

// Tessellates a shape of the outline and holes and checks the properties; answers the shape.
CShape Triangulated(const std::vector<Pt>& outline, const std::vector<std::vector<Pt>>& holes,
                    double expectedArea) {
    CShape shape;
    shape.outline = ContourOf(outline);
    for (const auto& h : holes) shape.holes.push_back(ContourOf(h));
    Tessellate(shape);
    const std::vector<OutlinePoint> v = Vertices(shape);
    EXPECT_EQ(shape.triangles.size() % 3, 0u);
    double area = 0.0;
    for (size_t t = 0; t + 2 < shape.triangles.size(); t += 3) {
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_GE(shape.triangles[t + k], 0);
            EXPECT_LT(shape.triangles[t + k], int32_t(v.size()));
        }
        area += TriangleArea(v[size_t(shape.triangles[t])], v[size_t(shape.triangles[t + 1])],
                             v[size_t(shape.triangles[t + 2])]);
    }
    EXPECT_NEAR(area, expectedArea, 1e-6 * std::max(1.0, expectedArea));
    std::vector<std::vector<Pt>> all = {outline};
    all.insert(all.end(), holes.begin(), holes.end());
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& c : all)
        for (const Pt& p : c) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    // Samples off every edge of these inputs (their coordinates are whole or simple fractions).
    for (double y = minY + 0.0371; y < maxY; y += 0.2137) {
        for (double x = minX + 0.0913; x < maxX; x += 0.1931) {
            int inside = 0;
            for (size_t t = 0; t + 2 < shape.triangles.size(); t += 3)
                inside += InsideTriangle(v[size_t(shape.triangles[t])], v[size_t(shape.triangles[t + 1])],
                                         v[size_t(shape.triangles[t + 2])], x, y)
                              ? 1
                              : 0;
            EXPECT_LE(inside, 1) << x << "," << y;
            EXPECT_EQ(inside == 1, Winding(all, x, y) != 0) << x << "," << y;
        }
    }
    for (const OutlinePoint& extra : shape.extraVertices.points) {
        int edges = 0;
        for (const auto& c : all)
            for (size_t i = 0; i < c.size(); ++i)
                if (OnSegment(extra, c[i], c[(i + 1) % c.size()])) ++edges;
        EXPECT_GE(edges, 2) << "an extra vertex lies where two input edges cross";
    }
    return shape;
}

TEST(Tessellation, TriangleRuns) {
    const CShape square = Triangulated(Square(0, 0, 10), {}, 100.0);
    EXPECT_EQ(square.triangles.size(), 6u);
    EXPECT_TRUE(square.extraVertices.points.empty());

    const CShape ring = Triangulated(Square(0, 0, 10), {Reversed(Square(3, 3, 4))}, 84.0);
    EXPECT_EQ(ring.triangles.size(), 24u) << "8 triangles";
    // A hole running the outline's way adds to the winding number: under non-zero it is filled.
    Triangulated(Square(0, 0, 10), {Square(3, 3, 4)}, 100.0);

    const CShape bowTie = Triangulated({{0, 0}, {4, 4}, {4, 0}, {0, 4}}, {}, 8.0);
    ASSERT_EQ(bowTie.extraVertices.Count(), 1u);
    EXPECT_DOUBLE_EQ(bowTie.extraVertices.points.front().x, 2.0);
    EXPECT_DOUBLE_EQ(bowTie.extraVertices.points.front().y, 2.0);
    EXPECT_NE(std::find(bowTie.triangles.begin(), bowTie.triangles.end(), 4), bowTie.triangles.end())
        << "the crossing is vertex 4, after the four outline points";
    // The non-zero fill of a pentagram: ten triangles between the centre, a point and an inner corner.
    const double inner = 10.0 * std::cos(72.0 * M_PI / 180.0) / std::cos(36.0 * M_PI / 180.0);
    Triangulated(Pentagram(10.0), {}, 5.0 * 10.0 * inner * std::sin(36.0 * M_PI / 180.0));
}

TEST(Tessellation, TriangleRunsAppendAndSkipUnsafeShapes) {
    CShape shape;
    shape.outline = ContourOf(Square(0, 0, 1));
    shape.triangles = {9, 9, 9};
    Tessellate(shape);
    EXPECT_EQ(shape.triangles.size(), 9u) << "appended to what was there";
    CShape unsafe;
    unsafe.outline = ContourOf({{0, 0}, {std::nan(""), 0}, {1, 1}});
    Tessellate(unsafe);
    EXPECT_TRUE(unsafe.triangles.empty());
    CShape huge;
    huge.outline = ContourOf({{0, 0}, {1e30, 0}, {1, 1}});
    huge.holes.push_back(ContourOf(Square(0, 0, 1)));
    Tessellate(huge);
    EXPECT_TRUE(huge.triangles.empty());
}

struct BoundaryCase {
    const char* name;
    std::vector<Pt> polygon;
    uint32_t flags;
    size_t boundaries;
    std::vector<uint32_t> pointCounts; // empty: not checked
};

ContourList Boundaries(const std::vector<Pt>& polygon, uint32_t flags, uint32_t options = 0) {
    ContourList list;
    list.push_back(ContourOf(polygon));
    list.push_back(ContourOf(Square(50, 50, 1))); // only the first contour is resolved
    ResolveOverlaps(list, flags, options);
    return list;
}

TEST(Tessellation, BoundaryRuns) {
    std::vector<Pt> twice = Square(0, 0, 10);
    const std::vector<Pt> again = Square(0, 0, 10);
    twice.insert(twice.end(), again.begin(), again.end());
    const BoundaryCase cases[] = {
        {"bow-tie, odd", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, 0x2000, 2, {}},
        {"bow-tie, non-zero", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, 0x1000, 2, {}},
        {"square wound twice, non-zero", twice, 0x1000, 1, {}},
        {"square wound twice, odd", twice, 0x2000, 0, {}},
        {"pentagram, non-zero", Pentagram(10), 0x1000, 1, {10}},
        {"pentagram, odd", Pentagram(10), 0x2000, 5, {3, 3, 3, 3, 3}},
    };
    for (const BoundaryCase& row : cases) {
        const ContourList list = Boundaries(row.polygon, row.flags);
        EXPECT_EQ(list.size(), row.boundaries) << row.name;
        if (!row.pointCounts.empty()) {
            std::vector<uint32_t> counts;
            for (const CContour& c : list) counts.push_back(c.Count());
            EXPECT_EQ(counts, row.pointCounts) << row.name;
        }
        // What the boundaries enclose (by the odd rule over them) is what the rule fills.
        std::vector<std::vector<Pt>> out;
        for (const CContour& c : list) {
            out.push_back(PointsOf(c));
            for (const OutlinePoint& p : c.points) EXPECT_EQ(p.z, 0.0);
        }
        for (double y = -9.93; y < 10; y += 0.377) {
            for (double x = -9.91; x < 10; x += 0.419) {
                const int w = Winding({row.polygon}, x, y);
                const bool filled = (row.flags & 0x1000) != 0 ? w != 0 : (w & 1) != 0;
                EXPECT_EQ(Winding(out, x, y) != 0, filled) << row.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(Tessellation, OuterBoundariesKeepTheInputsDirection) {
    for (const auto& polygon : {Square(0, 0, 10), Reversed(Square(0, 0, 10))}) {
        const ContourList list = Boundaries(polygon, 0x1000);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(SignedArea(PointsOf(list.front())) > 0, SignedArea(polygon) > 0);
    }
}

TEST(Tessellation, OptionBitZeroEmptiesTinyBoundaries) {
    const std::vector<Pt> sliver = {{0, 0}, {3, 0}, {1, 20}};
    EXPECT_EQ(Boundaries(sliver, 0x1000, 0).front().Count(), 3u);
    const ContourList cleared = Boundaries(sliver, 0x1000, 1);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared.front().Count(), 0u);
}

TEST(Tessellation, UnsafeCoordinatesNeverReachTheTessellator) {
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e20}) {
        EXPECT_TRUE(Boundaries({{0, 0}, {bad, 0}, {5, 5}}, 0x1000).empty()) << bad;
    }
    ContourList empty;
    ResolveOverlaps(empty, 0x1000, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(Tessellation, RunsFromTwoThreadsNeverOverlap) {
    auto work = [] {
        for (int i = 0; i < 50; ++i) {
            CShape shape;
            shape.outline = ContourOf({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
            Tessellate(shape);
            EXPECT_EQ(shape.extraVertices.Count(), 1u);
            const ContourList list = Boundaries(Pentagram(10), 0x2000);
            EXPECT_EQ(list.size(), 5u);
        }
    };
    std::thread other(work);
    work();
    other.join();
    const imagecache::ReaderWriterLock::Snapshot after = TessellationLock().Inspect();
    EXPECT_EQ(after.writer, 0);
    EXPECT_TRUE(after.readers.empty());
}

} // namespace
