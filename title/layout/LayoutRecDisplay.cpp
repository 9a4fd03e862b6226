// The layout display over an editing state.
#include "title/layout/LayoutRecDisplay.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/RenderQueue.h"

using Lumaret::Box;
using Lumaret::Implementation::DisplayAdornmentHooks;
using Lumaret::Implementation::LayoutRecState;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

namespace {

// The table a display made now uses: the library's own until a table is set (null: none).
std::atomic<bool> g_hooksSet{false};
std::atomic<const DisplayAdornmentHooks*> g_hooks{nullptr};

// Two variables are needed because a null table is a valid setting, meaning no hooks, and must
// differ from no table set yet. The acquire load of the flag pairs with the release store in
// SetDisplayAdornmentHooks: whoever sees the flag also sees the pointer stored before it.
const DisplayAdornmentHooks* CurrentHooks() {
    if (!g_hooksSet.load(std::memory_order_acquire)) return Lumaret::Implementation::LibraryDisplayHooks();
    return g_hooks.load(std::memory_order_acquire);
}

// Zoom and aspect values this close count as equal; areas thinner than this are not widened.
constexpr double kNear = 0.000001;

// The difference is absolute, not relative to the size of the values. A NaN is never near
// anything, since the comparison is then false.
bool Near(double a, double b) {
    return std::fabs(a - b) < kNear;
}

// NaN fails the first test and infinity the second.
bool Positive(double value) {
    return value > 0 && std::isfinite(value);
}

// A count of pixels as an integer: 0 for what is not positive, not finite or beyond 32 bits.
int32_t PixelCount(double value) {
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined.
    if (!Positive(value) || value >= double(std::numeric_limits<int32_t>::max())) return 0;
    return int32_t(value);
}

// An area scaled to display pixels and, unless thin, widened to whole pixels.
Box ScaledArea(const Box& box, double sx, double sy) {
    const Box scaled{box.x * sx, box.y * sy, box.width * sx, box.height * sy};
    // Written as a negated >= so that a NaN size also counts as thin and skips the rounding.
    if (!(scaled.width >= kNear) || !(scaled.height >= kNear)) return scaled;
    // The far edge is rounded up from the scaled position, not from the width, so each pixel
    // touched is covered. With x 10.4 and width 5.2 the far edge is 15.6, giving x 10 and width 16
    // - 10 = 6.
    const double x = std::floor(scaled.x), y = std::floor(scaled.y);
    return Box{x, y, std::ceil(scaled.x + scaled.width) - x, std::ceil(scaled.y + scaled.height) - y};
}

// A rectangle the surface is asked to bring into view on the deferred-task worker; the surface is
// held until then.
struct RevealTask {
    Lumaret::RenderTarget* surface;
    Box rect;
};

} // namespace

namespace Lumaret::Implementation {

// The pointer goes in before the flag, so no reader finds the flag set with the old pointer.
// Displays already made keep the table they took in their constructor, and the table is not
// copied, so it must outlive them.
void SetDisplayAdornmentHooks(const DisplayAdornmentHooks* hooks) {
    g_hooks.store(hooks, std::memory_order_release);
    g_hooksSet.store(true, std::memory_order_release);
}

} // namespace Lumaret::Implementation

LayoutRecDisplay* LayoutRecDisplay::Create(LayoutRecState* state) {
    return new (std::nothrow) LayoutRecDisplay(state);
}

LayoutRecDisplay::LayoutRecDisplay(LayoutRecState* state)
    : ReferenceCount("LayoutRecDisplay"),
      AggregateTransactionSafety(state != nullptr ? static_cast<Lumaret::TransactionSafety*>(state)
                                                  : nullptr),
      state_(state), hooks_(CurrentHooks()) {
    // A display without a state is allowed: it registers nothing and makes no adornment managers
    // or timer record, and the methods below test for the missing parts.
    if (state_ == nullptr) return;
    state_->AddRef();
    propertyRoot_ = state_->GetLayoutStructure();
    selectionObserverId_ = state_->AddSelectionObserver(&LayoutRecDisplay::MarkReveal, this);
    changeCheckId_ = AggregateTransactionSafety::AddChangeCheck(&LayoutRecDisplay::RevealStep, this);
    // The adornment manager comes first because both the timer record and the object adornment
    // manager are built with it.
    if (hooks_ != nullptr) adornmentManager_ = hooks_->createAdornmentManager(this);
    // The record starts with no surface and timer id 0; blinking begins when MoveBlinkTimer gives
    // it a surface. It carries the manager and the hooks because BlinkTick receives nothing but
    // this record.
    blinkTimer_ = new (std::nothrow) BlinkTimer{adornmentManager_, nullptr, this, 0, hooks_};
    if (hooks_ != nullptr && adornmentManager_ != nullptr)
        objectAdornmentManager_ = hooks_->createObjectAdornmentManager(state_, adornmentManager_);
}

