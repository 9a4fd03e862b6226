// Synchronisation stand-ins: mutex, semaphore, critical section, interlocked exchange.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "outside/win32/Waitable.h"

namespace win32 {

// Answer of an alertable wait that ended because completion routines queued to the waiting thread
// ran (the wait itself was not satisfied).
inline constexpr uint32_t kWaitIoCompletion = 0x000000C0u;

// A completion routine queued to a thread; it runs on that thread, inside its next alertable wait.
using CompletionRoutine = void (*)(uintptr_t data);

// Queues routine(data) to the thread: it runs, in queue order with the others, when that thread next
// waits alertably (at once when it is waiting now). Thread-safe. False for a null routine.
bool QueueCompletionRoutine(std::thread::id thread, CompletionRoutine routine, uintptr_t data);

// Sleeps up to timeoutMs (kInfinite: no limit). With alertable set, completion routines queued to the
// calling thread (before or during the sleep) run on it and end the sleep early: the answer is then
// kWaitIoCompletion, else 0.
uint32_t SleepEx(uint32_t timeoutMs, bool alertable);

// An unnamed mutex: recursive for its owning thread and owner-checked on release. Wait results
// are those of Threads.h (kWaitObject0, kWaitTimeout). A mutex left held by a thread that ended
// is not reported as abandoned; it simply stays held. WaitForEither (Waitable.h) takes it as well.
class Mutex : public Waitable {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits up to timeoutMs (kInfinite: no limit) for ownership; the owner gets it again at once,
    // one level deeper.
    uint32_t Wait(uint32_t timeoutMs);
    // Gives up one level of ownership. False, with the last error kErrorNotOwner, when the
    // calling thread does not own the mutex.
    bool Release();
    // Wait(0).
    uint32_t TryTake() override { return Wait(0); }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_; // no thread when free
    uint32_t depth_ = 0;    // levels of ownership held by owner_
};

// Creates a mutex nobody owns; null with the last error kErrorNotEnoughMemory when it cannot.
std::unique_ptr<Mutex> CreateMutex();

// An unnamed counting semaphore with a maximum count; WaitForEither (Waitable.h) takes it as well.
class Semaphore : public Waitable {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount) : count_(initialCount), maximum_(maximumCount) {}
    // Waits until no Release is still notifying (a waiter it woke may destroy the semaphore at once).
    ~Semaphore() override;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds releaseCount. Fails, changing nothing, with the last error kErrorTooManyPosts when the
    // count would pass the maximum, or kErrorInvalidParameter for a count below 1. previousCount
    // (may be null) receives the count before the call on success.
    bool Release(int32_t releaseCount, int32_t* previousCount);
    // Waits up to timeoutMs (kInfinite: no limit) for a count above 0 and takes one.
    uint32_t Wait(uint32_t timeoutMs);
    // The same wait, alertable: when completion routines are queued to the calling thread (before or
    // during the wait) they all run on it and the answer is kWaitIoCompletion, without taking a count.
    uint32_t WaitAlertable(uint32_t timeoutMs);
    // Wait(0).
    uint32_t TryTake() override { return Wait(0); }

    // For tests of callers' failure paths: every later wait answers kWaitAbandoned0 at once, as a
    // wait on an object whose owner ended without releasing it would.
    void AbandonForTesting();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    int32_t count_;
    const int32_t maximum_;
    bool abandoned_ = false;
    std::atomic<int32_t> releasing_{0}; // Release calls between their count and their notification
};

// Creates a semaphore. Null with the last error kErrorInvalidParameter when the maximum is below
// 1 or the initial count is outside 0..maximum, kErrorNotEnoughMemory when it cannot be made.
std::unique_ptr<Semaphore> CreateSemaphore(int32_t initialCount, int32_t maximumCount);

// A critical section: recursive for its owning thread. Leaving it from a thread that does not own
// it is a caller error, as with the OS.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() {
        mutex_.lock();
        Own();
    }
    bool TryEnter() {
        if (!mutex_.try_lock()) return false;
        Own();
        return true;
    }
    void Leave() {
        if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    // Whether the calling thread holds the section (for checks of a locking rule). The owner is only
    // ever compared with the calling thread, which sees its own last store in program order: relaxed
    // access is enough (the mutex orders everything the section guards).
    bool HeldByCallingThread() const {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    void Own() {
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        ++depth_;
    }

    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int32_t depth_ = 0; // entries of the owner; changed only while the mutex is held
};

// Atomically stores value into *target and answers the old value; a full memory barrier. The
// target must be 4-byte aligned and every concurrent access to it must go through this
// stand-in's interlocked calls.
int32_t InterlockedExchange(int32_t* target, int32_t value) noexcept;

} // namespace win32
