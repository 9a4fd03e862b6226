// Service-manager stand-in over the registry stand-in's keys.
#include "outside/win32/Services.h"

#include "outside/win32/LastError.h"
#include "outside/win32/Registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct ServiceHandle {
    bool manager = false;
    std::string name; // the service's name; empty for a manager
};

namespace {

constexpr const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

std::mutex g_serviceMutex;
std::set<const ServiceHandle*> g_openHandles;
std::map<std::string, uint32_t> g_failures; // call name -> error asked for by a test

// The error a test asked the call to fail with, 0 for none. Called with the mutex held.
uint32_t FailureOf(const char* function) {
    const auto found = g_failures.find(function);
    return found == g_failures.end() ? 0 : found->second;
}

bool IsOpen(ScHandle handle, bool manager) {
    return handle != nullptr && g_openHandles.count(handle) != 0 && handle->manager == manager;
}

// Answers a failure: sets the last error and gives back the value that stands for failure.
template <typename T> T Fail(uint32_t error, T failure) {
    SetLastError(error);
    return failure;
}

ScHandle NewHandle(bool manager, std::string name) {
    auto* handle = new ServiceHandle{manager, std::move(name)};
    g_openHandles.insert(handle);
    return handle;
}

std::string ServicePath(std::string_view name) {
    return std::string(kServicesKey) + "\\" + std::string(name);
}

// Opens the service's key with the access given; 0 or the registry's error.
uint32_t OpenServiceKey(std::string_view name, uint32_t access, HKey* key) {
    return RegOpenKeyExA(kHKeyLocalMachine, ServicePath(name).c_str(), 0, access, key);
}

uint32_t SetDword(HKey key, const char* name, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return RegSetValueExA(key, name, 0, kRegDword, bytes, 4);
}

uint32_t SetText(HKey key, const char* name, uint32_t type, const char* text) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const uint8_t*>(text),
                          uint32_t(std::strlen(text) + 1));
}

uint32_t SetMultiText(HKey key, const char* name, const std::vector<std::string>& texts) {
    if (texts.empty()) {
        const uint32_t status = RegDeleteValueA(key, name);
        return status == kErrorFileNotFound ? kErrorSuccess : status;
    }
    std::string bytes;
    for (const std::string& text : texts) bytes.append(text).push_back('\0');
    bytes.push_back('\0');
    return RegSetValueExA(key, name, 0, kRegMultiSz, reinterpret_cast<const uint8_t*>(bytes.data()),
                          uint32_t(bytes.size()));
}

// Stores the dependency list (texts ended by an empty text) as the two values.
uint32_t SetDependencies(HKey key, const char* list) {
    std::vector<std::string> groups;
    std::vector<std::string> services;
    // A list is read up to its empty text; its length is not otherwise known.
    for (const char* at = list; *at != '\0'; at += std::strlen(at) + 1) {
        if (at[0] == '+')
            groups.emplace_back(at + 1);
        else
            services.emplace_back(at);
    }
    if (const uint32_t status = SetMultiText(key, "DependOnGroup", groups); status != kErrorSuccess)
        return status;
    return SetMultiText(key, "DependOnService", services);
}

// Writes the given parameters into the service's key; null texts and kServiceNoChange numbers are
// left as they are.
uint32_t StoreParameters(HKey key, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                         const char* binaryPath, const char* group, const char* dependencies,
                         const char* displayName) {
    const struct {
        const char* name;
        uint32_t value;
    } numbers[] = {{"Type", serviceType}, {"Start", startType}, {"ErrorControl", errorControl}};
    for (const auto& number : numbers) {
        if (number.value == kServiceNoChange) continue;
        if (const uint32_t status = SetDword(key, number.name, number.value); status != kErrorSuccess)
            return status;
    }
    const struct {
        const char* name;
        uint32_t type;
        const char* text;
    } texts[] = {{"ImagePath", kRegExpandSz, binaryPath},
                 {"Group", kRegSz, group},
                 {"DisplayName", kRegSz, displayName}};
    for (const auto& text : texts) {
        if (text.text == nullptr) continue;
        if (const uint32_t status = SetText(key, text.name, text.type, text.text); status != kErrorSuccess)
            return status;
    }
    return dependencies == nullptr ? kErrorSuccess : SetDependencies(key, dependencies);
}

} // namespace

ScHandle OpenSCManagerA(const char* machine, const char* database, uint32_t /*access*/) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("OpenSCManagerA")) return Fail<ScHandle>(error, nullptr);
    if ((machine != nullptr && *machine != '\0') || (database != nullptr && *database != '\0'))
        return Fail<ScHandle>(kErrorInvalidParameter, nullptr);
    return NewHandle(true, "");
}

