// The multimedia format records that AVI files, the audio compression manager and media types carry:
// the wave format (with its extensible form) packed and read field by field, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vfw {

// Little-endian fields of a byte block; the caller has checked that the bytes are there.
inline uint16_t Le16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}
inline uint32_t Le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
inline void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
inline void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr uint16_t kWaveFormatImaAdpcm = 0x11;
inline constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// The 16 bytes of the extensible format's subformats, as they stand in a format block.
inline constexpr uint8_t kSubformatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
inline constexpr uint8_t kSubformatIeeeFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Bytes of the plain wave format (with its extra-size word) and of the extensible one.
inline constexpr uint32_t kWaveFormatBytes = 18;
inline constexpr uint32_t kWaveFormatExtensibleBytes = 40;

// A wave format block. The extensible fields are read and written only for kWaveFormatExtensible;
// extra holds the bytes after the first 18 (extraSize of them, as far as the block has them).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    uint8_t subformat[16] = {};
    std::vector<uint8_t> extra{};
};

// The block: 18 bytes and the extra bytes for a plain format (extraSize is then extra's size), 40
// bytes for an extensible one (extra size 22).
std::vector<uint8_t> PackWaveFormat(const WaveFormat& format);
// Reads a block of size bytes. A 16-byte block (the oldest PCM form) has no extra-size word. False
// when the block is shorter than 16 bytes, or an extensible one shorter than 40.
bool UnpackWaveFormat(const uint8_t* block, size_t size, WaveFormat& format);
// Whether an extensible format's subformat is that one.
bool SubformatIs(const WaveFormat& format, const uint8_t (&subformat)[16]);

} // namespace vfw
