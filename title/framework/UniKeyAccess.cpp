// The universal key access storage: routing, records and hooks, triggers, actions, iteration and
// child linking.
#include "title/framework/UniKeyAccess.h"

#include "title/framework/Enumerations.h"
#include "title/framework/FlagKeyAccessor.h"
#include "title/framework/KeyIterators.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace KeyedRead = KeyAccess::Read;

template <class S>
typename UniKeyROAccess<S>::Accessor* UniKeyROAccess<S>::FindOwner(const char* key, int32_t* type) {
    for (Accessor* accessor : this->Held()) {
        const int32_t found = static_cast<KeyedRead::Type*>(accessor)->GetType(key);
        if (found != ValueType::kNone) {
            if (type != nullptr) *type = found;
            return accessor;
        }
    }
    if (type != nullptr) *type = ValueType::kNone;
    return nullptr;
}

template <class S> int32_t UniKeyROAccess<S>::GetType(const char* key) {
    ReadLock lock(this);
    return RawType(key);
}

template <class S> int32_t UniKeyROAccess<S>::RawType(const char* key) {
    int32_t type = ValueType::kNone;
    FindOwner(key, &type);
    return type;
}

template <class S> int32_t UniKeyROAccess<S>::RawLength(const char* key) {
    Accessor* const owner = FindOwner(key, nullptr);
    return owner != nullptr ? static_cast<KeyedRead::String*>(owner)->GetLength(key) : 0;
}

template <class S> int32_t UniKeyROAccess<S>::RawWLength(const char* key) {
    Accessor* const owner = FindOwner(key, nullptr);
    return owner != nullptr ? static_cast<KeyedRead::WString*>(owner)->GetLength(key) : 0;
}

template <class S> KeyModification* UniKeyROAccess<S>::Modification(const char* key) const {
    const auto found = modifications_.find(key);
    return found != modifications_.end() ? found->second : nullptr;
}

template <class S> void UniKeyROAccess<S>::RunReadHook(const char* key) {
    auto found = readHooks_.find(key);
    if (found == readHooks_.end()) found = readHooks_.find(nullptr);
    if (found == readHooks_.end() || found->second == nullptr) return;
    const KeyReadHook& hook = *found->second;
    if (hook.object == nullptr) return;
    const bool plain = hook.text == nullptr || hook.text[0] == '\0';
    if (plain && !hook.object->IsActive()) return;
    hook.object->Refresh();
}

template <class S>
template <class Call>
int32_t UniKeyROAccess<S>::ReadThrough(const char* key, bool consultModifications, Call call) {
    RunReadHook(key);
    if (consultModifications) {
        if (const KeyModification* record = Modification(key)) {
            if (record->state == 2) return Result::kGone;
            if (record->state != 1) return Result::kIndeterminate;
        }
    }
    Accessor* const owner = FindOwner(key, nullptr);
    if (owner == nullptr) return Result::kNotHeld;
    return call(*owner);
}

