// Universal key accessors: keyed structures over a plain record (or over values anywhere in memory)
// described by a key table, with optional flag keys. The stand-alone accessor is read-only and locks
// with a mutex of its own; the child and universal accessors are writable and lock through their
// owner's transaction safety, the child also counting with its owning aggregate.
#pragma once

#include <cstdint>

#include "title/framework/Aggregates.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/KeyTables.h"
#include "title/framework/KeyWrites.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/UniKeyAccess.h"

namespace Lumaret::Implementation::UA_Details {

using ReadOnlyStack = MixInROKeyAccessor<ConvertingROKAccess<UniKeyROAccess<ReadOnlyAccessStorage>>>;
using ReadWriteStack = MixInKeyAccessor<ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage>>>;
using ChildStack =
    MixInKeyAccessor<ConvertingRWKAccess<UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>>>;

class StandAloneUniversalKeyAccessor : public ReadOnlyStack, public TransactionSafety_base<MutexThreadSafe> {
public:
    // A read-only structure over the record [recordStart, recordEnd) with one reference for the
    // caller; null when a row has no name or its value does not lie inside the record, or when it
    // cannot be made. flagNames: a null-ended array of flag keys, or null.
    static ReadOnlyStructure* Create(void* recordStart, void* recordEnd, const KeyTableRow* first,
                                     const KeyTableRow* last, int32_t structureType,
                                     const char* const* flagNames);
    // The same over values at the addresses the rows give, without changed marks; null when a row has
    // no name, or has a value and no address.
    static ReadOnlyStructure* CreateOverTable(const KeyTableRow* first, const KeyTableRow* last,
                                              int32_t structureType, const char* const* flagNames);

    // For classes that build on this one: fill them with the attach functions.
    StandAloneUniversalKeyAccessor() : ReadOnlyStack("StandAloneUniversalKeyAccessor") {}
};

// A writable structure over a record that belongs to a parent: its locks are the owner's, and each
// further reference also holds one of the owning aggregate.
class ChildUniversalKeyAccessor final : public ChildStack, public AggregateTransactionSafety {
public:
    // One reference for the caller, or null when a row lies outside the record or it cannot be made.
    // owner and aggregate may be null; modified (null allowed) is set by every changing write.
    static WrappedStructure* Create(Lumaret::TransactionSafety* owner, Lumaret::ReferenceCount* aggregate,
                                    void* recordStart, void* recordEnd, const KeyTableRow* first,
                                    const KeyTableRow* last, int32_t structureType,
                                    const char* const* flagNames, uint8_t* modified);

private:
    ChildUniversalKeyAccessor(Lumaret::TransactionSafety* owner, Lumaret::ReferenceCount* aggregate)
        : ChildStack(aggregate, "ChildUniversalKeyAccessor"), AggregateTransactionSafety(owner) {}
};

// A writable structure over a record with its own count and the owner's locks.
class UniversalKeyAccessor final : public ReadWriteStack, public AggregateTransactionSafety {
public:
    static WrappedStructure* Create(Lumaret::TransactionSafety* owner, void* recordStart, void* recordEnd,
                                    const KeyTableRow* first, const KeyTableRow* last, int32_t structureType,
                                    const char* const* flagNames, uint8_t* modified);

private:
    explicit UniversalKeyAccessor(Lumaret::TransactionSafety* owner)
        : ReadWriteStack("UniversalKeyAccessor"), AggregateTransactionSafety(owner) {}
};

} // namespace Lumaret::Implementation::UA_Details
