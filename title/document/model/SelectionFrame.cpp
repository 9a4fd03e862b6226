// Point collectors, the common rotation and the frame of a selection.
#include "title/document/model/SelectionFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "title/document/model/GrabHandles.h"
#include "title/document/model/ModelUtilities.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

// Room for n more: a full vector grows to 1.5 times its capacity, at least to what is needed.
template <typename T> void MakeRoom(std::vector<T>& v, size_t n) {
    if (v.size() + n <= v.capacity()) return;
    // Reserving just what is needed would reallocate at nearly every object; growing by half keeps
    // repeated appends cheap. A full vector of 24 points that gets 6 more reserves 36, not 30.
    v.reserve(std::max(v.size() + n, v.capacity() + v.capacity() / 2));
}

// Reads the doubles as x, y pairs. A null or empty range adds nothing, and an odd double at the
// end is dropped by the division by 2.
void AppendPoints(std::vector<Point2>& to, const double* first, const double* last) {
    if (!first || last <= first) return;
    const size_t n = size_t(last - first) / 2;
    MakeRoom(to, n);
    for (size_t i = 0; i < n; ++i) to.push_back({first[2 * i], first[2 * i + 1]});
}

void AppendControlPoints(std::vector<ControlPoint>& to, const ControlPoint* first, const ControlPoint* last) {
    if (!first || last <= first) return;
    MakeRoom(to, size_t(last - first));
    to.insert(to.end(), first, last);
}

// The stored angle of a text line (no vertical-text correction), a graphic's rotation.
double StoredAngle(GenericRenderObject& object) {
    if (auto* line = dynamic_cast<TE_RECORD*>(&object)) return line->rotation;
    return object.GetRotation();
}

// Brings an angle into the first quarter turn in steps of 90: 120 gives 30, 270 gives 0 and -30
// gives 60.
double ReducedQuarter(double degrees) {
    while (degrees >= 90.0) degrees -= 90.0;
    while (degrees < 0.0) degrees += 90.0;
    return degrees;
}

} // namespace

void GroupPoints::TakePoints(const double* first, const double* last) {
    AppendPoints(points, first, last);
}

// Each call adds one range, even an empty one, so ranges stay in step with the objects fed. The
// count must be read before the base class appends: the second object of six points gets (6, 12).
void GroupPointsByObject::TakePoints(const double* first, const double* last) {
    const uint32_t before = uint32_t(points.size());
    GroupPoints::TakePoints(first, last);
    MakeRoom(ranges, 1);
    ranges.emplace_back(before, uint32_t(points.size()));
}

void GroupControlPoints::TakeControlPoints(const ControlPoint* first, const ControlPoint* last) {
    AppendControlPoints(points, first, last);
}

// Only this method records a range. Points that come in through the inherited TakeControlPoints
// belong to none.
void GroupControlPointsByObject::TakeObjectControlPoints(const ControlPoint* first,
                                                         const ControlPoint* last) {
    const uint32_t before = uint32_t(points.size());
    AppendControlPoints(points, first, last);
    MakeRoom(ranges, 1);
    ranges.emplace_back(before, uint32_t(points.size()));
}

void FeedObjectPoints(LayoutRecord& layout, GenericRenderObject& object,
                      LayoutCG::GetObjectPointsCallback& sink) {
    // The result of the call is dropped, so the zeros ensure that no uninitialised corner is read.
    double corners[8] = {};
    static_cast<void>(GetObjectCorners(&layout, object.GetId(), corners));
    const Point2 pivot = GetRotationCentre(layout, object, false);
    Point2 origin = pivot;
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    if (!line || line->enclosingType == kSplineText) {
        origin = object.GetOrigin();
        // The stored origin is that of the unturned object; the negative angle takes it to where
        // the turned object shows it.
        RotatePointAbout(origin, pivot, -object.GetRotation() * kDegreesToRadians, layout.pSCREENAR);
    }
    // The corners arrive going round the box, so the last two pairs are swapped to get left-bottom
    // before right-bottom. ApplySelectionPoints passes the six points on as a bare pointer, so
    // their order and number must not change. Pivot and origin count towards the selection's
    // extent too.
    const double six[12] = {pivot.x,    pivot.y,    corners[0], corners[1], corners[2], corners[3],
                            corners[6], corners[7], corners[4], corners[5], origin.x,   origin.y};
    sink.TakePoints(six, six + 12);
}

// The collector must come in empty: the turn at the end runs over all points it holds and would
// turn earlier ones a second time.
void CollectObjectPoints(LayoutRecord& layout, const uint16_t* first, const uint16_t* last, double degrees,
                         GroupPointsByObject& collector) {
    for (const uint16_t* id = first; id && id < last; ++id)
        if (GenericRenderObject* object = LookupObject(layout, *id))
            FeedObjectPoints(layout, *object, collector);
    // ApplySelectionPoints skips its turn back below the same limit; the two limits must stay
    // equal for the turns to cancel out.
    if (std::fabs(degrees) > 1e-6)
        for (Point2& p : collector.points)
            RotatePointAbout(p, {}, degrees * kDegreesToRadians, layout.pSCREENAR);
}

