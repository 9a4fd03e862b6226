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

namespace {

Lumaret::ThreadSafety* AttachTo(Lumaret::ThreadSafety* owner, std::unique_ptr<NotThreadSafe>& fallback) {
    if (owner != nullptr) return owner;
    fallback = std::make_unique<NotThreadSafe>();
    return fallback.get();
}

} // namespace

AggregateThreadSafe::AggregateThreadSafe(Lumaret::ThreadSafety* owner)
    : attached_(AttachTo(owner, fallback_)) {}

AggregateThreadSafe::~AggregateThreadSafe() = default;

void AggregateThreadSafe::DisableLocking() {
    if (!bypass_.load(std::memory_order_acquire))
        ReportInternalError("an aggregate detached without its bypass set");
    if (attached_ != nullptr) detached_.store(true, std::memory_order_release);
}

void AggregateThreadSafe::PrepareDisableLocking() {
    if (bypass_.exchange(true, std::memory_order_acq_rel))
        ReportInternalError("the bypass of an aggregate set twice");
}

bool AggregateThreadSafe::Usable() const {
    if (!detached_.load(std::memory_order_acquire) && attached_ != nullptr) return true;
    ReportInternalError("a lock of a detached aggregate");
    return false;
}

template <class Face> LockToken AggregateThreadSafe::Acquire(bool tryOnly) {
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

template <class Face> bool AggregateThreadSafe::Give(LockToken token) {
    if (!Usable()) return false;
    if (bypass_.load(std::memory_order_acquire)) return true;
    if (token == 0) return false;
    Face& face = *attached_;
    return face.Unlock(token);
}

LockToken AggregateThreadSafe::LockRead() {
    return Acquire<Lumaret::ThreadSafetyRead>(false);
}
LockToken AggregateThreadSafe::TryLockRead() {
    return Acquire<Lumaret::ThreadSafetyRead>(true);
}
bool AggregateThreadSafe::UnlockRead(LockToken token) {
    return Give<Lumaret::ThreadSafetyRead>(token);
}
LockToken AggregateThreadSafe::LockWrite() {
    return Acquire<Lumaret::ThreadSafetyWrite>(false);
}
LockToken AggregateThreadSafe::TryLockWrite() {
    return Acquire<Lumaret::ThreadSafetyWrite>(true);
}
bool AggregateThreadSafe::UnlockWrite(LockToken token) {
    return Give<Lumaret::ThreadSafetyWrite>(token);
}

} // namespace Lumaret::Implementation
