// The layout display: shows one editing state in an interactive surface of the host. It binds what
// belongs to the surface (its render-queue entry, the on-screen adornments with their blink timer, the
// mouse-tool handling), maps layout coordinates to display pixels with a zoom and an aspect, passes
// invalidated areas on, and after each edit asks the surface to bring the caret or the selected
// objects into view. Its locks and transaction notification are the editing state's.
#pragma once

#include <cstdint>

#include "title/editing/LayoutRecState.h"
#include "title/framework/Aggregates.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/DisplayInterfaces.h"

// The object adornments and the mouse-tool handling of a surface; their library makes and drives them.
class ObjectAdornmentManager;
class UIProcs;

namespace Lumaret::Implementation {

class ActualAdornmentManager;

// How a display reaches the adornments and the mouse tools: the library's own (LibraryDisplayHooks)
// unless another table is set. A display made while none is set has no adornment manager and no
// tool handling.
struct DisplayAdornmentHooks {
    // Null when memory runs out.
    ActualAdornmentManager* (*createAdornmentManager)(Lumaret::UIDisplay* display);
    void (*destroyAdornmentManager)(ActualAdornmentManager* manager);
    ObjectAdornmentManager* (*createObjectAdornmentManager)(LayoutRecState* state,
                                                            ActualAdornmentManager* manager);
    void (*destroyObjectAdornmentManager)(ObjectAdornmentManager* manager);
    // The surface the adornments are drawn on; null for none.
    void (*setHost)(ActualAdornmentManager* manager, Lumaret::RenderTarget* surface);
    // A rectangle of four doubles to redraw.
    void (*invalidate)(ActualAdornmentManager* manager, const Lumaret::Box& area);
    void (*draw)(ActualAdornmentManager* manager);
    void (*toggleBlink)(ActualAdornmentManager* manager);
    void (*resumeBlinking)(ActualAdornmentManager* manager);
    void (*suspendBlinking)(ActualAdornmentManager* manager);
    // Null when an argument is null or memory runs out.
    UIProcs* (*createUIProcs)(Lumaret::RenderTarget* surface, LayoutRecState* state,
                              Lumaret::Structure* root);
    void (*destroyUIProcs)(UIProcs* procs);
};

// Installs the hooks that displays made from now on use (process-wide; null: none). The table is
// kept by address and must outlive those displays.
void SetDisplayAdornmentHooks(const DisplayAdornmentHooks* hooks);
// The library's adornment managers, object adornments and mouse tools: what displays use by default.
const DisplayAdornmentHooks* LibraryDisplayHooks();

} // namespace Lumaret::Implementation

