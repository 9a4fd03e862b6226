// One value read from the registry as a 32-bit integer.
#pragma once

#include <cstdint>

namespace win32 {
struct RegistryKey;
}

// Opens subKey below root for reading and reads the value valueName (up to 259 bytes); its first
// 4 bytes, lowest first, become value (missing bytes of a shorter value count as 0) and the
// answer is true. False, value untouched, when the key or the value does not exist or the store
// cannot be opened (system errors 2 and 1011). Any other failure (such as a value longer than
// 259 bytes) throws KV_X ('OSer', the system error). The key is closed on every path.
bool ReadRegistryValue(win32::RegistryKey* root, const char* subKey, const char* valueName, uint32_t& value);
