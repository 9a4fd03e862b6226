// The universal key accessors' raw readers over their records.
#include "title/framework/UniversalKeyAccessor.h"

#include <cstring>
#include <string>

#include "title/framework/Enumerations.h"
#include "title/framework/KeyIterators.h"

namespace Lumaret::Implementation::UA_Details {

namespace {

// Bytes the value of a row occupies; 0 for a flag or an unknown type.
size_t ValueSize(const UniversalKeyEntry& entry) {
    switch (entry.type) {
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return sizeof(bool);
    case ValueType::kInteger:
        return sizeof(int32_t);
    case ValueType::kReal:
        return sizeof(double);
    case ValueType::kGuid:
        return sizeof(Guid);
    case ValueType::kString:
        return entry.parameter > 0 ? static_cast<size_t>(entry.parameter) : 0;
    case ValueType::kWString:
        return entry.parameter > 0 ? static_cast<size_t>(entry.parameter) * sizeof(char16_t) : 0;
    case ValueType::kAlias:
        return sizeof(const char*);
    case ValueType::kStructure:
    case ValueType::kStructureReference:
    case ValueType::kList:
    case ValueType::kListReadOnly:
    case ValueType::kListDynamic:
    case ValueType::kEnumeration:
    case ValueType::kEnumerationReadOnly:
        return sizeof(void*);
    default:
        return 0;
    }
}

template <class T> T Load(const unsigned char* place) {
    T value;
    std::memcpy(&value, place, sizeof value);
    return value;
}

size_t InlineLength(const char* text, int32_t capacity) {
    return capacity > 0 ? strnlen(text, static_cast<size_t>(capacity)) : 0;
}

size_t InlineLength(const unsigned char* place, int32_t capacity) {
    size_t length = 0;
    while (static_cast<int32_t>(length) < capacity &&
           Load<char16_t>(place + length * sizeof(char16_t)) != u'\0')
        ++length;
    return length;
}

// Characters a text read of a non-text value needs at most, terminator included.
constexpr int32_t kBooleanTextLength = 6; // "False"
constexpr int32_t kIntegerTextLength = 12;
constexpr int32_t kRealTextLength = 20;

} // namespace

UniversalKeyStructureBase::UniversalKeyStructureBase(unsigned char* record,
                                                     std::vector<UniversalKeyEntry> table,
                                                     int32_t structureType, const char* const* flagNames)
    : ReferenceCount("UniversalKeyAccessor"), record_(record), table_(std::move(table)) {
    if (structureType != -1) SetStructureType(structureType);
    for (const UniversalKeyEntry& entry : table_) keys_.push_back(entry.key);
    std::vector<const char*> flags;
    for (const char* const* name = flagNames; name != nullptr && *name != nullptr; ++name)
        flags.push_back(*name);
    if (!flags.empty()) {
        flags_ = FlagKeyAccessor::Create(flags, this);
        keys_.insert(keys_.end(), flags.begin(), flags.end());
    }
}

void UniversalKeyStructureBase::DestroyCode() {
    ReleaseReference(flags_);
    flags_ = nullptr;
}

const UniversalKeyEntry* UniversalKeyStructureBase::Find(const char* key) const {
    if (key == nullptr) return nullptr;
    for (const UniversalKeyEntry& entry : table_) {
        if (std::strcmp(entry.key, key) == 0) return &entry;
    }
    return nullptr;
}

ReadOnlyDataIterator* UniversalKeyStructureBase::CreateIterator() {
    return CreateKeyIterator();
}

ReadOnlyKeyDataIterator* UniversalKeyStructureBase::CreateKeyIterator() {
    return StructureKeyReadOnlyIterator::Create(keys_.data(), keys_.data() + keys_.size(), this);
}

int32_t UniversalKeyStructureBase::RawType(const char* key) {
    if (const UniversalKeyEntry* entry = Find(key)) return entry->type;
    return IsFlag(key) ? ValueType::kFlag : ValueType::kNone;
}

int32_t UniversalKeyStructureBase::RawLength(const char* key) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr) return 0;
    switch (entry->type) {
    case ValueType::kString:
        return static_cast<int32_t>(
                   InlineLength(reinterpret_cast<const char*>(Place(*entry)), entry->parameter)) +
               1;
    case ValueType::kWString:
        return static_cast<int32_t>(InlineLength(Place(*entry), entry->parameter)) + 1;
    case ValueType::kAlias: {
        const char* name = Load<const char*>(Place(*entry));
        return name != nullptr ? static_cast<int32_t>(std::strlen(name)) + 1 : 1;
    }
    case ValueType::kBoolean:
    case ValueType::kTrigger:
        return kBooleanTextLength;
    case ValueType::kInteger:
        return kIntegerTextLength;
    case ValueType::kReal:
        return kRealTextLength;
    default:
        return 0;
    }
}

