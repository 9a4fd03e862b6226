// The current port's foreground and background colours (Toolbox RGB and the Win32 values applied to
// its dc), classic colour numbers and palette indexes, the operation colour, and the bevel colour
// table. Main thread only.
#pragma once

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Types.h"

// A colour specification: value, then the colour.
struct ColorSpec {
    int16_t value;
    RGBColor rgb;
};
static_assert(sizeof(ColorSpec) == 8);

// Store the colour in the current port with its Win32 value and make it the dc's text (fore) or
// background (back) colour. No current port or a null colour: nothing.
ELVAST_C void RGBForeColor(const RGBColor* colour);
ELVAST_C void RGBBackColor(const RGBColor* colour);
// The port's colour, which is also set on the dc again.
ELVAST_C void GetForeColor(RGBColor* colour);
ELVAST_C void GetBackColor(RGBColor* colour);
// Classic colour numbers: 30 white, 33 black, 69 yellow, 137 magenta, 205 red, 273 cyan, 341 green,
// 409 blue; another number leaves the colour as it is.
ELVAST_C void ForeColor(int32_t colour);
ELVAST_C void BackColor(int32_t colour);
// Palette indexes: 1 white, 2 gray (0x7FFF), 3 red, 4 yellow, 5 green, 6 light gray (0xDCDC); any
// other index black.
ELVAST_C void PmForeColor(int16_t index);
ELVAST_C void PmBackColor(int16_t index);
// Save: value 0 and the port's colour. Restore: only a specification of value 0 is applied.
ELVAST_C void SaveFore(ColorSpec* spec);
ELVAST_C void SaveBack(ColorSpec* spec);
ELVAST_C void RestoreFore(const ColorSpec* spec);
ELVAST_C void RestoreBack(const ColorSpec* spec);
// A colour port with graphics variables keeps the colour in their first 6 bytes (pen mode 32's).
ELVAST_C void OpColor(const RGBColor* colour);
// The colour of the screen pixel at (h, v) in screen coordinates, each byte x 256; colour is left
// alone when the pixel cannot be read (off the screen). _GetPixel: true when that pixel is not black
// (false when it cannot be read).
ELVAST_C void GetCPixel(int16_t h, int16_t v, RGBColor* colour);
ELVAST_C Boolean _GetPixel(int16_t h, int16_t v);
// Clear the QuickDraw error; nothing else.
ELVAST_C void SetEntries(int16_t start, int16_t count, const ColorSpec* entries);
ELVAST_C void MakeITable(CTabHandle table, Handle inverse, int16_t resolution);
// The system colour picker, owned by the front window's Win32 window, opened fully with any colour
// allowed and the in colour preselected (and put into the first empty slot of the 16 custom colours,
// which are kept between calls, when it is not among them). Non-zero when the user chose: out then
// holds the choice (each byte x 256); a cancel leaves out alone. where and prompt are not used.
ELVAST_C Boolean GetColor(Point where, const uint8_t* prompt, const RGBColor* in, RGBColor* out);
// The colour cube of 6 levels (234 entries) with its first 15 entries taken from the system's button
// colours, white and black; made once and kept (callers do not dispose it). Null without memory.
ELVAST_C CTabHandle GetBevelColorsFromSystem();

namespace elvast::toolbox {

// Graphics shut-down's disposal of the bevel table (its handle dies with the emulation heap).
void DisposeBevelColours();
// Tests only: the custom colours of the picker start empty again.
void ResetCustomColoursForTesting();

} // namespace elvast::toolbox
