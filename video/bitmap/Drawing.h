// Copying and drawing without mixing arithmetic: whole-image and field copies, clipped block
// transfer, field interpolation, rectangle fills and raster-operation lines. Every operation works
// byte-wise through stride and bytes per pixel, and touches nothing outside the images it is given.
#pragma once

#include <cstdint>

#include "video/bitmap/bmp_image.h"

namespace zephrel {

// Raster modes of the drawing operations on palette images (the colour's low byte).
inline constexpr int32_t kRasterStore = 0x00; // line only
inline constexpr int32_t kRasterOr = 0x10;
inline constexpr int32_t kRasterAnd = 0x20;
inline constexpr int32_t kRasterXor = 0x30; // line only

// flags bit 1 clear: the source's stride x height bytes to the destination's first pixel, as far as
// the destination holds them. Bit 1 set: the rows of parity bit 0 (stride bytes of the destination
// each, as far as both rows hold them) while below both heights.
void CopyImage(bmp_image* destination, const bmp_image* source, int32_t flags);
// The width x height rectangle at (sourceX, sourceY) to (x, y), clipped against both images; flags
// bit 1 keeps the destination rows of parity bit 0. Overlapping rows move as memmove moves them.
void BlockTransfer(bmp_image* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                   const bmp_image* source, int32_t sourceX, int32_t sourceY, int32_t flags);
// A full frame from the field of parity flags bit 0 of source: kept rows copied, the rows between
// the rounded-up byte average of their neighbours, a last row without a kept row below a copy of
// the one above. Both images are addressed with the destination's stride and height; they may be one
// record. A source with fewer rows or shorter rows, or the odd field of fewer than 2 rows, does
// nothing.
void InterpolateField(bmp_image* destination, const bmp_image* source, int32_t flags);
// Fills [left, right) x [top, bottom), clipped to the image: palette images OR or AND the colour's
// low byte (kRasterOr, kRasterAnd), 32-bit colour stores the colour and 16-bit weights its low 16
// bits (mode 0 only). Any other format or mode draws nothing.
void DrawRect(bmp_image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
              int32_t mode);
// A line from (x0, y0) toward (x1, y1), the end point not drawn, on palette images only: each pixel
// is stored, ORed, ANDed or XORed (mode & 0x70) with the colour's low byte. Pixels outside the
// image are skipped; the others are those of the unclipped line. Modes 0x40 and above draw nothing.
void DrawLine(bmp_image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
              int32_t mode);

} // namespace zephrel
