// In-place conversion of little-endian interleaved WAV samples into the big-endian sample order of
// DVD-Video linear PCM, shared by the WAV reader and the PCM swapper.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

// 16 bits: the two bytes of every whole sample exchanged; a last odd byte stays.
inline void LpcmOrder16(uint8_t* bytes, uint32_t count) noexcept {
    for (uint32_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// 24 bits, `Samples` samples a group: the upper two bytes of each sample, most significant first,
// then the low byte of each sample, in the same order. Bytes after the last whole group stay.
template <uint32_t Samples> void LpcmOrder24(uint8_t* bytes, uint32_t count) noexcept {
    constexpr uint32_t kGroup = 3 * Samples;
    uint8_t group[kGroup];
    for (uint8_t* at = bytes; at + kGroup <= bytes + count; at += kGroup) {
        for (uint32_t s = 0; s < Samples; ++s) {
            group[2 * s] = at[3 * s + 2];
            group[2 * s + 1] = at[3 * s + 1];
            group[2 * Samples + s] = at[3 * s];
        }
        std::memcpy(at, group, kGroup);
    }
}
