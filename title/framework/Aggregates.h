// Aggregated objects: parts of a larger owner that borrow the owner's count and lock. A part keeps a
// count of its own and mirrors every further reference onto its owner, and forwards every lock to the
// owner's, so that a part and its owner live and lock as one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"

namespace Lumaret::Implementation {

// The count of a part. The first reference belongs to whoever made the part; every further AddRef
// adds one to the part and one to the owner, every Release that leaves the part referenced takes one
// from both, and the Release that brings the part to 0 ends the part without touching the owner.
// The lock interfaces stay abstract: a concrete part adds AggregateThreadSafe beside this one.
class AggregateReferenceCount : public ReferenceCount {
public:
    // name: static text naming the owning kind of object, kept as a pointer. owner may be null.
    AggregateReferenceCount(Lumaret::ReferenceCount* owner, const char* name)
        : ReferenceCount(name), owner_(owner) {}
    // Never releases anything of the owner.
    ~AggregateReferenceCount() override = default;

    // The owner's new count, or the part's without an owner.
    int32_t AddRef() override;
    // False when this call ended the part; else the owner's answer, or true without an owner.
    bool Release() override;
    // The owner's count; 0 without an owner.
    int32_t GetReferenceCount() override;

    Lumaret::ReferenceCount* Owner() const { return owner_; }

private:
    Lumaret::ReferenceCount* const owner_;
};

// The locks of a part: every lock is the owner's lock of the same face, so locks taken on a part are
// its owner's. Without an owner the part locks through a Fallback of its own. While the part ends
// (PrepareDisableLocking) every lock succeeds at once with token 1 and nothing is locked; once it has
// ended (DisableLocking) any lock or unlock is an internal error answering 0 or false.
// Owner: the interface locks are forwarded to; Internal: the internal interface the part implements.
template <class Owner, class Internal, class Fallback>
class AggregateSafety : public virtual Internal, private LockSides::Read, private LockSides::Write {
public:
    static constexpr LockToken kBypassToken = 1;

    explicit AggregateSafety(Owner* owner);
    AggregateSafety(const AggregateSafety&) = delete;
    AggregateSafety& operator=(const AggregateSafety&) = delete;
    // Deletes the part's own fallback; leaves the owner alone.
    ~AggregateSafety() override;

    // Called after the destroy codes: the bypass must already be set; marks the part detached.
    void DisableLocking() override;
    // Called before the destroy codes: sets the bypass (a second time is an internal error).
    void PrepareDisableLocking() override;

    // For tests: the state flags.
    bool Bypassed() const { return bypass_.load(std::memory_order_acquire); }
    bool Detached() const { return detached_.load(std::memory_order_acquire); }

protected:
    LockToken LockRead() override { return Acquire<Lumaret::ThreadSafetyRead>(false); }
    LockToken TryLockRead() override { return Acquire<Lumaret::ThreadSafetyRead>(true); }
    bool UnlockRead(LockToken token) override { return Give<Lumaret::ThreadSafetyRead>(token); }
    LockToken LockWrite() override { return Acquire<Lumaret::ThreadSafetyWrite>(false); }
    LockToken TryLockWrite() override { return Acquire<Lumaret::ThreadSafetyWrite>(true); }
    bool UnlockWrite(LockToken token) override { return Give<Lumaret::ThreadSafetyWrite>(token); }

    // Lock or try-lock of one face: the checks, the owner's lock, and giving a token straight back
    // when the part was detached meanwhile.
    template <class Face> LockToken Acquire(bool tryOnly);
    template <class Face> bool Give(LockToken token);
    Owner* Attached() const { return attached_; }

private:
    bool Usable() const;

    std::atomic<bool> bypass_{false};
    std::atomic<bool> detached_{false};
    std::unique_ptr<Fallback> fallback_;
    Owner* const attached_;
};

extern template class AggregateSafety<Lumaret::ThreadSafety, ThreadSafetyInternal, NotThreadSafe>;
extern template class AggregateSafety<Lumaret::TransactionSafety, InternalTransactionSafety,
                                      TransactionSafety_base<NotThreadSafe>>;

// The locks of a part over its owner's read and write locks.
class AggregateThreadSafe
    : public AggregateSafety<Lumaret::ThreadSafety, ThreadSafetyInternal, NotThreadSafe> {
public:
    using AggregateSafety::AggregateSafety;
};

// The locks of a part over its owner's transaction safety: also the exclusive lock, and change checks
// and commit observers registered with the owner (also after the bypass), so that a write lock taken
// on the part opens, ends and commits a transaction of the owner. Without an owner the part has a
// non-locking transaction safety of its own.
class AggregateTransactionSafety
    : public AggregateSafety<Lumaret::TransactionSafety, InternalTransactionSafety,
                             TransactionSafety_base<NotThreadSafe>>,
      private LockSides::Exclusive {
public:
    using AggregateSafety::AggregateSafety;

    int32_t AddChangeCheck(ChangeCheck callback, void* argument) override;
    void RemoveChangeCheck(int32_t identifier) override;
    int32_t AddCommitObserver(CommitObserver callback, void* argument) override;
    void RemoveCommitObserver(int32_t identifier) override;

protected:
    LockToken LockExclusive() override { return Acquire<Lumaret::ThreadSafetyExclusive>(false); }
    LockToken TryLockExclusive() override { return Acquire<Lumaret::ThreadSafetyExclusive>(true); }
    bool UnlockExclusive(LockToken token) override { return Give<Lumaret::ThreadSafetyExclusive>(token); }
};

} // namespace Lumaret::Implementation
