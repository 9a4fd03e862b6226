// The selection snapshot, the selection transform and the size and position setters of a selection.
#include "title/document/model/SelectionTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/GrabHandles.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/ObjectResize.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

// Works on a copy, so the caller's point stays. Positive degrees lead from the layout into the
// selection's own axes, negative degrees lead back.
Point2 Turned(Point2 p, Point2 centre, double degrees, double aspect) {
    RotatePointAbout(p, centre, degrees * kDegreesToRadians, aspect);
    return p;
}

struct PointExtent {
    double minX, minY, maxX, maxY;
};

// An empty list gives an inverted extent, with the minimum above the maximum; the caller has to
// rule that out.
PointExtent ExtentOf(const std::vector<Point2>& points) {
    const double big = std::numeric_limits<double>::max();
    PointExtent e{big, big, -big, -big};
    for (const Point2& p : points) {
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

HandleFrame FrameOf(const SelectionBox& box) {
    return {box.x0, box.y0, box.x1, box.y1};
}

ResizeFrame ResizeFrameOf(const SelectionBox& box) {
    // The box holds two corners, a resize frame a corner and a size: (10, 20, 110, 70) becomes
    // (10, 20) with 100 by 50.
    return {{box.x0, box.y0}, {box.x1 - box.x0, box.y1 - box.y0}};
}

// A draw object or a line of a box chain may be turned over; other lines may not.
bool MayMirror(GenericRenderObject& object) {
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    return !line || line->enclosingType == kBoxText;
}

// Moves the selection so that the top-left corner of its frame lands on target, given in layout
// coordinates.
void MoveSelection(LayoutRecord& layout, const uint16_t* first, const uint16_t* last, Point2 target) {
    const double degrees = GetCommonRotation(&layout, first, last);
    GroupPointsByObject group;
    CollectObjectPoints(layout, first, last, degrees, group);
    if (group.points.empty()) return;
    const SelectionBox box = SelectionFrame(group.points, degrees, layout.pSCREENAR);
    // The collected points lie in the turned axes, so the layout offset must be turned as well
    // before it is added; otherwise a turned selection would move in the wrong direction.
    const Point2 offset = Turned({target.x - box.x0, target.y - box.y0}, {}, degrees, layout.pSCREENAR);
    for (Point2& p : group.points) p = {p.x + offset.x, p.y + offset.y};
    ApplySelectionPoints(layout, first, last, degrees, group);
}

} // namespace

// Takes points in the axes turned by degrees and turns a copy back, leaving the group as it was.
// No object of the list may appear or vanish between collecting and this call, or the ranges would
// go to the wrong objects.
void ApplySelectionPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last, double degrees,
                          const GroupPointsByObject& group) {
    std::vector<Point2> points = group.points;
    if (std::fabs(degrees) > 1e-6)
        for (Point2& p : points) p = Turned(p, {}, -degrees, layout.pSCREENAR);
    // The group holds six points for every id that named an object when it was collected: the i-th
    // range belongs to the i-th such id, not to the i-th id of the list.
    size_t range = 0;
    for (const uint16_t* id = first; id && id < last && range < group.ranges.size(); ++id) {
        if (!LookupObject(layout, *id)) continue;
        // The range is used up before the checks below, so an object that is passed over does not
        // shift the ranges of those after it.
        const auto [start, end] = group.ranges[range++];
        if (end > points.size() || end - start < 6) continue;
        static_cast<void>(ApplyTransformedBox(layout, *id, points.data() + start));
    }
}

