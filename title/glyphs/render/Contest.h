// Counting the ids of a pixel's 48 footprint sub-samples: a single grid's staggered footprint, and the
// contest of a multi-grid pixel's plus between its layers when no id is depth-sorted (each sub-sample
// goes to the highest id, and of the layers holding it to the first). Each has a plain form, the rule
// itself, and a vector form that gives the same counts.
#pragma once

#include <cstdint>

namespace glyphs {

// Each layer's five footprint tiles as 64-bit values (sub-row r in bits 16r up): the pixel's own, the
// one above, below, left and right.
using ContestTiles = uint64_t[5];

// What a single grid's staggered footprint counts for the painted ids (2..15 in id order, at most 14):
// counts[i] for painted[i] up to `last` (the list is left once every counted sub-sample is found), and
// the sub-samples of ids 2..15, painted or not (0: nothing to paint).
struct StaggeredCounts {
    int32_t counted = 0;
    int32_t last = 0;
    int32_t counts[14] = {};
};
StaggeredCounts CountStaggeredByWord(const ContestTiles& tiles, const uint8_t* painted, int32_t paintedCount);
StaggeredCounts CountStaggered(const ContestTiles& tiles, const uint8_t* painted, int32_t paintedCount);

// Counts, for n layers (1..24), the sub-samples each layer wins per id: counts[l][k] for the ids k set
// in wanted[l] (bit k), 0 for the others; *total is every sub-sample won by an id 2..15, wanted or not.
void CountContestBySample(const ContestTiles* tiles, int32_t n, const uint16_t* wanted, int32_t (*counts)[16],
                          int32_t* total);
void CountContest(const ContestTiles* tiles, int32_t n, const uint16_t* wanted, int32_t (*counts)[16],
                  int32_t* total);

} // namespace glyphs
