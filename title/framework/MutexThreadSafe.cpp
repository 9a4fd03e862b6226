// The mutex locks' grant and refusal rules.
#include "title/framework/MutexThreadSafe.h"

#include "title/framework/InternalError.h"

namespace Lumaret::Implementation {

MutexThreadSafe::MutexThreadSafe() : mutex_(morlane::SysCreateMutex()) {}

MutexThreadSafe::~MutexThreadSafe() {
    if (mutex_ != 0) morlane::SysDestroyMutex(mutex_);
}

LockToken MutexThreadSafe::Lock() {
    if (Refused()) return 0;
    return morlane::SysLockMutex(mutex_) != 0 ? kGranted : 0;
}

LockToken MutexThreadSafe::TryLock() {
    if (Refused()) return 0;
    return morlane::SysTryLockMutex(mutex_) != 0 ? kGranted : 0;
}

bool MutexThreadSafe::Unlock(LockToken token) {
    if (token != kGranted || mutex_ == 0) return false;
    return morlane::SysUnlockMutex(mutex_) != 0;
}

void MutexThreadSafe::DisableLocking() {
    if (lockingDisabled_.exchange(true, std::memory_order_acq_rel))
        ReportInternalError("DisableLocking called twice on one object");
}

} // namespace Lumaret::Implementation
