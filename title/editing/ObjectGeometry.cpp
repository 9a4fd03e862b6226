// The editing state's geometry operations: interactive transforms, control points, opening and
// closing splines, position, rotation, vertical text, logo sizes, and the alignment coordinate of an
// object's bounding box.
#include <cmath>

#include "title/editing/LayoutStateEdit.h"
#include "title/editing/NavigationReading.h"

namespace Lumaret::Implementation {

namespace {

// The two primitive values SetSplineClosed chooses between when it rewrites a spline.
constexpr uint32_t kOpenSplinePrimitive = 16;
constexpr uint32_t kClosedSplinePrimitive = 17;
// The one part that SetControlPointPart addresses by the index after the given one.
constexpr uint32_t kCurvePointPart = 4;

// Both bounds are strict, and a difference that is not a number is outside them, so
// SetObjectRotation passes such an angle on to the library instead of treating it as unchanged.
bool WithinLimit(double difference) {
    return difference > -kThinLimit && difference < kThinLimit;
}

} // namespace

// Reads one edge or centre line: a box at x 10 with width 40 answers 10 for left, 50 for right and
// 30 for the horizontal centre. An unknown mode answers 0.
double BoxCoordinate(const Lumaret::Box& box, int32_t mode) {
    switch (mode) {
    case kAlignLeft:
        return box.x;
    case kAlignRight:
        return box.x + box.width;
    case kAlignHorizontalCentre:
        return box.x + box.width * 0.5;
    case kAlignTop:
        return box.y;
    case kAlignBottom:
        return box.y + box.height;
    case kAlignVerticalCentre:
        return box.y + box.height * 0.5;
    default:
        return 0;
    }
}

// The inverse of BoxCoordinate. It moves the box and never resizes it: setting the right edge of a
// 40 wide box to 100 puts x at 60. An unknown mode leaves the box as it was.
void SetBoxCoordinate(Lumaret::Box* box, int32_t mode, double value) {
    switch (mode) {
    case kAlignLeft:
        box->x = value;
        break;
    case kAlignRight:
        box->x = value - box->width;
        break;
    case kAlignHorizontalCentre:
        box->x = value - box->width * 0.5;
        break;
    case kAlignTop:
        box->y = value;
        break;
    case kAlignBottom:
        box->y = value - box->height;
        break;
    case kAlignVerticalCentre:
        box->y = value - box->height * 0.5;
        break;
    default:
        break;
    }
}

// A transform needs the geometry snapshot, so a null one is turned away before the write lock is
// taken. As in most operations here, SetFirst runs only once the library has accepted the change.
bool LayoutStateEdit::TransformObject(uint16_t id, int32_t handle, const Point& point, uint8_t constrain,
                                      uint8_t mode, uint8_t symmetric,
                                      const restrel::ObjectGeometry* snapshot) {
    if (snapshot == nullptr) return false;
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || LDTransformObject(writing.Handle(), id, handle, {point.x, point.y},
                                                         constrain, mode, symmetric, snapshot) == 0)
        return false;
    SetFirst();
    return true;
}

// The library receives the ids as a begin and end pointer. The caller keeps the returned snapshot
// for its TransformSelection calls and hands it to FreeSelectionGeometry afterwards.
restrel::SelectionGeometry* LayoutStateEdit::CreateSelectionGeometry(const std::vector<uint16_t>& ids) {
    if (ids.empty()) return nullptr;
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return nullptr;
    return LDCreateSelectionGeometry(writing.Handle(), ids.data(), ids.data() + ids.size());
}

bool LayoutStateEdit::TransformSelection(const std::vector<uint16_t>& ids, int32_t handle, const Point& point,
                                         uint8_t constrain, uint8_t mode, uint8_t,
                                         const restrel::SelectionGeometry* snapshot) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    // The objects to transform come from the snapshot; the ids serve only to mark what changed, so
    // they must be the ones the snapshot was created from. The result says that the document could
    // be written, not that anything moved.
    LDTransformSelection(writing.Handle(), handle, {point.x, point.y}, constrain, mode, snapshot);
    SetChangedForEach(ids);
    return true;
}

void LayoutStateEdit::FreeSelectionGeometry(restrel::SelectionGeometry* snapshot) {
    LDFreeSelectionGeometry(snapshot);
}