// The group comes by value because its points are scaled in place; a snapshot passed in stays
// untouched. It must have been collected at the selection's present common rotation, as that angle
// is used to turn the points back.
void ResizeSelectionPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last,
                           GroupPointsByObject group, Point2 size) {
    const double degrees = GetCommonRotation(&layout, first, last);
    const PointExtent e = ExtentOf(group.points);
    const double width = e.maxX - e.minX, height = e.maxY - e.minY;
    // A selection with almost no width or height has no usable factor, so it is left as it is
    // rather than divided by nearly zero.
    if (group.points.empty() || std::fabs(width) < 0.0001 || std::fabs(height) < 0.0001) return;
    const double fx = size.x / width, fy = size.y / height;
    // Scales about the top-left of the extent, which therefore stays put. With a left edge of 10,
    // a width of 100 and a wanted width of 150, a point at 60 goes to 85.
    for (Point2& p : group.points) p = {(p.x - e.minX) * fx + e.minX, (p.y - e.minY) * fy + e.minY};
    ApplySelectionPoints(layout, first, last, degrees, group);
}

// The caller owns the result and gives it back through FreeSelectionGeometry. All ids are kept,
// but the mirror lists have entries only for ids that name an object.
SelectionGeometry* CreateSelectionGeometry(LayoutRecord* layout, const uint16_t* first,
                                           const uint16_t* last) {
    if (!layout) return nullptr;
    auto* s = new SelectionGeometry;
    if (first && first < last) s->ids.assign(first, last);
    for (uint16_t id : s->ids)
        if (GenericRenderObject* object = LookupObject(*layout, id)) {
            s->mirroredX.push_back(IsMirroredX(*object) ? 1 : 0);
            s->mirroredY.push_back(IsMirroredY(*object) ? 1 : 0);
        }
    const uint16_t* begin = s->ids.data();
    const uint16_t* end = begin + s->ids.size();
    s->rotation = GetCommonRotation(layout, begin, end);
    CollectObjectPoints(*layout, begin, end, s->rotation, s->points);
    if (!s->points.points.empty())
        s->frame = SelectionFrame(s->points.points, s->rotation, layout->pSCREENAR);
    const double w = s->frame.x1 - s->frame.x0, h = s->frame.y1 - s->frame.y0;
    // The proportion to keep is width over height, so 100 by 50 gives 2. A frame with nearly no
    // height or width falls back to the screen aspect.
    const double own = h > 0.0001 ? w / h : 0.0;
    s->aspect = own < 0.0001 ? layout->pSCREENAR : own;
    return s;
}

void FreeSelectionGeometry(SelectionGeometry* geometry) {
    delete geometry;
}

