// In-process servers: class factories, the servers' entry points, class registration keys under
// HKEY_CLASSES_ROOT, and connection points.
#pragma once

#include "outside/com/Com.h"

#include <cstdint>
#include <string>

namespace com {

extern const GUID kIidIClassFactory;
extern const GUID kIidIConnectionPointContainer;
extern const GUID kIidIConnectionPoint;

inline constexpr HRESULT kConnectENoConnection = int32_t(0x80040200);
inline constexpr HRESULT kConnectEAdviseLimit = int32_t(0x80040201);
inline constexpr HRESULT kConnectECannotConnect = int32_t(0x80040202);
inline constexpr HRESULT kSelfregEClass = int32_t(0x80040201);

struct IClassFactory : IUnknown {
    // With outer set, iid must be IUnknown (else kClassENoAggregation) and the object answers its
    // inner, non-delegating IUnknown.
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The entry points of an in-process server file, as exported under these names.
using DllGetClassObjectFunction = HRESULT (*)(const GUID& clsid, const GUID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();

// A server that is part of the running program announces itself with the file that its class
// entries name (InprocServer32), so that CoCreateInstance uses it as loaded instead of loading the
// file. A later announcement of the same file replaces the function.
void AnnounceServer(const char* file, DllGetClassObjectFunction getClassObject);
// A server file being unloaded withdraws its announcement (only while it still names this function),
// so that no later creation jumps into its unmapped code: the class entries then load the file again
// through the registry, and that load is kept.
void WithdrawServer(const char* file, DllGetClassObjectFunction getClassObject);

// The full path of the file (program or shared library) that holds the given code address; empty
// when unknown.
std::string ModuleFileOf(const void* address);

struct IConnectionPoint;

struct IConnectionPointContainer : IUnknown {
    // kConnectENoConnection (as the platform answers CONNECT_E_NOCONNECTION) for an unknown iid.
    virtual HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(GUID* iid) = 0;
    // Cookies are 1-based slot numbers; a freed slot is reused by the next Advise.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // kConnectENoConnection for an unknown cookie.
    virtual HRESULT Unadvise(uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

} // namespace com
