// The redraw scheduler's two stages: the deferred worker arms the host timer, the timer runs the work.
#include "title/editing/tools/AdornmentTimer.h"

#include <mutex>
#include <unordered_map>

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

// The armed tasks by the number of their arming (never reused). A task is in the table from just
// before its timer is started until its timer callback runs or the task is detached, and holds the
// reference of its pending work all that time.
class ArmedTasks {
public:
    static uintptr_t Add(SafelyDeferredTask* task) {
        std::lock_guard lock(mutex_);
        const uintptr_t arming = ++last_;
        tasks_.emplace(arming, task);
        return arming;
    }
    // True when the arming was still there.
    static bool Remove(uintptr_t arming) {
        std::lock_guard lock(mutex_);
        return tasks_.erase(arming) != 0;
    }
    // The task of the arming with one more reference, taken out of the table; null when it is gone.
    static SafelyDeferredTask* Take(uintptr_t arming) {
        std::lock_guard lock(mutex_);
        const auto it = tasks_.find(arming);
        if (it == tasks_.end()) return nullptr;
        SafelyDeferredTask* const task = it->second;
        task->AddRef();
        tasks_.erase(it);
        return task;
    }

private:
    static inline std::mutex mutex_;
    static inline uintptr_t last_ = 0;
    static inline std::unordered_map<uintptr_t, SafelyDeferredTask*> tasks_;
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

// The pending work's reference is given back exactly once: by RunDeferred when it arms nothing (or
// the host refuses), and otherwise by whichever of OnTimer and Detach takes the arming out of the
// table of armed tasks.
void SafelyDeferredTask::RunDeferred(void* argument) {
    auto* task = static_cast<SafelyDeferredTask*>(argument);
    task->AddRef(); // for this call
    uintptr_t arming = 0;
    {
        TaskLock lock(task);
        if (!task->IsDetached() && task->token_ == 0 && task->timers_ != nullptr) {
            task->fired_ = false;
            arming = ArmedTasks::Add(task);
            task->arming_ = arming;
        }
    }
    if (arming == 0) {
        task->GiveBackScheduled();
        task->Release();
        return;
    }
    const Lumaret::HostToken token = task->timers_->StartOneShotTimer(
        &SafelyDeferredTask::OnTimer, reinterpret_cast<void*>(arming), task->delay_);
    bool giveBack = false;
    bool cancel = false;
    {
        TaskLock lock(task);
        const bool ours = task->arming_ == arming; // neither fired nor detached meanwhile
        if (token == 0) {
            // Refused: the request is over, so that the next one tries again instead of waiting for a
            // timer that never comes.
            if (ours) {
                task->arming_ = 0;
                task->queued_ = false;
                giveBack = true;
            }
        } else if (ours && !task->fired_) {
            task->token_ = token;
        } else if (!task->fired_) {
            cancel = true; // detached while the host started the timer
        }
    }
    if (giveBack) {
        ArmedTasks::Remove(arming);
        task->GiveBackScheduled();
    }
    if (cancel) task->timers_->CancelOneShotTimer(token);
    task->Release();
}

void SafelyDeferredTask::OnTimer(Lumaret::HostTimers*, Lumaret::HostToken, void* context) {
    SafelyDeferredTask* const task = ArmedTasks::Take(reinterpret_cast<uintptr_t>(context));
    if (task == nullptr) return; // detached (and perhaps freed), or a second call of a spent timer
    bool wasQueued = false;
    {
        TaskLock lock(task);
        task->token_ = 0;
        task->fired_ = true;
        task->arming_ = 0;
        wasQueued = task->queued_;
        task->queued_ = false;
    }
    if (wasQueued && !task->IsDetached()) task->Run();
    task->GiveBackScheduled();
    task->Release(); // the table's lookup
}

void SafelyDeferredTask::Detach() {
    detached_.store(true, std::memory_order_release);
    int32_t pending = 0;
    uintptr_t arming = 0;
    {
        TaskLock lock(this);
        if (queued_ && token_ != 0 && timers_ != nullptr) pending = token_;
        queued_ = false;
        token_ = 0;
        arming = arming_;
        arming_ = 0;
    }
    // Taken out of the table, the armed timer's callback finds nothing, even one already on its way;
    // the pending work is then over here.
    if (arming != 0 && ArmedTasks::Remove(arming)) {
        if (pending != 0) timers_->CancelOneShotTimer(pending);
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
