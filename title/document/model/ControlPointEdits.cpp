// Reading and editing the control points of path objects in the layout frame.
#include "title/document/model/ControlPointEdits.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/ObjectLifetime.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/PathQueries.h"

namespace restrel {

namespace {

// The half turn of the smooth continuity rule, as short as the document's degrees.
constexpr double kHalfTurnOfSmoothRule = 3.141592;

// The common gate of the functions that take an object id and work on points: a null layout, an
// unknown id and an object that is not a path all give null, so callers need just one test.
GenericRenderObject* EditablePath(LayoutRecord* layout, uint32_t id) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    return object && object->IsPathObject() ? object : nullptr;
}

// The frame that places an object's stored points in the layout.
struct PointFrame {
    // Layout units per stored unit in x. y is the same in both frames and is never scaled.
    double aspect = 1.0;
    double radians = 0.0;
    Point2 cursor, centre;
};

// The centre is in layout units, so only the width is scaled: cursor (10, 20), size (30, 40) and
// aspect 2 give (40, 40). The frame is a snapshot and must be built again once the object's
// cursor, size or rotation has changed.
PointFrame FrameOfObject(const LayoutRecord& layout, const GenericRenderObject& object) {
    PointFrame f;
    f.aspect = layout.pSCREENAR;
    f.radians = object.GetRotation() * kDegreesToRadians;
    f.cursor = object.GetCursor();
    const Point2 size = object.GetSize();
    f.centre = {f.cursor.x + f.aspect * size.x / 2.0, f.cursor.y + size.y / 2.0};
    return f;
}

// Scales and shifts first, then rotates, because the centre is a layout point. Without rotation,
// aspect 2 and cursor (10, 20) take the stored point (5, 7) to (20, 27).
Point2 StoredToLayout(const PointFrame& f, Point2 stored) {
    Point2 p{f.aspect * stored.x + f.cursor.x, stored.y + f.cursor.y};
    RotatePointAbout(p, f.centre, -f.radians, f.aspect);
    return p;
}

// Undoes StoredToLayout in reverse order: the rotation has to go first, while the point is still
// in layout units. aspect must not be 0.
Point2 LayoutToStored(const PointFrame& f, Point2 p) {
    RotatePointAbout(p, f.centre, f.radians, f.aspect);
    return {(p.x - f.cursor.x) / f.aspect, p.y - f.cursor.y};
}

// A handle is an offset from its point, so the cursor plays no part and the rotation is about the
// origin.
Point2 HandleToLayout(const PointFrame& f, Point2 handle) {
    Point2 v{f.aspect * handle.x, handle.y};
    RotatePointAbout(v, {}, -f.radians, f.aspect);
    return v;
}

// The inverse of HandleToLayout: turned back first, then x is divided by the aspect.
Point2 HandleToStored(const PointFrame& f, Point2 v) {
    RotatePointAbout(v, {}, f.radians, f.aspect);
    return {v.x / f.aspect, v.y};
}

Point2 ReadPair(const double* at) {
    return {at[0], at[1]};
}

void WritePair(double* at, Point2 p) {
    at[0] = p.x;
    at[1] = p.y;
}

// After one handle of the point was set, the other follows its continuity: 1 keeps its length and
// points the opposite way, 2 becomes the exact negative, any other value leaves it alone.
void FollowContinuity(ControlPoint& point, bool forwardSet) {
    // h is a copy of the handle just set, while other refers into the point, so assigning to other
    // edits the point directly.
    const Point2 h = forwardSet ? point.out : point.in;
    Point2& other = forwardSet ? point.in : point.out;
    // With forward (3, 0) set and a backward handle of length 2, the backward one becomes about
    // (-2, 0). A handle set to zero counts as angle 0, and an opposite handle of length 0 stays at
    // zero.
    if (point.kind == 1) {
        const double length = std::hypot(other.x, other.y);
        const double angle = std::atan2(h.y, h.x) + kHalfTurnOfSmoothRule;
        other = {length * std::cos(angle), length * std::sin(angle)};
    } else if (point.kind == 2) {
        other = {-h.x, -h.y};
    }
}

// Segments a path draws: one fewer than its points when open, as many when closed.
uint32_t SegmentCountOf(GenericRenderObject& object) {
    const size_t n = object.GetControlPoints().size();
    // A single point draws nothing. Four points give 3 segments when open and 4 when closed, the
    // fourth running from the last point back to the first.
    if (n < 2) return 0;
    return uint32_t(object.IsOpenPath() ? n - 1 : n);
}

// The object's path at scale 1 with x in layout units (a move, then one cubic per segment).
LineTrace::Pathv SegmentPath(GenericRenderObject& object, double aspect) {
    // Neither cursor nor rotation is in this path. Callers must bring a layout point into this
    // frame before comparing, and divide x by the aspect before storing a result.
    ControlPathFrame frame;
    frame.open = object.IsOpenPath();
    frame.aspect = aspect;
    LineTrace::Pathv path;
    BuildControlPointPath(path, object.GetControlPoints(), frame);
    return path;
}

// Coordinates of segment k (1-based) begin after the move and k - 1 cubics.
size_t SegmentOffset(uint32_t k) {
    // The move takes 2 numbers and each cubic 6, so segment 1 starts at 2 and segment 3 at 14. k
    // must be at least 1, as k - 1 is unsigned.
    return 2 + 6 * size_t(k - 1);
}

Point2 PathPoint(const LineTrace::Pathv& path, size_t at) {
    // at is the place of an x in the flat coordinate list; its y follows directly.
    return {path.coordinates[at], path.coordinates[at + 1]};
}

Point2 Divided(Point2 p, double aspect) {
    return {p.x / aspect, p.y};
}

Point2 PointDifference(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}

// Moves the object so that a point not edited (0, or 1 when point 0 was) keeps its place in the layout
// while the path is rebuilt around the edited points.
void KeepShapeInPlace(LayoutRecord& layout, GenericRenderObject& object, uint32_t edited) {
    // When a segment is edited, edited is its 1-based number and so never 0; point 0 is then the
    // reference, and a drag changes only handles, not point 0's position.
    const uint32_t reference = edited == 0 ? 1 : 0;
    const ControlPoints& points = object.GetControlPoints();
    // An object with only the edited point has nothing to hold on to, so its path is rebuilt
    // without a move.
    const bool held = reference < points.size();
    const Point2 before =
        held ? StoredToLayout(FrameOfObject(layout, object), points[reference].point) : Point2{};
    RebuildGraphicPath(object, layout.pSCREENAR);
    if (!held) return;
    // The frame is built anew because the rebuild may have changed the cursor or size. points is a
    // reference, so the stored position is also the one after the rebuild.
    const Point2 after = StoredToLayout(FrameOfObject(layout, object), points[reference].point);
    const Point2 cursor = object.GetCursor();
    // The cursor moves by the drift of the reference point: if it went from (50, 20) to (47, 22),
    // the object is shifted by (3, -2).
    static_cast<void>(
        SetObjectPosition(layout, object, {cursor.x + before.x - after.x, cursor.y + before.y - after.y}, 0));
}

// An edit inside an object batch (and, for the curve edits, a notification queue) that records the
// object and marks a text line's content changed.
template <typename Edit>
void RecordedEdit(LayoutRecord& layout, GenericRenderObject& object, bool queue, Edit&& edit) {
    ObjectBatchScope batch(layout);
    // Declared after the batch, so when used it is closed before the batch ends.
    std::optional<NotificationScope> notes;
    if (queue) notes.emplace(layout);
    // Has to come before edit() so that it is built from the object in its former state.
    const ChangeRecord change = MakeChangeRecord(object);
    edit();
    static_cast<void>(MarkContentChanged(layout, object.GetId()));
    RecordObjectChange(layout, change);
}

// Drags segment n so that it passes through the target (stored frame, x in layout units) at t: the
// least change of its two inner points that does it.
void DragSegment(GenericRenderObject& object, double aspect, uint32_t n, Point2 target, double t) {
    LineTrace::Pathv path = SegmentPath(object, aspect);
    LineTrace::Point n1, n2;
    // n1 and n2 are the new inner points of the cubic. If no solution is found the control points
    // stay untouched.
    if (!LineTrace::DragCurve(path, n, t, {target.x, target.y}, n1, n2)) return;
    ControlPoints& points = object.GetControlPoints();
    // Segment n runs from point n - 1 to point n. In a closed path of 4 points, segment 4 ends at
    // point 0.
    ControlPoint& start = points[n - 1];
    start.out = PointDifference(Divided({n1.x, n1.y}, aspect), start.point);
    // Also adjusts the handle on the far side of the point, so the neighbouring segment bends with
    // the drag where the continuity asks for it.
    FollowContinuity(start, true);
    ControlPoint& end = points[n == points.size() ? 0 : n];
    end.in = PointDifference(Divided({n2.x, n2.y}, aspect), end.point);
    FollowContinuity(end, false);
}

// Splits segment k at t into two, with a new smooth point on the curve between them.
void SplitSegment(GenericRenderObject& object, double aspect, uint32_t k, double t) {
    LineTrace::Pathv path = SegmentPath(object, aspect);
    path.SplitCurve(k, t);
    const size_t at = SegmentOffset(k);
    // After the split, segment k and its new successor hold q0, r0, s and r1, q2, then the old end
    // point. For k = 2 they begin at coordinate 8, which puts s at 12 and r1 at 14.
    const Point2 q0 = Divided(PathPoint(path, at), aspect), r0 = Divided(PathPoint(path, at + 2), aspect),
                 s = Divided(PathPoint(path, at + 4), aspect), r1 = Divided(PathPoint(path, at + 6), aspect),
                 q2 = Divided(PathPoint(path, at + 8), aspect);
    ControlPoints& points = object.GetControlPoints();
    ControlPoint& before = points[k - 1];
    before.out = PointDifference(q0, before.point);
    // The split shortens this handle. Under kind 2 the opposite handle would have to shrink too
    // and bend the neighbouring segment; kind 1 lets it keep its length.
    if (before.kind == 2) before.kind = 1;
    FollowContinuity(before, true);
    // The insertion may move the array's storage, so before must be finished by now and after is
    // fetched only afterwards. r0 precedes s on the curve and r1 follows it, which makes them the
    // two handles of the new point.
    points.insert(points.begin() + ptrdiff_t(k),
                  ControlPoint{s, PointDifference(r0, s), PointDifference(r1, s), 1});
    // For the closing segment of 4 points, k is 4 and the array now has 5 entries, so index 5
    // wraps to point 0.
    ControlPoint& after = points[k + 1 < points.size() ? k + 1 : 0];
    after.in = PointDifference(q2, after.point);
    if (after.kind == 2) after.kind = 1;
    FollowContinuity(after, false);
}

void ApplyPart(LayoutRecord& layout, GenericRenderObject& object, uint32_t part, uint32_t n, Point2 p,
               double t) {
    // Taken once, before any point changes, since p refers to the object as it is placed now.
    const PointFrame f = FrameOfObject(layout, object);
    ControlPoints& points = object.GetControlPoints();
    if (part == kPointPosition) {
        // The handles are relative to the point and so travel with it unchanged.
        points[n].point = LayoutToStored(f, p);
    } else if (part == kForwardHandle || part == kBackwardHandle) {
        (part == kForwardHandle ? points[n].out : points[n].in) = HandleToStored(f, p);
        FollowContinuity(points[n], part == kForwardHandle);
    } else {
        // At t of 0 or 1 the curve is at an end point, which the inner points cannot move. This
        // return also skips the rebuild.
        if (!(t > 0.0 && t < 1.0) || n > SegmentCountOf(object)) return;
        // Turns p back and subtracts the cursor, but leaves x in layout units, because that is the
        // frame of the path DragSegment builds.
        RotatePointAbout(p, f.centre, f.radians, f.aspect);
        DragSegment(object, f.aspect, n, PointDifference(p, f.cursor), t);
    }
    KeepShapeInPlace(layout, object, n);
}

ControlPoint BarePoint(const LayoutRecord& layout, const GenericRenderObject& object, const double* at) {
    // Both handles start at zero. With kind 2, setting one handle later gives the other its exact
    // negative.
    return ControlPoint{LayoutToStored(FrameOfObject(layout, object), ReadPair(at)), {}, {}, 2};
}

} // namespace

