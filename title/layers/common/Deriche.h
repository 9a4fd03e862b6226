// The coefficients of the fourth-order recursive (Deriche) approximation of the Gaussian that the
// channel blur and the glyph rasteriser's coverage blur both run.
#pragma once

namespace title_layers {

// The recursive filter's coefficients for one standard deviation.
struct DericheCoefficients {
    double n[5]; // causal numerator N0..N3 (N4 is 0)
    double d[5]; // denominator D1..D4, d[0] the implied 1
    double r[5]; // anticausal numerator L1..L4, r[0] unused
    double p[5]; // causal edge factors (continuing the first value), p[0] unused
    double q[5]; // anticausal edge factors (continuing the last value), q[0] unused
};

// Coefficients for sigma (> 0) with the scale k = 1 / (sigma × rootTwoPi): the channel blur passes
// √(2π), the coverage blur √6.28318, a rounded constant that is part of its output. Neither is scaled
// to unit gain afterwards.
DericheCoefficients ComputeDeriche(double sigma, double rootTwoPi);

} // namespace title_layers
