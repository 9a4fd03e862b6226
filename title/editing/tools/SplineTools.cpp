// The spline point editing tools.
#include "title/editing/tools/SplineTools.h"

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/MoveTools.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

constexpr uint32_t kCurrentPointCursor = 0x8026C;
constexpr uint32_t kPointCursor = 620;
constexpr uint32_t kHandleCursor = 650;
constexpr uint32_t kCurveCursor = 640;
constexpr uint32_t kNoPartCursor = 30;
constexpr uint32_t kInsertCursor = 600;
constexpr uint32_t kDeleteCursor = 610;
constexpr uint32_t kRestartCursor = 700;
constexpr uint32_t kCloseCursor = 680;

constexpr int32_t kContinuityFree = 0;

// Handles are stored as vectors from their point, while points and curve positions are absolute,
// so the drag code branches on this.
bool IsHandle(int32_t part) {
    return part == kPartForward || part == kPartBackward;
}

Point PointerOf(const Lumaret::PointerEvent* event) {
    return Point{event->x, event->y};
}

} // namespace

// Gives 0 unless the single selected object has editable points. Callers treat 0 as no spline to
// work on.
uint16_t SelectedSplineObject(LayoutRecState* state) {
    const uint16_t id = state->GetSingleSelectedObject();
    return id != 0 && state->HasEditablePoints(id) ? id : 0;
}

// A miss is returned as a default SplineHit, whose object is 0. The view scale is passed along
// with the pointer position to the state's hit test.
SplineHit HitTestSpline(uint16_t object, const Lumaret::PointerEvent* event, Lumaret::InteractiveHost* host,
                        LayoutRecState* state) {
    SplineHit hit;
    if (object == 0) return hit;
    const ViewScale scale = GetViewScale(host);
    int32_t index = 0;
    double parameter = 0;
    const int32_t part =
        state->HitTestControlPoints(PointerOf(event), object, Point{scale.x, scale.y}, &index, &parameter);
    if (part < kPartPoint || part > kPartInside) return hit;
    // A point, handle or segment the object does not have: no hit (a spline without points answers a
    // segment start of -1).
    if (part != kPartInside && (index < 0 || index >= state->GetControlPointCount(object))) return hit;
    // The index of an inside hit was not range-checked above, so it is replaced by 0 and must not
    // be read as a point.
    hit = {object, part, part == kPartInside ? 0 : index, parameter};
    return hit;
}

// Stricter than HitTestSpline: the hit must also pass the state's IsControlPointSelected for its
// index and part, otherwise it counts as a miss.
SplineHit ProbeSplineHit(const Lumaret::PointerEvent* event, Lumaret::InteractiveHost* host,
                         LayoutRecState* state) {
    const SplineHit hit = HitTestSpline(SelectedSplineObject(state), event, host, state);
    if (hit.object == 0 || !state->IsControlPointSelected(hit.object, hit.index, hit.part))
        return SplineHit{};
    return hit;
}

// ---- BasicSpline ----

void BasicSpline::Reset() {
    object_ = 0;
    part_ = 0;
    index_ = 0;
    parameter_ = 0;
    pressX_ = pressY_ = 0;
    anchorX_ = anchorY_ = 0;
}

void BasicSpline::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                        LayoutRecState* state) {
    Reset();
    // object_ is set even if the press then misses every part, so a non-zero object_ does not mean
    // that something was hit. Tools that need a hit must also check part_.
    object_ = SelectedSplineObject(state);
    if (object_ == 0) return;
    const SplineHit hit = HitTestSpline(object_, event, host, state);
    part_ = hit.part;
    index_ = hit.index;
    parameter_ = hit.parameter;
    pressX_ = anchorX_ = event->x;
    pressY_ = anchorY_ = event->y;
    // The anchor moves from the pointer to the exact position of the part, so grabbing it off
    // centre does not make it jump. With a point at (100, 100), a press at (103, 98) and a drag to
    // (113, 98), the point goes to (110, 100).
    Point exact;
    if (part_ != kPartNone &&
        state->GetControlPointPart(object_, index_, parameter_, uint32_t(part_), &exact)) {
        anchorX_ = exact.x;
        anchorY_ = exact.y;
    }
}

void BasicSpline::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                      LayoutRecState*) {
    Reset();
}

// Only the hold is dropped. What a drag has already written to the state is not taken back here.
void BasicSpline::Cancel(LayoutRecState*) {
    Reset();
}

// ---- MoveSplinePoint ----

void MoveSplinePoint::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    // Resetting here is what makes later Drag calls of the same gesture harmless, since they stop
    // at object_ 0.
    if (object_ == 0 || !state->IsControlPointSelected(object_, index_, part_)) {
        Reset();
        return;
    }
    state->SelectControlPoint(object_, index_);
    // A handle is placed by the pointer position, so it is written at once. A point needs no such
    // call, as its movement at the press is zero. The qualified call bypasses any override of Drag
    // in a derived tool.
    if (IsHandle(part_)) MoveSplinePoint::Drag(event, ctrl, shift, alt, host, state);
}