bool CheckControlPointIndex(GenericRenderObject& object, uint32_t part, uint32_t index) {
    const size_t count = object.GetControlPoints().size();
    // Points count from 0 and segments from 1: with 4 points, indices 0 to 3 are valid for a point
    // or handle and 1 to 4 for a segment. Whether segment 4 is drawn depends on the path being
    // closed and is tested separately.
    if (part >= kPointPosition && part <= kBackwardHandle) return index < count;
    return part == kSegment && index >= 1 && index <= count;
}

uint32_t CountPathControlPoints(LayoutRecord* layout, uint32_t id) {
    GenericRenderObject* object = EditablePath(layout, id);
    return object ? uint32_t(object->GetControlPoints().size()) : 0;
}

bool GetControlPointInLayout(LayoutRecord* layout, uint32_t id, uint32_t index, double* point,
                             double* forward, double* backward) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object) return false;
    const ControlPoints& points = object->GetControlPoints();
    if (points.empty() || index >= points.size()) return false;
    // Asked before anything is written, so a refused handle request leaves the position output
    // untouched as well.
    if ((forward || backward) && !object->HasControlPoints()) return false;
    const PointFrame f = FrameOfObject(*layout, *object);
    if (point) WritePair(point, StoredToLayout(f, points[index].point));
    if (forward) WritePair(forward, HandleToLayout(f, points[index].out));
    if (backward) WritePair(backward, HandleToLayout(f, points[index].in));
    return true;
}

