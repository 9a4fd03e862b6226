// Packed DIBs (header, masks, colour table and pixels in one block): the header readers, the row and size
// rules, the 40-byte header maker and the check that a block is safe to take.
#pragma once

#include <cstdint>

namespace gdi {
struct BitmapInfoHeader;
}

// A packed DIB starts with either the 12-byte core header or a header of the 40-byte family (whose
// size field is taken as it stands), in memory order; three 32-bit masks follow a 40-byte header
// whose compression is 3; then the colour table (3-byte entries after a core header, 4-byte ones
// otherwise) and the pixels. The readers below take such a block as it is and never check it;
// IsUsablePackedDIB says whether one is safe to use. Headers may be unaligned.

// Bytes of the header store a pixmap keeps: room for a 108-byte header and 256 table entries.
inline constexpr uint32_t kDIBHeaderStoreBytes = 1132;

// Core: the 16-bit width; otherwise the 32-bit width.
int32_t DIBWidth(const void* dib);
// Core: the 16-bit height; otherwise the absolute height (INT32_MAX for the one height that has
// no 32-bit absolute value).
int32_t DIBHeight(const void* dib);
uint16_t DIBBitCount(const void* dib);
// ((bit count x width + 31) >> 3) with the two low bits cleared; the low 32 bits of a larger value.
uint32_t DIBRowBytes(const void* dib);
// 12 for a core header; 52 for a 40-byte header with compression 3; 40 for any other 40-byte
// header; otherwise the header's size field.
uint32_t DIBHeaderSize(const void* dib);
// 0 for a core header, else the colours-used field.
uint32_t DIBColorsUsed(const void* dib);
// Colours-used when not 0; else 1 << bit count for bit counts up to 15; else 0.
uint32_t DIBPaletteEntries(const void* dib);
// Entries x 3 for a core header, x 4 otherwise.
uint32_t DIBPaletteBytes(const void* dib);
// The first pixel byte: behind header, masks and colour table.
const uint8_t* DIBBits(const void* dib);
uint8_t* DIBBits(void* dib);
// The image-size field of a 40-byte-family header when not 0; otherwise row bytes x height
// (low 32 bits).
uint32_t DIBImageBytes(const void* dib);

// Row stride from loose values: ((width x depth + 31) >> 3) with the two low bits cleared
// (low 32 bits; a negative product gives what the arithmetic gives).
uint32_t DIBStride(int32_t width, int32_t depth);
// |height| x DIBStride (low 32 bits).
uint32_t DIBImageSize(int32_t width, int32_t height, int32_t depth);

// Fills a 40-byte header: size 40, width and height as given, planes 1, bit count = depth rounded
// up to 1, 4, 8, 16, 24 or 32 (a depth above 32 is kept), compression 0, image size = |height| x
// DIBStride(width, bit count) (low 32 bits), 2835 pixels per metre both ways, colours-used 0
// when the depth needed no rounding and else 1 << depth (0 for a negative depth), colours-
// important 0.
void InitBitmapInfoHeader(gdi::BitmapInfoHeader* header, int32_t width, int32_t height, int32_t depth);

// Length to pass to IsUsablePackedDIB when only the header is known to be readable.
inline constexpr uint64_t kDIBLengthUnknown = UINT64_MAX;

// True when a packed DIB of `available` bytes can be taken by a pixmap and written to a file:
// a 12-byte or 40-or-more-byte header that lies within the block; bit count 1, 4, 8, 16, 24 or
// 32; a width of 0 or more and a height other than -2^31; colours-used at most 1 << bit count;
// header, masks and colour table within the 1,132-byte header store; the computed image size and
// header + table + DIBImageBytes within 32 bits and within the block; for uncompressed rows
// (compression 0 or 3) an image-size field of 0 or at least the computed image size. Reads only
// the header.
[[nodiscard]] bool IsUsablePackedDIB(const void* dib, uint64_t available);
