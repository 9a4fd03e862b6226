// Ulvane's table of replaceable run routines (one process-wide entry per row of UlvaneRoutines.def),
// their default forms and the per-pixel arithmetic those compute.
#pragma once

#include <array>
#include <cstdint>

namespace ulvane {

// Run routines: pixels are 0xAARRGGBB words (bytes B, G, R, A), counts in pixels (<= 0 does nothing),
// opacities and weights use their low byte. Results carry no meaning.
using RunProc = int32_t (*)(uint32_t* run, int32_t count);
using RunValueProc = int32_t (*)(uint32_t* run, int32_t count, uint32_t value);
using CopyProc = int32_t (*)(uint32_t* destination, const uint32_t* source, int32_t count);
using CopyValueProc = int32_t (*)(uint32_t* destination, const uint32_t* source, int32_t count,
                                  uint32_t value);
using TwoRunProc = int32_t (*)(uint32_t* destination, const uint32_t* a, const uint32_t* b, int32_t count);
using TwoRunValueProc = int32_t (*)(uint32_t* destination, const uint32_t* a, const uint32_t* b,
                                    int32_t count, uint32_t value);
// The seventh argument is not used.
using TwoRunTwoValueProc = int32_t (*)(uint32_t* destination, const uint32_t* top, const uint32_t* bottom,
                                       int32_t count, uint32_t topOpacity, uint32_t bottomOpacity,
                                       uint32_t unused);
using ThreeRunProc = int32_t (*)(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                 const uint32_t* bottom, int32_t count);
using ThreeRunValueProc = int32_t (*)(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                      const uint32_t* bottom, int32_t count, uint32_t value);
using ThreeRunThreeValueProc = int32_t (*)(uint32_t* destination, const uint32_t* top, const uint32_t* middle,
                                           const uint32_t* bottom, int32_t count, uint32_t topOpacity,
                                           uint32_t middleOpacity, uint32_t bottomOpacity);
using SwapProc = int32_t (*)(uint32_t* a, uint32_t* b, int32_t count);

struct RoutineTable {
#define ULVANE_ROUTINE(get, set, name, type) type name;
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
};

// The current routines: read by every layer operation, written by the setters and PLInitialize
// (callers install routines before drawing starts; nothing locks).
RoutineTable& Routines();
// The routines installed at load, which a setter given null brings back.
const RoutineTable& DefaultRoutines();

// The per-pixel arithmetic of the defaults.
uint32_t R255(uint32_t x); // x / 255 rounded, for 0 <= x <= 65025
uint32_t T255(uint32_t x); // the same without the rounding term
uint32_t Merge(uint32_t p, uint32_t q);
uint32_t Over(uint32_t top, uint32_t bottom);
uint32_t Opaque(uint32_t top, uint32_t bottom);
uint32_t ExtractForeground(uint32_t composite, uint32_t background);
// Recip[i] = floor(65536 / i), Recip[0] = 0.
extern const std::array<uint32_t, 256> kRecip;

} // namespace ulvane
