// The spline drawing and extension tools.
#include "title/editing/tools/SplineDrawingTools.h"

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/MoveTools.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

constexpr uint32_t kHeldCursor = 650;
constexpr uint32_t kEndPointCursor = 670;
constexpr uint32_t kInnerPointCursor = 700;
constexpr uint32_t kAppendCursor = 660;
constexpr uint32_t kLineCursor = 0x1000B;

constexpr int32_t kContinuitySmooth = 1;
constexpr int32_t kContinuityC1 = 2;
constexpr int32_t kOpenBezier = 16;
constexpr int32_t kFilledBezier = 18;

} // namespace

// False leaves the press with the drawing tool, which then starts a new object; true hands it to
// the tool in next. Ctrl is tested first, so it wins over Alt. Modifiers are taken by pointer
// because the one that chose the tool is cleared on the way.
bool RouteSplineDrawing(const Lumaret::PointerEvent* event, bool* ctrl, bool* alt,
                        Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    const SplineHit probe = ProbeSplineHit(event, host, state);
    if (*alt) {
        // The range test relies on the order of the kPart constants: it lets through points and
        // both handles, while a hit on the curve lies beyond kPartBackward and is refused. Alt
        // stays set when nothing is handed over.
        if (probe.object == 0 || probe.part < kPartPoint || probe.part > kPartBackward) return false;
        *alt = false;
        *next = kRestartSplineExtensionTool;
        return true;
    }
    // Without Alt the object under the pointer counts, selected or not, unlike the probe above,
    // which looks at the selected spline only.
    const uint16_t d = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (d == 0 || !state->HasEditablePoints(d)) return false;
    *next = kEditBezierTool;
    return true;
}

// ---- StartSplineExtension ----

void StartSplineExtension::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                 Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The base resets object_ to 0 when the press holds no usable part, so the check below ends
    // the gesture before anything is changed.
    MoveSplinePoint::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0) return;
    const int32_t count = state->GetControlPointCount(object_);
    const bool extendable =
        part_ == kPartPoint && (state->IsTextObject(object_) || state->IsOpenSpline(object_));
    // The single point is both first and last. Testing this case first makes it an append, and it
    // is the one extendable case that sets the continuity here.
    if (extendable && count == 1) {
        index_ = 0;
        part_ = kPartForward;
        appendPending_ = 1;
        state->SetControlPointContinuity(object_, 0, kContinuityC1);
    } else if (extendable && index_ == count - 1) {
        // The end point itself gets no new neighbour yet. This gesture only pulls its handle; the
        // flag makes End switch to the tool whose next press adds the point.
        part_ = kPartForward;
        appendPending_ = 1;
    } else if (extendable && index_ == 0) {
        part_ = kPartBackward;
        prependPending_ = 1;
    } else {
        part_ = kPartForward;
        state->SetControlPointContinuity(object_, index_, kContinuityC1);
    }
    pressX_ = event->x;
    pressY_ = event->y;
    anchorX_ = anchorY_ = 0;
    // Writes the handle at the press already, so a click without movement also gives it a value.
    // The drag measures a handle from its own point, so the zero anchor is not read.
    MoveSplinePoint::Drag(event, ctrl, shift, alt, host, state);
}

void StartSplineExtension::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                               LayoutRecState* state) {
    // Reset clears object_ and index_, so both are copied first for the continuity call. The
    // pending flags are not touched by Reset and are still valid below.
    const uint16_t object = object_;
    const int32_t index = index_;
    Reset();
    if (object != 0) state->SetControlPointContinuity(object, index, kContinuitySmooth);
    // Tools derived from this one that never set a flag, such as AppendBezier, fall through both
    // tests and stay current, so the next press adds another point.
    if (appendPending_ != 0)
        SetCurrentTool(kAppendBezierTool);
    else if (prependPending_ != 0)
        SetCurrentTool(kPrependBezierTool);
    appendPending_ = prependPending_ = 0;
}

bool StartSplineExtension::Route(const Lumaret::PointerEvent*, bool* ctrl, bool*, bool*,
                                 Lumaret::InteractiveHost*, LayoutRecState*, ToolId* next) {
    return RouteCtrlToSelectMove(*ctrl, next);
}

uint32_t StartSplineExtension::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                         Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // While a point is held the cursor stays fixed wherever the pointer goes; the hit test below
    // serves only hovering.
    if (object_ != 0) return kHeldCursor;
    const SplineHit probe = ProbeSplineHit(event, host, state);
    if (probe.part != kPartPoint) return kCursorDefault;
    const bool end = probe.index == 0 || probe.index == state->GetControlPointCount(probe.object) - 1;
    return end && state->IsOpenSpline(probe.object) ? kEndPointCursor : kInnerPointCursor;
}

// ---- AppendBezier ----

void AppendBezier::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                         Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The base leaves object_ set to the selected spline even when the press hits none of its
    // parts. That is the normal case here: a press on empty space appends to that spline.
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0) return;
    Point position{event->x, event->y};
    const int32_t n = state->GetControlPointCount(object_);
    Point last;
    // The count check keeps n - 1 from becoming -1 on an empty spline. With the last point at
    // (100, 100) and a press at (200, 110), the vector (100, 10) is snapped and then added back to
    // (100, 100).
    if (shift && n > 0 && state->GetControlPointPart(object_, n - 1, 0, uint32_t(kPartPoint), &last)) {
        const Point v = SnapVectorToOctant(state, event->x - last.x, event->y - last.y);
        position = Point{last.x + v.x, last.y + v.y};
    }
    // The count must have grown by exactly one, because index_ = n is only then the new point:
    // with 3 points before, the new one has index 3 and the count is 4. After Reset, object_ is 0
    // and the drag and release do nothing to the spline.
    if (!state->AppendControlPoint(object_, position) || state->GetControlPointCount(object_) != n + 1) {
        Reset();
        return;
    }
    index_ = n;
    part_ = kPartForward;
    pressX_ = position.x;
    pressY_ = position.y;
    anchorX_ = anchorY_ = 0;
    state->SelectControlPoint(object_, n);
}

