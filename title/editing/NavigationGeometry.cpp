/*
 * Does plain arithmetic on points, corners and boxes and keeps no state between calls. A box
 * narrower or lower than kThinLimit counts as thin, and the intersection, the union and the
 * marquee test all branch on that one rule, so changing it changes what a user can select. Only
 * LayoutSafeBox and ContentBoxOf ask the document library for anything. The safe box goes from
 * there through MakeSafeBox, which clamps the view centre before placing the box.
 */
#include "title/editing/NavigationGeometry.h"

#include <algorithm>
#include <cmath>

namespace Lumaret::Implementation {

Point PointAdd(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y};
}

Point PointSubtract(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y};
}

Point PointScale(double factor, const Point& a) {
    return {factor * a.x, factor * a.y};
}

// A vector of no length has no direction, and dividing by its length would spread infinity or not
// a number, so the x axis stands in.
Point PointWithLength(const Point& a, double length) {
    const double current = std::hypot(a.x, a.y);
    if (current > -kThinLimit && current < kThinLimit) return {length, 0};
    return PointScale(length / current, a);
}

Point PointPerpendicular(const Point& a) {
    return {-a.y, a.x};
}

bool BoundsContainPoint(const Lumaret::Box& box, const Point& p) {
    return box.x - p.x < kThinLimit && p.x < box.x + box.width && box.y - p.y < kThinLimit &&
           p.y < box.y + box.height;
}

// Written as a negated comparison so that a width or height that is not a number also counts as
// thin, as does a negative one.
bool IsThinBox(const Lumaret::Box& box) {
    return !(box.width >= kThinLimit) || !(box.height >= kThinLimit);
}

void ScalePoints(Point* first, Point* last, double factorX, double factorY) {
    for (Point* p = first; p != last; ++p) {
        p->x *= factorX;
        p->y *= factorY;
    }
}

// The sizes are judged before scaling and the correction is made after it, then undone by the
// inverse factors, so neither factor may be 0.
void NormalizeCorners(Corners* corners, double factorX, double factorY) {
    Corners& c = *corners;
    const auto length = [](const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const bool point = length(c[0], c[2]) < 1;
    const bool line = !point && length(c[0], c[1]) < 1 && length(c[3], c[2]) < 1;
    if (!point && !line) return;
    ScalePoints(c.data(), c.data() + 4, factorX, factorY);
    if (point) {
        const Point m = PointAdd(c[0], PointScale(0.5, PointSubtract(c[2], c[0])));
        c[0] = PointAdd(m, {-4, -4});
        c[1] = PointAdd(m, {4, -4});
        c[2] = PointAdd(m, {4, 4});
        c[3] = PointAdd(m, {-4, 4});
    } else {
        // For a line from (10, 0) down to (10, 100) the left edge is (0, 100) and its
        // perpendicular (-100, 0), so w is (-2.5, 0): the left corners go to 7.5 and the right
        // ones to 12.5. Working from the edge keeps this right for a rotated line.
        const Point w = PointWithLength(PointPerpendicular(PointSubtract(c[3], c[0])), 2.5);
        c[0] = PointAdd(c[0], w);
        c[3] = PointAdd(c[3], w);
        c[1] = PointSubtract(c[1], w);
        c[2] = PointSubtract(c[2], w);
    }
    ScalePoints(c.data(), c.data() + 4, 1 / factorX, 1 / factorY);
}

Lumaret::Box BoundsOfPoints(const Point* first, const Point* last) {
    if (first == last) return {};
    double left = first->x, right = first->x, top = first->y, bottom = first->y;
    for (const Point* p = first + 1; p != last; ++p) {
        left = std::min(left, p->x);
        right = std::max(right, p->x);
        top = std::min(top, p->y);
        bottom = std::max(bottom, p->y);
    }
    return {left, top, right - left, bottom - top};
}

Lumaret::Box IntersectBoxes(const Lumaret::Box& a, const Lumaret::Box& b) {
    if (IsThinBox(a) || IsThinBox(b)) return {};
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const Lumaret::Box common{left, top, std::min(a.x + a.width, b.x + b.width) - left,
                              std::min(a.y + a.height, b.y + b.height) - top};
    // Boxes that lie apart give a negative width or height here, which is thin, so they end as the
    // empty box too.
    return IsThinBox(common) ? Lumaret::Box{} : common;
}

Lumaret::Box UniteBoxes(const Lumaret::Box& a, const Lumaret::Box& b) {
    if (IsThinBox(a)) return b;
    if (IsThinBox(b)) return a;
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
            std::max(a.y + a.height, b.y + b.height) - top};
}