void MoveSplinePoint::Drag(const Lumaret::PointerEvent* event, bool, bool shift, bool,
                           Lumaret::InteractiveHost*, LayoutRecState* state) {
    // Stops refused presses, misses and hits on the inside, which have no position to move.
    if (object_ == 0 || part_ < kPartPoint || part_ > kPartCurve) return;
    Point value;
    if (IsHandle(part_)) {
        Point own;
        if (!state->GetControlPointPart(object_, index_, parameter_, uint32_t(kPartPoint), &own)) return;
        // A handle value is relative: with its point at (100, 100) and the pointer at (130, 140),
        // it becomes (30, 40). Shift snaps the direction of the handle itself.
        value = Point{event->x - own.x, event->y - own.y};
        if (shift) value = SnapVectorToOctant(state, value.x, value.y);
    } else {
        // The movement is measured from the press and not from the previous drag, so nothing
        // accumulates and returning to the press position restores the start. Shift limits the
        // movement to the snapped directions.
        Point vector{event->x - pressX_, event->y - pressY_};
        if (shift) vector = SnapVectorToOctant(state, vector.x, vector.y);
        value = Point{anchorX_ + vector.x, anchorY_ + vector.y};
    }
    state->SetControlPointPart(object_, index_, parameter_, uint32_t(part_), value);
}

void MoveSplinePoint::DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                  Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The hit is taken afresh, because the release of the first click may have cleared the hold.
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0 || !state->IsControlPointSelected(object_, index_, part_)) {
        Reset();
        return;
    }
    if (part_ == kPartPoint) {
        // The point is gone: the rest of the gesture holds nothing.
        state->DeleteControlPoint(object_, index_);
        Reset();
    } else if (IsHandle(part_)) {
        state->SelectControlPoint(object_, index_);
        MoveSplinePoint::Drag(event, ctrl, shift, alt, host, state);
    } else if (part_ == kPartCurve) {
        // The new point becomes the held part with its anchor at the pointer, so moving on before
        // the release drags it along.
        int32_t inserted = -1;
        if (!state->InsertControlPoint(object_, index_, PointerOf(event), &inserted, true) || inserted < 0) {
            Reset();
            return;
        }
        index_ = inserted;
        state->SelectControlPoint(object_, index_);
        part_ = kPartPoint;
        pressX_ = anchorX_ = event->x;
        pressY_ = anchorY_ = event->y;
    }
}

uint32_t MoveSplinePoint::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                    Lumaret::InteractiveHost* host, LayoutRecState* state) {
    SplineHit hit{object_, part_, index_, parameter_};
    // Nothing is held, so the part under the pointer decides. During a drag the held part keeps
    // its cursor even if the pointer has left it.
    if (object_ == 0) hit = HitTestSpline(SelectedSplineObject(state), event, host, state);
    switch (hit.part) {
    case kPartPoint: {
        // The point that is already the selected one gets its own cursor. Both object and index
        // must match, since the same index can exist in another object.
        uint16_t current = 0;
        int32_t index = -1;
        const bool same =
            state->GetSelectedControlPoint(&current, &index) && current == hit.object && index == hit.index;
        return same ? kCurrentPointCursor : kPointCursor;
    }
    case kPartForward:
    case kPartBackward:
        return kHandleCursor;
    case kPartCurve:
        return kCurveCursor;
    default:
        return kNoPartCursor;
    }
}

// ---- InsertControlPoint ----

void InsertControlPoint::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                               Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0) return;
    const int32_t count = state->GetControlPointCount(object_);
    const bool open = state->IsOpenSpline(object_);
    // The last point is tested before the first, so the only point of a one-point open spline is
    // appended to. Neither end case inserts a point: the gesture pulls the outer handle, and the
    // flag makes End switch tools.
    if (part_ == kPartPoint && open && index_ == count - 1) {
        part_ = kPartForward;
        pressX_ = event->x;
        pressY_ = event->y;
        anchorX_ = anchorY_ = 0;
        appendPending_ = 1;
    } else if (part_ == kPartPoint && open && index_ == 0) {
        part_ = kPartBackward;
        pressX_ = event->x;
        pressY_ = event->y;
        anchorX_ = anchorY_ = 0;
        prependPending_ = 1;
    } else if (part_ == kPartPoint || (part_ == kPartCurve && shift)) {
        int32_t inserted = -1;
        if (!state->InsertControlPoint(object_, index_, PointerOf(event), &inserted, false) || inserted < 0) {
            Reset();
            return;
        }
        index_ = inserted;
        pressX_ = event->x;
        pressY_ = event->y;
        // part_ still tells what was pressed. From a point, the drag moves the new point; from the
        // curve with Shift, it pulls the new point's forward handle.
        if (part_ == kPartPoint) {
            anchorX_ = event->x;
            anchorY_ = event->y;
        } else {
            part_ = kPartForward;
            anchorX_ = anchorY_ = 0;
        }
    } else {
        int32_t inserted = -1;
        if (!state->InsertControlPoint(object_, index_, PointerOf(event), &inserted, true) || inserted < 0) {
            Reset();
            return;
        }
        index_ = inserted;
        // The new point is held by its position, with press and anchor equal, so it follows the
        // pointer directly.
        part_ = kPartPoint;
        pressX_ = anchorX_ = event->x;
        pressY_ = anchorY_ = event->y;
    }
    // Also reached for the two end points, where index_ is the pressed point. Failed insertions
    // have returned earlier and leave the selection alone.
    state->SelectControlPoint(object_, index_);
}