bool LayoutStateEdit::SetControlPointPart(uint16_t id, int32_t index, double parameter, uint32_t part,
                                          const Point& point) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    // A curve point is addressed one higher than its index: index 2 goes to the library as 3 for
    // that part and as 2 for the others.
    const uint32_t addressed = part == kCurvePointPart ? uint32_t(index) + 1 : uint32_t(index);
    const double at[2] = {point.x, point.y};
    LDSetControlPointPart(writing.Handle(), id, part, addressed, at, parameter);
    SetFirst();
    return true;
}

bool LayoutStateEdit::SetControlPointContinuity(uint16_t id, int32_t index, int32_t continuity) {
    const EditingWriting writing(Document());
    // The sign is tested before the cast, because -1 would otherwise reach the library as
    // 4294967295. The null handle is tested first so that no library call is made without a
    // document.
    if (writing.Handle() == nullptr || index < 0 ||
        LDSetControlPointContinuity(writing.Handle(), id, uint32_t(index), continuity) == 0)
        return false;
    SetFirst();
    return true;
}

bool LayoutStateEdit::DeleteControlPoint(uint16_t id, int32_t index) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || index < 0 ||
        LDDeleteControlPoint(writing.Handle(), id, uint32_t(index)) == 0)
        return false;
    SetFirst();
    return true;
}

// With onCurve the library picks the place from the point and reports the index; otherwise the
// point goes in at the given index. On failure outIndex is not written.
bool LayoutStateEdit::InsertControlPoint(uint16_t id, int32_t index, const Point& point, int32_t* outIndex,
                                         bool onCurve) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    // An index just past the last point wraps to the start: with 4 points, index 4 becomes 0.
    if (index == GetControlPointCount(id)) index = 0;
    const double at[2] = {point.x, point.y};
    if (onCurve) {
        int32_t inserted = 0;
        if (LDInsertControlPointOnCurve(writing.Handle(), id, at, &inserted) == 0) return false;
        if (outIndex != nullptr) *outIndex = inserted;
    } else {
        if (index < 0 || LDInsertControlPoint(writing.Handle(), id, uint32_t(index), at) == 0) return false;
        if (outIndex != nullptr) *outIndex = index;
    }
    SetFirst();
    return true;
}

bool LayoutStateEdit::AppendControlPoint(uint16_t id, const Point& point) {
    const EditingWriting writing(Document());
    const double at[2] = {point.x, point.y};
    // The library answers the new point's index, 0 (or below) when it failed.
    if (writing.Handle() == nullptr || LDAppendControlPoint(writing.Handle(), id, at) <= 0) return false;
    SetFirst();
    return true;
}

// Asking for the form the spline already has answers false, just like a refusal by the library,
// and writes nothing.
bool LayoutStateEdit::SetSplineClosed(uint16_t id, bool closed) {
    const EditingWriting writing(Document());
    const restrel::GraphicPrimitiveData record{12, 1, closed ? kClosedSplinePrimitive : kOpenSplinePrimitive};
    // Only the other form of a spline changes; any other object is left alone.
    if (writing.Handle() == nullptr || !(closed ? IsOpenSpline(id) : IsClosedSpline(id)) ||
        LDSetGraphicPrimitive(writing.Handle(), id, &record) == 0)
        return false;
    SetFirst();
    return true;
}

bool LayoutStateEdit::CloseSpline(uint16_t id) {
    return SetSplineClosed(id, true);
}

bool LayoutStateEdit::OpenSpline(uint16_t id) {
    return SetSplineClosed(id, false);
}

bool LayoutStateEdit::SetObjectPosition(uint16_t id, const Point& point) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr) return false;
    // Both results are stored before they are tested, so y is still written when x was refused.
    // One accepted coordinate is enough for success.
    const bool x = LDSetObjectX(writing.Handle(), id, point.x) != 0;
    const bool y = LDSetObjectY(writing.Handle(), id, point.y) != 0;
    if (!x && !y) return false;
    SetFirst();
    return true;
}