template <class S> int32_t UniKeyROAccess<S>::RawBoolean(const char* key, bool* out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetBoolean(key, out); });
}
template <class S> int32_t UniKeyROAccess<S>::RawInteger(const char* key, int32_t* out) {
    return ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetInteger(key, out); });
}
template <class S> int32_t UniKeyROAccess<S>::RawReal(const char* key, double* out) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetReal(key, out); });
}
template <class S> int32_t UniKeyROAccess<S>::RawGuid(const char* key, Guid* out) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetGuid(key, out); });
}
template <class S> int32_t UniKeyROAccess<S>::RawName(const char* key, const char** out) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::BasicTypes&>(o).GetName(key, out); });
}
template <class S> int32_t UniKeyROAccess<S>::RawOpaque(const char* key, int32_t* out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::BasicTypes&>(o).GetEnumerationIndex(key, out);
    });
}
template <class S> int32_t UniKeyROAccess<S>::RawString(const char* key, StringBuffer* record) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::String&>(o).Get(key, record); });
}
template <class S> int32_t UniKeyROAccess<S>::RawWString(const char* key, WStringBuffer* record) {
    return ReadThrough(key, true,
                       [&](Accessor& o) { return static_cast<KeyedRead::WString&>(o).Get(key, record); });
}
template <class S> int32_t UniKeyROAccess<S>::RawStructure(const char* key, ReadOnlyStructure** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetStructure(key, out);
    });
}
template <class S> int32_t UniKeyROAccess<S>::RawList(const char* key, ReadOnlyList** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetList(key, out);
    });
}
template <class S> int32_t UniKeyROAccess<S>::RawEnumeration(const char* key, ReadOnlyEnumeration** out) {
    return ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::ReadOnlyHighLevelTypes&>(o).GetEnumeration(key, out);
    });
}
template <class S> int32_t UniKeyROAccess<S>::RawFlag(const char* key) {
    return ReadThrough(key, true, [](Accessor&) { return static_cast<int32_t>(Result::kOk); });
}

template <class S> std::vector<const char*> UniKeyROAccess<S>::KeyNames() {
    std::vector<const char*> names;
    for (Accessor* accessor : this->Held()) {
        auto* const list = static_cast<KeyListGettable*>(accessor);
        std::vector<const char*> part;
        part.reserve(static_cast<size_t>(std::max(list->GetKeyCount(), 0)));
        if (list->GetKeyList(&part) == Result::kOk) names.insert(names.end(), part.begin(), part.end());
    }
    return names;
}

template <class S> Lumaret::ReadOnlyKeyDataIterator* UniKeyROAccess<S>::CreateKeyIterator() {
    const std::vector<const char*> names = KeyNames();
    if (names.empty()) return nullptr;
    return StructureKeyReadOnlyIterator::Create(names.data(), names.data() + names.size(), this);
}

template <class S> Lumaret::ReadOnlyDataIterator* UniKeyROAccess<S>::CreateIterator() {
    return UniKeyROAccess<S>::CreateKeyIterator();
}

template <class S> void UniKeyROAccess<S>::Dump(int32_t, int32_t, int32_t) {
    for (const char* name : KeyNames()) FindOwner(name, nullptr);
}

template <class S> int32_t UniKeyAccess<S>::RawStructure(const char* key, Lumaret::Structure** out) {
    return this->ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::HighLevelTypes&>(o).GetStructure(key, out);
    });
}
template <class S> int32_t UniKeyAccess<S>::RawList(const char* key, Lumaret::List** out) {
    return this->ReadThrough(
        key, true, [&](Accessor& o) { return static_cast<KeyedRead::HighLevelTypes&>(o).GetList(key, out); });
}
template <class S> int32_t UniKeyAccess<S>::RawDynamicList(const char* key, Lumaret::DynamicList** out) {
    return this->ReadThrough(key, true, [&](Accessor& o) {
        return static_cast<KeyedRead::DynamicHighLevelTypes&>(o).GetDynamicList(key, out);
    });
}
template <class S> int32_t UniKeyAccess<S>::RawEnumeration(const char* key, Lumaret::Enumeration** out) {
    return this->ReadThrough(key, false, [&](Accessor& o) {
        return static_cast<KeyedRead::HighLevelTypes&>(o).GetEnumeration(key, out);
    });
}

template <class S> int32_t UniKeyAccess<S>::Trigger(const char* key) {
    WriteLock lock(this);
    int32_t type = ValueType::kNone;
    Accessor* const owner = this->FindOwner(key, &type);
    if (owner == nullptr || type != ValueType::kTrigger) return Result::kNotConvertible;
    TriggerRecord record;
    if (const int32_t answer = static_cast<TriggerKeyAccessor*>(owner)->GetTrigger(key, &record);
        answer != Result::kOk)
        return answer;
    if (record.action != nullptr) record.action(this, record.userData);
    return Result::kOk;
}

