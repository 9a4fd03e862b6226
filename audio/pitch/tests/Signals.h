// Test signals the pitch tests share: a sine and a sawtooth of a given frequency.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace pitch_test {

inline std::vector<float> sine(double hz, double rate, int frames, float level = 0.5f) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    return x;
}

// Peak level 0.5, rising from -0.5 at sample 0.
inline std::vector<float> sawtooth(double hz, double rate, int frames) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[i] = static_cast<float>(0.5 * (2.0 * std::fmod(i * hz / rate, 1.0) - 1.0));
    return x;
}

} // namespace pitch_test
