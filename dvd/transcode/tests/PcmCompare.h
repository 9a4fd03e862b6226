// Comparing 16-bit little-endian PCM with a reference made by another program: the best signal-to-noise
// ratio over small shifts, as two resamplers start a few frames apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pcmcompare {

inline int16_t SampleAt(const std::string& bytes, size_t i) {
    return int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
}

// The best ratio in dB of `ours` against `reference` (interleaved, `channels` a frame) over shifts of up
// to 64 frames; `edge` frames at each end of the reference are left out.
inline double AlignedSnr(const std::string& ours, const std::string& reference, int channels,
                         size_t edge = 512) {
    const size_t n = reference.size() / 2;
    const size_t m = ours.size() / 2;
    const size_t skip = edge * size_t(channels);
    // Each sample decoded once instead of once a shift (129 shifts).
    const auto decode = [](const std::string& bytes, size_t count) {
        std::vector<double> samples(count);
        for (size_t i = 0; i < count; ++i) samples[i] = SampleAt(bytes, i);
        return samples;
    };
    const std::vector<double> referenceSamples = decode(reference, n);
    const std::vector<double> ourSamples = decode(ours, m);
    const double* const r = referenceSamples.data();
    const double* const o = ourSamples.data();
    double best = -1e9;
    for (long shift = -64; shift <= 64; ++shift) {
        double signal = 0.0;
        double noise = 0.0;
        for (size_t i = skip; i + skip < n; ++i) {
            const long j = long(i) + shift * channels;
            if (j < 0 || size_t(j) >= m) continue;
            const double d = o[j] - r[i];
            signal += r[i] * r[i];
            noise += d * d;
        }
        if (signal > 0.0) best = std::max(best, 10.0 * std::log10(signal / std::max(noise, 1e-9)));
    }
    return best;
}

} // namespace pcmcompare
