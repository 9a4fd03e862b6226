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
    return morlane::SysIncrementCount(&count_);
}

bool ReferenceCount::Release() {
    // The watch is read while this call still holds its reference: once the count is lowered another
    // thread's release may destroy the object at any moment.
    const ReleaseWatchCallback callback = watchCallback_.load(std::memory_order_relaxed);
    const int32_t watched = watchedCount_.load(std::memory_order_relaxed);
    void* const argument = watchArgument_.load(std::memory_order_relaxed);
    const int32_t count = morlane::SysDecrementCount(&count_);
    if (callback != nullptr && count == watched) callback(argument, this);
    if (count != 0) return true;
    ThreadSafetyInternal& locks = *this;
    locks.PrepareDisableLocking();
    RunDestroyCodes();
    locks.DisableLocking();
    delete static_cast<Lumaret::ReferenceCount*>(this);
    return false;
}

int32_t ReferenceCount::GetReferenceCount() {
    ReadLock lock(this);
    if (!lock.IsLocked()) return 0;
    return std::atomic_ref<int32_t>(count_).load();
}

void ReferenceCount::SetReleaseWatch(ReleaseWatchCallback callback, void* argument) {
    watchedCount_.store(std::atomic_ref<int32_t>(count_).load(), std::memory_order_relaxed);
    watchArgument_.store(argument, std::memory_order_relaxed);
    watchCallback_.store(callback, std::memory_order_relaxed);
}

} // namespace Lumaret::Implementation
