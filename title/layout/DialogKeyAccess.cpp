// The property tree's root and its typed access by key.
#include "title/layout/DialogKeyAccess.h"

#include <cstring>
#include <iterator>

#include "title/editing/LayoutRecState.h"
#include "title/framework/EditorPreferences.h"
#include "title/framework/KeyIterators.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation {

namespace {

// Presents two root structures, the layout's and the preferences', as keys that can be read and
// written like plain values. A slot takes a read or write lock and calls a road; the road fetches
// the root with GetStructureByKey, lets DescriptorDefault work on the value inside it, and
// releases it. A read that fails can go on to a root named by an alias, up to kAliasSteps times.
// Value writes end in StoreRootStructure, while a whole structure is copied into the existing
// root.
constexpr const char* kRootKeys[] = {LayoutRecDialog_base::kLayoutKey, LayoutRecDialog_base::kPreferencesKey};

bool Is(const char* key, const char* name) {
    return key != nullptr && std::strcmp(key, name) == 0;
}

} // namespace

int32_t LayoutRecDialog_base::GetType(const char* key) {
    return Is(key, kLayoutKey) || Is(key, kPreferencesKey) ? ValueType::kStructure : ValueType::kNone;
}

// On kOk the caller owns one reference to *out and must release it; on failure *out is not
// touched. The slots arrive here with a lock already held, a write lock for the setters, so the
// lock must let its own thread in again.
int32_t LayoutRecDialog_base::GetStructureByKey(const char* key, Lumaret::Structure** out) {
    if (out == nullptr) return Result::kNoBuffer;
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return Result::kNoValue;
    Lumaret::Structure* structure = nullptr;
    if (Is(key, kLayoutKey)) {
        structure = GetLayoutStructure();
    } else if (Is(key, kPreferencesKey)) {
        structure = GetPreferencesStructure();
    } else {
        return Result::kNotHeld;
    }
    if (structure == nullptr) return Result::kNoValue;
    structure->AddRef();
    *out = structure;
    return Result::kOk;
}

// Both roots are structures, so neither can be triggered; an unknown key is told apart by
// kNotHeld.
int32_t LayoutRecDialog_base::Trigger(const char* key) {
    return GetType(key) == ValueType::kStructure ? Result::kNotConvertible : Result::kNotHeld;
}

Lumaret::KeyDataIterator* LayoutRecDialog_base::CreateKeyIterator() {
    return StructureKeyIterator::Create(std::begin(kRootKeys), std::end(kRootKeys), this);
}

Lumaret::DataIterator* LayoutRecDialog_base::CreateIterator() {
    return CreateKeyIterator();
}

bool LayoutRecDialog_base::GetStructureType(int32_t*) {
    return false;
}

int32_t LayoutRecDialog_base::AddObserver(uintptr_t, uintptr_t, uintptr_t) {
    return 0;
}

void LayoutRecDialog_base::RemoveObserver(int32_t) {}

// Null while there is no layout state, which GetStructureByKey turns into kNoValue. The pointer
// comes without a reference of its own for the caller.
Lumaret::Structure* LayoutRecDialog_base::GetLayoutStructure() {
    LayoutRecState* const state = GetLayoutRecState();
    return state != nullptr ? static_cast<GetLayoutStructureClass*>(state)->GetLayoutStructure() : nullptr;
}

Lumaret::Structure* LayoutRecDialog_base::GetPreferencesStructure() {
    return GetPreferencesBall();
}

// WriteValue returns this answer once its writer has succeeded, so with this body a setter reports
// kNotSupported after the value has gone into the structure.
int32_t LayoutRecDialog_base::StoreRootStructure(const char*, Lumaret::Structure*) {
    return Result::kNotSupported;
}

// Read roads.

using ReadRoads = ConvertingROKAccess<LayoutRecDialog_base>;

// Tries the root's own value first and follows a name only when that fails. Say the layout's
// "Default" is an alias to "A", and "A" an alias to the preferences key: the integer read of "A"
// fails, ReadName gives the preferences key, and the second round reads the preferences structure.
// A name that is no root key ends in kNoValue.
template <class T, class Reader, class Deliver>
int32_t ReadRoads::DefaultThenAlias(const char* key, T* value, Reader reader, Deliver deliver, int steps) {
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    Lumaret::Structure* structure = nullptr;
    if (const int32_t code = GetStructureByKey(key, &structure); code != Result::kOk) return code;
    ReadOnlyStructure* view = structure;
    T local{};
    // The copy carries a text record's buffer and capacity to the reader. For numbers it keeps a
    // failed read from touching the caller's value, and with a null value the read still runs as a
    // test.
    if (value != nullptr) local = *value;
    const int32_t answer = reader(&view, &local);
    structure->Release();
    if (answer == Result::kOk) {
        if (value != nullptr) deliver(*value, local);
        return Result::kOk;
    }
    const char* name = nullptr;
    // Without a name to follow, the first failure says more, so it is returned instead of
    // ReadName's code.
    if (ReadName(key, &name) != Result::kOk) return answer;
    // Two roots can name each other; the count ends such a circle.
    if (steps >= kAliasSteps) return Result::kNotConvertible;
    return DefaultThenAlias(name, value, reader, deliver, steps + 1);
}

