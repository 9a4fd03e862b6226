// The disc-recording module as an in-process server: its four exported entry points, and the
// announcement of its file to the activation layer while it is loaded.
#include "recording/Frame.h"

#include "outside/com/Com.h"

#define ILBRANE_EXPORT extern "C" __attribute__((visibility("default")))

ILBRANE_EXPORT com::HRESULT DllGetClassObject(const com::GUID& clsid, const com::GUID& iid, void** object) {
    return recording::ModuleGetClassObject(clsid, iid, object);
}

ILBRANE_EXPORT com::HRESULT DllCanUnloadNow() {
    return recording::ModuleCanUnloadNow();
}

ILBRANE_EXPORT com::HRESULT DllRegisterServer() {
    return recording::ModuleRegisterServer();
}

ILBRANE_EXPORT com::HRESULT DllUnregisterServer() {
    return recording::ModuleUnregisterServer();
}

namespace {
struct ModuleLoad {
    ModuleLoad() { recording::AnnounceModule(); }
    ~ModuleLoad() { recording::WithdrawModule(); }
} moduleLoad;
} // namespace
