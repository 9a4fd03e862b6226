// DIB headers read into the raster's terms (internal to the GDI stand-in; its tests use it too).
#pragma once

#include "outside/gdi/Raster.h"

#include <cstdint>
#include <vector>

namespace gdi::detail {

// Largest pixel block a DIB may describe here.
inline constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;

struct DibFormat {
    bool core = false;       // 12-byte header with 3-byte table entries
    uint32_t headerSize = 0; // bytes before the colour table: the header, and masks behind a 40-byte one
    int32_t width = 0;
    int32_t height = 0; // negative: top-down
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t masks[3] = {};       // red, green, blue for kBiBitFields
    uint32_t tableEntries = 0;    // colour-table entries stored behind the header
    std::vector<RgbQuad> colours; // the table of an indexed layout (at most 1 << bitCount entries)
    PixelLayout layout = PixelLayout::None;
    int32_t stride = 0;      // bytes per row, a multiple of 4
    uint64_t imageBytes = 0; // stride x |height|
};

// Reads a header (with its masks and colour table) from memory. False for what this stand-in
// cannot use: header sizes other than 12 and 40 or more, a width or height of 0 or out of range,
// bit counts other than 1, 4, 8, 16, 24, 32, compressions other than plain and bit fields (the
// latter at 16 and 32 bits only), or more than kMaxImageBytes of pixels.
bool ReadDibFormat(const void* info, DibFormat& out);

// The pixels at bits as the raster sees them (top row first); colours point into format.
PixelImage DibImage(const DibFormat& format, uint8_t* bits);

} // namespace gdi::detail
