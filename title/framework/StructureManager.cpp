// The structure manager's registry and the framework's way to reach the environment's manager.
#include "title/framework/StructureManager.h"

#include <atomic>

#include "title/framework/ScopedLocks.h"
#include "title/framework/StructureDescriptor.h"

namespace Lumaret::Implementation {

namespace {
std::atomic<StructureManagerSource> structureManagerSource{nullptr};
} // namespace

Lumaret::StructureManager* FrameworkStructureManager() {
    const StructureManagerSource source = structureManagerSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : nullptr;
}

StructureManagerSource SetStructureManagerSource(StructureManagerSource source) {
    return structureManagerSource.exchange(source, std::memory_order_acq_rel);
}

StructureManager::~StructureManager() {
    for (auto& [identifier, descriptor] : registry_)
        static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
    registry_.clear();
}

int32_t StructureManager::Find(int32_t identifier, Lumaret::StructureDescriptor** out) {
    ReadLock lock(this);
    if (!lock.IsLocked()) return Result::kNotSupported;
    const auto found = registry_.find(static_cast<uint32_t>(identifier));
    if (found == registry_.end()) return Result::kNotRegistered;
    if (out != nullptr) {
        static_cast<Lumaret::ReferenceCount*>(found->second)->AddRef();
        *out = found->second;
    }
    return Result::kOk;
}

int32_t StructureManager::Register(int32_t identifier, Lumaret::StructureDescriptor* descriptor) {
    if (descriptor == nullptr) return Result::kBadArgument;
    WriteLock lock(this);
    if (!lock.IsLocked()) return Result::kNotSupported;
    const auto [place, inserted] = registry_.try_emplace(static_cast<uint32_t>(identifier), descriptor);
    if (!inserted) return Result::kAlreadyRegistered;
    static_cast<Lumaret::ReferenceCount*>(descriptor)->AddRef();
    return Result::kOk;
}

bool StructureManager::IsRegistered(int32_t identifier) {
    return Find(identifier, nullptr) == Result::kOk;
}

bool StructureManager::ReservedQuery(int32_t, int32_t) {
    return false;
}

} // namespace Lumaret::Implementation
