// The universal key access storage: routing, records and hooks, triggers, actions, iteration and
// child linking.
#include "title/framework/UniKeyAccess.h"

#include <new>

#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/Enumerations.h"
#include "title/framework/FlagKeyAccessor.h"
#include "title/framework/KeyIterators.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace KeyedRead = KeyAccess::Read;

namespace {

// A counted value for the caller, or given back when the caller passed no output.
template <class T> void Deliver(T* value, T** out) {
    // The caller takes over the reference here. A null output is legal and means that only the
    // answer is wanted, so the other branch must give the reference back or it would leak.
    if (out != nullptr) {
        *out = value;
    } else {
        ReleaseReference(value);
    }
}

} // namespace

// Asks the held accessors in order and stops at the first that reports a type for the key, so an
// earlier accessor hides a later one with the same key. The answer is a borrowed pointer. The type
// output may be null, and is set to kNone when no accessor knows the key.
template <class S, class Count>
typename UniKeyROAccess<S, Count>::Accessor* UniKeyROAccess<S, Count>::FindOwner(const char* key,
                                                                                 int32_t* type) {
    for (Accessor* accessor : this->Held()) {
        // The cast picks the keyed type query among the accessor's interfaces. Any answer other
        // than kNone counts as ownership.
        const int32_t found = static_cast<KeyedRead::Type*>(accessor)->GetType(key);
        if (found != ValueType::kNone) {
            if (type != nullptr) *type = found;
            return accessor;
        }
    }
    if (type != nullptr) *type = ValueType::kNone;
    return nullptr;
}

// The locking form of RawType. The Raw methods in this file take no lock themselves.
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::GetType(const char* key) {
    ReadLock lock(this);
    return RawType(key);
}

template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawType(const char* key) {
    int32_t type = ValueType::kNone;
    FindOwner(key, &type);
    return type;
}

// A length is looked up directly: no read hook runs and no modification record is consulted. A key
// that ReadThrough would answer with kGone can therefore still report a length here, and a key
// nobody holds gives 0.
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawLength(const char* key) {
    Accessor* const owner = FindOwner(key, nullptr);
    return owner != nullptr ? static_cast<KeyedRead::String*>(owner)->GetLength(key) : 0;
}

// Same lookup as RawLength, but the cast selects the WString interface, whose GetLength has the
// same name as the one of String.
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawWLength(const char* key) {
    Accessor* const owner = FindOwner(key, nullptr);
    return owner != nullptr ? static_cast<KeyedRead::WString*>(owner)->GetLength(key) : 0;
}

// Null when the key has no record. The map stores pointers, so even this const method hands out
// the mutable shared record, and Pending changes it in place.
template <class S, class Count>
KeyModification* UniKeyROAccess<S, Count>::Modification(const char* key) const {
    const auto found = modifications_.find(key);
    return found != modifications_.end() ? found->second : nullptr;
}

// Lets the object behind a key refresh itself before the key is read. A key without a hook, an
// entry without a hook object and an inactive plain hook all leave silently, and the read goes on.
template <class S, class Count> void UniKeyROAccess<S, Count>::RunReadHook(const char* key) {
    auto found = readHooks_.find(key);
    // The entry under the null key is the fallback for keys without one of their own. A key that
    // has an entry never reaches the fallback, even when that entry holds a null pointer.
    if (found == readHooks_.end()) found = readHooks_.find(nullptr);
    if (found == readHooks_.end() || found->second == nullptr) return;
    const KeyReadHook& hook = *found->second;
    if (hook.object == nullptr) return;
    // A hook without text refreshes only while its object is active. With text such as "a" the
    // object is refreshed without asking IsActive.
    const bool plain = hook.text == nullptr || hook.text[0] == '\0';
    if (plain && !hook.object->IsActive()) return;
    hook.object->Refresh();
}

