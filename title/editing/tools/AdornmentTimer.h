// The adornment manager's redraw scheduler: a counted task whose scheduled work outlives the owner
// that scheduled it. Schedule queues a call on the deferred-task worker "VexilTaskQ", which arms a host
// one-shot timer; the timer's callback runs the work on the host's timer thread. Any number of
// requests while one is pending coalesce into that one run; Detach drops the task at any moment, and
// work already queued or armed then finds it alive, detached, and does nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "title/editing/tools/InteractiveHost.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"

namespace Lumaret::Implementation {

class ActualAdornmentManager;

class SafelyDeferredTask : public virtual MutexThreadSafe, public virtual ReferenceCount {
public:
    // Reference count 1, owned by the caller. timers may be null: the task then never arms.
    SafelyDeferredTask(Lumaret::HostTimers* timers, int32_t delay);

    // Any thread. The call that finds no work pending queues RunDeferred; others do nothing.
    void Schedule();
    // The owner, once: no Run starts after it returns; gives back the owner's reference.
    void Detach();
    // The work, on the host's timer thread; nothing here.
    virtual void Run() {}

    // The deferred worker's entry (argument: the task) and the one-shot timer's callback. The timer's
    // context is the number of that arming, looked up in the table of armed tasks: a host that calls
    // back while (or after) the owner detaches and frees the task finds nothing there.
    static void RunDeferred(void* task);
    static void OnTimer(Lumaret::HostTimers* timers, Lumaret::HostToken token, void* context);

    bool IsDetached() const { return detached_.load(std::memory_order_acquire); }
    // For tests: the armed timer's token (0 when none) and whether work is pending.
    int32_t ArmedToken();
    bool IsQueued();

protected:
    ~SafelyDeferredTask() override = default;
    // Called when a request starts pending work and when that work's reference is given back.
    virtual void WorkPending() {}
    virtual void WorkSettled() {}

private:
    void GiveBackScheduled();

    const int32_t delay_;
    int32_t token_ = 0;
    uintptr_t arming_ = 0; // the number of the current arming in the table; 0 when none
    bool queued_ = false;
    bool fired_ = false;
    std::atomic<bool> detached_{false};
    Lumaret::HostTimers* const timers_;
};

// The manager's timer: its work is the manager's Draw, taken under the owner's lock with the detached
// check repeated inside it, so that a Detach (made under that lock) and the start of a paint exclude
// each other. While work is pending the owner's lock object is kept referenced (when it is counted),
// so that a timer firing after the display let go still finds the lock it takes.
class AdornmentTimer final : public SafelyDeferredTask {
public:
    static constexpr int32_t kRedrawDelay = 10;

    AdornmentTimer(Lumaret::HostTimers* timers, ActualAdornmentManager* manager,
                   Lumaret::ThreadSafety* ownerLock);
    void Run() override;

protected:
    void WorkPending() override;
    void WorkSettled() override;

private:
    ActualAdornmentManager* const manager_;
    Lumaret::ThreadSafety* const ownerLock_;
    Lumaret::ReferenceCount* const ownerCount_; // the lock object's count, null when it has none
};

} // namespace Lumaret::Implementation
