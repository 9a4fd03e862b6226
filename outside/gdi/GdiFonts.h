// Fonts of the GDI stand-in: logical fonts matched through the shared font listing, selected into
// memory device contexts, with their face names and text metrics.
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

namespace gdi {

// The 60-byte logical font record, as it stands in memory. Stored or sent, it is packed field by field
// (PackLogFont); never overlay it on bytes.
struct LogFontA {
    int32_t height = 0; // < 0: pixels per em; > 0: cell height in pixels; 0: the default size
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0; // 0 to 1000; 0: regular
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {}; // zero-terminated; empty: the configuration's default face
};
inline constexpr size_t kLogFontSize = 60;
// Writes the record little-endian into 60 bytes.
void PackLogFont(const LogFontA& font, uint8_t* out);

// Text metrics of the font selected into a dc, in pixels.
struct TextMetricA {
    int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, aveCharWidth = 0,
            maxCharWidth = 0, weight = 0, overhang = 0, digitizedAspectX = 0, digitizedAspectY = 0;
    uint8_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0, italic = 0, underlined = 0,
            struckOut = 0, pitchAndFamily = 0, charSet = 0;
};

struct FontObject;
using HFONT = FontObject*;

// A font of the face the configuration matches to the record's face name, weight and italic byte (a
// name beginning with "@" asks for the vertical use of the face named after it, and the font's face
// name keeps the "@"; the stand-in still draws such text horizontally)
// (every field zero: the configuration's default face, regular, 16 pixels per em). Null with
// kErrorInvalidParameter for a null record or when nothing matches.
HFONT CreateFontIndirectA(const LogFontA* font);
// The font controls draw their text in (the stock object DEFAULT_GUI_FONT): the configuration's
// default face at 11 pixels per em; it cannot be deleted.
HFONT GetDefaultGuiFont();
// Selects a font into a memory dc and answers the one selected before (the stock font, which cannot be
// deleted, until another is selected); null with kErrorInvalidHandle for a bad handle.
HFONT SelectObject(HDC dc, HFONT font);
// Deletes a font; false for a bad handle or the stock font. A dc it is still selected into keeps using
// it until another is selected.
bool DeleteObject(HFONT font);
// Copies the face name of the dc's font (at most count - 1 bytes and a terminator) and answers the
// bytes copied without the terminator; 0 for a bad dc or a count below 1.
int32_t GetTextFaceA(HDC dc, int32_t count, char* name);
// The metrics of the dc's font; false for a bad dc or a null out. A bold font of a face that has no
// bold is drawn twice a pixel apart: its overhang is 1 (0 otherwise).
bool GetTextMetricsA(HDC dc, TextMetricA* metrics);

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Font families for EnumFontFamiliesExA: the record's face name and character set pick them, and the
// callback gets a record with the family's name and one of its sets, metrics holding only that set
// and the pitch, and the font type (kTrueTypeFontType for an outline face in a TrueType or OpenType
// file). A nonzero answer goes on.
inline constexpr uint8_t kDefaultCharSet = 1; // every set
inline constexpr uint32_t kTrueTypeFontType = 4;
using FontEnumProc = int32_t (*)(const LogFontA* font, const TextMetricA* metrics, uint32_t fontType,
                                 intptr_t data);
// Calls proc once per installed family (its preferred name, in the configuration's order; an empty
// face name in the filter: every family, else only that one) and character set (the ANSI set 0 of
// every family, then the double-byte sets of its languages: 128 "ja", 129 "ko", 134 "zh-cn", 136
// "zh-tw"; the filter's set, or kDefaultCharSet for all). Answers the last value proc gave (1 when it
// was never called); 0 with kErrorInvalidParameter for a bad dc, a null filter or a null proc.
int32_t EnumFontFamiliesExA(HDC dc, const LogFontA* filter, FontEnumProc proc, intptr_t data, uint32_t flags);

// The code page of a character set: 932, 936, 949 and 950 for the Shift-JIS, GB, Hangul and Big5
// sets (128, 134, 129, 136), 1252 for any other.
uint32_t CharSetCodePage(uint8_t charSet);

// Text is ANSI bytes read through the code page of the font's character set (932, 936, 949 and 950
// for the Shift-JIS, GB, Hangul and Big5 sets, 1252 for any other); a byte sequence the page cannot
// map, a lone lead byte at the end included, is measured and drawn as '?'.

// The width (whole-pixel advances of the characters, plus the overhang when there are any) and the
// height (the font's cell) of count bytes of text. False with kErrorInvalidHandle for a bad dc, with
// kErrorInvalidParameter for a null size, a negative count or a null text.
bool GetTextExtentPoint32A(HDC dc, const char* text, int32_t count, Size* size);
// The advances, without overhang, of the single bytes first to last (at most 255); a lead byte alone
// measures as '?'. False for a bad dc, a null array or a bad range.
bool GetCharWidthA(HDC dc, uint32_t first, uint32_t last, int32_t* widths);
// Draws text with its cell's left edge at x and its top (or baseline, by the dc's text alignment) at
// y, logical coordinates moved by the window origin, onto the dc's bitmap in the text colour; glyphs
// are rendered in one bit per pixel (no smoothing), clipped to the dc's clip region. In the opaque
// background mode the cell (width as GetTextExtentPoint32A) is first filled with the background
// colour. False for a bad dc or bad arguments.
bool TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t count);
// Options of ExtTextOutA.
inline constexpr uint32_t kEtoOpaque = 2;  // fill rect with the background colour first
inline constexpr uint32_t kEtoClipped = 4; // draw only inside rect
// TextOutA with a rectangle used by the options, and dx (may be null) giving the advance of every
// byte (a double-byte character moves by the advances of both its bytes).
bool ExtTextOutA(HDC dc, int32_t x, int32_t y, uint32_t options, const Rect* rect, const char* text,
                 int32_t count, const int32_t* dx);

} // namespace gdi
