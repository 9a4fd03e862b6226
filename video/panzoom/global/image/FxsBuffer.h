// The image record the pan-and-zoom libraries pass between them, its pixel formats and the rule by
// which a buffer's rows are padded and its memory allocated and released.
#pragma once

#include <cstdint>

// Six fields in this order; rows are walked from `pixels` (the first byte of the top row) by adding
// `stride` per row. A negative stride means the rows lie bottom-up in memory: `pixels` is then the
// last row of the block, which begins at pixels + stride × (height − 1).
struct FXSBuffer {
    uint32_t format = 0;       // an FxsFormat code
    int32_t width = 0;         // pixels per row
    int32_t height = 0;        // rows
    int32_t stride = 0;        // bytes from one row to the next row below it
    uint32_t bitsPerPixel = 0; // 16, 24, 32 or 8; 0: the format decides
    uint8_t* pixels = nullptr;
};

namespace morvith {

enum FxsFormat : uint32_t {
    FxsFormatYUY2 = 0,  // pairs of pixels as Y0, U, Y1, V
    FxsFormatRGBQ = 1,  // blue, green, red, alpha
    FxsFormat32 = 2,    // a second 32-bit layout: allocated, never converted
    FxsFormatRGB24 = 3, // blue, green, red
    FxsFormat8 = 4,     // one byte per pixel, known to allocation only
};

// Bits per pixel of a format code; 0 for a code above 4.
uint32_t FormatBits(uint32_t format);

// The padded row length of a buffer this library allocates: (width × bytes per pixel + 3) rounded
// down to a multiple of 4, in 64 bits so that no width overflows it; negative for a negative width.
int64_t PaddedStride(int64_t width, uint32_t bitsPerPixel);

// The most bytes one buffer may hold: what the signed 32-bit row arithmetic of every holder of a
// buffer (stride × rows) can address, and what a 32-bit process could ever be given.
inline constexpr int64_t kMaxBufferBytes = 0x7FFFFFFF;

// Allocates the buffer's pixel memory (not cleared): `size` bytes, or with size 0 height × stride,
// the stride (and the bits per pixel) derived by the padding rule when the record leaves them 0.
// False, nothing allocated and the record unchanged, for a null record, width and height both 0, a
// format above 4 that must decide the bits, a negative stride or size, or a size above
// kMaxBufferBytes or that the allocator cannot give. A negative stride is refused for a given size
// too: releasing would free from pixels + stride × (height − 1), which is not where the block
// begins.
bool AllocateBuffer(FXSBuffer* buffer, uint32_t size);

// Frees the block of a buffer AllocateBuffer (or a holder that made it bottom-up after) filled,
// from its lowest address, and clears `pixels`; the other fields stay. Nothing for a null record or
// null pixels.
void ReleaseBuffer(FXSBuffer* buffer);

// The first byte of row `row` (0 the top row), for a stride of either sign.
inline uint8_t* RowAt(uint8_t* pixels, int32_t stride, int32_t row) {
    return pixels + static_cast<intptr_t>(stride) * row;
}
inline const uint8_t* RowAt(const uint8_t* pixels, int32_t stride, int32_t row) {
    return pixels + static_cast<intptr_t>(stride) * row;
}

// Test seam: the next allocations through AllocateBuffer (and the pixel routines' temporary
// buffers) fail while `fail` is true.
void SetAllocationFailureForTesting(bool fail);

} // namespace morvith