// A pending record takes the change (handled); one gone answers 150; otherwise not handled.
template <class S>
template <class Fold>
int32_t UniKeyAccess<S>::Pending(const char* key, Fold fold, bool* handled) {
    *handled = false;
    KeyModification* const record = this->Modification(key);
    if (record == nullptr || record->state == 1) return Result::kOk;
    *handled = true;
    if (record->state == 2) return Result::kGone;
    record->state = 0;
    fold(*record);
    ReportPath path;
    ForwardChange(&path, 0);
    return Result::kOk;
}

template <class S> int32_t UniKeyAccess<S>::Add(const char* key, int32_t value) {
    WriteLock lock(this);
    return Add(key, static_cast<double>(value));
}

template <class S> int32_t UniKeyAccess<S>::Add(const char* key, double value) {
    WriteLock lock(this);
    bool handled = false;
    const int32_t pending = Pending(
        key, [value](KeyModification& r) { r.offset += value; }, &handled);
    if (handled) return pending;
    double current = 0.0;
    if (const int32_t read = static_cast<KeyedRead::BasicTypes*>(this)->GetReal(key, &current);
        read != Result::kOk)
        return read;
    return static_cast<KeyAccess::Write::BasicTypes*>(this)->SetReal(key, current + value);
}

template <class S> int32_t UniKeyAccess<S>::MultiplyBy(const char* key, int32_t value) {
    WriteLock lock(this);
    return MultiplyBy(key, static_cast<double>(value));
}

template <class S> int32_t UniKeyAccess<S>::MultiplyBy(const char* key, double value) {
    WriteLock lock(this);
    bool handled = false;
    const int32_t pending = Pending(
        key,
        [value](KeyModification& r) {
            r.scale *= value;
            r.offset *= value;
        },
        &handled);
    if (handled) return pending;
    double current = 0.0;
    if (const int32_t read = static_cast<KeyedRead::BasicTypes*>(this)->GetReal(key, &current);
        read != Result::kOk)
        return read;
    return static_cast<KeyAccess::Write::BasicTypes*>(this)->SetReal(key, current * value);
}

template <class S> Lumaret::KeyDataIterator* UniKeyAccess<S>::CreateKeyIterator() {
    WriteLock lock(this);
    const std::vector<const char*> names = this->KeyNames();
    if (names.empty()) return nullptr;
    return StructureKeyIterator::Create(names.data(), names.data() + names.size(), this);
}

template <class S> Lumaret::DataIterator* UniKeyAccess<S>::CreateIterator() {
    return UniKeyAccess<S>::CreateKeyIterator();
}

namespace {

// The child value under the iterator's key when it is a structure (60), an enumeration (90) or a list
// (80, 82), read writable with a reference for the caller; null for other kinds or a failed read.
Lumaret::ReferenceCount* ReadChild(Lumaret::KeyDataIterator* iterator, int32_t type) {
    auto* const reads = static_cast<Access::Read::HighLevelTypes*>(iterator);
    if (type == ValueType::kStructure) {
        Lumaret::Structure* value = nullptr;
        return reads->GetStructure(&value) == Result::kOk ? value : nullptr;
    }
    if (type == ValueType::kEnumeration) {
        Lumaret::Enumeration* value = nullptr;
        return reads->GetEnumeration(&value) == Result::kOk ? value : nullptr;
    }
    if (type == ValueType::kList || type == ValueType::kListDynamic) {
        Lumaret::List* value = nullptr;
        return reads->GetList(&value) == Result::kOk ? value : nullptr;
    }
    return nullptr;
}

} // namespace

