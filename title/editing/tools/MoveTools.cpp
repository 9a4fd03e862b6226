// The move, duplicate, rotate and handle tools: routing, cursors and the reading half of a press.
#include "title/editing/tools/MoveTools.h"

#include <cmath>

#include "title/document/Restrel.h"
#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/SelectionTools.h"
#include "title/editing/tools/ToolServices.h"

namespace Lumaret::Implementation {

namespace {

// Turns presses, drags and releases into changes to the position, rotation or box geometry of the
// selected objects. Each tool's Begin settles the selection and stores press-time values, and each
// Drag works from those stored values and the whole distance since the press, so repeated drags
// add up no error. Begin therefore has to run before Drag. The cursor and routing methods use the
// same hit-test helpers as the presses, which keeps what the pointer shows in line with what a
// press does.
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
    // The list can be filled although the result is 0, so a caller that keeps it has to test the
    // handle as well as the list.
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
    // The held handle comes before the hit test, so the cursor stays steady while a drag carries
    // the pointer off the handle.
    if (!held.empty() && heldHandle != 0) return HandleCursor(state, held, heldHandle);
    std::vector<uint16_t> ids;
    const int32_t handle = SelectionHandleAt(state, event, host, &ids);
    return handle != 0 ? HandleCursor(state, ids, handle) : none;
}

// Radians from atan2, 0 along positive x. A point that coincides with the pivot gives 0, not an
// error.
double Angle(const Point& p, const Point& pivot) {
    return std::atan2(p.y - pivot.y, p.x - pivot.x);
}

} // namespace

Point SnapVectorToOctant(LayoutRecState* state, double dx, double dy) {
    // A layout's aspect that is not a number would turn every snapped vector into one; it counts as
    // square pixels. An aspect near 0 is not divided by.
    double aspect = state->GetScreenAspect();
    if (!std::isfinite(aspect)) aspect = 1.0;
    // Angle and length are taken in square pixels, then x is scaled back. With aspect 2, the
    // vector (12, 8) becomes (6, 8): length 10 at about 53 degrees, snapped to 45, which returns
    // about (14.1, 7.1).
    const double x = std::fabs(aspect) >= 1e-6 ? dx / aspect : dx;
    const double length = std::hypot(x, dy);
    const double degrees = SnapToOctant(std::atan2(dy, x) * kDegreesPerRadian);
    const double radians = degrees * kRadiansPerDegree;
    return Point{length * std::cos(radians) * aspect, length * std::sin(radians)};
}

// ---- MoveTool ----

void MoveTool::Begin(const Lumaret::PointerEvent* event, bool, bool shift, bool,
                     Lumaret::InteractiveHost* host, LayoutRecState* state) {
    records_.clear();
    const uint16_t b = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    // A press on an object that is already selected leaves the selection alone, so a group can be
    // dragged by one of its members.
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
        // A text range that is not empty survives the press; the caret is placed only when there
        // is no range or it has collapsed.
        if (!state->GetTextRange(&start, &end) || start == end) {
            const ObjectTextPosition p = TextPositionInSelectedChain(state, event);
            // The position found can belong to another object than the one pressed. The caret then
            // goes to the end of the pressed object's text.
            if (p.id == b)
                state->SetCaret(p.id, p.index);
            else
                state->SetCaretIndex(b, state->GetTextEnd(b));
        }
        // The caret calls above act on the same state, so the selection is read afresh and the
        // records describe what is selected after them.
        selected.clear();
        state->CopySelectedObjects(&selected);
    }
    // An object whose position cannot be read gets no record, and Drag then leaves it where it is.
    for (uint16_t id : selected) {
        Point position;
        if (state->GetObjectPosition(id, &position)) records_.push_back({position, id});
    }
    press_ = Point{event->x, event->y};
}

void MoveTool::Drag(const Lumaret::PointerEvent* event, bool, bool shift, bool, Lumaret::InteractiveHost*,
                    LayoutRecState* state) {
    const Point offset = DragOffset(state, event, shift);
    // Positions are set from the record, not from where the object is now. An object recorded at
    // (100, 50) and pressed at (10, 10) goes to (105, 52) for a drag to (15, 12), then to (120,
    // 50) for one to (30, 10).
    for (const MoveRecord& record : records_)
        state->SetObjectPosition(record.id,
                                 Point{record.position.x + offset.x, record.position.y + offset.y});
}

