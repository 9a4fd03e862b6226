// DIB headers read into the raster's terms: layout, masks, colour table, row stride and image size.
#include "outside/gdi/DibFormat.h"

#include <cstddef>
#include <cstring>

namespace gdi::detail {
namespace {

// Reads a DIB header into a DibFormat and presents the DIB's bits as a PixelImage. ReadDibFormat
// picks fields from fixed byte offsets, lets LayoutFor settle the pixel layout, and then works out
// stride, image size and colour table; DibImage builds its view from that result. Fields are
// copied out bytewise, so the header needs no alignment. No length is passed in, so the caller's
// block must hold the header, masks and colour table in full.
template <typename T> T Field(const uint8_t* base, size_t offset) {
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

PixelLayout LayoutFor(uint16_t bitCount, uint32_t compression, const uint32_t masks[3]) {
    if (compression == kBiRgb) {
        switch (bitCount) {
        case 1:
            return PixelLayout::Index1;
        case 4:
            return PixelLayout::Index4;
        case 8:
            return PixelLayout::Index8;
        case 16:
            return PixelLayout::Rgb555;
        case 24:
            return PixelLayout::Bgr24;
        case 32:
            return PixelLayout::Bgra32;
        default:
            return PixelLayout::None;
        }
    }
    if (compression != kBiBitFields) return PixelLayout::None;
    if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0) return PixelLayout::None;
    if (bitCount == 16) {
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) return PixelLayout::Rgb555;
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) return PixelLayout::Rgb565;
        return PixelLayout::Masks16;
    }
    // Masks of 32-bit pixels are not compared with known sets as the 16-bit ones are, so they give
    // Masks32 whatever their values.
    if (bitCount == 32) return PixelLayout::Masks32;
    return PixelLayout::None;
}

} // namespace

bool ReadDibFormat(const void* info, DibFormat& out) {
    out = DibFormat();
    if (!info) return false;
    const auto* base = static_cast<const uint8_t*>(info);
    const uint32_t size = Field<uint32_t>(base, 0);
    int64_t width = 0, height = 0;
    if (size == sizeof(BitmapCoreHeader)) {
        out.core = true;
        width = Field<uint16_t>(base, 4);
        height = Field<uint16_t>(base, 6);
        out.bitCount = Field<uint16_t>(base, 10);
        out.compression = kBiRgb;
        out.headerSize = size;
    } else if (size >= sizeof(BitmapInfoHeader) && size <= 4096) {
        width = Field<int32_t>(base, 4);
        height = Field<int32_t>(base, 8);
        out.bitCount = Field<uint16_t>(base, 14);
        out.compression = Field<uint32_t>(base, 16);
        out.headerSize = size;
        if (out.compression == kBiBitFields) {
            // The masks are at offset 40 either way: inside a longer header, or right behind a
            // 40-byte one, where they make headerSize 52.
            for (int i = 0; i < 3; ++i) out.masks[i] = Field<uint32_t>(base, 40 + 4 * size_t(i));
            if (size == sizeof(BitmapInfoHeader)) out.headerSize = size + 12;
        }
    } else {
        return false;
    }
    // A height of INT32_MIN is refused because its negation, which DibImage needs for the row
    // count, does not fit int32_t.
    if (width <= 0 || width > INT32_MAX || height == 0 || height < -INT32_MAX) return false;
    switch (out.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    out.layout = LayoutFor(out.bitCount, out.compression, out.masks);
    if (out.layout == PixelLayout::None) return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 3 is 18, and
    // clearing the low two bits gives 16.
    const int64_t stride = ((width * out.bitCount + 31) >> 3) & ~int64_t(3);
    const uint64_t image = uint64_t(stride) * uint64_t(height < 0 ? -height : height);
    if (stride > INT32_MAX || image > kMaxImageBytes) return false;
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.stride = int32_t(stride);
    out.imageBytes = image;

    const uint32_t fullTable = out.bitCount <= 8 ? (1u << out.bitCount) : 0;
    const uint32_t clrUsed = out.core ? 0 : Field<uint32_t>(base, 32);
    out.tableEntries = clrUsed != 0 ? clrUsed : fullTable;
    if (fullTable != 0) {
        // tableEntries keeps the header's count, while the colours read are cut to what a pixel
        // can index: 300 entries at 8 bits are read as 256.
        const uint32_t entries = out.tableEntries < fullTable ? out.tableEntries : fullTable;
        out.colours.resize(entries);
        const uint8_t* table = base + out.headerSize;
        for (uint32_t i = 0; i < entries; ++i) {
            if (out.core) {
                out.colours[i].blue = table[3 * i];
                out.colours[i].green = table[3 * i + 1];
                out.colours[i].red = table[3 * i + 2];
            } else {
                std::memcpy(&out.colours[i], table + 4 * size_t(i), sizeof(RgbQuad));
            }
        }
    }
    return true;
}

PixelImage DibImage(const DibFormat& format, uint8_t* bits) {
    PixelImage image;
    if (!bits || format.layout == PixelLayout::None) return image;
    const int32_t rows = format.height < 0 ? -format.height : format.height;
    image.width = format.width;
    image.height = rows;
    image.layout = format.layout;
    // A positive height means the bottom row comes first in memory, so top is the last row and the
    // stride is negative: 3 rows of 16 bytes start at bits + 32 and step by -16.
    if (format.height > 0) {
        image.top = bits + ptrdiff_t(rows - 1) * format.stride;
        image.stride = -format.stride;
    } else {
        image.top = bits;
        image.stride = format.stride;
    }
    // The image borrows the table from format, so format must outlive it with its colours
    // unchanged.
    image.colours = format.colours.empty() ? nullptr : format.colours.data();
    image.colourCount = uint32_t(format.colours.size());
    for (int i = 0; i < 3; ++i) image.masks[i] = format.masks[i];
    return image;
}

} // namespace gdi::detail
