// The noise-reduction tests' and benchmarks' reference signal (1 kHz sine plus white Gaussian noise,
// 48 kHz, fixed seed) and the 32-bit float WAV file through which sox reads it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace audio::testing {

inline constexpr int kReferenceRate = 48000;

inline std::vector<float> ReferenceSignal(double seconds, float amplitude = 0.25f, float sigma = 0.02f,
                                          unsigned seed = 171) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal(0.0f, sigma);
    std::vector<float> s(static_cast<size_t>(seconds * kReferenceRate));
    for (size_t t = 0; t < s.size(); ++t)
        s[t] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 *
                                                       static_cast<double>(t) / kReferenceRate)) +
               normal(generator);
    return s;
}

// A mono 32-bit float WAV file at the reference rate.
inline void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& s) {
    std::vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto bytes = static_cast<uint32_t>(s.size() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'}), u32(36 + bytes),
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16), u16(3), u16(1), u32(kReferenceRate), u32(kReferenceRate * 4), u16(4), u16(32);
    b.insert(b.end(), {'d', 'a', 't', 'a'}), u32(bytes);
    for (float f : s) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

} // namespace audio::testing
