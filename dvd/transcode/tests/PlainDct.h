// The plain double-precision 8 x 8 DCTs the built-in codecs must equal bit for bit: the basis
// c[i][j] = s(i) cos(pi/8 i (j + 0.5)), s(0) = sqrt(1/8), s(i) = 1/2, rows first, then columns.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plaindct {

struct Basis {
    double c[8][8];
};

inline Basis MakeBasis() {
    Basis b{};
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j)
            b.c[i][j] = (i == 0 ? std::sqrt(0.125) : 0.5) * std::cos((pi / 8.0) * i * (j + 0.5));
    return b;
}

// out[k][l] = sum over i of m[k][i] (sum over j of m[l][j] in[i][j]), sums in index order, each
// output floor(sum + bias), clipped to -256..255 when asked.
inline void Separable(int16_t* block, const double (&m)[8][8], double bias, bool clip) {
    double rows[8][8];
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t l = 0; l < 8; ++l) {
            double sum = 0.0;
            for (int32_t j = 0; j < 8; ++j) sum += m[l][j] * block[i * 8 + j];
            rows[i][l] = sum;
        }
    for (int32_t l = 0; l < 8; ++l)
        for (int32_t k = 0; k < 8; ++k) {
            double sum = 0.0;
            for (int32_t i = 0; i < 8; ++i) sum += m[k][i] * rows[i][l];
            const double rounded = std::floor(sum + bias);
            block[k * 8 + l] = int16_t(clip ? std::clamp(rounded, -256.0, 255.0) : rounded);
        }
}

// The still encoder's forward transform: the basis itself, each coefficient floor(sum + 0.499999).
inline void ForwardDct(int16_t* block) {
    Separable(block, MakeBasis().c, 0.499999, false);
}

// The decoder's inverse transform: the transposed basis, each output floor(sum + 0.5) clipped.
inline void InverseDct(int16_t* block) {
    const Basis b = MakeBasis();
    Basis t{};
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j) t.c[j][i] = b.c[i][j];
    Separable(block, t.c, 0.5, true);
}

} // namespace plaindct