// The common path of the value reads: hook, then modification record, then owner, then the typed
// call. The call runs only with an accessor that reported the key, so the callables can take it by
// reference without a null check.
template <class S, class Count>
template <class Call>
int32_t UniKeyROAccess<S, Count>::ReadThrough(const char* key, bool consultModifications, Call call) {
    // Must come first: a refresh may alter what the following steps look at, and the read should
    // see the state after it.
    RunReadHook(key);
    if (consultModifications) {
        // No record, or a record in state 1, lets the read through. State 2 answers kGone, and any
        // other state, such as the 0 that Pending sets, answers kIndeterminate because a change is
        // still waiting to be applied.
        if (const KeyModification* record = Modification(key)) {
            if (record->state == 2) return Result::kGone;
            if (record->state != 1) return Result::kIndeterminate;
        }
    }
    // The type is not compared with the one requested. The owner's own typed getter decides
    // whether it can answer.
    Accessor* const owner = FindOwner(key, nullptr);
    if (owner == nullptr) return Result::kNotHeld;
    return call(*owner);
}

// This and the following readers differ only in the interface and getter they pick. All of them
// let the modification record block the read, and the getter's answer comes back unchanged.
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawBoolean(const char* key, bool* out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetBoolean(key, out); });
}
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawInteger(const char* key, int32_t* out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetInteger(key, out); });
}
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawReal(const char* key, double* out) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetReal(key, out); });
}
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawGuid(const char* key, Guid* out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::BasicTypes&>(o).GetIdentifier(key, out);
    });
}
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawName(const char* key, const char** out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetAlias(key, out); });
}
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawOpaque(const char* key, int32_t* out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetOpaque(key, out); });
}
template <class S, class Count>
int32_t UniKeyROAccess<S, Count>::RawString(const char* key, StringBuffer* record) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::String&>(o).Get(key, record); });
}
template <class S, class Count>
int32_t UniKeyROAccess<S, Count>::RawWString(const char* key, WStringBuffer* record) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::WString&>(o).Get(key, record); });
}
template <class S, class Count>
int32_t UniKeyROAccess<S, Count>::RawStructure(const char* key, ReadOnlyStructure** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetStructure(key, out);
    });
}
template <class S, class Count>
int32_t UniKeyROAccess<S, Count>::RawList(const char* key, ReadOnlyList** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetList(key, out);
    });
}
template <class S, class Count>
int32_t UniKeyROAccess<S, Count>::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetEnumeration(key, out);
    });
}
// Succeeds when any accessor holds the key, whatever its type, since the owner is not asked for a
// value. The hook still runs, and a key whose record is in state 2 answers kGone rather than kOk.
template <class S, class Count> int32_t UniKeyROAccess<S, Count>::RawFlag(const char* key) {
    return ReadThrough(key, true, [](Accessor&) { return static_cast<int32_t>(Result::kOk); });
}

// Collects the keys of the held accessors, one accessor after the other. The entries are pointers
// to the accessors' key texts, not copies, and a key held by two accessors is listed twice.
template <class S, class Count> std::vector<const char*> UniKeyROAccess<S, Count>::KeyNames() {
    std::vector<const char*> names;
    for (Accessor* accessor : this->Held()) {
        auto* const list = static_cast<KeyListGettable*>(accessor);
        // A fresh list for each accessor, so that whatever a failed GetKeyList left behind is
        // dropped with it.
        std::vector<const char*> part;
        // The count is only a hint for the reservation. It is raised to at least 0 because a
        // negative number cast to size_t would become a huge request.
        part.reserve(static_cast<size_t>(std::max(list->GetKeyCount(), 0)));
        if (list->GetKeyList(&part) == Result::kOk) names.insert(names.end(), part.begin(), part.end());
    }
    return names;
}

// Null when there are no keys, so a caller must check before stepping. The name array passed to
// Create is local and ends with this method.
template <class S, class Count>
Lumaret::ReadOnlyKeyDataIterator* UniKeyROAccess<S, Count>::CreateKeyIterator() {
    const std::vector<const char*> names = KeyNames();
    if (names.empty()) return nullptr;
    return StructureKeyReadOnlyIterator::Create(names.data(), names.data() + names.size(), this);
}

