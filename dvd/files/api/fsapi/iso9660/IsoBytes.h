// Big-endian byte access for the ISO 9660 readers, which take every number from its big-endian copy.
#pragma once

#include <cstdint>

namespace isobytes {

inline uint32_t GetBE16(const uint8_t* at) {
    return (static_cast<uint32_t>(at[0]) << 8) | at[1];
}

inline uint32_t GetBE32(const uint8_t* at) {
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

} // namespace isobytes
