// Mavrel's in-place channel filters: a separable Gaussian blur by a fourth-order recursive filter and
// a convolution with an 8-bit kernel channel. A ChannelAccess may stand in for either channel.
#pragma once

#include <cstdint>

namespace mavrel {

// The recursive filter's coefficients for one standard deviation (already raised to 0.5 when below).
struct DericheCoefficients {
    double n[5]; // causal numerator N0..N4
    double d[5]; // denominator, d[0] unused (1)
    double r[5]; // anticausal numerator, r[0] unused
    double p[5]; // causal edge factors, p[0] unused
    double q[5]; // anticausal edge factors, q[0] unused
};
DericheCoefficients ComputeDeriche(double sigma);

// Pixels outside left, top, right, bottom are taken to be 0; a sigma <= 0 skips its direction. 0
// only for short memory.
int32_t BlurChannel(void* channel, int32_t left, int32_t top, int32_t right, int32_t bottom, double sigmaX,
                    double sigmaY, int32_t extendEdges);
// 0 for a null argument, a kernel without rows or whose bytes sum to 0, or short memory (the channel
// unchanged).
int32_t ConvolveChannel(void* channel, const void* kernel);

} // namespace mavrel
