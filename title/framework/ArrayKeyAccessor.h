// Array key accessors: the heavy key accessor that sits directly on a key table. Each keyed request
// finds its entry by a binary search on the key name and reads or writes the memory the entry names,
// in the entry's own kind: no conversion happens here, so a typed write must match the stored type
// code (130 otherwise). A write that changes a value sets the entry's changed byte and the owner's
// modified byte. The accessor locks through its owner, so an owner and its accessor lock as one.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/HeavyKeyAccessors.h"
#include "title/framework/KeyTables.h"

namespace Lumaret::Implementation::Internal::ArrayKeyAccessor {

// One key: its name (not owned), type code, text capacity for types 40 and 50 (characters, terminator
// included), the address of its value (null: the key has no value) and of its changed byte (or null).
// The value by type code: 0 one byte; 10 an int32_t; 20 a double; 30 a Guid; 40 and 50 a character
// array of the capacity; 60 a Structure*, 61 a ReadOnlyStructure*, 80 a List*, 81 a ReadOnlyList*,
// 82 a DynamicList*, 90 an Enumeration*, 91 a ReadOnlyEnumeration*; 100 a TriggerRecord; 120 a
// const char* naming another key; -1 one opaque 32-bit word.
struct KeyEntry {
    const char* name = nullptr;
    int32_t type = ValueType::kNone;
    int32_t parameter = 0;
    int32_t reserved = 0;
    void* value = nullptr;
    uint8_t* changed = nullptr;
};

// Names compared byte by byte as signed characters, terminator included (so a byte of 0x80 or more
// sorts before every ASCII letter); with a null name, the two addresses as unsigned numbers.
bool KeyLess(const char* a, const char* b);

// The heavy key accessor over a key table, counted on its own (the creator holds the first
// reference) and locked through its owner.
class RW : public virtual HeavyKeyAccessor,
           public virtual SimpleKeyAccessorActions,
           public ReferenceCount,
           public AggregateThreadSafe {
public:
    // The rows' names in row order, duplicates kept; the entries sorted once by KeyLess. modified may
    // be null.
    RW(std::vector<KeyEntry> entries, Lumaret::ThreadSafety* owner, uint8_t* modified);

    // -1 for an unknown or null key.
    int32_t GetType(const char* key) override;
    // 0 for an unknown key or one without value; the capacity for texts; 1024 for every other kind.
    int32_t GetLength(const char* key) override;

    // Reads: 100 unknown key, -1 no value, 130 a stored kind the read does not give; a null output
    // takes nothing (basic kinds answer 0, objects and texts -1). The boolean read answers every kind:
    // the stored byte, a trigger's enabled query (true without one), false for any other kind.
    int32_t GetBoolean(const char* key, bool* out) override;
    int32_t GetInteger(const char* key, int32_t* out) override;
    int32_t GetReal(const char* key, double* out) override;
    int32_t GetIdentifier(const char* key, Guid* out) override;
    int32_t GetAlias(const char* key, const char** out) override;
    int32_t GetOpaque(const char* key, int32_t* out) override;
    // At most capacity - 1 characters and a terminator into the caller's record.
    int32_t Get(const char* key, char* buffer, int32_t capacity) override;
    int32_t Get(const char* key, StringBuffer* record) override;
    int32_t Get(const char* key, char16_t* buffer, int32_t capacity) override;
    int32_t Get(const char* key, WStringBuffer* record) override;
    // The stored object with a reference for the caller; a null object -1.
    int32_t GetStructure(const char* key, ReadOnlyStructure** out) override;
    int32_t GetList(const char* key, ReadOnlyList** out) override;
    int32_t GetEnumeration(const char* key, ReadOnlyEnumeration** out) override;
    int32_t GetStructure(const char* key, Lumaret::Structure** out) override;
    int32_t GetList(const char* key, Lumaret::List** out) override;
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration** out) override;
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList** out) override;
    // 100 unknown key, -1 no value; else the record is copied and the answer is 0, or -1 when its
    // action is null. A null output takes nothing and answers -1.
    int32_t GetTrigger(const char* key, TriggerRecord* out) override;

    // Writes need the exact stored kind (130 otherwise; 100 unknown key, -1 no value). Booleans,
    // integers, reals (within 1e-6) and identifiers are compared; names, opaque words and texts
    // always count as a change. Texts are cut to the capacity - 1 characters. Objects are never
    // replaced through keys: 130.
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
    // A read, then a write of the sum or product: two separately locked calls. Integers wrap in 32 bits.

    int32_t GetKeyCount() override;
    int32_t GetKeyList(std::vector<const char*>* names) override;

    // Sets the key's changed byte and the owner's modified byte as a changing write does, for a change
    // that the storage above keeps outside the value (a folded add or multiply): false for an unknown key.
    bool MarkWritten(const char* key);

private:
    // The first entry of the key's sorted run, or null.
    const KeyEntry* FindEntry(const char* key) const;
    // Lookup and value checks of a read or write: 0 and the entry, or the request's code.
    int32_t Reach(const char* key, const KeyEntry** entry) const;
    void MarkChanged(const KeyEntry& entry);
    template <class T> int32_t ReadPlain(const char* key, int32_t type, T* out);
    template <class T> int32_t ReadObject(const char* key, int32_t firstType, int32_t secondType, T** out);
    template <class T> int32_t WriteCompared(const char* key, int32_t type, T value);
    template <class T> int32_t WriteAlways(const char* key, int32_t type, T value);
    template <class Char, class Record> int32_t ReadText(const char* key, int32_t type, Record* record);
    template <class Char> int32_t WriteText(const char* key, int32_t type, int32_t length, const Char* text);
    int32_t RefuseObject(const char* key);

    std::vector<KeyEntry> entries_;    // sorted by KeyLess
    std::vector<const char*> keyList_; // row order
    uint8_t* const modified_;
};

// The accessor over rows that hold absolute addresses, with one reference for the caller.
HeavyKeyAccessor* CreateArrayKeyAccessorOverEntries(Lumaret::ThreadSafety* owner, const KeyEntry* first,
                                                    const KeyEntry* last, uint8_t* modified);
// The accessor over rows of a key table whose places are offsets into the record at base (a changed
// offset of -1: no changed byte).
HeavyKeyAccessor* CreateArrayKeyAccessorOverRecord(Lumaret::ThreadSafety* owner, void* base,
                                                   const KeyTableRow* first, const KeyTableRow* last,
                                                   uint8_t* modified);

} // namespace Lumaret::Implementation::Internal::ArrayKeyAccessor

namespace Lumaret::Implementation {

// The order and equality of key names everywhere a map or a table holds them: the array key
// accessor's order (a null name sorts first); equal only when both are non-null and byte-equal.
struct CStringLess {
    bool operator()(const char* a, const char* b) const { return Internal::ArrayKeyAccessor::KeyLess(a, b); }
};
bool CStringEqual(const char* a, const char* b);

} // namespace Lumaret::Implementation