void InsertControlPoint::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                             LayoutRecState*) {
    // Reset leaves the pending flags alone, so they can be read after it. Begin sets at most one
    // of them, and both are cleared below so that the next gesture starts without a switch.
    Reset();
    if (appendPending_ != 0)
        SetCurrentTool(kAppendBezierTool);
    else if (prependPending_ != 0)
        SetCurrentTool(kPrependBezierTool);
    appendPending_ = prependPending_ = 0;
}

bool InsertControlPoint::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    // Without Shift or Alt the press always stays here, so the hit test is skipped.
    if (!*shift && !*alt) return false;
    const SplineHit hit = HitTestSpline(SelectedSplineObject(state), event, host, state);
    part_ = hit.part;
    index_ = hit.index;
    parameter_ = hit.parameter;
    if (hit.object == 0 || hit.part != kPartPoint) return false;
    // Shift wins when both keys are down: the press goes to deletion, and Alt is passed on still
    // set.
    if (*shift) {
        *shift = false;
        *next = kDeleteControlPointTool;
    } else {
        *alt = false;
        *next = kRestartSplineExtensionTool;
    }
    return true;
}

uint32_t InsertControlPoint::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool,
                                       Lumaret::InteractiveHost*, LayoutRecState*) {
    return kInsertCursor;
}

// ---- DeleteControlPoint ----

void DeleteControlPoint::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The hit test runs at the release, so the point under the pointer then is the one deleted,
    // wherever the press was. Releasing beside the points deletes nothing.
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ != 0 && part_ == kPartPoint) state->DeleteControlPoint(object_, index_);
    Reset();
}

bool DeleteControlPoint::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                               Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    // Shift reverses the tool anywhere, without a hit test, mirroring the insertion tool, which
    // hands Shift on a point to deletion.
    if (*shift) {
        *shift = false;
        *next = kInsertControlPointTool;
        return true;
    }
    // The key test comes first, so the probe runs only with Alt down.
    if (!*alt || ProbeSplineHit(event, host, state).part != kPartPoint) return false;
    *alt = false;
    *next = kRestartSplineExtensionTool;
    return true;
}

uint32_t DeleteControlPoint::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool,
                                       Lumaret::InteractiveHost*, LayoutRecState*) {
    return kDeleteCursor;
}

// ---- RestartSplineExtension ----

void RestartSplineExtension::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                   Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    // Only a part the press hit is freed: a press beside the path leaves every point as it was.
    if (object_ == 0 || part_ < kPartPoint || part_ > kPartCurve) {
        Reset();
        return;
    }
    // The continuity is freed before the drag writes the part, so the first write already happens
    // under the new setting. For a hit on the curve, index_ is the segment's start point.
    state->SetControlPointContinuity(object_, index_, kContinuityFree);
    // For a point or the curve this first call writes back the exact anchor, as the movement is
    // still zero; a handle goes to the pointer straight away.
    MoveSplinePoint::Drag(event, ctrl, shift, alt, host, state);
}

bool RestartSplineExtension::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool*, bool*,
                                   Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    // A press on a point that passes the probe is handed on, so this tool's own Begin mostly deals
    // with handles and the curve.
    if (ProbeSplineHit(event, host, state).part != kPartPoint) return false;
    *next = kStartSplineExtensionTool;
    return true;
}

uint32_t RestartSplineExtension::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool,
                                           Lumaret::InteractiveHost*, LayoutRecState*) {
    return kRestartCursor;
}

// ---- CloseSpline ----

void CloseSpline::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                        Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0) return;
    state->CloseSpline(object_);
    // After closing, the drag shapes the joining segment: it arrives at point 0, and the backward
    // handle is the one on that side. The part and index of the press are replaced for this.
    part_ = kPartBackward;
    index_ = 0;
    anchorX_ = anchorY_ = 0;
    state->SelectControlPoint(object_, 0);
}

void CloseSpline::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                      LayoutRecState*) {
    object_ = 0;
    // The path is finished, so the next press starts a new open one instead of appending to the
    // closed spline.
    SetCurrentTool(kNewBezierLineTool);
}

uint32_t CloseSpline::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // A held object shows the cursor of the part being dragged, here the backward handle set in
    // Begin; the closing cursor is for hovering.
    if (object_ != 0) return MoveSplinePoint::GetCursor(event, ctrl, shift, alt, host, state);
    return kCloseCursor;
}

// ---- OpenSpline ----

void OpenSpline::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    // part_ and index_ keep what the press hit, as nothing is replaced here, unlike in
    // CloseSpline::Begin.
    if (object_ != 0) state->OpenSpline(object_);
}

} // namespace Lumaret::Implementation