// Sizes are worked out from the snapshot, not from the present state, so repeated calls with one
// geometry do not add up.
int32_t TransformSelection(LayoutRecord* layout, int32_t handle, Point2 point, uint8_t keepAspect,
                           uint8_t fromCentre, const SelectionGeometry* geometry) {
    if (!layout || !geometry) return 0;
    const SelectionGeometry& s = *geometry;
    const double a = layout->pSCREENAR, degrees = s.rotation;
    const uint16_t* first = s.ids.data();
    const uint16_t* last = first + s.ids.size();
    bool mirrorable = true;
    for (uint16_t id : s.ids) {
        GenericRenderObject* object = LookupObject(*layout, id);
        // One missing object ends the call before anything is changed; the later loop relies on
        // this when it uses its object without a null test.
        if (!object) return 0;
        mirrorable = mirrorable && MayMirror(*object);
    }
    ChangeScopes scopes(*layout);
    const Point2 origin{s.frame.x0, s.frame.y0};
    const Point2 size0{s.frame.x1 - s.frame.x0, s.frame.y1 - s.frame.y0};
    // The anchor is the point that must not move. When resizing from the centre it is taken as for
    // the inside of the frame, not for the dragged handle.
    const int32_t anchorHandle = fromCentre ? kInsideFrame : handle;
    const Point2 anchor =
        GetResizeAnchor(ResizeFrameOf(s.frame), anchorHandle, degrees, origin, 0.0, false, a);
    // The frame is stored unturned about its origin, so the pointer is turned the same way before
    // it is compared with a handle position.
    const Point2 q = Turned(point, origin, degrees, a);
    const Point2 at = HandlePosition(FrameOf(s.frame), handle);
    Point2 d{AffectsWidth(handle) ? q.x - at.x : 0.0, AffectsHeight(handle) ? q.y - at.y : 0.0};
    // Pulling a left or top handle outwards gives a negative difference but must enlarge the
    // frame. With a left edge at 10, a width of 100 and the pointer at 0, the width becomes 110,
    // or 120 from the centre, where both sides move.
    if (IsLeftHandle(handle)) d.x = -d.x;
    if (IsTopHandle(handle)) d.y = -d.y;
    if (fromCentre) d = {2.0 * d.x, 2.0 * d.y};
    Point2 w{size0.x + d.x, size0.y + d.y};
    int32_t result = kResizeDone;
    if (mirrorable) {
        // A negative size means the handle was pulled past the opposite edge: a width of 100 and a
        // pull of -130 give 30, turned over. If one object may not be mirrored, the size stays
        // negative and ends at the minimum of 1 below.
        if (w.x < 0.0) {
            w.x = -w.x;
            result = kResizeDone | kResizeFlippedX;
        }
        if (w.y < 0.0) {
            w.y = -w.y;
            result |= kResizeFlippedY;
        }
    }
    size_t existing = 0;
    for (uint16_t id : s.ids) {
        if (keepAspect) w = KeepProportion(w, s.aspect, handle);
        w = {std::max(w.x, 1.0), std::max(w.y, 1.0)};
        GenericRenderObject* object = LookupObject(*layout, id);
        if (existing >= s.mirroredX.size()) continue;
        // The wanted state is the one in the snapshot, reversed if this call flips the axis. Only
        // a difference from the present state is toggled, so a second call on the same side does
        // not turn the object back.
        const bool wantX = (s.mirroredX[existing] != 0) != ((result & kResizeFlippedX) != 0);
        const bool wantY = (s.mirroredY[existing] != 0) != ((result & kResizeFlippedY) != 0);
        ++existing;
        ToggleMirror(*object, IsMirroredX(*object) != wantX, IsMirroredY(*object) != wantY, a);
    }
    ResizeSelectionPoints(*layout, first, last, s.points, w);
    // The points are collected again because the frame the objects now have decides how far the
    // anchor has moved.
    GroupPointsByObject now;
    CollectObjectPoints(*layout, first, last, degrees, now);
    if (now.points.empty()) return result;
    const SelectionBox frame = SelectionFrame(now.points, degrees, a);
    // After a flip the fixed edge lies on the other side of the frame, so the handle is mirrored
    // before its anchor is looked up.
    const Point2 anchorNow =
        GetResizeAnchor(ResizeFrameOf(frame), MirrorHandle(anchorHandle, uint32_t(result & 6)), degrees,
                        {frame.x0, frame.y0}, 0.0, false, a);
    // Shifts the frame by the anchor's drift: an anchor that was at 110 and is now at 112 moves
    // the selection by -2.
    MoveSelection(*layout, first, last,
                  {frame.x0 + anchor.x - anchorNow.x, frame.y0 + anchor.y - anchorNow.y});
    return result;
}

// The size is measured along the selection's own axes, as GetSelectionSize reports it, and the
// top-left corner of the frame is the fixed point.
void SetSelectionSize(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, const double* size) {
    if (!layout || !size) return;
    ChangeScopes scopes(*layout);
    GroupPointsByObject group;
    CollectObjectPoints(*layout, first, last, GetCommonRotation(layout, first, last), group);
    ResizeSelectionPoints(*layout, first, last, std::move(group), {size[0], size[1]});
}

// The point is the new place of the corner that GetSelectionOrigin reports.
void MoveSelectionTo(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, const double* point) {
    if (!layout || !point) return;
    ChangeScopes scopes(*layout);
    MoveSelection(*layout, first, last, {point[0], point[1]});
}

} // namespace restrel
