// The move, duplicate, rotate and handle tools: routing, cursors and the reading half of a press.
#include "title/editing/tools/MoveTools.h"

#include <cmath>

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

constexpr uint32_t kMoveCursor = 200;
constexpr uint32_t kDuplicateCursor = 500;
constexpr uint32_t kRotateCursor = 210;

// The cursor code of a tool that shows one over unselected objects: the base over nothing or a
// selected object, else with the extend flag under shift or the outside flag otherwise.
uint32_t ObjectCursor(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift,
                      Lumaret::InteractiveHost* host, uint32_t base) {
    const uint16_t id = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (id == 0 || state->IsObjectSelected(id)) return base;
    return base | (shift ? kCursorFlagExtend : kCursorFlagOutside);
}

// The resize or rotation handle of the current selection's box under the event; 0 for none, for any
// other code (the body, an edge) and without a selection.
int32_t SelectionHandleAt(LayoutRecState* state, const Lumaret::PointerEvent* event,
                          Lumaret::InteractiveHost* host, std::vector<uint16_t>* ids) {
    if (!state->CopySelectedObjects(ids) || ids->empty()) return 0;
    const ViewScale scale = GetViewScale(host);
    const int32_t handle =
        state->HitTestSelectionHandles(Point{event->x, event->y}, *ids, Point{scale.x, scale.y});
    return IsResizeHandle(handle) || IsRotationHandle(handle) ? handle : 0;
}

// The cursor of a grab handle of the list: the selection's turned code, mapped.
uint32_t HandleCursor(LayoutRecState* state, const std::vector<uint16_t>& ids, int32_t handle) {
    return GrabHandleCursor(state->GetSelectionHandleCursor(ids, handle));
}

// The cursor of a handle tool: the handle its drag holds, else the handle under the pointer, else
// `none`.
uint32_t HandleToolCursor(LayoutRecState* state, const Lumaret::PointerEvent* event,
                          Lumaret::InteractiveHost* host, const std::vector<uint16_t>& held,
                          int32_t heldHandle, uint32_t none) {
    if (!held.empty() && heldHandle != 0) return HandleCursor(state, held, heldHandle);
    std::vector<uint16_t> ids;
    const int32_t handle = SelectionHandleAt(state, event, host, &ids);
    return handle != 0 ? HandleCursor(state, ids, handle) : none;
}

double Angle(const Point& p, const Point& pivot) {
    return std::atan2(p.y - pivot.y, p.x - pivot.x);
}

} // namespace

Point SnapVectorToOctant(LayoutRecState* state, double dx, double dy) {
    const Point square = state->RemoveScreenAspect(Point{dx, dy});
    const double length = std::hypot(square.x, square.y);
    const double degrees = SnapToOctant(std::atan2(square.y, square.x) * kDegreesPerRadian);
    const double radians = degrees * kRadiansPerDegree;
    return state->ApplyScreenAspect(Point{length * std::cos(radians), length * std::sin(radians)});
}

// ---- MoveTool ----

void MoveTool::Begin(const Lumaret::PointerEvent* event, bool, bool shift, bool,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) {
    records_.clear();
    const uint16_t b = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (b != 0 && !state->IsObjectSelected(b)) {
        if (shift)
            state->AddObjectToSelection(b);
        else
            state->SelectObject(b);
        SyncToolWithSelection(state);
    }
    std::vector<uint16_t> selected;
    state->CopySelectedObjects(&selected);
    if (b != 0 && !shift && selected.size() <= 1 && state->IsTextObject(b)) {
        ObjectTextPosition start, end;
        if (!state->GetTextRange(&start, &end) || start == end) {
            const ObjectTextPosition p = TextPositionInSelectedChain(state, event);
            if (p.id == b)
                state->SetCaret(p.id, p.index);
            else
                state->SetCaretIndex(b, state->GetTextEnd(b));
        }
        selected.clear();
        state->CopySelectedObjects(&selected);
    }
    for (uint16_t id : selected) {
        Point position;
        if (state->GetObjectPosition(id, &position)) records_.push_back({position, id});
    }
    press_ = Point{event->x, event->y};
}

Point MoveTool::DragOffset(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const {
    const double dx = event->x - press_.x;
    const double dy = event->y - press_.y;
    return shift ? SnapVectorToOctant(state, dx, dy) : Point{dx, dy};
}

void MoveTool::Hover(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                     LayoutRecState* state) {
    SetHighlightedObject(state, FindObjectAt(state, event->x, event->y, GetViewScale(host)));
}

void MoveTool::DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                           Lumaret::InteractiveHost* host, LayoutRecState* state) {
    Begin(event, ctrl, shift, alt, host, state);
    records_.clear();
    EnterToolForSelection(state);
    const bool currentIsNotCreation = !IsCreationToolId(GetCurrentTool());
    SetToolMode(state, ctrl || currentIsNotCreation, currentIsNotCreation);
    state->SetToolModeFlag(true);
}