Point MoveTool::DragOffset(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const {
    const double dx = event->x - press_.x;
    const double dy = event->y - press_.y;
    // Shift snaps the whole offset from the press, not the latest step, so releasing shift during
    // a drag returns to the free offset.
    return shift ? SnapVectorToOctant(state, dx, dy) : Point{dx, dy};
}

void MoveTool::Hover(const Lumaret::PointerEvent* event, bool, bool, bool, Lumaret::InteractiveHost* host,
                     LayoutRecState* state) {
    SetHighlightedObject(state, FindObjectAt(state, event->x, event->y, GetViewScale(host)));
}

void MoveTool::DoubleClick(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                           Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The press runs first for its effect on selection and caret. Its records are then dropped, so
    // a drag that follows the double click moves nothing.
    Begin(event, ctrl, shift, alt, host, state);
    records_.clear();
    EnterToolForSelection(state);
    // Read after EnterToolForSelection, so the mode is chosen by the tool that is current once
    // that call is done.
    const bool currentIsNotCreation = !IsCreationToolId(GetCurrentTool());
    // Ctrl affects only the first argument: with a creation tool current and no ctrl, both are
    // false.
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

void DuplicateMove::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                          Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // The selection has to be settled before the duplication, because the copies are made from
    // whatever is selected at that point.
    const uint16_t e = FindObjectAt(state, event->x, event->y, GetViewScale(host));
    if (e != 0 && !state->IsObjectSelected(e)) {
        if (shift)
            state->AddObjectToSelection(e);
        else
            state->SelectObject(e);
    }
    SyncToolWithSelection(state);
    state->DuplicateSelectionAndSelect();
    // Runs after the duplication so that the recorded positions come from the selection it leaves.
    // This call does its own hit test, now on a layout that holds the copies too.
    MoveTool::Begin(event, ctrl, shift, alt, host, state);
    duplicated_ = true;
}

void DuplicateMove::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                        LayoutRecState*) {
    duplicated_ = false;
}

uint32_t DuplicateMove::GetCursor(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                                  Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // From the end of Begin until End the copies exist and are only being moved, hence the plain
    // move cursor.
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
        // A record needs all three readings, since Drag uses each of them; an object that fails
        // one is left out of the turn.
        if (state->GetObjectPosition(id, &record.position) && state->GetObjectRotation(id, &record.angle) &&
            state->GetObjectCenter(id, &record.centre))
            records_.push_back(record);
    }
    if (!records_.empty()) {
        baseAngle_ = records_.front().angle;
        // The base angle is kept only when all records share it: 30 and 30 give 30, while 30 and
        // 40 give 0. The negated comparison makes an angle that is not a number count as
        // different.
        for (const RotationRecord& record : records_)
            if (!(std::fabs(record.angle - baseAngle_) < 1e-6)) baseAngle_ = 0;
    }
    // The pivot is taken from the selected list, not from the records, so objects without a record
    // are still passed in for it.
    if (selected.size() == 1)
        state->GetObjectCenter(selected.front(), &pivot_);
    else
        state->GetSelectionCenter(selected, &pivot_);
}

double Rotate::TurnFor(LayoutRecState* state, const Lumaret::PointerEvent* event, bool shift) const {
    const Point current = state->RemoveScreenAspect(Point{event->x, event->y});
    const Point start = state->RemoveScreenAspect(start_);
    const Point pivot = state->RemoveScreenAspect(pivot_);
    // The difference can be off by a full turn when the pointer crosses the negative x axis: from
    // 170 to -170 degrees it yields 340 instead of -20. Both are the same orientation once Drag
    // has wrapped the angle.
    double angle =
        (Angle(current, pivot) - Angle(start, pivot)) * (-180.0 / Lumaret::Implementation::kPi) + baseAngle_;
    // Shift snaps the resulting angle, not the turn. With a base of 30 and a pointer turn of 20,
    // the angle 50 snaps to 45 and the turn returned is 15.
    if (shift) angle = SnapToOctant(angle);
    return angle - baseAngle_;
}

