// Copying and drawing: the clipping of block transfers, the row walk of field interpolation and the
// stepping of lines. Positions are worked out in 64 bits so that no caller's coordinate can wrap.
#include "video/bitmap/Drawing.h"

#include <algorithm>
#include <cstring>

#include "video/bitmap/Image.h"

namespace zephrel {

namespace {

// Bytes of an image's rows as far as its record describes them; 0 for a negative size.
int64_t ImageBytes(const bmp_image* image) {
    return image->stride > 0 && image->height > 0 ? int64_t(image->stride) * image->height : 0;
}

uint8_t* RowAddress(const bmp_image* image, int64_t row) {
    // The narrowing loses nothing, since callers pass rows already limited to the image's int32_t
    // height.
    return PixelAddress(image, 0, int32_t(row));
}

} // namespace

// Without flags bit 1 both images are taken as single runs of bytes and the shorter run is copied,
// so rows correspond only when the strides are equal. With bit 1 every second row is copied on its
// own, whatever the two strides.
void CopyImage(bmp_image* destination, const bmp_image* source, int32_t flags) {
    if ((flags & 2) == 0) {
        const int64_t bytes = std::min(ImageBytes(source), ImageBytes(destination));
        if (bytes > 0 && destination->pixels != source->pixels)
            std::memmove(destination->pixels, source->pixels, size_t(bytes));
        return;
    }
    const int32_t rowBytes = std::min(destination->stride, source->stride);
    if (rowBytes <= 0) return;
    const int32_t rows = std::min(destination->height, source->height);
    // Bit 0 gives the first row: with 5 common rows, flags 3 copies rows 1 and 3, flags 2 copies
    // rows 0, 2 and 4.
    for (int32_t row = flags & 1; row < rows; row += 2)
        std::memmove(RowAddress(destination, row), RowAddress(source, row), size_t(rowBytes));
}

// Clips the block to the source, then to the destination, moving the opposite corner along with
// each cut so that pixels keep their pairing. Bytes are copied without format conversion.
void BlockTransfer(bmp_image* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                   const bmp_image* source, int32_t sourceX, int32_t sourceY, int32_t flags) {
    int64_t dx = x, dy = y, w = width, h = height, sx = sourceX, sy = sourceY;
    // Against the source first.
    if (sx >= source->width || sy >= source->height || sx + w <= 0 || sy + h <= 0) return;
    // sx is cleared last because the other two adjustments need its negative value: sx -3, w 10,
    // dx 5 become sx 0, w 7, dx 8.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    w = std::min(w, source->width - sx);
    h = std::min(h, source->height - sy);
    // Then against the destination, with what is left.
    if (dx >= destination->width || dy >= destination->height || dx + w <= 0 || dy + h <= 0) return;
    // A cut on the left of the destination skips as many source pixels: dx -2, w 7, sx 0 become dx
    // 0, w 5, sx 2.
    if (dx < 0) w += dx, sx -= dx, dx = 0;
    if (dy < 0) h += dy, sy -= dy, dy = 0;
    w = std::min(w, destination->width - dx);
    h = std::min(h, destination->height - dy);
    int64_t rowStep = 1;
    int64_t rows = h;
    if ((flags & 2) != 0) {
        rowStep = 2;
        // The field is that of the destination rows, so parity is tested after clipping. With dy
        // 3, h 5 and flags 2, dy becomes 4 and h 4, giving two rows, 4 and 6.
        if ((dy & 1) != (flags & 1)) ++dy, ++sy, --h;
        rows = (h + 1) / 2;
    }
    // Also catches a zero or negative width or height from the caller, which the overlap tests can
    // let through.
    if (w < 1 || rows < 1) return;
    const size_t bytes = size_t(w * destination->bytes_per_pixel);
    // Neither image may be read or written past its own rows: a source with fewer bytes per pixel
    // than the destination gets only what its row holds.
    const int64_t sourceRowEnd = int64_t(source->width) * source->bytes_per_pixel;
    const int64_t sourceStart = sx * source->bytes_per_pixel;
    // Eight pixels wanted from column 2 of a 10-pixel, one-byte source for a four-byte destination
    // ask for 32 bytes, but 8 are copied.
    const size_t readable =
        size_t(std::max<int64_t>(0, std::min<int64_t>(int64_t(bytes), sourceRowEnd - sourceStart)));
    for (int64_t i = 0; i < rows; ++i) {
        uint8_t* to = RowAddress(destination, dy + i * rowStep) + dx * destination->bytes_per_pixel;
        const uint8_t* from = RowAddress(source, sy + i * rowStep) + sourceStart;
        std::memmove(to, from, readable);
    }
}

// Keeps the rows of parity flags & 1 and rebuilds the others from their kept neighbours. It also
// works in place, as kept rows are only ever overwritten with their own content.
void InterpolateField(bmp_image* destination, const bmp_image* source, int32_t flags) {
    const int32_t kept = flags & 1;
    const int32_t rows = destination->height;
    const int32_t length = destination->stride;
    if (rows <= kept || length <= 0) return;
    if (source->stride < length || source->height < rows) return;
    const auto sourceRow = [&](int32_t row) { return source->pixels + int64_t(row) * length; };
    const auto destinationRow = [&](int32_t row) { return destination->pixels + int64_t(row) * length; };
    // Row 0 has no kept row above it, so it repeats row 1.
    if (kept == 1) std::memmove(destinationRow(0), sourceRow(1), size_t(length));
    std::memmove(destinationRow(kept), sourceRow(kept), size_t(length));
    int32_t k = kept;
    for (; k + 2 < rows; k += 2) {
        const uint8_t* above = sourceRow(k);
        const uint8_t* below = sourceRow(k + 2);
        uint8_t* between = destinationRow(k + 1);
        // The average rounds halves up: 10 and 13 give 12.
        for (int32_t i = 0; i < length; ++i) between[i] = uint8_t((above[i] + below[i] + 1) >> 1);
        std::memmove(destinationRow(k + 2), below, size_t(length));
    }
    // A last row with no kept row below repeats the one above: with 6 rows and kept 0, the loop
    // ends at k 4 and row 5 copies row 4.
    if (k + 1 < rows) std::memmove(destinationRow(k + 1), sourceRow(k), size_t(length));
}

// right and bottom are exclusive. mode is compared whole, unlike in DrawLine, and a format and
// mode pair not handled below draws nothing.
void DrawRect(bmp_image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
              int32_t mode) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image->width);
    bottom = std::min(bottom, image->height);
    // Subtracted in 64 bits because a far negative right or bottom remains negative after the
    // clipping above.
    if (int64_t(right) - left < 1 || int64_t(bottom) - top < 1) return;
    const uint8_t low = uint8_t(colour);
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* row = PixelAddress(image, left, y);
        const int32_t count = right - left;
        switch (image->format) {
        case kFormatPalette8:
            if (mode == kRasterAnd)
                for (int32_t i = 0; i < count; ++i) row[i] &= low;
            else if (mode == kRasterOr)
                for (int32_t i = 0; i < count; ++i) row[i] |= low;
            else
                return;
            break;
        case kFormatRgbq:
            if (mode != 0) return;
            // Lowest byte first, the fourth included: 0x00112233 is stored as 33 22 11 00.
            for (int32_t i = 0; i < count; ++i)
                for (int b = 0; b < 4; ++b) row[4 * i + b] = uint8_t(colour >> (8 * b));
            break;
        case kFormatWeight16:
            if (mode != 0) return;
            for (int32_t i = 0; i < count; ++i) row[2 * i] = low, row[2 * i + 1] = uint8_t(colour >> 8);
            break;
        default:
            return;
        }
    }
}

