// The text fields of the current port and the font they select into its dc: setting them, selecting
// and giving back the port's font, and the font information record. Main thread only.
#pragma once

#include "foundation/toolbox/Ports.h"

// Ascent, descent, widest character, leading (i16 each) and the character set: 9 bytes, packed.
#pragma pack(push, 1)
struct FontInfo {
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
    uint8_t charSet;
};
#pragma pack(pop)
static_assert(sizeof(FontInfo) == 9, "packed");

// Store the value in the current port; the font is selected again only after a change.
ELVAST_C void TextFont(int16_t font);
ELVAST_C void TextFace(int16_t face);
ELVAST_C void TextSize(int16_t size);
// Also the dc's background mode: transparent for mode 1, opaque otherwise.
ELVAST_C void TextMode(int16_t mode);
// Selects the port's font into its dc (the scratch dc when it has none) when a text field changed
// since the last selection; 0 or the Font Manager's code.
ELVAST_C int32_t EMUL_SelectFont(GrafPtr port);
// Gives the dc back the font the port's font displaced; 1 when there was none. The next drawing
// selects the font again.
ELVAST_C int32_t EMUL_UnselectFont(GrafPtr port);
// With the port's font selected: the dc's text metrics, the leading raised by string constant 6's
// number. All 9 bytes 0 when the metrics cannot be read.
ELVAST_C void GetFontInfo(FontInfo* info);
