// The structure type identifier part, and the null-safe release of a counted value.
#include "title/framework/Structures.h"

#include "title/framework/StructureDescriptor.h"
#include "title/layout/Environment.h"

namespace Lumaret {

void ReleaseReference(Lumaret::ReferenceCount* object) {
    if (object != nullptr) object->Release();
}

namespace Implementation {

ManagedStructure::~ManagedStructure() {
    if (descriptor_ != nullptr) static_cast<Lumaret::ReferenceCount*>(descriptor_)->Release();
    descriptor_ = nullptr;
}

bool ManagedStructure::GetStructureType(int32_t* out) {
    if (hasIdentifier_ && out != nullptr) *out = typeIdentifier_;
    return hasIdentifier_;
}

Lumaret::StructureDescriptor* ManagedStructure::GetDescriptor() {
    if (!hasIdentifier_) return nullptr;
    if (descriptor_ != nullptr) return descriptor_;
    Lumaret::StructureManager* const manager = GetLumaretEnvironment()->GetStructureManager();
    Lumaret::StructureDescriptor* found = nullptr;
    if (manager == nullptr || manager->Find(typeIdentifier_, &found) != Result::kOk) return nullptr;
    // A descriptor asked for its own type finds itself: keeping that reference would keep it alive.
    if (static_cast<Lumaret::StructureType*>(found) == static_cast<Lumaret::StructureType*>(this)) {
        static_cast<Lumaret::ReferenceCount*>(found)->Release();
        return found;
    }
    descriptor_ = found;
    return descriptor_;
}

} // namespace Implementation

} // namespace Lumaret
