// The structure type identifier part, and the null-safe release of a counted value.
#include "title/framework/Structures.h"

namespace Lumaret {

void ReleaseReference(Lumaret::ReferenceCount* object) {
    if (object != nullptr) object->Release();
}

namespace Implementation {

ManagedStructure::~ManagedStructure() {
    ReleaseReference(associated_);
    associated_ = nullptr;
}

bool ManagedStructure::GetStructureType(int32_t* out) {
    if (hasIdentifier_ && out != nullptr) *out = typeIdentifier_;
    return hasIdentifier_;
}

void ManagedStructure::SetAssociatedObject(Lumaret::ReferenceCount* object) {
    ReleaseReference(associated_);
    associated_ = object;
}

} // namespace Implementation

} // namespace Lumaret
