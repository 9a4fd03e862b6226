// The outside software DV codec "Sathrel.dll": one call that encodes a YUY2 picture into a DV frame.
#pragma once

#include <cstdint>

#include "outside/gdi/Gdi.h"

// Encodes the picture the header describes (compression "YUY2", rows top-down, each row 2 × width bytes
// rounded up to a multiple of 4) into a whole DV frame: 120,000 bytes for 480 lines, 144,000 for 576.
// Widths 856 and 1024 are scaled to the DV frame's 720 pixels first. Only the low 16 bits of the
// header's size word are its size; the high 16 bits are taken as they come and change nothing here.
// Answers 0, or a negative code (sathrel:: below, or the DV codec module's); the frame is written only
// on success.
extern "C" int32_t SoftCodecEncodeDV(const gdi::BitmapInfoHeader* header, const void* pixels, void* frame);

namespace sathrel {

inline constexpr int32_t kErrorNullArgument = -1;
inline constexpr int32_t kErrorPictureSize = -2;   // not 720, 856 or 1024 × 480 or 576, or a short header
inline constexpr int32_t kErrorPictureFormat = -3; // not 16-bit "YUY2"

// "YUY2" as a bitmap header's compression (first character in the lowest byte).
inline constexpr uint32_t kCompressionYuy2 = 0x32595559;

} // namespace sathrel