// Steps from the first point towards the second and leaves the second unplotted, so a line of zero
// length draws nothing and joined segments do not apply OR, AND or XOR twice at the joint.
void DrawLine(bmp_image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
              int32_t mode) {
    if (image->format != kFormatPalette8) return;
    const int32_t rop = mode & 0x70;
    if (rop > kRasterXor) return;
    const uint8_t value = uint8_t(colour);
    int64_t x = x0, y = y0;
    const auto plot = [&] {
        // Clipping is done per pixel while the walk itself runs unclipped, so the visible part of
        // a line keeps the slope of the whole.
        if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
        uint8_t& pixel = *PixelAddress(image, int32_t(x), int32_t(y));
        switch (rop) {
        case kRasterStore:
            pixel = value;
            break;
        case kRasterOr:
            pixel |= value;
            break;
        case kRasterAnd:
            pixel &= value;
            break;
        default:
            pixel ^= value;
            break;
        }
    };
    const int64_t dx = x1 >= x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
    const int64_t dy = y1 >= y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
    const int64_t stepX = x1 >= x0 ? 1 : -1;
    const int64_t stepY = y1 >= y0 ? 1 : -1;
    // Major axis, minor axis, and the error term that moves along the minor one.
    const bool alongX = dx >= dy;
    const int64_t major = alongX ? dx : dy;
    const int64_t minor = alongX ? dy : dx;
    // From (0,0) to (5,2) error starts at 2 and the plotted points are (0,0), (1,1), (2,1), (3,1)
    // and (4,2).
    int64_t error = major / 2;
    for (int64_t i = 0; i < major; ++i) {
        plot();
        error -= minor;
        if (alongX)
            x += stepX;
        else
            y += stepY;
        // Adding major back after each minor step carries the remainder on, which spreads the
        // minor steps evenly along the line.
        if (error <= 0) {
            if (alongX)
                y += stepY;
            else
                x += stepX;
            error += major;
        }
    }
}

} // namespace zephrel
