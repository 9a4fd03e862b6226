// Scoped locks: small stack objects that hold an object's read or write lock around a piece of
// guarded work and give it back once, early (Release) or at the end of the scope.
#pragma once

#include "title/framework/ThreadSafety.h"
#include "title/framework/Transactions.h"

namespace Lumaret::Implementation {

class CommonLock {
public:
    CommonLock(const CommonLock&) = delete;
    CommonLock& operator=(const CommonLock&) = delete;

    // Gives the lock up before the end of the scope; afterwards the lock holds nothing.
    virtual void Release() = 0;
    // Releases nothing itself: each kind gives back its own lock.
    virtual ~CommonLock() = default;

    // Whether the guarded work may proceed: a target and a granted token.
    bool IsLocked() const { return target_ != nullptr && token_ != 0; }

protected:
    explicit CommonLock(Lumaret::ThreadSafety* target) : target_(target) {}

    Lumaret::ThreadSafety* target_; // may be null: nothing is held then
    LockToken token_ = 0;
};

// Holds the target's read lock (ThreadSafetyRead).
class ReadLock : public CommonLock {
public:
    explicit ReadLock(Lumaret::ThreadSafety* target);
    ~ReadLock() override;
    void Release() override;
};

// Holds the target's write lock (ThreadSafetyWrite).
class WriteLock : public CommonLock {
public:
    explicit WriteLock(Lumaret::ThreadSafety* target);
    ~WriteLock() override;
    void Release() override;
};

// Holds the target's exclusive transaction lock (ThreadSafetyExclusive).
class TransactionLock : public CommonLock {
public:
    explicit TransactionLock(Lumaret::TransactionSafety* target);
    ~TransactionLock() override;
    void Release() override;

private:
    Lumaret::ThreadSafetyExclusive* const exclusive_;
};

} // namespace Lumaret::Implementation
