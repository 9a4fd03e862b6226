// Straight-alpha compositing of the image renderer: the per-pixel over rule, the scaled rectangle
// composite over a background, and the whole-picture composite. Pixels are 'bgra' or 'vuya'.
#pragma once

#include <cstdint>

namespace nostrel {

// The over rule of source pixel S onto destination pixel D (both four bytes, alpha fourth) with global
// alpha g: the effective alpha is S.A (scaled by g below 255) when useSourceAlpha, else g. 'vuya'
// colours composite about their offsets (16 for Y, 128 for U and V). In step 4 of the rule a format
// other than 'bgra' or 'vuya' leaves D unchanged.
void CompositePixelOver(const uint8_t* source, uint8_t* destination, bool useSourceAlpha,
                        uint32_t globalAlpha, uint32_t format);

// Scales the source rectangle (x, y, width, height) by nearest sampling onto the destination rectangle
// of the output and composites it over the background; the output's size bounds the work. Background
// and output have the same size and may be the same buffer (in place: nothing is copied); otherwise
// every output pixel outside the rectangle is the background's. Samples never leave the source
// rectangle (positions stepped in single precision are clamped to its last row and column). The
// source's and background's widths and heights are not used. Row bytes are positive (normalised).
void CompositeScaledRect(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t sourceRowBytes, int32_t sourceRectX, int32_t sourceRectY,
                         int32_t sourceRectWidth, int32_t sourceRectHeight, int32_t destRectX,
                         int32_t destRectY, int32_t destRectWidth, int32_t destRectHeight,
                         const uint8_t* background, int32_t backgroundWidth, int32_t backgroundHeight,
                         int32_t backgroundRowBytes, uint8_t* output, int32_t outputWidth,
                         int32_t outputHeight, int32_t outputRowBytes, uint32_t format, uint32_t globalAlpha,
                         bool useSourceAlpha);

// The source composited over the destination at the same size: −5 when reserved is not 0; alpha 0
// returns 0 before touching anything. Checks no pointers.
int32_t Composite(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                  uint8_t* destination, int32_t destinationRowBytes, int32_t reserved, uint32_t format,
                  uint8_t alpha, uint8_t useSourceAlpha);

} // namespace nostrel
