// The vector formulation of straight-alpha over (16-bit lanes, a reciprocal table, no shortcuts) that
// Ulvane's MMX composite kernel and Hesker's MMX-only run export both compute.
#pragma once

#include <array>
#include <cstdint>

namespace title_layers {

// 256 entries of four signed 16-bit lanes in pixel byte order (B, G, R, A): each colour lane holds
// min(32767, floor(131325 / i)) (0 for i = 0), the alpha lane 515. 131325 is 255 × 515.
extern const std::array<std::array<int16_t, 4>, 256> kVectorReciprocal;

// Top over bottom for one pixel (0xAARRGGBB, straight alpha): ta, ba the alphas;
// x = (ta × ba + 255) >> 8, b' = ba − x, A = ta + b'; each colour min(255, (s × recip[A]) >> 16) with
// s = (Tc × ta + Bc × b') >> 1; alpha (((255 × A) >> 1) × 515) >> 16, which is A except for A = 1 (0).
uint32_t VectorOverPixel(uint32_t top, uint32_t bottom);

// destination[i] = VectorOverPixel(top[i], bottom[i]) for i below count (nothing for count <= 0).
// The destination may be the same memory as either source: each group of pixels is read before it
// is written. Several pixels per step through SSE2, bit for bit the same as the one-pixel form.
void VectorOverRun(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count);

} // namespace title_layers
