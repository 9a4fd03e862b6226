// Area-averaging resampling of an axis-aligned source rectangle onto an axis-aligned destination
// rectangle, both with fractional edges: every destination pixel receives the mean of the source
// under its footprint, each source pixel weighted by the exact area it covers (a destination pixel
// is 4096 x 2048 units). Colour destinations keep a coverage image that blends the pixels a
// rectangle covers in part with what earlier calls left there, so that rectangles meeting at
// fractional positions join without seams.
#pragma once

#include <cstdint>

#include "video/bitmap/bmp_image.h"

namespace zephrel {

// The routine a call draws with: palette images without coverage, 32-bit colour and YUY2 with it.
enum class MapRectRoutine { None, Palette, Rgbq, Yuy2 };
MapRectRoutine ChooseMapRect(const bmp_image* destination, const bmp_image* coverage,
                             const int32_t* sourceSize);

// Resamples source [sx0, sx1) x [sy0, sy1) onto destination [dx0, dx1) x [dy0, dy1), both clipped to
// their images (the coverage image's size bounds the destination). The source is read in the
// destination's pixel layout. flags bit 1 draws the destination rows of parity bit 0 only, and
// reads an interlaced source (field_flags bit 1) as that field. Geometry that is not finite or leaves
// 32 bits in fixed point draws nothing; so does any choice outside ChooseMapRect's.
void MapRect(bmp_image* destination, bmp_image* coverage, float dx0, float dy0, float dx1, float dy1,
             const bmp_image* source, const int32_t* sourceSize, float sx0, float sy0, float sx1, float sy1,
             int32_t flags);

} // namespace zephrel
