// Little-endian IEEE reals of the outline blocks and records, over the byte-order helpers.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/ByteOrder.h"

namespace glyphs {

inline float GetLEFloat(const uint8_t* at) {
    const uint32_t bits = byteorder::GetLE32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double GetLEDouble(const uint8_t* at) {
    const uint64_t bits = uint64_t(byteorder::GetLE32(at)) | uint64_t(byteorder::GetLE32(at + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void PutLEDouble(uint8_t* at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    byteorder::PutLE32(at, uint32_t(bits));
    byteorder::PutLE32(at + 4, uint32_t(bits >> 32));
}

} // namespace glyphs