int32_t UniversalKeyStructureBase::RawWLength(const char* key) {
    return RawLength(key);
}

int32_t UniversalKeyStructureBase::RawBoolean(const char* key, bool* out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || (entry->type != ValueType::kBoolean && entry->type != ValueType::kTrigger))
        return Result::kNoValue;
    *out = Load<bool>(Place(*entry));
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawInteger(const char* key, int32_t* out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kInteger) return Result::kNoValue;
    *out = Load<int32_t>(Place(*entry));
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawReal(const char* key, double* out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kReal) return Result::kNoValue;
    *out = Load<double>(Place(*entry));
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawGuid(const char* key, Guid* out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kGuid) return Result::kNoValue;
    *out = Load<Guid>(Place(*entry));
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawName(const char* key, const char** out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kAlias) return Result::kNoValue;
    const char* name = Load<const char*>(Place(*entry));
    if (name == nullptr) return Result::kNoValue;
    *out = name;
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawString(const char* key, StringBuffer* record) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kString) return Result::kNoValue;
    const auto* text = reinterpret_cast<const char*>(Place(*entry));
    record->Assign(std::string(text, InlineLength(text, entry->parameter)).c_str());
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawWString(const char* key, WStringBuffer* record) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type != ValueType::kWString) return Result::kNoValue;
    std::u16string text(InlineLength(Place(*entry), entry->parameter), u'\0');
    if (!text.empty()) std::memcpy(text.data(), Place(*entry), text.size() * sizeof(char16_t));
    record->Assign(text.c_str());
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawStructure(const char* key, ReadOnlyStructure** out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr ||
        (entry->type != ValueType::kStructure && entry->type != ValueType::kStructureReference))
        return Result::kNoValue;
    ReadOnlyStructure* const value = Load<ReadOnlyStructure*>(Place(*entry));
    if (value == nullptr) return Result::kNoValue;
    value->AddRef();
    *out = value;
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawList(const char* key, ReadOnlyList** out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr || entry->type < ValueType::kList || entry->type > ValueType::kListDynamic)
        return Result::kNoValue;
    ReadOnlyList* const value = Load<ReadOnlyList*>(Place(*entry));
    if (value == nullptr) return Result::kNoValue;
    value->AddRef();
    *out = value;
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    const UniversalKeyEntry* entry = Find(key);
    if (entry == nullptr ||
        (entry->type != ValueType::kEnumeration && entry->type != ValueType::kEnumerationReadOnly))
        return Result::kNoValue;
    ReadOnlyEnumeration* const value = Load<ReadOnlyEnumeration*>(Place(*entry));
    if (value == nullptr) return Result::kNoValue;
    static_cast<Lumaret::ReferenceCount*>(value)->AddRef();
    *out = value;
    return Result::kOk;
}

int32_t UniversalKeyStructureBase::RawFlag(const char* key) {
    return Find(key) == nullptr && IsFlag(key) ? Result::kOk : Result::kNoValue;
}

ReadOnlyStructure* StandAloneUniversalKeyAccessor::Create(void* recordStart, void* recordEnd,
                                                          const UniversalKeyEntry* tableStart,
                                                          const UniversalKeyEntry* tableEnd,
                                                          int32_t structureType,
                                                          const char* const* flagNames) {
    auto* const record = static_cast<unsigned char*>(recordStart);
    const auto* const recordLimit = static_cast<unsigned char*>(recordEnd);
    if (record == nullptr || recordLimit < record) return nullptr;
    const auto recordSize = static_cast<size_t>(recordLimit - record);
    std::vector<UniversalKeyEntry> table(tableStart, tableEnd);
    for (const UniversalKeyEntry& entry : table) {
        if (entry.key == nullptr || entry.place > recordSize || ValueSize(entry) > recordSize - entry.place)
            return nullptr;
    }
    return new UniversalKeyStructure(record, std::move(table), structureType, flagNames);
}

ReadOnlyStructure* StandAloneUniversalKeyAccessor::CreateOverTable(const UniversalKeyEntry* tableStart,
                                                                   const UniversalKeyEntry* tableEnd,
                                                                   int32_t structureType,
                                                                   const char* const* flagNames) {
    std::vector<UniversalKeyEntry> table(tableStart, tableEnd);
    for (const UniversalKeyEntry& entry : table) {
        if (entry.key == nullptr || (entry.place == 0 && ValueSize(entry) != 0)) return nullptr;
    }
    return new UniversalKeyStructure(nullptr, std::move(table), structureType, flagNames);
}

} // namespace Lumaret::Implementation::UA_Details
