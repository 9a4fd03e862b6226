// Tests of the outline conversion: 16.16 values, curve flattening against the closed-form curves, the
// clean-up order of each block format, format dispatch by flags, and blocks that do not hold together.
#include "title/glyphs/outline/OutlineConversion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "title/glyphs/tests/OutlineBlocks.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

// Builds outline blocks in memory, runs them through ConvertCharacterOutline into an empty shape
// set and checks the shapes, points and triangles that result. The defaults of scale 0 and no
// flags read glyph outline records or, when the block begins with -1, a stored shape set; tests of
// the other formats pass flags. An outline may come back with another start point or direction, so
// the curve tests pass it through OnlyOutline and turn the list where needed before comparing it
// with the closed form. Tests of damaged blocks count the shapes that are left.
CShapeSet Convert(const Bytes& block, int32_t scale = 0, uint32_t flags = 0, uint32_t options = 0) {
    CShapeSet set;
    ConvertCharacterOutline(set, scale, block.data(), block.size(), flags, options);
    return set;
}

// The outline of the only shape in its original direction (grouping may have reversed it).
std::vector<OutlinePoint> OnlyOutline(const CShapeSet& set, const Pt& start) {
    // An EXPECT, because a function that returns a value cannot use ASSERT; the empty return after
    // it keeps front() from being called on an empty set.
    EXPECT_EQ(set.shapes.size(), 1u);
    if (set.shapes.empty()) return {};
    std::vector<OutlinePoint> p(set.shapes.front().outline.points.begin(),
                                set.shapes.front().outline.points.end());
    // Rotate so that the start point leads; reverse when the rest runs the other way.
    const auto at = std::find_if(p.begin(), p.end(),
                                 [&](const OutlinePoint& q) { return q.x == start.x && q.y == start.y; });
    // A missing start point returns the list as it stands. Otherwise only the rotation happens
    // here: the direction stays as found, and callers that need start-to-end order reverse
    // everything after the first point themselves.
    if (at == p.end()) return p;
    std::rotate(p.begin(), at, p.end());
    return p;
}

