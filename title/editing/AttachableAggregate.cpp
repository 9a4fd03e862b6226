// The attachable aggregate's forwarding, hand-over and relays.
#include "title/editing/AttachableAggregate.h"

#include <algorithm>
#include <new>
#include <thread>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Serialises every hand-over of the process.
MutexThreadSafe& HandOverLock() {
    static MutexThreadSafe* const lock = new MutexThreadSafe; // kept to the process's end
    return *lock;
}

constexpr uint32_t kSlotBits = 12;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

void Nothing(void*) {}

} // namespace

template <class Target, class Default> AttachableAggregate<Target, Default>::AttachableAggregate() {
    target_.store(&defaultLock_);
    epochTargets_[0].store(&defaultLock_);
}

template <class Target, class Default>
void AttachableAggregate<Target, Default>::OnAttached(Target*, Target*) {}

template <class Target, class Default> bool AttachableAggregate<Target, Default>::Attach(Target* newTarget) {
    return AttachWith(newTarget, &Nothing, &Nothing, nullptr);
}

template <class Target, class Default>
LockToken AttachableAggregate<Target, Default>::TakeOn(Target* target, Side side, bool tryOnly) {
    switch (side) {
    case kRead: {
        auto* const lock = static_cast<Lumaret::ThreadSafetyRead*>(target);
        return tryOnly ? lock->TryLock() : lock->Lock();
    }
    case kWrite: {
        auto* const lock = static_cast<Lumaret::ThreadSafetyWrite*>(target);
        return tryOnly ? lock->TryLock() : lock->Lock();
    }
    case kExclusive: {
        auto* const lock = static_cast<Lumaret::ThreadSafetyExclusive*>(target);
        return tryOnly ? lock->TryLock() : lock->Lock();
    }
    }
    return 0;
}

template <class Target, class Default>
bool AttachableAggregate<Target, Default>::GiveBackOn(Target* target, Side side, LockToken token) {
    switch (side) {
    case kRead:
        return static_cast<Lumaret::ThreadSafetyRead*>(target)->Unlock(token);
    case kWrite:
        return static_cast<Lumaret::ThreadSafetyWrite*>(target)->Unlock(token);
    case kExclusive:
        return static_cast<Lumaret::ThreadSafetyExclusive*>(target)->Unlock(token);
    }
    return false;
}

template <class Target, class Default>
LockToken AttachableAggregate<Target, Default>::Forward(Side side, bool tryOnly) {
    for (;;) {
        if (disabled_.load()) return 0;
        // The thread counts itself in the hand-over epoch whose target it reads, so that a hand-over
        // waits for every thread that may still take the old target before it returns.
        const uint32_t epoch = epoch_.load();
        std::atomic<int32_t>& inFlight = inFlight_[epoch & 1];
        inFlight.fetch_add(1);
        if (epoch_.load() != epoch) {
            inFlight.fetch_sub(1);
            continue;
        }
        // The epoch's own target: a thread of the old epoch never waits on the new target, which the
        // hand-over holds until it has waited for the old epoch's threads.
        Target* const target = epochTargets_[epoch & 1].load();
        if (target == nullptr) {
            inFlight.fetch_sub(1);
            return 0;
        }
        const LockToken token = TakeOn(target, side, tryOnly);
        if (token == 0 || disabled_.load()) {
            if (token != 0) GiveBackOn(target, side, token);
            inFlight.fetch_sub(1);
            return 0;
        }
        // A lock is kept only on the target that is current once no hand-over runs: a thread that got
        // the old target moves on to the new one.
        if (!switching_.load() && epoch_.load() == epoch) {
            const LockToken handed = Record(target, side, token);
            if (handed == 0) GiveBackOn(target, side, token);
            inFlight.fetch_sub(1);
            return handed;
        }
        GiveBackOn(target, side, token);
        inFlight.fetch_sub(1);
    }
}

