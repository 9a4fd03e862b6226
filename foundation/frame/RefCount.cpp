// Reference counts, self-deleting counted objects and the smart-pointer base.
#include "foundation/frame/RefCount.h"

#include "foundation/frame/Reporting.h"

namespace {
void WarnStillReferenced() {
    U_ReportFailedVerification(0, 65, nullptr, "Warning: Reference count not zero.");
}
} // namespace

U_ReferenceCount::U_ReferenceCount() : count_(0) {}

U_ReferenceCount::U_ReferenceCount(const U_ReferenceCount&) : count_(0) {}

U_ReferenceCount& U_ReferenceCount::operator=(const U_ReferenceCount&) {
    return *this;
}

U_ReferenceCount::~U_ReferenceCount() {
    if (count_ != 0) WarnStillReferenced();
}

bool U_ReferenceCount::IsUnreferenced() const {
    return count_ <= 0;
}

bool U_ReferenceCount::IsUniquelyReferenced() const {
    return count_ == 1;
}

bool U_ReferenceCount::IsShared() const {
    return count_ > 1;
}

void U_ReferenceCount::Increment() const {
    ++count_;
}

bool U_ReferenceCount::Decrement() const {
    --count_;
    return count_ <= 0;
}

U_RCObject::~U_RCObject() {
    if (count_ != 0) WarnStillReferenced();
}

void U_RCObject::RemoveReference() {
    if (--count_ <= 0) {
        count_ = 0; // the object goes because its last reference went: no warning
        delete this;
    }
}

U_RCPtrNull::U_RCPtrNull() = default;

U_RCPtrNull& U_RCPtrNull::operator=(const U_RCPtrNull&) {
    return *this;
}

const U_RCPtrNull U_rcNULL{}; // external, C linkage: declared so in the header

const U_RCPtrBase U_RCPtrBase::sNull;

U_RCPtrBase::U_RCPtrBase() : object_(nullptr) {}

U_RCPtrBase::U_RCPtrBase(const U_RCPtrNull&) : object_(nullptr) {}

U_RCPtrBase::U_RCPtrBase(U_RCObject* object) : object_(object) {
    CountIt();
}

U_RCPtrBase::U_RCPtrBase(const U_RCPtrBase& other) : object_(other.object_) {
    CountIt();
}

U_RCPtrBase::~U_RCPtrBase() {
    if (object_ != nullptr) {
        U_RCObject* object = object_;
        object_ = nullptr;
        object->RemoveReference();
    }
}

bool U_RCPtrBase::operator!() const {
    return object_ == nullptr;
}

U_RCObject* U_RCPtrBase::Pointer() const {
    return object_;
}

U_RCObject* U_RCPtrBase::UsePointer() const {
    return object_;
}

bool U_RCPtrBase::Compare(const U_RCPtrBase& other) const {
    return object_ == other.object_;
}

bool U_RCPtrBase::ComparePointer(const U_RCObject* object) const {
    return object_ == object;
}

bool U_RCPtrBase::CompareNull() const {
    return object_ == nullptr;
}

void U_RCPtrBase::ResetBase(U_RCObject* object) {
    if (object == object_) return;
    U_RCObject* old = object_;
    object_ = object;
    CountIt();
    if (old != nullptr) old->RemoveReference();
}

void U_RCPtrBase::ResetBase(const U_RCPtrBase& other) {
    ResetBase(other.object_);
}

void U_RCPtrBase::ClearBase() {
    ResetBase(static_cast<U_RCObject*>(nullptr));
}

void U_RCPtrBase::Hack_AddReference(U_RCObject* object) {
    if (object != nullptr) ++object->count_;
}

void U_RCPtrBase::Hack_RemoveReference(U_RCObject* object) {
    if (object != nullptr) object->RemoveReference();
}

void U_RCPtrBase::CountIt() {
    if (object_ != nullptr) ++object_->count_;
}

U_RCPtrBase& U_RCPtrBase::operator=(const U_RCPtrBase& other) {
    ResetBase(other);
    return *this;
}

bool U_RCPtrBase::operator==(const U_RCPtrBase& other) const {
    return Compare(other);
}

bool U_RCPtrBase::operator!=(const U_RCPtrBase& other) const {
    return !Compare(other);
}
