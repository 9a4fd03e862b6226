// The standard colour tables of the display palette's start-up: gray ramps and colour cubes built
// from three planes of bytes, and the kind step that gives a table a bitmap-information block with
// its colour list. Main thread only.
#pragma once

#include "foundation/toolbox/ColorTables.h"

namespace elvast::toolbox {

// Ramp value of position i of n: i x 255 / (n - 1); inverted: 255 minus that.
uint8_t RampValue(int32_t i, int32_t n, bool inverted = false);
// A table of n entries from the red, green and blue bytes of each position (each component byte x
// 257, so 0xFF gives 0xFFFF), with the seed; null without memory or for n outside 1..32768.
CTabHandle MakePlaneTable(int32_t n, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                          int32_t seed);
// Gray ramp of n (seed n + 500); inverted: white first.
CTabHandle MakeGrayRamp(int32_t n, bool inverted);
// Cube of n levels: entry r + g n + b n^2 has the ramp values of r, g and b (seed n + 800).
CTabHandle MakeRampCube(int32_t n);

// The table's kind (the last word of its reserved bytes): 0 none, 1 to 3 with a block.
int16_t TableKind(CTabHandle table);
// Gives the table kind k. For k 1 to 3 the table gets its bitmap-information block (a 40-byte header
// and max(entries, 4) 4-byte slots) when it has none; on displays of 8 bits or less
// (gbits_per_pixel) each entry's slot gets the 16-bit index of the nearest colour of gcurrent_palette
// and the colour counts are the entries; deeper, the slot gets the entry's colour (blue, green, red
// high bytes) and the counts are 0. The seed then becomes 0. Another k disposes the block. Entries
// whose value lies beyond the slots are left out.
void GiveTableKind(CTabHandle table, int16_t kind);

} // namespace elvast::toolbox