bool MoveTool::Route(const Lumaret::PointerEvent* event, bool*, bool*, bool*, Lumaret::InteractiveHost* host,
                     LayoutRecState* state, ToolId* next) {
    if (FindObjectAt(state, event->x, event->y, GetViewScale(host)) != 0) return false;
    *next = kSelectTool;
    return true;
}

uint32_t MoveTool::GetCursor(const Lumaret::PointerEvent* event, bool, bool shift, bool,
                             Lumaret::InteractiveHost* host, LayoutRecState* state) {
    return ObjectCursor(state, event, shift, host, kMoveCursor);
}

// ---- DuplicateMove ----

void DuplicateMove::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState*) {
    duplicated_ = false;
}

uint32_t DuplicateMove::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                  Lumaret::InteractiveHost* host, LayoutRecState* state) {
    if (duplicated_) return MoveTool::GetCursor(event, ctrl, shift, alt, host, state);
    return ObjectCursor(state, event, shift, host, kDuplicateCursor);
}

// ---- Rotate ----

void Rotate::Begin(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost*,
                   LayoutRecState* state) {
    records_.clear();
    baseAngle_ = 0;
    lastTurn_ = 0;
    pivot_ = Point{};
    start_ = current_ = Point{event->x, event->y};
    std::vector<uint16_t> selected;
    state->CopySelectedObjects(&selected);
    for (uint16_t id : selected) {
        RotationRecord record{};
        record.id = id;
        if (state->GetObjectPosition(id, &record.position) && state->GetObjectRotation(id, &record.angle) &&
            state->GetObjectCenter(id, &record.centre))
            records_.push_back(record);
    }
    if (!records_.empty()) {
        baseAngle_ = records_.front().angle;
        for (const RotationRecord& record : records_)
            if (!(std::fabs(record.angle - baseAngle_) < 1e-6)) baseAngle_ = 0;
    }
    if (selected.size() == 1)
        state->GetObjectCenter(selected.front(), &pivot_);
    else
        state->GetSelectionCenter(selected, &pivot_);
}

double Rotate::TurnFor(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const {
    const Point current = state->RemoveScreenAspect(Point{event->x, event->y});
    const Point start = state->RemoveScreenAspect(start_);
    const Point pivot = state->RemoveScreenAspect(pivot_);
    double angle = (Angle(current, pivot) - Angle(start, pivot)) * (-180.0 / kPi) + baseAngle_;
    if (shift) angle = SnapToOctant(angle);
    return angle - baseAngle_;
}

bool Rotate::Route(const Lumaret::PointerEvent*, bool* ctrl, bool*, bool*, Lumaret::InteractiveHost*,
                   LayoutRecState*, ToolId* next) {
    return RouteCtrlToSelectMove(*ctrl, next);
}

uint32_t Rotate::GetCursor(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                           LayoutRecState*) {
    return kRotateCursor;
}

// ---- RotateObject ----

void RotateObject::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                         Lumaret::InteractiveHost* host, LayoutRecState* state) {
    Rotate::Begin(event, ctrl, shift, alt, host, state);
    if (records_.empty()) return;
    objects_.clear();
    handle_ = SelectionHandleAt(state, event, host, &objects_);
}

void RotateObject::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                       LayoutRecState*) {
    objects_.clear();
    handle_ = 0;
}

bool RotateObject::Route(const Lumaret::PointerEvent*, bool*, bool*, bool*, Lumaret::InteractiveHost*,
                         LayoutRecState*, ToolId*) {
    return false;
}

uint32_t RotateObject::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                 Lumaret::InteractiveHost* host, LayoutRecState* state) {
    return HandleToolCursor(state, event, host, objects_, handle_, kCursorDefault);
}

// ---- MoveControlPoint ----

void MoveControlPoint::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                           LayoutRecState* state) {
    Cancel(state);
}

void MoveControlPoint::Cancel(LayoutRecState*) {
    objects_.clear();
    handle_ = 0;
}

bool MoveControlPoint::Route(const Lumaret::PointerEvent* event, bool*, bool*, bool*,
                             Lumaret::InteractiveHost* host, LayoutRecState* state, ToolId* next) {
    std::vector<uint16_t> ids;
    const int32_t handle = SelectionHandleAt(state, event, host, &ids);
    if (IsResizeHandle(handle)) return false;
    *next = IsRotationHandle(handle) ? kRotateObjectTool : kMoveTool;
    return true;
}

uint32_t MoveControlPoint::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                     Lumaret::InteractiveHost* host, LayoutRecState* state) {
    return HandleToolCursor(state, event, host, objects_, handle_, kMoveCursor);
}

} // namespace Lumaret::Implementation
