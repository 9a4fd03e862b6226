// Little-endian fields of the emulation's resource data ('WIND', 'CNTL', 'DLOG', 'DITL'), read from
// bytes the caller has checked to be there.
#pragma once

#include <cstdint>

namespace elvast::toolbox {

inline int16_t Field16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

inline int32_t Field32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

} // namespace elvast::toolbox
