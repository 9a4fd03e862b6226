// The reference counting every object of the plug-in shares: a count guarded by the object's
// recursive lock, whose hold depth is counted where the object keeps one (for diagnostics only).
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/encoder-framework/Services.h"

namespace gildane {

class CountedLockGuard {
public:
    // depth may be null.
    CountedLockGuard(std::recursive_mutex& lock, uint32_t* depth) : lock_(lock), depth_(depth) {
        lock_.lock();
        if (depth_ != nullptr) ++*depth_;
    }
    ~CountedLockGuard() {
        if (depth_ != nullptr) --*depth_;
        lock_.unlock();
    }
    CountedLockGuard(const CountedLockGuard&) = delete;
    CountedLockGuard& operator=(const CountedLockGuard&) = delete;

private:
    std::recursive_mutex& lock_;
    uint32_t* depth_;
};

// One reference more; the new count.
inline uint32_t AddReference(int32_t& count, std::recursive_mutex& lock, uint32_t* depth = nullptr) {
    CountedLockGuard guard(lock, depth);
    return uint32_t(++count);
}

// One reference less; at zero the object ends through its destroy slot with bit 0 set (after the
// lock is let go, since it ends with the object). The new count.
template <typename T>
uint32_t DropReference(T* object, int32_t& count, std::recursive_mutex& lock, uint32_t* depth = nullptr) {
    int32_t left = 0;
    {
        CountedLockGuard guard(lock, depth);
        left = --count;
    }
    if (left == 0) object->Destroy(1);
    return uint32_t(left);
}

// QueryInterface of an object that answers its own identifier and IVUnknown with itself (one
// reference added); null and kVNoInterface for any other.
template <typename Interface>
Tondrel::VResult AnswerInterface(Interface* self, const Tondrel::_VGUID& own, const Tondrel::_VGUID& iid,
                                 void** out) {
    if (out == nullptr) return Tondrel::kVErrNullPointer;
    *out = nullptr;
    if (!(iid == own) && !(iid == Tondrel::kIID_IVUnknown)) return Tondrel::kVNoInterface;
    *out = self;
    self->AddRef();
    return Tondrel::kVOk;
}

} // namespace gildane
