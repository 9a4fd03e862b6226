// The per-span routines of polygon mapping that sample no source: edge blends that mix a band a span
// kernel rendered into a temporary row by each pixel's coverage, flat-colour edges that mix a colour
// by coverage x opacity, and flat-colour interiors that fill or mix a fully covered run. Each works on
// pixels first to last (inclusive) of one row and keeps the row's weight plane, when given, up to date.
// YUY2 rows follow the pair rule: an even pixel writes Y, U and V, an odd one only its Y, each with its
// own weights.
#pragma once

#include <cstdint>

namespace zephrel {

// temp: the band in the destination's format at the same x; coverage: 0 to 4096 per destination x.
using EdgeBlend = void (*)(uint8_t* dst, uint8_t* weight, const uint8_t* temp, const uint16_t* coverage,
                           int32_t first, int32_t last);
// colour: 0x00YYUUVV for YUY2 rows, the pixel's four bytes (first byte lowest) for 32-bit ones;
// opacity 0 to 4096.
using FlatEdge = void (*)(uint8_t* dst, uint8_t* weight, uint32_t colour, int32_t opacity, int32_t first,
                          int32_t last, const uint16_t* coverage);
using FlatInterior = void (*)(uint8_t* dst, uint8_t* weight, uint32_t colour, int32_t opacity, int32_t first,
                              int32_t last);

// The routine for a destination format (0 YUY2, 1 32-bit colour; for blends also 2, the weight
// accumulation, which ignores the weight plane) and a weight plane format (-1 none, 7 or 2); null
// for any other. The interior fills at opacity 4096 and mixes at any other.
EdgeBlend ChooseEdgeBlend(int32_t destinationFormat, int32_t weightFormat);
FlatEdge ChooseFlatEdge(int32_t destinationFormat, int32_t weightFormat);
FlatInterior ChooseFlatInterior(int32_t destinationFormat, int32_t weightFormat, int32_t opacity);

} // namespace zephrel
