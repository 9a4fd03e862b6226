// The exact straight-alpha blend of two neighbouring pixels with 8-bit weights, which Ulvane's plain
// row and shift kernels and the layout engine's roll and crawl scrolling both compute.
#pragma once

#include <cstdint>

namespace title_layers {

// Pixels are 0xAARRGGBB words (B, G, R, A in memory). With weights w0 + w1 = 256 and
// S = w0 × A0 + w1 × A1: 0 when S is 0; otherwise each colour (w0 × A0 × C0 + w1 × A1 × C1) / S and
// alpha S / 256, every division truncating.
uint32_t AlphaWeightedPixel(uint32_t p0, uint32_t p1, int64_t w0, int64_t w1);

// destination[i] := rowA[i] where rowA[i] and rowB[i] are identical, else their AlphaWeightedPixel with
// weightA and weightB. 0 (nothing written) for a null destination or count <= 0, else 1. The
// destination may be either row.
int32_t BlendRowsAlpha(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB, int32_t count,
                       int32_t weightA, int32_t weightB);

// destination[i] := AlphaWeightedPixel(source[i], source[i + 1]) with weights 256 − f and f, f the low
// 8 bits of fraction (identical pixels are blended too, so a fully transparent pair gives 0); reads
// count + 1 source pixels. 0 for a null destination or count <= 0, else 1.
int32_t ShiftAlpha(uint32_t* destination, const uint32_t* source, int32_t count, int32_t fraction);

} // namespace title_layers
