// Plug-in property lists: the "PIPL" resource by which a host learns what a plug-in module is and
// which entry it exports, without calling it. The encoder framework's codec loader and the
// compositing host's effect loader read the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace win32 {

// Layout, little-endian: a format word of 1, a 32-bit list version, a 32-bit property count, then
// per property the vendor code, the key, an identifier and the data length (32 bits each) and the
// data padded with zeros to 4 bytes. Four-character codes are 32-bit values whose first character
// is the most significant byte, so 'kind' is stored as the bytes d n i k.
inline constexpr char kPropertyListType[] = "PIPL";

constexpr uint32_t PropertyCode(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

struct PluginProperty {
    uint32_t vendor = 0;
    uint32_t key = 0;
    uint32_t id = 0;
    std::vector<uint8_t> data; // without its padding
};

// Parses a property list; nothing when it is shorter than its count or a length says, or has
// another format word.
std::optional<std::vector<PluginProperty>> ParsePropertyList(const uint8_t* bytes, size_t size);

// The first property of the key; null when the list has none.
const PluginProperty* FindProperty(const std::vector<PluginProperty>& properties, uint32_t key);

} // namespace win32
