// Structure descriptors: the keys of one structure type with their value types, nested type or
// enumeration identifiers and key descriptions (defaults, limits, steps, flags). A descriptor is itself
// a read-only structure whose keys read their default values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Structures.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret {

class KeyAccessDescriptors {
public:
    // 0 and the key's description with a reference for the caller (out may be null), or why not.
    virtual int32_t GetKeyDescriptor(const char* key, ReadOnlyStructure** out) = 0;
    // Not supported by descriptors: -40.
    virtual int32_t GetKeyDescriptorReserved1(const char* key, ReadOnlyStructure** out) = 0;
    virtual int32_t GetKeyDescriptorReserved2(const char* key, ReadOnlyStructure** out) = 0;
    virtual ~KeyAccessDescriptors() = default;
};

// What the structure manager stores and hands out.
class StructureDescriptor : public virtual ReadOnlyStructure,
                            public virtual Lumaret::StructureType,
                            public virtual KeyAccessDescriptors {};

namespace Implementation {

// A row of a static key table.
struct KeyRecord {
    const char* key;    // static text, never copied
    int32_t type;       // value type code
    int32_t identifier; // nested structure type (60, 61) or enumeration (90, 91); -1 for none
};

// Memory that lives until the process ends (key description records, element records, cells),
// zero-filled and aligned for any value. Thread-safe.
void* AllocateForProcessLifetime(size_t bytes);

// Key order: byte-wise as signed 8-bit characters, a shorter text first.
struct KeyOrder {
    bool operator()(const char* left, const char* right) const;
};

class StructureDescriptor_Base : public virtual Lumaret::StructureDescriptor,
                                 public RawValueSource,
                                 public ReferenceCount,
                                 public MutexThreadSafe,
                                 public ManagedStructure,
                                 private HasDestroyCode {
public:
    // Takes a reference on the descriptions structure (null allowed). A later record of the same key
    // replaces the earlier one; the key list holds the recorded and the described keys once each, in
    // key order.
    StructureDescriptor_Base(ReadOnlyStructure* descriptions, const KeyRecord* first, const KeyRecord* end,
                             int32_t identifier);

    int32_t GetKeyDescriptor(const char* key, ReadOnlyStructure** out) override;
    int32_t GetKeyDescriptorReserved1(const char* key, ReadOnlyStructure** out) override;
    int32_t GetKeyDescriptorReserved2(const char* key, ReadOnlyStructure** out) override;
    ReadOnlyDataIterator* CreateIterator() override;
    ReadOnlyKeyDataIterator* CreateKeyIterator() override;

    // The default readers: each key reads the "Default" of its description.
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

    const std::vector<const char*>& KeyList() const { return keyList_; }

private:
    struct KeyInfo {
        int32_t type;
        int32_t identifier;
    };
    void DestroyCode() override;
    template <class Read> int32_t ReadDefault(const char* key, Read read);

    ReadOnlyStructure* descriptions_ = nullptr;
    std::map<const char*, KeyInfo, KeyOrder> keyMap_;
    std::vector<const char*> keyList_;
};

class StructureDescriptor final : public MixInROKeyAccessor<ConvertingROKAccess<StructureDescriptor_Base>> {
public:
    using MixInROKeyAccessor::MixInROKeyAccessor;
};

// A new descriptor with one reference for the caller. identifier -1: no structure type.
Lumaret::StructureDescriptor* CreateStructureDescriptor(ReadOnlyStructure* descriptions,
                                                        const KeyRecord* first, const KeyRecord* end,
                                                        int32_t identifier);

// A key description with the real attributes "Default", "Max", "Min" and "Step" (fields in that order
// in a process-lifetime record) and one presence-only flag per name of the null-ended array (null: no
// flags). One reference for the caller.
ReadOnlyStructure* MakeRealLimits(double defaultValue, double min, double max, double step,
                                  const char* const* flagNames);
ReadOnlyStructure* MakeRealLimitsPlain(double defaultValue, double min, double max, double step);

// Fills a descriptions-table row {key, 61, 0, 0, cell, 0}, the cell (process lifetime) taking over the
// caller's reference on the description.
void MakeKeyRecordEntry(KeyTableRow* entry, const char* key, ReadOnlyStructure* description);

// A descriptor from a key table and, when the descriptions table is not empty, a descriptions
// structure over it. One reference for the caller.
Lumaret::StructureDescriptor* BuildDescriptor(const KeyRecord* first, const KeyRecord* end,
                                              const KeyTableRow* descriptionsFirst,
                                              const KeyTableRow* descriptionsEnd, int32_t identifier);

} // namespace Implementation

} // namespace Lumaret
