// The counts and locks of aggregated parts.
#include "title/framework/Aggregates.h"

#include "title/framework/InternalError.h"

namespace Lumaret::Implementation {

int32_t AggregateReferenceCount::AddRef() {
    const int32_t count = IncrementCount();
    return owner_ != nullptr ? owner_->AddRef() : count;
}

bool AggregateReferenceCount::Release() {
    if (DecrementCount() == 0) {
        DestroyObject();
        return false;
    }
    return owner_ != nullptr ? owner_->Release() : true;
}

int32_t AggregateReferenceCount::GetReferenceCount() {
    return owner_ != nullptr ? owner_->GetReferenceCount() : 0;
}

template <class Owner, class Internal, class Fallback>
AggregateSafety<Owner, Internal, Fallback>::AggregateSafety(Owner* owner)
    : fallback_(owner == nullptr ? std::make_unique<Fallback>() : nullptr),
      attached_(owner != nullptr ? owner : static_cast<Owner*>(fallback_.get())) {}

template <class Owner, class Internal, class Fallback>
AggregateSafety<Owner, Internal, Fallback>::~AggregateSafety() = default;

template <class Owner, class Internal, class Fallback>
void AggregateSafety<Owner, Internal, Fallback>::DisableLocking() {
    if (!bypass_.load(std::memory_order_acquire))
        ReportInternalError("an aggregate detached without its bypass set");
    if (attached_ != nullptr) detached_.store(true, std::memory_order_release);
}

template <class Owner, class Internal, class Fallback>
void AggregateSafety<Owner, Internal, Fallback>::PrepareDisableLocking() {
    if (bypass_.exchange(true, std::memory_order_acq_rel))
        ReportInternalError("the bypass of an aggregate set twice");
}

template <class Owner, class Internal, class Fallback>
bool AggregateSafety<Owner, Internal, Fallback>::Usable() const {
    if (!detached_.load(std::memory_order_acquire) && attached_ != nullptr) return true;
    ReportInternalError("a lock of a detached aggregate");
    return false;
}

template <class Owner, class Internal, class Fallback>
template <class Face>
LockToken AggregateSafety<Owner, Internal, Fallback>::Acquire(bool tryOnly) {
    if (!Usable()) return 0;
    if (bypass_.load(std::memory_order_acquire)) return kBypassToken;
    Face& face = *attached_;
    const LockToken token = tryOnly ? face.TryLock() : face.Lock();
    if (token == 0) return 0;
    if (detached_.load(std::memory_order_acquire)) {
        face.Unlock(token);
        return 0;
    }
    return token;
}

template <class Owner, class Internal, class Fallback>
template <class Face>
bool AggregateSafety<Owner, Internal, Fallback>::Give(LockToken token) {
    if (!Usable()) return false;
    if (bypass_.load(std::memory_order_acquire)) return true;
    if (token == 0) return false;
    Face& face = *attached_;
    return face.Unlock(token);
}

template class AggregateSafety<Lumaret::ThreadSafety, ThreadSafetyInternal, NotThreadSafe>;
template class AggregateSafety<Lumaret::TransactionSafety, InternalTransactionSafety,
                               TransactionSafety_base<NotThreadSafe>>;
// The exclusive face, which only the transaction variant's lock sides reach.
template LockToken
AggregateSafety<Lumaret::TransactionSafety, InternalTransactionSafety,
                TransactionSafety_base<NotThreadSafe>>::Acquire<Lumaret::ThreadSafetyExclusive>(bool);
template bool
    AggregateSafety<Lumaret::TransactionSafety, InternalTransactionSafety,
                    TransactionSafety_base<NotThreadSafe>>::Give<Lumaret::ThreadSafetyExclusive>(LockToken);

int32_t AggregateTransactionSafety::AddChangeCheck(ChangeCheck callback, void* argument) {
    return static_cast<Lumaret::TransactionNotification*>(Attached())->AddChangeCheck(callback, argument);
}
void AggregateTransactionSafety::RemoveChangeCheck(int32_t identifier) {
    static_cast<Lumaret::TransactionNotification*>(Attached())->RemoveChangeCheck(identifier);
}
int32_t AggregateTransactionSafety::AddCommitObserver(CommitObserver callback, void* argument) {
    return static_cast<Lumaret::TransactionNotification*>(Attached())->AddCommitObserver(callback, argument);
}
void AggregateTransactionSafety::RemoveCommitObserver(int32_t identifier) {
    static_cast<Lumaret::TransactionNotification*>(Attached())->RemoveCommitObserver(identifier);
}

} // namespace Lumaret::Implementation
