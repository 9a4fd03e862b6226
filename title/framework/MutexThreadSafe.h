// Locks over one recursive Morlane mutex: readers and writers share it and exclude each other.
#pragma once

#include <atomic>

#include "outside/morlane/Morlane.h"
#include "title/framework/ThreadSafety.h"

namespace Lumaret::Implementation {

class MutexThreadSafe : public virtual ThreadSafetyInternal {
public:
    // The token of every granted lock.
    static constexpr LockToken kGranted = 2;

    // Creates the mutex; when that fails every lock is refused (token 0) for the object's life.
    MutexThreadSafe();
    MutexThreadSafe(const MutexThreadSafe&) = delete;
    MutexThreadSafe& operator=(const MutexThreadSafe&) = delete;
    ~MutexThreadSafe() override;

    // Read and write alike (one body serves both interfaces): kGranted, or 0 when locking is
    // disabled or there is no mutex. Lock waits as long as needed; TryLock never waits.
    LockToken Lock() override;
    LockToken TryLock() override;
    // Releases one level for kGranted, also after DisableLocking (a lock taken before can still be
    // given back); true when the calling thread held a level. False, releasing nothing, for any other
    // token.
    bool Unlock(LockToken token) override;

    void DisableLocking() override;
    void PrepareDisableLocking() override {}
    // False when the mutex could not be made (every lock is refused).
    bool HasMutex() const { return mutex_ != 0; }

private:
    bool Refused() const { return mutex_ == 0 || lockingDisabled_.load(std::memory_order_acquire); }

    const morlane::SysHandle mutex_;
    std::atomic<bool> lockingDisabled_{false};
};

} // namespace Lumaret::Implementation