// The qualified call bypasses virtual dispatch: the iterator comes from this class's version even
// when a derived class overrides CreateKeyIterator.
template <class S, class Count> Lumaret::ReadOnlyDataIterator* UniKeyROAccess<S, Count>::CreateIterator() {
    return UniKeyROAccess<S, Count>::CreateKeyIterator();
}

template <class S, class Count> void UniKeyROAccess<S, Count>::Dump(int32_t, int32_t, int32_t) {
    for (const char* name : KeyNames()) FindOwner(name, nullptr);
}

// Overloads the read-only reader by the type of its output and asks HighLevelTypes for the
// writable object. The hook and the record rules stay the same.
template <class S, class Count>
int32_t UniKeyAccess<S, Count>::RawStructure(const char* key, Lumaret::Structure** out) {
    return this->ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::HighLevelTypes&>(o).GetStructure(key, out);
    });
}
template <class S, class Count>
int32_t UniKeyAccess<S, Count>::RawList(const char* key, Lumaret::List** out) {
    return this->ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::HighLevelTypes&>(o).GetList(key, out); });
}
template <class S, class Count>
int32_t UniKeyAccess<S, Count>::RawDynamicList(const char* key, Lumaret::DynamicList** out) {
    return this->ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::DynamicHighLevelTypes&>(o).GetDynamicList(key, out);
    });
}
// The one reader here that does not consult the modification record: a pending or gone record does
// not block a writable enumeration. The read hook still runs.
template <class S, class Count>
int32_t UniKeyAccess<S, Count>::RawEnumeration(const char* key, Lumaret::Enumeration** out) {
    return this->ReadThrough(key, false, [&](Accessor& o) {
        return static_cast<KeyedRead::HighLevelTypes&>(o).GetEnumeration(key, out);
    });
}

template <class S, class Count>
int32_t UniKeyAccess<S, Count>::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    // RawType runs no hook, so on either branch the hook runs once. Keys of other types take the
    // inherited path, where the modification record can refuse the read.
    if (this->RawType(key) != ValueType::kEnumeration)
        return UniKeyROAccess<S, Count>::RawEnumeration(key, out);
    // The writable read needs its own variable, because an Enumeration** does not convert to a
    // ReadOnlyEnumeration**. Deliver then converts the pointer itself and passes on or gives back
    // its reference.
    Lumaret::Enumeration* value = nullptr;
    const int32_t answer = RawEnumeration(key, &value);
    if (answer == Result::kOk) Deliver<ReadOnlyEnumeration>(value, out);
    return answer;
}

// Runs the action stored under a trigger key. The write lock stays held during the action, which
// runs on the calling thread. Read hooks and modification records play no part.
template <class S, class Count> int32_t UniKeyAccess<S, Count>::Trigger(const char* key) {
    WriteLock lock(this);
    int32_t type = ValueType::kNone;
    Accessor* const owner = this->FindOwner(key, &type);
    // The type test has to precede the cast below, which is unchecked. A key nobody holds gives
    // the same answer as a key of another type.
    if (owner == nullptr || type != ValueType::kTrigger) return Result::kNotConvertible;
    TriggerRecord record;
    if (const int32_t answer = static_cast<TriggerKeyAccessor*>(owner)->GetTrigger(key, &record);
        answer != Result::kOk)
        return answer;
    // A trigger without an action still counts as fired and answers kOk.
    if (record.action != nullptr) record.action(this, record.userData);
    return Result::kOk;
}