class LayoutRecDisplay final : public virtual Lumaret::UIDisplay,
                               public virtual Lumaret::Implementation::ReferenceCount,
                               public virtual Lumaret::Implementation::AggregateTransactionSafety,
                               public virtual Lumaret::Implementation::HasLayoutRecState,
                               public Lumaret::Implementation::HasDestroyCode {
public:
    // The blink timer's period.
    static constexpr uint32_t kBlinkPeriod = 600;

    // A display over state (which gains a reference; null gives a display without one), holding one
    // reference for the caller; null when memory runs out.
    static LayoutRecDisplay* Create(Lumaret::Implementation::LayoutRecState* state);

    // UIDisplay. Rectangles in layout coordinates; the geometry in display pixels.
    void InvalidateRect(int32_t x, int32_t y, uint32_t width, uint32_t height) override;
    void InvalidateAdornments(int32_t x, int32_t y, uint32_t width, uint32_t height) override;
    void InvalidateRects(const Lumaret::Box* first, const Lumaret::Box* end) override;
    void StopBlinking() override;
    void StartBlinking() override;
    // Without a layout (or with a size or aspect that cannot be divided by, or a zoom that gives no
    // size): zero sizes and areas.
    void GetRenderGeometry(Lumaret::Box* area, Lumaret::Box* secondArea, int32_t* width, int32_t* height,
                           double* aspect) override;
    void GetLayoutGeometry(Lumaret::Box* area, Lumaret::Box* secondArea, int32_t* width, int32_t* height,
                           double* aspect) override;
    void SetZoom(double zoom, double aspect) override;
    void GetZoom(double* zoom, double* aspect) override;
    // The layout (seen as a layout object, else null) goes to the state; 0 when it accepts, -1
    // otherwise or without a state.
    int32_t AttachLayout(Lumaret::Layout* layout) override;
    // Detaches the surface it has, attaches the new one (null: none); once an old surface was let go,
    // waits until the deferred tasks and renders queued so far have run. Not under the state's write
    // lock, nor on the deferred-task or render worker. 0, or -1 when the write lock is refused.
    int32_t AttachInteractive(Lumaret::RenderTarget* surface) override;
    Lumaret::Implementation::LayoutRecState* GetLayoutRecState() override { return state_; }

    // For tests: the attached surface, the tool handling and whether a reveal waits for the
    // transaction's end.
    Lumaret::RenderTarget* Surface() const { return surface_; }
    UIProcs* ToolHandling() const { return toolHandling_; }
    bool RevealPending() const { return revealPending_ != 0; }

private:
    // The blink timer: the manager it steps, the surface whose timer runs it (one reference, so that
    // the timer is stopped on a live surface), the display, the timer's id and the hooks it steps with.
    struct BlinkTimer {
        Lumaret::Implementation::ActualAdornmentManager* manager = nullptr;
        Lumaret::RenderTarget* surface = nullptr;
        Lumaret::UIDisplay* display = nullptr;
        uint32_t timerId = 0;
        const Lumaret::Implementation::DisplayAdornmentHooks* hooks = nullptr;
    };

    explicit LayoutRecDisplay(Lumaret::Implementation::LayoutRecState* state);
    ~LayoutRecDisplay() override;
    void DestroyCode() override;

    // The display's render size for the layout's size and aspect: false (all zero) when there is none.
    bool RenderSize(int32_t layoutWidth, int32_t layoutHeight, double layoutAspect, int32_t* width,
                    int32_t* height, double* aspect) const;
    // The blink timer moved to surface (stopped on the old one, started on the new one when there is an
    // adornment manager).
    void MoveBlinkTimer(Lumaret::RenderTarget* surface);
    static void BlinkTick(void* user);
    static void MarkReveal(Lumaret::Implementation::LayoutStateSelection* selection, void* user);
    static bool RevealStep(void* user);
    static void RevealOnSurface(void* argument);
    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }

    Lumaret::Implementation::LayoutRecState* state_ = nullptr; // one reference
    Lumaret::RenderTarget* surface_ = nullptr;                 // one reference
    Lumaret::Structure* propertyRoot_ = nullptr;               // the state's
    UIProcs* toolHandling_ = nullptr;
    Lumaret::Implementation::ActualAdornmentManager* adornmentManager_ = nullptr;
    BlinkTimer* blinkTimer_ = nullptr;
    ObjectAdornmentManager* objectAdornmentManager_ = nullptr;
    int32_t selectionObserverId_ = 0;
    uint8_t revealPending_ = 0;
    int32_t changeCheckId_ = 0;
    double zoom_ = 1.0;
    double aspect_ = 0.0; // 0: the layout's screen aspect
    const Lumaret::Implementation::DisplayAdornmentHooks* hooks_ = nullptr;
};

namespace Lumaret::Implementation {

// A display over a new editing state, which only the display holds; and one over the state that attach
// holds (a dialog or a display). Null when memory runs out or attach holds no state.
Lumaret::UIDisplay* CreateLayoutRecDisplay();
Lumaret::UIDisplay* CreateAttachedLayoutRecDisplay(Lumaret::UIAttachLayout* attach);

} // namespace Lumaret::Implementation
