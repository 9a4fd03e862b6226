// The image record every operation of the bitmap library works on, and its eight pixel formats. The
// record's field order and widths are the library's interface: callers read its fields and build
// records of their own in the same layout (a frame view of the importer embeds one as its first
// member), so nothing here may read past the twelve fields.
#pragma once

#include <cstddef>
#include <cstdint>

struct bmp_image {
    int32_t width;          // pixels per row
    int32_t height;         // rows; both fields together for an interlaced image
    int32_t stride;         // bytes from one row to the next, top row first
    int32_t bits_per_pixel; // 8 x bytes_per_pixel
    uint8_t* pixels;        // first byte of row 0
    uint8_t* bitmap_info;   // display header (and palette), built on first need; else null
    uint32_t fourcc;        // four-character code of the format, first character lowest; informative
    int32_t field_mode;     // 0 progressive, 1 or 2 for the two interlaced creation modes; informative
    int32_t reserved;       // never read or written by the library
    int32_t bytes_per_pixel;
    int32_t field_flags; // bit 1: interlaced image; bit 0: which field (0 even rows, 1 odd rows)
    int32_t format;      // pixel format code 0 to 7 (below)
};
static_assert(sizeof(void*) != 8 || sizeof(bmp_image) == 56);
static_assert(offsetof(bmp_image, width) == 0);
static_assert(offsetof(bmp_image, height) == 4);
static_assert(offsetof(bmp_image, stride) == 8);
static_assert(offsetof(bmp_image, bits_per_pixel) == 12);
static_assert(offsetof(bmp_image, pixels) == 16);
static_assert(offsetof(bmp_image, bitmap_info) == 16 + sizeof(void*));
static_assert(offsetof(bmp_image, fourcc) == 16 + 2 * sizeof(void*));
static_assert(offsetof(bmp_image, field_mode) == 20 + 2 * sizeof(void*));
static_assert(offsetof(bmp_image, reserved) == 24 + 2 * sizeof(void*));
static_assert(offsetof(bmp_image, bytes_per_pixel) == 28 + 2 * sizeof(void*));
static_assert(offsetof(bmp_image, field_flags) == 32 + 2 * sizeof(void*));
static_assert(offsetof(bmp_image, format) == 36 + 2 * sizeof(void*));

namespace zephrel {

// Pixel formats (the record's `format`).
inline constexpr int32_t kFormatYuy2 = 0;     // packed 4:2:2: Y0, U, Y1, V per pixel pair
inline constexpr int32_t kFormatRgbq = 1;     // blue, green, red, fourth byte
inline constexpr int32_t kFormatWeight16 = 2; // unsigned 16-bit weights, 4096 = full
inline constexpr int32_t kFormatRaw32_3 = 3;  // 4-byte pixels (depth planes: one float each)
inline constexpr int32_t kFormatRaw32_4 = 4;
inline constexpr int32_t kFormatRaw32_5 = 5;
inline constexpr int32_t kFormatPalette8 = 6; // index into the 256 palette entries of the header
inline constexpr int32_t kFormatWeight8 = 7;  // unsigned 8-bit weights, 128 = full
inline constexpr int32_t kFormatCount = 8;

// Full weights of the two weight formats.
inline constexpr int32_t kFullWeight16 = 4096;
inline constexpr int32_t kFullWeight8 = 128;

} // namespace zephrel
