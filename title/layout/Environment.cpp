// The title environment's registries and start-up.
#include "title/layout/Environment.h"

#include "title/framework/EditorPreferences.h"
#include "title/framework/FrameworkStructures.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

Global::Global() {
    SetEnumerationManagerSource(&Global::EnumerationManagerInstance);
    SetStructureManagerSource(&Global::StructureManagerInstance);
}

Lumaret::EnumerationManager* Global::EnumerationManagerInstance() {
    static EnumerationManagerImpl manager;
    return &manager;
}

Lumaret::StructureManager* Global::StructureManagerInstance() {
    static StructureManager manager;
    return &manager;
}

Lumaret::EnumerationManager* Global::GetEnumerationManager() {
    return EnumerationManagerInstance();
}

Lumaret::StructureManager* Global::GetStructureManager() {
    return StructureManagerInstance();
}

void Global::StartUp() {
    WriteLock lock(this);
    if (startCount_ == 0) {
        RegisterFrameworkStructures();
        GetPreferencesBall(); // built here, before any other thread uses the preferences
    }
    ++startCount_;
}

} // namespace Lumaret::Implementation

Lumaret::Global* GetLumaretEnvironment() {
    static Lumaret::Implementation::Global environment;
    return &environment;
}