bool GetControlPointPart(LayoutRecord* layout, uint32_t id, uint32_t index, uint32_t part, double* out,
                         double t) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || !out || !CheckControlPointIndex(*object, part, index)) return false;
    // Points and handles share one reader; exactly one of its three outputs is non-null here.
    if (part != kSegment)
        return GetControlPointInLayout(layout, id, index, part == kPointPosition ? out : nullptr,
                                       part == kForwardHandle ? out : nullptr,
                                       part == kBackwardHandle ? out : nullptr);
    const PointFrame f = FrameOfObject(*layout, *object);
    // Kept when the segment is not drawn, as for index 4 of an open path with 4 points. The pair
    // then goes through the same conversion as a curve point.
    Point2 onCurve{-1.0, -1.0};
    if (index <= SegmentCountOf(*object)) {
        const LineTrace::Point p = LineTrace::CurvePoint(SegmentPath(*object, f.aspect), index, t);
        onCurve = {p.x, p.y};
    }
    // x is divided by the aspect first because StoredToLayout multiplies by it again.
    WritePair(out, StoredToLayout(f, Divided(onCurve, f.aspect)));
    return true;
}

void SetControlPointPart(LayoutRecord* layout, uint32_t id, uint32_t part, uint32_t index,
                         const double* point, double t) {
    GenericRenderObject* object = EditablePath(layout, id);
    // Checked before the edit scope opens, so a bad index or a null point records no change.
    if (!object || !point || !CheckControlPointIndex(*object, part, index)) return;
    RecordedEdit(*layout, *object, true,
                 [&] { ApplyPart(*layout, *object, part, index, ReadPair(point), t); });
}