LayoutRecDisplay::~LayoutRecDisplay() {
    if (state_ != nullptr) static_cast<Lumaret::ReferenceCount*>(state_)->Release();
}

// Parts go in reverse order of dependence: tool handling, then the timer, whose tick draws through
// the adornment manager, then the object adornment manager, which was built on the adornment
// manager, then that manager itself. The state is left alive for the destructor to release, since
// the removals here still call it.
void LayoutRecDisplay::DestroyCode() {
    if (toolHandling_ != nullptr && hooks_ != nullptr) hooks_->destroyUIProcs(toolHandling_);
    toolHandling_ = nullptr;
    if (blinkTimer_ != nullptr) {
        MoveBlinkTimer(nullptr);
        delete blinkTimer_;
        blinkTimer_ = nullptr;
    }
    if (hooks_ != nullptr) {
        if (objectAdornmentManager_ != nullptr)
            hooks_->destroyObjectAdornmentManager(objectAdornmentManager_);
        if (adornmentManager_ != nullptr) hooks_->destroyAdornmentManager(adornmentManager_);
    }
    objectAdornmentManager_ = nullptr;
    adornmentManager_ = nullptr;
    if (state_ != nullptr) {
        if (selectionObserverId_ != 0) state_->RemoveSelectionObserver(selectionObserverId_);
        if (changeCheckId_ != 0) AggregateTransactionSafety::RemoveChangeCheck(changeCheckId_);
        selectionObserverId_ = changeCheckId_ = 0;
        // The state drops the surface as a target before the display gives up its reference below.
        if (surface_ != nullptr) state_->RemoveTarget(surface_);
    }
    if (surface_ != nullptr) std::exchange(surface_, nullptr)->Release();
}

void LayoutRecDisplay::InvalidateRect(int32_t x, int32_t y, uint32_t width, uint32_t height) {
    const Box rect{double(x), double(y), double(width), double(height)};
    InvalidateRects(&rect, &rect + 1);
}

// Unlike InvalidateRects, which hands its areas to the state, this redraws the adornments before
// it returns.
void LayoutRecDisplay::InvalidateAdornments(int32_t x, int32_t y, uint32_t width, uint32_t height) {
    const WriteLock lock(Locks());
    if (hooks_ == nullptr || adornmentManager_ == nullptr) return;
    hooks_->invalidate(adornmentManager_, Box{double(x), double(y), double(width), double(height)});
    hooks_->draw(adornmentManager_);
}

void LayoutRecDisplay::InvalidateRects(const Box* first, const Box* end) {
    const ReadLock lock(Locks());
    // An empty range ends here and is not passed on; SetZoom calls AddSurfaceRects directly when
    // it needs to pass a null range.
    if (state_ == nullptr || first == end || surface_ == nullptr) return;
    state_->AddSurfaceRects(surface_, first, end);
}

void LayoutRecDisplay::StopBlinking() {
    const WriteLock lock(Locks());
    if (hooks_ != nullptr && adornmentManager_ != nullptr) hooks_->suspendBlinking(adornmentManager_);
}

void LayoutRecDisplay::StartBlinking() {
    const WriteLock lock(Locks());
    if (hooks_ != nullptr && adornmentManager_ != nullptr) hooks_->resumeBlinking(adornmentManager_);
}