template <class Target, class Default>
LockToken AttachableAggregate<Target, Default>::Record(Target* target, Side side, LockToken token) {
    std::lock_guard<std::mutex> guard(heldMutex_);
    size_t slot = 0;
    while (slot < held_.size() && held_[slot].used) ++slot;
    if (slot > kSlotMask - 1) return 0;
    try {
        if (slot == held_.size()) held_.emplace_back();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Held& record = held_[slot];
    record.target = target;
    record.token = token;
    record.side = side;
    record.used = true;
    record.generation = (record.generation + 1) & (0xFFFFFFFFu >> kSlotBits);
    if (record.generation == 0) record.generation = 1;
    return (record.generation << kSlotBits) | static_cast<uint32_t>(slot + 1);
}

template <class Target, class Default>
bool AttachableAggregate<Target, Default>::GiveBack(Side side, LockToken token) {
    Target* target = nullptr;
    LockToken inner = 0;
    {
        std::lock_guard<std::mutex> guard(heldMutex_);
        const uint32_t slotNumber = token & kSlotMask;
        if (slotNumber == 0 || slotNumber > held_.size()) return false;
        Held& record = held_[slotNumber - 1];
        if (!record.used || record.side != side || record.generation != (token >> kSlotBits)) return false;
        target = record.target;
        inner = record.token;
        record.used = false;
    }
    return GiveBackOn(target, side, inner);
}

template <class Target, class Default>
bool AttachableAggregate<Target, Default>::AttachWith(Target* newTarget, AttachCallback before,
                                                      AttachCallback after, void* user) {
    WriteLock handOver(&HandOverLock());
    if (!handOver.IsLocked()) return false;
    Target* const old = target_.load();
    if (old == nullptr) return false;
    auto* const oldWrite = static_cast<Lumaret::ThreadSafetyWrite*>(old);
    LockToken oldToken = oldWrite->Lock();
    if (oldToken == 0) return false;
    if (newTarget == nullptr) newTarget = &defaultLock_;
    if (newTarget == old) {
        OnAttached(newTarget, old);
        if (before != nullptr) before(user);
        if (after != nullptr) after(user);
        oldWrite->Unlock(oldToken);
        return true;
    }
    auto* const newWrite = static_cast<Lumaret::ThreadSafetyWrite*>(newTarget);
    const LockToken newToken = newWrite->Lock();
    if (newToken == 0) {
        oldWrite->Unlock(oldToken);
        return false;
    }
    const uint32_t oldEpoch = epoch_.load(); // only a hand-over, under the hand-over lock, moves it on
    epochTargets_[(oldEpoch + 1) & 1].store(newTarget);
    target_.store(newTarget);
    epoch_.store(oldEpoch + 1);
    OnAttached(newTarget, old);
    if (before != nullptr) before(user);
    const bool wasSwitching = switching_.exchange(true);
    oldWrite->Unlock(oldToken);
    // Threads that read the old target take it, see the switch and move on; none is left on the way
    // to it once the old epoch's count is 0.
    while (inFlight_[oldEpoch & 1].load() != 0) std::this_thread::yield();
    oldToken = oldWrite->Lock(); // waits until they have left it
    switching_.store(wasSwitching);
    if (oldToken == 0) {
        newWrite->Unlock(newToken);
        return false;
    }
    oldWrite->Unlock(oldToken);
    if (after != nullptr) after(user);
    newWrite->Unlock(newToken);
    return true;
}

template <class Target, class Default> void AttachableAggregate<Target, Default>::DisableLocking() {
    disabled_.store(true);
    OnAttached(nullptr, target_.load());
}

template class AttachableAggregate<Lumaret::TransactionSafety, TransactionSafety_base<MutexThreadSafe>>;

AttachableAggregateTransactionSafety::~AttachableAggregateTransactionSafety() {
    DetachRelays(CurrentTarget());
}

template <class Callback>
int32_t AttachableAggregateTransactionSafety::Register(std::vector<Entry<Callback>>& entries,
                                                       Callback callback, void* user) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return 0;
    try {
        entries.push_back(Entry<Callback>{lastId_ + 1, callback, user});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return ++lastId_;
}

template <class Callback>
void AttachableAggregateTransactionSafety::Unregister(std::vector<Entry<Callback>>& entries, int32_t id) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return;
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == id; });
    if (found != entries.end()) entries.erase(found);
}

int32_t AttachableAggregateTransactionSafety::AddChangeCheck(ChangeCheck callback, void* user) {
    return Register(changeChecks_, callback, user);
}

void AttachableAggregateTransactionSafety::RemoveChangeCheck(int32_t id) {
    Unregister(changeChecks_, id);
}

int32_t AttachableAggregateTransactionSafety::AddCommitObserver(CommitObserver callback, void* user) {
    return Register(commitObservers_, callback, user);
}

void AttachableAggregateTransactionSafety::RemoveCommitObserver(int32_t id) {
    Unregister(commitObservers_, id);
}

void AttachableAggregateTransactionSafety::OnAttached(Lumaret::TransactionSafety* newTarget,
                                                      Lumaret::TransactionSafety* oldTarget) {
    DetachRelays(oldTarget);
    AttachRelays(newTarget);
}

void AttachableAggregateTransactionSafety::AttachRelays(Lumaret::TransactionSafety* target) {
    if (target == nullptr) return;
    auto* const notification = static_cast<Lumaret::TransactionNotification*>(target);
    changeCheckRegistration_ = notification->AddChangeCheck(&ChangeCheckRelay, this);
    commitRegistration_ = notification->AddCommitObserver(&CommitRelay, this);
}

void AttachableAggregateTransactionSafety::DetachRelays(Lumaret::TransactionSafety* target) {
    if (target == nullptr) return;
    auto* const notification = static_cast<Lumaret::TransactionNotification*>(target);
    if (changeCheckRegistration_ != 0) notification->RemoveChangeCheck(changeCheckRegistration_);
    changeCheckRegistration_ = 0;
    if (commitRegistration_ != 0) notification->RemoveCommitObserver(commitRegistration_);
    commitRegistration_ = 0;
}

bool AttachableAggregateTransactionSafety::ChangeCheckRelay(void* aggregate) {
    auto* const self = static_cast<AttachableAggregateTransactionSafety*>(aggregate);
    ReadLock lock(self);
    if (!lock.IsLocked()) return false;
    bool any = false;
    for (const auto& entry : self->changeChecks_)
        if (entry.callback != nullptr && entry.callback(entry.user)) any = true;
    return any;
}

void AttachableAggregateTransactionSafety::CommitRelay(void* aggregate) {
    auto* const self = static_cast<AttachableAggregateTransactionSafety*>(aggregate);
    ReadLock lock(self);
    if (!lock.IsLocked()) return;
    for (const auto& entry : self->commitObservers_)
        if (entry.callback != nullptr) entry.callback(entry.user);
}

} // namespace Lumaret::Implementation
