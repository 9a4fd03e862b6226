// Keyed records of the title engine: the value type codes and result codes every keyed read answers,
// the caller's text buffer records, the keyed read interfaces and the structure type identifier part.
#pragma once

#include <cstdint>

#include "title/framework/ReferenceCount.h"
#include "title/framework/ThreadSafety.h"

namespace Lumaret {

// Value type codes that GetType answers.
namespace ValueType {
inline constexpr int32_t kBoolean = 0;
inline constexpr int32_t kInteger = 10;
inline constexpr int32_t kReal = 20;
inline constexpr int32_t kGuid = 30;
inline constexpr int32_t kString = 40;
inline constexpr int32_t kWString = 50;
inline constexpr int32_t kStructure = 60;          // nested structure of a registered type
inline constexpr int32_t kStructureReference = 61; // a structure object the record holds
inline constexpr int32_t kList = 80;
inline constexpr int32_t kListReadOnly = 81;
inline constexpr int32_t kListDynamic = 82;
inline constexpr int32_t kEnumeration = 90;
inline constexpr int32_t kEnumerationReadOnly = 91;
inline constexpr int32_t kTrigger = 100; // an action key, read like a boolean
inline constexpr int32_t kFlag = 110;    // presence is its only content
inline constexpr int32_t kAlias = 120;   // names another key of the same structure
inline constexpr int32_t kNone = -1;     // a key the structure does not hold
} // namespace ValueType

// Result codes of the framework's accessors, managers and key accessors (one enum: every code the
// framework answers is named here). GetType answers a type code and GetLength a capacity instead.
namespace Result {
enum Code : int32_t {
    kOk = 0,
    kNoValue = -1,         // unknown to a converting structure, no value memory, null object, no conversion
    kNoBuffer = -30,       // a required output or buffer missing, an index out of range
    kBadArgument = -30,    // the same code, where the argument is not a buffer
    kNotSupported = -40,   // a write the value refuses, a storage entry of another type
    kNotHeld = 100,        // the key is not held by the accessor asked
    kIndeterminate = 120,  // no determinate value: not set yet, a modification pending, disagreement
    kNotConvertible = 130, // the value cannot be given or taken in the requested kind
    kNotOffered = 140,     // the operation is not offered by this accessor
    kGone = 150,           // the object or value is no longer valid, or nothing answered
    kEnumerationNotHeld = 500,
    kEnumerationAlreadyHeld = 510,
    kNotRegistered = 700,     // structure manager: identifier not registered
    kAlreadyRegistered = 710, // structure manager: identifier already registered
};
} // namespace Result

// A 16-byte identifier: 32-bit, 16-bit, 16-bit, then 8 bytes.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// A caller's buffer for an 8-bit text result; the caller owns the characters.
struct StringBuffer {
    int32_t capacity = 0; // bytes, terminator included
    char* buffer = nullptr;

    // Copies at most capacity - 1 characters and a terminator. Nothing happens for a null source, the
    // record's own buffer, a null buffer or a capacity of 0 or less.
    void Assign(const char* source);
};

// A caller's buffer for a 16-bit text result.
struct WStringBuffer {
    int32_t capacity = 0; // 16-bit characters, terminator included
    char16_t* buffer = nullptr;

