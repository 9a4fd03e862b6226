// Writable keyed records: the keyed reads that hand out writable objects, the keyed writes, the
// read-write key iteration and triggers, and the writable structure that combines them with the
// transaction locks.
#pragma once

#include <cstdint>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/Structures.h"
#include "title/framework/Transactions.h"

namespace Lumaret {

class Structure;
class List;
class DynamicList;
class Enumeration;
class KeyDataIterator;
class DataIterator;

namespace KeyAccess::Read {

// On success the output holds a counted reference that the caller releases.
class HighLevelTypes {
public:
    virtual int32_t GetStructure(const char* key, Structure** out) = 0;
    virtual int32_t GetList(const char* key, List** out) = 0;
    virtual int32_t GetEnumeration(const char* key, Enumeration** out) = 0;
    virtual ~HighLevelTypes() = default;
};

class DynamicHighLevelTypes {
public:
    virtual int32_t GetDynamicList(const char* key, DynamicList** out) = 0;
    virtual ~DynamicHighLevelTypes() = default;
};

class Accessor : public DynamicHighLevelTypes,
                 public virtual ReadOnlyAccessor,
                 public virtual HighLevelTypes {};

} // namespace KeyAccess::Read

namespace KeyAccess::Write {

// Each setter answers 0 when it took the value, else the reason (130 the kind does not fit the key,
// 140 not offered, 100 not held, -1 no value).
class BasicTypes {
public:
    virtual int32_t SetBoolean(const char* key, bool value) = 0;
    virtual int32_t SetInteger(const char* key, int32_t value) = 0;
    virtual int32_t SetReal(const char* key, double value) = 0;
    virtual int32_t SetIdentifier(const char* key, Guid value) = 0;
    virtual int32_t SetAlias(const char* key, const char* value) = 0;
    virtual int32_t SetOpaque(const char* key, int32_t value) = 0;
    virtual ~BasicTypes() = default;
};

class String {
public:
    // Set(key, length of the text + 1, text); Set(key, 0, null) for a null text.
    virtual int32_t Set(const char* key, const char* text);
    // length counts the terminator.
    virtual int32_t Set(const char* key, int32_t length, const char* text) = 0;
    virtual ~String() = default;
};

class WString {
public:
    virtual int32_t Set(const char* key, const char16_t* text);
    virtual int32_t Set(const char* key, int32_t length, const char16_t* text) = 0;
    virtual ~WString() = default;
};

class HighLevelTypes {
public:
    virtual int32_t SetStructure(const char* key, ReadOnlyStructure* value) = 0;
    virtual int32_t SetList(const char* key, ReadOnlyList* value) = 0;
    virtual int32_t SetEnumeration(const char* key, ReadOnlyEnumeration* value) = 0;
    virtual ~HighLevelTypes() = default;
};

// Read, combine, write back; a read failure is answered as it is and nothing is written.
class Delta {
public:
    virtual int32_t AddInteger(const char* key, int32_t value) = 0;
    virtual int32_t AddReal(const char* key, double value) = 0;

protected:
    ~Delta() = default;
};

class Multiply {
public:
    virtual int32_t MultiplyInteger(const char* key, int32_t value) = 0;
    virtual int32_t MultiplyReal(const char* key, double value) = 0;

protected:
    ~Multiply() = default;
};

class Accessor : public virtual BasicTypes,
                 public virtual String,
                 public virtual WString,
                 public virtual HighLevelTypes,
                 public virtual Delta,
                 public virtual Multiply {};

} // namespace KeyAccess::Write

namespace KeyAccess {

class Accessor : public virtual Read::Accessor, public virtual Write::Accessor {};

} // namespace KeyAccess

namespace Implementation {

// A structure's AddInteger, AddReal, MultiplyInteger and MultiplyReal over its own keyed reads and
// writes: the read's failure is answered as it is and nothing is written, otherwise the sum or
// product (integers wrapping at 32 bits) is written back and the write's answer returned. The read
// and the write are two separately locked calls.
class SimpleKeyAccessorActions : public virtual KeyAccess::Accessor {
public:
    int32_t AddInteger(const char* key, int32_t value) override;
    int32_t AddReal(const char* key, double value) override;
    int32_t MultiplyInteger(const char* key, int32_t value) override;
    int32_t MultiplyReal(const char* key, double value) override;
};

} // namespace Implementation

class Iterable {
public:
    virtual DataIterator* CreateIterator() = 0;
    virtual ~Iterable() = default;
};

class KeyIterable {
public:
    // Positioned on the first key, holding the structure's exclusive lock; null without keys.
    virtual KeyDataIterator* CreateKeyIterator() = 0;
    virtual ~KeyIterable() = default;
};

class Triggerable {
public:
    // Runs the action of a trigger key.
    virtual int32_t Trigger(const char* key) = 0;
    virtual ~Triggerable() = default;
};

namespace Observation::Structure {

// Observer registration of a structure; the three values are the observation's own.
class Observable {
public:
    // The registration's identifier, 0 when nothing was registered.
    virtual int32_t AddObserver(uintptr_t first, uintptr_t second, uintptr_t third) = 0;
    virtual void RemoveObserver(int32_t identifier) = 0;
    virtual ~Observable() = default;
};

} // namespace Observation::Structure

class Structure : public virtual ReadOnlyStructure,
                  public virtual Observation::Structure::Observable,
                  public virtual KeyAccess::Accessor,
                  public virtual KeyIterable,
                  public virtual Triggerable,
                  public virtual TransactionSafety {};

// The write face of an iteration.
class Iteration : public virtual ReadOnlyIteration {};

class DataIterator : public virtual Iteration,
                     public virtual ReadOnlyDataIterator,
                     public virtual Access::Accessor {};

// Inserting through an iterator: the owner of the list makes the new element. 0 when the iterator
// still stands on an element afterwards, -1 otherwise.
class InsertIterator {
public:
    virtual int32_t InsertBefore() = 0;
    virtual int32_t InsertAfter() = 0;
    virtual ~InsertIterator() = default;
};

class DynamicDataIterator;

// Deleting through an iterator: the owner deletes the current element. The stepping forms answer the
// same iterator on its neighbour with the caller's reference, or null having released that reference;
// DeleteAndRelease always releases it.
class DeleteIterator {
public:
    virtual DynamicDataIterator* DeleteAndNext() = 0;
    virtual DynamicDataIterator* DeleteAndPrevious() = 0;
    virtual int32_t DeleteAndRelease() = 0;
    virtual ~DeleteIterator() = default;
};

class DynamicDataIterator : public virtual DataIterator,
                            public virtual InsertIterator,
                            public virtual DeleteIterator {};

// A writable list: its iterators and accessors write into the elements. Locked through its
// transaction safety, so that an iterator's changes form one transaction.
class List : public virtual ReadOnlyList, public virtual TransactionSafety {
public:
    // On element 0, with one reference for the caller; null for an empty list.
    virtual DataIterator* CreateReadWriteIterator() = 0;
    // The accessor face of a new read-write iterator on index, or null outside 0 to count - 1: 0;
    // -30 for a null output.
    virtual int32_t GetAt(int32_t index, Access::Accessor** out) = 0;
    using ReadOnlyList::GetAt;
};

// A list that grows and shrinks through its iterators and at its end.
class DynamicIterable {
public:
    // On element 0, with one reference for the caller; null for an empty list.
    virtual DynamicDataIterator* CreateDynamicIterator() = 0;
    // 0 when the owner appended an element, -1 when it refused, -40 without a way to append.
    virtual int32_t AppendElement() = 0;
    virtual ~DynamicIterable() = default;
};

class DynamicList : public virtual List, public virtual DynamicIterable {};

class KeyDataIterator : public virtual ReadOnlyKeyDataIterator, public virtual DataIterator {};

} // namespace Lumaret