// Serves the kinds that are not read from the root itself. The structure is fetched just to pass
// on a failure and is released at once; then again repeats the caller's read on the named root.
// The walk writes no value and ends in a failure code, kNotConvertible when the names or the steps
// run out.
template <class Again> int32_t ReadRoads::AliasOnly(const char* key, Again again, int steps) {
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    Lumaret::Structure* structure = nullptr;
    if (const int32_t code = GetStructureByKey(key, &structure); code != Result::kOk) return code;
    structure->Release();
    const char* name = nullptr;
    if (ReadName(key, &name) != Result::kOk || steps >= kAliasSteps) return Result::kNotConvertible;
    return again(name, steps + 1);
}

namespace {
constexpr auto kAssign = [](auto& caller, const auto& local) { caller = local; };
// A text reader wrote straight into the caller's buffer: nothing to hand over.
constexpr auto kInPlace = [](auto&, const auto&) {};
} // namespace

int32_t ReadRoads::ReadBoolean(const char* key, bool* out, int steps) {
    return DefaultThenAlias(key, out, DescriptorDefault::GetBoolean, kAssign, steps);
}
int32_t ReadRoads::ReadInteger(const char* key, int32_t* out, int steps) {
    return DefaultThenAlias(key, out, DescriptorDefault::GetInteger, kAssign, steps);
}
int32_t ReadRoads::ReadReal(const char* key, double* out, int steps) {
    return DefaultThenAlias(key, out, DescriptorDefault::GetReal, kAssign, steps);
}
int32_t ReadRoads::ReadString(const char* key, StringBuffer* record, int steps) {
    return DefaultThenAlias(key, record, DescriptorDefault::GetString, kInPlace, steps);
}
int32_t ReadRoads::ReadWString(const char* key, WStringBuffer* record, int steps) {
    return DefaultThenAlias(key, record, DescriptorDefault::GetWString, kInPlace, steps);
}

// Does not call itself, so it needs no step count. A null out is allowed and asks only whether a
// name can be read.
int32_t ReadRoads::ReadName(const char* key, const char** out) {
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    Lumaret::Structure* structure = nullptr;
    if (const int32_t code = GetStructureByKey(key, &structure); code != Result::kOk) return code;
    // A second variable is needed because a Structure** does not convert to a ReadOnlyStructure**.
    ReadOnlyStructure* view = structure;
    const char* name = nullptr;
    const int32_t answer = DescriptorDefault::GetName(&view, &name);
    structure->Release();
    if (answer == Result::kOk && out != nullptr) *out = name;
    return answer;
}

int32_t ReadRoads::ReadGuid(const char* key, Guid* out, int steps) {
    return AliasOnly(
        key, [this, out](const char* name, int next) { return ReadGuid(name, out, next); }, steps);
}
int32_t ReadRoads::ReadFlag(const char* key, int32_t* out, int steps) {
    return AliasOnly(
        key, [this, out](const char* name, int next) { return ReadFlag(name, out, next); }, steps);
}
template <class T> int32_t ReadRoads::ReadCounted(const char* key, T** out, int steps) {
    return AliasOnly(
        key, [this, out](const char* name, int next) { return ReadCounted(name, out, next); }, steps);
}

int32_t ReadRoads::ReadStructure(const char* key, Lumaret::Structure** out) {
    // Turns an unknown key into kNoValue, where GetStructureByKey would say kNotHeld.
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    return GetStructureByKey(key, out);
}

// Write roads.

template <class T>
int32_t DialogWriteAccess::WriteValue(const char* key, const T& value,
                                      int32_t (*writer)(Lumaret::Structure**, const T*)) {
    // The value goes into the root's "Default" or the key that names; the root itself is not
    // replaced. For texts and lists T is the pointer, so &value is never null and a null text
    // still reaches the structure's own write.
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    Lumaret::Structure* structure = nullptr;
    if (const int32_t code = GetStructureByKey(key, &structure); code != Result::kOk) return code;
    // Writers answer 2 or 0, not a result code, so 0 means failure here.
    if (writer(&structure, &value) == 0) {
        structure->Release();
        return Result::kNotConvertible;
    }
    const int32_t stored = StoreRootStructure(key, structure);
    structure->Release();
    return stored;
}

// Copies values into the existing root, so other holders of that structure see them, and does not
// call StoreRootStructure. A null source changes nothing and gives kNoValue, but only after the
// key has been found.
int32_t DialogWriteAccess::AssignStructure(const char* key, ReadOnlyStructure* source) {
    if (GetType(key) != ValueType::kStructure) return Result::kNoValue;
    Lumaret::Structure* target = nullptr;
    if (const int32_t code = GetStructureByKey(key, &target); code != Result::kOk) return code;
    int32_t answer = Result::kNoValue;
    if (source != nullptr) {
        CopyStructureValues(target, &source);
        answer = Result::kOk;
    }
    target->Release();
    return answer;
}

