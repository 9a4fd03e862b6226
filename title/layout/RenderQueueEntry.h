// The render-queue entry of one interactive surface of an editing state: it gathers the requests for
// its surface and, on the render worker, brings its private copy of the document up to date, works out
// the rectangles that changed and draws them into the surface's image.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/document/Restrel.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/document/LayoutInterfaces.h"
#include "title/layout/DisplayInterfaces.h"
#include "title/layout/RenderQueue.h"
#include "title/layout/RenderRegions.h"

// Its lock (the entry lock) guards the pending requests and the flags; the working lists belong to the
// pass on the render worker. Made and owned by the state's render targets, destroyed on the
// deferred-task worker (RenderQueue::Dispose).
class InternalRenderQueueObject final : public QueuedRender,
                                        public virtual Lumaret::Implementation::MutexThreadSafe {
public:
    using LocationListBuilder = Lumaret::Implementation::LocationListBuilder;

    // A new entry holding a reference on each of the three; null when an argument is null or the
    // working document or the idle event cannot be made.
    static InternalRenderQueueObject* Create(Lumaret::Implementation::HasLayoutRec* source,
                                             Lumaret::RenderTarget* surface, Lumaret::UIDisplay* display);
    // Closes the idle event, destroys the working document, releases surface, display and source.
    ~InternalRenderQueueObject() override;

    // Requests: recorded under the entry lock, which also enqueues the entry unless it is queued.
    void AddRects(const Lumaret::Box* first, const Lumaret::Box* last) override;
    void RenderAll() override;
    // Merged by id into the pending changes, flags of one id OR-ed.
    void AddChanges(const Lumaret::ChangedObject* first, const Lumaret::ChangedObject* last) override;
    // The next pass copies the whole document; does not enqueue.
    void MarkLayoutReplaced() override;
    morlane::SysHandle GetIdleEvent() override { return idleEvent_; }
    // One pass, on the render worker.
    void Process() override;
    void ClearQueued() override;

    // For tests: the pending state, read under the entry lock, and the working document.
    struct Pending {
        std::vector<Lumaret::ChangedObject> changes;
        std::vector<Lumaret::Box> rects;
        bool renderAll = false, queued = false, layoutReplaced = false;
    };
    Pending PendingState();
    LDLayout WorkLayout() const { return workLayout_; }

private:
    InternalRenderQueueObject(Lumaret::Implementation::HasLayoutRec* source, Lumaret::RenderTarget* surface,
                              Lumaret::UIDisplay* display, LDLayout workLayout, morlane::SysHandle idleEvent);
    // Under the entry lock: [first, last) merged by id into the list, flags of one id OR-ed.
    void MergeChanges(std::vector<Lumaret::ChangedObject>& into, const Lumaret::ChangedObject* first,
                      const Lumaret::ChangedObject* last);
    // Under the entry lock: queued set and the entry enqueued, unless it was queued already.
    void EnqueueUnlessQueued();
    // Step 2 of a pass: the render size read, the working document brought up to date (with the changes
    // that came since the pass began). Answers the render size; full and stale may be set, keepReplaced
    // when the state had no document.
    void UpdateDocument(int32_t& width, int32_t& height, bool replaced, bool& full, bool& stale,
                        bool& keepReplaced);
    // Step 4: the changed rectangles drawn and presented; false when the surface gave no image or area.
    bool Draw(int32_t width, int32_t height, bool full, bool stale);

    Lumaret::Implementation::HasLayoutRec* const source_;
    Lumaret::RenderTarget* const surface_;
    Lumaret::UIDisplay* const display_;
    std::vector<Lumaret::ChangedObject> pendingChanges_;
    std::vector<Lumaret::ChangedObject> mergeScratch_;
    bool renderAll_ = false, queued_ = false, layoutReplaced_ = false;
    std::vector<Lumaret::Box> pendingRects_;
    std::vector<Lumaret::Box> workRects_;
    std::vector<Lumaret::ChangedObject> workChanges_;
    std::vector<uint16_t> workIds_;
    Lumaret::Implementation::RegionGrid grid_;
    const LDLayout workLayout_;
    Lumaret::Implementation::LocationList previousLocations_, currentLocations_;
    const morlane::SysHandle idleEvent_; // manual-reset, set while no pass runs
};

namespace Lumaret::Implementation {

// The maker the state's render targets use (SetRenderEntryMaker).
QueuedRender* CreateRenderQueueEntry(HasLayoutRec* source, RenderTarget* surface, UIDisplay* display);

} // namespace Lumaret::Implementation