Pt Quadratic(Pt a, Pt c, Pt b, double t) {
    const double u = 1 - t;
    return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

TEST(OutlineConversion, FixedPointValues) {
    const struct {
        uint16_t fraction;
        int16_t integer;
        double value;
    } cases[] = {{0xC000, -1, -0.25},
                 {0x8000, 1, 1.5},
                 {0, 0, 0.0},
                 {0xFFFF, 32767, 32767.0 + 65535.0 / 65536.0},
                 {0, -32768, -32768.0}};
    for (const auto& row : cases) {
        Bytes b;
        // The fraction is stored first and is added upwards to the signed integer part, even for
        // negative values: 0xC000 is 0.75, so with -1 it gives -0.25, not -1.75. Every value in
        // the table is exact in a double, so the comparison needs no tolerance.
        Put16(b, row.fraction);
        Put16(b, uint16_t(row.integer));
        EXPECT_EQ(Fixed16_16(b.data()), row.value) << row.integer << "." << row.fraction;
    }
}

TEST(OutlineConversion, QuadraticSplinesByForwardDifferences) {
    const Pt start{0, 0}, control{10, 20}, end{20, 0};
    // A 2-point spline adds its points at t = 1/25 … 24/25 and not its end.
    std::vector<OutlinePoint> p = OnlyOutline(Convert(GlyphPolygon(start, {{2, {control, end}}})), start);
    // The start point and 24 curve points. The end (20, 0) is missing because no record follows
    // the spline, so the outline closes from t = 24/25 straight back to the start.
    ASSERT_EQ(p.size(), 25u);
    // On this curve x is 20t and rises steadily, so a falling x right after the start means the
    // outline was reversed. Reversing from the second element on keeps the start in front. The
    // first curve point is then (0.8, 1.536).
    if (p[1].x > p[2].x) std::reverse(p.begin() + 1, p.end());
    for (int k = 1; k <= 24; ++k) {
        const Pt q = Quadratic(start, control, end, k / 25.0);
        EXPECT_NEAR(p[size_t(k)].x, q.x, 1e-9) << k;
        EXPECT_NEAR(p[size_t(k)].y, q.y, 1e-9) << k;
    }
    // Followed by a line record it also adds its end point, before the line's points.
    p = OnlyOutline(Convert(GlyphPolygon(start, {{2, {control, end}}, {1, {{20, -10}}}})), start);
    // The start, 24 curve points, the spline's end point and the one point of the line record.
    ASSERT_EQ(p.size(), 27u);
    if (p[1].x > p[2].x) std::reverse(p.begin() + 1, p.end());
    EXPECT_EQ(p[25].x, 20.0);
    EXPECT_EQ(p[25].y, 0.0);
    EXPECT_EQ(p[26].y, -10.0);
}

TEST(OutlineConversion, SecondSegmentStartsFromTheLastPointNotTheMidpoint) {
    const Pt start{0, 0}, q0{10, 20}, q1{30, 20}, q2{40, 0};
    std::vector<OutlinePoint> p = OnlyOutline(Convert(GlyphPolygon(start, {{2, {q0, q1, q2}}})), start);
    // Three points after the start make two quadratic segments of 24 points each, plus the start;
    // the end q2 is again left out.
    ASSERT_EQ(p.size(), 49u);
    if (p[1].x > p[2].x) std::reverse(p.begin() + 1, p.end());
    const Pt mid{20, 20};
    // The first segment aims at the midpoint (20, 20) of q0 and q1 but stops at t = 24/25, which
    // is (19.2, 19.968). The second segment is expected to begin there, so a change that starts it
    // from the midpoint would shift all of its points except in the limit at q2.
    const Pt from = Quadratic(start, q0, mid, 24.0 / 25.0);
    for (int k = 1; k <= 24; ++k) {
        const Pt q = Quadratic(from, q1, q2, k / 25.0);
        EXPECT_NEAR(p[size_t(24 + k)].x, q.x, 1e-9) << k;
        EXPECT_NEAR(p[size_t(24 + k)].y, q.y, 1e-9) << k;
    }
}

TEST(OutlineConversion, CubicGroupEndsExactlyOnItsEnd) {
    const Pt start{0, 0}, c1{0, 30}, c2{30, 30}, end{30.5, 0.25};
    std::vector<OutlinePoint> p = OnlyOutline(Convert(GlyphPolygon(start, {{3, {c1, c2, end}}})), start);
    ASSERT_EQ(p.size(), 25u);
    if (p[1].x > p[2].x) std::reverse(p.begin() + 1, p.end());
    for (int k = 1; k <= 24; ++k) {
        // The cubic takes 24 steps of 1/24 where the quadratic takes steps of 1/25, so its last
        // point is t = 1 and the end is included. The term for the start point is left out of the
        // formula below because the start is (0, 0).
        const double t = k / 24.0, u = 1 - t;
        EXPECT_NEAR(p[size_t(k)].x, 3 * t * u * u * c1.x + 3 * t * t * u * c2.x + t * t * t * end.x, 1e-9);
    }
    // Exact comparison, unlike the points before it: the end must be the stored point itself, with
    // no rounding gathered over the steps. Both 30.5 and 0.25 are exact in 16.16.
    EXPECT_EQ(p[24].x, end.x);
    EXPECT_EQ(p[24].y, end.y);
}

TEST(OutlineConversion, TriangleAndItsToleranceAndBaseZ) {
    const Bytes triangle = LinePolygon({{0, 0}, {10, 0}, {5, 1}});
    // 16 bytes of polygon header, 4 of record header and two points of 8 bytes.
    ASSERT_EQ(triangle.size(), 36u);
    const CShapeSet one = Convert(triangle, 0);
    ASSERT_EQ(one.shapes.size(), 1u);
    std::vector<int32_t> indices = one.shapes.front().triangles;
    // Sorted because the test only asks that the triangle uses each point once, not which corner
    // comes first or which way it runs.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
    // Scale 40000: tolerance 2.5 > the middle point's 1.96 from the chord; two points, no triangle,
    // and the two points keep z = -scale (edge angles need three).
    const CShapeSet thin = Convert(triangle, 40000);
    // The middle point is (10, 0), whose distance from the chord (0, 0) to (5, 1) is 10 / √26 ≈
    // 1.96. Dropping it leaves a shape of two points, which stays in the set without triangles, so
    // code that reads the set cannot assume three points per outline.
    ASSERT_EQ(thin.shapes.size(), 1u);
    EXPECT_EQ(thin.shapes.front().outline.Count(), 2u);
    EXPECT_TRUE(thin.shapes.front().triangles.empty());
    EXPECT_EQ(thin.shapes.front().outline.points.front().z, -40000.0);
}

TEST(OutlineConversion, PolygonsOfAnotherKindAreSkippedBySize) {
    const Bytes other = GlyphPolygon({50, 50}, {{1, {{60, 50}, {55, 60}}}}, 25);
    // The skipped polygon comes first, so the second is found only if the walk moves on by the
    // size in the header. Its points all have x of 50 or more, which is how the check below tells
    // the two apart.
    const CShapeSet set = Convert(Join({other, LinePolygon({{0, 0}, {10, 0}, {5, 8}})}));
    ASSERT_EQ(set.shapes.size(), 1u);
    EXPECT_LT(set.shapes.front().outline.points.front().x, 11.0);
    EXPECT_TRUE(Convert({}).shapes.empty()) << "a block of length 0";
}

TEST(OutlineConversion, CleanUpOrderOfEachFormat) {
    // A repeated point: glyph records drop it per polygon; contour paths keep it.
    const std::vector<Pt> repeated = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Convert(LinePolygon(repeated)).shapes.front().outline.Count(), 4u);
    EXPECT_EQ(Convert(ContourPath({repeated}), 0, kFlagContourPath).shapes.front().outline.Count(), 5u);
    // Both drop a closing point.
    std::vector<Pt> closed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(Convert(LinePolygon(closed)).shapes.front().outline.Count(), 4u);
    EXPECT_EQ(Convert(ContourPath({closed}), 0, kFlagContourPath).shapes.front().outline.Count(), 4u);
    // A polygon record runs in the flag-0 direction, its vertical edges spread apart on x.
    const CShapeSet square = Convert(PolygonRecord({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0, 0x1000);
    ASSERT_EQ(square.shapes.size(), 1u);
    bool moved = false, closingVertical = false;
    for (const OutlinePoint& p : square.shapes.front().outline.points) {
        // The edge from (10, 0) to (10, 10) is vertical, so its second point is expected 0.01313
        // further along x.
        if (std::fabs(p.x - 10.01313) < 1e-12 && p.y == 10.0) moved = true;
        if (p.x == 0.0 && p.y == 0.0) closingVertical = true;
        EXPECT_FALSE(p.x == 10.0 && p.y == 10.0) << "the third point moved";
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(closingVertical) << "the closing edge (0,10) to (0,0) stays vertical";
}

TEST(OutlineConversion, FlagsChooseTheFormatAndRule) {
    const Bytes polygon = PolygonRecord({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // 0x3200 sets both the 0x3000 bits and 0x200. The same 44-byte block is then read with 0x200
    // alone, where it is shorter than the 56 bytes that come before a path's first contour.
    EXPECT_EQ(Convert(polygon, 0, 0x3200).shapes.size(), 1u) << "0x3000 wins over 0x200";
    EXPECT_TRUE(Convert(polygon, 0, 0x200).shapes.empty()) << "too short for a contour path";
    // A pentagram: non-zero fills it as one shape, the odd rule leaves its five points.
    std::vector<Pt> star;
    for (int k = 0; k < 5; ++k) {
        // Steps of 144° visit every second corner of a regular pentagon, so the lines cross. The
        // middle is wound twice and the tips once: the non-zero rule fills everything as one
        // shape, while the odd rule leaves the middle empty and the five tips apart.
        const double a = (90.0 + 144.0 * k) * M_PI / 180.0;
        star.push_back({std::round(100 * std::cos(a)), std::round(100 * std::sin(a))});
    }
    EXPECT_EQ(Convert(PolygonRecord(star), 0, 0x1000).shapes.size(), 1u);
    EXPECT_EQ(Convert(PolygonRecord(star), 0, 0x2000).shapes.size(), 5u);
    // -1 first is a stored shape set only on the default path.
    const Bytes stored =
        StoredShapes({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{2, 2}, {2, 4}, {4, 4}, {4, 2}}}}});
    const CShapeSet read = Convert(stored);
    ASSERT_EQ(read.shapes.size(), 1u);
    EXPECT_EQ(read.shapes.front().holes.size(), 1u);
    EXPECT_FALSE(read.shapes.front().triangles.empty());
    EXPECT_TRUE(Convert(stored, 0, kFlagContourPath).shapes.empty());
    // A polygon record keeps its type at byte 16. In this block that is the first outline point's
    // y, 0.0, so the type reads as 0.
    EXPECT_TRUE(Convert(stored, 0, 0x1000).shapes.empty()) << "its record type is not 1";
}

TEST(OutlineConversion, BlocksThatDoNotHoldTogether) {
    const Bytes good = LinePolygon({{0, 0}, {10, 0}, {5, 8}});
    Bytes sizePastEnd = good;
    sizePastEnd[0] = 200;
    Bytes negativeCount = good;
    // Bytes 18 and 19 are the point count of the first curve record, after the 16-byte header and
    // the 2-byte type; 0xFFFF reads as -1 when signed.
    negativeCount[18] = 0xFF, negativeCount[19] = 0xFF;
    Bytes countPastEnd = good;
    // Nine points would need 72 bytes, and the polygon has 16 left.
    countPastEnd[18] = 9;
    // The line record before the bad curve already gives three points, so here and in the
    // quadratic case below one shape is expected: the bad curve does not cost the polygon its good
    // points.
    const Bytes oddCubic = GlyphPolygon({0, 0}, {{1, {{10, 0}, {10, 10}}}, {3, {{5, 5}, {0, 5}}}});
    const Bytes shortQuadratic = GlyphPolygon({0, 0}, {{1, {{10, 0}, {10, 10}}}, {2, {{5, 5}}}});
    Bytes zeroSize = good;
    zeroSize[0] = 0;
    Bytes hugeShapes;
    Put32(hugeShapes, 0xFFFFFFFFu);
    PutFloat(hugeShapes, 1e30f);
    Bytes nanCount = hugeShapes;
    // Keeps the leading -1 and replaces only the count.
    nanCount.resize(4);
    PutFloat(nanCount, std::nanf(""));
    Bytes hugePoints;
    Put32(hugePoints, 0xFFFFFFFFu);
    PutFloat(hugePoints, 1.0f);
    // 3e9 lies above the largest signed 32-bit value, so the count must be checked as a float
    // before it is converted.
    PutFloat(hugePoints, 3e9f);
    Bytes nanPoints = StoredShapes({{{{0, 0}, {10, 0}, {10, 10}}, {}}, {{{0, 0}, {10, 0}, {10, 10}}, {}}});
    // Byte 12 follows the -1, the shape count and the outline's point count. The two shapes are
    // alike and only the first is damaged, so the one expected shape shows that reading goes on
    // after it.
    nanPoints[12] = 0, nanPoints[13] = 0, nanPoints[14] = 0xC0, nanPoints[15] = 0x7F; // first x: NaN
    Bytes pathPastEnd = ContourPath({{{0, 0}, {1, 0}, {1, 1}}});
    // Byte 60 is the low byte of the first contour's point count, which goes from 3 to 255; at 16
    // bytes a point that is 4080 bytes.
    pathPastEnd[60] = 0xFF;
    Bytes pathHugeCount = ContourPath({{{0, 0}, {10, 0}, {10, 10}}});
    // The contour count becomes 0xFFFFFFFF, yet the one contour that is present must still come
    // out: the walk ends at the block's end, not at the count.
    pathHugeCount[8] = 0xFF, pathHugeCount[9] = 0xFF, pathHugeCount[10] = 0xFF, pathHugeCount[11] = 0xFF;
    Bytes pathNaN = ContourPath({{{0, 0}, {10, 0}, {10, 10}}, {{20, 0}, {30, 0}, {30, 10}}});
    for (int i = 0; i < 8; ++i) pathNaN[64 + size_t(i)] = i == 7 ? 0x7F : i == 6 ? 0xF8 : 0; // NaN
    Bytes polygonPastEnd = PolygonRecord({{0, 0}, {10, 0}, {10, 10}});
    // One missing byte cuts into the last point, and the whole record is refused, not just that
    // point.
    polygonPastEnd.resize(polygonPastEnd.size() - 1);
    const struct {
        const char* name;
        Bytes block;
        uint32_t flags;
        size_t shapes;
    } cases[] = {
        {"size past the end", sizePastEnd, 0, 0},
        {"good polygon after a size past the end", Join({sizePastEnd, good}), 0, 0},
        {"size 0 ends the walk", Join({zeroSize, good}), 0, 0},
        {"truncated header", Bytes(good.begin(), good.begin() + 10), 0, 0},
        {"negative point count", negativeCount, 0, 0},
        {"point count past the polygon", countPastEnd, 0, 0},
        {"cubic count not a multiple of 3", oddCubic, 0, 1},
        {"quadratic of one point", shortQuadratic, 0, 1},
        {"stored shape count beyond the block", hugeShapes, 0, 0},
        {"stored shape count not a number", nanCount, 0, 0},
        {"stored point count beyond the block", hugePoints, 0, 0},
        {"stored outline point not a number", nanPoints, 0, 1},
        {"contour path points past the end", pathPastEnd, kFlagContourPath, 0},
        {"contour path count beyond the block", pathHugeCount, kFlagContourPath, 1},
        {"contour path point not a number", pathNaN, kFlagContourPath, 1},
        {"polygon record points past the end", polygonPastEnd, 0x1000, 0},
        {"polygon record of one point", PolygonRecord({{0, 0}}), 0x1000, 0},
        {"polygon record of another type", PolygonRecord({{0, 0}, {1, 0}, {1, 1}}, 2), 0x2000, 0},
    };
    // The expected counts separate damage that costs the whole block (0) from damage that costs
    // one curve, contour or shape (1).
    for (const auto& row : cases)
        EXPECT_EQ(Convert(row.block, 0, row.flags).shapes.size(), row.shapes) << row.name;
}

} // namespace
