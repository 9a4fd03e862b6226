// Little-endian fields of the emulation's bytes: its resource data ('WIND', 'CNTL', 'DLOG', 'DITL',
// 'STR#'), the device-independent bitmap headers and the region data it builds. Readers take bytes
// the caller has checked to be there; writers write exactly the field's bytes.
#pragma once

#include <cstdint>

namespace elvast::toolbox {

inline int16_t Field16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

inline int32_t Field32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

inline void PutField16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutField32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace elvast::toolbox
