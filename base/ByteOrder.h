// Byte-order packing of stored and sent integers: big-endian (network, MPEG, SCSI, Mac type words) and
// little-endian (RIFF, bitmap, tree files) reads and writes over byte buffers, never struct overlays.
#pragma once

#include <cstdint>

namespace byteorder {

// Assembles and splits integers by shifts, so the result is the same on any host and `at` needs no
// alignment. Each writer keeps the low bits that fit its width. No function checks a length: the
// caller supplies two, three, four or eight accessible bytes, as the bit count in the name says.
inline uint16_t GetBE16(const uint8_t* at) {
    return static_cast<uint16_t>((uint32_t{at[0]} << 8) | uint32_t{at[1]});
}

// The top byte of the result is zero, with no sign extension: FF FF FE reads as 16777214, not -2.
inline uint32_t GetBE24(const uint8_t* at) {
    return (uint32_t{at[0]} << 16) | (uint32_t{at[1]} << 8) | uint32_t{at[2]};
}

inline uint32_t GetBE32(const uint8_t* at) {
    // Unwidened, a first byte of 0x80 or more would be shifted into the sign bit of an int.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// Bits above the low 16 are dropped: 0x12345 is stored as 23 45.
inline void PutBE16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline void PutBE24(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 16);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value);
}

inline void PutBE32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

inline uint16_t GetLE16(const uint8_t* at) {
    return static_cast<uint16_t>(uint32_t{at[0]} | (uint32_t{at[1]} << 8));
}

inline uint32_t GetLE32(const uint8_t* at) {
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

inline void PutLE16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLE32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint64_t GetLE64(const uint8_t* at) {
    // The high half is widened before its shift, since shifting a 32-bit value by 32 is undefined.
    return uint64_t{GetLE32(at)} | (uint64_t{GetLE32(at + 4)} << 32);
}

inline void PutLE64(uint8_t* at, uint64_t value) {
    PutLE32(at, static_cast<uint32_t>(value));
    PutLE32(at + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace byteorder
