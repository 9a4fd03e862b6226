// Reading one registry value as a 32-bit integer, with the engine's error for unexpected failures.
#include "dvd/platform/base/system/RegistryValue.h"

#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Registry.h"

namespace {

bool IsAbsent(uint32_t status) {
    return status == win32::kErrorFileNotFound || status == win32::kErrorCantOpen;
}

} // namespace

bool ReadRegistryValue(win32::RegistryKey* root, const char* subKey, const char* valueName, uint32_t& value) {
    win32::HKey key = nullptr;
    uint32_t status = win32::RegOpenKeyExA(root, subKey, 0, win32::kKeyRead, &key);
    if (IsAbsent(status)) return false;
    if (status != win32::kErrorSuccess) ThrowOSErr(static_cast<int32_t>(status));

    uint8_t buffer[260] = {};
    uint32_t size = 259;
    uint32_t type = 0;
    status = win32::RegQueryValueExA(key, valueName, nullptr, &type, buffer, &size);
    win32::RegCloseKey(key);
    if (IsAbsent(status)) return false;
    if (status != win32::kErrorSuccess) ThrowOSErr(static_cast<int32_t>(status));
    value = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
            uint32_t(buffer[3]) << 24;
    return true;
}
