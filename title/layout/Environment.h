// The title environment: the process-wide root through which the engine's code reaches the
// framework's registries, and its start-up.
#pragma once

#include <cstdint>

#include "title/framework/Enumerations.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/StructureManager.h"

namespace Lumaret {

// The process-wide registries. Pointers stay valid until the process ends; callers never release them.
class GlobalData {
public:
    virtual Lumaret::EnumerationManager* GetEnumerationManager() = 0;
    virtual Lumaret::StructureManager* GetStructureManager() = 0;
    virtual ~GlobalData() = default;
};

class Global : public virtual GlobalData {
public:
    // Counts one start-up; the first one starts the services.
    virtual void StartUp() = 0;
};

namespace Implementation {

class Global : public virtual Lumaret::Global, public virtual MutexThreadSafe {
public:
    // Installs the environment as the framework's source of its registries.
    Global();

    Lumaret::EnumerationManager* GetEnumerationManager() override;
    Lumaret::StructureManager* GetStructureManager() override;
    // Under the environment's write lock; the first start registers the framework's structure
    // descriptors and enumerations.
    void StartUp() override;

    // The single managers, each built on first use and destroyed at process exit.
    static Lumaret::EnumerationManager* EnumerationManagerInstance();
    static Lumaret::StructureManager* StructureManagerInstance();

private:
    int32_t startCount_ = 0;
};

} // namespace Implementation

} // namespace Lumaret

// The environment, built on the first call; every call answers the same object.
Lumaret::Global* GetLumaretEnvironment();
