// Mono 32-bit float WAV files for the equaliser's tests: written for sox to read, read back from
// what sox wrote.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <vector>

namespace audio {

// A mono 32-bit float WAV file of the samples, byte by byte in little-endian order.
inline void WriteFloatWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + samples.size() * 4); // the header and the samples
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&bytes](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    const auto data = static_cast<uint32_t>(samples.size() * 4);
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(3);
    u16(1);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(32);
    tag("data");
    u32(data);
    for (const float s : samples) {
        uint32_t bits = 0;
        std::memcpy(&bits, &s, 4);
        u32(bits);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The float samples of a WAV file's data chunk; empty when there is none.
inline std::vector<float> ReadFloatWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) |
                              (static_cast<uint32_t>(bytes[at + 7]) << 24);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            std::vector<float> samples(std::min<size_t>(size, bytes.size() - at - 8) / 4);
            for (size_t i = 0; i < samples.size(); ++i) {
                const uint8_t* b = &bytes[at + 8 + 4 * i];
                const uint32_t bits = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
                std::memcpy(&samples[i], &bits, 4);
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace audio
