// Key-less value accessors: the typed reads and writes of an object that stands for one value (the
// current element of an iterator, an enumeration value, the current key of a key iteration), the
// iteration interfaces that carry them, and the shared in-place arithmetic.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"

namespace Lumaret {

class Structure;
class List;
class DynamicList;
class Enumeration;

namespace Access::Read {

class Type {
public:
    virtual int32_t GetType() = 0;
    virtual ~Type() = default;
};

// Each getter answers a result code and writes its output only on success.
class BasicTypes {
public:
    virtual int32_t GetBoolean(bool* out) = 0;
    virtual int32_t GetInteger(int32_t* out) = 0;
    virtual int32_t GetReal(double* out) = 0;
    virtual int32_t GetIdentifier(Guid* out) = 0;
    virtual int32_t GetAlias(const char** out) = 0;
    virtual int32_t GetOpaque(int32_t* out) = 0;
    virtual ~BasicTypes() = default;
};

class String {
public:
    virtual int32_t GetLength() = 0;
    virtual int32_t Get(char* buffer, int32_t capacity) = 0;
    virtual int32_t Get(StringBuffer* record) = 0;
    virtual ~String() = default;
};

class WString {
public:
    virtual int32_t GetLength() = 0;
    virtual int32_t Get(char16_t* buffer, int32_t capacity) = 0;
    virtual int32_t Get(WStringBuffer* record) = 0;
    virtual ~WString() = default;
};

// On success the output holds a counted reference that the caller releases.
class ReadOnlyHighLevelTypes {
public:
    virtual int32_t GetStructure(ReadOnlyStructure** out) = 0;
    virtual int32_t GetList(ReadOnlyList** out) = 0;
    virtual int32_t GetEnumeration(ReadOnlyEnumeration** out) = 0;
    virtual ~ReadOnlyHighLevelTypes() = default;
};

class HighLevelTypes {
public:
    virtual int32_t GetStructure(Structure** out) = 0;
    virtual int32_t GetList(List** out) = 0;
    virtual int32_t GetEnumeration(Enumeration** out) = 0;
    virtual ~HighLevelTypes() = default;
};

class DynamicHighLevelTypes {
public:
    virtual int32_t GetDynamicList(DynamicList** out) = 0;
    virtual ~DynamicHighLevelTypes() = default;
};

class ReadOnlyAccessor : public virtual Type,
                         public virtual BasicTypes,
                         public virtual String,
                         public virtual WString,
                         public virtual ReadOnlyHighLevelTypes,
                         public virtual Lumaret::ReferenceCount {};

class Accessor : public DynamicHighLevelTypes,
                 public virtual ReadOnlyAccessor,
                 public virtual HighLevelTypes {};

} // namespace Access::Read

namespace Access::Write {

// Each setter answers 0 when it took the value, else why not (130 not convertible, -1 no value).
class BasicTypes {
public:
    virtual int32_t SetBoolean(bool value) = 0;
    virtual int32_t SetInteger(int32_t value) = 0;
    virtual int32_t SetReal(double value) = 0;
    virtual int32_t SetIdentifier(Guid value) = 0;
    virtual int32_t SetAlias(const char* value) = 0;
    virtual int32_t SetOpaque(int32_t value) = 0;
    virtual ~BasicTypes() = default;
};

class String {
public:
    // Set(length of the text + 1, text); Set(0, null) for a null text.
    virtual int32_t Set(const char* text);
    // length counts the terminator.
    virtual int32_t Set(int32_t length, const char* text) = 0;
    virtual ~String() = default;
};

class WString {
public:
    virtual int32_t Set(const char16_t* text);
    virtual int32_t Set(int32_t length, const char16_t* text) = 0;
    virtual ~WString() = default;
};

class HighLevelTypes {
public:
    virtual int32_t SetStructure(ReadOnlyStructure* value) = 0;
    virtual int32_t SetList(ReadOnlyList* value) = 0;
    virtual int32_t SetEnumeration(ReadOnlyEnumeration* value) = 0;
    virtual ~HighLevelTypes() = default;
};

class Delta {
public:
    virtual int32_t AddInteger(int32_t value) = 0;
    virtual int32_t AddReal(double value) = 0;

protected:
    ~Delta() = default;
};

class Multiply {
public:
    virtual int32_t MultiplyInteger(int32_t value) = 0;
    virtual int32_t MultiplyReal(double value) = 0;

protected:
    ~Multiply() = default;
};

class Actions : public virtual Delta, public virtual Multiply {
protected:
    ~Actions() = default;
};

class Accessor : public virtual BasicTypes,
                 public virtual String,
                 public virtual WString,
                 public virtual HighLevelTypes,
                 public virtual Actions {};

} // namespace Access::Write

namespace Access {

class Accessor : public virtual Read::Accessor, public virtual Write::Accessor {};

} // namespace Access

class ReadOnlyIteration : public virtual Lumaret::ReferenceCount {
public:
    // True when the iteration moved.
    virtual bool Next() = 0;
    virtual bool Previous() = 0;
    virtual ~ReadOnlyIteration() = default;
};

// An iteration whose current position is read through the key-less accessors.
class ReadOnlyDataIterator : public virtual ReadOnlyIteration,
                             public virtual Access::Read::ReadOnlyAccessor {};

// A structure's key iteration: the current key and its value.
class ReadOnlyKeyDataIterator : public virtual ReadOnlyDataIterator {
public:
    virtual const char* GetKey() = 0;
};

namespace Implementation {

// Add and MultiplyBy over the object's own reads and writes: the read's failure is answered as it is,
// otherwise the sum or product is written back and the write's answer returned. The read and the
// write each take their own lock; nothing holds the value between them.
class SimpleAccessorActions : public virtual Access::Write::Actions,
                              public virtual Access::Read::BasicTypes,
                              public virtual Access::Write::BasicTypes {
public:
    int32_t AddInteger(int32_t value) override;
    int32_t AddReal(double value) override;
    int32_t MultiplyInteger(int32_t value) override;
    int32_t MultiplyReal(double value) override;
};

} // namespace Implementation

} // namespace Lumaret