// A pending record takes the change (handled); one gone answers 150; otherwise not handled.
template <class S, class Count>
template <class Fold>
int32_t UniKeyAccess<S, Count>::Pending(const char* key, Fold fold, bool* handled) {
    *handled = false;
    KeyModification* const record = this->Modification(key);
    // State 1 means that nothing is waiting, so the caller continues with its normal read and
    // write. The kOk returned here carries no meaning while handled is false.
    if (record == nullptr || record->state == 1) return Result::kOk;
    *handled = true;
    if (record->state == 2) return Result::kGone;
    // Set before the fold, so the record keeps marking the key as changed but not yet applied, and
    // reads go on answering kIndeterminate.
    record->state = 0;
    fold(*record);
    // The folded change is a change of the key like a write: its written byte and the record's modified
    // byte tell the record's owner that there is something to apply.
    if (auto* const table = dynamic_cast<Internal::ArrayKeyAccessor::RW*>(this->FindOwner(key, nullptr)))
        table->MarkWritten(key);
    // Reported even when the owner is no array key accessor and no byte could be marked.
    this->ReportValueChange(0);
    return Result::kOk;
}

// Goes through the real addition, since a double holds every int32_t exactly. The lock is
// recursive per thread, so AddReal may take it again, and holding it here makes both one write
// bracket.
template <class S, class Count> int32_t UniKeyAccess<S, Count>::AddInteger(const char* key, int32_t value) {
    WriteLock lock(this);
    return AddReal(key, static_cast<double>(value));
}

// A key with a pending record cannot be read, so reading, adding and writing back would fail. The
// addition is folded into the record instead, and only a key without a pending change takes the
// inherited path.
template <class S, class Count> int32_t UniKeyAccess<S, Count>::AddReal(const char* key, double value) {
    WriteLock lock(this);
    bool handled = false;
    const int32_t pending = Pending(
        key, [value](KeyModification& r) { r.offset += value; }, &handled);
    if (handled) return pending;
    return SimpleKeyAccessorActions::AddReal(key, value);
}

template <class S, class Count>
int32_t UniKeyAccess<S, Count>::MultiplyInteger(const char* key, int32_t value) {
    WriteLock lock(this);
    return MultiplyReal(key, static_cast<double>(value));
}

// Like AddReal, but the fold has to change both parts of the pending change.
template <class S, class Count> int32_t UniKeyAccess<S, Count>::MultiplyReal(const char* key, double value) {
    WriteLock lock(this);
    bool handled = false;
    const int32_t pending = Pending(
        key,
        [value](KeyModification& r) {
            // The record stands for value * scale + offset, so a product reaches both. From scale
            // 1 and offset 0, adding 3 gives offset 3; multiplying by 2 then gives scale 2 and
            // offset 6, which is (value + 3) * 2. Leaving the offset alone would give value * 2 +
            // 3.
            r.scale *= value;
            r.offset *= value;
        },
        &handled);
    if (handled) return pending;
    return SimpleKeyAccessorActions::MultiplyReal(key, value);
}

// Takes the write lock while the names are gathered and the iterator is made, as the iterator
// gives writable access. The lock is released on return and does not cover the later steps of the
// iteration.
template <class S, class Count> Lumaret::KeyDataIterator* UniKeyAccess<S, Count>::CreateKeyIterator() {
    WriteLock lock(this);
    const std::vector<const char*> names = this->KeyNames();
    if (names.empty()) return nullptr;
    return StructureKeyIterator::Create(names.data(), names.data() + names.size(), this);
}

template <class S, class Count> Lumaret::DataIterator* UniKeyAccess<S, Count>::CreateIterator() {
    return UniKeyAccess<S, Count>::CreateKeyIterator();
}

namespace {

// The child value under the iterator's key when it is a structure (60), an enumeration (90) or a list
// (80, 82), read writable with a reference for the caller; null for other kinds or a failed read.
Lumaret::ReferenceCount* ReadChild(Lumaret::KeyDataIterator* iterator, int32_t type) {
    // Picks the writable reads of the iterator, which need no key because they act on the current
    // position.
    auto* const reads = static_cast<Access::Read::HighLevelTypes*>(iterator);
    if (type == ValueType::kStructure) {
        Lumaret::Structure* value = nullptr;
        return reads->GetStructure(&value) == Result::kOk ? value : nullptr;
    }
    if (type == ValueType::kEnumeration) {
        Lumaret::Enumeration* value = nullptr;
        return reads->GetEnumeration(&value) == Result::kOk ? value : nullptr;
    }
    // Both list kinds are read through the same GetList call, so a dynamic list arrives as a plain
    // List pointer.
    if (type == ValueType::kList || type == ValueType::kListDynamic) {
        Lumaret::List* value = nullptr;
        return reads->GetList(&value) == Result::kOk ? value : nullptr;
    }
    return nullptr;
}

} // namespace

