// The graphic creation tools: a drag creates the object once its rectangle is large enough, then
// shapes it by grab handle 14 from the geometry taken right after creation.
#include "title/editing/tools/CreationTools.h"

#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/AdornmentGeometry.h"
#include "title/editing/tools/SelectionTools.h"

namespace Lumaret::Implementation {

namespace {

constexpr int32_t kCreationHandle = 14;

} // namespace

void NewGraphicObject::Begin(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                             Lumaret::InteractiveHost* host, LayoutRecState* state) {
    BoundingBox::Begin(event, ctrl, shift, alt, host, state);
}

void NewGraphicObject::Drag(const Lumaret::PointerEvent* event, bool ctrl, bool shift, bool alt,
                            Lumaret::InteractiveHost* host, LayoutRecState* state) {
    currentX_ = event->x;
    currentY_ = event->y;
    const DragRect rect = NormalizeDragRect();
    if (created_ != 0) {
        if (snapshot_ == nullptr) return;
        const Point target{event->x - anchorX_ + handleStartX_, event->y - anchorY_ + handleStartY_};
        state->TransformObject(created_, draggedHandle_, target, shift ? 1 : 0, alt ? 1 : 0, 0, snapshot_);
        return;
    }
    if (!IsLargeEnough(rect.x, rect.y, rect.width, rect.height)) return;
    const uint16_t id =
        state->CreateObject(state->GetCurrentLayer(), Point{anchorX_, anchorY_}, CreationKind());
    if (id == 0) return;
    created_ = id;
    OnObjectCreated(id, state);
    draggedHandle_ = kCreationHandle;
    currentX_ = anchorX_;
    currentY_ = anchorY_;
    Point start{0, 0};
    if (state->GetHandlePosition(id, kCreationHandle, &start)) {
        handleStartX_ = start.x;
        handleStartY_ = start.y;
    } else {
        handleStartX_ = handleStartY_ = 0;
    }
    snapshot_ = state->CreateObjectGeometryScreenAspect(id);
    Drag(event, ctrl, shift, alt, host, state);
}

void NewGraphicObject::End(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                           LayoutRecState* state) {
    if (created_ != 0) state->SelectObject(created_);
    FreeSnapshot();
    created_ = 0;
}

void NewGraphicObject::Cancel(LayoutRecState*) {
    FreeSnapshot();
    created_ = 0;
}

void NewGraphicObject::DoubleClick(const Lumaret::PointerEvent*, bool, bool, bool, Lumaret::InteractiveHost*,
                                   LayoutRecState*) {}

bool NewGraphicObject::Route(const Lumaret::PointerEvent*, bool* ctrl, bool*, bool*,
                             Lumaret::InteractiveHost*, LayoutRecState*, ToolId* next) {
    return RouteCtrlToSelectMove(*ctrl, next);
}

uint32_t NewGraphicObject::GetCursor(const Lumaret::PointerEvent*, bool, bool shift, bool alt,
                                     Lumaret::InteractiveHost*, LayoutRecState* state) {
    if (created_ == 0) return CreationToolCursor(uint32_t(CreationCursor()), shift, alt);
    return GrabHandleCursor(state->GetHandleCursor(created_, draggedHandle_));
}

bool NewGraphicObject::IsLargeEnough(double left, double top, double width, double height) {
    return !IsDegenerateSize(Rect{left, top, width, height});
}

void NewGraphicObject::OnObjectCreated(uint16_t, LayoutRecState*) {}

void NewGraphicObject::FreeSnapshot() {
    if (snapshot_ != nullptr) LayoutStateNavigation::FreeObjectGeometry(snapshot_);
    snapshot_ = nullptr;
}

} // namespace Lumaret::Implementation
