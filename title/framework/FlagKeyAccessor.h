// Flag keys: presence-only keys (type 110) that a structure answers beside the keys of its table. The
// flag key accessor is the heavy key accessor of a structure's flags: a flag reads as the boolean true
// and as nothing else, every write is refused with 140, and the names are listed for key iteration.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/HeavyKeyAccessors.h"

namespace Lumaret::Implementation {

// Counts its own references and locks through its owner (the structure whose flags it answers), so
// it is used only while the owner lives. The names are kept as pointers and must outlive it.
class FlagKeyAccessor : public virtual HeavyKeyAccessor, public ReferenceCount, public AggregateThreadSafe {
public:
    // The accessor over the names in order, duplicates kept, with one reference for the caller.
    static HeavyKeyAccessor* Create(const std::vector<const char*>& names, Lumaret::ThreadSafety* owner);

    // 0 when the key is one of the names (byte for byte, case and length agreeing), 100 otherwise; a
    // null key matches nothing and a null name is skipped. Under the owner's read lock.
    int32_t FindFlag(const char* key);

    // 110 for a flag, -1 for any other key.
    int32_t GetType(const char* key) override;
    // A flag reads true (a null output takes nothing and still answers 0); other keys 100.
    int32_t GetBoolean(const char* key, bool* out) override;
    // Every other read answers 130 for a flag and 100 for any other key.
    int32_t GetInteger(const char* key, int32_t* out) override;
    int32_t GetReal(const char* key, double* out) override;
    int32_t GetIdentifier(const char* key, Guid* out) override;
    int32_t GetAlias(const char* key, const char** out) override;
    int32_t GetOpaque(const char* key, int32_t* out) override;
    // 0 for every key, in both widths.
    int32_t GetLength(const char* key) override;
    int32_t Get(const char* key, char* buffer, int32_t capacity) override;
    int32_t Get(const char* key, StringBuffer* record) override;
    int32_t Get(const char* key, char16_t* buffer, int32_t capacity) override;
    int32_t Get(const char* key, WStringBuffer* record) override;
    int32_t GetStructure(const char* key, ReadOnlyStructure** out) override;
    int32_t GetList(const char* key, ReadOnlyList** out) override;
    int32_t GetEnumeration(const char* key, ReadOnlyEnumeration** out) override;
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override;
    int32_t GetList(const char* key, Lumaret::List** out) override;
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList** out) override;
    // 130 for a flag (the record untouched), 100 for any other key.
    int32_t GetTrigger(const char* key, TriggerRecord* out) override;

    // Every write answers 140, whatever the key.
    int32_t SetBoolean(const char* key, bool value) override;
    int32_t SetInteger(const char* key, int32_t value) override;
    int32_t SetReal(const char* key, double value) override;
    int32_t SetIdentifier(const char* key, Guid value) override;
    int32_t SetAlias(const char* key, const char* value) override;
    int32_t SetOpaque(const char* key, int32_t value) override;
    using KeyAccess::Write::String::Set;
    using KeyAccess::Write::WString::Set;
    int32_t Set(const char* key, int32_t length, const char* text) override;
    int32_t Set(const char* key, int32_t length, const char16_t* text) override;
    int32_t SetStructure(const char* key, ReadOnlyStructure* value) override;
    int32_t SetList(const char* key, ReadOnlyList* value) override;
    int32_t SetEnumeration(const char* key, ReadOnlyEnumeration* value) override;
    // The read comes first: 130 for a flag, 100 for any other key; nothing is written.
    int32_t AddInteger(const char* key, int32_t value) override;
    int32_t AddReal(const char* key, double value) override;
    int32_t MultiplyInteger(const char* key, int32_t value) override;
    int32_t MultiplyReal(const char* key, double value) override;

    int32_t GetKeyCount() override;
    // Under the owner's read lock.
    int32_t GetKeyList(std::vector<const char*>* names) override;

private:
    FlagKeyAccessor(const std::vector<const char*>& names, Lumaret::ThreadSafety* owner);
    // 130 for a flag, 100 otherwise: the answer of every read a flag does not offer.
    int32_t NotOfferedRead(const char* key) {
        return FindFlag(key) == Result::kOk ? Result::kNotConvertible : Result::kNotHeld;
    }

    std::vector<const char*> lookupNames_;
    std::vector<const char*> listedNames_;
};

} // namespace Lumaret::Implementation
