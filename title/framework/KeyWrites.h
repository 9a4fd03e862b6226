// The writable faces of a universal key accessor: the keyed reads that hand out writable objects and
// every typed write. A write takes the value in the writer's kind, converts it to the kind the key
// stores, decides whether the value changes, keeps integers and reals within the key's limits, stores
// through the key's owner and reports the change up the structure's report chain, all under the
// structure's write lock.
#pragma once

#include <cstdint>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/UniKeyAccess.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

// Exposes the raw readers and the storage of a read-write T to the writable mix-in.
template <class T> class ConvertingRWKAccess : public T {
public:
    using T::T;
};

// One value handed to a typed write, in the writer's kind (the columns of the write matrix).
struct WrittenValue {
    enum Kind : uint8_t {
        kBoolean,
        kInteger,
        kReal,
        kGuid,
        kName,
        kIndex, // the opaque word: an enumeration index
        kText,  // 8-bit text of length characters, terminator included (at most length - 1 are read)
        kWText,
        kStructure,
        kList,
        kEnumeration,
    };
    Kind kind = kBoolean;
    bool boolean = false;
    int32_t integer = 0; // also the index
    double real = 0.0;
    Guid guid{};
    const char* name = nullptr;
    int32_t length = 0;
    const char* text = nullptr;
    const char16_t* wtext = nullptr;
    ReadOnlyStructure* structure = nullptr;
    ReadOnlyList* list = nullptr;
    ReadOnlyEnumeration* enumeration = nullptr;
};

// One key's value copied from a structure into another by the type the source gives: the source's
// read failure, else the destination write's answer. Kinds without a copy (triggers, flags, aliases,
// opaque words, unknown keys) and a text of length below 1 answer -1 and write nothing.
int32_t CopyKeyValue(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
// CopyKeyValue for every key the iteration names from its current one on (null names skipped): 0.
int32_t CopyKeyValues(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from,
                      Lumaret::ReadOnlyKeyDataIterator* keys);
// Every key the destination has takes the source's value, under the destination's write lock (its key
// iterator holds its exclusive lock inside); keys the source lacks keep theirs. Always 1.
int32_t CopyStructureValues(Lumaret::Structure* into, ReadOnlyStructure* const* from);
int32_t CopyStructureValues(Lumaret::Structure* into, Lumaret::Structure* from);

// C: a converting read-write universal storage. Writes answer 0 (written, or nothing to write because
// the value is unchanged), 120 (an object key without a valid value yet), 130 (not convertible, or
// not writable by this operation), 150 (the key's object is gone), -1 (unknown key, no value object)
// or -40 (the storage entry is not of the stored kind).
template <class C> class MixInKeyAccessor : public MixInROKeyAccessor<C>, public virtual KeyAccess::Accessor {
public:
    using MixInROKeyAccessor<C>::MixInROKeyAccessor;
    using MixInROKeyAccessor<C>::GetStructure;
    using MixInROKeyAccessor<C>::GetList;
    using MixInROKeyAccessor<C>::GetEnumeration;

    // Only the matching stored kind is handed out (structure 60; list 80 or 82; enumeration 90;
    // dynamic list 82); any other kind goes to the key's alias, 130 for a key that is no alias.
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override;
    int32_t GetList(const char* key, Lumaret::List** out) override;
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList** out) override;

    int32_t SetBoolean(const char* key, bool value) override;
    int32_t SetInteger(const char* key, int32_t value) override;
    int32_t SetReal(const char* key, double value) override;
    int32_t SetIdentifier(const char* key, Guid value) override;
    // The name pointer itself is stored; the text is not copied.
    int32_t SetAlias(const char* key, const char* value) override;
    // Taken only as an enumeration index.
    int32_t SetOpaque(const char* key, int32_t value) override;
    using KeyAccess::Write::String::Set;
    using KeyAccess::Write::WString::Set;
    int32_t Set(const char* key, int32_t length, const char* text) override;
    int32_t Set(const char* key, int32_t length, const char16_t* text) override;
    int32_t SetStructure(const char* key, ReadOnlyStructure* value) override;
    int32_t SetList(const char* key, ReadOnlyList* value) override;
    int32_t SetEnumeration(const char* key, ReadOnlyEnumeration* value) override;

    // The typed store of a stored kind (codes first and second): the key's state (2: 150, any other
    // becomes 1, valid), then the owner of the key, whose type code must be one of the kind's (-40
    // otherwise; no owner -1), and its write, whose answer is returned. Runs under the caller's lock.
    template <class Call> int32_t Store(const char* key, int32_t first, int32_t second, Call call);

private:
    int32_t Write(const char* key, const WrittenValue& value);
    template <class Native, class Again>
    int32_t WritableRead(const char* key, int32_t first, int32_t second, Native native, Again again);
};

template <class C>
template <class Call>
int32_t MixInKeyAccessor<C>::Store(const char* key, int32_t first, int32_t second, Call call) {
    if (KeyModification* const record = this->Modification(key)) {
        if (record->state == 2) return Result::kGone;
        record->state = 1;
    }
    int32_t type = ValueType::kNone;
    HeavyKeyAccessor* const owner = this->FindOwner(key, &type);
    if (owner == nullptr) return Result::kNoValue;
    if (type != first && type != second) return Result::kNotSupported;
    return call(*owner);
}

extern template class MixInKeyAccessor<ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage>>>;
extern template class MixInKeyAccessor<
    ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>>>;

} // namespace Lumaret::Implementation
