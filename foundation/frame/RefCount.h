// Shared ownership for clients: a bare count, counted objects that delete themselves when the last
// reference goes, a smart-pointer base holding one reference, and a null marker. Counts are plain
// integers: an object and its smart pointers belong to one thread at a time. Destroying a count or
// object that is still referenced is reported as a verification failure, not prevented.
#pragma once

#include "foundation/frame/Export.h"

class ELVAST_EXPORT U_ReferenceCount {
public:
    U_ReferenceCount();
    U_ReferenceCount(const U_ReferenceCount& other);            // starts at 0: the count is not copied
    U_ReferenceCount& operator=(const U_ReferenceCount& other); // leaves the count unchanged
    ~U_ReferenceCount();

    bool IsUnreferenced() const;
    bool IsUniquelyReferenced() const;
    bool IsShared() const;
    void Increment() const;
    // True when the count is now 0 or below.
    bool Decrement() const;

private:
    mutable int32_t count_;
};

class U_RCPtrBase;

class ELVAST_EXPORT U_RCObject {
public:
    U_RCObject() : count_(0) {}
    virtual ~U_RCObject();

private:
    friend class U_RCPtrBase;
    // Destroys the object (through the virtual destructor) when the count reaches 0 or below.
    void RemoveReference();

    int32_t count_;
};

class ELVAST_EXPORT U_RCPtrNull {
public:
    U_RCPtrNull();
    U_RCPtrNull& operator=(const U_RCPtrNull& other);
};

ELVAST_C const U_RCPtrNull U_rcNULL;

class ELVAST_EXPORT U_RCPtrBase {
public:
    ~U_RCPtrBase();
    bool operator!() const;

    static const U_RCPtrBase sNull;

protected:
    U_RCPtrBase();
    U_RCPtrBase(const U_RCPtrNull& null);
    U_RCPtrBase(U_RCObject* object);
    U_RCPtrBase(const U_RCPtrBase& other);

    U_RCObject* Pointer() const;
    U_RCObject* UsePointer() const;
    bool Compare(const U_RCPtrBase& other) const;
    bool ComparePointer(const U_RCObject* object) const;
    bool CompareNull() const;
    void ResetBase(U_RCObject* object);
    void ResetBase(const U_RCPtrBase& other);
    void ClearBase();

    static void Hack_AddReference(U_RCObject* object);
    static void Hack_RemoveReference(U_RCObject* object);

private:
    void CountIt();
    U_RCPtrBase& operator=(const U_RCPtrBase& other);
    bool operator==(const U_RCPtrBase& other) const;
    bool operator!=(const U_RCPtrBase& other) const;

    U_RCObject* object_;
};
