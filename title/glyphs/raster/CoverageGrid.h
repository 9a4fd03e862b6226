// The sub-sample coverage grid: 4 × 4 sub-samples per pixel, each holding the 4-bit id of the painter
// that covers it. One 8-byte tile per pixel in row order; a tile is four 16-bit little-endian units, one
// per sub-row, the leftmost sub-sample in the most significant nibble.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace glyphs {

// The grid is addressed as native 16-bit units; their byte layout is the little-endian one above.
static_assert(std::endian::native == std::endian::little);

// Painter ids: 0 not covered, 1 covered but never painted, 2..15 the painter in that slot.
inline constexpr int32_t kIdNotCovered = 0;
inline constexpr int32_t kIdNeverPainted = 1;
inline constexpr int32_t kSubSamples = 4; // per pixel on each axis

// The 16-bit unit of sub-sample (x, y) in a grid of gridWidth pixels, counted from the grid's start,
// and the nibble's bit shift within it.
inline size_t GridUnit(int32_t x, int32_t y, int32_t gridWidth) {
    return size_t(y >> 2) * size_t(4 * gridWidth) + size_t(y & 3) + size_t(x & ~3);
}
inline int32_t GridShift(int32_t x) {
    return 12 - 4 * (x & 3);
}

// Bytes of a grid of width × height pixels: 8 a pixel.
inline size_t GridBytes(int32_t width, int32_t height) {
    return size_t(width) * size_t(height) * 8;
}

// The id at sub-sample (x, y); the caller keeps x and y inside the grid.
inline int32_t GridIdAt(const uint16_t* grid, int32_t gridWidth, int32_t x, int32_t y) {
    return (grid[GridUnit(x, y, gridWidth)] >> GridShift(x)) & 0xF;
}

// The uniform words a resolver compares against: id k in all eight nibbles.
inline constexpr uint32_t UniformWord(uint32_t id) {
    return id * 0x11111111u;
}

} // namespace glyphs
