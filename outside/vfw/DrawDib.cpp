// DrawDib over StretchDIBits.
#include "outside/vfw/DrawDib.h"

#include <new>

namespace vfw {

// Draws a DIB by handing it to StretchDIBits as a plain source copy with RGB colours. The session
// is a heap object the caller owns from DrawDibOpen until DrawDibClose, and drawing requires one.
struct DrawDibSession {
    int32_t draws = 0;
};

HDRAWDIB DrawDibOpen() {
    // The nothrow form turns a failed allocation into a null handle instead of an exception.
    return new (std::nothrow) DrawDibSession;
}

bool DrawDibClose(HDRAWDIB drawDib) {
    if (drawDib == nullptr) return false;
    delete drawDib;
    return true;
}

bool DrawDibDraw(HDRAWDIB drawDib, gdi::HDC dc, int32_t xDst, int32_t yDst, int32_t dstWidth,
                 int32_t dstHeight, const gdi::BitmapInfoHeader* header, const void* bits, int32_t xSrc,
                 int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t /*flags*/) {
    if (drawDib == nullptr || header == nullptr || bits == nullptr) return false;
    // Each axis is resolved separately: widths of -1 and 320 for target and source draw 320 wide,
    // even when the height is stretched.
    if (dstWidth == -1) dstWidth = srcWidth;
    if (dstHeight == -1) dstHeight = srcHeight;
    ++drawDib->draws;
    return gdi::StretchDIBits(dc, xDst, yDst, dstWidth, dstHeight, xSrc, ySrc, srcWidth, srcHeight, bits,
                              header, gdi::kDibRgbColors, gdi::kSrcCopy) != 0;
}

} // namespace vfw
