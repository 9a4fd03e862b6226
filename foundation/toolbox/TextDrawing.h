// The text fields of the current port and the font they select into its dc: setting them, selecting
// and giving back the port's font, the font information record, and drawing and measuring text in
// it. Text is bytes of the font's character set (double-byte characters as lead and trail byte).
// Main thread only.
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

typedef int32_t Fixed; // 16.16

// The port font's metrics in 16.16 and the library's width table.
struct FMetricRec {
    Fixed ascent;
    Fixed descent;
    Fixed leading;
    Fixed widMax;
    Handle wTabHandle;
};

// The character widths of a font, 16.16, with its description fields (natural alignment).
struct WidthTable {
    Fixed tabData[256];
    Handle tabFont;
    int32_t sExtra;
    int32_t style;
    int16_t fID;
    int16_t fSize;
    int16_t face;
    int16_t device;
    Point inNumer;
    Point inDenom;
    int16_t aFID;
    Handle fHand;
    Boolean usedFam;
    uint8_t aFace;
    int16_t vOutput;
    int16_t hOutput;
    int16_t vFactor;
    int16_t hFactor;
    int16_t aSize;
    int16_t tabSize;
};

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

// Widths are the dc's text extent of the bytes plus the font's overhang, measured in the port's dc (the
// scratch dc when it has none; 0 when there is none either). A negative count measures nothing.
ELVAST_C int16_t TextWidth(const void* text, int16_t first, int16_t count);
// A vertical font's (face name beginning with "@") horizontal extent of the bytes plus overhang;
// otherwise count times the font's ascent plus descent.
ELVAST_C int16_t TextWidthVertical(const void* text, int16_t first, int16_t count);
// The width of a length-prefixed string.
ELVAST_C int16_t StringWidth(const uint8_t* text);
// The width of one single-byte character (the low byte).
ELVAST_C int16_t CharWidth(int16_t character);

// Draws count bytes from text + first at the pen on the baseline, in lines split at carriage returns
// and line feeds (never at the trail byte of a double-byte character; a zero byte ends its line's
// text); each further line one line height (ascent, descent and leading) lower. The pen h then
// advances by the last line's width plus the overhang. Counts of 32766 and 32767 draw 32765 bytes; a
// negative count draws nothing. On a basic port whose bits have a bitmap, the bits are copied into the
// bitmap for the drawing and back afterwards.
ELVAST_C void MacDrawText(const void* text, int16_t first, int16_t count);
// One character at the pen: codes from 0x100 to 0xFEFF are double-byte characters (high byte first),
// any other the low byte. The pen advances by the width plus the overhang. A font error becomes the
// QuickDraw error and nothing is drawn.
ELVAST_C void DrawChar(int32_t character);
// A length-prefixed string: MacDrawText in every text mode but 2. In mode 2 the string is drawn into a
// 200 x 20 1-bit world (baseline 20 - descent, beyond that cut), which is inverted and XORed onto the
// port with its baseline at the pen; the pen does not move.
ELVAST_C void DrawString(const uint8_t* text);
// A zero-terminated text (length is not used) on one line: the pen goes to the box's top plus the
// ascent and, by justification, to the right edge less the width (-1), the left edge (0) or the middle
// (1; other values keep the pen h); after drawing it moves back by the width plus overhang. No wrapping.
ELVAST_C void TextBox(const void* text, int32_t length, const Rect* box, int16_t justification);

// With the port's font selected (then unselected again): ascent, descent, widest character and leading
// (raised by string constant 6's number) in 16.16, and the one width table of the library (made on
// first use) holding the dc's widths of the bytes 0 to 255 in 16.16, its description fields 0 but
// vOutput, hOutput, vFactor and hFactor (1) and tabSize (256). All 0 and no table without a port or a
// dc whose metrics can be read; the table stays null when it cannot be allocated.
ELVAST_C void FontMetrics(FMetricRec* metrics);

namespace elvast::toolbox {

// The basic-port bracket: for the life of the object, a basic port's bits are copied into its bitmap,
// which is selected into its dc with the window origin at the port rectangle's top-left; then
// everything is put back and the bits copied out again. Colour ports, and basic ports without a dc,
// bitmap or bits, are left alone.
class BasicPortBracket {
public:
    explicit BasicPortBracket(GrafPort& port);
    ~BasicPortBracket();
    BasicPortBracket(const BasicPortBracket&) = delete;
    BasicPortBracket& operator=(const BasicPortBracket&) = delete;

private:
    GrafPort& port_;
    bool active_ = false;
    uint32_t bytes_ = 0;
    gdi::HGDIOBJ displaced_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
};

// Graphics shut-down: the shared 1-bit world of exclusive-or text and the width table are disposed.
void DisposeTextWorld();

} // namespace elvast::toolbox
