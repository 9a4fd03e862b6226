// Hesker's compositing arithmetic: the four lookup tables, the table formulation of straight-alpha
// over, opacity scaling, and the run operations over pixel addresses.
#pragma once

#include <array>
#include <cstdint>

namespace hesker {

// Built by the compiler, read-only, shared by all threads. Index j × 256 + k (or a × 256 + b).
extern const std::array<uint16_t, 65536> kProductTable;   // floor((j × k × 256 + 127) / 255)
extern const std::array<uint8_t, 65536> kUnderAlphaTable; // floor((255 − a) × b / 255)
extern const std::array<uint16_t, 65536> kWeightTable;    // high byte the top's weight q, low 255 − q

// Top over bottom, table formulation (0xAARRGGBB, straight alpha): a transparent bottom gives the
// top, an opaque top the top, a transparent top the bottom; otherwise through the tables.
uint32_t OverPixel(uint32_t top, uint32_t bottom);
// The alpha scaled by opacity o (low byte): floor(o × A / 255); the colours kept.
uint32_t ScaleAlpha(uint32_t pixel, uint32_t opacity);

// Runs of count pixels (<= 0: nothing); the destination may be either source. Pixel by pixel in
// increasing address order, each read before it is written.
void CompositeRuns(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count);
void CompositeRunsVector(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count);
void CompositeOnTopScaled(uint32_t* top, const uint32_t* bottom, int32_t count, uint32_t opacity);
void CompositeAgainstColour(uint32_t* run, uint32_t colour, int32_t count);

} // namespace hesker
