// The render targets of an editing state: one render-queue entry per interactive surface that shows
// the edited layout, and the requests that the state passes on to every entry or to one surface's.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/ReferenceCount.h"
#include "title/framework/document/LayoutInterfaces.h"
#include "title/layout/DisplayInterfaces.h"
#include "title/layout/RenderQueue.h"

namespace Lumaret::Implementation {

// Makes the render-queue entry that serves one surface of a state; null when it cannot.
using RenderEntryMaker = QueuedRender* (*)(HasLayoutRec* state, RenderTarget* surface, UIDisplay* display);
// The maker AddTarget uses (process-wide): CreateRenderQueueEntry at first; null makes no entry.
void SetRenderEntryMaker(RenderEntryMaker maker);

class RenderLayoutChanges : public virtual HasLayoutRec, public HasDestroyCode {
public:
    // One shown surface: counted references to the surface and the display, and the owned entry.
    struct RenderTargetRecord {
        RenderTarget* surface;
        UIDisplay* display;
        QueuedRender* entry;
    };

    // Under the state's write lock, with both arguments: an entry over (this state, surface,
    // display); when it is made, the surface and the display gain a reference and the record is
    // appended. The entry is not queued. Nothing for a refused lock or a null argument.
    void AddTarget(RenderTarget* surface, UIDisplay* display);
    // Under the write lock: every entry renders everything again.
    void RenderAllTargets();
    // Under the write lock: every entry hears of the changed objects [first, end), ascending by id.
    void AddChangesToAllTargets(const ChangedObject* first, const ChangedObject* end);
    // Under the write lock: every entry copies the whole document on its next pass.
    void MarkAllLayoutReplaced();
    // Under the read lock: the surface's entry repaints [first, end), or everything when the range is
    // empty; nothing when the surface has no target.
    void AddSurfaceRects(RenderTarget* surface, const Box* first, const Box* end);
    // Under the write lock the surface's record leaves the list; after the lock is released its entry
    // is disposed of and the surface and display are released on the deferred-task thread. Nothing
    // when the surface has no target.
    void RemoveTarget(RenderTarget* surface);

    // For tests and diagnostics: the records in attach order.
    const std::vector<RenderTargetRecord>& Targets() const { return targets_; }

protected:
    // For every record in order: the display released, the surface released, the entry disposed of;
    // then the list is emptied. Runs with the state's other destroy codes.
    virtual void RunDestroyCode();

private:
    void DestroyCode() override { RunDestroyCode(); }
    template <class Request> void ForEveryEntry(Request request);

    std::vector<RenderTargetRecord> targets_;
};

} // namespace Lumaret::Implementation
