// Enumerations: the interfaces of an enumeration value and of its kind's descriptor, the process-wide
// enumeration manager that finds descriptors by identifier, and the registration of a kind from a
// static array of element structures.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "title/framework/AccessInterfaces.h"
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

// One enumeration kind: its identifier, its elements in order and its default index.
class EnumerationDescriptor : public virtual Lumaret::ReferenceCount,
                              public virtual EnumerationType,
                              public virtual ReadOnlyEnumerationIndex {
public:
    // The element at index (with a reference for the caller): 0, or -30 for an index outside the list.
    virtual int32_t GetElement(int32_t index, ReadOnlyStructure** out) = 0;
};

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

// The descriptor of one kind over its element structures, each held with one reference.
class EnumerationDescriptorImpl : public virtual Lumaret::EnumerationDescriptor,
                                  public ReferenceCount,
                                  public MutexThreadSafe,
                                  private HasDestroyCode {
public:
    // identifier -1 leaves the descriptor without identifier. Takes a reference on every element.
    EnumerationDescriptorImpl(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end,
                              int32_t identifier, int32_t defaultIndex);

    bool GetID(int32_t* out) override;
    int32_t GetCount() override;
    // The default index; -30 for a null output.
    int32_t GetIndex(int32_t* out) override;
    int32_t GetElement(int32_t index, ReadOnlyStructure** out) override;

private:
    void DestroyCode() override;

    const int32_t identifier_;
    const int32_t defaultIndex_;
    std::vector<ReadOnlyStructure*> elements_;
};

// Makes a descriptor over the elements, registers it under the identifier with the framework's
// enumeration manager and drops its own reference. Answers the manager's code (-40 without one).
int32_t RegisterEnumeration(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end,
                            int32_t identifier, int32_t defaultIndex);

} // namespace Implementation

} // namespace Lumaret
