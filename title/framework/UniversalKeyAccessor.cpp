// Creation of the universal key accessors: each is built, then filled with the array key accessor
// over its table and, when flag names are given, a flag key accessor.
#include "title/framework/UniversalKeyAccessor.h"

#include <new>
#include <vector>

#include "title/framework/ArrayKeyAccessor.h"

namespace Lumaret::Implementation::UA_Details {

namespace {

// Bytes the value of a row occupies; 0 for a kind without value memory.
size_t ValueSize(const KeyTableRow& entry) {
    switch (entry.type) {
    case ValueType::kBoolean:
        return 1;
    case ValueType::kInteger:
    case ValueType::kNone:
        return sizeof(int32_t);
    case ValueType::kReal:
        return sizeof(double);
    case ValueType::kGuid:
        return sizeof(Guid);
    case ValueType::kString:
        return entry.parameter > 0 ? static_cast<size_t>(entry.parameter) : 0;
    case ValueType::kWString:
        return entry.parameter > 0 ? static_cast<size_t>(entry.parameter) * sizeof(char16_t) : 0;
    case ValueType::kTrigger:
        return sizeof(TriggerRecord);
    case ValueType::kAlias:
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

// The rows must name their keys and keep their values (and changed marks) inside the record: a table
// that does not fit its record makes no structure rather than one that reads past it.
bool RowsFit(void* recordStart, void* recordEnd, const KeyTableRow* first, const KeyTableRow* last) {
    const auto* const start = static_cast<const unsigned char*>(recordStart);
    const auto* const end = static_cast<const unsigned char*>(recordEnd);
    if (start == nullptr || end < start || (first == nullptr && last != nullptr)) return false;
    const auto size = static_cast<size_t>(end - start);
    for (const KeyTableRow* row = first; row != last; ++row) {
        if (row->key == nullptr || row->place > size || ValueSize(*row) > size - row->place) return false;
        if (row->changedOffset != -1 &&
            (row->changedOffset < 0 || static_cast<size_t>(row->changedOffset) >= size))
            return false;
    }
    return true;
}

std::vector<const char*> FlagList(const char* const* names) {
    std::vector<const char*> flags;
    for (const char* const* name = names; name != nullptr && *name != nullptr; ++name) flags.push_back(*name);
    return flags;
}

// A stand-alone accessor locks with a mutex of its own: one that could not be made is no structure.
StandAloneUniversalKeyAccessor* MakeStandAlone() {
    auto* const made = new (std::nothrow) StandAloneUniversalKeyAccessor;
    if (made != nullptr && !made->HasLocks()) {
        static_cast<Lumaret::ReferenceCount*>(static_cast<ReferenceCount*>(made))->Release();
        return nullptr;
    }
    return made;
}

} // namespace

ReadOnlyStructure* StandAloneUniversalKeyAccessor::Create(void* recordStart, void* recordEnd,
                                                          const KeyTableRow* first, const KeyTableRow* last,
                                                          int32_t structureType,
                                                          const char* const* flagNames) {
    if (!RowsFit(recordStart, recordEnd, first, last)) return nullptr;
    return NullOnNoMemory([&]() -> ReadOnlyStructure* {
        const std::vector<const char*> flags = FlagList(flagNames);
        auto* const made = MakeStandAlone();
        if (made == nullptr) return nullptr;
        return static_cast<StandAloneUniversalKeyAccessor*>(
            AttachRecordKeyTable(made, recordStart, recordEnd, first, last, structureType, flags, nullptr));
    });
}

ReadOnlyStructure* StandAloneUniversalKeyAccessor::CreateOverTable(const KeyTableRow* first,
                                                                   const KeyTableRow* last,
                                                                   int32_t structureType,
                                                                   const char* const* flagNames) {
    return NullOnNoMemory([&]() -> ReadOnlyStructure* {
        std::vector<Internal::ArrayKeyAccessor::KeyEntry> entries;
        for (const KeyTableRow* row = first; row != last; ++row) {
            if (row->key == nullptr || (row->place == 0 && ValueSize(*row) != 0)) return nullptr;
            entries.push_back(
                {row->key, row->type, row->parameter, 0, reinterpret_cast<void*>(row->place), nullptr});
        }
        const std::vector<const char*> flags = FlagList(flagNames);
        auto* const made = MakeStandAlone();
        if (made == nullptr) return nullptr;
        return static_cast<StandAloneUniversalKeyAccessor*>(AttachSelfValuedKeyTable(
            made, entries.data(), entries.data() + entries.size(), structureType, flags, nullptr));
    });
}

WrappedStructure* ChildUniversalKeyAccessor::Create(Lumaret::TransactionSafety* owner,
                                                    Lumaret::ReferenceCount* aggregate, void* recordStart,
                                                    void* recordEnd, const KeyTableRow* first,
                                                    const KeyTableRow* last, int32_t structureType,
                                                    const char* const* flagNames, uint8_t* modified) {
    if (!RowsFit(recordStart, recordEnd, first, last)) return nullptr;
    return NullOnNoMemory([&]() -> WrappedStructure* {
        const std::vector<const char*> flags = FlagList(flagNames);
        auto* const made = new (std::nothrow) ChildUniversalKeyAccessor(owner, aggregate);
        if (made == nullptr) return nullptr;
        return static_cast<ChildUniversalKeyAccessor*>(
            AttachRecordKeyTable(made, recordStart, recordEnd, first, last, structureType, flags, modified));
    });
}

WrappedStructure* UniversalKeyAccessor::Create(Lumaret::TransactionSafety* owner, void* recordStart,
                                               void* recordEnd, const KeyTableRow* first,
                                               const KeyTableRow* last, int32_t structureType,
                                               const char* const* flagNames, uint8_t* modified) {
    if (!RowsFit(recordStart, recordEnd, first, last)) return nullptr;
    return NullOnNoMemory([&]() -> WrappedStructure* {
        const std::vector<const char*> flags = FlagList(flagNames);
        auto* const made = new (std::nothrow) UniversalKeyAccessor(owner);
        if (made == nullptr) return nullptr;
        return static_cast<UniversalKeyAccessor*>(
            AttachRecordKeyTable(made, recordStart, recordEnd, first, last, structureType, flags, modified));
    });
}

} // namespace Lumaret::Implementation::UA_Details
