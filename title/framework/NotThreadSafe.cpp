// The non-locking policy's tokens.
#include "title/framework/NotThreadSafe.h"

#include "title/framework/InternalError.h"

namespace Lumaret::Implementation {

void NotThreadSafe::DisableLocking() {
    if (lockingDisabled_.exchange(true, std::memory_order_relaxed))
        ReportInternalError("DisableLocking called twice on one object");
}

LockToken NotThreadSafe::LockRead() {
    return lockingDisabled_.load(std::memory_order_relaxed) ? 0 : kReadGranted;
}

LockToken NotThreadSafe::TryLockRead() {
    return LockRead();
}

bool NotThreadSafe::UnlockRead(LockToken) {
    return true;
}

LockToken NotThreadSafe::LockWrite() {
    return lockingDisabled_.load(std::memory_order_relaxed) ? 0 : kWriteGranted;
}

LockToken NotThreadSafe::TryLockWrite() {
    return LockWrite();
}

bool NotThreadSafe::UnlockWrite(LockToken) {
    return true;
}

} // namespace Lumaret::Implementation
