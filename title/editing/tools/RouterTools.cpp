// The "Select-Move" and Bezier editing routers.
#include "title/editing/tools/RouterTools.h"

#include <vector>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

// Decides from the hit tests and the modifiers which tool gets a press, and for splines also
// changes the selection when the press is not routed on. The checks run in order of priority and
// the first match wins: here selection handles come before Alt, and Alt before the object under
// the pointer. The modifiers come in by pointer so that one which has already picked the tool can
// be cleared for what follows. A result of false may leave *next untouched, so it must not be read
// as a choice in every case.
bool UberTool::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                     Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    const ViewScale scale = GetViewScale(host);
    const Point point{event->x, event->y};
    std::vector<uint16_t> selected;
    if (state->CopySelectedObjects(&selected) && !selected.empty()) {
        const int32_t handle = state->HitTestSelectionHandles(point, selected, Point{scale.x, scale.y});
        if (IsResizeHandle(handle) || IsRotationHandle(handle)) {
            *next = kMoveControlPointTool;
            return true;
        }
    }
    const uint16_t d = FindObjectAt(state, event->x, event->y, scale);
    const bool selectedHit = d != 0 && state->IsObjectSelected(d);
    if (*alt) {
        // Ctrl counts only when "Select-Move" is current, not when another tool routed here.
        const bool withCtrl = *ctrl && GetCurrentTool() == kSelectMoveTool;
        // Alt alone duplicates and Alt with Shift rotates; adding Ctrl turns these into moving and
        // changing the render order. This holds on an empty spot too, since d is not looked at
        // yet.
        if (withCtrl)
            *next = *shift ? kChangeZOrderTool : kMoveTool;
        else
            *next = *shift ? kRotateTool : kDuplicateMoveTool;
        *ctrl = *shift = *alt = false;
        return true;
    }
    if (d == 0) {
        *next = kSelectTool;
        return true;
    }
    if (!selectedHit) {
        *next = kMoveTool; // the MoveTool takes the press without being asked
        return false;
    }
    *next = *shift ? kSelectTool : kMoveControlPointTool;
    // Shift goes to Select, whose own Route can turn the press into a toggle.
    return true;
}

bool EditBezier::Route(const Lumaret::PointerEvent* event, bool* ctrl, bool* shift, bool* alt,
                       Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    const ViewScale scale = GetViewScale(host);
    const uint16_t d = FindObjectAt(state, event->x, event->y, scale);
    if (d == 0) {
        *next = kSelectTool;
        return true;
    }
    // An object that is not selected is left to Begin, which selects it.
    if (!state->IsObjectSelected(d)) return false;
    int32_t n = 0;
    double parameter = 0;
    const int32_t part =
        state->HitTestControlPoints(Point{event->x, event->y}, d, Point{scale.x, scale.y}, &n, &parameter);
    if (part == kPartNone || part == kPartInside) return false;
    if (part == kPartCurve) {
        if (*shift) {
            *next = kInsertControlPointTool;
            *shift = false;
        } else {
            *next = kMoveSplinePointTool;
        }
        return true;
    }
    const bool selectedPart = state->IsControlPointSelected(d, n, part);
    // A plain press on a selected part moves it. Past this point a selected part implies that at
    // least one modifier is held.
    if (selectedPart && !*ctrl && !*shift && !*alt) {
        *next = kMoveSplinePointTool;
        return true;
    }
    if ((part == kPartForward || part == kPartBackward) && selectedPart) {
        *next = *alt ? kRestartSplineExtensionTool : kMoveSplinePointTool;
        return true;
    }
    // An unselected forward or backward part ends here, so the modifier rules below apply to
    // points alone.
    if (part != kPartPoint) return false;
    // Ctrl on point 0 switches the spline between open and closed. On another point, such as n =
    // 3, Ctrl has no meaning and the Alt and Shift rules still apply.
    if (*ctrl && n == 0) {
        if (state->IsOpenSpline(d)) {
            *next = kCloseSplineTool;
            return true;
        }
        if (!state->IsClosedSpline(d)) return false;
        *next = kOpenSplineTool;
        return true;
    }
    // Alt is tested before Shift, so with both held the extension restarts and Shift stays set.
    if (*alt) {
        *alt = false;
        *next = kRestartSplineExtensionTool;
        return true;
    }
    if (*shift) {
        *shift = false;
        *next = kDeleteControlPointTool;
        return true;
    }
    return false;
}

void EditBezier::Begin(const Lumaret::PointerEvent* event, bool, bool shift, bool,
                       Lumaret::InteractiveHost* host, LayoutRecState* state) {
    const uint16_t d = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (!state->IsObjectSelected(d)) {
        if (shift)
            state->AddObjectToSelection(d);
        else
            state->SelectObject(d);
    } else if (shift) {
        state->DeselectObject(d);
    }
    // This has to follow the changes above, because it works from the resulting selection.
    SyncToolWithSelection(state);
}

void EditBezier::Hover(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                       LayoutRecState* state) {
    const uint16_t d = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    SetHighlightedObject(state, state->IsObjectSelected(d) ? 0 : d);
}

} // namespace Lumaret::Implementation
