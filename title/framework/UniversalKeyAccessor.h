// Universal key accessors: read-only structures over a record (or over values anywhere in memory)
// described by a key table, with optional flag keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/FlagKeyAccessor.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// One key of a universal key table. place is the byte offset of the value in the record, or, for a
// structure made over the table, the value's address. What the value is, by type code: 0 and 100 a
// bool; 10 an int32_t; 20 a double; 30 a Guid; 40 an array of parameter chars, 50 of parameter
// char16_t (the text zero-terminated within it); 60 and 61 a ReadOnlyStructure* cell, 80 to 82 a
// ReadOnlyList* cell, 90 and 91 a ReadOnlyEnumeration* cell (a null cell holds no value); 120 a
// const char* cell naming another key.
struct UniversalKeyEntry {
    const char* key;
    int32_t type;
    int32_t parameter;
    int32_t reserved;
    std::uintptr_t place;
    int32_t changedOffset; // -1: no changed mark
};

namespace UA_Details {

class StandAloneUniversalKeyAccessor {
public:
    // A structure over the record [recordStart, recordEnd) with one reference for the caller; null when
    // a table row's value does not lie inside the record. flagNames: null-ended array or null.
    static ReadOnlyStructure* Create(void* recordStart, void* recordEnd, const UniversalKeyEntry* tableStart,
                                     const UniversalKeyEntry* tableEnd, int32_t structureType,
                                     const char* const* flagNames);
    // The same over values at the addresses the rows give; null when a row has no address.
    static ReadOnlyStructure* CreateOverTable(const UniversalKeyEntry* tableStart,
                                              const UniversalKeyEntry* tableEnd, int32_t structureType,
                                              const char* const* flagNames);
};

// The raw readers over the record.
class UniversalKeyStructureBase : public virtual ReadOnlyStructure,
                                  public RawValueSource,
                                  public ReferenceCount,
                                  public MutexThreadSafe,
                                  public ManagedStructure,
                                  private HasDestroyCode {
public:
    UniversalKeyStructureBase(unsigned char* record, std::vector<UniversalKeyEntry> table,
                              int32_t structureType, const char* const* flagNames);

    ReadOnlyDataIterator* CreateIterator() override;
    ReadOnlyKeyDataIterator* CreateKeyIterator() override;

    int32_t RawType(const char* key) override;
    int32_t RawLength(const char* key) override;
    int32_t RawWLength(const char* key) override;
    int32_t RawBoolean(const char* key, bool* out) override;
    int32_t RawInteger(const char* key, int32_t* out) override;
    int32_t RawReal(const char* key, double* out) override;
    int32_t RawGuid(const char* key, Guid* out) override;
    int32_t RawName(const char* key, const char** out) override;
    int32_t RawString(const char* key, StringBuffer* record) override;
    int32_t RawWString(const char* key, WStringBuffer* record) override;
    int32_t RawStructure(const char* key, ReadOnlyStructure** out) override;
    int32_t RawList(const char* key, ReadOnlyList** out) override;
    int32_t RawEnumeration(const char* key, ReadOnlyEnumeration** out) override;
    int32_t RawFlag(const char* key) override;

private:
    // Releases the flag key accessor.
    void DestroyCode() override;
    bool IsFlag(const char* key) { return flags_ != nullptr && flags_->GetType(key) == ValueType::kFlag; }
    const UniversalKeyEntry* Find(const char* key) const;
    const unsigned char* Place(const UniversalKeyEntry& entry) const {
        return record_ != nullptr ? record_ + entry.place
                                  : reinterpret_cast<const unsigned char*>(entry.place);
    }

    unsigned char* const record_; // null for a structure over a table: places are addresses
    const std::vector<UniversalKeyEntry> table_;
    HeavyKeyAccessor* flags_ = nullptr; // one reference; null without flag names
    std::vector<const char*> keys_;     // table keys, then flag names
};

using UniversalKeyStructure = MixInROKeyAccessor<ConvertingROKAccess<UniversalKeyStructureBase>>;

} // namespace UA_Details

} // namespace Lumaret::Implementation