bool GetControlPointContinuity(LayoutRecord* layout, uint32_t id, uint32_t index, int32_t* continuity) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || index >= object->GetControlPoints().size()) return false;
    // A null output is allowed, which makes the call a test of whether the point exists.
    if (continuity) *continuity = int32_t(object->GetControlPoints()[index].kind);
    return true;
}

bool SetControlPointContinuity(LayoutRecord* layout, uint32_t id, uint32_t index, int32_t continuity) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || index >= object->GetControlPoints().size()) return false;
    // Only the kind is stored. The handles stay where they are until one of them is set or a
    // neighbouring segment is dragged or split.
    RecordedEdit(*layout, *object, false,
                 [&] { object->GetControlPoints()[index].kind = uint32_t(continuity); });
    return true;
}

bool InsertControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index, const double* point) {
    GenericRenderObject* object = EditablePath(layout, id);
    // The new point goes before an existing one, so an empty path is refused, and adding at the
    // end is left to AppendControlPoint.
    if (!object || !point || index >= object->GetControlPoints().size()) return false;
    RecordedEdit(*layout, *object, false, [&] {
        ControlPoints& points = object->GetControlPoints();
        points.insert(points.begin() + ptrdiff_t(index), BarePoint(*layout, *object, point));
        // Point 1 is the one held in place. After an insertion at index 0 that is the former first
        // point.
        KeepShapeInPlace(*layout, *object, 0);
    });
    return true;
}

