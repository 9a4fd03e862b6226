// Mavrel's in-place channel filters: a separable Gaussian blur by a fourth-order recursive filter and
// a convolution with an 8-bit kernel channel. A ChannelAccess may stand in for either channel.
#pragma once

#include <cstdint>

#include "title/layers/common/Deriche.h"

namespace mavrel {

using DericheCoefficients = title_layers::DericheCoefficients;

// Pixels outside left, top, right, bottom are taken to be 0; a sigma <= 0 skips its direction. 0
// only for short memory.
int32_t BlurChannel(void* channel, int32_t left, int32_t top, int32_t right, int32_t bottom, double sigmaX,
                    double sigmaY, int32_t extendEdges);
// 0 for a null argument, a kernel without rows or whose bytes sum to 0, or short memory (the channel
// unchanged).
int32_t ConvolveChannel(void* channel, const void* kernel);

} // namespace mavrel