// Works out the pixel size at the current zoom, rounded to the nearest pixel. A layout of 720 by
// 480 with aspect 0.9, shown at aspect 1.0 and zoom 0.5, gives 1.0 * (0.5 / 0.9) * 720 = 400 by
// 240. On false the size is 0 by 0, but aspect is still set to a usable value.
bool LayoutRecDisplay::RenderSize(int32_t layoutWidth, int32_t layoutHeight, double layoutAspect,
                                  int32_t* width, int32_t* height, double* aspect) const {
    // A stored aspect near 0 means the layout's own aspect is used; the width is then simply
    // layoutWidth times zoom.
    const double a = Near(aspect_, 0.0) ? layoutAspect : aspect_;
    *aspect = Positive(a) ? a : 1.0;
    *width = *height = 0;
    if (layoutWidth <= 0 || layoutHeight <= 0 || !Positive(layoutAspect) || !Positive(a) || !Positive(zoom_))
        return false;
    *width = PixelCount(std::floor(a * (zoom_ / layoutAspect) * layoutWidth + 0.5));
    *height = PixelCount(std::floor(layoutHeight * zoom_ + 0.5));
    // One side rounding to 0 voids both, so callers never get a half-empty size. A height of 480
    // at zoom 0.0005 is 0.24, which rounds to 0.
    if (*width == 0 || *height == 0) {
        *width = *height = 0;
        return false;
    }
    return true;
}

void LayoutRecDisplay::GetRenderGeometry(Box* area, Box* secondArea, int32_t* width, int32_t* height,
                                         double* aspect) {
    // Held over both steps so that the layout's size and the zoom belong together;
    // GetLayoutGeometry takes its own read lock inside this one.
    const ReadLock lock(Locks());
    int32_t layoutWidth = 0, layoutHeight = 0;
    double layoutAspect = 1.0;
    GetLayoutGeometry(area, secondArea, &layoutWidth, &layoutHeight, &layoutAspect);
    int32_t w = 0, h = 0;
    double a = 1.0;
    const bool sized = RenderSize(layoutWidth, layoutHeight, layoutAspect, &w, &h, &a);
    // The scale comes from the rounded pixel size, not from the zoom, so areas line up with the
    // rendered picture. A width of 333 at zoom 0.5 with equal aspects becomes 167 pixels, a scale
    // of 167 / 333 and not 0.5. RenderSize answers true just for positive layout sizes, so there
    // is no division by zero.
    const double sx = sized ? double(w) / layoutWidth : 0.0, sy = sized ? double(h) / layoutHeight : 0.0;
    for (Box* box : {area, secondArea})
        if (box != nullptr) *box = sized ? ScaledArea(*box, sx, sy) : Box{};
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    if (aspect != nullptr) *aspect = a;
}

// Gives the layout's values unscaled, with the same content extent for both areas. Without a state
// or a layout the outputs are a default box, 0 by 0 and aspect 1.0. Null output pointers are
// skipped.
void LayoutRecDisplay::GetLayoutGeometry(Box* area, Box* secondArea, int32_t* width, int32_t* height,
                                         double* aspect) {
    const ReadLock lock(Locks());
    Box extent;
    int32_t w = 0, h = 0;
    double a = 1.0;
    Lumaret::Implementation::LayoutRecInterface* const layout =
        state_ != nullptr ? state_->GetLayoutRecInterface() : nullptr;
    if (layout != nullptr) {
        layout->GetContentExtent(&extent);
        w = layout->GetWidth();
        h = layout->GetHeight();
        a = layout->GetScreenAspect();
    }
    if (area != nullptr) *area = extent;
    if (secondArea != nullptr) *secondArea = extent;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    if (aspect != nullptr) *aspect = a;
}

void LayoutRecDisplay::SetZoom(double zoom, double aspect) {
    const WriteLock lock(Locks());
    // An unchanged zoom and aspect cause no repaint and no scrolling.
    if (Near(zoom, zoom_) && Near(aspect, aspect_)) return;
    zoom_ = zoom;
    aspect_ = aspect;
    if (state_ != nullptr && surface_ != nullptr) state_->AddSurfaceRects(surface_, nullptr, nullptr);
    // This takes the write lock again while it is already held here.
    InvalidateAdornments(0, 0, 0, 0);
    // The scrolling itself is left to RevealStep at the next change check.
    revealPending_ = 1;
}

void LayoutRecDisplay::GetZoom(double* zoom, double* aspect) {
    const ReadLock lock(Locks());
    if (zoom != nullptr) *zoom = zoom_;
    if (aspect != nullptr) *aspect = aspect_;
}

// A null or foreign layout reaches SetEditedLayout as null, and a false answer from it becomes -1.
int32_t LayoutRecDisplay::AttachLayout(Lumaret::Layout* layout) {
    if (state_ == nullptr) return -1;
    auto* const edited = dynamic_cast<Lumaret::Implementation::LayoutRecInterface*>(layout);
    return state_->SetEditedLayout(edited) ? 0 : -1;
}

