// Transaction safety's lock, hook and registry rules, instantiated for both lock policies.
#include "title/framework/TransactionSafety.h"

#include <algorithm>
#include <new>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// A write token: a tag in the upper half, the exclusive token in bits 8 to 15, the data token in
// bits 0 to 7. The policies' tokens are 1 and 2; one that does not fit a byte is refused.
constexpr LockToken kWriteTokenTag = 0x57540000u;
constexpr LockToken kWriteTokenTagMask = 0xFFFF0000u;
constexpr LockToken kInnerTokenMask = 0xFFu;

LockToken EncodeWriteToken(LockToken exclusive, LockToken data) {
    if (exclusive == 0 || data == 0 || exclusive > kInnerTokenMask || data > kInnerTokenMask) return 0;
    return kWriteTokenTag | exclusive << 8 | data;
}

bool DecodeWriteToken(LockToken token, LockToken& exclusive, LockToken& data) {
    if ((token & kWriteTokenTagMask) != kWriteTokenTag) return false;
    exclusive = token >> 8 & kInnerTokenMask;
    data = token & kInnerTokenMask;
    return exclusive != 0 && data != 0;
}

} // namespace

template <class Policy> LockToken TransactionSafety_base<Policy>::LockRead() {
    return static_cast<Lumaret::ThreadSafetyRead&>(readWriteLock_).Lock();
}

template <class Policy> LockToken TransactionSafety_base<Policy>::TryLockRead() {
    return static_cast<Lumaret::ThreadSafetyRead&>(readWriteLock_).TryLock();
}

template <class Policy> bool TransactionSafety_base<Policy>::UnlockRead(LockToken token) {
    return static_cast<Lumaret::ThreadSafetyRead&>(readWriteLock_).Unlock(token);
}

template <class Policy> LockToken TransactionSafety_base<Policy>::AcquireExclusive(bool tryOnly) {
    auto& lock = static_cast<Lumaret::ThreadSafetyWrite&>(exclusiveLock_);
    const LockToken token = tryOnly ? lock.TryLock() : lock.Lock();
    if (token == 0) return 0;
    if (++exclusiveDepth_ == 1) ResetChanges();
    return token;
}

template <class Policy> LockToken TransactionSafety_base<Policy>::LockExclusive() {
    return AcquireExclusive(false);
}

template <class Policy> LockToken TransactionSafety_base<Policy>::TryLockExclusive() {
    return AcquireExclusive(true);
}

template <class Policy> bool TransactionSafety_base<Policy>::UnlockExclusive(LockToken token) {
    if (token == 0 || exclusiveDepth_ < 1) return false;
    if (--exclusiveDepth_ == 0) {
        // Reads 1 while the commit runs, so that its nested locks do not commit again.
        exclusiveDepth_ = 1;
        NotifyCommit();
        exclusiveDepth_ = 0;
    }
    return static_cast<Lumaret::ThreadSafetyWrite&>(exclusiveLock_).Unlock(token);
}

template <class Policy> LockToken TransactionSafety_base<Policy>::AcquireWrite(bool tryOnly) {
    // The object's own bracket (through its slots), then the data lock: writers always in this order.
    auto& bracket = static_cast<Lumaret::ThreadSafetyExclusive&>(*this);
    const LockToken exclusive = tryOnly ? bracket.TryLock() : bracket.Lock();
    if (exclusive == 0) return 0;
    auto& data = static_cast<Lumaret::ThreadSafetyWrite&>(readWriteLock_);
    const LockToken inner = tryOnly ? data.TryLock() : data.Lock();
    if (inner == 0) {
        bracket.Unlock(exclusive);
        return 0;
    }
    const LockToken token = EncodeWriteToken(exclusive, inner);
    if (token == 0) {
        data.Unlock(inner);
        bracket.Unlock(exclusive);
        return 0;
    }
    if (++writeDepth_ == 1) {
        writeTransactions_.fetch_add(1, std::memory_order_acq_rel);
        BeginTransaction();
    }
    return token;
}

template <class Policy> LockToken TransactionSafety_base<Policy>::LockWrite() {
    return AcquireWrite(false);
}

template <class Policy> LockToken TransactionSafety_base<Policy>::TryLockWrite() {
    return AcquireWrite(true);
}

