// The reference count's release sequence, the release watch and the destroy list.
#include "title/framework/ReferenceCount.h"

#include "outside/morlane/Morlane.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace NoneOfYourBusiness {

void Destroyable::AddDestroyCode(HasDestroyCode* part) {
    destroyList_.push_back(part);
}

void Destroyable::RunDestroyCodes() {
    for (size_t i = destroyList_.size(); i-- > 0;) {
        HasDestroyCode* const part = destroyList_[i];
        if (part == nullptr) continue;
        part->DestroyCode();
        destroyList_[i] = nullptr;
    }
}

} // namespace NoneOfYourBusiness

int32_t ReferenceCount::AddRef() {
    return IncrementCount();
}

bool ReferenceCount::Release() {
    if (DecrementCount() != 0) return true;
    DestroyObject();
    return false;
}

int32_t ReferenceCount::IncrementCount() {
    return morlane::SysIncrementCount(&count_);
}

int32_t ReferenceCount::DecrementCount() {
    // The watch is read while this call still holds its reference: once the count is lowered another
    // thread's release may destroy the object at any moment.
    const ReleaseWatchCallback callback = watchCallback_.load(std::memory_order_relaxed);
    const int32_t watched = watchedCount_.load(std::memory_order_relaxed);
    void* const argument = watchArgument_.load(std::memory_order_relaxed);
    const int32_t count = morlane::SysDecrementCount(&count_);
    if (callback != nullptr && count == watched) callback(argument, this);
    return count;
}

void ReferenceCount::DestroyObject() {
    ThreadSafetyInternal& locks = *this;
    locks.PrepareDisableLocking();
    RunDestroyCodes();
    locks.DisableLocking();
    delete static_cast<Lumaret::ReferenceCount*>(this);
}

int32_t ReferenceCount::CurrentCount() {
    return std::atomic_ref<int32_t>(count_).load();
}

int32_t ReferenceCount::GetReferenceCount() {
    ReadLock lock(this);
    if (!lock.IsLocked()) return 0;
    return CurrentCount();
}

void ReferenceCount::SetReleaseWatch(ReleaseWatchCallback callback, void* argument) {
    watchedCount_.store(CurrentCount(), std::memory_order_relaxed);
    watchArgument_.store(argument, std::memory_order_relaxed);
    watchCallback_.store(callback, std::memory_order_relaxed);
}

} // namespace Lumaret::Implementation
