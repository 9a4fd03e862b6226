// Plain reference forms of the DVD data-frame codes, written from their definitions, for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace physref {

// GF(2^8) product, field polynomial x^8 + x^4 + x^3 + x^2 + 1, by shift and add.
inline uint8_t GfMul(uint8_t a, uint8_t b) {
    uint32_t r = 0;
    uint32_t x = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1u << bit)) r ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x11D;
    }
    return uint8_t(r);
}

// Remainder of id(x) * x^2 divided by (x + 1)(x + alpha) = x^2 + 3x + 2, by long division.
inline std::array<uint8_t, 2> Ied(const uint8_t id[4]) {
    uint8_t c[6] = {id[0], id[1], id[2], id[3], 0, 0};
    for (int i = 0; i < 4; ++i) {
        const uint8_t f = c[i];
        c[i + 1] ^= GfMul(f, 3);
        c[i + 2] ^= GfMul(f, 2);
    }
    return {c[4], c[5]};
}

// CRC x^32 + x^31 + x^4 + 1, start 0, most significant bit first, one bit at a time.
inline uint32_t Edc(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t in = (p[i] >> bit) & 1u;
            const uint32_t top = crc >> 31;
            crc <<= 1;
            if (top ^ in) crc ^= 0x80000011u;
        }
    }
    return crc;
}

// Key bytes of the 15-bit scrambler (x^15 + x^4 + 1) from a preset, one shift at a time.
inline std::vector<uint8_t> Key(uint32_t preset, size_t n) {
    std::vector<uint8_t> key(n);
    uint32_t r = preset & 0x7FFF;
    for (size_t i = 0; i < n; ++i) {
        key[i] = uint8_t(r);
        for (int s = 0; s < 8; ++s) r = ((r << 1) | (((r >> 14) ^ (r >> 10)) & 1u)) & 0x7FFF;
    }
    return key;
}

inline constexpr uint32_t kPresets[16] = {0x0001, 0x5500, 0x0002, 0x2A00, 0x0004, 0x5400, 0x0008, 0x2800,
                                          0x0010, 0x5000, 0x0020, 0x2001, 0x0040, 0x4002, 0x0080, 0x0005};

// One 2064-byte frame, unscrambled.
inline std::vector<uint8_t> Frame(uint8_t info, uint32_t number, const uint8_t cpr[6], const uint8_t* data) {
    std::vector<uint8_t> f(2064);
    f[0] = info;
    f[1] = uint8_t(number >> 16);
    f[2] = uint8_t(number >> 8);
    f[3] = uint8_t(number);
    const auto ied = Ied(f.data());
    f[4] = ied[0];
    f[5] = ied[1];
    std::memcpy(f.data() + 6, cpr, 6);
    std::memcpy(f.data() + 12, data, 2048);
    const uint32_t edc = Edc(f.data(), 2060);
    for (int i = 0; i < 4; ++i) f[size_t(2060 + i)] = uint8_t(edc >> (24 - 8 * i));
    return f;
}

// The frame with its main data scrambled for its sector number.
inline std::vector<uint8_t> Scrambled(std::vector<uint8_t> frame) {
    const uint32_t number = (uint32_t(frame[1]) << 16) | (uint32_t(frame[2]) << 8) | frame[3];
    const std::vector<uint8_t> key = Key(kPresets[(number >> 4) & 15], 2048);
    for (size_t i = 0; i < 2048; ++i) frame[12 + i] ^= key[i];
    return frame;
}

} // namespace physref
