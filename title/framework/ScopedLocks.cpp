// The scoped locks' take and give-back.
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

ReadLock::ReadLock(Lumaret::ThreadSafety* target) : CommonLock(target) {
    if (target_ != nullptr) token_ = static_cast<Lumaret::ThreadSafetyRead*>(target_)->Lock();
}

ReadLock::~ReadLock() {
    ReadLock::Release();
}

void ReadLock::Release() {
    if (target_ != nullptr && token_ != 0) static_cast<Lumaret::ThreadSafetyRead*>(target_)->Unlock(token_);
    token_ = 0;
}

WriteLock::WriteLock(Lumaret::ThreadSafety* target) : CommonLock(target) {
    if (target_ != nullptr) token_ = static_cast<Lumaret::ThreadSafetyWrite*>(target_)->Lock();
}

WriteLock::~WriteLock() {
    WriteLock::Release();
}

void WriteLock::Release() {
    if (target_ != nullptr && token_ != 0) static_cast<Lumaret::ThreadSafetyWrite*>(target_)->Unlock(token_);
    token_ = 0;
}

TransactionLock::TransactionLock(Lumaret::TransactionSafety* target)
    : CommonLock(target), exclusive_(target) {
    if (exclusive_ != nullptr) token_ = exclusive_->Lock();
}

TransactionLock::~TransactionLock() {
    TransactionLock::Release();
}

void TransactionLock::Release() {
    if (exclusive_ != nullptr && token_ != 0) exclusive_->Unlock(token_);
    token_ = 0;
}

} // namespace Lumaret::Implementation
