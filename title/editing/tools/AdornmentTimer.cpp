// The redraw scheduler's two stages: the deferred worker arms the host timer, the timer runs the work.
#include "title/editing/tools/AdornmentTimer.h"

#include "title/editing/tools/AdornmentManager.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/Environment.h"

namespace Lumaret::Implementation {

namespace {

// The task's own mutex, around the few fields it guards.
class TaskLock {
public:
    explicit TaskLock(MutexThreadSafe* task) : task_(task), token_(task->Lock()) {}
    ~TaskLock() {
        if (token_ != 0) task_->Unlock(token_);
    }
    TaskLock(const TaskLock&) = delete;
    TaskLock& operator=(const TaskLock&) = delete;

private:
    MutexThreadSafe* const task_;
    const LockToken token_;
};

} // namespace

SafelyDeferredTask::SafelyDeferredTask(Lumaret::HostTimers* timers, int32_t delay)
    : delay_(delay), timers_(timers) {
    SetTypeName("SafelyDeferredTask");
}

void SafelyDeferredTask::Schedule() {
    bool schedules = false;
    {
        TaskLock lock(this);
        if (!queued_) {
            queued_ = true;
            schedules = true;
        }
    }
    if (!schedules) return;
    AddRef(); // for the pending work
    WorkPending();
    GetLumaretEnvironment()->QueueDeferredTask(&SafelyDeferredTask::RunDeferred, this);
}

void SafelyDeferredTask::GiveBackScheduled() {
    WorkSettled();
    Release();
}

void SafelyDeferredTask::RunDeferred(void* argument) {
    auto* task = static_cast<SafelyDeferredTask*>(argument);
    task->AddRef(); // for this call
    bool arm = false;
    {
        TaskLock lock(task);
        if (!task->IsDetached() && task->token_ == 0 && task->timers_ != nullptr) {
            task->fired_ = false;
            arm = true;
        }
    }
    Lumaret::HostToken token = 0;
    if (arm) token = task->timers_->StartOneShotTimer(&SafelyDeferredTask::OnTimer, task, task->delay_);
    if (!arm || token == 0) {
        {
            // Not armed (detached, no timer interface, or the host refused): the request is over, so
            // that the next one tries again instead of waiting for a timer that never comes.
            TaskLock lock(task);
            if (!task->fired_) task->queued_ = false;
        }
        task->GiveBackScheduled();
        token = 0;
    }
    {
        TaskLock lock(task);
        if (!task->fired_) task->token_ = token;
    }
    task->Release();
}

void SafelyDeferredTask::OnTimer(Lumaret::HostTimers*, Lumaret::HostToken, void* context) {
    auto* task = static_cast<SafelyDeferredTask*>(context);
    bool wasQueued = false;
    {
        TaskLock lock(task);
        task->token_ = 0;
        task->fired_ = true;
        wasQueued = task->queued_;
        task->queued_ = false;
    }
    if (!wasQueued) return; // cancelled, or already served
    if (!task->IsDetached()) task->Run();
    task->GiveBackScheduled();
}

void SafelyDeferredTask::Detach() {
    detached_.store(true, std::memory_order_release);
    int32_t pending = 0;
    {
        TaskLock lock(this);
        if (queued_ && token_ != 0 && timers_ != nullptr) pending = token_;
        queued_ = false;
        token_ = 0;
    }
    if (timers_ != nullptr && pending != 0) {
        timers_->CancelOneShotTimer(pending);
        GiveBackScheduled();
    }
    Release(); // the owner's
}

int32_t SafelyDeferredTask::ArmedToken() {
    TaskLock lock(this);
    return token_;
}

bool SafelyDeferredTask::IsQueued() {
    TaskLock lock(this);
    return queued_;
}

AdornmentTimer::AdornmentTimer(Lumaret::HostTimers* timers, ActualAdornmentManager* manager,
                               Lumaret::ThreadSafety* ownerLock)
    : SafelyDeferredTask(timers, kRedrawDelay), manager_(manager), ownerLock_(ownerLock),
      ownerCount_(dynamic_cast<Lumaret::ReferenceCount*>(ownerLock)) {
    SetTypeName("AdornmentTimer");
}

void AdornmentTimer::Run() {
    if (manager_ == nullptr) return;
    WriteLock lock(ownerLock_);
    // Detach happens under this lock: checked again here, a paint either starts before the owner's
    // Detach or not at all.
    if (ownerLock_ != nullptr && !lock.IsLocked()) return;
    if (IsDetached()) return;
    manager_->Draw();
}

void AdornmentTimer::WorkPending() {
    if (ownerCount_ != nullptr) ownerCount_->AddRef();
}

void AdornmentTimer::WorkSettled() {
    if (ownerCount_ != nullptr) ownerCount_->Release();
}

} // namespace Lumaret::Implementation
