// Locks that lock nothing, for objects whose real guard lies elsewhere: every lock is granted at once
// until locking is disabled, and no operation waits or excludes another.
#pragma once

#include <atomic>

#include "title/framework/ThreadSafety.h"

namespace Lumaret::Implementation {

class NotThreadSafe : public virtual ThreadSafetyInternal, private LockSides::Read, private LockSides::Write {
public:
    static constexpr LockToken kReadGranted = 1;
    static constexpr LockToken kWriteGranted = 2;

    NotThreadSafe() = default;
    NotThreadSafe(const NotThreadSafe&) = delete;
    NotThreadSafe& operator=(const NotThreadSafe&) = delete;
    ~NotThreadSafe() override = default;

    // A second call is an internal error; the object stays disabled.
    void DisableLocking() override;
    void PrepareDisableLocking() override {}

protected:
    // kReadGranted or kWriteGranted while locking is enabled, 0 after; Unlock answers true for any token.
    LockToken LockRead() override;
    LockToken TryLockRead() override;
    bool UnlockRead(LockToken token) override;
    LockToken LockWrite() override;
    LockToken TryLockWrite() override;
    bool UnlockWrite(LockToken token) override;

private:
    std::atomic<bool> lockingDisabled_{false};
};

} // namespace Lumaret::Implementation
