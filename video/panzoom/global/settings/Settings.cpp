// Registry settings of the product key over the registry stand-in.
#include "video/panzoom/global/settings/Settings.h"

#include "outside/win32/Registry.h"

#include <cstring>
#include <vector>

namespace morvith {

namespace {

std::string KeyPath(const char* key, const char* subKey) {
    std::string path = key;
    if (subKey != nullptr && subKey[0] != '\0') path += std::string("\\") + subKey;
    return path;
}

// The default, when there is one, into the buffer: `size` bytes, the buffer's room.
void CopyDefault(void* buffer, uint32_t size, const void* defaultData) {
    if (defaultData != nullptr && buffer != nullptr && size != 0) std::memcpy(buffer, defaultData, size);
}

bool ReadValueAt(win32::HKey root, const std::string& path, uint32_t expectedType, const char* valueName,
                 void* buffer, uint32_t* size, const void* defaultData) {
    if (size == nullptr) return false;
    const uint32_t room = *size;
    CopyDefault(buffer, room, defaultData);
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(root, path.c_str(), 0, win32::kKeyRead, &key) != win32::kErrorSuccess)
        return false;
    uint32_t type = win32::kRegNone;
    uint32_t got = room;
    const uint32_t status =
        win32::RegQueryValueExA(key, valueName, nullptr, &type, static_cast<uint8_t*>(buffer), &got);
    win32::RegCloseKey(key);
    const bool read = status == win32::kErrorSuccess && buffer != nullptr;
    if (defaultData == nullptr) {
        if (read) *size = got;
        return read;
    }
    if (read && type == expectedType) {
        *size = got;
        return true;
    }
    CopyDefault(buffer, room, defaultData);
    *size = room;
    return false;
}

bool WriteValueAt(win32::HKey root, const std::string& path, uint32_t type, const char* valueName,
                  const void* data, uint32_t size) {
    win32::HKey key = nullptr;
    if (win32::RegCreateKeyA(root, path.c_str(), &key) != win32::kErrorSuccess) return false;
    const bool stored = win32::RegSetValueExA(key, valueName, 0, type, static_cast<const uint8_t*>(data),
                                              size) == win32::kErrorSuccess;
    win32::RegCloseKey(key);
    return stored;
}

// The name of the key's first sub-key, or empty when it has none (or cannot be read).
std::string FirstSubKey(const std::string& path) {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, path.c_str(), 0, win32::kKeyRead, &key) !=
        win32::kErrorSuccess)
        return {};
    char name[256];
    uint32_t size = sizeof name;
    const uint32_t status = win32::RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    win32::RegCloseKey(key);
    return status == win32::kErrorSuccess ? std::string(name, size) : std::string{};
}

} // namespace

bool ReadMachineValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                      uint32_t* size, const void* defaultData) {
    return ReadValueAt(win32::kHKeyLocalMachine, KeyPath(kProductKey, subKey), expectedType, valueName,
                       buffer, size, defaultData);
}

bool ReadUserValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                   uint32_t* size, const void* defaultData) {
    return ReadValueAt(win32::kHKeyCurrentUser, KeyPath(kProductKey, subKey), expectedType, valueName, buffer,
                       size, defaultData);
}

bool WriteUserValue(uint32_t type, const char* subKey, const char* valueName, const void* data,
                    uint32_t size) {
    return WriteValueAt(win32::kHKeyCurrentUser, KeyPath(kProductKey, subKey), type, valueName, data, size);
}

CFxRegistryKey::CFxRegistryKey(const char* keyPath, const char* subKey)
    : path_(KeyPath(keyPath != nullptr ? keyPath : kProductKey, subKey)) {}

CFxRegistryKey::~CFxRegistryKey() = default;

bool CFxRegistryKey::ReadValue(uint32_t kind, const char* valueName, void* buffer, uint32_t* size,
                               const void* defaultData) {
    return ReadValueAt(win32::kHKeyLocalMachine, path_, kind == 1 ? win32::kRegSz : win32::kRegBinary,
                       valueName, buffer, size, defaultData);
}

bool CFxRegistryKey::WriteValue(uint32_t kind, const char* valueName, const void* data, uint32_t size) {
    return WriteValueAt(win32::kHKeyLocalMachine, path_, kind == 1 ? win32::kRegSz : win32::kRegBinary,
                        valueName, data, size);
}

bool CFxRegistryKey::EnumSubKey(uint32_t index, char* name, uint32_t bufferSize) {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, path_.c_str(), 0, win32::kKeyRead, &key) !=
        win32::kErrorSuccess)
        return false;
    uint32_t size = bufferSize;
    const uint32_t status = win32::RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    win32::RegCloseKey(key);
    return status == win32::kErrorSuccess;
}

bool CFxRegistryKey::DeleteTree() {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, path_.c_str(), 0, win32::kKeyRead, &key) !=
        win32::kErrorSuccess)
        return false;
    win32::RegCloseKey(key);
    // The keys from this one down to the one being emptied; the deepest is deleted once it has no
    // first sub-key left.
    std::vector<std::string> trail{path_};
    while (!trail.empty()) {
        const std::string child = FirstSubKey(trail.back());
        if (!child.empty()) {
            trail.push_back(trail.back() + "\\" + child);
            continue;
        }
        if (win32::RegDeleteKeyA(win32::kHKeyLocalMachine, trail.back().c_str()) != win32::kErrorSuccess)
            return false;
        trail.pop_back();
    }
    return true;
}

} // namespace morvith
