// The deferred task manager: one first-in first-out queue of (callback, argument) pairs run one at a
// time by the worker thread "VexilTaskQ"; and the process-wide registry of worker threads, whose
// shutdown event ends them all and whose StopAll joins them.
#pragma once

#include <cstdint>

#include "outside/morlane/Morlane.h"

namespace Lumaret {

// A deferred task; called with its argument on the thread that runs it.
using DeferredTask = void (*)(void* argument);

class DeferredTaskManager {
public:
    // Appends a task; any thread. A task whose queue lock is refused is dropped without notice.
    virtual void Queue(DeferredTask callback, void* argument) = 0;
    // Exactly Queue.
    virtual void QueueTask(DeferredTask callback, void* argument) = 0;
    // The task semaphore: one count per queued task.
    virtual morlane::SysHandle GetSemaphore() = 0;
    // Takes the first queued task and runs it on the calling thread (a null callback is skipped);
    // nothing when the queue is empty.
    virtual void RunOne() = 0;
    virtual ~DeferredTaskManager() = default;
};

namespace Implementation {

// The worker's name, as the kernel shows it.
inline constexpr char kDeferredTaskThreadName[] = "VexilTaskQ";

// The process-wide manager. The first call makes it and starts its worker, registered with the
// ThreadRegistry; the manager is made once per process. The worker runs the tasks in queue order, one
// at a time, with no lock held while a task runs, until the shutdown event is set; tasks still queued
// then run only when StartDeferredTaskWorker starts a worker again. At process exit the manager first stops
// and joins the registered workers (StopAll).
DeferredTaskManager* GetDeferredTaskManager();
// Makes the manager when it is missing and starts its worker again when StopAll ended it (a new
// start-up cycle): once every registered worker has been joined, the shutdown event is cleared and a
// new "VexilTaskQ" starts; tasks queued while no worker ran run then. Nothing while a worker runs; not
// concurrently with StopAll.
void StartDeferredTaskWorker();

// Waits until every task queued before the call has run. At once while the shutdown event is set (no
// worker runs the tasks), and on the deferred-task worker itself, which would wait for itself (reported
// as an internal error).
void FlushDeferredTaskQueue();
// True on the deferred-task worker's thread.
bool OnDeferredTaskWorker();

// The registry of worker threads (made on first use, destroyed at process exit).
class ThreadRegistry {
public:
    // Takes over the thread handle, for StopAll; when the registry's lock is refused the handle is
    // closed at once and the thread runs on untracked.
    static void Register(morlane::SysHandle thread);
    // The manual-reset event that every worker waits on; set by StopAll, cleared by the next start of
    // the deferred-task worker.
    static morlane::SysHandle GetShutdownEvent();
    // A new automatic-reset event, not set, for a caller that waits until a queued task has run:
    // queue a task that sets it, wait for it, then close it with CloseWaitEvent.
    static morlane::SysHandle CreateWaitEvent();
    static void CloseWaitEvent(morlane::SysHandle event);
    // Sets the shutdown event, then joins every registered thread, the last registered first, and
    // closes its handle; the registry's lock is never held while waiting. Not from a registered worker.
    static void StopAll();
};

} // namespace Implementation

} // namespace Lumaret
