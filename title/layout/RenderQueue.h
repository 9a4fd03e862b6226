// The process-wide render queue: one worker thread "VexilRender" takes render-queue entries in arrival
// order and processes each, and callers flush the queue or cancel an entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ThreadSafety.h"
#include "title/framework/document/LayoutTypes.h"

namespace Lumaret {

// The public face of one render-queue entry (one interactive surface). Its locks guard its requests;
// the virtual destructor destroys the entry.
class RenderQueueObject : public virtual ThreadSafety {
public:
    // Repaint these rectangles, [first, last) in layout coordinates.
    virtual void AddRects(const Box* first, const Box* last) = 0;
    // Repaint everything.
    virtual void RenderAll() = 0;
    // These objects changed: [first, last) in ascending id order.
    virtual void AddChanges(const ChangedObject* first, const ChangedObject* last) = 0;
    // The next pass copies the whole document; does not enqueue.
    virtual void MarkLayoutReplaced() = 0;
};

} // namespace Lumaret

// An entry as the queue drives it.
class QueuedRender : public Lumaret::RenderQueueObject {
public:
    // Signalled whenever the entry is not being processed (and at creation); reset and set only by the
    // worker.
    virtual morlane::SysHandle GetIdleEvent() = 0;
    // One processing pass; called only by the worker.
    virtual void Process() = 0;
    // Marks the entry as not queued.
    virtual void ClearQueued() = 0;

    // Set by RenderQueue::Dispose under the entry's write lock before it cancels the entry: from then on
    // RenderQueue::Enqueue refuses the entry, so that a pass ending after the cancel cannot leave the
    // entry queued once it is destroyed.
    bool IsDisposed() const { return disposed_.load(std::memory_order_acquire); }

private:
    friend class RenderQueue;
    std::atomic<bool> disposed_{false};
    // Holds that keep the entry alive: one of its owner, which the deferred destruction gives up, and
    // one per walk over the waiting entries that copied it. The last one given up destroys it.
    std::atomic<int32_t> holds_{1};
};

class RenderQueue {
public:
    // One hold on a waiting entry, given up when the holder goes: a disposed entry stays alive while
    // it is held, and is destroyed when the last hold goes.
    class EntryHold {
    public:
        explicit EntryHold(QueuedRender* entry) : entry_(entry) {}
        EntryHold(EntryHold&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
        EntryHold& operator=(EntryHold&& other) noexcept;
        EntryHold(const EntryHold&) = delete;
        EntryHold& operator=(const EntryHold&) = delete;
        ~EntryHold();
        QueuedRender* Get() const { return entry_; }

    private:
        QueuedRender* entry_;
    };

    // The worker's name, as the kernel shows it.
    static constexpr char kWorkerName[] = "VexilRender";
    // The worker's priority step: one below normal.
    static constexpr int32_t kWorkerPriority = -1;

    // The queue, made on first use (lock, work event, empty lists) and kept to the process's end.
    static RenderQueue* Instance();
    // Starts the worker, registered with the thread registry, which joins it at shut-down; nothing while
    // it runs or while the shutdown event is set. A later start-up cycle starts it again; entries queued
    // while it was stopped are rendered then.
    static void StartWorker();
    // Under the queue lock: command 0, the entry, the work event set. Nothing for a null or disposed entry.
    static void Enqueue(RenderQueue* queue, QueuedRender* entry);
    // Under the queue lock: command 2, the event, the work event set.
    static void PostFlushEvent(RenderQueue* queue, morlane::SysHandle event);
    // Returns when every command queued before the call has been processed. At once when the worker is
    // not running (before the start, after the shutdown event), and on the worker itself, which would
    // wait for itself (reported as an internal error).
    static void Flush();
    // Removes the entry from the queue and waits until it is not being processed. On the worker (an
    // entry's pass cancelling itself or another) it only removes: the wait would be on itself.
    static void Cancel(QueuedRender* entry);
    // Marks the entry disposed, cancels it, then destroys it on the deferred-task worker once no pass of
    // it runs; at once when the deferred-task worker has stopped.
    static void Dispose(QueuedRender* entry);
    // The entries waiting in the queue, in queue order, each held, taken under the queue lock (the
    // queue keeps them): an entry disposed of while the caller walks them stays alive until its hold
    // goes.
    static std::vector<EntryHold> WaitingEntries();
    // One step of the worker; true when a command was taken.
    static bool ProcessOne(RenderQueue* queue);

    // For tests and diagnostics: the worker's thread handle (0 before the start) and whether it runs.
    static morlane::SysHandle WorkerHandle();
    static bool WorkerRunning();
    // True on the render worker's thread.
    static bool OnWorker();

private:
    RenderQueue();
    ~RenderQueue() = default;
    static uint32_t WorkerThreadMain(void* argument);
    // Gives up one hold; the last destroys the entry: at once on the deferred-task worker and while no
    // worker runs, else through a deferred task once no pass of it runs.
    static void ReleaseHold(QueuedRender* entry, bool onTaskWorker);
    static void DestroyDisposed(void* argument);
    static void DeleteUnheld(void* argument);
    // At the worker's end, under the queue lock: no more flushes wait, and those already posted are set.
    void Stop();

    Lumaret::Implementation::MutexThreadSafe lock_;
    const morlane::SysHandle workEvent_;         // manual-reset
    std::deque<int32_t> commands_;               // 0: render the next entry; 2: set the next flush event
    std::deque<morlane::SysHandle> flushEvents_; // one per command 2
    std::deque<QueuedRender*> entries_;          // one pushed with each command 0
    bool running_ = false;                       // the worker takes commands
    std::atomic<morlane::SysHandle> worker_{0};
};