// Swaps the surface in three steps: detach the old one under the lock, call the state and the
// hooks with no lock of its own held, then install the new one under a second lock. A null surface
// just detaches.
int32_t LayoutRecDisplay::AttachInteractive(Lumaret::RenderTarget* surface) {
    Lumaret::RenderTarget* old = nullptr;
    UIProcs* oldProcs = nullptr;
    LayoutRecState* state = nullptr;
    Lumaret::Structure* root = nullptr;
    {
        const WriteLock lock(Locks());
        if (!lock.IsLocked()) return -1;
        // Emptying the members under the first lock means that, until the second one, other
        // methods find no surface and do nothing with it.
        old = std::exchange(surface_, nullptr);
        oldProcs = std::exchange(toolHandling_, nullptr);
        state = state_;
        root = propertyRoot_;
        // These extra references keep the state and the property root alive through the unlocked
        // middle part; they are given back at the end.
        if (state != nullptr) state->AddRef();
        if (root != nullptr) root->AddRef();
    }
    if (old != nullptr && state != nullptr) state->RemoveTarget(old);
    if (oldProcs != nullptr && hooks_ != nullptr) hooks_->destroyUIProcs(oldProcs);
    if (old != nullptr) old->Release();

    UIProcs* procs = nullptr;
    if (surface != nullptr) {
        // This is the reference the display keeps in surface_; the next attach or DestroyCode
        // gives it back.
        surface->AddRef();
        if (state != nullptr) state->AddTarget(surface, this);
        if (hooks_ != nullptr) procs = hooks_->createUIProcs(surface, state, root);
    }
    {
        // Kept whatever the token: the surface's reference and the tool handling belong here now.
        const WriteLock lock(Locks());
        surface_ = surface;
        toolHandling_ = procs;
        if (hooks_ != nullptr && adornmentManager_ != nullptr) hooks_->setHost(adornmentManager_, surface);
        MoveBlinkTimer(surface);
    }
    // RevealTasks still in the queue may hold the old surface, so the flush has to come after it
    // was taken out of surface_, when no new task can pick it up.
    if (old != nullptr) {
        // Nothing works on the old surface once the call returns.
        Lumaret::Implementation::FlushDeferredTaskQueue();
        RenderQueue::Flush();
    }
    if (root != nullptr) root->Release();
    if (state != nullptr) static_cast<Lumaret::ReferenceCount*>(state)->Release();
    return 0;
}

// Moves the blinking to another surface, or ends it for null. The same surface returns early and
// leaves its running timer alone. The record's surface reference is separate from the one in
// surface_.
void LayoutRecDisplay::MoveBlinkTimer(Lumaret::RenderTarget* surface) {
    BlinkTimer* const timer = blinkTimer_;
    if (timer == nullptr || surface == timer->surface) return;
    if (timer->surface != nullptr) {
        // The record holds its surface, which the display may have let go already: the timer is
        // stopped on a live surface.
        auto* const timers = dynamic_cast<Lumaret::SurfaceTimer*>(timer->surface);
        if (timers != nullptr && timer->timerId != 0) timers->StopTimer(timer->timerId);
        timer->timerId = 0;
        std::exchange(timer->surface, nullptr)->Release();
    }
    if (surface == nullptr) return;
    surface->AddRef();
    timer->surface = surface;
    auto* const timers = dynamic_cast<Lumaret::SurfaceTimer*>(surface);
    // A surface that offers no SurfaceTimer, or a display without an adornment manager, leaves
    // timerId at 0: the surface is held but nothing blinks, and there is no timer to stop later.
    if (timers != nullptr && timer->manager != nullptr)
        timer->timerId = timers->StartTimer(&LayoutRecDisplay::BlinkTick, timer, kBlinkPeriod);
}

void LayoutRecDisplay::BlinkTick(void* user) {
    const BlinkTimer* const timer = static_cast<const BlinkTimer*>(user);
    if (timer->hooks == nullptr || timer->manager == nullptr) return;
    timer->hooks->toggleBlink(timer->manager);
    timer->hooks->draw(timer->manager);
}

// Just marks the need, so many selection changes lead to one reveal, worked out by RevealStep from
// the selection as it stands then.
void LayoutRecDisplay::MarkReveal(Lumaret::Implementation::LayoutStateSelection*, void* user) {
    auto* const display = static_cast<LayoutRecDisplay*>(user);
    const WriteLock lock(display->Locks());
    display->revealPending_ = 1;
}