// Expects points already turned by +degrees. Only the top-left corner is turned back; width and
// height stay as measured along the selection's own axes. An extent from (10, 20) to (110, 70)
// gives a box of 100 by 50 at the place (10, 20) turns back to, so (x1, y1) is not the visible
// corner of a turned selection. An empty list would give a meaningless box, so callers test for it
// first.
SelectionBox SelectionFrame(const std::vector<Point2>& points, double degrees, double aspect) {
    const double big = std::numeric_limits<double>::max();
    double minX = big, minY = big, maxX = -big, maxY = -big;
    for (const Point2& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    Point2 corner{minX, minY};
    RotatePointAbout(corner, {}, -degrees * kDegreesToRadians, aspect);
    return {corner.x, corner.y, corner.x + (maxX - minX), corner.y + (maxY - minY)};
}

SelectionBox GetSelectionFrame(LayoutRecord& layout, const uint16_t* first, const uint16_t* last) {
    // The same angle has to serve for collecting and for framing, or the corner would not be
    // turned back to its place.
    const double degrees = GetCommonRotation(&layout, first, last);
    GroupPointsByObject collector;
    CollectObjectPoints(layout, first, last, degrees, collector);
    if (collector.points.empty()) return {};
    return SelectionFrame(collector.points, degrees, layout.pSCREENAR);
}

// Compares the stored angles as they are: 30 and 30 give 30, but 30 and 120 give 0. A result of 0
// can therefore mean unturned, mixed or empty.
double GetCommonRotation(LayoutRecord* layout, const uint16_t* first, const uint16_t* last) {
    if (!layout || !first || first >= last) return 0.0;
    GenericRenderObject* head = LookupObject(*layout, *first);
    const double angle = head ? StoredAngle(*head) : 0.0;
    for (const uint16_t* id = first + 1; id < last; ++id)
        if (GenericRenderObject* object = LookupObject(*layout, *id))
            if (std::fabs(StoredAngle(*object) - angle) >= 1e-6) return 0.0;
    return angle;
}

// Asks less than GetCommonRotation: angles that differ by quarter turns count as common, since the
// box edges still run parallel. 30 and 120 both reduce to 30 and give 1. An empty selection gives
// 1 as well.
uint8_t HaveCommonRotation(LayoutRecord* layout, const uint16_t* first, const uint16_t* last) {
    if (!layout || !first || first >= last) return 1;
    GenericRenderObject* head = LookupObject(*layout, *first);
    const double angle = head ? ReducedQuarter(head->GetRotation()) : 0.0;
    for (const uint16_t* id = first + 1; id < last; ++id)
        if (GenericRenderObject* object = LookupObject(*layout, *id))
            if (std::fabs(ReducedQuarter(object->GetRotation()) - angle) > 1e-6) return 0;
    return 1;
}

void GetSelectionCorners(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* corners) {
    if (!layout || !corners) return;
    const SelectionBox box = GetSelectionFrame(*layout, first, last);
    const double degrees = GetCommonRotation(layout, first, last);
    BoxCorners four = CornersOfBox({box.x0, box.y0, box.x1, box.y1});
    // The frame was placed by its top-left corner, so the turn must be about that corner; about
    // another point the frame would drift off the objects.
    RotateCorners(four, {box.x0, box.y0}, -degrees * kDegreesToRadians, layout->pSCREENAR);
    for (size_t i = 0; i < 4; ++i) {
        corners[2 * i] = four[i].x;
        corners[2 * i + 1] = four[i].y;
    }
}

// The top-left corner of the frame is already turned back into the layout, so it needs no further
// turn.
void GetSelectionOrigin(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* point) {
    if (!layout || !point) return;
    const SelectionBox box = GetSelectionFrame(*layout, first, last);
    point[0] = box.x0;
    point[1] = box.y0;
}

void GetSelectionSize(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* size) {
    if (!layout || !size) return;
    const SelectionBox box = GetSelectionFrame(*layout, first, last);
    size[0] = box.x1 - box.x0;
    size[1] = box.y1 - box.y0;
}

void GetSelectionCenter(LayoutRecord* layout, const uint16_t* first, const uint16_t* last, double* point) {
    if (!layout || !point) return;
    double corners[8] = {};
    GetSelectionCorners(layout, first, last, corners);
    // Entries 0 and 4 start opposite corners of the turned frame, and their midpoint is its centre
    // at any angle: (10, 20) and (110, 70) give (60, 45). The middle of the unturned box would be
    // off for a turned selection.
    point[0] = corners[0] + (corners[4] - corners[0]) / 2.0;
    point[1] = corners[1] + (corners[5] - corners[1]) / 2.0;
}

int32_t HitTestSelectionHandles(LayoutRecord* layout, const uint16_t* first, const uint16_t* last,
                                const double* point, const double* tolerance) {
    if (!layout || !point || !tolerance) return kNoHandle;
    bool any = false;
    // Stops at the first id that names an object. Without this test an empty selection would offer
    // its all-zero frame for hits near (0, 0).
    for (const uint16_t* id = first; id && id < last && !any; ++id)
        any = LookupObject(*layout, *id) != nullptr;
    if (!any) return kNoHandle;
    const SelectionBox box = GetSelectionFrame(*layout, first, last);
    return HitTestFrame({point[0], point[1]}, {box.x0, box.y0, box.x1, box.y1},
                        GetCommonRotation(layout, first, last), {box.x0, box.y0}, layout->pSCREENAR,
                        {tolerance[0], tolerance[1]});
}

int32_t GetSelectionHandleCursor(LayoutRecord* layout, const uint16_t* first, const uint16_t* last,
                                 int32_t code) {
    // A null layout needs no test here, because GetCommonRotation answers 0 for it.
    return CursorForHandle(code, GetCommonRotation(layout, first, last), true);
}

} // namespace restrel
