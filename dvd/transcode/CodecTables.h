// What the built-in MPEG-2 still encoder and frame decoder share: the reference 8 x 8 DCT basis (also by
// lanes, with the lane arithmetic both use), the switch between their 128-bit and 256-bit lane code, and
// the decoder's sample clip table.
#pragma once

#include <cstdint>

namespace codectables {

// c[i][j] = s(i) cos(pi/8 i (j + 0.5)) in double precision, s(0) = sqrt(1/8) and s(i) = 1/2 otherwise:
// row i is basis function i. Built at the first call; safe to call from any thread.
const double (&ReferenceDctMatrix())[8][8];

// Four doubles that the compiler keeps in one 256-bit register where the processor has them and in two
// 128-bit ones otherwise; each lane is multiplied and added on its own, rounded as a scalar would be.
using DctLanes [[gnu::vector_size(32)]] = double;

// Four whole numbers, one a lane of DctLanes.
using DctWhole [[gnu::vector_size(16)]] = int32_t;

// sums += lanes x weight, lane by lane, each product rounded before it is added (no fused multiply-add).
[[gnu::always_inline]] inline void AddWeighted(DctLanes (&sums)[2], const DctLanes (&lanes)[2],
                                               double weight) {
    sums[0] += lanes[0] * weight;
    sums[1] += lanes[1] * weight;
}

// The floor of each lane, for values well inside the int32_t range: truncation, corrected by one where it
// went up, is the floor exactly and needs no library call.
[[gnu::always_inline]] inline DctWhole FloorLanes(const DctLanes& t) {
    const DctWhole truncated = __builtin_convertvector(t, DctWhole);
    // Spelt lane by lane, which compilers turn into one conversion of all four.
    const DctLanes back = {double(truncated[0]), double(truncated[1]), double(truncated[2]),
                           double(truncated[3])};
    return truncated + __builtin_convertvector(back > t, DctWhole);
}

// Four whole numbers as doubles, spelt lane by lane for the same reason.
[[gnu::always_inline]] inline void WholeToLanes(const DctWhole& w, DctLanes& out) {
    out = DctLanes{double(w[0]), double(w[1]), double(w[2]), double(w[3])};
}

// The reference basis by lanes: rows[i][h] holds c[i][4h .. 4h+3], columns[j][h] holds c[4h .. 4h+3][j].
struct DctLaneBasis {
    DctLanes rows[8][2];
    DctLanes columns[8][2];
};
// Built at the first call from the reference basis; safe to call from any thread.
const DctLaneBasis& ReferenceDctLanes();

// True where the codecs' lane code takes its 256-bit copies: by default where the processor has AVX, or as
// ForceLanes last set. Safe to call from any thread.
bool WideLanes();

// Which copies the lane code takes. kProcessor (the default) asks the processor; kNarrow takes the 128-bit
// and scalar copies everywhere; kWide takes the 256-bit ones and is refused (false, the choice unchanged)
// where the processor lacks them. For tests that run both copies on the same input; not for encodes that
// run at the same time as the change.
enum class LaneChoice { kProcessor, kNarrow, kWide };
bool ForceLanes(LaneChoice choice);

// Points at entry 0 of a table for -384 .. 639 that clamps each value to 0 .. 255.
const uint8_t* SampleClipTable();

} // namespace codectables
