// The render targets of an editing state.
#include "title/layout/RenderLayoutChanges.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/RenderQueueEntry.h"

namespace Lumaret::Implementation {

namespace {

// Atomic because the maker can be replaced while other threads add targets. The release store
// pairs with the acquire load in AddTarget, so what was set up before the store is visible to the
// thread that calls the maker.
std::atomic<RenderEntryMaker> g_maker{&CreateRenderQueueEntry};

// The references a removed target still holds, released on the deferred-task thread.
struct HeldReferences {
    RenderTarget* surface;
    UIDisplay* display;
};

// Owns the record it is given and deletes it, so each record may be queued only once.
void ReleaseHeld(void* argument) {
    auto* held = static_cast<HeldReferences*>(argument);
    held->display->Release();
    held->surface->Release();
    delete held;
}

} // namespace

// Affects later AddTarget calls only; entries already made stay in use.
void SetRenderEntryMaker(RenderEntryMaker maker) {
    g_maker.store(maker, std::memory_order_release);
}

// A surface added twice gets two records, and the lookups by surface then find the earlier one.
void RenderLayoutChanges::AddTarget(RenderTarget* surface, UIDisplay* display) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || surface == nullptr || display == nullptr) return;
    // Loaded once, so the null test and the call use the same maker even if it is replaced in
    // between.
    const RenderEntryMaker maker = g_maker.load(std::memory_order_acquire);
    QueuedRender* entry = maker != nullptr ? maker(this, surface, display) : nullptr;
    if (entry == nullptr) return;
    try {
        // Appended before the references are taken, so a failed append has no counts to undo.
        targets_.push_back({surface, display, entry});
    } catch (const std::bad_alloc&) {
        // Not kept: the entry goes again, and the surface and display stay as they were.
        RenderQueue::Dispose(entry);
        return;
    }
    // These two references belong to the record; RemoveTarget or RunDestroyCode gives them up.
    surface->AddRef();
    display->AddRef();
}

// The lock is held through the whole walk, so a request must not add or remove targets: that would
// invalidate the iteration.
template <class Request> void RenderLayoutChanges::ForEveryEntry(Request request) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    for (const RenderTargetRecord& target : targets_) request(*target.entry);
}

void RenderLayoutChanges::RenderAllTargets() {
    ForEveryEntry([](QueuedRender& entry) { entry.RenderAll(); });
}

void RenderLayoutChanges::AddChangesToAllTargets(const ChangedObject* first, const ChangedObject* end) {
    ForEveryEntry([first, end](QueuedRender& entry) { entry.AddChanges(first, end); });
}

void RenderLayoutChanges::MarkAllLayoutReplaced() {
    ForEveryEntry([](QueuedRender& entry) { entry.MarkLayoutReplaced(); });
}

void RenderLayoutChanges::AddSurfaceRects(RenderTarget* surface, const Box* first, const Box* end) {
    // A read lock is enough: the list is only searched, and the entry's own locks guard its
    // requests.
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    const auto found =
        std::find_if(targets_.begin(), targets_.end(),
                     [surface](const RenderTargetRecord& target) { return target.surface == surface; });
    if (found == targets_.end()) return;
    if (first == end) {
        found->entry->RenderAll();
    } else {
        found->entry->AddRects(first, end);
    }
}

void RenderLayoutChanges::RemoveTarget(RenderTarget* surface) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    const auto found =
        std::find_if(targets_.begin(), targets_.end(),
                     [surface](const RenderTargetRecord& target) { return target.surface == surface; });
    if (found == targets_.end()) return;
    // Copied first because erase moves later records down: with A, B, C, removing B leaves found
    // pointing at C.
    const RenderTargetRecord removed = *found;
    // From here on no request through this list reaches the entry, and a second removal cannot
    // dispose of it again.
    targets_.erase(found);
    lock.Release();
    // The worker may wait for the state's lock inside a pass: the entry is disposed of only now.
    RenderQueue::Dispose(removed.entry);
    auto* held = new (std::nothrow) HeldReferences{removed.surface, removed.display};
    if (held == nullptr) {
        // No memory to carry them over: released here rather than kept forever.
        removed.display->Release();
        removed.surface->Release();
        return;
    }
    GetDeferredTaskManager()->Queue(ReleaseHeld, held);
}

// Takes no lock, so no other thread may be using the target list by now.
void RenderLayoutChanges::RunDestroyCode() {
    for (const RenderTargetRecord& target : targets_) {
        target.display->Release();
        target.surface->Release();
        RenderQueue::Dispose(target.entry);
    }
    // Leaves no stale pointers behind: a repeated run would find no records and release nothing
    // twice.
    targets_.clear();
    targets_.shrink_to_fit();
}

} // namespace Lumaret::Implementation
