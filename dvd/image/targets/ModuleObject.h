// The recording module's objects as the recording targets and the burner hold them: made by class
// id, one reference held and released when the holder goes.
#pragma once

#include "outside/com/Com.h"

// A new object of the module's class asked for iid; null when it cannot be made.
template <class T> T* CreateModuleObject(const com::GUID& clsid, const com::GUID& iid) {
    void* made = nullptr;
    if (com::Failed(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &made)))
        return nullptr;
    return static_cast<T*>(made);
}

// Releases the held interface (if any) and empties the holder.
template <class T> void ReleaseModuleObject(T*& held) {
    T* object = held;
    held = nullptr;
    if (object != nullptr) object->Release();
}

// One reference to an interface, released when it goes.
template <class T> struct ModuleRef {
    T* p = nullptr;
    ModuleRef() = default;
    explicit ModuleRef(T* object) : p(object) {}
    ModuleRef(const ModuleRef&) = delete;
    ModuleRef& operator=(const ModuleRef&) = delete;
    ~ModuleRef() { ReleaseModuleObject(p); }
    T* operator->() const { return p; }
};
