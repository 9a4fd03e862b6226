// Glyphs turned for vertical writing: which characters of a vertical line are turned by 90 degrees,
// the character classes that decide it, the metrics and placement of a turned glyph and the turn of its
// outline points. Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>

#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/GlyphOutlines.h"

namespace tirrel {

// Class bits: wide, narrow; the category sits in bits 8 to 11, the subcategory in bits 0 to 3.
inline constexpr uint16_t kClassWide = 0x1000, kClassNarrow = 0x2000;

// The 16-bit class of a UTF-16 unit; 0 for units above 0xFFFF and for unassigned ones.
uint16_t CharClass(uint32_t code);
bool IsVerticalFriendly(uint32_t code);
bool IsFullWidthSymbol(uint32_t code);
// writingScript 1 is Japanese; check is 1 wherever the handler asks.
bool IsRotatedInVertical(uint32_t code, uint32_t writingScript, bool check);

struct PointD {
    double x = 0, y = 0;
};
// Turns (x, y) about (cx, cy) by angle degrees.
PointD RotateAboutCentre(double x, double y, double cx, double cy, double angle);

// The placement of a turned glyph, as (a, b) in font units, from the lengths W and H; (0, 0) for
// codes the table does not list.
PointD VerticalPlacement(uint32_t code, int32_t width, int32_t height);

// What the font library reports of a glyph: advance (ax, ay) and box (b0 to b3: left, top, right, bottom
// with y growing downwards) in 16.16 em units, the vertical bearing e1 and vertical advance e2 in font
// units.
struct RawGlyphMetrics {
    int32_t ax = 0, ay = 0, b0 = 0, b1 = 0, b2 = 0, b3 = 0, e1 = 0, e2 = 0;
};

// The metrics of a turned glyph in font units. fixedDash: the face's technology reads and is not 1 and
// the code is U+30FC or U+2015, which get the fixed metrics 1500 and 1501.
GlyphMetrics TurnedGlyphMetrics(const RawGlyphMetrics& raw, int32_t unitsPerEm, bool fixedDash);
// The centre a turned outline is turned about, from the face's em box (x0, y0, x1, y1 in 16.16 em).
PointD TurnCentre(const int32_t emBox[4], int32_t unitsPerEm);
// The displacement (tx, ty) of a turned outline whose points, turned about the centre without
// displacement, span minY to maxY.
PointD TurnDisplacement(uint32_t code, const int32_t emBox[4], int32_t unitsPerEm, double minY, double maxY);
// An outline point (16.16 em units, y up) turned about the centre and displaced, as a 16.16 font-unit
// point with y downwards.
OutlinePoint VerticalPoint(int32_t x, int32_t y, int32_t unitsPerEm, PointD centre, PointD displacement);

} // namespace tirrel
