// The deferred task manager with its worker, and the thread registry.
#include "title/framework/DeferredTasks.h"

#include <pthread.h>

#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "title/framework/InternalError.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// A worker's exit code once the shutdown event ended it.
constexpr uint32_t kWorkerStopped = 0xFFFFFFFFu;

struct Registry {
    Registry() : shutdownEvent(morlane::SysCreateEvent(1, 0, nullptr)) {}
    // Handles still listed are not closed: their threads are left to the process's end.
    ~Registry() { morlane::SysDestroyEvent(shutdownEvent); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    const morlane::SysHandle shutdownEvent;
    MutexThreadSafe lock;                    // guards threads
    std::vector<morlane::SysHandle> threads; // in registration order
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

struct Task {
    DeferredTask callback = nullptr;
    void* argument = nullptr;
};

class DTM final : public Lumaret::DeferredTaskManager {
public:
    DTM() : semaphore_(morlane::SysCreateSemaphore(0, 65535, nullptr)) {}
    DTM(const DTM&) = delete;
    DTM& operator=(const DTM&) = delete;
    // At process exit: the worker waits on the semaphore, so it is stopped and joined (with every
    // other registered worker) before the semaphore closes; pending tasks are dropped.
    ~DTM() override {
        ThreadRegistry::StopAll();
        morlane::SysDestroySemaphore(semaphore_);
    }

    void Queue(DeferredTask callback, void* argument) override {
        WriteLock lock(&queueLock_);
        if (!lock.IsLocked()) return;
        try {
            tasks_.push_back(Task{callback, argument});
        } catch (const std::bad_alloc&) {
            return;
        }
        morlane::SysReleaseSemaphore(semaphore_, 1, nullptr);
    }

    void QueueTask(DeferredTask callback, void* argument) override { Queue(callback, argument); }

    morlane::SysHandle GetSemaphore() override { return semaphore_; }

    void RunOne() override {
        Task task;
        if (TakeFirst(task) && task.callback != nullptr) task.callback(task.argument);
    }

    // The start routine of "VexilTaskQ" (argument: the manager).
    static uint32_t WorkerThreadMain(void* argument) {
        auto* const manager = static_cast<DTM*>(argument);
        if (manager == nullptr) return 0;
        const morlane::SysHandle shutdown = ThreadRegistry::GetShutdownEvent();
        for (;;) {
            uint8_t shutdownEnded = 0;
            // A wait that fails (an object that was never made) ends the worker rather than spin.
            if (morlane::SysWaitForEitherObject(shutdown, manager->semaphore_, &shutdownEnded,
                                                morlane::kSysNoTimeLimit) != morlane::kSysWaitSignalled ||
                shutdownEnded != 0)
                return kWorkerStopped;
            // A count may stand for a task an earlier drain already ran: the queue is then empty.
            Task task;
            while (manager->TakeFirst(task))
                if (task.callback != nullptr) task.callback(task.argument);
        }
    }

private:
    // The first task, taken out of the queue; false when there is none or the lock is refused.
    bool TakeFirst(Task& task) {
        WriteLock lock(&queueLock_);
        if (!lock.IsLocked() || tasks_.empty()) return false;
        task = tasks_.front();
        tasks_.pop_front();
        return true;
    }

    MutexThreadSafe queueLock_; // guards tasks_
    std::deque<Task> tasks_;    // oldest first
    const morlane::SysHandle semaphore_;
};

void StartWorkerOf(DTM* manager) {
    ThreadRegistry::Register(
        morlane::SysStartThread(&DTM::WorkerThreadMain, manager, 0, 0, kDeferredTaskThreadName, 0));
}

} // namespace

bool OnDeferredTaskWorker() {
    char name[16] = {};
    return pthread_getname_np(pthread_self(), name, sizeof name) == 0 &&
           std::strcmp(name, kDeferredTaskThreadName) == 0;
}

void FlushDeferredTaskQueue() {
    if (morlane::SysWaitForObject(ThreadRegistry::GetShutdownEvent(), 0) == morlane::kSysWaitSignalled)
        return;
    if (OnDeferredTaskWorker()) {
        ReportInternalError("FlushDeferredTasks on the deferred-task worker would wait for itself");
        return;
    }
    const morlane::SysHandle event = ThreadRegistry::CreateWaitEvent();
    if (event == 0) return;
    GetDeferredTaskManager()->Queue(
        [](void* argument) { morlane::SysSetEvent(reinterpret_cast<morlane::SysHandle>(argument)); },
        reinterpret_cast<void*>(event));
    morlane::SysWaitForObject(event, morlane::kSysNoTimeLimit);
    ThreadRegistry::CloseWaitEvent(event);
}

DeferredTaskManager* GetDeferredTaskManager() {
    static DTM* const manager = [] {
        // The registry is made first, so that it outlives the manager: the manager's end joins the
        // worker through it.
        TheRegistry();
        static DTM instance;
        return &instance;
    }();
    [[maybe_unused]] static const bool workerStarted = [] {
        StartWorkerOf(manager);
        return true;
    }();
    return manager;
}

void StartDeferredTaskWorker() {
    DTM* const manager = static_cast<DTM*>(GetDeferredTaskManager());
    Registry& registry = TheRegistry();
    WriteLock lock(&registry.lock);
    // A worker runs until the shutdown event, and StopAll empties the list only after joining.
    if (!lock.IsLocked() ||
        morlane::SysWaitForObject(registry.shutdownEvent, 0) != morlane::kSysWaitSignalled ||
        !registry.threads.empty())
        return;
    morlane::SysResetEvent(registry.shutdownEvent);
    lock.Release();
    StartWorkerOf(manager);
}

void ThreadRegistry::Register(morlane::SysHandle thread) {
    Registry& registry = TheRegistry();
    WriteLock lock(&registry.lock);
    if (lock.IsLocked()) {
        try {
            registry.threads.push_back(thread);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    lock.Release();
    morlane::SysCloseThread(thread);
}

morlane::SysHandle ThreadRegistry::GetShutdownEvent() {
    return TheRegistry().shutdownEvent;
}

morlane::SysHandle ThreadRegistry::CreateWaitEvent() {
    TheRegistry();
    return morlane::SysCreateEvent(0, 0, nullptr);
}

void ThreadRegistry::CloseWaitEvent(morlane::SysHandle event) {
    TheRegistry();
    morlane::SysDestroyEvent(event);
}

void ThreadRegistry::StopAll() {
    Registry& registry = TheRegistry();
    morlane::SysSetEvent(registry.shutdownEvent);
    for (;;) {
        morlane::SysHandle thread = 0;
        {
            WriteLock lock(&registry.lock);
            if (!lock.IsLocked() || registry.threads.empty()) return;
            thread = registry.threads.back();
            registry.threads.pop_back();
        }
        if (thread != 0) {
            morlane::SysWaitForObject(thread, morlane::kSysNoTimeLimit);
            morlane::SysCloseThread(thread);
        }
    }
}

} // namespace Lumaret::Implementation
