// The product's registry settings: installation data under the machine root (read only), the user's
// choices under the current user's root, and a small key class over the machine root.
#pragma once

#include <cstdint>
#include <string>

namespace morvith {

// The product key, under both roots; a sub-key name, when given, follows it after a backslash.
inline constexpr char kProductKey[] = "SOFTWARE\\Fenwright\\Vantrel Demo";

// Reads a value of the product key (or its sub-key) into `buffer`, at most *size bytes (*size then
// holds the bytes read). With default data, *size bytes of it are copied into the buffer first, and
// the answer is true only when the value was read and has the expected type; otherwise the default
// is copied in again (never more than the buffer's *size bytes, which *size gives back) and the answer
// is false. Without a default the answer is whether the value was read, whatever its type. A value
// larger than the buffer is not read, so nothing is written beyond it.
bool ReadMachineValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                      uint32_t* size, const void* defaultData);
bool ReadUserValue(uint32_t expectedType, const char* subKey, const char* valueName, void* buffer,
                   uint32_t* size, const void* defaultData);

// Stores a value of the given type under the user's product key (made when missing); true when
// stored.
bool WriteUserValue(uint32_t type, const char* subKey, const char* valueName, const void* data,
                    uint32_t size);

// A key of the machine root: the product key when made without a path, with an optional sub-key.
class CFxRegistryKey {
public:
    explicit CFxRegistryKey(const char* keyPath = nullptr, const char* subKey = nullptr);
    virtual ~CFxRegistryKey();

    // As ReadMachineValue; kind 1 expects a string value, any other kind a binary one.
    virtual bool ReadValue(uint32_t kind, const char* valueName, void* buffer, uint32_t* size,
                           const void* defaultData);
    // Creates the key and stores the value as a string (kind 1) or binary.
    virtual bool WriteValue(uint32_t kind, const char* valueName, const void* data, uint32_t size);
    // The name of the sub-key at `index` into `name` (bufferSize bytes with the closing zero).
    virtual bool EnumSubKey(uint32_t index, char* name, uint32_t bufferSize);
    // Deletes the key with every key below it, depth first (iteratively, however deep the keys go);
    // false, and nothing deleted, when the key cannot be opened.
    virtual bool DeleteTree();

    // The key's full path below the machine root.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace morvith