uint32_t AppendControlPoint(LayoutRecord* layout, uint32_t id, const double* point) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || !point) return 0;
    RecordedEdit(*layout, *object, false, [&] {
        object->GetControlPoints().push_back(BarePoint(*layout, *object, point));
        KeepShapeInPlace(*layout, *object, 0);
    });
    // Read after the edit, so it is the index of the new point. 0 is also the answer for the first
    // point of an empty path.
    return uint32_t(object->GetControlPoints().size() - 1);
}

bool DeleteControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || index >= object->GetControlPoints().size()) return false;
    // RecordedEdit closes its own batch when it returns. This outer one keeps the removal and the
    // conversion or deletion below in a single batch.
    ObjectBatchScope batch(*layout);
    RecordedEdit(*layout, *object, false, [&] {
        ControlPoints& points = object->GetControlPoints();
        points.erase(points.begin() + ptrdiff_t(index));
        // No compensating move is made here; the path is simply rebuilt from the points that
        // remain, which may be none.
        RebuildGraphicPath(*object, layout->pSCREENAR);
    });
    if (!object->GetControlPoints().empty()) return true;
    auto* line = dynamic_cast<TE_RECORD*>(object);
    // With its last point gone, a text line that has more than one record survives as normal text.
    // Other objects, and lines with fewer records, are deleted.
    if (line && line->characters.size() > 1) {
        // Its point list is empty, which is what makes SetSplineData turn the line into normal
        // text.
        SplineDataRecord plain{};
        plain.version = 2;
        const Point2 origin = line->GetOrigin();
        plain.crsrX = origin.x;
        plain.crsrY = origin.y;
        static_cast<void>(SetSplineData(layout, id, plain));
        // Made after the conversion, with the new box filled in by hand from the bounds of the
        // plain line. RecordedEdit has already recorded the removal of the point.
        ChangeRecord change = MakeChangeRecord(*line);
        change.kind = 1;
        const Bounds b = line->GetBounds(*layout, 2);
        const double box[4] = {b.left, b.top, b.right, b.bottom};
        std::copy(box, box + 4, change.newBox);
        RecordObjectChange(*layout, change);
        return true;
    }
    // Neither object nor line is used after this call.
    static_cast<void>(DeleteObject(layout, id));
    return true;
}

bool InsertControlPointAtParameter(LayoutRecord* layout, uint32_t id, uint32_t segment, double t) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || segment == 0 || segment > SegmentCountOf(*object)) return false;
    RecordedEdit(*layout, *object, true, [&] {
        // The split leaves the drawn curve as it was, but the path still has to be rebuilt for the
        // extra point, which KeepShapeInPlace does.
        SplitSegment(*object, layout->pSCREENAR, segment, t);
        KeepShapeInPlace(*layout, *object, 0);
    });
    return true;
}