// The slots.

using Slots = MixInKeyAccessor<DialogWriteAccess>;

namespace {
Lumaret::ThreadSafety* Locks(Slots* slots) {
    return static_cast<Lumaret::ThreadSafety*>(slots);
}
} // namespace

int32_t Slots::GetLength(const char*) {
    return 0;
}

int32_t Slots::GetBoolean(const char* key, bool* out) {
    ReadLock lock(Locks(this));
    return ReadBoolean(key, out, 0);
}
int32_t Slots::GetInteger(const char* key, int32_t* out) {
    ReadLock lock(Locks(this));
    return ReadInteger(key, out, 0);
}
int32_t Slots::GetReal(const char* key, double* out) {
    ReadLock lock(Locks(this));
    return ReadReal(key, out, 0);
}
int32_t Slots::GetIdentifier(const char* key, Guid* out) {
    ReadLock lock(Locks(this));
    return ReadGuid(key, out, 0);
}
int32_t Slots::GetAlias(const char* key, const char** out) {
    ReadLock lock(Locks(this));
    return ReadName(key, out);
}
int32_t Slots::GetOpaque(const char* key, int32_t* out) {
    ReadLock lock(Locks(this));
    return ReadFlag(key, out, 0);
}
int32_t Slots::Get(const char* key, char* buffer, int32_t capacity) {
    // A null buffer counts as capacity 0. No lock is taken here, since the record overload takes
    // it.
    StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(key, &record);
}
int32_t Slots::Get(const char* key, StringBuffer* record) {
    ReadLock lock(Locks(this));
    return ReadString(key, record, 0);
}
int32_t Slots::Get(const char* key, char16_t* buffer, int32_t capacity) {
    WStringBuffer record{capacity, buffer};
    return Get(key, &record);
}
int32_t Slots::Get(const char* key, WStringBuffer* record) {
    ReadLock lock(Locks(this));
    return ReadWString(key, record, 0);
}
int32_t Slots::GetStructure(const char* key, ReadOnlyStructure** out) {
    ReadLock lock(Locks(this));
    Lumaret::Structure* structure = nullptr;
    // With a null out this passes null on and gets kNoBuffer, so *out is written only when it
    // exists.
    const int32_t answer = ReadStructure(key, out != nullptr ? &structure : nullptr);
    if (answer == Result::kOk) *out = structure;
    return answer;
}
int32_t Slots::GetList(const char* key, ReadOnlyList** out) {
    ReadLock lock(Locks(this));
    return ReadCounted(key, out, 0);
}
int32_t Slots::GetEnumeration(const char* key, ReadOnlyEnumeration** out) {
    ReadLock lock(Locks(this));
    return ReadCounted(key, out, 0);
}
int32_t Slots::GetStructure(const char* key, Lumaret::Structure** out) {
    ReadLock lock(Locks(this));
    return ReadStructure(key, out);
}
int32_t Slots::GetList(const char* key, Lumaret::List** out) {
    ReadLock lock(Locks(this));
    return ReadCounted(key, out, 0);
}
int32_t Slots::GetEnumeration(const char* key, Lumaret::Enumeration** out) {
    ReadLock lock(Locks(this));
    return ReadCounted(key, out, 0);
}
int32_t Slots::GetDynamicList(const char* key, Lumaret::DynamicList** out) {
    ReadLock lock(Locks(this));
    return ReadCounted(key, out, 0);
}

int32_t Slots::SetBoolean(const char* key, bool value) {
    // The lock spans fetching the root, writing into it and storing it, so the three steps act as
    // one for the other slots.
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetBoolean);
}
int32_t Slots::SetInteger(const char* key, int32_t value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetInteger);
}
int32_t Slots::SetReal(const char* key, double value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetReal);
}
int32_t Slots::SetIdentifier(const char* key, Guid value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetGuid);
}
int32_t Slots::SetAlias(const char* key, const char* value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetName);
}
int32_t Slots::SetOpaque(const char* key, int32_t value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetFlag);
}
// The length is ignored: the text is taken up to its terminator.
int32_t Slots::Set(const char* key, int32_t, const char* text) {
    WriteLock lock(Locks(this));
    return WriteValue(key, text, DescriptorDefault::SetString);
}
int32_t Slots::Set(const char* key, int32_t, const char16_t* text) {
    WriteLock lock(Locks(this));
    return WriteValue(key, text, DescriptorDefault::SetWString);
}
int32_t Slots::SetStructure(const char* key, ReadOnlyStructure* value) {
    WriteLock lock(Locks(this));
    return AssignStructure(key, value);
}
int32_t Slots::SetList(const char* key, ReadOnlyList* value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetList);
}
int32_t Slots::SetEnumeration(const char* key, ReadOnlyEnumeration* value) {
    WriteLock lock(Locks(this));
    return WriteValue(key, value, DescriptorDefault::SetEnumeration);
}

} // namespace Lumaret::Implementation
