// The key iteration of a structure: walks a list of key names and answers every key-less value
// operation by the structure's keyed operation of the same slot, with the current key in front. An
// iterator keeps its structure alive and locked for its whole life: the read-only one holds the
// structure's read lock, the read-write one its exclusive transaction lock; another thread whose lock
// conflicts waits until the iterator's last Release. Each call also takes the iterator's own mutex
// (write lock to move or write, read lock to read); when that is refused, or there is no structure,
// the call gives its default answer (false, null, -1, or 0 for a text length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/AccessSlots.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

// The key list, the cursor, the structure's reference and its lock. The names are copied as pointers:
// their texts must outlive the iterator. The lock interfaces stay open for the concrete class.
template <class S, class StructureLock>
class BareKeyAccessorIterator : public virtual Lumaret::ReadOnlyKeyDataIterator,
                                public ReferenceCount,
                                private HasDestroyCode {
public:
    const char* GetKey() override;
    // False at either end (the cursor stays) and without a structure.
    bool Next() override;
    bool Previous() override;

protected:
    // With a structure: one reference on it and its lock, taken here, then the names in order.
    BareKeyAccessorIterator(const char* const* first, const char* const* last, S* structure);

    // The keyed call on the structure under the iterator's own lock, or the fallback.
    template <bool kWrite, class Fallback, class Call>
    std::invoke_result_t<Call, S&, const char*> Answer(Fallback fallback, Call call);

private:
    // Gives the structure's lock back, then its reference, then frees the names.
    void DestroyCode() override;

    std::vector<const char*> keys_;
    size_t cursor_ = 0;
    S* structure_;
    StructureLock* structureLock_ = nullptr; // owned
};

// The key-less reads over the structure's keyed reads.
template <class S, class StructureLock>
class StructureKeyReadOnlyIterator_base : public BareKeyAccessorIterator<S, StructureLock>,
                                          public virtual TextSides::KeylessString,
                                          public virtual TextSides::KeylessWString {
public:
    int32_t GetType() override;
#define LUMARET_DECLARE_READ(interface, slot, operation, argument, kind, rule)                               \
    int32_t operation(argument out) override;
    LUMARET_BASIC_READ_SLOTS(LUMARET_DECLARE_READ)
#undef LUMARET_DECLARE_READ
    int32_t Get(char* buffer, int32_t capacity) override;
    int32_t Get(StringBuffer* record) override;
    int32_t Get(char16_t* buffer, int32_t capacity) override;
    int32_t Get(WStringBuffer* record) override;
    int32_t GetStructure(ReadOnlyStructure** out) override;
    int32_t GetList(ReadOnlyList** out) override;
    int32_t GetEnumeration(ReadOnlyEnumeration** out) override;

protected:
    using BareKeyAccessorIterator<S, StructureLock>::BareKeyAccessorIterator;
    int32_t GetStringLength() override;
    int32_t GetWStringLength() override;
};

class StructureKeyReadOnlyIterator
    : public StructureKeyReadOnlyIterator_base<Lumaret::ReadOnlyStructure, ReadLock>,
      public MutexThreadSafe {
public:
    // Null for an empty range; else an iterator on the first name, with one reference for the caller.
    // A null structure gives an iterator without keys.
    static Lumaret::ReadOnlyKeyDataIterator* Create(const char* const* first, const char* const* last,
                                                    Lumaret::ReadOnlyStructure* structure);

private:
    using StructureKeyReadOnlyIterator_base::StructureKeyReadOnlyIterator_base;
};

class StructureKeyIterator : public virtual Lumaret::KeyDataIterator,
                             public StructureKeyReadOnlyIterator_base<Lumaret::Structure, TransactionLock>,
                             public MutexThreadSafe {
public:
    static Lumaret::KeyDataIterator* Create(const char* const* first, const char* const* last,
                                            Lumaret::Structure* structure);

    int32_t GetStructure(Lumaret::Structure** out) override;
    int32_t GetList(Lumaret::List** out) override;
    int32_t GetEnumeration(Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(Lumaret::DynamicList** out) override;
    using StructureKeyReadOnlyIterator_base::GetEnumeration;
    using StructureKeyReadOnlyIterator_base::GetList;
    using StructureKeyReadOnlyIterator_base::GetStructure;
#define LUMARET_DECLARE_WRITE(interface, slot, operation, argument, kind, rule)                              \
    int32_t operation(argument value) override;
    LUMARET_BASIC_WRITE_SLOTS(LUMARET_DECLARE_WRITE)
#undef LUMARET_DECLARE_WRITE
    using Access::Write::String::Set;
    using Access::Write::WString::Set;
    int32_t Set(int32_t length, const char* text) override;
    int32_t Set(int32_t length, const char16_t* text) override;
    int32_t SetStructure(ReadOnlyStructure* value) override;
    int32_t SetList(ReadOnlyList* value) override;
    int32_t SetEnumeration(ReadOnlyEnumeration* value) override;
    int32_t AddInteger(int32_t value) override;
    int32_t AddReal(double value) override;
    int32_t MultiplyInteger(int32_t value) override;
    int32_t MultiplyReal(double value) override;

private:
    using StructureKeyReadOnlyIterator_base::StructureKeyReadOnlyIterator_base;
};

} // namespace Lumaret::Implementation
