// The array key accessor's lookup, reads and writes.
#include "title/framework/ArrayKeyAccessor.h"

#include <algorithm>
#include <cstring>

#include "title/framework/AssignIfChanged.h"
#include "title/framework/Enumerations.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation::Internal::ArrayKeyAccessor {

namespace {

constexpr int32_t kNonTextLength = 1024;

template <class T> T LoadValue(const void* place) {
    T value;
    std::memcpy(&value, place, sizeof value);
    return value;
}

template <class T> void StoreValue(void* place, const T& value) {
    std::memcpy(place, &value, sizeof value);
}

template <class Char> Char* TextBuffer(Lumaret::StringBuffer* record) {
    return record->buffer;
}
template <class Char> Char* TextBuffer(Lumaret::WStringBuffer* record) {
    return record->buffer;
}

} // namespace

bool KeyLess(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    for (;; ++a, ++b) {
        const auto left = static_cast<signed char>(*a);
        const auto right = static_cast<signed char>(*b);
        if (left != right) return left < right;
        if (left == 0) return false;
    }
}

RW::RW(std::vector<KeyEntry> entries, Lumaret::ThreadSafety* owner, uint8_t* modified)
    : ReferenceCount("ArrayKeyAccessor"), AggregateThreadSafe(owner), entries_(std::move(entries)),
      modified_(modified) {
    keyList_.reserve(entries_.size());
    for (const KeyEntry& entry : entries_) keyList_.push_back(entry.name);
    std::sort(entries_.begin(), entries_.end(),
              [](const KeyEntry& a, const KeyEntry& b) { return KeyLess(a.name, b.name); });
}

const KeyEntry* RW::FindEntry(const char* key) const {
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const KeyEntry& entry, const char* name) { return KeyLess(entry.name, name); });
    if (found == entries_.end() || !CStringEqual(found->name, key)) return nullptr;
    return &*found;
}

int32_t RW::Reach(const char* key, const KeyEntry** entry) const {
    *entry = FindEntry(key);
    if (*entry == nullptr) return Result::kNotHeld;
    if ((*entry)->value == nullptr) return Result::kNoValue;
    return Result::kOk;
}

void RW::MarkChanged(const KeyEntry& entry) {
    if (entry.changed != nullptr) *entry.changed = 1;
    if (modified_ != nullptr) *modified_ = 1;
}

bool RW::MarkWritten(const char* key) {
    WriteLock lock(this);
    const KeyEntry* const entry = FindEntry(key);
    if (entry == nullptr) return false;
    MarkChanged(*entry);
    return true;
}

int32_t RW::GetType(const char* key) {
    ReadLock lock(this);
    const KeyEntry* entry = FindEntry(key);
    return entry != nullptr ? entry->type : ValueType::kNone;
}

int32_t RW::GetLength(const char* key) {
    ReadLock lock(this);
    const KeyEntry* entry = FindEntry(key);
    if (entry == nullptr || entry->value == nullptr) return 0;
    if (entry->type == ValueType::kString || entry->type == ValueType::kWString) return entry->parameter;
    return kNonTextLength;
}

int32_t RW::GetBoolean(const char* key, bool* out) {
    ReadLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    bool value = false;
    if (entry->type == ValueType::kBoolean) {
        value = LoadValue<uint8_t>(entry->value) != 0;
    } else if (entry->type == ValueType::kTrigger) {
        const auto trigger = LoadValue<TriggerRecord>(entry->value);
        value = trigger.enabled == nullptr || trigger.enabled(trigger.userData) != 0;
    }
    if (out != nullptr) *out = value;
    return Result::kOk;
}

template <class T> int32_t RW::ReadPlain(const char* key, int32_t type, T* out) {
    ReadLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != type) return Result::kNotConvertible;
    if (out != nullptr) *out = LoadValue<T>(entry->value);
    return Result::kOk;
}

int32_t RW::GetInteger(const char* key, int32_t* out) {
    return ReadPlain(key, ValueType::kInteger, out);
}
int32_t RW::GetReal(const char* key, double* out) {
    return ReadPlain(key, ValueType::kReal, out);
}
int32_t RW::GetIdentifier(const char* key, Guid* out) {
    return ReadPlain(key, ValueType::kGuid, out);
}
int32_t RW::GetAlias(const char* key, const char** out) {
    return ReadPlain(key, ValueType::kAlias, out);
}
int32_t RW::GetOpaque(const char* key, int32_t* out) {
    return ReadPlain(key, ValueType::kNone, out);
}

