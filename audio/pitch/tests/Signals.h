// What the pitch tests share: a sine and a sawtooth of a given frequency, and the reading of sox's
// frequency statistics.
#pragma once

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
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

// The frequency of the largest bin in the text of sox's "stat -freq" (lines of frequency and value);
// -1 when there is none.
inline double LargestBin(const std::string& statText) {
    std::istringstream lines(statText);
    std::string line;
    double best = -1, bestValue = -1;
    while (std::getline(lines, line)) {
        double freq = 0, value = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), " %lf %lf %c", &freq, &value, &rest) == 2 && value > bestValue) {
            bestValue = value;
            best = freq;
        }
    }
    return best;
}

} // namespace pitch_test
