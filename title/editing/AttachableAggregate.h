// The attachable locking aggregate: an editing state's locks go to the transaction safety of the
// layout it edits, or to a lock of its own while it edits none, and move safely from one to the other
// while other threads wait for them. Its transaction notifications are relayed from the attached lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ThreadSafety.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/Transactions.h"

namespace Lumaret::Implementation {

// Called by AttachWith before and after the hand-over ends.
using AttachCallback = void (*)(void* user);

template <class Target, class Default>
class AttachableAggregate : public virtual Target,
                            public virtual ThreadSafetyInternal,
                            private LockSides::Read,
                            private LockSides::Write,
                            private LockSides::Exclusive {
public:
    AttachableAggregate();
    AttachableAggregate(const AttachableAggregate&) = delete;
    AttachableAggregate& operator=(const AttachableAggregate&) = delete;
    ~AttachableAggregate() override = default;

    // Called with the new and the old target whenever the target changes (and for the same target
    // attached again); nothing here.
    virtual void OnAttached(Target* newTarget, Target* oldTarget);
    // AttachWith with callbacks that do nothing.
    virtual bool Attach(Target* newTarget);
    // Forwards to the new target (null: the default lock). Waits until no thread is inside the old
    // target any more; a thread that waited for the old target meanwhile ends up on the new one. False
    // when a lock it needs is not granted.
    bool AttachWith(Target* newTarget, AttachCallback before, AttachCallback after, void* user);

    // Every lock is refused from now on; the relays leave the target.
    void DisableLocking() override;
    void PrepareDisableLocking() override {}

    // For tests: the current target.
    Target* CurrentTarget() const { return target_.load(); }
    Default& DefaultLock() { return defaultLock_; }

protected:
    LockToken LockRead() override { return Forward(kRead, false); }
    LockToken TryLockRead() override { return Forward(kRead, true); }
    bool UnlockRead(LockToken token) override { return GiveBack(kRead, token); }
    LockToken LockWrite() override { return Forward(kWrite, false); }
    LockToken TryLockWrite() override { return Forward(kWrite, true); }
    bool UnlockWrite(LockToken token) override { return GiveBack(kWrite, token); }
    LockToken LockExclusive() override { return Forward(kExclusive, false); }
    LockToken TryLockExclusive() override { return Forward(kExclusive, true); }
    bool UnlockExclusive(LockToken token) override { return GiveBack(kExclusive, token); }

private:
    enum Side : uint8_t { kRead, kWrite, kExclusive };

    // A lock held on a target: the token handed out is its slot number and generation, checked on
    // Unlock (a foreign or stale token gives back nothing).
    struct Held {
        Target* target = nullptr;
        LockToken token = 0;
        Side side = kRead;
        uint32_t generation = 0;
        bool used = false;
    };

    static LockToken TakeOn(Target* target, Side side, bool tryOnly);
    static bool GiveBackOn(Target* target, Side side, LockToken token);
    LockToken Forward(Side side, bool tryOnly);
    bool GiveBack(Side side, LockToken token);
    LockToken Record(Target* target, Side side, LockToken token);

    std::atomic<bool> disabled_{false};
    std::atomic<bool> switching_{false};
    std::atomic<Target*> target_{nullptr};
    std::atomic<uint32_t> epoch_{0};                            // hand-overs so far
    std::atomic<Target*> epochTargets_[2] = {nullptr, nullptr}; // the target of an even and an odd epoch
    std::atomic<int32_t> inFlight_[2] = {0, 0};                 // forwarding threads of each
    Default defaultLock_;
    std::mutex heldMutex_; // guards held_
    std::vector<Held> held_;
};

// The editing state's aggregate: forwarding and hand-over, the exclusive lock, and the change checks
// and commit observers registered with it, relayed from whatever target it is attached to.
class AttachableAggregateTransactionSafety
    : public AttachableAggregate<Lumaret::TransactionSafety, TransactionSafety_base<MutexThreadSafe>> {
public:
    AttachableAggregateTransactionSafety() = default;
    ~AttachableAggregateTransactionSafety() override;

    int32_t AddChangeCheck(ChangeCheck callback, void* user) override;
    void RemoveChangeCheck(int32_t id) override;
    int32_t AddCommitObserver(CommitObserver callback, void* user) override;
    void RemoveCommitObserver(int32_t id) override;

    void OnAttached(Lumaret::TransactionSafety* newTarget, Lumaret::TransactionSafety* oldTarget) override;
    virtual void AttachRelays(Lumaret::TransactionSafety* target);
    virtual void DetachRelays(Lumaret::TransactionSafety* target);

private:
    template <class Callback> struct Entry {
        int32_t id;
        Callback callback;
        void* user;
    };

    // Under the aggregate's write lock: the entry with the next id of the shared sequence (0 when the
    // lock is refused); the first entry of the id removed, the order of the rest kept.
    template <class Callback>
    int32_t Register(std::vector<Entry<Callback>>& entries, Callback callback, void* user);
    template <class Callback> void Unregister(std::vector<Entry<Callback>>& entries, int32_t id);

    static bool ChangeCheckRelay(void* aggregate);
    static void CommitRelay(void* aggregate);

    std::vector<Entry<ChangeCheck>> changeChecks_;
    std::vector<Entry<CommitObserver>> commitObservers_;
    int32_t lastId_ = 0;
    int32_t changeCheckRegistration_ = 0;
    int32_t commitRegistration_ = 0;
};

extern template class AttachableAggregate<Lumaret::TransactionSafety,
                                          TransactionSafety_base<MutexThreadSafe>>;

} // namespace Lumaret::Implementation
