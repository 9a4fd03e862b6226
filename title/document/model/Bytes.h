// Little-endian fields of the caller's records: 32-bit words and doubles, read and written byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ByteOrder.h"

namespace restrel {

inline uint32_t Word(const uint8_t* at, size_t offset) {
    return byteorder::GetLE32(at + offset);
}
inline void SetWord(uint8_t* at, size_t offset, uint32_t value) {
    byteorder::PutLE32(at + offset, value);
}
inline double Double(const uint8_t* at, size_t offset) {
    const uint64_t bits =
        uint64_t(byteorder::GetLE32(at + offset)) | uint64_t(byteorder::GetLE32(at + offset + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void SetDouble(uint8_t* at, size_t offset, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    byteorder::PutLE32(at + offset, uint32_t(bits));
    byteorder::PutLE32(at + offset + 4, uint32_t(bits >> 32));
}

// A boolean word of a caller's record (true when non-zero) as it is stored: 0 or 1.
inline uint8_t BoolWord(int32_t word) {
    return word != 0 ? 1 : 0;
}

} // namespace restrel
