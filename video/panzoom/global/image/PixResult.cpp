// Row lengths by format and the size check of the pixel routines.
#include "video/panzoom/global/image/PixResult.h"

#include "video/panzoom/global/image/FxsBuffer.h"

namespace morvith {

int64_t RowBytes(uint32_t format, int64_t width) {
    switch (format) {
    case FxsFormatYUY2:
        return (width + 1) / 2 * 4;
    case FxsFormatRGBQ:
    case FxsFormat32:
        return width * 4;
    case FxsFormatRGB24:
        return width * 3;
    case FxsFormat8:
        return width;
    default:
        return 0;
    }
}

int64_t CopyRowBytes(const FXSBuffer& buffer) {
    if (buffer.format == FxsFormatYUY2) return RowBytes(FxsFormatYUY2, buffer.width);
    const uint32_t bits = buffer.bitsPerPixel != 0 ? buffer.bitsPerPixel : FormatBits(buffer.format);
    return int64_t{buffer.width} * ((bits + 7) / 8);
}

bool RowsFit(const FXSBuffer& buffer) {
    if (buffer.width <= 0 || buffer.height <= 0) return false;
    const int64_t stride = buffer.stride < 0 ? -int64_t{buffer.stride} : int64_t{buffer.stride};
    return RowBytes(buffer.format, buffer.width) <= stride && CopyRowBytes(buffer) <= stride;
}

} // namespace morvith