ScHandle OpenServiceA(ScHandle manager, const char* name, uint32_t /*access*/) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("OpenServiceA")) return Fail<ScHandle>(error, nullptr);
    if (!IsOpen(manager, true)) return Fail<ScHandle>(kErrorInvalidHandle, nullptr);
    if (name == nullptr || *name == '\0') return Fail<ScHandle>(kErrorInvalidParameter, nullptr);
    HKey key = nullptr;
    const uint32_t status = OpenServiceKey(name, kKeyRead, &key);
    if (status == kErrorFileNotFound) return Fail<ScHandle>(kErrorServiceDoesNotExist, nullptr);
    if (status != kErrorSuccess) return Fail<ScHandle>(status, nullptr);
    RegCloseKey(key);
    return NewHandle(false, name);
}

ScHandle CreateServiceA(ScHandle manager, const char* name, const char* displayName, uint32_t /*access*/,
                        uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                        const char* binaryPath, const char* group, uint32_t* tagId, const char* dependencies,
                        const char* /*account*/, const char* /*password*/) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("CreateServiceA")) return Fail<ScHandle>(error, nullptr);
    if (!IsOpen(manager, true)) return Fail<ScHandle>(kErrorInvalidHandle, nullptr);
    if (name == nullptr || *name == '\0' || binaryPath == nullptr || tagId != nullptr ||
        serviceType == kServiceNoChange || startType == kServiceNoChange || errorControl == kServiceNoChange)
        return Fail<ScHandle>(kErrorInvalidParameter, nullptr);
    HKey key = nullptr;
    if (OpenServiceKey(name, kKeyRead, &key) == kErrorSuccess) {
        RegCloseKey(key);
        return Fail<ScHandle>(kErrorServiceExists, nullptr);
    }
    uint32_t status = RegCreateKeyA(kHKeyLocalMachine, ServicePath(name).c_str(), &key);
    if (status != kErrorSuccess) return Fail<ScHandle>(status, nullptr);
    status = StoreParameters(key, serviceType, startType, errorControl, binaryPath,
                             group == nullptr ? "" : group, dependencies == nullptr ? "" : dependencies,
                             displayName == nullptr ? name : displayName);
    RegCloseKey(key);
    if (status != kErrorSuccess) {
        RegDeleteTreeA(kHKeyLocalMachine, ServicePath(name).c_str());
        return Fail<ScHandle>(status, nullptr);
    }
    return NewHandle(false, name);
}

int32_t ChangeServiceConfigA(ScHandle service, uint32_t serviceType, uint32_t startType,
                             uint32_t errorControl, const char* binaryPath, const char* group,
                             uint32_t* tagId, const char* dependencies, const char* /*account*/,
                             const char* /*password*/, const char* displayName) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("ChangeServiceConfigA")) return Fail(error, 0);
    if (!IsOpen(service, false)) return Fail(kErrorInvalidHandle, 0);
    if (tagId != nullptr) return Fail(kErrorInvalidParameter, 0);
    HKey key = nullptr;
    uint32_t status = OpenServiceKey(service->name, kKeyAllAccess, &key);
    if (status == kErrorFileNotFound) return Fail(kErrorServiceDoesNotExist, 0);
    if (status != kErrorSuccess) return Fail(status, 0);
    status = StoreParameters(key, serviceType, startType, errorControl, binaryPath, group, dependencies,
                             displayName);
    RegCloseKey(key);
    return status == kErrorSuccess ? 1 : Fail(status, 0);
}

int32_t DeleteService(ScHandle service) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("DeleteService")) return Fail(error, 0);
    if (!IsOpen(service, false)) return Fail(kErrorInvalidHandle, 0);
    const uint32_t status = RegDeleteTreeA(kHKeyLocalMachine, ServicePath(service->name).c_str());
    if (status == kErrorFileNotFound) return Fail(kErrorServiceDoesNotExist, 0);
    return status == kErrorSuccess ? 1 : Fail(status, 0);
}

int32_t CloseServiceHandle(ScHandle handle) {
    std::lock_guard lock(g_serviceMutex);
    if (const uint32_t error = FailureOf("CloseServiceHandle")) return Fail(error, 0);
    if (handle == nullptr || g_openHandles.erase(handle) == 0) return Fail(kErrorInvalidHandle, 0);
    delete handle;
    return 1;
}

void SetServiceCallFailureForTesting(const char* function, uint32_t error) {
    if (function == nullptr) return;
    std::lock_guard lock(g_serviceMutex);
    if (error == 0)
        g_failures.erase(function);
    else
        g_failures[function] = error;
}

} // namespace win32
