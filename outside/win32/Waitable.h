// One wait over several objects of the kernel stand-in (mutex, semaphore, event, thread), without polling:
// the objects wake the waiters that watch them whenever they may have become signalled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace win32 {

struct WaitWatcher; // one waiting thread's wake-up record (Waitable.cpp)

// Base of every object a wait over several objects can take. An object calls NotifyWatchers while it
// holds its own state lock, after every change that may signal it; the cost is one atomic load while
// nobody watches.
class Waitable {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable() = default;

    // Takes the object's signal when it is signalled now, never waiting: a semaphore count, a set
    // auto-reset event's state (a manual-reset one stays set), ownership of a mutex (released as after
    // its own wait), nothing of a thread that has ended. kWaitObject0, kWaitAbandoned0 for an object
    // that can no longer be signalled normally, else kWaitTimeout (Threads.h). Called without the
    // watcher lock held.
    virtual uint32_t TryTake() = 0;

protected:
    void NotifyWatchers();

private:
    friend uint32_t WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs);
    void Watch(WaitWatcher* watcher);
    void Unwatch(WaitWatcher* watcher);

    std::mutex watchersMutex_; // taken after the object's own state lock, before a watcher's lock
    std::vector<WaitWatcher*> watchers_;
    std::atomic<int32_t> watcherCount_{0};
};

// Waits up to timeoutMs (kInfinite: no limit) until either object is signalled, and takes the signal
// of the one that ends the wait; when both are, the first. kWaitObject0 (first) or kWaitObject0 + 1
// (second), kWaitAbandoned0 + 0 or + 1 for an abandoned object, kWaitTimeout. Both objects must live
// until the call returns. Unlike the single-object event wait, a stop request of the calling thread
// (TerminateThread) does not cut this wait short.
uint32_t WaitForEither(Waitable& first, Waitable& second, uint32_t timeoutMs);

// The same over count objects (none null): kWaitObject0 + the index of the object that ends the wait
// (the lowest when several are signalled), kWaitAbandoned0 + that index, or kWaitTimeout.
uint32_t WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs);

} // namespace win32