bool AppendBezier::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                         Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    const SplineHit hit = HitTestSpline(SelectedSplineObject(state), event, host, state);
    object_ = hit.object;
    // A miss, the curve or the inside is no reason to leave: the press stays here and appends a
    // point.
    if (hit.part < kPartPoint || hit.part > kPartBackward) return false;
    if (hit.part == kPartPoint && *alt) {
        *next = kRestartSplineExtensionTool;
        return true;
    }
    // The first point toggles the path: an open spline is closed, a closed one opened. An object
    // that is neither keeps the press in this tool.
    if (hit.part == kPartPoint && hit.index == 0) {
        if (state->IsOpenSpline(hit.object)) {
            *next = kCloseSplineTool;
            return true;
        }
        if (!state->IsClosedSpline(hit.object)) return false;
        *next = kOpenSplineTool;
        return true;
    }
    *ctrl = *shift = *alt = false;
    *next = kEditBezierTool;
    // Reached by handles, including those of point 0, and by points other than the first. The
    // modifiers are cleared so that the editing tool does not act on them.
    return true;
}

uint32_t AppendBezier::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                                 LayoutRecState*) {
    return kAppendCursor;
}

// ---- PrependBezier ----

void PrependBezier::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                          Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BasicSpline::Begin(event, ctrl, shift, alt, host, state);
    if (object_ == 0) return;
    // Starting at -1 lets the test below also catch a call that reports success without giving an
    // index.
    int32_t inserted = -1;
    if (!state->InsertControlPoint(object_, 0, Point{event->x, event->y}, &inserted, false) || inserted < 0) {
        Reset();
        return;
    }
    index_ = inserted;
    // The new point is now the first, so its free side is the backward one. End is inherited and
    // smooths the point at index_.
    part_ = kPartBackward;
    pressX_ = event->x;
    pressY_ = event->y;
    anchorX_ = anchorY_ = 0;
    state->SelectControlPoint(object_, index_);
}

// ---- NewLineObject ----

void NewLineObject::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                          LayoutRecState* state) {
    // The base Begin is not called, since it would take hold of the selected spline instead of
    // starting a new object.
    Reset();
    const Point press{event->x, event->y};
    object_ = state->CreateObject(state->GetCurrentLayer(), press, kOpenBezier);
    index_ = 0;
    part_ = kPartPoint;
    // With anchor and press equal, the inherited drag puts point 0 under the pointer: press (10,
    // 20) and pointer (50, 20) give (10, 20) + (40, 0) = (50, 20). Shift snaps the (40, 0) part.
    pressX_ = anchorX_ = event->x;
    pressY_ = anchorY_ = event->y;
    state->AppendControlPoint(object_, press);
    state->SelectControlPoint(object_, 0);
}

void NewLineObject::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState* state) {
    if (object_ != 0) state->SelectControlPoint(object_, index_);
    Reset();
}

bool NewLineObject::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool*, bool* alt,
                          Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    return RouteSplineDrawing(event, ctrl, alt, host, state, next);
}

uint32_t NewLineObject::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                  Lumaret::InteractiveHost* host, LayoutRecState* state) {
    if (object_ != 0) return MoveSplinePoint::GetCursor(event, ctrl, shift, alt, host, state);
    return kLineCursor;
}

// ---- NewBezierObject ----

void NewBezierObject::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                            LayoutRecState* state) {
    Reset();
    const uint16_t id =
        state->CreateObject(state->GetCurrentLayer(), Point{event->x, event->y}, SplineKind());
    // object_ is still 0 after the Reset above, so a failed creation leaves nothing held.
    if (id == 0) return;
    object_ = id;
    // The hook runs once the object exists and object_ is set, but before point 0 is selected, so
    // an override can still adjust the new object.
    OnSplineCreated(id, state);
    index_ = 0;
    part_ = kPartForward;
    pressX_ = event->x;
    pressY_ = event->y;
    anchorX_ = anchorY_ = 0;
    state->SelectControlPoint(id, 0);
}

void NewBezierObject::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                          Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // Must come before the base End, which resets object_ and index_.
    if (object_ != 0) state->SelectControlPoint(object_, index_);
    StartSplineExtension::End(event, ctrl, shift, alt, host, state);
    // Also after a creation that failed.
    SetCurrentTool(kAppendBezierTool);
}

bool NewBezierObject::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool*, bool* alt,
                            Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    return RouteSplineDrawing(event, ctrl, alt, host, state, next);
}

uint32_t NewBezierObject::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                    Lumaret::InteractiveHost* host, LayoutRecState* state) {
    if (object_ != 0) return StartSplineExtension::GetCursor(event, ctrl, shift, alt, host, state);
    return CreationToolCursor(SplineCursor(), shift, alt);
}

// Empty by default; a derived tool overrides it to set up the object just created.
void NewBezierObject::OnSplineCreated(uint16_t, LayoutRecState*) {}

int32_t NewBezierObject::SplineKind() {
    return kFilledBezier;
}

uint32_t NewBezierObject::SplineCursor() {
    return 0x10000A;
}

int32_t NewBezierLineObject::SplineKind() {
    return kOpenBezier;
}

uint32_t NewBezierLineObject::SplineCursor() {
    return 0x20000A;
}

} // namespace Lumaret::Implementation
