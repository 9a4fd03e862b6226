// Aggregated objects: parts of a larger owner that borrow the owner's count and lock. A part keeps a
// count of its own and mirrors every further reference onto its owner, and forwards every lock to the
// owner's, so that a part and its owner live and lock as one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"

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

// The locks of a part: every read and write lock is the owner's lock of the same face, so locks taken
// on a part are its owner's. Without an owner the part locks through a NotThreadSafe of its own.
// While the part ends (PrepareDisableLocking) every lock succeeds at once with token 1 and nothing is
// locked; once it has ended (DisableLocking) any lock or unlock is an internal error answering 0 or
// false.
class AggregateThreadSafe : public virtual ThreadSafetyInternal,
                            private LockSides::Read,
                            private LockSides::Write {
public:
    static constexpr LockToken kBypassToken = 1;

    explicit AggregateThreadSafe(Lumaret::ThreadSafety* owner);
    AggregateThreadSafe(const AggregateThreadSafe&) = delete;
    AggregateThreadSafe& operator=(const AggregateThreadSafe&) = delete;
    // Deletes the part's own NotThreadSafe; leaves the owner alone.
    ~AggregateThreadSafe() override;

    // Called after the destroy codes: the bypass must already be set; marks the part detached.
    void DisableLocking() override;
    // Called before the destroy codes: sets the bypass (a second time is an internal error).
    void PrepareDisableLocking() override;

    // For tests: the state flags.
    bool Bypassed() const { return bypass_.load(std::memory_order_acquire); }
    bool Detached() const { return detached_.load(std::memory_order_acquire); }

protected:
    LockToken LockRead() override;
    LockToken TryLockRead() override;
    bool UnlockRead(LockToken token) override;
    LockToken LockWrite() override;
    LockToken TryLockWrite() override;
    bool UnlockWrite(LockToken token) override;

private:
    // Lock or try-lock of one face: the checks, the owner's lock, and giving a token straight back
    // when the part was detached meanwhile.
    template <class Face> LockToken Acquire(bool tryOnly);
    template <class Face> bool Give(LockToken token);
    bool Usable() const;

    std::atomic<bool> bypass_{false};
    std::atomic<bool> detached_{false};
    std::unique_ptr<NotThreadSafe> fallback_;
    Lumaret::ThreadSafety* const attached_;
};

} // namespace Lumaret::Implementation
