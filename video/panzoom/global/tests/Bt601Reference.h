// The pan-and-zoom tool's colour range as BT.601 defines it, in floating point, for the tests that hold
// its conversions to it: luma weights 0.299, 0.587, 0.114 at full range (black 0, white 255), colour
// differences at BT.601's studio-range ratio to luma (224 / 219 of the full-range 0.5 scale), centred
// on 128; every level is clipped to 0 to 255.
#pragma once

#include <algorithm>
#include <array>

namespace bt601 {

inline constexpr double kKr = 0.299;
inline constexpr double kKb = 0.114;
inline constexpr double kKg = 1 - kKr - kKb;
// Chroma excursion over luma excursion, relative to the full-range (0.5) colour differences.
inline constexpr double kChromaScale = 224.0 / 219.0;

inline double Clip(double level) {
    return std::clamp(level, 0.0, 255.0);
}

// Y, U, V levels of 8-bit R, G, B.
inline std::array<double, 3> ToYuv(double r, double g, double b) {
    const double y = kKr * r + kKg * g + kKb * b;
    const double u = (b - y) / (2 * (1 - kKb)) * kChromaScale + 128;
    const double v = (r - y) / (2 * (1 - kKr)) * kChromaScale + 128;
    return {Clip(y), Clip(u), Clip(v)};
}

// R, G, B levels of Y, U, V levels.
inline std::array<double, 3> ToRgb(double y, double u, double v) {
    const double r = y + 2 * (1 - kKr) * (v - 128) / kChromaScale;
    const double b = y + 2 * (1 - kKb) * (u - 128) / kChromaScale;
    const double g = (y - kKr * r - kKb * b) / kKg;
    return {Clip(r), Clip(g), Clip(b)};
}

} // namespace bt601