template <class Policy> bool TransactionSafety_base<Policy>::UnlockWrite(LockToken token) {
    LockToken exclusive = 0;
    LockToken inner = 0;
    if (!DecodeWriteToken(token, exclusive, inner) || writeDepth_ < 1) return false;
    if (--writeDepth_ == 0) {
        // Write locks taken by the checks nest inside the ending transaction.
        writeDepth_ = 1;
        EndTransaction();
        writeDepth_ = 0;
    }
    const bool dataReleased = static_cast<Lumaret::ThreadSafetyWrite&>(readWriteLock_).Unlock(inner);
    const bool bracketReleased = static_cast<Lumaret::ThreadSafetyExclusive&>(*this).Unlock(exclusive);
    return dataReleased && bracketReleased;
}

template <class Policy> void TransactionSafety_base<Policy>::ResetChanges() {
    changed_ = false;
}

template <class Policy> void TransactionSafety_base<Policy>::BeginTransaction() {}

template <class Policy> bool TransactionSafety_base<Policy>::EndTransaction() {
    bool any = false;
    // By index: a check may add or remove registrations (through the recursive write lock).
    for (size_t i = 0; i < changeChecks_.size(); ++i) {
        const Registration<ChangeCheck> check = changeChecks_[i];
        if (check.callback != nullptr && check.callback(check.argument)) any = true;
    }
    changed_ = changed_ || any;
    return changed_;
}

template <class Policy> void TransactionSafety_base<Policy>::NotifyCommit() {
    if (!changed_) return;
    {
        // One more begin and end, so that the checks are asked once more; the commit goes on whether
        // or not the lock was granted.
        WriteLock nested(this);
    }
    for (size_t i = 0; i < commitObservers_.size(); ++i) {
        const Registration<CommitObserver> observer = commitObservers_[i];
        if (observer.callback != nullptr) observer.callback(observer.argument);
    }
}

template <class Policy>
template <class Callback>
int32_t TransactionSafety_base<Policy>::Register(std::vector<Registration<Callback>>& registry,
                                                 Callback callback, void* argument) {
    WriteLock lock(this);
    // Refused (locking disabled, no mutex): nothing added, the last identifier handed out answered. No
    // writer can be at work then: registering takes the same lock.
    if (!lock.IsLocked()) return lastIdentifier_;
    try {
        registry.push_back({lastIdentifier_ + 1, callback, argument});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return ++lastIdentifier_;
}

template <class Policy>
template <class Callback>
void TransactionSafety_base<Policy>::Unregister(std::vector<Registration<Callback>>& registry,
                                                int32_t identifier) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return;
    const auto found = std::find_if(registry.begin(), registry.end(), [identifier](const auto& entry) {
        return entry.identifier == identifier;
    });
    if (found != registry.end()) registry.erase(found);
}

template <class Policy>
int32_t TransactionSafety_base<Policy>::AddChangeCheck(ChangeCheck callback, void* argument) {
    return Register(changeChecks_, callback, argument);
}

template <class Policy> void TransactionSafety_base<Policy>::RemoveChangeCheck(int32_t identifier) {
    Unregister(changeChecks_, identifier);
}

template <class Policy>
int32_t TransactionSafety_base<Policy>::AddCommitObserver(CommitObserver callback, void* argument) {
    return Register(commitObservers_, callback, argument);
}

template <class Policy> void TransactionSafety_base<Policy>::RemoveCommitObserver(int32_t identifier) {
    Unregister(commitObservers_, identifier);
}

template <class Policy> void TransactionSafety_base<Policy>::DisableLocking() {
    static_cast<ThreadSafetyInternal&>(readWriteLock_).DisableLocking();
    static_cast<ThreadSafetyInternal&>(exclusiveLock_).DisableLocking();
}

template <class Policy>
typename TransactionSafety_base<Policy>::State TransactionSafety_base<Policy>::Inspect() const {
    return State{exclusiveDepth_, writeDepth_,          changed_,
                 lastIdentifier_, changeChecks_.size(), commitObservers_.size()};
}

template class TransactionSafety_base<MutexThreadSafe>;
template class TransactionSafety_base<NotThreadSafe>;

} // namespace Lumaret::Implementation
