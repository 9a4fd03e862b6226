// Enumerations: the interfaces of an enumeration value and of its kind's descriptor, the process-wide
// enumeration manager that finds descriptors by identifier, and the registration of a kind from a
// static array of element structures.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Structures.h"

namespace Lumaret {

class EnumerationID {
public:
    // True when the object has an enumeration identifier, then written to out when out is not null.
    virtual bool GetID(int32_t* out) = 0;
    virtual ~EnumerationID() = default;
};

class EnumerationType : public virtual EnumerationID {};

class ReadOnlyEnumerationIndex {
public:
    // The number of elements; 0 when none can be reached.
    virtual int32_t GetCount() = 0;
    // 0 and the current index (0-based), or the enumeration's own failure code.
    virtual int32_t GetIndex(int32_t* out) = 0;
    virtual ~ReadOnlyEnumerationIndex() = default;
};

class ROEnumerationValue : public virtual Access::Read::ReadOnlyAccessor {};

// A counted enumeration value that can be read: the current element through the key-less accessors.
class ReadOnlyEnumeration : public virtual Lumaret::ReferenceCount,
                            public virtual EnumerationType,
                            public virtual ReadOnlyEnumerationIndex,
                            public virtual ROEnumerationValue {};

class EnumerationIndex : public virtual ReadOnlyEnumerationIndex {
public:
    // Selects the element at index: 0 (also when it is already current), -30 outside [0, GetCount()),
    // 150 when the object is no longer valid.
    virtual int32_t SetIndex(int32_t index) = 0;
};

class EnumerationValue : public virtual Access::Accessor {};

// A counted enumeration value that can be read and set.
class Enumeration : public virtual ReadOnlyEnumeration,
                    public virtual EnumerationIndex,
                    public virtual EnumerationValue {};

class HasEnumerationElementsList {
public:
    // The kind's element list with a reference for the caller: 0, or the reason it cannot be given.
    virtual int32_t GetElements(ReadOnlyList** out) = 0;
    virtual ~HasEnumerationElementsList() = default;
};

// One enumeration kind: its identifier, its elements in order and its default index. It is also a
// read-only structure whose one key "Elements" (a read-only list, type 81) is the element list.
class EnumerationDescriptor : public virtual ReadOnlyStructure,
                              public virtual EnumerationType,
                              public virtual HasEnumerationElementsList,
                              public virtual ReadOnlyEnumerationIndex {};

class EnumerationManager {
public:
    static constexpr int32_t kNotHeld = Result::kEnumerationNotHeld;
    static constexpr int32_t kAlreadyHeld = Result::kEnumerationAlreadyHeld;

    // 0 and the descriptor with a reference for the caller (out may be null); 500 when not held.
    virtual int32_t Find(int32_t identifier, EnumerationDescriptor** out) = 0;
    // 0 when registered (the manager holds a reference); -30 for a null descriptor or one whose own
    // identifier differs; 510 when the identifier is already held.
    virtual int32_t Register(int32_t identifier, EnumerationDescriptor* descriptor) = 0;
    virtual bool IsRegistered(int32_t identifier) = 0;
    virtual ~EnumerationManager() = default;
};

namespace Implementation {

// The enumeration manager reached through the framework: the environment serves it; null while no
// environment has installed its source.
using EnumerationManagerSource = Lumaret::EnumerationManager* (*)();
Lumaret::EnumerationManager* FrameworkEnumerationManager();
// Installs the source and answers the one it replaces.
EnumerationManagerSource SetEnumerationManagerSource(EnumerationManagerSource source);

class EnumerationManagerImpl : public virtual Lumaret::EnumerationManager {
public:
    EnumerationManagerImpl() = default;
    EnumerationManagerImpl(const EnumerationManagerImpl&) = delete;
    EnumerationManagerImpl& operator=(const EnumerationManagerImpl&) = delete;
    // Releases every held descriptor.
    ~EnumerationManagerImpl() override;

    int32_t Find(int32_t identifier, EnumerationDescriptor** out) override;
    int32_t Register(int32_t identifier, EnumerationDescriptor* descriptor) override;
    bool IsRegistered(int32_t identifier) override;

private:
    std::mutex mutex_; // registration may race with lookups on other threads
    std::map<uint32_t, EnumerationDescriptor*> descriptors_;
};

// The identifier of an enumeration kind that an enumeration object or a descriptor carries, and the
// kind's descriptor and element list found through the framework's enumeration manager and kept.
class ManagedEnumeration : public virtual Lumaret::EnumerationType, public virtual Lumaret::EnumerationID {
public:
    ManagedEnumeration() = default;
    ManagedEnumeration(const ManagedEnumeration&) = delete;
    ManagedEnumeration& operator=(const ManagedEnumeration&) = delete;
    // Releases the kept descriptor and list.
    ~ManagedEnumeration() override;

