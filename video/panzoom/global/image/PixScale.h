// Area-average scaling of an image into another width and height within one pixel format: every
// target pixel is the exact area-weighted average (rounded down) of the source pixels it covers.
#pragma once

#include <cstdint>

struct FXSBuffer;

namespace morvith {

// A scaler: (target pixels, target width, target height, target stride, source pixels, source
// width, source height, source stride); strides of either sign. Widths and heights must be
// positive (the dispatch checks). Answers 0.
using ScaleRoutine = int32_t (*)(uint8_t* target, int32_t targetWidth, int32_t targetHeight,
                                 int32_t targetStride, const uint8_t* source, int32_t sourceWidth,
                                 int32_t sourceHeight, int32_t sourceStride);

int32_t ScaleRGB24(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                   const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride);
// The fourth byte is averaged like the colour bytes.
int32_t ScaleRGBQ(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                  const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride);
// The target width must be even (5 otherwise, nothing written). Luma per pixel; U and V of a target
// pair averaged over both of its pixels, a source pixel taking the chroma of its own pair (so an odd
// source width reads right).
int32_t ScaleYUY2(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                  const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride);

// Scales `source` into `target` by the source's format (both must have it): 6 for a missing record or
// pixels, 5 for a width or height that is not positive or rows that do not fit their strides (or an
// odd YUY2 target width), 4 for format 2, codes above 3 and two different formats, else the scaler's 0.
int32_t PixScale(FXSBuffer* target, const FXSBuffer* source);

} // namespace morvith
