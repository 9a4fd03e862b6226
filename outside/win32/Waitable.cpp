// The two-object wait: the waiter registers with both objects, tries each, and sleeps until one of them
// reports a change; a change between its try and its sleep is never lost, since the try comes after the
// waiter read its wake-up generation.
#include "outside/win32/Waitable.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "outside/win32/Clock.h"
#include "outside/win32/Threads.h"

namespace win32 {

struct WaitWatcher {
    std::mutex mutex;
    std::condition_variable woken;
    uint64_t generation = 0; // raised by every notification

    void Notify() {
        std::lock_guard lock(mutex);
        ++generation;
        woken.notify_one();
    }
};

void Waitable::NotifyWatchers() {
    // A watcher registers (under watchersMutex_) before it tries the object under the object's state
    // lock, and the caller holds that lock now: a watcher this load misses has yet to try the object.
    if (watcherCount_.load(std::memory_order_acquire) == 0) return;
    std::lock_guard lock(watchersMutex_);
    for (WaitWatcher* watcher : watchers_) watcher->Notify();
}

void Waitable::Watch(WaitWatcher* watcher) {
    std::lock_guard lock(watchersMutex_);
    watchers_.push_back(watcher);
    watcherCount_.fetch_add(1, std::memory_order_acq_rel);
}

void Waitable::Unwatch(WaitWatcher* watcher) {
    std::lock_guard lock(watchersMutex_);
    const auto found = std::find(watchers_.begin(), watchers_.end(), watcher);
    if (found != watchers_.end()) {
        watchers_.erase(found);
        watcherCount_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

uint32_t WaitForEither(Waitable& first, Waitable& second, uint32_t timeoutMs) {
    Waitable* const objects[] = {&first, &second};
    return WaitForAny(objects, 2, timeoutMs);
}

uint32_t WaitForAny(Waitable* const* objects, size_t count, uint32_t timeoutMs) {
    WaitWatcher watcher;
    for (size_t i = 0; i < count; ++i) objects[i]->Watch(&watcher);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t result = kWaitTimeout;
    for (bool signalled = false; !signalled;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(watcher.mutex);
            seen = watcher.generation;
        }
        for (size_t i = 0; i < count && !signalled; ++i) {
            const uint32_t taken = objects[i]->TryTake();
            if (taken != kWaitTimeout) {
                result = taken + uint32_t(i);
                signalled = true;
            }
        }
        if (signalled) break;
        if (ElapseTimedWait(timeoutMs)) break; // a test's clock: the time-out passes at once
        std::unique_lock lock(watcher.mutex);
        const auto changed = [&] { return watcher.generation != seen; };
        if (timeoutMs == kInfinite) {
            watcher.woken.wait(lock, changed);
        } else if (!watcher.woken.wait_until(lock, deadline, changed)) {
            break; // timed out with none signalled
        }
    }
    // Unwatching takes each object's watcher lock, so no notification still runs on this watcher.
    for (size_t i = 0; i < count; ++i) objects[i]->Unwatch(&watcher);
    return result;
}

} // namespace win32
