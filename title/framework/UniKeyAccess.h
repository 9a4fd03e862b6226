// The universal key access storage: one keyed structure whose keys come from several heavy key
// accessors (the array key accessor over the structure's key table, then the flag key accessor when
// the structure has flags). Each keyed request goes to the first held accessor that knows the key. The
// storage also keeps per-key modification records (a key whose value is pending or gone) and read
// hooks run before every typed read, fires trigger keys, folds add and multiply requests on pending
// keys into their records, links child values into the report chain and iterates the keys.
// Conversions between kinds are not done here: the typed keyed slots are left to the classes above.
#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/Conversions.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/HeavyKeyAccessors.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// The state of one key here: 1 it holds a valid value; 2 its object is no longer valid (150); any
// other value, normally 0, no valid value yet (120). While there is none, add and multiply requests
// accumulate an affine change, new value = scale x value + offset, for the record's owner to apply.
struct KeyModification {
    int32_t state = 0;
    double offset = 0.0;
    double scale = 1.0;
};

// What a read hook calls: Refresh when the hook applies.
class ReadHookObject {
public:
    virtual bool IsActive() = 0;
    virtual void Refresh() = 0;

protected:
    ~ReadHookObject() = default;
};

// A read hook: with an empty or null text it applies only while its object is active; with a text it
// always applies.
struct KeyReadHook {
    ReadHookObject* object = nullptr;
    const char* text = nullptr;
};

// Neither map owns its records: the installer keeps them alive while they are installed.
using KeyModificationMap = std::map<const char*, KeyModification*, CStringLess>;
using KeyReadHookMap = std::map<const char*, KeyReadHook*, CStringLess>; // a null key: the default hook

class DataDumping {
public:
    virtual void Dump(int32_t first, int32_t second, int32_t third) = 0;
    virtual ~DataDumping() = default;
};

class WrappedStructure : public virtual Lumaret::Structure, public virtual ReportBacker {
public:
    // Makes this structure the report parent of every child value it holds that is a report link.
    virtual void LinkChildren() = 0;
    virtual WrappedStructure& SetModifications(const KeyModificationMap& modifications) = 0;
    virtual WrappedStructure& SetReadHooks(const KeyReadHookMap& hooks) = 0;
};

// The held accessors (T: the heavy accessor kind), released first to last when the structure ends.
template <class T> class AccessStorage : private HasDestroyCode {
public:
    using Accessor = T;
    // Takes over one reference, also when there is no memory to keep it (the reference is then
    // given back and the failure passed on).
    void Hold(T* accessor) {
        try {
            accessors_.push_back(accessor);
        } catch (...) {
            static_cast<Lumaret::ReferenceCount*>(accessor)->Release();
            throw;
        }
    }
    const std::vector<T*>& Held() const { return accessors_; }

private:
    void DestroyCode() override {
        for (T* accessor : accessors_) static_cast<Lumaret::ReferenceCount*>(accessor)->Release();
        accessors_.clear();
    }
    std::vector<T*> accessors_;
};

using ReadOnlyAccessStorage = AccessStorage<HeavyReadOnlyKeyAccessor>;
using ReadWriteAccessStorage = AccessStorage<HeavyKeyAccessor>;

// The read-only storage: routing of reads, type and length queries, key iteration, the per-key
// modification records and read hooks. Its typed read primitives are the raw readers a converting
// mix-in wraps, each run under the caller's lock; the keyed slots stay abstract, and so does the
// lock, which the class built on it supplies.
template <class S, class Count = ReferenceCount>
class UniKeyROAccess : public virtual Lumaret::ReadOnlyStructure,
                       public virtual TextSides::KeyedString,
                       public virtual TextSides::KeyedWString,
                       public virtual DataDumping,
                       public ManagedStructure,
                       public Count,
                       public RawValueSource,
                       public S {
public:
    using Accessor = typename S::Accessor;

    // Under the read lock: the first held accessor's type that is not -1, or -1.
    int32_t GetType(const char* key) override;

    // The owner of the key in storage order, with its type; null (type -1) when none knows the key.
    Accessor* FindOwner(const char* key, int32_t* type);

    // The typed read primitives: the key's read hook; its modification record (state 2: 150, not 1:
    // 120); the owner (none: 100); the owner's read of the same kind. The flag read answers 0 once
    // the owner is found. The type and lengths take no lock of their own (the owners' do).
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
    int32_t RawOpaque(const char* key, int32_t* out);
    // The read hook alone, for stores that run it before writing.
    void RunReadHook(const char* key);
    // The key's modification record, or null.
    KeyModification* Modification(const char* key) const;

    // A read-only key iterator over every held accessor's names in storage order; null without keys.
    Lumaret::ReadOnlyKeyDataIterator* CreateKeyIterator() override;
    Lumaret::ReadOnlyDataIterator* CreateIterator() override;
    // Resolves every key's owner; writes nothing.
    void Dump(int32_t first, int32_t second, int32_t third) override;

protected:
    // The count's arguments: the class name, after the owning aggregate for a part's count.
    template <class... Arguments>
    explicit UniKeyROAccess(Arguments&&... arguments) : Count(std::forward<Arguments>(arguments)...) {}

    // The owner's length (its lock); 0 without an owner.
    int32_t GetStringLength(const char* key) override { return RawLength(key); }
    int32_t GetWStringLength(const char* key) override { return RawWLength(key); }

    std::vector<const char*> KeyNames();
    template <class Call> int32_t ReadThrough(const char* key, bool consultModifications, Call call);

    KeyModificationMap modifications_; // map A
    KeyReadHookMap readHooks_;         // map B
};