double AreaRatio(const Lumaret::Box& a, const Lumaret::Box& b) {
    const double areaB = b.width * b.height;
    const double areaA = a.width * a.height;
    const auto tiny = [](double v) { return v > -kThinLimit && v < kThinLimit; };
    if (tiny(areaB) || tiny(areaA)) return 0;
    return areaA / areaB;
}

bool MarqueeTakesIn(const Lumaret::Box& box, const Lumaret::Box& rectangle) {
    if (IsThinBox(box))
        return BoundsContainPoint(rectangle, {box.x, box.y}) ||
               BoundsContainPoint(rectangle, {box.x + box.width, box.y + box.height});
    const Lumaret::Box common = IntersectBoxes(rectangle, box);
    // The share is measured against the object, not the rectangle: a 100 by 100 box overlapped by
    // a 10 wide strip gives 0.1 and is left out, a 20 wide strip gives 0.2 and is taken.
    return !IsThinBox(common) && AreaRatio(common, box) >= 0.15;
}

void ClampViewCentre(double width, double height, const Lumaret::Box& content, Point* centre) {
    const double upperX = content.x + content.width;
    const double upperY = content.y + content.height;
    const double lowerX = content.x + width / 2;
    const double lowerY = content.y + height / 2;
    if (centre->x > upperX) centre->x = upperX;
    if (centre->y > upperY) centre->y = upperY;
    // The lower bounds come last so that they win when the content is small: with content 100 wide
    // from 0 and a frame of 400, the upper bound gives 100 and this raises it to 200.
    if (centre->x < lowerX) centre->x = lowerX;
    if (centre->y < lowerY) centre->y = lowerY;
}

Lumaret::Box MakeSafeBox(const double* area, const Point& centre, int32_t width, int32_t height,
                         const Lumaret::Box& content) {
    const double w = width;
    const double h = height;
    const double left = std::floor(w * area[0]);
    // The third and fourth fractions are edge positions, so this is the margin left beyond the
    // edge. A width of 400 with fractions 0.25 and 0.75 gives margins of 100 and 100 and a box 400
    // - 100 - 99 = 201 wide.
    const double right = std::floor((1 - area[2]) * w);
    const double top = std::floor(h * area[1]);
    const double bottom = std::floor((1 - area[3]) * h);
    const double boxWidth = std::max(w - left - (right - 1), 0.0);
    const double boxHeight = std::max(h - top - (bottom - 1), 0.0);
    Point clamped = centre;
    ClampViewCentre(w, h, content, &clamped);
    return {left + clamped.x - double(width / 2), top + clamped.y - double(height / 2), boxWidth, boxHeight};
}

Lumaret::Box LayoutSafeBox(const double* area, LDLayout layout, const Point& centre) {
    if (layout == nullptr) return {};
    return MakeSafeBox(area, centre, int32_t(LDGetXPixels(layout)), int32_t(LDGetYLines(layout)),
                       ContentBoxOf(layout));
}

Corners CornersFromValues(const double* values) {
    return {Point{values[0], values[1]}, Point{values[2], values[3]}, Point{values[4], values[5]},
            Point{values[6], values[7]}};
}

double AspectFreeFactor(double aspect) {
    return std::isfinite(aspect) && std::fabs(aspect) >= kThinLimit ? 1 / aspect : 1.0;
}

Lumaret::Box ContentBoxOf(LDLayout layout) {
    double extent[4] = {};
    LDGetContentExtent(layout, extent);
    const double left = std::floor(extent[0]);
    const double top = std::floor(extent[1]);
    // The size is taken from the rounded left and top, so the far edge lands on its own rounded
    // value: 10.6 to 20.2 becomes 10 with width 11, ending at 21.
    return {left, top, std::ceil(extent[2]) - left, std::ceil(extent[3]) - top};
}

} // namespace Lumaret::Implementation
