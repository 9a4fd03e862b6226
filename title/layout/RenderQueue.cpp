// The render queue and its worker "VexilRender".
#include "title/layout/RenderQueue.h"

#include <algorithm>
#include <new>

#include "title/framework/DeferredTasks.h"
#include "title/framework/InternalError.h"
#include "title/framework/ScopedLocks.h"

using Lumaret::Implementation::ReportInternalError;
using Lumaret::Implementation::ThreadRegistry;
using Lumaret::Implementation::WriteLock;

namespace {

constexpr int32_t kRenderNext = 0;
constexpr int32_t kSignalFlush = 2;
// The worker's exit code once the shutdown event ended it.
constexpr uint32_t kWorkerStopped = 0xFFFFFFFFu;

thread_local bool onRenderWorker = false;

bool Signalled(morlane::SysHandle event) {
    return morlane::SysWaitForObject(event, 0) == morlane::kSysWaitSignalled;
}

} // namespace

RenderQueue::RenderQueue() : workEvent_(morlane::SysCreateEvent(1, 0, nullptr)) {}

RenderQueue* RenderQueue::Instance() {
    // Never destroyed: a worker still running at process exit may hold it.
    static RenderQueue* const queue = new RenderQueue;
    return queue;
}

void RenderQueue::StartWorker() {
    RenderQueue* const queue = Instance();
    {
        // One worker at a time: none while one runs, nor while the shutdown event ends workers (the
        // next cycle's deferred-task start clears it first).
        WriteLock lock(&queue->lock_);
        if (!lock.IsLocked() || queue->running_ || Signalled(ThreadRegistry::GetShutdownEvent())) return;
        queue->running_ = true;
    }
    const morlane::SysHandle thread =
        morlane::SysStartThread(&WorkerThreadMain, nullptr, 0, 0, kWorkerName, 0);
    if (thread == 0) {
        WriteLock lock(&queue->lock_);
        queue->running_ = false;
        return;
    }
    morlane::SysSetThreadPriority(thread, kWorkerPriority);
    queue->worker_.store(thread);
    ThreadRegistry::Register(thread);
}

