// The framework's dependency registry: property-change handlers that codecs register by key and
// that the options dialog calls when the user changes that key.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

class IVProperty;

// The options dialog's sink of the changes a handler made to other properties: each comes as the
// tree's property, a changed copy of it and the kind of change (1 value, range or choices, 2 made
// visible, 4 hidden). The handler keeps its own references; the sink adds its own to keep them.
class IVPropertyChangeSink {
public:
    virtual VResult PropertyChanged(IVProperty* tree, IVProperty* copy, uint32_t kind) = 0;

protected:
    ~IVPropertyChangeSink() = default;
};

// Modes of a handler call: 0 changes the tree's properties directly, 2 works on copies and hands
// them to the sink in tree order; 1 and any other mode change nothing.
inline constexpr uint32_t kChangeModeDirect = 0;
inline constexpr uint32_t kChangeModeQuery = 1;
inline constexpr uint32_t kChangeModeReport = 2;

// A handler for a changed key: the property before the change (a copy) and after it (either may be
// null), the sink (null in mode 0), the context given at registration, and the mode.
using PropertyChangeHandler = VResult (*)(IVProperty* previous, IVProperty* changed,
                                          IVPropertyChangeSink* sink, void* context, uint32_t mode);

// {7A41D6C2-5E0B-4F83-A1C4-2B9E6D08F371}
inline constexpr _VGUID kIID_IVDependencyRegistry = {
    0x7A41D6C2, 0x5E0B, 0x4F83, {0xA1, 0xC4, 0x2B, 0x9E, 0x6D, 0x08, 0xF3, 0x71}};

// Slot 3 calls the handlers of a key in registration order and answers the first failure (or 0);
// slot 4 registers (key, handler, context) and stores its 32-bit handle (from 1, never reused);
// slot 5 removes a registration by handle (kVErrNotFound for an unknown one).
class IVDependencyRegistry : public IVUnknown {
public:
    virtual VResult NotifyChange(uint32_t key, IVProperty* previous, IVProperty* changed,
                                 IVPropertyChangeSink* sink, uint32_t mode) = 0;
    virtual VResult Register(uint32_t key, PropertyChangeHandler handler, void* context,
                             uint32_t* handle) = 0;
    virtual VResult Unregister(uint32_t handle) = 0;

protected:
    ~IVDependencyRegistry() = default;
};

// A new registry of one reference.
IVDependencyRegistry* CreateDependencyRegistry();

class IVPropertyCollection;

// Gives every property of the collection a change listener that runs the registry's handlers of
// the property's key in mode 0, without previous or changed property, as each new value arrives (as the
// framework's dialogs and preset loading see it); a handler's failure refuses the value. kVErrNullPointer for
// a null argument, kVErrNoMemory when the listener cannot be made.
VResult AttachDependencyListener(IVPropertyCollection* root, IVDependencyRegistry* registry);

} // namespace Tondrel
