// The root of a layout's property tree and its typed access by key. The root has exactly two keys,
// "layout" (the edited state's property root) and "preferences" (the process-wide preferences), both
// structures. A typed read or write of a root key works on that key's structure: it hands the
// structure out, reads or writes the structure's "Default" value, or follows the name that "Default"
// gives to another root key.
#pragma once

#include <cstdint>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/KeyWrites.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

class LayoutRecState;

// The root's keys, its type query, structure lookup, trigger and key iteration. The locks, the count
// and the editing state (whose property root "layout" is) come from the class that completes the
// dialog.
class LayoutRecDialog_base : public virtual Lumaret::Structure {
public:
    static constexpr const char* kLayoutKey = "layout";
    static constexpr const char* kPreferencesKey = "preferences";

    // 60 for "layout" and "preferences" (byte for byte), -1 for every other key and for null.
    int32_t GetType(const char* key) override;
    // The structure of a root key with one reference for the caller, under the read lock: 0; -30 without
    // out; -1 for a refused lock or a missing structure; 100 for any other key.
    int32_t GetStructureByKey(const char* key, Lumaret::Structure** out);
    // The root has no trigger keys: 130 for its two keys, 100 for any other; nothing happens.
    int32_t Trigger(const char* key) override;
    // An iterator over "layout", then "preferences".
    Lumaret::KeyDataIterator* CreateKeyIterator() override;
    Lumaret::DataIterator* CreateIterator() override;
    // No registered structure type.
    bool GetStructureType(int32_t* out) override;
    // The root has no report parent: nothing is registered (0), nothing removed.
    int32_t AddObserver(uintptr_t first, uintptr_t second, uintptr_t third) override;
    void RemoveObserver(int32_t identifier) override;

    // The editing state whose property root "layout" is, without a reference; null without one.
    virtual LayoutRecState* GetLayoutRecState() = 0;

protected:
    // The state's property root, without a reference for the caller; null without a state.
    virtual Lumaret::Structure* GetLayoutStructure();
    // The preferences structure, without a reference for the caller; null when it cannot be built.
    virtual Lumaret::Structure* GetPreferencesStructure();
    // A root structure cannot be replaced: -40.
    static int32_t StoreRootStructure(const char* key, Lumaret::Structure* structure);
};

// The read roads: what each typed read does on a root key, as non-virtual operations. The alias road
// follows the name a structure's "Default" gives to another root key; it stops with 130 after
// kAliasSteps steps, so that two roots naming each other end instead of recursing.
template <> class ConvertingROKAccess<LayoutRecDialog_base> : public virtual LayoutRecDialog_base {
public:
    static constexpr int kAliasSteps = 8;

protected:
    int32_t ReadBoolean(const char* key, bool* out, int steps);
    int32_t ReadInteger(const char* key, int32_t* out, int steps);
    int32_t ReadReal(const char* key, double* out, int steps);
    int32_t ReadString(const char* key, StringBuffer* record, int steps);
    int32_t ReadWString(const char* key, WStringBuffer* record, int steps);
    // "Default" read as a name (the name stays owned by the structure).
    int32_t ReadName(const char* key, const char** out);
    // The alias-only reads: the same read of the key that the structure's "Default" names.
    int32_t ReadGuid(const char* key, Guid* out, int steps);
    int32_t ReadFlag(const char* key, int32_t* out, int steps);
    template <class T> int32_t ReadCounted(const char* key, T** out, int steps);
    // The structure itself, one reference for the caller.
    int32_t ReadStructure(const char* key, Lumaret::Structure** out);

private:
    template <class T, class Reader, class Deliver>
    int32_t DefaultThenAlias(const char* key, T* value, Reader reader, Deliver deliver, int steps);
    template <class Again> int32_t AliasOnly(const char* key, Again again, int steps);
};

// The write roads.
template <>
class ConvertingRWKAccess<ConvertingROKAccess<LayoutRecDialog_base>>
    : public virtual ConvertingROKAccess<LayoutRecDialog_base> {
protected:
    // The value goes to the key's structure's "Default" (or the key it aliases) with the "Default"
    // writer of its kind; then the structure would be stored back, which the root refuses: -40. A
    // failed "Default" write answers 130.
    template <class T>
    int32_t WriteValue(const char* key, const T& value, int32_t (*writer)(Lumaret::Structure**, const T*));
    // Every key of the root structure takes the source's value where the source has one: 0. A null
    // source copies nothing: -1.
    int32_t AssignStructure(const char* key, ReadOnlyStructure* source);
};

using DialogWriteAccess = ConvertingRWKAccess<ConvertingROKAccess<LayoutRecDialog_base>>;

// Every typed slot of the structure: reads under the read lock, writes under the write lock, each
// running its road on a root key and answering -1 for any other key.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <>
class MixInKeyAccessor<DialogWriteAccess> : public virtual DialogWriteAccess,
                                            public virtual SimpleKeyAccessorActions {
public:
    int32_t GetLength(const char* key) override;
    int32_t GetBoolean(const char* key, bool* out) override;
    int32_t GetInteger(const char* key, int32_t* out) override;
    int32_t GetReal(const char* key, double* out) override;
    int32_t GetIdentifier(const char* key, Guid* out) override;
    int32_t GetAlias(const char* key, const char** out) override;
    int32_t GetOpaque(const char* key, int32_t* out) override;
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
};
#pragma GCC diagnostic pop

using DialogKeyAccessor = MixInKeyAccessor<DialogWriteAccess>;

} // namespace Lumaret::Implementation
