// Synchronisation objects of the Windows kernel stand-in over the standard library.
#include "outside/win32/Sync.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"

#include <atomic>
#include <chrono>
#include <new>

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

} // namespace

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
    std::lock_guard lock(mutex_);
    if (releaseCount > maximum_ - count_) {
        SetLastError(kErrorTooManyPosts);
        return false;
    }
    if (previousCount != nullptr) *previousCount = count_;
    count_ += releaseCount;
    // Notified under the lock: a woken waiter may destroy the semaphore at once.
    if (releaseCount == 1)
        posted_.notify_one();
    else
        posted_.notify_all();
    return true;
}

uint32_t Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!WaitUntil(posted_, lock, timeoutMs, [&] { return count_ > 0; })) return kWaitTimeout;
    --count_;
    return kWaitObject0;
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

int32_t InterlockedExchange(int32_t* target, int32_t value) noexcept {
    return std::atomic_ref<int32_t>(*target).exchange(value, std::memory_order_seq_cst);
}

} // namespace win32
