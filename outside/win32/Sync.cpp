// Synchronisation objects of the Windows kernel stand-in over the standard library.
#include "outside/win32/Sync.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <new>
#include <utility>

namespace win32 {

namespace {

// Waits on condition until ready holds, up to timeoutMs (kInfinite: no limit).
template <typename Ready>
bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
               Ready ready) {
    if (timeoutMs == kInfinite) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Completion routines queued to one thread, and the condition its alertable wait sleeps on (if any).
struct CompletionQueue {
    std::mutex mutex; // guards routines and waitingOn; taken before a semaphore's own mutex
    std::deque<std::pair<CompletionRoutine, uintptr_t>> routines;
    std::atomic<bool> pending{false};
    std::mutex* waitingMutex = nullptr;
    std::condition_variable* waitingOn = nullptr;
};

std::mutex& CompletionQueuesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::thread::id, std::shared_ptr<CompletionQueue>>& CompletionQueues() {
    static std::map<std::thread::id, std::shared_ptr<CompletionQueue>> queues;
    return queues;
}

std::shared_ptr<CompletionQueue> QueueOf(std::thread::id thread) {
    std::lock_guard lock(CompletionQueuesMutex());
    std::shared_ptr<CompletionQueue>& queue = CompletionQueues()[thread];
    if (!queue) queue = std::make_shared<CompletionQueue>();
    return queue;
}

// Runs every routine queued to the calling thread; true when there was one.
bool RunCompletionRoutines(CompletionQueue& queue) {
    bool ran = false;
    for (;;) {
        std::pair<CompletionRoutine, uintptr_t> next;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.routines.empty()) {
                queue.pending = false;
                return ran;
            }
            next = queue.routines.front();
            queue.routines.pop_front();
        }
        next.first(next.second);
        ran = true;
    }
}

} // namespace

bool QueueCompletionRoutine(std::thread::id thread, CompletionRoutine routine, uintptr_t data) {
    if (routine == nullptr) return false;
    std::shared_ptr<CompletionQueue> queue = QueueOf(thread);
    std::lock_guard lock(queue->mutex);
    queue->routines.emplace_back(routine, data);
    queue->pending = true;
    // The waiter checks pending under its semaphore's mutex: notifying under it loses no wake-up. The
    // waiter clears waitingOn under queue->mutex (held here) before it leaves, so the pointers hold.
    if (queue->waitingOn != nullptr) {
        std::lock_guard wake(*queue->waitingMutex);
        queue->waitingOn->notify_all();
    }
    return true;
}

uint32_t Mutex::Wait(uint32_t timeoutMs) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    if (owner_ == self) {
        ++depth_;
        return kWaitObject0;
    }
    if (!WaitUntil(released_, lock, timeoutMs, [&] { return depth_ == 0; })) return kWaitTimeout;
    owner_ = self;
    depth_ = 1;
    return kWaitObject0;
}

bool Mutex::Release() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) {
        SetLastError(kErrorNotOwner);
        return false;
    }
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        // Notified under the lock: a woken waiter may destroy the mutex as soon as it owns it.
        released_.notify_one();
        NotifyWatchers();
    }
    return true;
}

std::unique_ptr<Mutex> CreateMutex() {
    auto mutex = std::unique_ptr<Mutex>(new (std::nothrow) Mutex());
    if (!mutex) SetLastError(kErrorNotEnoughMemory);
    return mutex;
}

bool Semaphore::Release(int32_t releaseCount, int32_t* previousCount) {
    if (releaseCount < 1) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (releaseCount > maximum_ - count_) {
            SetLastError(kErrorTooManyPosts);
            return false;
        }
        if (previousCount != nullptr) *previousCount = count_;
        count_ += releaseCount;
        NotifyWatchers();
        // Counted before the lock goes: a waiter that takes this count, and whoever destroys the
        // semaphore after it, sees the release in flight.
        releasing_.fetch_add(1, std::memory_order_relaxed);
    }
    // Notified after the lock is let go, so that a woken waiter finds the lock free instead of
    // waking only to wait for it (on one processor each hand-over took two switches more).
    if (releaseCount == 1)
        posted_.notify_one();
    else
        posted_.notify_all();
    releasing_.fetch_sub(1, std::memory_order_release);
    return true;
}

Semaphore::~Semaphore() {
    // A waiter woken by a release may destroy the semaphore while that release still notifies.
    while (releasing_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (abandoned_) return kWaitAbandoned0;
    if (!WaitUntil(posted_, lock, timeoutMs, [&] { return count_ > 0; })) return kWaitTimeout;
    --count_;
    return kWaitObject0;
}

uint32_t Semaphore::WaitAlertable(uint32_t timeoutMs) {
    std::shared_ptr<CompletionQueue> queue = QueueOf(std::this_thread::get_id());
    if (RunCompletionRoutines(*queue)) return kWaitIoCompletion;
    {
        std::lock_guard registering(queue->mutex);
        queue->waitingMutex = &mutex_;
        queue->waitingOn = &posted_;
    }
    uint32_t result = kWaitObject0;
    {
        std::unique_lock lock(mutex_);
        if (abandoned_) {
            result = kWaitAbandoned0;
        } else if (!WaitUntil(posted_, lock, timeoutMs, [&] { return count_ > 0 || queue->pending; })) {
            result = kWaitTimeout;
        } else if (count_ > 0) {
            --count_;
        } else {
            result = kWaitIoCompletion;
        }
    }
    {
        std::lock_guard leaving(queue->mutex);
        queue->waitingMutex = nullptr;
        queue->waitingOn = nullptr;
    }
    if (result == kWaitIoCompletion) RunCompletionRoutines(*queue);
    return result;
}

void Semaphore::AbandonForTesting() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    posted_.notify_all();
    NotifyWatchers();
}

std::unique_ptr<Semaphore> CreateSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    auto semaphore = std::unique_ptr<Semaphore>(new (std::nothrow) Semaphore(initialCount, maximumCount));
    if (!semaphore) SetLastError(kErrorNotEnoughMemory);
    return semaphore;
}

uint32_t SleepEx(uint32_t timeoutMs, bool alertable) {
    Semaphore never(0, 1); // nobody releases it: only the time or a completion routine ends the wait
    if (!alertable) {
        never.Wait(timeoutMs);
        return 0;
    }
    return never.WaitAlertable(timeoutMs) == kWaitIoCompletion ? kWaitIoCompletion : 0;
}

int32_t InterlockedExchange(int32_t* target, int32_t value) noexcept {
    return std::atomic_ref<int32_t>(*target).exchange(value, std::memory_order_seq_cst);
}

} // namespace win32