// The read-write storage: triggers, add and multiply, child linking into the report chain,
// observation. The writable reads below serve the keyed slots of the classes above, each under the
// caller's lock; the locks are those of the class built on it (an owner's transaction safety).
template <class S, class Count = ReferenceCount>
class UniKeyAccess : public virtual WrappedStructure,
                     public UniKeyROAccess<S, Count>,
                     public virtual SimpleKeyAccessorActions,
                     public ReportBackerSimple,
                     public StructureObservationViaReportBacker {
public:
    using typename UniKeyROAccess<S, Count>::Accessor;

    int32_t RawStructure(const char* key, Lumaret::Structure** out);
    int32_t RawList(const char* key, Lumaret::List** out);
    int32_t RawDynamicList(const char* key, Lumaret::DynamicList** out);
    // The writable enumeration is read whatever the key's record says.
    int32_t RawEnumeration(const char* key, Lumaret::Enumeration** out);
    using UniKeyROAccess<S, Count>::RawStructure;
    using UniKeyROAccess<S, Count>::RawList;
    using UniKeyROAccess<S, Count>::RawEnumeration;
    // On this stack a code-90 key is read through its writable primitive, which does not consult the
    // key's modification record; a code-91 key as the read-only storage reads it.
    int32_t RawEnumeration(const char* key, ReadOnlyEnumeration** out) override;

    // Under the write lock: 130 for a key that is not a trigger; the owner's GetTrigger failure; else
    // the action (when set) with this structure and the user data, under the lock; 0.
    int32_t Trigger(const char* key) override;
    // Under the write lock. A record gone: 150; a record pending: folded into it, the key's written byte
    // and the modified byte set, a change of the whole structure reported, 0; otherwise the structure's own
    // read and write. Integers go through the real forms.
    int32_t AddInteger(const char* key, int32_t value) override;
    int32_t AddReal(const char* key, double value) override;
    int32_t MultiplyInteger(const char* key, int32_t value) override;
    int32_t MultiplyReal(const char* key, double value) override;

    // A read-write key iterator over every held accessor's names in storage order (under the write
    // lock); null without keys.
    Lumaret::KeyDataIterator* CreateKeyIterator() override;
    Lumaret::DataIterator* CreateIterator() override;

    void LinkChildren() override;
    WrappedStructure& SetModifications(const KeyModificationMap& modifications) override;
    WrappedStructure& SetReadHooks(const KeyReadHookMap& hooks) override;

    using StructureObservationViaReportBacker::AddObserver;
    using StructureObservationViaReportBacker::RemoveObserver;

protected:
    template <class... Arguments>
    explicit UniKeyAccess(Arguments&&... arguments)
        : UniKeyROAccess<S, Count>(std::forward<Arguments>(arguments)...) {}

private:
    template <class Fold> int32_t Pending(const char* key, Fold fold, bool* handled);
};

extern template class UniKeyROAccess<ReadOnlyAccessStorage>;
extern template class UniKeyROAccess<ReadWriteAccessStorage>;
extern template class UniKeyAccess<ReadWriteAccessStorage>;
extern template class UniKeyROAccess<ReadWriteAccessStorage, AggregateReferenceCount>;
extern template class UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>;

// What make() gives, or null when there is no memory for it: a creator then makes nothing and keeps
// nothing of what it made on the way.
template <class Make> auto NullOnNoMemory(Make make) -> decltype(make()) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Fill a new universal accessor, read-only or read-write: the array key accessor over the table
// (owner: the accessor, whose locks it shares), the structure type unless -1, and a flag key accessor
// when there are flag names. The accessor, or null after releasing it (also for a null accessor). The
// record's end is not used.
UniKeyROAccess<ReadOnlyAccessStorage>*
AttachRecordKeyTable(UniKeyROAccess<ReadOnlyAccessStorage>* accessor, void* recordBase, void* recordEnd,
                     const KeyTableRow* first, const KeyTableRow* last, int32_t structureType,
                     const std::vector<const char*>& flags, uint8_t* modified);
UniKeyAccess<ReadWriteAccessStorage>*
AttachRecordKeyTable(UniKeyAccess<ReadWriteAccessStorage>* accessor, void* recordBase, void* recordEnd,
                     const KeyTableRow* first, const KeyTableRow* last, int32_t structureType,
                     const std::vector<const char*>& flags, uint8_t* modified);
UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>*
AttachRecordKeyTable(UniKeyAccess<ReadWriteAccessStorage, AggregateReferenceCount>* accessor,
                     void* recordBase, void* recordEnd, const KeyTableRow* first, const KeyTableRow* last,
                     int32_t structureType, const std::vector<const char*>& flags, uint8_t* modified);
UniKeyROAccess<ReadOnlyAccessStorage>*
AttachSelfValuedKeyTable(UniKeyROAccess<ReadOnlyAccessStorage>* accessor,
                         const Internal::ArrayKeyAccessor::KeyEntry* first,
                         const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                         const std::vector<const char*>& flags, uint8_t* modified);
UniKeyAccess<ReadWriteAccessStorage>*
AttachSelfValuedKeyTable(UniKeyAccess<ReadWriteAccessStorage>* accessor,
                         const Internal::ArrayKeyAccessor::KeyEntry* first,
                         const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                         const std::vector<const char*>& flags, uint8_t* modified);

} // namespace Lumaret::Implementation