    // True and the identifier (when out is not null) once one is set.
    bool GetID(int32_t* out) override;
    // The descriptor of the identifier, borrowed (the cache keeps its reference): null without an
    // identifier, without a manager or while the identifier is not registered, in which case the
    // lookup is made again on the next call. Threads may race here: the first to fill the cache wins
    // and every other gives its own reference back, so each call answers the one kept descriptor.
    Lumaret::EnumerationDescriptor* GetDescriptor();
    // The descriptor's "Elements" list, borrowed, cached the same way; null when it cannot be read.
    Lumaret::ReadOnlyList* GetElementList();

protected:
    // Set once by the owner right after construction; -1 leaves the object without identifier.
    void SetIdentifier(int32_t identifier);

private:
    int32_t identifier_ = -1;
    bool hasIdentifier_ = false;
    std::atomic<Lumaret::EnumerationDescriptor*> descriptor_{nullptr}; // one reference once set
    std::atomic<Lumaret::ReadOnlyList*> elementList_{nullptr};         // one reference once set
};

// The element list of a descriptor: the element structures, each held with one reference, given
// back by the destroy code when the list's count reaches zero.
class EnumerationDescriptorListDataContainer : private HasDestroyCode {
public:
    // Releases every element (null entries skipped) and empties the vector.
    void DestroyData();

protected:
    std::vector<ReadOnlyStructure*> elements_;

private:
    void DestroyCode() override { DestroyData(); }
};

class EnumerationDescriptorList final : public EnumerationDescriptorListDataContainer,
                                        public virtual Lumaret::ReadOnlyList,
                                        public ReferenceCount,
                                        public MutexThreadSafe {
public:
    // A list that takes over the callers' references of [first, last); null when it cannot be made
    // (the references are then given back).
    static Lumaret::ReadOnlyList* Create(ReadOnlyStructure* const* first, ReadOnlyStructure* const* last);

    // An iterator standing on the element, holding a reference on this list; -30 for an index not
    // below the count or a null output, -1 (null written) when the iterator cannot be made. No lock:
    // the vector does not change while the list lives.
    int32_t GetAt(uint32_t index, Access::Read::ReadOnlyAccessor** out) override;
    int32_t GetCount() override;
    // An iterator on the first element; null for an empty list.
    Lumaret::ReadOnlyDataIterator* CreateIterator() override;

private:
    EnumerationDescriptorList() : ReferenceCount("EnumerationDescriptorList") {}
};

// The descriptor's own parts: the default index, the element list and the inner structure through
// which the key "Elements" is read. Every keyed read goes to the inner structure.
class EnumerationDescriptorImpl_base : public virtual Lumaret::EnumerationDescriptor,
                                       public virtual ManagedEnumeration,
                                       public RawValueSource {
public:
    int32_t GetElements(ReadOnlyList** out) override;
    // The list's count; 0 without a list.
    int32_t GetCount() override;
    // Under the descriptor's read lock: the default index; -30 for a null output.
    int32_t GetIndex(int32_t* out) override;
    Lumaret::ReadOnlyDataIterator* CreateIterator() override;
    Lumaret::ReadOnlyKeyDataIterator* CreateKeyIterator() override;
    bool GetStructureType(int32_t* out) override;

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

protected:
    // Keeps the default index and a reference on the list (null allowed), builds the inner structure
    // over the list field and sets the identifier unless it is -1. False when the inner structure
    // cannot be made.
    bool Initialise(ReadOnlyList* list, int32_t identifier, int32_t defaultIndex);
    // Gives back the inner structure and the list.
    void ReleaseParts();

private:
    int32_t defaultIndex_ = 0;
    ReadOnlyList* elementList_ = nullptr; // the inner structure's record; one reference
    ReadOnlyStructure* inner_ = nullptr;  // one reference
};

class EnumerationDescriptorImpl final
    : public MixInROKeyAccessor<ConvertingROKAccess<EnumerationDescriptorImpl_base>>,
      public MutexThreadSafe,
      public ReferenceCount,
      private HasDestroyCode {
public:
    // A descriptor over the list (taking its own reference on it) with one reference for the caller;
    // null when it cannot be made.
    static EnumerationDescriptorImpl* Create(ReadOnlyList* list, int32_t identifier, int32_t defaultIndex);

private:
    EnumerationDescriptorImpl() : ReferenceCount("EnumerationDescriptorImpl") {}
    void DestroyCode() override { ReleaseParts(); }
};

// A descriptor over a list made of [first, last) (the list takes over the callers' references), with
// one reference for the caller; null when none was made.
Lumaret::EnumerationDescriptor* CreateEnumerationDescriptor(int32_t identifier,
                                                            ReadOnlyStructure* const* first,
                                                            ReadOnlyStructure* const* last,
                                                            int32_t defaultIndex);

// Makes a descriptor over the elements (taking over their references), registers it under the
// identifier with the framework's enumeration manager and drops its own reference, so a descriptor the
// manager refuses ends here. Answers the manager's code (-40 without a manager or a descriptor).
int32_t RegisterEnumeration(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end,
                            int32_t identifier, int32_t defaultIndex);

} // namespace Implementation

} // namespace Lumaret
