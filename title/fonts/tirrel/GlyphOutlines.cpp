// GlyphOutline bytes and the bounds of an outline.
#include "title/fonts/tirrel/GlyphOutlines.h"

#include <algorithm>

namespace tirrel {
namespace {

// Dividing by a power of two is exact in double, so no 16.16 value loses precision here: 98304
// gives 1.5.
double Units(int32_t fixed) {
    return fixed / 65536.0;
}

} // namespace

// Must count the same bytes WriteSegment emits, since the result is stored in the contour header
// and sizes the buffer. One line and one cubic give 16 + 12 + 28 = 56.
size_t OutlineContour::Length() const {
    size_t length = kContourHeaderSize;
    for (const OutlineSegment& segment : segments) length += 4 + 8 * size_t{segment.count};
    return length;
}

size_t OutlineLength(const Outline& outline) {
    size_t length = 0;
    for (const OutlineContour& contour : outline) length += contour.Length();
    return length;
}

void WriteOutline(const Outline& outline, uint8_t* out) {
    for (const OutlineContour& contour : outline) {
        out = WriteContourHeader(out, contour.Length(), contour.start);
        for (const OutlineSegment& segment : contour.segments) out = WriteSegment(out, segment);
    }
}

int32_t TruncToInt32(double value) {
    // The negated comparison is also true for NaN, which therefore gives INT32_MIN. Both range
    // tests must precede the cast, which is undefined outside 32 bits.
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

OutlineBox OutlineBounds(const Outline& outline) {
    OutlineBox box;
    bool first = true;
    auto add = [&](double x, double y) {
        // The first point seeds the box; starting from the zero box would stretch it to the
        // origin.
        if (first) {
            box = {x, y, x, y};
            first = false;
            return;
        }
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    };
    for (const OutlineContour& contour : outline) {
        double cx = Units(contour.start.x), cy = Units(contour.start.y);
        add(cx, cy);
        for (const OutlineSegment& segment : contour.segments) {
            if (segment.type == kCubicSegment && segment.count == 3) {
                const double x1 = Units(segment.points[0].x), y1 = Units(segment.points[0].y);
                const double x2 = Units(segment.points[1].x), y2 = Units(segment.points[1].y);
                const double x3 = Units(segment.points[2].x), y3 = Units(segment.points[2].y);
                // t = 0 is the current point, already added; j = 49 gives t = 1, the end point.
                // Control points are not added, so they cannot widen the box, but a peak between
                // samples is slightly cut: heights 0, 1, 1, 0 peak at 0.75 and yield about 0.7497.
                for (int j = 1; j <= 49; ++j) {
                    const double t = j / 49.0, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    add(a * cx + b * x1 + c * x2 + d * x3, a * cy + b * y1 + c * y2 + d * y3);
                }
                // The next cubic starts from this end point.
                cx = x3, cy = y3;
                continue;
            }
            for (size_t i = 0; i < segment.count; ++i) {
                cx = Units(segment.points[i].x), cy = Units(segment.points[i].y);
                add(cx, cy);
            }
        }
    }
    return box;
}

} // namespace tirrel