// Makes this object the parent of its child structures, lists and enumerations, so that they can
// report back to it. Children that do not implement ReportBacker are passed over.
template <class S, class Count> void UniKeyAccess<S, Count>::LinkChildren() {
    Lumaret::KeyDataIterator* const iterator = UniKeyAccess<S, Count>::CreateKeyIterator();
    if (iterator == nullptr) return;
    // The test may come last because CreateKeyIterator answers null for an empty structure, so
    // there is at least one key to visit.
    do {
        const int32_t type = static_cast<Access::Read::Type*>(iterator)->GetType();
        Lumaret::ReferenceCount* const child = ReadChild(iterator, type);
        // A null child, from another kind of key or a failed read, gives a null link and is
        // skipped by the same test.
        if (auto* const link = dynamic_cast<ReportBacker*>(child)) {
            // Structures and lists are named by their key, enumerations by nothing.
            const uintptr_t value =
                type == ValueType::kEnumeration ? 0 : reinterpret_cast<uintptr_t>(iterator->GetKey());
            // The key travels as the address of its text, converted to an integer, and not as a
            // copy of the characters.
            link->SetParent(static_cast<ReportBackerSimple*>(this), value);
        }
        // Gives back the reference that ReadChild obtained. It must follow SetParent, which still
        // uses the child.
        ReleaseReference(child);
    } while (iterator->Next());
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
}

// Replaces the whole map instead of merging into it. Only the pointers are copied: the records
// stay shared, which is how changes folded by Pending become visible to the record's owner.
template <class S, class Count>
WrappedStructure& UniKeyAccess<S, Count>::SetModifications(const KeyModificationMap& modifications) {
    if (&modifications != &this->modifications_) this->modifications_ = modifications;
    return *this;
}

// Replaces all hooks at once. An entry under the null key becomes the fallback that RunReadHook
// uses for keys without an entry.
template <class S, class Count>
WrappedStructure& UniKeyAccess<S, Count>::SetReadHooks(const KeyReadHookMap& hooks) {
    if (&hooks != &this->readHooks_) this->readHooks_ = hooks;
    return *this;
}

// The member templates are defined in this source, so only the combinations listed here can be
// linked from elsewhere. A new storage or count type needs its own line.
template class UniKeyROAccess<ReadOnlyAccessStorage>;
template class UniKeyROAccess<ReadWriteAccessStorage>;
template class UniKeyAccess<ReadWriteAccessStorage>;
template class UniKeyROAccess<ReadWriteAccessStorage, AggregateReferenceCount>;
template class UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>;

