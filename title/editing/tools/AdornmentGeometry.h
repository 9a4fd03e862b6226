// Geometry shared by the adornments and their managers: rectangles and points of doubles (layout units,
// display pixels or host pixels, as each caller states), the tolerance rules and the rectangle-list
// operations of the damage pass (snapping, bounding boxes, the disjoint union).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "title/framework/document/LayoutTypes.h"

namespace Lumaret::Implementation {

struct Point {
    double x = 0;
    double y = 0;
};

// x, y, width, height: the host interface's rectangle (Lumaret::Rect) under its own name.
using Rect = Lumaret::Box;

inline constexpr double kGeometryTolerance = 1e-6;

// Two doubles count as equal when their difference lies strictly between -1e-6 and 1e-6.
inline bool NearlyEqual(double a, double b) {
    return a - b < kGeometryTolerance && a - b > -kGeometryTolerance;
}
inline bool NearlyEqual(const Point& a, const Point& b) {
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

// True when the width or the height is below 1e-6 (NaN sizes count as degenerate too).
inline bool IsDegenerateSize(double x, double y, double width, double height) {
    (void)x;
    (void)y;
    return !(width >= kGeometryTolerance) || !(height >= kGeometryTolerance);
}
inline bool IsEmpty(const Rect& r) {
    return IsDegenerateSize(r.x, r.y, r.width, r.height);
}
inline bool IsFinite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
inline bool IsFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline Rect InflateRect(const Rect& r, double d) {
    return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d};
}

// x and y floored, the right and bottom edges ceiled; an empty rectangle comes back unchanged.
Rect SnapRectOutward(const Rect& r);
// The intersection; all zero when it is empty.
Rect IntersectRects(const Rect& a, const Rect& b);
// Whether the two have a non-empty intersection.
bool RectsOverlap(const Rect& a, const Rect& b);
// The bounding rectangle of the non-empty members; all zero when there is none.
Rect BoundingRect(const Rect* first, const Rect* last);
inline Rect BoundingRect(const std::vector<Rect>& rects) {
    return BoundingRect(rects.data(), rects.data() + rects.size());
}
// Adds dx to every x and dy to every y.
void OffsetRects(std::vector<Rect>& rects, double dx, double dy);
// By y ascending (not stable).
void SortRectsByTop(Rect* first, Rect* last);
// Spans (rectangles of height 1 at y 0): sorted by x (equal x: the wider first); a span starting
// strictly left of the current one's right edge joins it, one that only touches starts a new span.
void SortAndMergeSpans(std::vector<Rect>& spans);
// Replaces out by non-overlapping rectangles covering the area of in's non-empty, finite members;
// edges closer than the tolerance are taken as one. in is reordered (work space); scratch holds the
// edges between calls so that repeated unions allocate nothing.
void DisjointUnion(std::vector<Rect>& out, std::vector<Rect>& in, std::vector<double>& scratch,
                   double tolerance);

} // namespace Lumaret::Implementation
