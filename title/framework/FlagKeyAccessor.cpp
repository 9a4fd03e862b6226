// The flag key accessor's answers.
#include "title/framework/FlagKeyAccessor.h"

#include <cstring>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

HeavyKeyAccessor* FlagKeyAccessor::Create(const std::vector<const char*>& names,
                                          Lumaret::ThreadSafety* owner) {
    return new FlagKeyAccessor(names, owner);
}

FlagKeyAccessor::FlagKeyAccessor(const std::vector<const char*>& names, Lumaret::ThreadSafety* owner)
    : ReferenceCount("FlagKeyAccessor"), AggregateThreadSafe(owner) {
    lookupNames_.reserve(names.size());
    listedNames_.reserve(names.size());
    lookupNames_.insert(lookupNames_.end(), names.begin(), names.end());
    listedNames_.insert(listedNames_.end(), names.begin(), names.end());
}

int32_t FlagKeyAccessor::FindFlag(const char* key) {
    ReadLock lock(this);
    if (key == nullptr) return Result::kNotHeld;
    for (const char* name : lookupNames_) {
        if (name != nullptr && std::strcmp(name, key) == 0) return Result::kOk;
    }
    return Result::kNotHeld;
}

int32_t FlagKeyAccessor::GetType(const char* key) {
    return FindFlag(key) == Result::kOk ? ValueType::kFlag : ValueType::kNone;
}

int32_t FlagKeyAccessor::GetBoolean(const char* key, bool* out) {
    if (FindFlag(key) != Result::kOk) return Result::kNotHeld;
    if (out != nullptr) *out = true;
    return Result::kOk;
}

int32_t FlagKeyAccessor::GetInteger(const char* key, int32_t*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetReal(const char* key, double*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetIdentifier(const char* key, Guid*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetAlias(const char* key, const char**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetOpaque(const char* key, int32_t*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetLength(const char*) {
    return 0;
}
int32_t FlagKeyAccessor::Get(const char* key, char*, int32_t) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::Get(const char* key, StringBuffer*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::Get(const char* key, char16_t*, int32_t) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::Get(const char* key, WStringBuffer*) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetStructure(const char* key, ReadOnlyStructure**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetList(const char* key, ReadOnlyList**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetEnumeration(const char* key, ReadOnlyEnumeration**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetStructure(const char* key, Lumaret::Structure**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetList(const char* key, Lumaret::List**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetEnumeration(const char* key, Lumaret::Enumeration**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetDynamicList(const char* key, Lumaret::DynamicList**) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::GetTrigger(const char* key, TriggerRecord*) {
    return NotOfferedRead(key);
}

int32_t FlagKeyAccessor::SetBoolean(const char*, bool) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetInteger(const char*, int32_t) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetReal(const char*, double) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetIdentifier(const char*, Guid) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetAlias(const char*, const char*) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetOpaque(const char*, int32_t) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::Set(const char*, int32_t, const char*) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::Set(const char*, int32_t, const char16_t*) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetStructure(const char*, ReadOnlyStructure*) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetList(const char*, ReadOnlyList*) {
    return Result::kNotOffered;
}
int32_t FlagKeyAccessor::SetEnumeration(const char*, ReadOnlyEnumeration*) {
    return Result::kNotOffered;
}

// A flag's integer and real reads already fail, so the write never comes.
int32_t FlagKeyAccessor::AddInteger(const char* key, int32_t) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::AddReal(const char* key, double) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::MultiplyInteger(const char* key, int32_t) {
    return NotOfferedRead(key);
}
int32_t FlagKeyAccessor::MultiplyReal(const char* key, double) {
    return NotOfferedRead(key);
}

int32_t FlagKeyAccessor::GetKeyCount() {
    return static_cast<int32_t>(listedNames_.size());
}

int32_t FlagKeyAccessor::GetKeyList(std::vector<const char*>* names) {
    ReadLock lock(this);
    if (names != nullptr) *names = listedNames_;
    return Result::kOk;
}

} // namespace Lumaret::Implementation
