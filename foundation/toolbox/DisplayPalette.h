// The two calls that switch an 8-bit display between the emulation's palette and the system's static
// colours. Main thread only.
#pragma once

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Types.h"

#include "outside/gdi/Palettes.h"

// On an 8-bit display (gbits_per_pixel) realizes gcurrent_palette, or at first gworld_palette (which
// then becomes gcurrent_palette), on a display dc with the static colours freed; other depths do
// nothing. Answers gcurrent_palette as it was on entry.
ELVAST_C gdi::HPALETTE EMUL_AssertJMPalette();
// On an 8-bit display gives the system palette its static colours back; other depths do nothing.
ELVAST_C void EMUL_AssertSystemPalette();

namespace elvast::toolbox {

// A palette of the table's colours (a kind 2 table: at most 236 from entry (entries mod 236) / 2;
// another: its first min(wanted, entries)). On an 8-bit display with at most 236 colours: 256
// entries, the first ten static colours, the colours from 10, then gworld_palette's own entries from
// there on when it exists, else (253, 0, 0) up to 245 and the last ten static colours. Flags 0 for
// entry 0, PC_NOCOLLAPSE for the others. Null when it cannot be made.
gdi::HPALETTE PaletteFromTable(int32_t wanted, CTabHandle table);
// Graphics start-up's palette step: gworld_palette from the 8-entry cube at 4 bits, from the 6-level
// cube with the system colours at 8 bits (then asserted), else the stock palette (gcurrent_palette
// too); then the standard tables, unless an earlier start-up made them.
void StartDisplayPalette();
// The standard table new pixel maps of the depth get: above 8 bits the two-entry gray, 8 the 8-level
// cube, 4 the eight-colour cube, 2 the four-entry gray; null for 1 bit and before start-up.
CTabHandle StandardTableForDepth(int16_t depth);
// Graphics shut-down forgets and disposes the standard tables (start-up makes them anew).
void DisposeStandardTables();

} // namespace elvast::toolbox
