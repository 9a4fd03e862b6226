// The text creation tools.
#include "title/editing/tools/TextCreationTools.h"

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

// Decides whether a press makes new text or goes to an object already there, and puts the caret
// into what the box tools make. The box classes share one path: created_, tested before the base
// End closes the gesture, tells whether the drag made a box or a plain object or block must still
// be made. Virtual hooks for kind, cursor, size limit and follow-up set the variants apart. Spline
// text routes separately, because the selected spline gets the press first.
constexpr int32_t kTextBoxKind = 100;
constexpr int32_t kTextBlockKind = 200;
constexpr int32_t kSplineTextKind = 14;
constexpr double kSmallestTextSide = 5.0;

} // namespace

// Ctrl is tested before Alt, so Ctrl with Alt still goes to Select-Move. Alt alone returns false
// at once, which keeps the press with the creation tool and lets new text start on top of old
// text.
bool RouteTextCreation(const Lumaret::PointerEvent* event, bool* ctrl, bool* alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    if (*alt) return false;
    const ViewScale scale = GetViewScale(host);
    uint16_t d = FindSelectedObjectAt(state, event->x, event->y, scale);
    // The selected object is asked first, so where objects overlap it wins over whatever else lies
    // at the point. If it is not text, the search ends there and the press stays with the creation
    // tool.
    if (d == 0) d = FindObjectAt(state, event->x, event->y, scale);
    if (d == 0 || !state->IsTextObject(d)) return false;
    *next = kSelectTool;
    return true;
}

bool IsTextSizeLargeEnough(double, double, double width, double height) {
    // The comparison is strict and both sides must pass: 5 x 40 is refused, 5.1 x 6 is enough.
    return width > kSmallestTextSide && height > kSmallestTextSide;
}

void PlaceCaretAtStart(uint16_t id, LayoutRecState* state) {
    if (id != 0) state->SetCaret(id, 0);
}

void MakeVerticalAndPlaceCaret(uint16_t id, LayoutRecState* state) {
    state->SetVerticalText(id, true);
    PlaceCaretAtStart(id, state);
}

// ---- the box family ----

void NewTextBox::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // Copied before the base End runs, so the caret does not depend on what End leaves in
    // created_. With 0, when no object was made, the caret call does nothing.
    const uint16_t created = created_;
    NewGraphicObject::End(event, ctrl, shift, alt, host, state);
    PlaceCaretAtStart(created, state);
}

bool NewTextBox::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool*, bool* alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    return RouteTextCreation(event, ctrl, alt, host, state, next);
}

int32_t NewTextBox::CreationKind() {
    return kTextBoxKind;
}
int32_t NewTextBox::CreationCursor() {
    return 0x2000001;
}
void NewTextBox::OnObjectCreated(uint16_t id, LayoutRecState* state) {
    PlaceCaretAtStart(id, state);
}

int32_t NewVerticalTextBox::CreationCursor() {
    return 0x3000001;
}
void NewVerticalTextBox::OnObjectCreated(uint16_t id, LayoutRecState* state) {
    MakeVerticalAndPlaceCaret(id, state);
}

void NewTextObject::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                        Lumaret::InteractiveHost* host, LayoutRecState* state) {
    if (created_ != 0) {
        NewTextBox::End(event, ctrl, shift, alt, host, state);
        return;
    }
    NewGraphicObject::End(event, ctrl, shift, alt, host, state);
    const uint16_t id = state->CreateTextObject(state->GetCurrentLayer(), event->x, event->y);
    // The hook is virtual: the vertical class turns the text vertical here without needing an End
    // of its own.
    OnObjectCreated(id, state);
}

int32_t NewTextObject::CreationCursor() {
    return 1;
}
bool NewTextObject::IsLargeEnough(double left, double top, double width, double height) {
    return IsTextSizeLargeEnough(left, top, width, height);
}

int32_t NewVerticalTextObject::CreationCursor() {
    return 0x1000001;
}
void NewVerticalTextObject::OnObjectCreated(uint16_t id, LayoutRecState* state) {
    MakeVerticalAndPlaceCaret(id, state);
}

void NewTextBlock::End(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) {
    if (created_ != 0) {
        NewTextBox::End(event, ctrl, shift, alt, host, state);
        return;
    }
    // The dragged rectangle, not the release point, places the block.
    const DragRect rect = NormalizeDragRect();
    NewGraphicObject::End(event, ctrl, shift, alt, host, state);
    // A drag from (50, 10) to (47, 40) is only 3 wide, so the block goes to (47, 10), where the
    // pointer was neither pressed nor released.
    const uint16_t id = state->CreateObject(state->GetCurrentLayer(), Point{rect.x, rect.y}, kTextBlockKind);
    OnObjectCreated(id, state);
}

int32_t NewTextBlock::CreationCursor() {
    return 0x4000001;
}

int32_t NewVerticalTextBlock::CreationCursor() {
    return 0x5000001;
}
void NewVerticalTextBlock::OnObjectCreated(uint16_t id, LayoutRecState* state) {
    MakeVerticalAndPlaceCaret(id, state);
}

// ---- text on a spline ----

bool NewBezierTextObject::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool*, bool* alt,
                                Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    if (RouteCtrlToSelectMove(*ctrl, next)) return true;
    const SplineHit probe = ProbeSplineHit(event, host, state);
    if (probe.object != 0) {
        if (*alt) {
            // Only the parts from kPartPoint to kPartBackward restart an extension. Alt is cleared
            // afterwards so that the next tool does not act on it as well.
            if (probe.part < kPartPoint || probe.part > kPartBackward) return false;
            *alt = false;
            *next = kRestartSplineExtensionTool;
            return true;
        }
        // For a text object, a hit inside it but on no control part goes to Select; a selected
        // spline without text goes to the Bezier tool for any part.
        const bool onText = probe.part == kPartNone || probe.part == kPartInside;
        *next = !state->IsTextObject(probe.object) || !onText ? kEditBezierTool : kSelectTool;
        return true;
    }
    if (*alt) return false;
    const uint16_t d = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (d == 0) return false;
    if (state->IsTextObject(d)) {
        *next = kSelectTool;
        return true;
    }
    if (!state->HasEditablePoints(d)) return false;
    *next = kEditBezierTool;
    return true;
}

int32_t NewBezierTextObject::SplineKind() {
    return kSplineTextKind;
}
uint32_t NewBezierTextObject::SplineCursor() {
    return 0x8000001;
}

void NewVerticalBezierTextObject::OnSplineCreated(uint16_t id, LayoutRecState* state) {
    state->SetVerticalText(id, true);
}
uint32_t NewVerticalBezierTextObject::SplineCursor() {
    return 0x9000001;
}

} // namespace Lumaret::Implementation
