// The DrawDib functions of the Video for Windows stand-in: DIBs drawn, stretched, onto a device
// context through the GDI stand-in's StretchDIBits.
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace vfw {

struct DrawDibSession;
using HDRAWDIB = DrawDibSession*;

// A drawing session; null when memory is short.
HDRAWDIB DrawDibOpen();
// Ends the session; false for null.
bool DrawDibClose(HDRAWDIB drawDib);
// Draws the source part (xSrc, ySrc, srcWidth, srcHeight; rows counted from the DIB's first row in
// memory, as StretchDIBits counts them) of the DIB `bits` described by `header` into the target
// rectangle of the dc, stretching it. A width or height of -1 for the target means the source's. Flags
// are taken as 0 (draw now, no palette work). False for a null session, header or bits, or when
// StretchDIBits draws nothing.
bool DrawDibDraw(HDRAWDIB drawDib, gdi::HDC dc, int32_t xDst, int32_t yDst, int32_t dstWidth,
                 int32_t dstHeight, const gdi::BitmapInfoHeader* header, const void* bits, int32_t xSrc,
                 int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t flags);

} // namespace vfw
