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
#include <vector>

#include "title/framework/ArrayKeyAccessor.h"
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

// The held accessors, released first to last when the structure ends.
class AccessStorage : private HasDestroyCode {
public:
    // Takes over one reference.
    void Hold(HeavyKeyAccessor* accessor) { accessors_.push_back(accessor); }
    const std::vector<HeavyKeyAccessor*>& Held() const { return accessors_; }

private:
    void DestroyCode() override;
    std::vector<HeavyKeyAccessor*> accessors_;
};

// The read-write storage over the structure's own transaction locks. The typed keyed slots stay
// abstract; the typed read primitives below serve them, each under the caller's lock.
class UniKeyAccess : public virtual WrappedStructure,
                     public virtual DataDumping,
                     public ManagedStructure,
                     public AccessStorage,
                     public ReferenceCount,
                     public TransactionSafety_base<MutexThreadSafe>,
                     public ReportBackerSimple,
                     public StructureObservationViaReportBacker {
public:
    // Under the read lock: the first held accessor's type that is not -1, or -1.
    int32_t GetType(const char* key) override;
    // The owner's length (its lock); 0 without an owner.
    int32_t GetLength(const char* key) override;

    // The owner of the key in storage order, with its type; null (type -1) when none knows the key.
    HeavyKeyAccessor* FindOwner(const char* key, int32_t* type);

    // The typed read primitives: the key's read hook; its modification record (state 2: 150, not 1:
    // 120); the owner (none: 100); the owner's read of the same kind. The flag read answers 0 once
    // the owner is found; the writable enumeration read never consults the records.
    int32_t ReadBoolean(const char* key, bool* out);
    int32_t ReadInteger(const char* key, int32_t* out);
    int32_t ReadReal(const char* key, double* out);
    int32_t ReadGuid(const char* key, Guid* out);
    int32_t ReadName(const char* key, const char** out);
    int32_t ReadOpaque(const char* key, int32_t* out);
    int32_t ReadText(const char* key, StringBuffer* record);
    int32_t ReadWText(const char* key, WStringBuffer* record);
    int32_t ReadStructure(const char* key, ReadOnlyStructure** out);
    int32_t ReadList(const char* key, ReadOnlyList** out);
    int32_t ReadEnumeration(const char* key, ReadOnlyEnumeration** out);
    int32_t ReadStructure(const char* key, Lumaret::Structure** out);
    int32_t ReadList(const char* key, Lumaret::List** out);
    int32_t ReadDynamicList(const char* key, Lumaret::DynamicList** out);
    int32_t ReadEnumeration(const char* key, Lumaret::Enumeration** out);
    int32_t ReadFlag(const char* key);
    // The read hook alone, for stores that run it before writing.
    void RunReadHook(const char* key);
    // The key's modification record, or null.
    KeyModification* Modification(const char* key) const;

    // Under the write lock: 130 for a key that is not a trigger; the owner's GetTrigger failure; else
    // the action (when set) with this structure and the user data, under the lock; 0.
    int32_t Trigger(const char* key) override;
    // Under the write lock. A record gone: 150; a record pending: folded into it, a change of the whole
    // structure reported, 0; otherwise the structure's own read and write. Integers go through the
    // real forms.
    int32_t Add(const char* key, int32_t value) override;
    int32_t Add(const char* key, double value) override;
    int32_t MultiplyBy(const char* key, int32_t value) override;
    int32_t MultiplyBy(const char* key, double value) override;

    // A read-write key iterator over every held accessor's names in storage order (under the write
    // lock); null without keys.
    Lumaret::KeyDataIterator* CreateKeyIterator() override;
    Lumaret::DataIterator* CreateIterator() override;
    void Dump(int32_t first, int32_t second, int32_t third) override;

    void LinkChildren() override;
    WrappedStructure& SetModifications(const KeyModificationMap& modifications) override;
    WrappedStructure& SetReadHooks(const KeyReadHookMap& hooks) override;

    using StructureObservationViaReportBacker::AddObserver;
    using StructureObservationViaReportBacker::RemoveObserver;

protected:
    explicit UniKeyAccess(const char* typeName) : ReferenceCount(typeName) {}

private:
    std::vector<const char*> KeyNames();
    template <class Call> int32_t ReadThrough(const char* key, bool consultModifications, Call call);
    template <class Fold> int32_t Pending(const char* key, Fold fold, bool* handled);

    KeyModificationMap modifications_; // map A
    KeyReadHookMap readHooks_;         // map B
};

// Fill a new universal accessor: the array key accessor over the table (owner: the accessor, whose
// locks it shares), the structure type unless -1, and a flag key accessor when there are flag names.
// The accessor, or null after releasing it (also for a null accessor). The record's end is not used.
UniKeyAccess* AttachRecordKeyTable(UniKeyAccess* accessor, void* recordBase, void* recordEnd,
                                   const UniversalKeyEntry* first, const UniversalKeyEntry* last,
                                   int32_t structureType, const std::vector<const char*>& flags,
                                   uint8_t* modified);
UniKeyAccess* AttachSelfValuedKeyTable(UniKeyAccess* accessor,
                                       const Internal::ArrayKeyAccessor::KeyEntry* first,
                                       const Internal::ArrayKeyAccessor::KeyEntry* last,
                                       int32_t structureType, const std::vector<const char*>& flags,
                                       uint8_t* modified);

} // namespace Lumaret::Implementation
