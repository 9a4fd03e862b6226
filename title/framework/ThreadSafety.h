// The lock interfaces of framework objects: shared reading, writing and the exclusive transaction
// bracket, each handing out tokens; the internal interface that switches locking off while an object
// dies; and the side adapters that let one class give the three interfaces different bodies.
#pragma once

#include <cstdint>

namespace Lumaret {

// A lock token: 0 means "not locked" (the caller holds nothing and must skip the guarded work); any
// other value is opaque and goes back unchanged to Unlock of the same interface. Every lock is
// recursive per thread: a holder may lock again and unlocks once per granted token.
using LockToken = uint32_t;

class ThreadSafetyRead {
public:
    // Waits until the lock is held.
    virtual LockToken Lock() = 0;
    // Takes the lock only when that needs no waiting; 0 otherwise.
    virtual LockToken TryLock() = 0;
    // Gives up what the token stands for; true when something was released.
    virtual bool Unlock(LockToken token) = 0;
    virtual ~ThreadSafetyRead() = default;
};

class ThreadSafetyWrite {
public:
    virtual LockToken Lock() = 0;
    virtual LockToken TryLock() = 0;
    virtual bool Unlock(LockToken token) = 0;
    virtual ~ThreadSafetyWrite() = default;
};

class ThreadSafetyExclusive {
public:
    virtual LockToken Lock() = 0;
    virtual LockToken TryLock() = 0;
    virtual bool Unlock(LockToken token) = 0;
    virtual ~ThreadSafetyExclusive() = default;
};

// How all code reaches an object's locks.
class ThreadSafety : public virtual ThreadSafetyRead, public virtual ThreadSafetyWrite {};

namespace Implementation {

class ThreadSafetyInternal : public virtual Lumaret::ThreadSafety {
public:
    // From now on every Lock and TryLock of the object answers 0; Unlock still gives back what was
    // granted before. Called once per object; a second call is an internal error.
    virtual void DisableLocking() = 0;
    // Called just before the object's destroy codes run; nothing by default.
    virtual void PrepareDisableLocking() {}
};

// Adapters that give ThreadSafetyRead, ThreadSafetyWrite and ThreadSafetyExclusive their own bodies
// in one class, where a plain override of Lock would serve all three at once. A class derives the
// sides it implements and overrides the renamed operations.
namespace LockSides {

class Read : public virtual Lumaret::ThreadSafetyRead {
public:
    LockToken Lock() override { return LockRead(); }
    LockToken TryLock() override { return TryLockRead(); }
    bool Unlock(LockToken token) override { return UnlockRead(token); }

protected:
    virtual LockToken LockRead() = 0;
    virtual LockToken TryLockRead() = 0;
    virtual bool UnlockRead(LockToken token) = 0;
};

class Write : public virtual Lumaret::ThreadSafetyWrite {
public:
    LockToken Lock() override { return LockWrite(); }
    LockToken TryLock() override { return TryLockWrite(); }
    bool Unlock(LockToken token) override { return UnlockWrite(token); }

protected:
    virtual LockToken LockWrite() = 0;
    virtual LockToken TryLockWrite() = 0;
    virtual bool UnlockWrite(LockToken token) = 0;
};

class Exclusive : public virtual Lumaret::ThreadSafetyExclusive {
public:
    LockToken Lock() override { return LockExclusive(); }
    LockToken TryLock() override { return TryLockExclusive(); }
    bool Unlock(LockToken token) override { return UnlockExclusive(token); }

protected:
    virtual LockToken LockExclusive() = 0;
    virtual LockToken TryLockExclusive() = 0;
    virtual bool UnlockExclusive(LockToken token) = 0;
};

} // namespace LockSides

} // namespace Implementation

} // namespace Lumaret
