// Transaction safety over a lock policy: a data lock that readers and writers take, an exclusive lock
// that brackets a transaction, the depth counters that find the outermost lock of each, and the
// registries of change checks and commit observers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/Transactions.h"

namespace Lumaret::Implementation {

// An object that counts the write transactions begun on it: a holder that reads the same count twice
// knows that no write came in between (reads take no part). Any thread may ask.
class WriteCounted {
public:
    virtual uint64_t WriteTransactions() const = 0;

protected:
    ~WriteCounted() = default;
};

// Policy: MutexThreadSafe (real locks) or NotThreadSafe (for parts whose guard lies elsewhere).
// Combined with ReferenceCount in concrete classes, where it supplies the locks. Its own steps call the
// object's exclusive lock, hooks and write lock through their virtual slots.
//
// A write token carries both inner tokens (exclusive and data) in its 32 bits and is checked on
// Unlock: nothing is allocated, and a token this object did not hand out is refused.
template <class Policy>
class TransactionSafety_base : public virtual InternalTransactionSafety,
                               protected virtual Lumaret::TransactionManager,
                               private LockSides::Read,
                               private LockSides::Write,
                               private LockSides::Exclusive,
                               public WriteCounted {
public:
    TransactionSafety_base() = default;
    TransactionSafety_base(const TransactionSafety_base&) = delete;
    TransactionSafety_base& operator=(const TransactionSafety_base&) = delete;
    // Frees both registries (nothing is called); the member locks close their mutexes.
    ~TransactionSafety_base() override = default;

    // False when a member lock's mutex could not be made (its locks are all refused).
    bool HasLocks() const {
        if constexpr (requires { readWriteLock_.HasMutex(); })
            return readWriteLock_.HasMutex() && exclusiveLock_.HasMutex();
        else
            return true;
    }

    int32_t AddChangeCheck(ChangeCheck callback, void* argument) override;
    void RemoveChangeCheck(int32_t identifier) override;
    int32_t AddCommitObserver(CommitObserver callback, void* argument) override;
    void RemoveCommitObserver(int32_t identifier) override;

    // The outermost write locks taken so far (each begins a transaction).
    uint64_t WriteTransactions() const override { return writeTransactions_.load(std::memory_order_acquire); }

    // Disables both member locks.
    void DisableLocking() override;
    void PrepareDisableLocking() override {}

    // For tests: the guarded fields, read without a lock (call it while no other thread uses the object).
    struct State {
        int32_t exclusiveDepth = 0;
        int32_t writeDepth = 0;
        bool changed = false;
        int32_t lastIdentifier = 0;
        size_t changeChecks = 0;
        size_t commitObservers = 0;
    };
    State Inspect() const;

protected:
    void ResetChanges() override;
    void BeginTransaction() override;
    // Asks every check (null callbacks skipped) in registration order, all of them even after one
    // answered true; changed := changed or any answer.
    bool EndTransaction() override;
    // When changed: one nested write lock and unlock (the checks are asked once more), then every
    // observer in registration order (null callbacks skipped). Changed stays as it is.
    void NotifyCommit() override;

    // Read: the data lock's read operations.
    LockToken LockRead() override;
    LockToken TryLockRead() override;
    bool UnlockRead(LockToken token) override;
    // Write: the exclusive bracket, then the data lock; 0 (giving back what was taken) when either is
    // refused. Unlock: false, changing nothing, for a token not handed out here or with no write lock
    // held; else true when both inner unlocks were.
    LockToken LockWrite() override;
    LockToken TryLockWrite() override;
    bool UnlockWrite(LockToken token) override;
    // Exclusive: the exclusive lock's write operations, with ResetChanges at the outermost lock and
    // NotifyCommit at the outermost unlock. Unlock of 0, or with no bracket open, answers false.
    LockToken LockExclusive() override;
    LockToken TryLockExclusive() override;
    bool UnlockExclusive(LockToken token) override;

private:
    template <class Callback> struct Registration {
        int32_t identifier;
        Callback callback;
        void* argument;
    };

    LockToken AcquireWrite(bool tryOnly);
    LockToken AcquireExclusive(bool tryOnly);
    template <class Callback>
    int32_t Register(std::vector<Registration<Callback>>& registry, Callback callback, void* argument);
    template <class Callback>
    void Unregister(std::vector<Registration<Callback>>& registry, int32_t identifier);

    Policy readWriteLock_;
    Policy exclusiveLock_;
    // Touched only under the exclusive lock.
    int32_t exclusiveDepth_ = 0;
    int32_t writeDepth_ = 0;
    bool changed_ = false;
    int32_t lastIdentifier_ = 0;
    std::vector<Registration<ChangeCheck>> changeChecks_;
    std::vector<Registration<CommitObserver>> commitObservers_;
    std::atomic<uint64_t> writeTransactions_{0}; // counted as each outermost write lock is taken
};

extern template class TransactionSafety_base<MutexThreadSafe>;
extern template class TransactionSafety_base<NotThreadSafe>;

} // namespace Lumaret::Implementation