    void Assign(const char16_t* source);
    // Widens an 8-bit text from the ANSI code page; at most capacity - 1 characters and a terminator.
    // Nothing happens for a null source, a null buffer or a capacity of 0 or less.
    void AssignFromString(const char* source);
};

class ReadOnlyStructure;
class ReadOnlyList;
class ReadOnlyEnumeration;
class StructureDescriptor;
class ReadOnlyKeyDataIterator;
class ReadOnlyDataIterator;

namespace KeyAccess::Read {

class Type {
public:
    // The value type code of the key; -1 for a key the structure does not know.
    virtual int32_t GetType(const char* key) = 0;
    virtual ~Type() = default;
};

// Each getter answers a result code and writes its output only on success; a null output pointer is
// allowed and then only the code is produced.
class BasicTypes {
public:
    virtual int32_t GetBoolean(const char* key, bool* out) = 0;
    virtual int32_t GetInteger(const char* key, int32_t* out) = 0;
    virtual int32_t GetReal(const char* key, double* out) = 0;
    virtual int32_t GetIdentifier(const char* key, Guid* out) = 0;
    // The name the value refers to; the text stays owned by the structure.
    virtual int32_t GetAlias(const char* key, const char** out) = 0;
    virtual int32_t GetOpaque(const char* key, int32_t* out) = 0;
    virtual ~BasicTypes() = default;
};

class String {
public:
    // Bytes a buffer needs for the value as 8-bit text, terminator included.
    virtual int32_t GetLength(const char* key) = 0;
    // Wraps the two into a record (a null buffer gives capacity 0) and reads into it.
    virtual int32_t Get(const char* key, char* buffer, int32_t capacity) = 0;
    virtual int32_t Get(const char* key, StringBuffer* record) = 0;
    virtual ~String() = default;
};

class WString {
public:
    virtual int32_t GetLength(const char* key) = 0;
    virtual int32_t Get(const char* key, char16_t* buffer, int32_t capacity) = 0;
    virtual int32_t Get(const char* key, WStringBuffer* record) = 0;
    virtual ~WString() = default;
};

// On success the output holds a counted reference that the caller releases.
class ReadOnlyHighLevelTypes {
public:
    virtual int32_t GetStructure(const char* key, ReadOnlyStructure** out) = 0;
    virtual int32_t GetList(const char* key, ReadOnlyList** out) = 0;
    virtual int32_t GetEnumeration(const char* key, ReadOnlyEnumeration** out) = 0;
    virtual ~ReadOnlyHighLevelTypes() = default;
};

class Utilities : public virtual Lumaret::ReferenceCount {};

class ReadOnlyAccessor : public virtual Utilities,
                         public virtual Type,
                         public virtual BasicTypes,
                         public virtual String,
                         public virtual WString,
                         public virtual ReadOnlyHighLevelTypes {};

} // namespace KeyAccess::Read

class ReadOnlyIterable {
public:
    // A new iteration object (one reference for the caller), or null.
    virtual ReadOnlyDataIterator* CreateIterator() = 0;
    virtual ~ReadOnlyIterable() = default;
};

class ReadOnlyKeyIterable : public virtual ReadOnlyIterable {
public:
    // Positioned on the first key; null when the structure has no keys.
    virtual ReadOnlyKeyDataIterator* CreateKeyIterator() = 0;
};

class StructureType {
public:
    // True, with the identifier written when out is not null, when the object has one.
    virtual bool GetStructureType(int32_t* out) = 0;
    virtual ~StructureType() = default;
};

class ReadOnlyStructure : public virtual Lumaret::ReferenceCount,
                          public virtual KeyAccess::Read::ReadOnlyAccessor,
                          public virtual ReadOnlyKeyIterable,
                          public virtual StructureType,
                          public virtual ThreadSafety {};

namespace Access::Read {
class ReadOnlyAccessor;
} // namespace Access::Read

// A counted list of structures.
class ReadOnlyList : public virtual Lumaret::ReferenceCount, public virtual ReadOnlyIterable {
public:
    // The key-less read face of a new data iterator standing on the element at index, with one
    // reference for the caller: 0; -30 for a null output. An index not below the count (compared
    // unsigned, so a negative index too) gives -30 from an enumeration's element list, and a stored
    // null with 0 from a list of structures.
    virtual int32_t GetAt(uint32_t index, Access::Read::ReadOnlyAccessor** out) = 0;
    virtual int32_t GetCount() = 0;
};

// Drops one reference of a counted object; null does nothing.
void ReleaseReference(Lumaret::ReferenceCount* object);

namespace Implementation {

// The structure type identifier of an implementation object.
class ManagedStructure : public virtual Lumaret::StructureType {
public:
    ManagedStructure() = default;
    ManagedStructure(const ManagedStructure&) = delete;
    ManagedStructure& operator=(const ManagedStructure&) = delete;
    ~ManagedStructure() override;

    bool GetStructureType(int32_t* out) override;
    void SetStructureType(int32_t identifier) {
        typeIdentifier_ = identifier;
        hasIdentifier_ = true;
    }
    // The descriptor of the structure's type, borrowed (no reference for the caller): null without a
    // type identifier or when the environment's structure manager does not hold the type. The first
    // successful lookup is kept, with the reference the manager's Find gave, until this part ends; a
    // failed one is tried again on the next call. Runs under the structure's own lock.
    Lumaret::StructureDescriptor* GetDescriptor();

private:
    int32_t typeIdentifier_ = -1;
    bool hasIdentifier_ = false;
    Lumaret::StructureDescriptor* descriptor_ = nullptr; // one reference once found
};

} // namespace Implementation

} // namespace Lumaret