// The stored characters, never more than the entry's capacity, cut to the record's capacity - 1.
template <class Char, class Record> int32_t RW::ReadText(const char* key, int32_t type, Record* record) {
    ReadLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != type) return Result::kNotConvertible;
    if (record == nullptr || record->buffer == nullptr) return Result::kNoValue;
    if (record->capacity <= 0) return Result::kOk;
    const auto* stored = static_cast<const Char*>(entry->value);
    const int32_t room = std::min(record->capacity - 1, std::max(entry->parameter, 0));
    Char* const buffer = TextBuffer<Char>(record);
    int32_t length = 0;
    while (length < room && stored[length] != Char(0)) {
        buffer[length] = stored[length];
        ++length;
    }
    buffer[length] = Char(0);
    return Result::kOk;
}

int32_t RW::Get(const char* key, char* buffer, int32_t capacity) {
    StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(key, &record);
}
int32_t RW::Get(const char* key, StringBuffer* record) {
    return ReadText<char>(key, ValueType::kString, record);
}
int32_t RW::Get(const char* key, char16_t* buffer, int32_t capacity) {
    WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
    return Get(key, &record);
}
int32_t RW::Get(const char* key, WStringBuffer* record) {
    return ReadText<char16_t>(key, ValueType::kWString, record);
}

// secondType holds a T*; firstType holds an object of a kind that derives T, given out as its T face.
// Either may be kNone when the read answers one kind only.
template <class T> int32_t RW::ReadObject(const char* key, int32_t firstType, int32_t secondType, T** out) {
    ReadLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    T* object = nullptr;
    if (entry->type == secondType) {
        object = LoadValue<T*>(entry->value);
    } else if (entry->type == firstType) {
        switch (firstType) {
        case ValueType::kStructure:
            object = dynamic_cast<T*>(LoadValue<Lumaret::Structure*>(entry->value));
            break;
        case ValueType::kList:
            object = dynamic_cast<T*>(LoadValue<Lumaret::List*>(entry->value));
            break;
        case ValueType::kListDynamic:
            object = dynamic_cast<T*>(LoadValue<Lumaret::DynamicList*>(entry->value));
            break;
        case ValueType::kEnumeration:
            object = dynamic_cast<T*>(LoadValue<Lumaret::Enumeration*>(entry->value));
            break;
        default:
            break;
        }
    } else {
        return Result::kNotConvertible;
    }
    if (object == nullptr || out == nullptr) return Result::kNoValue;
    static_cast<Lumaret::ReferenceCount*>(object)->AddRef();
    *out = object;
    return Result::kOk;
}

int32_t RW::GetStructure(const char* key, ReadOnlyStructure** out) {
    return ReadObject(key, ValueType::kStructure, ValueType::kStructureReference, out);
}
int32_t RW::GetList(const char* key, ReadOnlyList** out) {
    const KeyEntry* entry = FindEntry(key);
    if (entry != nullptr && entry->type == ValueType::kListDynamic)
        return ReadObject(key, ValueType::kListDynamic, ValueType::kNone, out);
    return ReadObject(key, ValueType::kList, ValueType::kListReadOnly, out);
}
int32_t RW::GetEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return ReadObject(key, ValueType::kEnumeration, ValueType::kEnumerationReadOnly, out);
}
int32_t RW::GetStructure(const char* key, Lumaret::Structure** out) {
    return ReadObject(key, ValueType::kNone, ValueType::kStructure, out);
}
int32_t RW::GetList(const char* key, Lumaret::List** out) {
    return ReadObject(key, ValueType::kNone, ValueType::kList, out);
}
int32_t RW::GetEnumeration(const char* key, Lumaret::Enumeration** out) {
    return ReadObject(key, ValueType::kNone, ValueType::kEnumeration, out);
}
int32_t RW::GetDynamicList(const char* key, Lumaret::DynamicList** out) {
    return ReadObject(key, ValueType::kNone, ValueType::kListDynamic, out);
}

int32_t RW::GetTrigger(const char* key, TriggerRecord* out) {
    ReadLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != ValueType::kTrigger) return Result::kNotConvertible;
    if (out == nullptr) return Result::kNoValue;
    *out = LoadValue<TriggerRecord>(entry->value);
    return out->action != nullptr ? Result::kOk : Result::kNoValue;
}

template <class T> int32_t RW::WriteCompared(const char* key, int32_t type, T value) {
    WriteLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != type) return Result::kNotConvertible;
    bool changed = false;
    if constexpr (std::is_same_v<T, double>) {
        double stored = LoadValue<double>(entry->value);
        changed = AssignIfChanged(stored, value) == kCopyChanged;
        if (changed) StoreValue(entry->value, stored);
    } else if constexpr (std::is_same_v<T, bool>) {
        const auto byte = static_cast<uint8_t>(value ? 1 : 0);
        changed = LoadValue<uint8_t>(entry->value) != byte;
        if (changed) StoreValue(entry->value, byte);
    } else {
        changed = !(LoadValue<T>(entry->value) == value);
        if (changed) StoreValue(entry->value, value);
    }
    if (changed) MarkChanged(*entry);
    return Result::kOk;
}

