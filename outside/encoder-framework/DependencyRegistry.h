// The framework's dependency registry: property-change handlers that codecs register by key and
// that the options dialog calls when the user changes that key.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// A handler for a changed key, with the context given at registration.
using PropertyChangeHandler = VResult (*)(uint32_t key, void* context);

// {7A41D6C2-5E0B-4F83-A1C4-2B9E6D08F371}
inline constexpr _VGUID kIID_IVDependencyRegistry = {
    0x7A41D6C2, 0x5E0B, 0x4F83, {0xA1, 0xC4, 0x2B, 0x9E, 0x6D, 0x08, 0xF3, 0x71}};

// Slot 3 calls the handlers of a key in registration order and answers the first failure (or 0);
// slot 4 registers (key, handler, context) and stores its 32-bit handle (from 1, never reused);
// slot 5 removes a registration by handle (kVErrNotFound for an unknown one).
class IVDependencyRegistry : public IVUnknown {
public:
    virtual VResult NotifyChange(uint32_t key) = 0;
    virtual VResult Register(uint32_t key, PropertyChangeHandler handler, void* context,
                             uint32_t* handle) = 0;
    virtual VResult Unregister(uint32_t handle) = 0;

protected:
    ~IVDependencyRegistry() = default;
};

// A new registry of one reference.
IVDependencyRegistry* CreateDependencyRegistry();

} // namespace Tondrel