// Brings the text caret or the selected objects into view after a selection or zoom change. Every
// path answers false.
bool LayoutRecDisplay::RevealStep(void* user) {
    auto* const display = static_cast<LayoutRecDisplay*>(user);
    LayoutRecState* const state = display->state_;
    if (state == nullptr || display->revealPending_ == 0) return false;
    const WriteLock lock(display->Locks());
    // Cleared before the work, so a reveal that finds no selection or no surface is dropped and
    // not tried again at each check.
    display->revealPending_ = 0;
    int32_t layoutWidth = 0, layoutHeight = 0;
    double layoutAspect = 1.0;
    display->GetLayoutGeometry(nullptr, nullptr, &layoutWidth, &layoutHeight, &layoutAspect);
    const double a = Near(display->aspect_, 0.0) ? layoutAspect : display->aspect_;
    const double sy = display->zoom_, sx = a * display->zoom_ / layoutAspect;
    // A layout aspect of 0 makes sx infinite or NaN, which ends the step here.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;

    Box rect;
    bool found = false;
    Lumaret::Implementation::ObjectTextPosition start, end;
    std::vector<uint16_t> ids;
    // A text range takes precedence, and its end is what gets revealed. If the range has no caret
    // line, the selected objects are not tried instead.
    if (state->GetTextRange(&start, &end)) {
        Lumaret::Implementation::Point first, second;
        if (state->GetCaretLine(end.id, end.index, &first, &second)) {
            const double x0 = std::min(first.x, second.x), x1 = std::max(first.x, second.x);
            const double y0 = std::min(first.y, second.y), y1 = std::max(first.y, second.y);
            // The caret line may have no width, so 3 pixels are added on each side. A caret at x
            // 100 from y 50 to 80, with both scales 0.5, gives x 47, y 25, width 6 and height 15.
            // The end points are sorted first, so width and height are not negative.
            rect = Box{sx * x0 - 3, sy * y0, sx * x1 - sx * x0 + 6, sy * y1 - sy * y0};
            found = true;
        }
    } else if (state->CopySelectedObjects(&ids) && !ids.empty()) {
        Box bounds;
        if (state->GetSelectionBounds(ids, &bounds)) {
            rect = Box{bounds.x * sx, bounds.y * sy, bounds.width * sx, bounds.height * sy};
            found = true;
        }
    }
    if (!found || display->surface_ == nullptr) return false;
    // If there is no memory for the task, the view simply does not scroll.
    auto* const task = new (std::nothrow) RevealTask{display->surface_, rect};
    if (task == nullptr) return false;
    // The reference must be taken before queueing, because the worker may run the task and release
    // the surface at once.
    task->surface->AddRef();
    Lumaret::Implementation::GetDeferredTaskManager()->Queue(&LayoutRecDisplay::RevealOnSurface, task);
    return false;
}

// Owns the task: it gives back the surface reference taken by RevealStep and deletes the record.
void LayoutRecDisplay::RevealOnSurface(void* argument) {
    auto* const task = static_cast<RevealTask*>(argument);
    task->surface->RevealRect(task->rect);
    task->surface->Release();
    delete task;
}

namespace Lumaret::Implementation {

Lumaret::UIDisplay* CreateLayoutRecDisplay() {
    LayoutRecState* const state = CreateLayoutRecState();
    if (state == nullptr) return nullptr;
    LayoutRecDisplay* const display = LayoutRecDisplay::Create(state);
    // The display has added its own reference, so the creator's is given back. If no display could
    // be made, this same call drops the state's creation reference and null is returned.
    static_cast<Lumaret::ReferenceCount*>(state)->Release();
    return display;
}

// The new display shares the state of the attach object, such as a LayoutRecDialog, so both work
// on the same edited layout, selection and locks. GetLayoutRecState adds no reference for the
// dialog; the display's constructor takes its own.
Lumaret::UIDisplay* CreateAttachedLayoutRecDisplay(Lumaret::UIAttachLayout* attach) {
    auto* const holder = dynamic_cast<HasLayoutRecState*>(attach);
    if (holder == nullptr || holder->GetLayoutRecState() == nullptr) return nullptr;
    return LayoutRecDisplay::Create(holder->GetLayoutRecState());
}

} // namespace Lumaret::Implementation
