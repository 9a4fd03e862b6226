// Deriche's closed form of the fourth-order recursive Gaussian, with its eight constants.
#include "title/layers/common/Deriche.h"

#include <cmath>

namespace title_layers {

DericheCoefficients ComputeDeriche(double s, double rootTwoPi) {
    constexpr double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723, w0 = 0.6318, w1 = 1.997, c0 = -0.6803,
                     c1 = -0.2598;
    const double k = 1.0 / (s * rootTwoPi);
    const double A0 = k * a0, A1 = k * a1, C0 = k * c0, C1 = k * c1;
    const double S0 = std::sin(w0 / s), K0 = std::cos(w0 / s), S1 = std::sin(w1 / s), K1 = std::cos(w1 / s);
    auto E = [s](double x) { return std::exp(-x / s); };
    DericheCoefficients c{};
    c.n[0] = A0 + C0;
    c.n[1] = E(b1) * (C1 * S1 - (C0 + 2 * A0) * K1) + E(b0) * (A1 * S0 - (A0 + 2 * C0) * K0);
    c.n[2] = 2 * E(b0 + b1) * ((A0 + C0) * K1 * K0 - A1 * K1 * S0 - C1 * K0 * S1) + C0 * E(2 * b0) +
             A0 * E(2 * b1);
    c.n[3] = E(b1 + 2 * b0) * (C1 * S1 - C0 * K1) + E(b0 + 2 * b1) * (A1 * S0 - A0 * K0);
    c.n[4] = 0;
    c.d[0] = 1;
    // The denominator is the product of two quadratics, 1 − 2·E(b)·K·z + E(2b)·z² for b0 with K0
    // and b1 with K1. For s > 0 the pole radii exp(−b / s) stay below 1, so the recursion is
    // stable.
    c.d[1] = -2 * E(b1) * K1 - 2 * E(b0) * K0;
    c.d[2] = 4 * K1 * K0 * E(b0 + b1) + E(2 * b1) + E(2 * b0);
    c.d[3] = -2 * K0 * E(b0 + 2 * b1) - 2 * K1 * E(b1 + 2 * b0);
    c.d[4] = E(2 * b0 + 2 * b1);
    const double dsum = 1 + c.d[1] + c.d[2] + c.d[3] + c.d[4];
    const double nsum = c.n[0] + c.n[1] + c.n[2] + c.n[3] + c.n[4];
    double rsum = 0;
    for (int i = 1; i <= 4; ++i) {
        // Removing d[i] × n[0] leaves the centre sample to the causal pass alone, so it is not
        // counted twice.
        c.r[i] = c.n[i] - c.d[i] * c.n[0];
        rsum += c.r[i];
    }
    for (int i = 1; i <= 4; ++i) {
        // For a constant input x the causal output settles at x × nsum / dsum, so x × p[i] stands
        // for the feedback term d[i] × output before the edge.
        c.p[i] = c.d[i] * nsum / dsum;
        c.q[i] = c.d[i] * rsum / dsum;
    }
    return c;
}

} // namespace title_layers
