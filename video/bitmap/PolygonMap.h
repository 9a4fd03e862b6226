// Polygon mapping: one polygon of up to nine vertices drawn into an image, either with a source
// image mapped onto it (perspective-correct, through the span kernels of the processor level, with a
// box filter chosen from the polygon's scale) or filled with a constant colour at an opacity. Both
// modes can draw one field of an interlaced frame, keep a weight plane of what has been drawn, and
// smooth the edges by three sub-rows per row with exact horizontal coverage.
#pragma once

#include <cstdint>

#include "video/bitmap/bmp_image.h"

// One vertex: source position (u, v) in source pixels, perspective weight w (reciprocal depth) and
// destination position (x, y) in destination pixels and frame rows.
struct map_vertex {
    float u;
    float v;
    float w;
    float x;
    float y;
};
static_assert(sizeof(map_vertex) == 20);

namespace zephrel {

// Mapping flags; other bits have no effect.
inline constexpr int32_t MAP_ODD_FIELD = 0x1;    // the field drawn and read: 0 even rows, 1 odd rows
inline constexpr int32_t MAP_FIELD_ONLY = 0x2;   // draw only the rows of that field
inline constexpr int32_t MAP_COLOR_ARG = 0x10;   // argument 4 is a value, not the source
inline constexpr int32_t MAP_FLAT_FILL = 0x20;   // with MAP_COLOR_ARG: flat-colour mode
inline constexpr int32_t MAP_ANTIALIAS = 0x4000; // smooth the edges
inline constexpr int32_t MAP_NEAREST = 0x8000;   // no filter: the source pixel under the sample

// The most vertices one call takes.
inline constexpr int32_t kMapMaxVertices = 9;

// The entry: with dst null, `weight` is the destination and there is no weight plane. With
// MAP_COLOR_ARG and MAP_FLAT_FILL the polygon is filled with colour arg4 at opacity arg5 (0 to 4096);
// otherwise the source is arg4, or arg5 when arg4 is null or MAP_COLOR_ARG is set (arg4 then being
// the colour of an 8-bit mask source). A call outside the accepted combinations of formats, planes
// and flags, with more than nine vertices, or with a coordinate that is not finite or leaves 32 bits
// in fixed point, draws nothing.
void MapPolygon(bmp_image* dst, bmp_image* weight, bmp_image* depth, uintptr_t arg4, uintptr_t arg5,
                const map_vertex* vertices, int32_t count, int32_t flags);

} // namespace zephrel
