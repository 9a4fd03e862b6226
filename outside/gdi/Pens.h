// Pens and lines of the GDI stand-in: solid pens selected into a memory dc, the line mix mode, and
// straight lines drawn onto the dc's bitmap.
#pragma once

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdi/Raster.h"

#include <cstdint>

namespace gdi {

struct PenObject;
// A pen.
using HPEN = PenObject*;

// Pen styles: solid pens are drawn; null pens draw nothing.
inline constexpr int32_t kPsSolid = 0;
inline constexpr int32_t kPsNull = 5;

// Line mix modes (how the pen's pixel value meets the target's).
inline constexpr int32_t kR2Black = 1;
inline constexpr int32_t kR2NotCopyPen = 4;
inline constexpr int32_t kR2Not = 6;
inline constexpr int32_t kR2XorPen = 7;
inline constexpr int32_t kR2NotMaskPen = 8;
inline constexpr int32_t kR2NotXorPen = 10;
inline constexpr int32_t kR2CopyPen = 13;
inline constexpr int32_t kR2MergePen = 15;
inline constexpr int32_t kR2White = 16;

// A colour as GDI takes it: 0x00BBGGRR.
constexpr uint32_t MakeColourRef(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// Lines are drawn on the bitmap selected into the dc, in device coordinates (y down). The pen's
// colour becomes a pixel value of the bitmap's layout (the nearest colour-table entry for indexed
// layouts); each pixel of a line is combined once by the mix mode: copy, XOR with the target's
// value (two identical XOR lines restore the pixels), inverted target, black or white. A pen of
// width 1 or less draws a one-pixel line by steps along its longer axis and leaves out the end
// point; a wider pen covers the pixel centres within half its width of the line (round ends).
// Bit-field layouts are not drawn on. Pixels outside the dc's clip region (SelectClipRgn) are left
// alone. A dc starts with a black one-pixel pen, the copy mode and
// the position (0, 0). Bad handles fail with the last error kErrorInvalidHandle. Like the other
// objects, pens belong to the process; one thread at a time per dc.

// A new pen; null with kErrorInvalidParameter for a style other than kPsSolid or kPsNull or a negative
// width.
HPEN CreatePen(int32_t style, int32_t width, uint32_t colour);
// A geometric pen (style kPsGeometric with kPsSolid; end-cap and join bits are kept, not used) of the
// width, drawing with the brush: a solid brush's colour, or a pattern brush's rows repeated from the
// device origin (0 bits in the dc's text colour, 1 bits in its background colour). Null with
// kErrorInvalidParameter for another style, a negative width, a null brush or style entries
// (count must be 0), and kErrorInvalidHandle for a bad pattern brush.
inline constexpr uint32_t kPsGeometric = 0x00010000;
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LogBrush* brush, uint32_t count,
                  const uint32_t* styles);
// Selects a pen into a dc and answers the pen selected before (null for the dc's initial pen,
// and on failure).
HPEN SelectObject(HDC dc, HPEN pen);
// Deletes a pen; false while it is selected into a dc or for a bad handle.
bool DeleteObject(HPEN pen);
// Sets the dc's mix mode and answers the previous one; 0 on failure (a bad dc or a mode outside
// 1 to 16).
int32_t SetROP2(HDC dc, int32_t mode);
int32_t GetROP2(HDC dc);
// Moves the dc's position; `previous` (may be null) receives the old one.
bool MoveToEx(HDC dc, int32_t x, int32_t y, Point* previous);
// Draws a line from the dc's position to (x, y) and moves the position there.
bool LineTo(HDC dc, int32_t x, int32_t y);
// Draws lines through the points in turn (each as LineTo draws it); the dc's position is left where
// it was. False for a bad dc, fewer than 2 points or null points.
bool Polyline(HDC dc, const Point* points, int32_t count);
// Shapes with the dc's selected brush inside and its pen around (logical coordinates): the pixels
// whose centres lie inside the ellipse of the rectangle, or inside the rectangle with corners
// rounded by quarter ellipses of width x height (CreateRoundRectRgn's shapes); the outline is the
// band of the pen's width inside the edge (none for a null pen or width 0; a width below 1 counts
// as 1), in the pen's colour (a pattern pen's first colour). Brush and outline are combined with
// the target by the dc's mix mode. False for a bad dc.
bool Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The rectangle (right and bottom outside) in the same way: a 1-pixel pen draws the outermost ring.
bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
               int32_t height);

} // namespace gdi