void RenderQueue::Enqueue(RenderQueue* queue, QueuedRender* entry) {
    if (queue == nullptr || entry == nullptr) return;
    WriteLock lock(&queue->lock_);
    if (!lock.IsLocked() || entry->IsDisposed()) return;
    try {
        queue->commands_.push_back(kRenderNext);
        try {
            queue->entries_.push_back(entry);
        } catch (const std::bad_alloc&) {
            queue->commands_.pop_back();
            return;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    morlane::SysSetEvent(queue->workEvent_);
}

void RenderQueue::PostFlushEvent(RenderQueue* queue, morlane::SysHandle event) {
    if (queue == nullptr) return;
    WriteLock lock(&queue->lock_);
    if (!lock.IsLocked()) return;
    // A stopped worker takes no more commands: the event is set at once so that no one waits for it.
    if (!queue->running_) {
        morlane::SysSetEvent(event);
        return;
    }
    try {
        queue->commands_.push_back(kSignalFlush);
        try {
            queue->flushEvents_.push_back(event);
        } catch (const std::bad_alloc&) {
            queue->commands_.pop_back();
            morlane::SysSetEvent(event);
            return;
        }
    } catch (const std::bad_alloc&) {
        morlane::SysSetEvent(event);
        return;
    }
    morlane::SysSetEvent(queue->workEvent_);
}

void RenderQueue::Flush() {
    if (OnWorker()) {
        ReportInternalError("RenderQueue::Flush on the render worker would wait for itself");
        return;
    }
    RenderQueue* const queue = Instance();
    const morlane::SysHandle event = ThreadRegistry::CreateWaitEvent();
    if (event == 0) return;
    PostFlushEvent(queue, event);
    morlane::SysWaitForObject(event, morlane::kSysNoTimeLimit);
    ThreadRegistry::CloseWaitEvent(event);
}

void RenderQueue::Cancel(QueuedRender* entry) {
    if (entry == nullptr) return;
    RenderQueue* const queue = Instance();
    {
        WriteLock entryLock(entry);
        WriteLock queueLock(&queue->lock_);
        if (queueLock.IsLocked()) {
            auto& entries = queue->entries_;
            entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
        }
        entry->ClearQueued();
    }
    if (OnWorker()) return; // a pass of this very worker cannot end while it waits
    morlane::SysWaitForObject(entry->GetIdleEvent(), morlane::kSysNoTimeLimit);
}

RenderQueue::EntryHold& RenderQueue::EntryHold::operator=(EntryHold&& other) noexcept {
    if (this != &other) {
        if (entry_ != nullptr) ReleaseHold(entry_, false);
        entry_ = other.entry_;
        other.entry_ = nullptr;
    }
    return *this;
}

RenderQueue::EntryHold::~EntryHold() {
    if (entry_ != nullptr) ReleaseHold(entry_, false);
}

std::vector<RenderQueue::EntryHold> RenderQueue::WaitingEntries() {
    RenderQueue* const queue = Instance();
    std::vector<EntryHold> held;
    WriteLock queueLock(&queue->lock_);
    if (!queueLock.IsLocked()) return held;
    try {
        held.reserve(queue->entries_.size());
    } catch (const std::bad_alloc&) {
        return held;
    }
    // Taken under the queue lock: a disposed entry has left the queue (its cancel takes this lock), so
    // every entry found here still has its owner's hold.
    for (QueuedRender* entry : queue->entries_) {
        entry->holds_.fetch_add(1, std::memory_order_relaxed);
        held.emplace_back(entry);
    }
    return held;
}

void RenderQueue::ReleaseHold(QueuedRender* entry, bool onTaskWorker) {
    if (entry->holds_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (onTaskWorker || (Signalled(ThreadRegistry::GetShutdownEvent()) && !OnWorker())) {
        delete entry;
        return;
    }
    Lumaret::Implementation::GetDeferredTaskManager()->Queue(&DeleteUnheld, entry);
}

// The deferred destruction of a disposed entry: once no pass of it runs, its owner's hold goes.
void RenderQueue::DestroyDisposed(void* argument) {
    auto* const entry = static_cast<QueuedRender*>(argument);
    morlane::SysWaitForObject(entry->GetIdleEvent(), morlane::kSysNoTimeLimit);
    ReleaseHold(entry, true);
}

// A disposed entry whose last hold went off the deferred-task worker.
void RenderQueue::DeleteUnheld(void* argument) {
    auto* const entry = static_cast<QueuedRender*>(argument);
    morlane::SysWaitForObject(entry->GetIdleEvent(), morlane::kSysNoTimeLimit);
    delete entry;
}

void RenderQueue::Dispose(QueuedRender* entry) {
    if (entry == nullptr) return;
    {
        WriteLock entryLock(entry);
        entry->disposed_.store(true, std::memory_order_release);
    }
    Cancel(entry);
    // Between a shut-down and the next start-up no worker runs: nothing processes the entry either.
    if (Signalled(ThreadRegistry::GetShutdownEvent()) && !OnWorker()) {
        ReleaseHold(entry, false);
        return;
    }
    Lumaret::Implementation::GetDeferredTaskManager()->Queue(&DestroyDisposed, entry);
}

bool RenderQueue::ProcessOne(RenderQueue* queue) {
    if (queue == nullptr) return false;
    QueuedRender* entry = nullptr;
    morlane::SysHandle flushEvent = 0;
    {
        WriteLock lock(&queue->lock_);
        if (!lock.IsLocked()) return false;
        if (queue->commands_.empty()) {
            morlane::SysResetEvent(queue->workEvent_);
            return false;
        }
        const int32_t command = queue->commands_.front();
        queue->commands_.pop_front();
        if (command == kRenderNext) {
            if (!queue->entries_.empty()) {
                entry = queue->entries_.front();
                queue->entries_.pop_front();
                morlane::SysResetEvent(entry->GetIdleEvent());
            }
        } else if (command == kSignalFlush) {
            if (!queue->flushEvents_.empty()) {
                flushEvent = queue->flushEvents_.front();
                queue->flushEvents_.pop_front();
            }
        }
    }
    if (entry != nullptr) {
        entry->Process();
        morlane::SysSetEvent(entry->GetIdleEvent());
    }
    if (flushEvent != 0) morlane::SysSetEvent(flushEvent);
    return true;
}

void RenderQueue::Stop() {
    WriteLock lock(&lock_);
    running_ = false;
    for (const morlane::SysHandle event : flushEvents_) morlane::SysSetEvent(event);
    flushEvents_.clear();
}

uint32_t RenderQueue::WorkerThreadMain(void*) {
    onRenderWorker = true;
    RenderQueue* const queue = Instance();
    Lumaret::Implementation::GetDeferredTaskManager();
    const morlane::SysHandle shutdown = ThreadRegistry::GetShutdownEvent();
    for (;;) {
        uint8_t shutdownEnded = 0;
        if (morlane::SysWaitForEitherObject(shutdown, queue->workEvent_, &shutdownEnded,
                                            morlane::kSysNoTimeLimit) != morlane::kSysWaitSignalled ||
            shutdownEnded != 0)
            break;
        // Steady requests must not keep the worker from its end: the shutdown event is looked at
        // between commands too.
        while (!Signalled(shutdown) && ProcessOne(queue)) {
        }
        if (Signalled(shutdown)) break;
    }
    queue->Stop();
    return kWorkerStopped;
}

morlane::SysHandle RenderQueue::WorkerHandle() {
    return Instance()->worker_.load();
}

bool RenderQueue::WorkerRunning() {
    RenderQueue* const queue = Instance();
    WriteLock lock(&queue->lock_);
    return queue->running_;
}

bool RenderQueue::OnWorker() {
    return onRenderWorker;
}
