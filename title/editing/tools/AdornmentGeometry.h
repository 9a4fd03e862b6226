// Geometry shared by the adornments and their managers: rectangles of doubles (the editor's points) (layout
// units, display pixels or host pixels, as each caller states), the tolerance rules and the rectangle-list
// operations of the damage pass (snapping, bounding boxes, the disjoint union).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "title/editing/NavigationGeometry.h"
#include "title/framework/document/LayoutTypes.h"
#include "title/layout/RealCompare.h"

namespace Lumaret::Implementation {

// x, y, width, height: the host interface's rectangle (Lumaret::Rect) under its own name.
using Rect = Lumaret::Box;

inline constexpr double kGeometryTolerance = kThinLimit;

// Two points count as equal when both coordinates do (NearlyEqual of the layout display).
inline bool NearlyEqual(const Point& a, const Point& b) {
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

// Degenerate: the width or the height below 1e-6 (NaN sizes too).
inline bool IsDegenerateSize(const Rect& r) {
    return IsThinBox(r);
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
// Whether the two have a non-empty intersection.
inline bool RectsOverlap(const Rect& a, const Rect& b) {
    return !IsThinBox(IntersectBoxes(a, b));
}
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
