// The structure manager: the process-wide registry of structure descriptors by structure type
// identifier, and the framework's way to reach it.
#pragma once

#include <cstdint>
#include <map>

#include "title/framework/MutexThreadSafe.h"

namespace Lumaret {

class StructureDescriptor;

// Not counted: the manager lives as long as the library.
class StructureManager {
public:
    // 0 and the descriptor with a reference for the caller (out may be null); 700 when not registered;
    // -40 when the manager's lock is refused.
    virtual int32_t Find(int32_t identifier, StructureDescriptor** out) = 0;
    // 0 when stored (the manager takes a reference); 710 when the identifier is already held (the
    // descriptor is not referenced); -30 for a null descriptor; -40 when the manager's lock is refused.
    virtual int32_t Register(int32_t identifier, StructureDescriptor* descriptor) = 0;
    virtual bool IsRegistered(int32_t identifier) = 0;
    // A query this registry does not answer: always false, changing nothing.
    virtual bool ReservedQuery(int32_t first, int32_t second) = 0;
    virtual ~StructureManager() = default;
};

namespace Implementation {

// The structure manager reached through the framework: the environment serves it from its global
// data; null while no environment has installed its source.
using StructureManagerSource = Lumaret::StructureManager* (*)();
Lumaret::StructureManager* FrameworkStructureManager();
// Installs the source and answers the one it replaces.
StructureManagerSource SetStructureManagerSource(StructureManagerSource source);

class StructureManager : public virtual Lumaret::StructureManager, public virtual MutexThreadSafe {
public:
    StructureManager() = default;
    // Releases every registered descriptor, in identifier order.
    ~StructureManager() override;

    int32_t Find(int32_t identifier, Lumaret::StructureDescriptor** out) override;
    int32_t Register(int32_t identifier, Lumaret::StructureDescriptor* descriptor) override;
    bool IsRegistered(int32_t identifier) override;
    bool ReservedQuery(int32_t first, int32_t second) override;

private:
    std::map<uint32_t, Lumaret::StructureDescriptor*> registry_; // ordered as unsigned identifiers
};

} // namespace Implementation

} // namespace Lumaret