void Rotate::Drag(const Lumaret::PointerEvent* event, bool, bool shift, bool, Lumaret::InteractiveHost*,
                  LayoutRecState* state) {
    current_ = Point{event->x, event->y};
    const double turn = TurnFor(state, event, shift);
    // lastTurn_ starts at 0, so a press without movement writes nothing.
    if (std::fabs(lastTurn_ - turn) < 1e-6) return;
    for (const RotationRecord& record : records_) {
        // Press angle plus the whole turn, wrapped: 350 plus 20 gives 370, stored as 10.
        double angle = record.angle + turn;
        // A finite angle far outside the turn would take long to bring in by steps of 360.
        if (std::isfinite(angle) && std::fabs(angle) < 1e9) {
            while (angle >= 360.0) angle -= 360.0;
            while (angle < 0.0) angle += 360.0;
        } else {
            // Skips the object entirely, so it is neither turned nor moved.
            continue;
        }
        // The rotation is written before the centre is read again, because the correction below
        // needs the centre as it stands after the turn.
        state->SetObjectRotation(record.id, angle);
        // This is where the press-time centre belongs after the turn; the position is then shifted
        // by what the present centre lacks. If it belongs at (50, 40) and is now at (48, 44), the
        // position moves by (2, -4). The minus sign matches the negated factor in TurnFor.
        const Point centre = state->RotatePointAbout(record.centre, pivot_, -turn * kRadiansPerDegree);
        Point position;
        Point now;
        if (state->GetObjectPosition(record.id, &position) && state->GetObjectCenter(record.id, &now))
            state->SetObjectPosition(record.id,
                                     Point{position.x + centre.x - now.x, position.y + centre.y - now.y});
    }
    lastTurn_ = turn;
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
    // Without records there is nothing to turn, so no handle is held. The handle and its list
    // serve only the cursor; the turn itself uses the base class's records and pivot.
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
    // Replaces the ctrl routing of Rotate, so ctrl does not lead away from this tool.
    return false;
}

uint32_t RotateObject::GetCursor(const Lumaret::PointerEvent* event, bool, bool, bool,
                                 Lumaret::InteractiveHost* host, LayoutRecState* state) {
    return HandleToolCursor(state, event, host, objects_, handle_, kCursorDefault);
}

// ---- MoveControlPoint ----

MoveControlPoint::~MoveControlPoint() {
    FreeSnapshots(nullptr);
}

void MoveControlPoint::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host, LayoutRecState* state) {
    // Frees what an unfinished drag may have left, since the pointers are about to be overwritten.
    FreeSnapshots(state);
    objects_.clear();
    handle_ = SelectionHandleAt(state, event, host, &objects_);
    if (handle_ != 0) {
        // At most one of the two snapshots is set, and Drag picks its call by which one is not
        // null.
        if (objects_.size() == 1)
            objectSnapshot_ = state->CreateObjectGeometry(objects_.front());
        else
            selectionSnapshot_ = state->CreateSelectionGeometry(objects_);
        // The press point stands in for the handle's position in case the exact one cannot be
        // read.
        press_ = handlePoint_ = Point{event->x, event->y};
        Point exact;
        if (state->GetSelectionHandlePosition(objects_, handle_, &exact)) handlePoint_ = exact;
    }
    MoveControlPoint::Drag(event, ctrl, shift, alt, host, state);
}

void MoveControlPoint::Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost*, LayoutRecState* state) {
    if (objects_.empty() || handle_ == 0) return;
    // Keeps the gap between pointer and handle, so the handle does not jump at the press. Pressed
    // at (102, 51) with the handle at (100, 50), a drag to (112, 61) aims at (110, 60).
    const Point target{event->x - press_.x + handlePoint_.x, event->y - press_.y + handlePoint_.y};
    if (selectionSnapshot_ != nullptr)
        state->TransformSelection(objects_, handle_, target, shift ? 1 : 0, alt ? 1 : 0, ctrl ? 1 : 0,
                                  selectionSnapshot_);
    else if (objectSnapshot_ != nullptr)
        state->TransformObject(objects_.front(), handle_, target, shift ? 1 : 0, alt ? 1 : 0, ctrl ? 1 : 0,
                               objectSnapshot_);
}

void MoveControlPoint::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                           LayoutRecState* state) {
    // The geometry was already written by the drags, so ending only lets go of the handle and
    // snapshots. Cancel does the same and restores nothing.
    Cancel(state);
}

void MoveControlPoint::Cancel(LayoutRecState* state) {
    objects_.clear();
    handle_ = 0;
    FreeSnapshots(state);
}

void MoveControlPoint::FreeSnapshots(LayoutRecState* state) {
    // Without a state (the tool going away) the library frees it directly.
    if (selectionSnapshot_ != nullptr) {
        if (state != nullptr)
            state->FreeSelectionGeometry(selectionSnapshot_);
        else
            LDFreeSelectionGeometry(selectionSnapshot_);
    }
    // Both pointers are nulled after freeing, so Begin, Cancel and the destructor can call this in
    // any order without freeing twice.
    selectionSnapshot_ = nullptr;
    if (objectSnapshot_ != nullptr) LayoutStateNavigation::FreeObjectGeometry(objectSnapshot_);
    objectSnapshot_ = nullptr;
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
    // Away from a handle the move cursor is shown, in line with Route, which passes such a press
    // to the move tool.
    return HandleToolCursor(state, event, host, objects_, handle_, kMoveCursor);
}

} // namespace Lumaret::Implementation
