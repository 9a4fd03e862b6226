// Reading the four outline block formats, flattening their curves, and the clean-up order of each.
#include "title/glyphs/outline/OutlineConversion.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/ByteOrder.h"
#include "title/glyphs/outline/Bytes.h"
#include "title/glyphs/outline/Tessellation.h"

namespace glyphs {

namespace {

using byteorder::GetLE16;
using byteorder::GetLE32;

constexpr uint16_t kPolygonKind = 24;
constexpr uint16_t kLineRecord = 1;
constexpr uint16_t kCubicRecord = 3;
constexpr size_t kPolygonHeader = 16;
constexpr size_t kCurveHeader = 4;
constexpr size_t kFixedPoint = 8;
constexpr double kToleranceFactor = 0.0000625;
// Contours one conversion keeps: grouping relates every pair of them, so a block that lists more is
// read only up to this many (no glyph or logo comes near it).
constexpr size_t kMaxContours = 4096;

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// Needs eight readable bytes: x comes first, y four bytes later.
Point2 FixedPoint(const uint8_t* at) {
    return {Fixed16_16(at), Fixed16_16(at + 4)};
}

// Reads one kind-24 polygon of `size` bytes (its header included) into a new contour.
void ReadPolygon(ContourList& list, const uint8_t* polygon, size_t size, double steps, double baseZ) {
    AppendContour(list);
    CContour& contour = list.back();
    // Both start at the header's point. exact holds the end point as stored, and cubics start from
    // it; pen is the running position splines step from. Lines and cubics set both, while a spline
    // record moves pen step by step and sets exact once, at its end.
    Point2 exact = FixedPoint(polygon + 8);
    Point2 pen = exact;
    contour.AppendPoint(exact.x, exact.y, baseZ);
    // With 25 steps a curve yields 24 points. Cubics divide by 24, so their last point has t =
    // 24/24 = 1 and lands on the end; splines step by 1/25, so their last point has t = 0.96.
    const int32_t pointsPerCurve = int32_t(steps) - 1;
    const double cubicSteps = steps - 1.0;
    size_t at = kPolygonHeader;
    // at stays at or below size, because next is bounded by the count test below; otherwise this
    // unsigned subtraction would wrap.
    while (size - at >= kCurveHeader) {
        const uint16_t type = GetLE16(polygon + at);
        const int32_t count = int16_t(GetLE16(polygon + at + 2));
        // The count is signed, so a stored 0x8000 or more is negative and ends the polygon.
        // Dividing the room left, rather than multiplying the count, keeps the test free of
        // overflow.
        if (count < 0 || size_t(count) > (size - at - kCurveHeader) / kFixedPoint) break;
        const uint8_t* points = polygon + at + kCurveHeader;
        const size_t next = at + kCurveHeader + kFixedPoint * size_t(count);
        if (type == kLineRecord) {
            for (int32_t i = 0; i < count; ++i) {
                exact = pen = FixedPoint(points + kFixedPoint * size_t(i));
                contour.AppendPoint(exact.x, exact.y, baseZ);
            }
        } else if (type == kCubicRecord) {
            if (count % 3 != 0) break; // an inconsistent record ends the polygon
            for (int32_t g = 0; g < count; g += 3) {
                const Point2 c1 = FixedPoint(points + kFixedPoint * size_t(g));
                const Point2 c2 = FixedPoint(points + kFixedPoint * size_t(g + 1));
                const Point2 end = FixedPoint(points + kFixedPoint * size_t(g + 2));
                for (int32_t k = 1; k <= pointsPerCurve; ++k) {
                    const double t = double(k) / cubicSteps;
                    const double u = 1.0 - t;
                    const double a = u * u * u, b = 3.0 * t * u * u, c = 3.0 * t * t * u, d = t * t * t;
                    contour.AppendPoint(a * exact.x + b * c1.x + c * c2.x + d * end.x,
                                        a * exact.y + b * c1.y + c * c2.y + d * end.y, baseZ);
                }
                exact = pen = end;
            }
        } else {
            // Record types other than line and cubic land here and are read as quadratic splines.
            // One segment takes a control point and an end, hence at least two points.
            if (count < 2) break;
            const double h = 1.0 / steps;
            for (int32_t i = 0; i + 1 < count; ++i) {
                const Point2 q = FixedPoint(points + kFixedPoint * size_t(i));
                const Point2 q1 = FixedPoint(points + kFixedPoint * size_t(i + 1));
                // Between two neighbouring control points the segment ends at their midpoint; the
                // final point is a true end. With count 3, segment 0 has control p0 and ends
                // halfway between p0 and p1, and segment 1 has control p1 and ends at p2.
                const Point2 e = i + 2 == count ? q1 : Point2{(q.x + q1.x) / 2.0, (q.y + q1.y) / 2.0};
                // Forward differencing of pen + 2t(q - pen) + t²a: d is the first step and dd the
                // constant growth of that step. With pen 0, q 0, e 25 and h 0.04, a is 25, d 0.04
                // and dd 0.08, giving 0.04, 0.16, 0.36 and so on, which is 25t².
                const Point2 a{pen.x - 2.0 * q.x + e.x, pen.y - 2.0 * q.y + e.y};
                Point2 d{2.0 * h * (q.x - pen.x) + h * h * a.x, 2.0 * h * (q.y - pen.y) + h * h * a.y};
                const Point2 dd{2.0 * h * h * a.x, 2.0 * h * h * a.y};
                for (int32_t k = 0; k < pointsPerCurve; ++k) {
                    pen.x += d.x;
                    pen.y += d.y;
                    d.x += dd.x;
                    d.y += dd.y;
                    contour.AppendPoint(pen.x, pen.y, baseZ);
                }
            }
            exact = FixedPoint(points + kFixedPoint * size_t(count - 1));
            // The spline's end joins a following line or cubic record exactly.
            if (size - next >= kCurveHeader) {
                // Peeks at the next record's type, for which at least its four header bytes must
                // remain. Splines leave out t = 1, so without this point a following line would
                // start from the spline's last step instead of its end.
                const uint16_t following = GetLE16(polygon + next);
                if (following == kLineRecord || following == kCubicRecord)
                    contour.AppendPoint(exact.x, exact.y, baseZ);
            }
        }
        at = next;
    }
    contour.RemoveRepeatedPoints();
}

// Removes the closing points, cuts loops, simplifies and orients every contour (the glyph order).
void CleanGlyphContours(ContourList& list, double tolerance) {
    // Goes first, so that the geometric passes below do not compute with coordinates that are not
    // finite or are beyond the limit.
    ClearUnsafeContours(list);
    for (CContour& c : list) c.RemoveClosingPoint();
    for (CContour& c : list) c.RemoveSelfIntersections();
    for (CContour& c : list) c.Simplify(tolerance);
    // Comes last because the earlier passes can change the points that orientation is measured
    // from.
    for (CContour& c : list) c.UpdateOrientation();
}

void Finish(CShapeSet& set) {
    TessellateAll(set);
    set.UpdateAllEdgeAngles();
}

// A stored float count: its whole part, 0 for none; -1 when that many items of itemBytes do not fit
// in the bytes left.
int64_t StoredCount(float count, size_t left, size_t itemBytes) {
    // Written as a negated comparison so that NaN also gives 0, along with negative counts and
    // fractions below 1.
    if (!(count >= 1.0f)) return 0;
    // Compared as double before the cast, so a huge or infinite count gives -1 instead of an
    // undefined conversion. With 32 bytes left and 8-byte items, 3.7 gives 3 and 5 gives -1.
    if (double(count) > double(left / itemBytes)) return -1;
    return int64_t(count);
}

// Reads a stored contour (float count, then float x, y pairs) at *at; false when it does not fit.
bool ReadStoredContour(const uint8_t* block, size_t length, size_t* at, CContour& contour) {
    // Requires *at <= length on entry. A failure leaves *at where it was; success moves it past
    // the last point. A count of 0 succeeds with an empty contour.
    if (length - *at < 4) return false;
    const int64_t n = StoredCount(GetLEFloat(block + *at), length - *at - 4, 8);
    if (n < 0) return false;
    *at += 4;
    for (int64_t i = 0; i < n; ++i, *at += 8)
        contour.AppendPoint(double(GetLEFloat(block + *at)), double(GetLEFloat(block + *at + 4)), 0.0);
    return true;
}

} // namespace

double Fixed16_16(const uint8_t* at) {
    // The fraction is added upward for negative numbers too: bytes 00 80 FE FF are fraction 0x8000
    // and integer -2, so the value is -2 + 0.5 = -1.5.
    return double(int16_t(GetLE16(at + 2))) + double(GetLE16(at)) / 65536.0;
}

void ConvertCharacterOutline(CShapeSet& set, int32_t scale, const uint8_t* block, size_t length,
                             uint32_t flags, uint32_t options) {
    // A scale of 1000 gives a tolerance of 0.0625 and z = -1000.
    const double tolerance = double(scale) * kToleranceFactor;
    const double baseZ = -double(scale);
    // The readers test length before they touch the block, so a null block behaves like an empty
    // one.
    if (block == nullptr) length = 0;
    // The polygon bits take precedence when the contour path bit is set as well.
    if ((flags & (kFlagPolygonNonZero | kFlagPolygonOdd)) != 0) {
        ConvertPolygonOutline(set, block, length, baseZ, flags, options);
    } else if ((flags & kFlagContourPath) != 0) {
        ConvertContourPath(set, block, length, tolerance);
    } else {
        ConvertGlyphOutline(set, block, length, kCurveSteps, tolerance, baseZ);
    }
}

void ConvertGlyphOutline(CShapeSet& set, const uint8_t* block, size_t length, double steps, double tolerance,
                         double baseZ) {
    // A leading -1 cannot be mistaken for a polygon, whose size is at least 16. The stored shapes
    // make no use of steps, tolerance or baseZ.
    if (length >= 4 && int32_t(GetLE32(block)) == -1) {
        ReadStoredShapes(set, block, length);
        return;
    }
    ContourList list;
    // Drops an odd last byte: 41 bytes are read as 40.
    const size_t units = length / 2;
    const size_t end = units * 2;
    for (size_t at = 0; at < end && list.size() < kMaxContours;) {
        if (end - at < kPolygonHeader) break;
        const int32_t size = int32_t(GetLE32(block + at));
        // The lower bound rejects negative sizes, guarantees ReadPolygon its header and makes at
        // advance on each pass, so the loop ends.
        if (size < int32_t(kPolygonHeader) || size_t(size) > end - at) break;
        // A record of another kind adds no contour and is stepped over by its size.
        if (GetLE16(block + at + 4) == kPolygonKind)
            ReadPolygon(list, block + at, size_t(size), steps, baseZ);
        at += size_t(size);
    }
    CleanGlyphContours(list, tolerance);
    set.GroupByNesting(list, CShapeSet::Fill::kByWinding);
    Finish(set);
}

void ReadStoredShapes(CShapeSet& set, const uint8_t* block, size_t length) {
    // The -1 marker and the float shape count take the first eight bytes.
    if (length < 8) return;
    size_t at = 8;
    // A stored shape takes at least its two counts.
    const int64_t shapes = StoredCount(GetLEFloat(block + 4), length - at, 8);
    // A shape count of -1 skips the loop, so a count that cannot fit reads no shapes. A break
    // further down keeps the shapes already added.
    for (int64_t s = 0; s < shapes; ++s) {
        CShape shape;
        if (!ReadStoredContour(block, length, &at, shape.outline)) break;
        if (length - at < 4) break;
        const int64_t holes = StoredCount(GetLEFloat(block + at), length - at - 4, 4);
        if (holes < 0) break;
        at += 4;
        // The break in the hole loop leaves just that loop; this flag then ends the outer one, so
        // a shape cut off in the middle of its holes is not added.
        bool complete = true;
        for (int64_t h = 0; h < holes; ++h) {
            CContour hole;
            if (!ReadStoredContour(block, length, &at, hole)) {
                complete = false;
                break;
            }
            // A rejected hole is left out while its shape stays. Its bytes have been consumed, so
            // reading goes on at the next hole.
            if (IsSafeContour(hole)) shape.holes.push_back(std::move(hole));
        }
        if (!complete) break;
        // An outline with a point no tessellator can take drops its shape.
        if (IsSafeContour(shape.outline)) set.shapes.push_back(std::move(shape));
    }
    // Holes arrive already paired with their outlines, so there is no grouping step here.
    Finish(set);
}

void ConvertPolygonOutline(CShapeSet& set, const uint8_t* block, size_t length, double baseZ, uint32_t flags,
                           uint32_t options) {
    // The 16-byte polygon header plus the type and count of its line record, which start at byte
    // 16.
    constexpr size_t kPointsAt = 20;
    if (length < kPointsAt) return;
    if (GetLE16(block + 16) != kLineRecord) return;
    // Unsigned here, so up to 65535 points, unlike the signed count in ReadPolygon.
    const size_t count = GetLE16(block + 18);
    if (count > (length - kPointsAt) / kFixedPoint) return; // points past the end: no polygon
    ContourList list;
    AppendContour(list);
    CContour& contour = list.back();
    const Point2 start = FixedPoint(block + 8);
    contour.AppendPoint(start.x, start.y, baseZ);
    for (size_t i = 0; i < count; ++i) {
        const Point2 p = FixedPoint(block + kPointsAt + kFixedPoint * i);
        contour.AppendPoint(p.x, p.y, baseZ);
    }
    // A lone start point leaves the set as it was, without tessellation.
    if (contour.Count() < 2) return;
    // orientation has to be measured before it is tested; contours with the value 1 are turned
    // round, so the x shifts below walk them in one direction.
    contour.UpdateOrientation();
    if (contour.orientation == 1) contour.Reverse();
    // Vertical edges are spread apart on x, each against its predecessor as already moved.
    auto u = contour.points.begin();
    // For x values 5, 5, 5 the second becomes 5.01313; the third then differs by -0.01313, is
    // outside the band and stays at 5. Comparing with unmoved neighbours would shift both.
    for (auto v = std::next(u); v != contour.points.end(); u = v++) {
        const double d = v->x - u->x;
        if (d >= -0.01 && d <= 0.01) v->x = d < 0.0 ? v->x - 0.01111 : v->x + 0.01313;
    }
    OutlinePoint& first = contour.points.front();
    // The loop does not cover the edge from the last point back to the first. With first 5.0 and
    // last 5.005, closing is -0.005 and first becomes 4.97778. A difference of exactly 0 moves
    // nothing.
    const double closing = first.x - contour.points.back().x;
    if (closing > -0.01 && closing < 0.0)
        first.x -= 0.02222;
    else if (closing > 0.0 && closing < 0.01)
        first.x += 0.02626;
    // The shifts changed the points, so orientation is measured again before the overlaps are
    // resolved, and once more afterwards for the contours then in the list, ahead of grouping by
    // it.
    contour.UpdateOrientation();
    ResolveOverlaps(list, flags, options);
    for (CContour& c : list) c.UpdateOrientation();
    set.GroupByOrientation(list);
    Finish(set);
}

void ConvertContourPath(CShapeSet& set, const uint8_t* block, size_t length, double tolerance) {
    constexpr size_t kContoursAt = 56;
    constexpr size_t kContourHeader = 8;
    constexpr size_t kPathPoint = 16;
    if (length < kContoursAt) return;
    const uint32_t contours = GetLE32(block + 8);
    if (contours == 0) return;
    ContourList list;
    size_t at = kContoursAt;
    for (uint32_t i = 0; i < contours && list.size() < kMaxContours; ++i) {
        if (length - at < kContourHeader) break;
        const uint32_t count = GetLE32(block + at + 4);
        // Checked by division before the header is skipped, so the point loop stays inside the
        // block. Contours read before a bad count are kept.
        if (count > (length - at - kContourHeader) / kPathPoint) break;
        at += kContourHeader;
        AppendContour(list);
        for (uint32_t p = 0; p < count; ++p, at += kPathPoint)
            list.back().AppendPoint(GetLEDouble(block + at), GetLEDouble(block + at + 8), 0.0);
    }
    ClearUnsafeContours(list);
    for (CContour& c : list) c.RemoveClosingPoint();
    for (CContour& c : list) c.RemoveSelfIntersections();
    // Here orientation is taken before Simplify, the reverse of the glyph order, so it reflects
    // the unsimplified points.
    for (CContour& c : list) c.UpdateOrientation();
    for (CContour& c : list) c.Simplify(tolerance);
    set.GroupByNesting(list);
    Finish(set);
}

} // namespace glyphs
