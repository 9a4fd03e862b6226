// The recording module's objects as the recording targets and the burner hold them: made by class
// id, one reference held and released when the holder goes; and the two argument conversions they
// share (a narrow text as a BSTR, one recorder as the unit array of a writer).
#pragma once

#include "outside/com/Com.h"

#include <cstdint>
#include <string>

struct ICdxCDChangerRange;
struct ICdxCDWriter;
struct ICdxDeviceMgr;
struct ICdxLog;

// A new BSTR of the narrow text, each byte one code unit (the targets' texts are ASCII paths and
// names); the caller frees it. Null when memory runs out.
com::BSTR ModuleText(const std::string& text);

// Opens a writer over the one recorder at device-list index `unit`: a one-element VT_I4 array
// holding it, then CDWriterOpen(array, 1, 1, blocks, range, log, abort, writer), whose result goes to
// *opened; the array is freed. False (nothing called) when the array cannot be made.
bool OpenUnitWriter(ICdxDeviceMgr* manager, int32_t unit, int32_t blocks, ICdxCDChangerRange* range,
                    ICdxLog* log, const com::VARIANT& abort, ICdxCDWriter** writer, com::HRESULT* opened);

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