namespace {

// Gives back the caller's reference to the accessor after a failed attach.
template <class U> void ReleaseAccessor(U* accessor) {
    static_cast<Lumaret::ReferenceCount*>(static_cast<ReferenceCount*>(accessor))->Release();
}

// Steps 3 to 5 of both attach functions once the array key accessor exists.
template <class U>
U* AttachRest(U* accessor, HeavyKeyAccessor* table, int32_t structureType,
              const std::vector<const char*>& flags) {
    // From here on the accessor belongs to the attach: every failure handled here releases it and
    // answers null, so the caller must not touch it after a null answer. Success returns the same
    // pointer.
    if (table == nullptr) {
        ReleaseAccessor(accessor);
        return nullptr;
    }
    try {
        accessor->Hold(table); // the creation reference moves into the storage
        // The value -1 leaves the structure type as it is.
        if (structureType != -1) accessor->SetStructureType(structureType);
        // Without flag names no second accessor is made. Otherwise it is held next to the table,
        // and FindOwner then finds the flag keys like any others.
        if (!flags.empty()) {
            HeavyKeyAccessor* const flagAccessor = FlagKeyAccessor::Create(flags, accessor);
            if (flagAccessor == nullptr) {
                ReleaseAccessor(accessor);
                return nullptr;
            }
            accessor->Hold(flagAccessor);
        }
    } catch (const std::bad_alloc&) {
        // Without memory no structure is made, and whatever was made for it is given back.
        ReleaseAccessor(accessor);
        return nullptr;
    }
    return accessor;
}

template <class U>
U* AttachRecord(U* accessor, void* recordBase, const KeyTableRow* first, const KeyTableRow* last,
                int32_t structureType, const std::vector<const char*>& flags, uint8_t* modified) {
    // Checked before the table is made, because the table is created over this accessor. A null
    // can thus be passed straight from a failed creation, with nothing to release.
    if (accessor == nullptr) return nullptr;
    return AttachRest(accessor, NullOnNoMemory([&] {
                          return Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverRecord(
                              accessor, recordBase, first, last, modified);
                      }),
                      structureType, flags);
}

template <class U>
U* AttachSelfValued(U* accessor, const Internal::ArrayKeyAccessor::KeyEntry* first,
                    const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                    const std::vector<const char*>& flags, uint8_t* modified) {
    if (accessor == nullptr) return nullptr;
    // The table is made before AttachRest is entered. A failed creation arrives there as null,
    // which keeps the release of the accessor in one place.
    return AttachRest(accessor, NullOnNoMemory([&] {
                          return Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverEntries(
                              accessor, first, last, modified);
                      }),
                      structureType, flags);
}

} // namespace

// The overloads let callers attach by the accessor's own type, while the work stays in one private
// template. The unnamed pointer after the record base is accepted and ignored.
UniKeyROAccess<ReadOnlyAccessStorage>* AttachRecordKeyTable(UniKeyROAccess<ReadOnlyAccessStorage>* accessor,
                                                            void* recordBase, void*, const KeyTableRow* first,
                                                            const KeyTableRow* last, int32_t structureType,
                                                            const std::vector<const char*>& flags,
                                                            uint8_t* modified) {
    return AttachRecord(accessor, recordBase, first, last, structureType, flags, modified);
}

UniKeyAccess<ReadWriteAccessStorage>* AttachRecordKeyTable(UniKeyAccess<ReadWriteAccessStorage>* accessor,
                                                           void* recordBase, void*, const KeyTableRow* first,
                                                           const KeyTableRow* last, int32_t structureType,
                                                           const std::vector<const char*>& flags,
                                                           uint8_t* modified) {
    return AttachRecord(accessor, recordBase, first, last, structureType, flags, modified);
}

UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>*
AttachRecordKeyTable(UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>* accessor,
                     void* recordBase, void*, const KeyTableRow* first, const KeyTableRow* last,
                     int32_t structureType, const std::vector<const char*>& flags, uint8_t* modified) {
    return AttachRecord(accessor, recordBase, first, last, structureType, flags, modified);
}

// For entries that are used without a separate record: no base pointer is passed, only the entry
// range. Failure and ownership follow the same rules as for AttachRecordKeyTable.
UniKeyROAccess<ReadOnlyAccessStorage>*
AttachSelfValuedKeyTable(UniKeyROAccess<ReadOnlyAccessStorage>* accessor,
                         const Internal::ArrayKeyAccessor::KeyEntry* first,
                         const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                         const std::vector<const char*>& flags, uint8_t* modified) {
    return AttachSelfValued(accessor, first, last, structureType, flags, modified);
}

UniKeyAccess<ReadWriteAccessStorage>*
AttachSelfValuedKeyTable(UniKeyAccess<ReadWriteAccessStorage>* accessor,
                         const Internal::ArrayKeyAccessor::KeyEntry* first,
                         const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                         const std::vector<const char*>& flags, uint8_t* modified) {
    return AttachSelfValued(accessor, first, last, structureType, flags, modified);
}

} // namespace Lumaret::Implementation