// The write lock is taken again inside SetObjectPosition, and SetAlignmentCoordinate holds it
// around this call as well, so these operations depend on a lock the same thread can re-enter.
bool LayoutStateEdit::MoveObjectBoundsTo(uint16_t id, const Point& target) {
    const EditingWriting writing(Document());
    Lumaret::Box box;
    Point position;
    if (writing.Handle() == nullptr || !GetObjectBounds(id, &box) || !GetObjectPosition(id, &position))
        return false;
    // An object's position need not be the corner of its bounds, so the offset between them is
    // kept: position 50, bounds at 40 and target 100 give a new position of 110, which brings the
    // bounds to 100.
    if (!SetObjectPosition(id, {position.x - box.x + target.x, position.y - box.y + target.y})) return false;
    SetFirst();
    return true;
}

// Failure and an unknown mode both answer 0, which a real coordinate can be too, so callers cannot
// tell them apart. The range test relies on the alignment modes lying between the left and the
// vertical centre values.
double LayoutStateEdit::GetAlignmentCoordinate(int32_t mode, uint16_t id) {
    const NavigationReading reading(Document());
    Lumaret::Box box;
    if (reading.Handle() == nullptr || mode < kAlignLeft || mode > kAlignVerticalCentre ||
        !GetObjectBounds(id, &box))
        return 0;
    return BoxCoordinate(box, mode);
}

bool LayoutStateEdit::SetAlignmentCoordinate(int32_t mode, uint16_t id, double value) {
    const EditingWriting writing(Document());
    Lumaret::Box box;
    if (writing.Handle() == nullptr || !GetObjectBounds(id, &box)) return false;
    // Only the local copy of the box changes here; the object moves when MoveObjectBoundsTo takes
    // the copy's new corner. The axis the mode does not concern keeps its value and so stays put.
    SetBoxCoordinate(&box, mode, value);
    return MoveObjectBoundsTo(id, {box.x, box.y});
}

bool LayoutStateEdit::SetObjectRotation(uint16_t id, double angle) {
    const EditingWriting writing(Document());
    double current = 0;
    if (writing.Handle() == nullptr || !GetObjectRotation(id, &current)) return false;
    // An angle already in place counts as success, with no write and no SetFirst. The plain
    // difference is compared, so 0 and 360 count as different angles and are written.
    if (WithinLimit(current - angle)) return true;
    if (LDSetObjectRotation(writing.Handle(), id, angle) == 0) return false;
    SetFirst();
    return true;
}

bool LayoutStateEdit::SetVerticalText(uint16_t id, bool vertical) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || LDSetVerticalText(writing.Handle(), id, vertical ? 1 : 0, 0) == 0)
        return false;
    SetFirst();
    return true;
}

// Shared body of the single logo operations: the library function comes in as a pointer, and its 0
// answer means that nothing is marked.
bool LayoutStateEdit::LogoCall(uint8_t (*call)(LDLayout, uint32_t), uint16_t id) {
    const EditingWriting writing(Document());
    if (writing.Handle() == nullptr || call(writing.Handle(), id) == 0) return false;
    SetFirst();
    return true;
}

bool LayoutStateEdit::LogoCalls(bool (LayoutStateEdit::*single)(uint16_t), const std::vector<uint16_t>& ids) {
    // One lock around the loop keeps other threads from seeing only part of the graphics resized;
    // each single call then re-enters it.
    const WriteLock lock(Document());
    if (!lock.IsLocked()) return false;
    // A graphic that refuses does not stop the rest, and its answer is dropped, so true means the
    // lock was held, even for an empty list.
    for (const uint16_t id : ids) (this->*single)(id);
    return true;
}

bool LayoutStateEdit::SizeGraphicToLogo(uint16_t id) {
    return LogoCall(&LDSizeGraphicToLogo, id);
}

bool LayoutStateEdit::FitGraphicToLogoAspect(uint16_t id) {
    return LogoCall(&LDFitGraphicToLogoAspect, id);
}

bool LayoutStateEdit::SizeGraphicsToLogo(const std::vector<uint16_t>& ids) {
    return LogoCalls(&LayoutStateEdit::SizeGraphicToLogo, ids);
}

bool LayoutStateEdit::FitGraphicsToLogoAspect(const std::vector<uint16_t>& ids) {
    return LogoCalls(&LayoutStateEdit::FitGraphicToLogoAspect, ids);
}

} // namespace Lumaret::Implementation
