// The polygon adornments' geometry: point lists kept in step, and the outlines of box bands, lines
// and the overflow mark built in display pixels.
#include "title/editing/tools/PolygonAdornments.h"

#include <algorithm>
#include <cmath>

#include "title/editing/tools/AdornmentManager.h"

namespace Lumaret::Implementation {

namespace {

Point operator+(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator*(const Point& a, double f) {
    return {a.x * f, a.y * f};
}

// The vector scaled to the length; one shorter than 1e-6 (or not finite) becomes (length, 0).
Point ScaledTo(const Point& v, double length) {
    const double norm = std::hypot(v.x, v.y);
    if (!(norm >= kGeometryTolerance) || !std::isfinite(norm)) return {length, 0};
    return v * (length / norm);
}

// The bounding rectangle of the points; all zero for none or for points that are not finite.
Rect Bounds(const std::vector<Point>& points) {
    if (points.empty()) return {};
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        if (!IsFinite(p)) return {};
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

bool AllFinite(const std::vector<Point>& points) {
    return std::all_of(points.begin(), points.end(), [](const Point& p) { return IsFinite(p); });
}

} // namespace

PolygonAdornment::PolygonAdornment(const char* const* pathFirst, const char* const* pathLast)
    : SingleColourPreferenceAdornment(pathFirst, pathLast) {}

void PolygonAdornment::SetLayoutPoints(const Point* first, const Point* last) {
    layoutPoints_.assign(first, last);
    geometryState_ = kLayoutValid;
    Synchronise();
}

void PolygonAdornment::InvalidateGeometry() {
    geometryState_ = 0;
    RequestRedraw();
}

void PolygonAdornment::Synchronise() {
    AdornmentDrawingManager* const owner = GetOwner();
    if (geometryState_ == kLayoutValid) {
        displayPoints_.clear();
        for (const Point& p : layoutPoints_)
            displayPoints_.push_back(owner != nullptr ? owner->ToDisplayPoint(p.x, p.y) : p);
        geometryState_ |= kDisplayValid;
    } else if (geometryState_ == kDisplayValid) {
        layoutPoints_.clear();
        for (const Point& p : displayPoints_)
            layoutPoints_.push_back(owner != nullptr ? owner->ToLayoutPoint(p.x, p.y) : p);
        geometryState_ |= kLayoutValid;
    }
    if ((geometryState_ & kDisplayValid) != 0) {
        // A polygon with a point that is not finite is empty (the rasteriser takes it as no points).
        BuildRasteriser(rasteriser_, displayPoints_.data(), displayPoints_.data() + displayPoints_.size());
        RequestRedraw();
    }
}

void PolygonAdornment::SetScale(double, double) {
    if (geometryState_ != (kLayoutValid | kDisplayValid)) return;
    geometryState_ = kLayoutValid;
    Synchronise();
}

bool PolygonAdornment::AddDisplayExtent(std::vector<Rect>& rects) {
    if (!IsVisible() || displayPoints_.empty() || !AllFinite(displayPoints_)) return true;
    rects.push_back(InflateRect(Bounds(displayPoints_), 1));
    return true;
}

void PolygonAdornment::DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) {
    if (count < 0) return;
    AdvanceToRow(rasteriser_, y);
    const uint32_t colour = Colours().size() == 1 ? Colours()[0] : GetColour("colour");
    RasteriseSpan(rasteriser_, pixels, colour, x, static_cast<int32_t>(int64_t{x} + count));
}

void PrettyPolygonAdornment::SetScale(double, double) {
    InvalidateGeometry();
}

void PrettyPolygonAdornment::Update() {
    if ((GeometryState() & kDisplayValid) == 0) {
        std::vector<Point>& points = MutableDisplayPoints();
        points.clear();
        BuildOutline(points);
        SetGeometryState(kDisplayValid);
        Synchronise();
    }
    PolygonAdornment::Update();
}

Point PrettyPolygonAdornment::ToDisplay(const Point& p) {
    AdornmentDrawingManager* const owner = GetOwner();
    return owner != nullptr ? owner->ToDisplayPoint(p.x, p.y) : p;
}

void BoundingBoxAdornment::SetCorners(const Point& topLeft, const Point& topRight, const Point& bottomLeft,
                                      const Point& bottomRight) {
    topLeft_ = topLeft;
    topRight_ = topRight;
    bottomLeft_ = bottomLeft;
    bottomRight_ = bottomRight;
    InvalidateGeometry();
}

void BoundingBoxAdornment::SetVisibleRect(const Rect&) {
    InvalidateGeometry();
}

bool BoundingBoxAdornment::AddDisplayExtent(std::vector<Rect>& rects) {
    if (strips_.empty() || !IsVisible()) return PrettyPolygonAdornment::AddDisplayExtent(rects);
    rects.insert(rects.end(), strips_.begin(), strips_.end());
    return true;
}

void BoundingBoxAdornment::BuildOutline(std::vector<Point>& points) {
    strips_.clear();
    Point a = ToDisplay(topLeft_), b = ToDisplay(topRight_), c = ToDisplay(bottomLeft_),
          d = ToDisplay(bottomRight_);
    // Corners that are not finite (a zero scale, a degenerate object) give no outline.
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || !IsFinite(d)) return;
    if (NearlyEqual(b, d)) return;
    const Point u = ScaledTo(b - d, 1);
    if (NearlyEqual(c, d)) {
        const Point n = Point{-u.y, u.x} * 3;
        b = b + n;
        d = d + n;
        a = a - n;
        c = c - n;
    }
    const Point v = ScaledTo(d - c, 1);
    const double w = kOutlineWidth;
    const Point s = u * (w / 2), t = v * (w / 2);
    const std::vector<Point> inner{a - s + t, c + s + t, d + s - t, b - s - t};
    const std::vector<Point> outer{a + s - t, c - s - t, d - s + t, b + s + t};
    const Rect visible = GetDisplayVisibleRect();
    const std::vector<Point> clippedInner = ClipToRect(inner, visible);
    if (clippedInner.empty()) return;
    points.insert(points.end(), clippedInner.begin(), clippedInner.end());
    points.push_back(clippedInner.front());
    const std::vector<Point> clippedOuter = ClipToRect(outer, visible);
    if (clippedOuter.empty()) {
        points.clear();
        return;
    }
    points.insert(points.end(), clippedOuter.begin(), clippedOuter.end());
    points.push_back(clippedOuter.front());
    if (std::fabs(u.x) < kGeometryTolerance && std::fabs(v.y) < kGeometryTolerance) {
        const Rect o = InflateRect(Bounds(points), 1);
        const Rect box{std::min(a.x, b.x), std::min(a.y, c.y), std::fabs(b.x - a.x), std::fabs(c.y - a.y)};
        const Rect i = InflateRect(box, -(w / 2 + 1));
        if (i.width >= kGeometryTolerance && i.height >= kGeometryTolerance) {
            const double oRight = o.x + o.width, oBottom = o.y + o.height;
            const double iRight = i.x + i.width, iBottom = i.y + i.height;
            strips_.push_back({o.x, o.y, o.width, i.y - o.y});
            strips_.push_back({o.x, iBottom, o.width, oBottom - iBottom});
            strips_.push_back({o.x, i.y, i.x - o.x, i.height});
            strips_.push_back({iRight, i.y, oRight - iRight, i.height});
        }
    }
}

LineAdornment::LineAdornment(const char* const* pathFirst, const char* const* pathLast, double width)
    : PrettyPolygonAdornment(pathFirst, pathLast), width_(width) {}

bool LineAdornment::IsVisible() {
    return PrettyPolygonAdornment::IsVisible() && !NearlyEqual(start_, end_);
}

void LineAdornment::SetEnds(const Point& start, const Point& end) {
    if (NearlyEqual(start, start_) && NearlyEqual(end, end_)) return;
    start_ = start;
    end_ = end;
    InvalidateGeometry();
}

void LineAdornment::BuildOutline(std::vector<Point>& points) {
    const Point p = ToDisplay(start_), q = ToDisplay(end_);
    if (!IsFinite(p) || !IsFinite(q)) return;
    const Point u = ScaledTo(q - p, width_ / 2);
    const Point n{-u.y, u.x};
    points.insert(points.end(), {p + u + n, p + u - n, q - u - n, q - u + n});
}

void OverflowAdornment::SetPosition(const Point& position) {
    position_ = position;
    InvalidateGeometry();
}

void OverflowAdornment::BuildOutline(std::vector<Point>& points) {
    const Point p = ToDisplay(position_);
    if (!IsFinite(p)) return;
    const double l = std::floor(p.x), t = std::floor(p.y) - 3;
    const double mark[19][2] = {{0, 0},   {7, 0},   {7, 7},   {0, 7},   {0, 0}, {3, 3},   {0.6, 3},
                                {0.6, 4}, {3, 4},   {3, 6.4}, {4, 6.4}, {4, 4}, {6.4, 4}, {6.4, 3},
                                {4, 3},   {4, 0.6}, {3, 0.6}, {3, 3},   {0, 0}};
    for (const auto& m : mark) points.push_back({l + m[0], t + m[1]});
}

} // namespace Lumaret::Implementation
