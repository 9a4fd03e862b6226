// The polygon adornments' geometry: point lists kept in step, and the outlines of box bands, lines
// and the overflow mark built in display pixels.
#include "title/editing/tools/PolygonAdornments.h"

#include <algorithm>
#include <cmath>

#include "title/editing/LayoutStateNavigation.h"
#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/AdornmentQueries.h"

namespace Lumaret::Implementation {

namespace {

// Turns adornment shapes into filled polygons in display pixels and paints them one row span at a
// time. A plain polygon takes layout points and derives the display points from them; the box
// band, line, overflow mark and object outline drop their geometry when an input changes, and
// Update builds it again through BuildOutline. Both ways end in Synchronise, which completes the
// other point list and rebuilds the rasteriser. The rasteriser keeps pointers into the display
// list, so after a change to that list Synchronise must run before the next DrawSpan.
bool AllFinite(const std::vector<Point>& points) {
    return std::all_of(points.begin(), points.end(), [](const Point& p) { return IsFinite(p); });
}

} // namespace

PolygonAdornment::PolygonAdornment(const char* const* pathFirst, const char* const* pathLast)
    : SingleColourPreferenceAdornment(pathFirst, pathLast) {}

// The range must not lie in layoutPoints_ itself, which vector::assign does not allow. Setting the
// state to kLayoutValid alone marks the display points as stale, so Synchronise derives them
// again.
void PolygonAdornment::SetLayoutPoints(const Point* first, const Point* last) {
    layoutPoints_.assign(first, last);
    geometryState_ = kLayoutValid;
    Synchronise();
}

// Only the state is cleared. The old display points stay in place, so the rasteriser's pointers
// into them hold until the list is refilled.
void PolygonAdornment::InvalidateGeometry() {
    geometryState_ = 0;
    RequestRedraw();
}

void PolygonAdornment::Synchronise() {
    AdornmentDrawingManager* const owner = GetOwner();
    // The tests are for equality: with both bits set neither list is derived again and only the
    // rasteriser is rebuilt, and with state 0 nothing happens.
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

// The arguments are unused because the conversion goes through the owner, which must therefore
// already convert at the new scale. The layout points are the source and the display points are
// derived afresh.
void PolygonAdornment::SetScale(double, double) {
    if (geometryState_ != (kLayoutValid | kDisplayValid)) return;
    geometryState_ = kLayoutValid;
    Synchronise();
}

bool PolygonAdornment::AddDisplayExtent(std::vector<Rect>& rects) {
    // A point that is not finite leaves the rasteriser without points, so no extent is reported
    // for it either.
    if (!IsVisible() || displayPoints_.empty() || !AllFinite(displayPoints_)) return true;
    rects.push_back(
        InflateRect(BoundsOfPoints(displayPoints_.data(), displayPoints_.data() + displayPoints_.size()), 1));
    return true;
}

void PolygonAdornment::DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) {
    if (count < 0) return;
    // RasteriseSpan reads the edge lists of the current row, so the row has to be set first.
    AdvanceToRow(rasteriser_, y);
    // Until colours have been read the list is empty, and GetColour then gives 0, a colour with
    // zero alpha.
    const uint32_t colour = Colours().size() == 1 ? Colours()[0] : GetColour("colour");
    RasteriseSpan(rasteriser_, pixels, colour, x, static_cast<int32_t>(int64_t{x} + count));
}

// Deriving from the layout points would scale the pixel widths too: a 1.6 pixel band would become
// 3.2 at twice the zoom. The outline is built anew instead.
void PrettyPolygonAdornment::SetScale(double, double) {
    InvalidateGeometry();
}

void PrettyPolygonAdornment::Update() {
    if ((GeometryState() & kDisplayValid) == 0) {
        std::vector<Point>& points = MutableDisplayPoints();
        // The BuildOutline overrides append, and may return early with nothing; clearing first
        // makes that an empty polygon instead of the previous one.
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

// The outline is clipped to the visible rectangle, so it goes out of date whenever that rectangle
// moves.
void BoundingBoxAdornment::SetVisibleRect(const Rect&) {
    InvalidateGeometry();
}

bool BoundingBoxAdornment::AddDisplayExtent(std::vector<Rect>& rects) {
    // Strips exist only for an upright box with room inside; otherwise one rectangle around the
    // whole outline is reported.
    if (strips_.empty() || !IsVisible()) return PrettyPolygonAdornment::AddDisplayExtent(rects);
    rects.insert(rects.end(), strips_.begin(), strips_.end());
    return true;
}

void BoundingBoxAdornment::BuildOutline(std::vector<Point>& points) {
    // Cleared before the early returns, so that strips of an earlier box cannot outlive it.
    strips_.clear();
    Point a = ToDisplay(topLeft_), b = ToDisplay(topRight_), c = ToDisplay(bottomLeft_),
          d = ToDisplay(bottomRight_);
    // Corners that are not finite (a zero scale, a degenerate object) give no outline.
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || !IsFinite(d)) return;
    // Without height there is no direction for u, and so no outline.
    if (NearlyEqual(b, d)) return;
    const Point u = PointWithLength(PointSubtract(b, d), 1);
    // A box without width would leave v without a direction. Its two sides are moved apart along
    // the perpendicular of u, so that d - c is no longer zero.
    if (NearlyEqual(c, d)) {
        const Point n = PointScale(3, PointPerpendicular(u));
        b = PointAdd(b, n);
        d = PointAdd(d, n);
        a = PointSubtract(a, n);
        c = PointSubtract(c, n);
    }
    const Point v = PointWithLength(PointSubtract(d, c), 1);
    const double w = kOutlineWidth;
    const Point s = PointScale(w / 2, u), t = PointScale(w / 2, v);
    // p + e1 + e2 with signs: the ring corners, the band centred on the box's edges.
    const auto at = [](const Point& p, const Point& e1, double k1, const Point& e2, double k2) {
        return PointAdd(p, PointAdd(PointScale(k1, e1), PointScale(k2, e2)));
    };
    // u runs up the right side and v along the bottom to the right. For an upright box with a at
    // (0, 0), s is (0, -0.8) and t is (0.8, 0), so the inner corner is (0.8, 0.8) and the outer
    // one (-0.8, -0.8).
    const std::vector<Point> inner{at(a, s, -1, t, 1), at(c, s, 1, t, 1), at(d, s, 1, t, -1),
                                   at(b, s, -1, t, -1)};
    const std::vector<Point> outer{at(a, s, 1, t, -1), at(c, s, -1, t, -1), at(d, s, -1, t, 1),
                                   at(b, s, 1, t, 1)};
    const Rect visible = GetDisplayVisibleRect();
    const std::vector<Point> clippedInner = ClipToRect(inner, visible);
    if (clippedInner.empty()) return;
    points.insert(points.end(), clippedInner.begin(), clippedInner.end());
    // Each loop repeats its first point. The side leading to the outer loop and the polygon's
    // closing side then run over the same segment and cancel under the even-odd rule, which leaves
    // just the band.
    points.push_back(clippedInner.front());
    const std::vector<Point> clippedOuter = ClipToRect(outer, visible);
    if (clippedOuter.empty()) {
        // The inner loop is already in the list and on its own would be filled as a solid shape.
        points.clear();
        return;
    }
    points.insert(points.end(), clippedOuter.begin(), clippedOuter.end());
    points.push_back(clippedOuter.front());
    // Only an upright box can be covered by four upright strips; they keep its interior out of the
    // reported extent.
    if (std::fabs(u.x) < kGeometryTolerance && std::fabs(v.y) < kGeometryTolerance) {
        const Rect o = InflateRect(BoundsOfPoints(points.data(), points.data() + points.size()), 1);
        const Rect box{std::min(a.x, b.x), std::min(a.y, c.y), std::fabs(b.x - a.x), std::fabs(c.y - a.y)};
        // For a 100 x 50 box at (0, 0) lying well within the visible rectangle, o starts at -1.8
        // and i at 1.8 on both axes, so each strip is 3.6 pixels thick.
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
    // The comparison is with the stored ends, not the last ones passed, so tiny moves add up until
    // they exceed the tolerance.
    if (NearlyEqual(start, start_) && NearlyEqual(end, end_)) return;
    start_ = start;
    end_ = end;
    InvalidateGeometry();
}

void LineAdornment::BuildOutline(std::vector<Point>& points) {
    const Point p = ToDisplay(start_), q = ToDisplay(end_);
    if (!IsFinite(p) || !IsFinite(q)) return;
    // u is half the width long and draws both ends in by that much: a line from (10, 0) to (10,
    // 20) of width 3 fills x 8.5 to 11.5 and y 1.5 to 18.5.
    const Point u = PointWithLength(PointSubtract(q, p), width_ / 2);
    const Point n = PointPerpendicular(u);
    points.insert(points.end(), {PointAdd(PointAdd(p, u), n), PointSubtract(PointAdd(p, u), n),
                                 PointSubtract(PointSubtract(q, u), n), PointAdd(PointSubtract(q, u), n)});
}

void OverflowAdornment::SetPosition(const Point& position) {
    position_ = position;
    InvalidateGeometry();
}

void OverflowAdornment::BuildOutline(std::vector<Point>& points) {
    const Point p = ToDisplay(position_);
    if (!IsFinite(p)) return;
    // Whole pixels keep the mark's square crisp. A position at (10.7, 20.4) gives l = 10 and t =
    // 17, so the mark covers rows 17 to 23 with its middle row at 20.
    const double l = std::floor(p.x), t = std::floor(p.y) - 3;
    // A 7 x 7 square followed by a plus that the even-odd rule cuts out of it. The path goes from
    // (0, 0) to (3, 3) and back along the same line, so the link between the loops leaves no
    // trace.
    const double mark[19][2] = {{0, 0},   {7, 0},   {7, 7},   {0, 7},   {0, 0}, {3, 3},   {0.6, 3},
                                {0.6, 4}, {3, 4},   {3, 6.4}, {4, 6.4}, {4, 4}, {6.4, 4}, {6.4, 3},
                                {4, 3},   {4, 0.6}, {3, 0.6}, {3, 3},   {0, 0}};
    for (const auto& m : mark) points.push_back({l + m[0], t + m[1]});
}

void SplineObjectAdornment::SetObject(uint16_t id, LayoutStateNavigation* state) {
    // A change to the points of the same object in the same state is not noticed here; it needs
    // InvalidateGeometry.
    if (id == object_ && state == state_) return;
    object_ = id;
    state_ = state;
    InvalidateGeometry();
}

bool SplineObjectAdornment::IsVisible() {
    return PrettyPolygonAdornment::IsVisible() && object_ != 0 && state_ != nullptr &&
           state_->HasEditablePoints(object_);
}

void SplineObjectAdornment::BuildOutline(std::vector<Point>& points) {
    if (object_ == 0 || state_ == nullptr || !state_->HasEditablePoints(object_)) return;
    // Without an owner the scale stays 1 and the points are taken over as they are.
    double scaleX = 1, scaleY = 1;
    if (AdornmentDrawingManager* const owner = GetOwner(); owner != nullptr)
        owner->GetScale(&scaleX, &scaleY);
    std::vector<Point> outline;
    if (!GetOutlinePoints(state_, object_, &outline, scaleX, scaleY)) return;
    for (const Point& p : outline) points.push_back({p.x * scaleX, p.y * scaleY});
}

} // namespace Lumaret::Implementation