template <class T> int32_t RW::WriteAlways(const char* key, int32_t type, T value) {
    WriteLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != type) return Result::kNotConvertible;
    StoreValue(entry->value, value);
    MarkChanged(*entry);
    return Result::kOk;
}

int32_t RW::SetBoolean(const char* key, bool value) {
    return WriteCompared(key, ValueType::kBoolean, value);
}
int32_t RW::SetInteger(const char* key, int32_t value) {
    return WriteCompared(key, ValueType::kInteger, value);
}
int32_t RW::SetReal(const char* key, double value) {
    return WriteCompared(key, ValueType::kReal, value);
}
int32_t RW::SetIdentifier(const char* key, Guid value) {
    return WriteCompared(key, ValueType::kGuid, value);
}
int32_t RW::SetAlias(const char* key, const char* value) {
    return WriteAlways(key, ValueType::kAlias, value);
}
int32_t RW::SetOpaque(const char* key, int32_t value) {
    return WriteAlways(key, ValueType::kNone, value);
}

// At most capacity - 1 characters of the text, stopping at its terminator or its length, then a
// terminator; a null text stores the empty text. Always a change.
template <class Char> int32_t RW::WriteText(const char* key, int32_t type, int32_t length, const Char* text) {
    WriteLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    if (entry->type != type) return Result::kNotConvertible;
    if (entry->parameter <= 0) return Result::kNoValue;
    auto* const stored = static_cast<Char*>(entry->value);
    const int32_t room = std::min(entry->parameter - 1, text != nullptr ? std::max(length, 0) : 0);
    int32_t copied = 0;
    while (copied < room && text[copied] != Char(0)) {
        stored[copied] = text[copied];
        ++copied;
    }
    stored[copied] = Char(0);
    MarkChanged(*entry);
    return Result::kOk;
}

int32_t RW::Set(const char* key, int32_t length, const char* text) {
    return WriteText(key, ValueType::kString, length, text);
}
int32_t RW::Set(const char* key, int32_t length, const char16_t* text) {
    return WriteText(key, ValueType::kWString, length, text);
}

// A key of the object's kind and a key of any other kind answer alike: nothing is replaced.
int32_t RW::RefuseObject(const char* key) {
    WriteLock lock(this);
    const KeyEntry* entry = nullptr;
    if (const int32_t reached = Reach(key, &entry); reached != Result::kOk) return reached;
    return Result::kNotConvertible;
}

int32_t RW::SetStructure(const char* key, ReadOnlyStructure*) {
    return RefuseObject(key);
}
int32_t RW::SetList(const char* key, ReadOnlyList*) {
    return RefuseObject(key);
}
int32_t RW::SetEnumeration(const char* key, ReadOnlyEnumeration*) {
    return RefuseObject(key);
}

int32_t RW::GetKeyCount() {
    return static_cast<int32_t>(keyList_.size());
}

int32_t RW::GetKeyList(std::vector<const char*>* names) {
    ReadLock lock(this);
    if (names != nullptr) *names = keyList_;
    return Result::kOk;
}

HeavyKeyAccessor* CreateArrayKeyAccessorOverEntries(Lumaret::ThreadSafety* owner, const KeyEntry* first,
                                                    const KeyEntry* last, uint8_t* modified) {
    return new RW(std::vector<KeyEntry>(first, last), owner, modified);
}

HeavyKeyAccessor* CreateArrayKeyAccessorOverRecord(Lumaret::ThreadSafety* owner, void* base,
                                                   const KeyTableRow* first, const KeyTableRow* last,
                                                   uint8_t* modified) {
    auto* const record = static_cast<unsigned char*>(base);
    std::vector<KeyEntry> entries;
    entries.reserve(static_cast<size_t>(last - first));
    for (const KeyTableRow* row = first; row != last; ++row) {
        entries.push_back({row->key, row->type, row->parameter, 0, record + row->place,
                           row->changedOffset == -1 ? nullptr : record + row->changedOffset});
    }
    return new RW(std::move(entries), owner, modified);
}

} // namespace Lumaret::Implementation::Internal::ArrayKeyAccessor

namespace Lumaret::Implementation {

bool CStringEqual(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

} // namespace Lumaret::Implementation
