// The library's own adornments and mouse tools as a display reaches them: the adornment manager of
// the display (under the display's locks), the object adornments of its editing state, and the tool
// handling of each interactive surface it attaches.
#include <new>

#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/InteractiveHost.h"
#include "title/editing/tools/ObjectAdornmentManager.h"
#include "title/editing/tools/UIProcs.h"
#include "title/layout/LayoutRecDisplay.h"

namespace Lumaret::Implementation {

namespace {

ActualAdornmentManager* CreateDisplayAdornmentManager(Lumaret::UIDisplay* display) {
    auto* const lock = dynamic_cast<Lumaret::ThreadSafety*>(display);
    if (lock == nullptr) return nullptr;
    return new (std::nothrow) ActualAdornmentManager(lock);
}

void DestroyDisplayAdornmentManager(ActualAdornmentManager* manager) {
    delete manager;
}

ObjectAdornmentManager* CreateStateObjectAdornments(LayoutRecState* state, ActualAdornmentManager* manager) {
    return CreateObjectAdornmentManager(state, manager);
}

// A surface that is no interactive host gets no adornments drawn on it.
void SetAdornmentHost(ActualAdornmentManager* manager, Lumaret::RenderTarget* surface) {
    if (manager != nullptr) manager->SetHost(dynamic_cast<Lumaret::InteractiveHost*>(surface));
}

void InvalidateAdornments(ActualAdornmentManager* manager, const Lumaret::Box& area) {
    manager->Invalidate(area);
}

void DrawAdornments(ActualAdornmentManager* manager) {
    manager->Draw();
}

void ToggleAdornmentBlink(ActualAdornmentManager* manager) {
    manager->ToggleBlink();
}

void ResumeAdornmentBlinking(ActualAdornmentManager* manager) {
    manager->ResumeBlinking();
}

void SuspendAdornmentBlinking(ActualAdornmentManager* manager) {
    manager->SuspendBlinking();
}

constinit const DisplayAdornmentHooks kLibraryHooks{
    &CreateDisplayAdornmentManager,
    &DestroyDisplayAdornmentManager,
    &CreateStateObjectAdornments,
    &DestroyObjectAdornmentManager,
    &SetAdornmentHost,
    &InvalidateAdornments,
    &DrawAdornments,
    &ToggleAdornmentBlink,
    &ResumeAdornmentBlinking,
    &SuspendAdornmentBlinking,
    &CreateUIProcsForSurface,
    &DestroyUIProcs,
};

} // namespace

const DisplayAdornmentHooks* LibraryDisplayHooks() {
    return &kLibraryHooks;
}

} // namespace Lumaret::Implementation
