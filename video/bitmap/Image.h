// Creation, addressing, clearing and display of image records: what the library does with a record
// without pixel arithmetic. No function throws; arguments are not validated beyond what keeps the
// library from writing outside its own allocations.
#pragma once

#include <cstdint>

#include "video/bitmap/bmp_image.h"

namespace gdi {
struct DcObject;
}

namespace zephrel {

// Bytes of the display header: the 40-byte bitmap information header, and for palette images its
// 256 entries of 4 bytes behind it.
inline constexpr uint32_t kHeaderBytes = 40;
inline constexpr uint32_t kPaletteHeaderBytes = 40 + 256 * 4;

// Bytes per pixel of a format code 0 to 7; 0 for any other code.
int32_t BytesPerPixel(int32_t format);

// A new record with its pixel rows in the same allocation, rows 16-byte aligned with a stride of
// width x bytes per pixel rounded up to 16. flags bit 2 zero-fills record and pixels; bits 0 and 1
// become field_flags; other bits are ignored. Null for a format outside 0 to 7, a negative size, or
// when the memory cannot be had.
bmp_image* CreateImage(int32_t width, int32_t height, int32_t format, int32_t flags);
// Frees a record of CreateImage with its header; null does nothing.
void DestroyImage(bmp_image* image);
// Address of pixel (x, y); no range check.
uint8_t* PixelAddress(const bmp_image* image, int32_t x, int32_t y);
// Zeroes whole rows (stride bytes, padding included): from row flags bit 0, every row or, with flags
// bit 1, every second one.
void ClearImage(bmp_image* image, int32_t flags);
// The display header, built on first need; null when it cannot be built (tried again next time).
uint8_t* DisplayHeader(bmp_image* image);
// Builds the header if needed and stores colour (0x00RRGGBB) as palette entry index. An index
// outside 0 to 255, or an image of a format without palette room, stores nothing. Answers the
// header (null when it cannot be built).
uint8_t* SetPaletteEntry(bmp_image* image, int32_t index, uint32_t colour);
// Shows the image's rows on a device context (the platform's DIB transfer, source row 0, as many
// scan lines as the image has rows) and answers the platform's result.
int32_t DisplayImage(gdi::DcObject* dc, int32_t x, int32_t y, int32_t width, int32_t height, bmp_image* image,
                     int32_t sourceX, int32_t firstScan);
// A platform colour reference 0x00BBGGRR as the library's 0x00RRGGBB; the top byte is dropped.
uint32_t TranslateColour(uint32_t colourReference);

} // namespace zephrel
