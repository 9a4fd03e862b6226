// What each filter library needs to be an in-process server: its factory templates (class, name,
// creation function, filter setup data), the class factory, the count of its live objects and server
// locks for DllCanUnloadNow, and registration of the COM classes and filter entries in the registry.
#pragma once

#include "outside/com/Server.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/dshow/MediaType.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

namespace media::dshow {

using com::GUID;
using com::HRESULT;

// The registry key of the DirectShow filter category, under which filter entries go
// (CLSID\{category}\Instance\{class}).
inline constexpr GUID kFilterCategory{
    0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

struct SetupMediaType {
    const ::dshow::Guid* major;   // null: any
    const ::dshow::Guid* subtype; // null: any
};

struct SetupPin {
    const char* name;
    bool rendered, output, zero, many;
    const SetupMediaType* types;
    int typeCount;
};

struct SetupFilter {
    const GUID* clsid;
    const char* name;
    uint32_t merit;
    int pinCount;
    const SetupPin* pins;
};

// Makes the object (aggregated by outer when given) with one reference; null with *result set on a
// failure.
using CreateFunction = com::IUnknown* (*)(com::IUnknown* outer, HRESULT* result);

struct FactoryTemplate {
    const char* name;
    const GUID* clsid;
    CreateFunction create;
    const SetupFilter* setup; // null: the COM class only, no filter entry
};

// Objects of this library alive and server locks held; DllCanUnloadNow answers S_OK only when both
// are 0. Each library carries its own counts.
class ServerCounts {
public:
    static void ObjectMade();
    static void ObjectGone();
    static int32_t Objects();
    static void Lock(bool on);
    static HRESULT CanUnloadNow();
};

// A base that counts the object among the library's live objects for as long as it exists.
struct CountedByServer {
    CountedByServer() { ServerCounts::ObjectMade(); }
    CountedByServer(const CountedByServer&) = delete;
    CountedByServer& operator=(const CountedByServer&) = delete;
    ~CountedByServer() { ServerCounts::ObjectGone(); }
};

// The creation function of a class whose object is a CUnknown made from the outer unknown: the object's
// own unknown with one reference.
template <typename Object> com::IUnknown* CreateUnknown(com::IUnknown* outer, HRESULT* result) {
    auto* object = new (std::nothrow) Object(outer);
    if (object == nullptr) {
        *result = com::kEOutOfMemory;
        return nullptr;
    }
    object->NonDelegatingAddRef();
    void* inner = nullptr;
    *result = object->NonDelegatingQueryInterface(com::kIidIUnknown, &inner);
    object->NonDelegatingRelease();
    return static_cast<com::IUnknown*>(inner);
}

// DllGetClassObject over the templates: a class factory for a listed class, else
// CLASS_E_CLASSNOTAVAILABLE.
HRESULT GetServerClassObject(const FactoryTemplate* templates, int count, const GUID& clsid, const GUID& iid,
                             void** object);
// DllRegisterServer / DllUnregisterServer: each class with its in-process server file and threading
// model "Both", and, for templates with setup data, the filter entry with its merit and pins.
HRESULT RegisterServer(const FactoryTemplate* templates, int count, const std::string& file);
HRESULT UnregisterServer(const FactoryTemplate* templates, int count);

// Defines a filter library's four exported entry points over its factory templates.
#define MEDIA_DSHOW_SERVER_ENTRIES(templates, count)                                                         \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(                        \
        const com::GUID& clsid, const com::GUID& iid, void** object) {                                       \
        return media::dshow::GetServerClassObject(templates, count, clsid, iid, object);                     \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {                       \
        return media::dshow::ServerCounts::CanUnloadNow();                                                   \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {                     \
        return media::dshow::RegisterServer(                                                                 \
            templates, count, com::ModuleFileOf(reinterpret_cast<const void*>(&DllGetClassObject)));         \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {                   \
        return media::dshow::UnregisterServer(templates, count);                                             \
    }

// The registry key of a class, and of its filter entry, below HKEY_CLASSES_ROOT.
std::string ClassKey(const GUID& clsid);
std::string FilterKey(const GUID& clsid);

} // namespace media::dshow