bool InsertControlPointOnCurve(LayoutRecord* layout, uint32_t id, const double* point, int32_t* index) {
    GenericRenderObject* object = EditablePath(layout, id);
    if (!object || !point || object->GetControlPoints().size() < 2) return false;
    const PointFrame f = FrameOfObject(*layout, *object);
    Point2 q = ReadPair(point);
    // Takes the point out of the object's rotation. The cursor is subtracted in the hit test,
    // which puts it in the frame of SegmentPath.
    RotatePointAbout(q, f.centre, f.radians, f.aspect);
    LineTrace::Pathv path = SegmentPath(*object, f.aspect);
    path.FlattenOnly();
    // The largest float as reach means distance does not rule out a hit, so a point far from the
    // path still finds a curve.
    const LineTrace::CurveHit hit = LineTrace::HitTestPathCurve(path, {q.x - f.cursor.x, q.y - f.cursor.y},
                                                                std::numeric_limits<float>::max(), 1.0, 1.0);
    // Without a parameter on the nearest curve there is no place to insert at.
    if (!hit.hit) return false;
    const uint32_t k = hit.curve;
    // Taken before the edit, because the wrap below refers to the points as they were when the
    // curve was hit.
    const uint32_t count = uint32_t(object->GetControlPoints().size());
    // SplitSegment inserts at index k, so this is already the answer for a hit in the middle of a
    // segment.
    uint32_t at = k;
    RecordedEdit(*layout, *object, true, [&] {
        // Close to an end, the existing point is moved instead of adding another one beside it. k
        // = 2 with t = 0.05 moves point 1, and t = 0.95 moves point 2; in a closed path of 4
        // points, k = 4 with t = 0.95 moves point 0.
        if (hit.t < 0.1) {
            at = k == 0 ? count - 1 : k - 1;
            ApplyPart(*layout, *object, kPointPosition, at, ReadPair(point), 0.0);
        } else if (hit.t > 0.9) {
            at = k == count ? 0 : k;
            ApplyPart(*layout, *object, kPointPosition, at, ReadPair(point), 0.0);
        } else {
            // The drag first makes the curve pass through the given point at t. Splitting at the
            // same t then puts the new point exactly there, so the order of the two calls matters.
            ApplyPart(*layout, *object, kSegment, k, ReadPair(point), hit.t);
            SplitSegment(*object, layout->pSCREENAR, k, hit.t);
        }
        // Needed after a split, since the rebuild inside ApplyPart ran before the new point
        // existed.
        KeepShapeInPlace(*layout, *object, 0);
    });
    if (index) *index = int32_t(at);
    return true;
}

bool SetSplineData(LayoutRecord* layout, uint32_t id, const SplineDataRecord& record) {
    TE_RECORD* line = layout ? LookupTextObject(*layout, id) : nullptr;
    if (!line) return false;
    // The point list alone decides the mode; an empty one turns the line into normal text. No
    // change record is made in this function, so a caller that needs one makes it, as
    // DeleteControlPoint does.
    const bool spline = !record.points.empty();
    line->enclosingType = spline ? kSplineText : kNormalText;
    line->offset = record.offset;
    line->size = {record.sizeX, record.sizeY};
    line->cursor = {record.crsrX, record.crsrY};
    if (!spline) {
        InvalidateTextObject(*layout, *line);
        RefreshTextObject(*layout, *line);
        // The cursor was assigned directly above; normal text is additionally placed through
        // SetObjectPosition, while a spline line is not.
        static_cast<void>(SetObjectPosition(*layout, *line, line->cursor, 0));
    }
    line->controlPoints.clear();
    if (spline) {
        // Assigned before the refresh so that it works from the new points.
        line->controlPoints = record.points;
        RefreshTextObject(*layout, *line);
        InvalidateTextObject(*layout, *line);
    }
    return true;
}

} // namespace restrel
