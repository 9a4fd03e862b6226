// Colour-table records of the emulation: colour cubes by id, seeds, disposal, and the conversions
// between Toolbox RGB colours and Win32 colour values. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <cstddef>

// Components of 16 bits each.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct ColorEntry {
    int16_t value; // the entry's index
    RGBColor rgb;
};
static_assert(sizeof(ColorEntry) == 8);

// The record behind a colour-table handle, in the Toolbox's field order; the first reserved field
// holds a handle (disposed with the table when not null), so it is pointer-wide here: the entries
// start at byte 26 (22 on the 32-bit platform). A table of n entries is a handle of 26 + 8n bytes.
struct ColorTable {
    int32_t ctSeed;
    int16_t ctFlags;
    int16_t ctSize; // entries - 1
    Handle reservedHandle;
    int32_t reserved;
    uint8_t reservedBytes[6];
    ColorEntry ctTable[1];
};
static_assert(offsetof(ColorTable, reservedHandle) == 8 && offsetof(ColorTable, reservedBytes) == 20 &&
                  offsetof(ColorTable, ctTable) == 26,
              "the 64-bit layout");
typedef ColorTable** CTabHandle;

// A colour cube with the seed id: 6 levels and 18 grays (234 entries) for id 1, id levels for any
// other id, white first and black last. Null when the table cannot be made: a negative id, more
// entries than the size field holds (32768), or no memory. ('clut' resources come with the
// Resource Manager.)
ELVAST_C CTabHandle GetCTable(int16_t id);
// Disposes the reserved handle when there is one, then the table; null does nothing.
ELVAST_C void DisposeCTable(CTabHandle table);
ELVAST_C void DisposCTable(CTabHandle table);
// A new seed: the counter (starting at 1) plus one, kept within 31 bits.
ELVAST_C int32_t GetCTSeed();
ELVAST_C int32_t Color2Index(const RGBColor* rgb);                                        // always 0
ELVAST_C Boolean GetGray(void* device, const RGBColor* background, RGBColor* foreground); // always false

namespace elvast::toolbox {

// Entry index of the table, read through its byte offset (the record declares one entry).
ColorEntry TableEntry(CTabHandle table, int32_t index);
// A Win32 colour value from the high bytes (red in the low byte), through the colour-matching step,
// which keeps the value and writes "Pending MatchColor(), Quickdraw\r\n" to the debugger once.
uint32_t ColorValueOf(const RGBColor& rgb);
// Each byte back as byte x 256 (0xFF gives 0xFF00).
RGBColor RGBOfColorValue(uint32_t value);
// The colour cube of c levels (18 grays after it when c is 6), seed c + 800; null as GetCTable.
// With the system colours: 256 entries, the cube from entry 10, the first ten static colours at 0
// to 9 and the last ten from 255 down to 246 (null when the cube does not fit between them).
CTabHandle MakeColorCube(int32_t levels, bool withSystemColours = false);
// The 20 static colours of the system palette (first ten, last ten; red, green, blue, flags), kept
// by the main device for the cube with system colours and the 8-bit display palette.
void SaveStaticColours(const uint8_t colours[20][4]);
const uint8_t (*StaticColours())[4];
// The seed counter's value (what GetCTSeed answered last; 1 at first), which ports compare with
// their own seed to know when their Win32 colours must be recomputed.
int32_t CurrentColorSeed();
// Tests only: the seed counter starts again at 1 and the matching step's text is written again.
void ResetColorStateForTesting();

} // namespace elvast::toolbox
