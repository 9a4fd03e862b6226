// Plug-in property lists read field by field from the resource bytes.
#include "outside/win32/PropertyList.h"

namespace win32 {

namespace {

// Turns the resource's bytes into a vector of properties, reading little-endian fields at a moving
// offset that is checked against the bytes left before each read, and lets FindProperty search the
// result by key.
uint32_t PropertyLe32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

constexpr size_t kListHeaderBytes = 10;
constexpr size_t kPropertyHeaderBytes = 16;

} // namespace

std::optional<std::vector<PluginProperty>> ParsePropertyList(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < kListHeaderBytes || (bytes[0] | bytes[1] << 8) != 1) return std::nullopt;
    const uint32_t count = PropertyLe32(bytes + 6);
    // Divides instead of multiplying, so a huge count cannot overflow; it also bounds the loop by
    // the real size.
    if (count > (size - kListHeaderBytes) / kPropertyHeaderBytes) return std::nullopt;
    std::vector<PluginProperty> properties;
    size_t at = kListHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < kPropertyHeaderBytes) return std::nullopt;
        PluginProperty property;
        property.vendor = PropertyLe32(bytes + at);
        property.key = PropertyLe32(bytes + at + 4);
        property.id = PropertyLe32(bytes + at + 8);
        const size_t length = PropertyLe32(bytes + at + 12);
        at += kPropertyHeaderBytes;
        const size_t padded = (length + 3) & ~size_t{3};
        // A length of 5 takes 8 bytes with its padding. The plain length is tested too, because
        // rounding up can wrap to a small number where size_t has 32 bits.
        if (length > size - at || padded > size - at) return std::nullopt;
        property.data.assign(bytes + at, bytes + at + length);
        at += padded;
        properties.push_back(std::move(property));
    }
    return properties;
}

const PluginProperty* FindProperty(const std::vector<PluginProperty>& properties, uint32_t key) {
    for (const PluginProperty& property : properties) {
        if (property.key == key) return &property;
    }
    return nullptr;
}

} // namespace win32
