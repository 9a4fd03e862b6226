// Service-manager stand-in: installing, changing and deleting services, kept as keys of the registry
// stand-in. Also reached as the exports of the in-process module "ADVAPI32.DLL" (Modules.h).
#pragma once

#include <cstdint>

namespace win32 {

// An open service manager or service; null for none.
struct ServiceHandle;
using ScHandle = ServiceHandle*;

// Service types, start types and error controls the calls store.
inline constexpr uint32_t kServiceKernelDriver = 1;
inline constexpr uint32_t kServiceBootStart = 0;
inline constexpr uint32_t kServiceDemandStart = 3;
inline constexpr uint32_t kServiceErrorNormal = 1;
// ChangeServiceConfigA: leave this number unchanged.
inline constexpr uint32_t kServiceNoChange = 0xFFFFFFFF;

// Each service is the key "SYSTEM\CurrentControlSet\Services\<name>" of HKEY_LOCAL_MACHINE with
// the values "Type", "Start", "ErrorControl" (REG_DWORD), "ImagePath" (REG_EXPAND_SZ), "Group" and
// "DisplayName" (REG_SZ), "DependOnGroup" (REG_MULTI_SZ: the dependencies written with a leading
// '+', without it) and "DependOnService" (REG_MULTI_SZ: the others). Service names compare without
// regard to ASCII letter case. Access rights are stored with the handle and not checked. Failing
// calls answer null or false and set the last error (LastError.h): kErrorInvalidHandle for a handle
// that is not open or of the wrong kind, kErrorInvalidParameter for a missing name, a registry code
// when the store cannot be read or written.

// Opens the service manager of this machine (machine and database must be null or empty, else
// kErrorInvalidParameter).
ScHandle OpenSCManagerA(const char* machine, const char* database, uint32_t access);
// Opens an installed service; kErrorServiceDoesNotExist when there is none of that name.
ScHandle OpenServiceA(ScHandle manager, const char* name, uint32_t access);
// Installs a service; kErrorServiceExists when one of that name is installed. dependencies is a
// list of texts ended by an empty text (may be null); tagId, account and password are not used
// (tagId must be null).
ScHandle CreateServiceA(ScHandle manager, const char* name, const char* displayName, uint32_t access,
                        uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                        const char* binaryPath, const char* group, uint32_t* tagId, const char* dependencies,
                        const char* account, const char* password);
// Changes an installed service: numbers other than kServiceNoChange and texts that are not null
// replace what is stored (an empty dependencies list removes the dependencies).
// kErrorServiceDoesNotExist when the service was deleted meanwhile.
int32_t ChangeServiceConfigA(ScHandle service, uint32_t serviceType, uint32_t startType,
                             uint32_t errorControl, const char* binaryPath, const char* group,
                             uint32_t* tagId, const char* dependencies, const char* account,
                             const char* password, const char* displayName);
// Removes the service's key; kErrorServiceDoesNotExist when it is gone already.
int32_t DeleteService(ScHandle service);
// Gives back a handle of either kind.
int32_t CloseServiceHandle(ScHandle handle);

// Makes the named call ("OpenSCManagerA", "ChangeServiceConfigA", ...) fail with the error until
// called again with error 0; process-wide, for tests.
void SetServiceCallFailureForTesting(const char* function, uint32_t error);

} // namespace win32