template <class S> void UniKeyAccess<S>::LinkChildren() {
    Lumaret::KeyDataIterator* const iterator = UniKeyAccess<S>::CreateKeyIterator();
    if (iterator == nullptr) return;
    do {
        const int32_t type = static_cast<Access::Read::Type*>(iterator)->GetType();
        Lumaret::ReferenceCount* const child = ReadChild(iterator, type);
        if (auto* const link = dynamic_cast<ReportBacker*>(child)) {
            // Structures and lists are named by their key, enumerations by nothing.
            const uintptr_t value =
                type == ValueType::kEnumeration ? 0 : reinterpret_cast<uintptr_t>(iterator->GetKey());
            link->SetParent(static_cast<ReportBackerSimple*>(this), value);
        }
        ReleaseReference(child);
    } while (iterator->Next());
    static_cast<Lumaret::ReferenceCount*>(iterator)->Release();
}

template <class S>
WrappedStructure& UniKeyAccess<S>::SetModifications(const KeyModificationMap& modifications) {
    if (&modifications != &this->modifications_) this->modifications_ = modifications;
    return *this;
}

template <class S> WrappedStructure& UniKeyAccess<S>::SetReadHooks(const KeyReadHookMap& hooks) {
    if (&hooks != &this->readHooks_) this->readHooks_ = hooks;
    return *this;
}

template class UniKeyROAccess<ReadOnlyAccessStorage>;
template class UniKeyROAccess<ReadWriteAccessStorage>;
template class UniKeyAccess<ReadWriteAccessStorage>;

namespace {

template <class U> void ReleaseAccessor(U* accessor) {
    static_cast<Lumaret::ReferenceCount*>(static_cast<ReferenceCount*>(accessor))->Release();
}

// Steps 3 to 5 of both attach functions once the array key accessor exists.
template <class U>
U* AttachRest(U* accessor, HeavyKeyAccessor* table, int32_t structureType,
              const std::vector<const char*>& flags) {
    if (table == nullptr) {
        ReleaseAccessor(accessor);
        return nullptr;
    }
    accessor->Hold(table); // the creation reference moves into the storage
    if (structureType != -1) accessor->SetStructureType(structureType);
    if (!flags.empty()) {
        HeavyKeyAccessor* const flagAccessor = FlagKeyAccessor::Create(flags, accessor);
        if (flagAccessor == nullptr) {
            ReleaseAccessor(accessor);
            return nullptr;
        }
        accessor->Hold(flagAccessor);
    }
    return accessor;
}

template <class U>
U* AttachRecord(U* accessor, void* recordBase, const UniversalKeyEntry* first, const UniversalKeyEntry* last,
                int32_t structureType, const std::vector<const char*>& flags, uint8_t* modified) {
    if (accessor == nullptr) return nullptr;
    return AttachRest(accessor,
                      Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverRecord(accessor, recordBase,
                                                                                   first, last, modified),
                      structureType, flags);
}

template <class U>
U* AttachSelfValued(U* accessor, const Internal::ArrayKeyAccessor::KeyEntry* first,
                    const Internal::ArrayKeyAccessor::KeyEntry* last, int32_t structureType,
                    const std::vector<const char*>& flags, uint8_t* modified) {
    if (accessor == nullptr) return nullptr;
    return AttachRest(
        accessor,
        Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverEntries(accessor, first, last, modified),
        structureType, flags);
}

} // namespace

UniKeyROAccess<ReadOnlyAccessStorage>*
AttachRecordKeyTable(UniKeyROAccess<ReadOnlyAccessStorage>* accessor, void* recordBase, void*,
                     const UniversalKeyEntry* first, const UniversalKeyEntry* last, int32_t structureType,
                     const std::vector<const char*>& flags, uint8_t* modified) {
    return AttachRecord(accessor, recordBase, first, last, structureType, flags, modified);
}

UniKeyAccess<ReadWriteAccessStorage>*
AttachRecordKeyTable(UniKeyAccess<ReadWriteAccessStorage>* accessor, void* recordBase, void*,
                     const UniversalKeyEntry* first, const UniversalKeyEntry* last, int32_t structureType,
                     const std::vector<const char*>& flags, uint8_t* modified) {
    return AttachRecord(accessor, recordBase, first, last, structureType, flags, modified);
}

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
