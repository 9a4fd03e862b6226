// The exports of the bitmap operations library Zephrel, as its callers declare them. Callers look
// them up by their decorated names ("_bmp_create@16"), which the module loader takes to these plain
// ones. Sizes and coordinates are 32-bit; an argument that is a record or a value is pointer-sized.
// No export validates its records; none throws.
#pragma once

#include <cstdint>

#include "video/bitmap/PolygonMap.h"
#include "video/bitmap/bmp_image.h"

namespace gdi {
struct DcObject;
}

#define ZEPHREL_API extern "C" __attribute__((visibility("default")))

// A new image (record and pixels in one allocation; flags bit 2 zero-fills it, bits 0 and 1 are the
// field flags); null when it cannot be had or for a format outside 0 to 7.
ZEPHREL_API bmp_image* bmp_create(int32_t width, int32_t height, int32_t format, int32_t flags);
// Frees an image of bmp_create and its display header; null does nothing.
ZEPHREL_API void bmp_destroy(bmp_image* image);
// Address of pixel (x, y), unchecked.
ZEPHREL_API uint8_t* bmp_pointer(bmp_image* image, int32_t x, int32_t y);
// Zeroes the rows of the field selection of flags (bit 0 first row, bit 1 every second row).
ZEPHREL_API void bmp_clear(bmp_image* image, int32_t flags);
// Stores palette entry index (0x00RRGGBB) of a palette image; answers the display header, null when
// it cannot be built.
ZEPHREL_API uint8_t* bmp_set_palette(bmp_image* image, int32_t index, uint32_t colour);
// Draws the image on a device context and answers the platform transfer's result.
ZEPHREL_API int32_t bmp_display(gdi::DcObject* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                                bmp_image* image, int32_t sourceX, int32_t firstScan);
// A colour reference 0x00BBGGRR as 0x00RRGGBB; image is not used.
ZEPHREL_API uint32_t bmp_translate_color(bmp_image* image, uint32_t colour);
// Mixes two images under a key image, or (flags 0x10000) under the constant weight keyOrWeight.
ZEPHREL_API void bmp_compose(bmp_image* destination, bmp_image* first, bmp_image* second,
                             uintptr_t keyOrWeight, int32_t flags);
// Mixes an image with a colour under one key, or an image, a second one and a colour under two.
ZEPHREL_API void bmp_compose_color(bmp_image* destination, bmp_image* image, bmp_image* second,
                                   bmp_image* key1, bmp_image* key2, uint32_t colour, int32_t flags);
// Copies the source's rows into the destination, whole or (flags bit 1) the field of parity bit 0.
ZEPHREL_API void bmp_copy(bmp_image* destination, bmp_image* source, int32_t flags);
// Copies a rectangle between two images, clipped against both; flags as bmp_copy's field choice.
ZEPHREL_API void bmp_blt(bmp_image* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         bmp_image* source, int32_t sourceX, int32_t sourceY, int32_t flags);
// A full frame from one field of the source (flags bit 0), the rows between averaged.
ZEPHREL_API void bmp_interporate(bmp_image* destination, bmp_image* source, int32_t flags);
// Fills [left, right) x [top, bottom) with a colour, or ORs or ANDs palette bytes by mode.
ZEPHREL_API void bmp_draw_rect(bmp_image* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               uint32_t colour, int32_t mode);
// A raster-operation line on a palette image, the end point not drawn.
ZEPHREL_API void bmp_draw_line(bmp_image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               uint32_t colour, int32_t mode);
// A filled circle of weights, hard, sampled or soft-edged.
ZEPHREL_API void bmp_alpha_circle(bmp_image* image, float centreX, float centreY, float radius,
                                  float edgeWidth, float rowHeight, int32_t flags);
// A rectangle of weights with sub-pixel edges, optionally rounded and soft.
ZEPHREL_API void bmp_alpha_rect(bmp_image* image, float x, float y, float width, float height, float radiusX,
                                float radiusY, int32_t flags);
// Resamples a source rectangle onto a destination rectangle by area averaging.
ZEPHREL_API void bmp_map_rect(bmp_image* destination, bmp_image* coverage, float dx0, float dy0, float dx1,
                              float dy1, bmp_image* source, int32_t* sourceSize, float sx0, float sy0,
                              float sx1, float sy1, int32_t flags);
// Maps a source image, or fills a constant colour, onto a polygon of up to nine vertices.
ZEPHREL_API void bmp_map_polygon(bmp_image* destination, bmp_image* weight, bmp_image* depth,
                                 uintptr_t source, uintptr_t sourceOrOpacity, map_vertex* vertices,
                                 int32_t count, int32_t flags);
