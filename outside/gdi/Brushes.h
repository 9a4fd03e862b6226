// Brushes of the GDI stand-in: solid, null and 8 x 8 pattern brushes, the brush each dc has
// selected, and region fills, frames and inversions with them.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Regions.h"

#include <cstdint>

namespace gdi {

struct BrushObject;
// A brush; brushes belong to the process, one thread at a time per dc.
using HBRUSH = BrushObject*;

// Brush styles of LogBrush.
inline constexpr uint32_t kBsSolid = 0;
inline constexpr uint32_t kBsNull = 1;
inline constexpr uint32_t kBsPattern = 3;

// What CreateBrushIndirect takes: a style, a colour (0x00BBGGRR; solid brushes), and for pattern
// brushes the bitmap whose top-left 8 x 8 pixels are copied when the brush is made.
struct LogBrush {
    uint32_t style = kBsSolid;
    uint32_t colour = 0;
    HBITMAP pattern = nullptr;
};

// A new brush; null with kErrorInvalidParameter for another style or a pattern brush without a
// bitmap (kErrorInvalidHandle for a bad one), and with kErrorNotEnoughMemory when
// FailNextCreationsForTesting says so.
HBRUSH CreateBrushIndirect(const LogBrush* brush);
HBRUSH CreateSolidBrush(uint32_t colour);
// A pattern brush of the bitmap's top-left 8 x 8 pixels (CreateBrushIndirect with kBsPattern).
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// The stock white brush every dc starts with, and the stock null brush; deleting either succeeds and
// does nothing.
HBRUSH GetStockWhiteBrush();
HBRUSH GetStockNullBrush();
// The stock brushes by their stock-object index: white, light grey (0xC0C0C0), grey (0x808080), dark
// grey (0x404040), black and null; deleting one succeeds and does nothing. Null for another index.
inline constexpr int32_t kWhiteBrush = 0;
inline constexpr int32_t kLtGrayBrush = 1;
inline constexpr int32_t kGrayBrush = 2;
inline constexpr int32_t kDkGrayBrush = 3;
inline constexpr int32_t kBlackBrush = 4;
inline constexpr int32_t kNullBrush = 5;
HBRUSH GetStockBrush(int32_t index);
// Selects a brush into a dc (a brush may be selected into several) and answers the one before;
// null for a bad dc or brush.
HBRUSH SelectObject(HDC dc, HBRUSH brush);
// Deletes a brush; false for a bad handle or while a live dc has it selected.
bool DeleteObject(HBRUSH brush);

// Region painting on the bitmap selected into the dc. The region is in logical coordinates (moved by
// the window origin) and cut to the dc's clip region and the bitmap. Solid brushes paint their
// colour; pattern brushes repeat their 8 x 8 rows from the device origin, 0 bits in the dc's text
// colour and 1 bits in its background colour; null brushes paint nothing. Colours become pixel
// values as lines do (the nearest table entry for indexed layouts); bit-field layouts are not drawn
// on. False for a bad dc, region or brush.
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
// Paints the band of the region within width pixels of its left and right edges and height pixels of
// its top and bottom edges (inside the region).
bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int32_t width, int32_t height);
// Combines the dc's selected brush with the rectangle's pixels (logical coordinates, cut to the clip
// and the bitmap) by a ternary raster operation whose source is all zeros: kPatCopy paints the
// brush, kPatInvert XORs it in, kDstInvert inverts; the pattern repeats from the device origin as in
// FillRgn, and the operation works on the colour bits of pixel values. A null brush paints nothing.
// False for a bad dc.
bool PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);
// Moves the pixels of scroll (logical coordinates; null: the whole bitmap) cut to clip (null: no cut)
// and the dc's clip by (dx, dy); the area of the cut rectangle that no moved pixel covers is left as
// it was and goes into update (a region, may be null) and updateRect (may be null). False for a bad
// dc.
bool ScrollDC(HDC dc, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip, HRGN update,
              Rect* updateRect);
// Inverts every colour bit of the region's pixels.
bool InvertRgn(HDC dc, HRGN region);

// What a brush holds, for tests: its style, colour and the 8 pattern rows (most significant bit
// leftmost; 1 bits white). False for a bad handle.
struct BrushDescription {
    uint32_t style = 0;
    uint32_t colour = 0;
    uint8_t rows[8] = {};
};
bool DescribeBrush(HBRUSH brush, BrushDescription* description);
// The brush selected into the dc (the stock white brush at first); null for a bad dc.
HBRUSH SelectedBrush(HDC dc);

} // namespace gdi
