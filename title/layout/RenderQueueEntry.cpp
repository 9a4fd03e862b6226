// The render-queue entry of one surface: request coalescing and the processing pass.
#include "title/layout/RenderQueueEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "title/framework/ScopedLocks.h"
#include "title/layout/ImageInterfaces.h"
#include "title/layout/LayoutRenderer.h"

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::Implementation::HasLayoutRec;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

namespace {

// The copy of the document into the working one: styles and the objects of the range (or all),
// rescaled to the working document's frame, incremental.
constexpr uint32_t kWorkCopyFlags = 0x306;
// The smallest grid cell, in pixels and lines.
constexpr int32_t kSmallestCell = 256;

// A size the host reports as a double, as an integer: NaN is 0, the rest truncated and kept in range.
int32_t Truncated(double value) {
    // NaN has to be caught first: both range tests below are false for it, and casting it to an
    // integer is undefined.
    if (!(value == value)) return 0;
    // The bounds are tested on the double because an out-of-range cast is undefined; 3e9, for
    // instance, comes back as 2147483647.
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Sets the pixels of the rectangles (layout coordinates over the area) to 0, each widened to whole
// pixels as the drawing widens it, within the image. The document draws over what the image holds:
// where its background is off, an object's old place would otherwise keep the object.
void ClearRects(Lumaret::Image* image, const Box& area, const Box* first, const Box* last) {
    uint8_t* address = nullptr;
    int32_t width = 0, height = 0, stride = 0;
    const Lumaret::ImageAccessToken token = image->BeginAccess(&address, &width, &height, &stride);
    // No token means no access was opened, so EndAccess is skipped; with a token it is called
    // below even when the size or stride is unusable.
    if (token == nullptr) return;
    if (address != nullptr && width > 0 && height > 0 && stride >= width * 4) {
        const double originX = std::floor(area.x), originY = std::floor(area.y);
        const auto column = [](double value, int32_t limit) {
            // Clamped while still a double, so a far-off coordinate cannot overflow the integer. A
            // rectangle wholly beside the image gets x0 equal to x1 and clears nothing.
            return int32_t(std::clamp(value, 0.0, double(limit)));
        };
        for (const Box* rect = first; rect != last; ++rect) {
            if (Lumaret::Implementation::IsThinBox(*rect)) continue;
            // With area.x 10.5 the origin is 10; a rectangle at x 12.3, 2.4 wide, gives x0 = 12 -
            // 10 = 2 and x1 = 15 - 10 = 5, so columns 2 to 4 are cleared.
            const int32_t x0 = column(std::floor(rect->x) - originX, width);
            const int32_t x1 = column(std::ceil(rect->x + rect->width) - originX, width);
            const int32_t y0 = column(std::floor(rect->y) - originY, height);
            const int32_t y1 = column(std::ceil(rect->y + rect->height) - originY, height);
            for (int32_t y = y0; y < y1; ++y)
                std::memset(address + ptrdiff_t(y) * stride + ptrdiff_t(x0) * 4, 0, size_t(x1 - x0) * 4);
        }
    }
    image->EndAccess(token);
}

} // namespace

// Everything that can fail is acquired before the constructor runs, so each early return has only
// the working document and the event to undo.
InternalRenderQueueObject* InternalRenderQueueObject::Create(HasLayoutRec* source,
                                                             Lumaret::RenderTarget* surface,
                                                             Lumaret::UIDisplay* display) {
    if (source == nullptr || surface == nullptr || display == nullptr) return nullptr;
    const LDLayout workLayout = LDCreateLayout(1);
    if (workLayout == nullptr) return nullptr;
    const morlane::SysHandle idle = morlane::SysCreateEvent(1, 0, nullptr);
    if (idle == 0) {
        LDDestroyLayout(workLayout);
        return nullptr;
    }
    // A new entry has no pass running, so the event is set before anyone can obtain the handle and
    // wait on it.
    morlane::SysSetEvent(idle);
    auto* const entry =
        new (std::nothrow) InternalRenderQueueObject(source, surface, display, workLayout, idle);
    // When the allocation fails the constructor has not run, so no references were taken and there
    // are none to release here.
    if (entry == nullptr) {
        morlane::SysDestroyEvent(idle);
        LDDestroyLayout(workLayout);
    }
    return entry;
}

InternalRenderQueueObject::InternalRenderQueueObject(HasLayoutRec* source, Lumaret::RenderTarget* surface,
                                                     Lumaret::UIDisplay* display, LDLayout workLayout,
                                                     morlane::SysHandle idleEvent)
    : source_(source), surface_(surface), display_(display), workLayout_(workLayout), idleEvent_(idleEvent) {
    source_->AddRef();
    surface_->AddRef();
    display_->AddRef();
}

InternalRenderQueueObject::~InternalRenderQueueObject() {
    morlane::SysDestroyEvent(idleEvent_);
    LDDestroyLayout(workLayout_);
    surface_->Release();
    display_->Release();
    source_->Release();
}

// The caller holds the entry lock. queued_ stays true until the middle of Process or until
// ClearQueued, so a burst of requests takes one place in the queue; Process enqueues again for
// those that arrive while it works.
void InternalRenderQueueObject::EnqueueUnlessQueued() {
    if (queued_) return;
    queued_ = true;
    RenderQueue::Enqueue(RenderQueue::Instance(), this);
}

void InternalRenderQueueObject::AddRects(const Box* first, const Box* last) {
    WriteLock lock(this); // recorded also when locking is off
    // An empty range records no rectangle but still enqueues a pass.
    if (first != last) pendingRects_.insert(pendingRects_.end(), first, last);
    EnqueueUnlessQueued();
}

void InternalRenderQueueObject::RenderAll() {
    WriteLock lock(this);
    // Rectangles already pending are kept; a full pass replaces them with the whole visible area
    // in Draw.
    renderAll_ = true;
    EnqueueUnlessQueued();
}

// A linear merge that needs both lists in ascending id order; out of order, one id could appear
// twice. Held {2: 1, 5: 2} with new {5: 4, 7: 1} gives {2: 1, 5: 6, 7: 1}. The scratch list is
// shared by requesting threads and the worker, hence the entry lock.
void InternalRenderQueueObject::MergeChanges(std::vector<ChangedObject>& into, const ChangedObject* first,
                                             const ChangedObject* last) {
    mergeScratch_.reserve(into.size() + size_t(last - first));
    mergeScratch_.clear();
    auto held = into.cbegin();
    const auto heldEnd = into.cend();
    while (held != heldEnd && first != last) {
        if (held->id < first->id) {
            mergeScratch_.push_back(*held++);
        } else if (first->id < held->id) {
            mergeScratch_.push_back(*first++);
        } else {
            mergeScratch_.push_back(ChangedObject{held->id, held->flags | first->flags});
            ++held;
            ++first;
        }
    }
    // At most one of the two ranges still has items, and their ids are above all those written so
    // far.
    mergeScratch_.insert(mergeScratch_.end(), held, heldEnd);
    mergeScratch_.insert(mergeScratch_.end(), first, last);
    // The swap hands the old storage to the scratch list, so later merges can reuse its capacity.
    std::swap(into, mergeScratch_);
    mergeScratch_.clear();
}

void InternalRenderQueueObject::AddChanges(const ChangedObject* first, const ChangedObject* last) {
    WriteLock lock(this);
    MergeChanges(pendingChanges_, first, last);
    EnqueueUnlessQueued();
}

void InternalRenderQueueObject::MarkLayoutReplaced() {
    WriteLock lock(this);
    // The flag waits for a pass that some other request enqueues. It forces a full copy but not a
    // full redraw, so a caller that needs every pixel repainted must also call RenderAll.
    layoutReplaced_ = true;
}

void InternalRenderQueueObject::ClearQueued() {
    WriteLock lock(this);
    // Pending requests stay recorded; the next request enqueues the entry again and its pass takes
    // them all.
    queued_ = false;
}

InternalRenderQueueObject::Pending InternalRenderQueueObject::PendingState() {
    WriteLock lock(this);
    return Pending{pendingChanges_, pendingRects_, renderAll_, queued_, layoutReplaced_};
}

void InternalRenderQueueObject::Process() {
    bool replaced = false, full = false, stale = false, keepReplaced = false;
    {
        WriteLock lock(this);
        // Swapping with emptied lists takes the requests without copying them and keeps the lock
        // short; whatever arrives afterwards lands in the pending lists.
        workChanges_.clear();
        std::swap(workChanges_, pendingChanges_);
        workRects_.clear();
        std::swap(workRects_, pendingRects_);
        replaced = std::exchange(layoutReplaced_, false);
        full = std::exchange(renderAll_, false);
    }
    int32_t width = 0, height = 0;
    // Called without the entry lock, because UpdateDocument takes the source lock first and the
    // entry lock inside it. Holding the entry lock here would reverse that order.
    UpdateDocument(width, height, replaced, full, stale, keepReplaced);
    {
        WriteLock lock(this);
        if (keepReplaced) layoutReplaced_ = true;
        // Cleared before the test below, since EnqueueUnlessQueued does nothing while it is set.
        // Requests made during this pass found it set and were only recorded, so they are enqueued
        // here.
        queued_ = false;
        if (renderAll_ || !pendingChanges_.empty() || !pendingRects_.empty()) EnqueueUnlessQueued();
        // A renderAll_ found here arrived after the pass took its requests. As the enqueue test
        // has already run, setting the flag for a stale pass does not by itself enqueue another
        // one.
        if (renderAll_)
            stale = true; // a full redraw is queued already: this pass would be drawn over
        else if (stale)
            renderAll_ = true; // the full redraw waits for the next request
    }
    if (!Draw(width, height, full, stale)) {
        // The working document holds this pass's changes, which nothing drew: the next pass draws all.
        WriteLock lock(this);
        // Only recorded, not enqueued, so a surface that keeps giving no image does not keep the
        // worker busy with repeated passes.
        renderAll_ = true;
    }
}

void InternalRenderQueueObject::UpdateDocument(int32_t& width, int32_t& height, bool replaced, bool& full,
                                               bool& stale, bool& keepReplaced) {
    Box area0;
    double aspect = 1.0;
    {
        // The source lock covers just this read and is dropped before the surface is asked about a
        // redraw; that is why the size is read again below.
        ReadLock lock(source_);
        display_->GetRenderGeometry(nullptr, &area0, &width, &height, &aspect);
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (surface_->NeedsFullRedraw(Truncated(area0.width), Truncated(area0.height))) full = true;
    // A pass with only rectangles, or with nothing, draws from the working document as it stands;
    // the size answered above is still needed by Draw.
    if (!full && !replaced && workChanges_.empty()) return;

    // Held to the end of the method, so the second size check and the copy see the same state of
    // the source.
    ReadLock lock(source_);
    int32_t width2 = 0, height2 = 0;
    double aspect2 = 1.0;
    display_->GetRenderGeometry(nullptr, nullptr, &width2, &height2, &aspect2);
    if (std::max(width2, 0) != width || std::max(height2, 0) != height || aspect2 != aspect) {
        // The display changed size between the two reads: this pass is drawn over by the next.
        stale = true;
        full = true;
    }
    {
        // Edits made since the pass took its changes are in the document already: the copy's range
        // names them too, or the copy would hold text chains whose new lines it did not take.
        WriteLock entryLock(this);
        // Changes taken here are cleared from the pending list, so they do not cause another pass.
        // Pending rectangles are left for the next one.
        if (!pendingChanges_.empty()) {
            MergeChanges(workChanges_, pendingChanges_.data(),
                         pendingChanges_.data() + pendingChanges_.size());
            pendingChanges_.clear();
        }
    }
    const auto w = uint32_t(width), h = uint32_t(height);
    if (full || LDGetXPixels(workLayout_) != w || LDGetYLines(workLayout_) != h ||
        LDGetScreenAspect(workLayout_) != aspect) {
        LDResetLayoutDimensions(workLayout_, w, h, aspect);
        full = true;
    } else if (replaced) {
        // The dimensions are unchanged, so full stays false and Draw repaints only what the
        // comparison of the location lists finds.
        LDResetLayoutDimensions(workLayout_, w, h, aspect);
    }
    const uint16_t* first = nullptr;
    const uint16_t* end = nullptr;
    // A null range stands for the whole document. The early return above guarantees at least one
    // change on this path, so an id range is not mistaken for a null one.
    if (!full && !replaced) {
        workIds_.clear();
        for (const ChangedObject& change : workChanges_) workIds_.push_back(change.id);
        first = workIds_.data();
        end = workIds_.data() + workIds_.size();
    }
    const LDLayout document = source_->GetLayoutRec();
    if (document != nullptr)
        LDCopyLayoutEx(workLayout_, document, first, end, kWorkCopyFlags);
    else if (replaced)
        keepReplaced = true;
}

bool InternalRenderQueueObject::Draw(int32_t width, int32_t height, bool full, bool stale) {
    Lumaret::Image* image = nullptr;
    // Leaving here, or without a visible area, keeps previousLocations_ as it was; Process then
    // asks for a full redraw. The image reference gained here is released at the end.
    if (surface_->GetImage(&image) != 0 || image == nullptr) return false;
    Box area;
    const bool shown = surface_->GetVisibleArea(&area) == 0;
    if (shown) {
        currentLocations_.clear();
        Lumaret::Implementation::BuildLocationList(currentLocations_, area, workLayout_);
        if (!stale) {
            if (full) {
                workRects_.assign(1, area);
            } else {
                // Rectangles outside the visible area become empty here and are dropped by the
                // grid.
                for (Box& rect : workRects_) rect = Lumaret::Implementation::IntersectBoxes(rect, area);
                Lumaret::Implementation::AppendChangedRegion(
                    previousLocations_, currentLocations_, workChanges_.data(),
                    workChanges_.data() + workChanges_.size(), workRects_, area);
            }
        }
        // The lists are swapped for a stale pass too, although nothing was drawn. That works
        // because Process leaves renderAll_ set in that case, so the next pass does not rely on
        // the comparison.
        std::swap(previousLocations_, currentLocations_);
        currentLocations_.clear();
        if (!stale && !workRects_.empty() && width != 0 && height != 0) {
            // A 1920 by 1080 render size gives cells of 960 by 540; at 400 by 300 the minimum
            // applies and cells are 256 by 256.
            grid_.Reset(std::max(width / 2, kSmallestCell), std::max(height / 2, kSmallestCell), area);
            for (const Box& rect : workRects_) grid_.Add(rect);
            // Collect appends, so the raw rectangles must go first. The pointers are taken only
            // afterwards because the insertions may move the storage.
            workRects_.clear();
            grid_.Collect(workRects_);
            const Box* const first = workRects_.data();
            const Box* const last = first + workRects_.size();
            ClearRects(image, area, first, last);
            (void)Lumaret::Implementation::RenderLayoutRegions(workLayout_, image, area, first, last);
            // Shifted from layout to surface coordinates only after clearing and drawing, which
            // need layout ones: with area.x 100, a rectangle at 150 is presented at 50. The edit
            // is in place, so first and last stay valid.
            for (Box& rect : workRects_) {
                rect.x -= area.x;
                rect.y -= area.y;
            }
            surface_->PresentRects(first, last);
        }
    }
    image->Release();
    return shown;
}

namespace Lumaret::Implementation {

QueuedRender* CreateRenderQueueEntry(HasLayoutRec* source, RenderTarget* surface, UIDisplay* display) {
    return InternalRenderQueueObject::Create(source, surface, display);
}

} // namespace Lumaret::Implementation
