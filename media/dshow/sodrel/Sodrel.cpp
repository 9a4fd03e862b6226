// The dump filter library as an in-process server: its four exported entry points, and the
// announcement of its file while it is loaded.
#include "media/dshow/sodrel/DumpFilter.h"

#define SODREL_EXPORT extern "C" __attribute__((visibility("default")))

SODREL_EXPORT com::HRESULT DllGetClassObject(const com::GUID& clsid, const com::GUID& iid, void** object) {
    return media::dshow::GetServerClassObject(&media::dshow::kDumpTemplate, 1, clsid, iid, object);
}

SODREL_EXPORT com::HRESULT DllCanUnloadNow() {
    return media::dshow::ServerCounts::CanUnloadNow();
}

SODREL_EXPORT com::HRESULT DllRegisterServer() {
    return media::dshow::RegisterServer(&media::dshow::kDumpTemplate, 1,
                                        com::ModuleFileOf(reinterpret_cast<const void*>(&DllGetClassObject)));
}

SODREL_EXPORT com::HRESULT DllUnregisterServer() {
    return media::dshow::UnregisterServer(&media::dshow::kDumpTemplate, 1);
}
