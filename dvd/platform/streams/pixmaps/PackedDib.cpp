// Packed DIBs: header readers, row and size rules, the 40-byte header maker and the safety check.
#include "dvd/platform/streams/pixmaps/PackedDib.h"

#include "outside/gdi/Gdi.h"

#include <cstring>

namespace {

// Reads the header at the front of a packed DIB and works out from it where the colour table and
// pixels lie and how long they are. Fields are copied out bytewise, and the size field decides
// first which of the two header layouts applies, as they keep the same values at different
// offsets. The readers check nothing themselves, so a block of unknown origin has to go through
// the usability check before them. That check orders its own tests so that a header field is read
// only once the block is known to hold it.
template <typename T> T Field(const void* dib, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(dib) + offset, sizeof value);
    return value;
}

uint32_t SizeField(const void* dib) {
    return Field<uint32_t>(dib, 0);
}

bool IsCore(const void* dib) {
    return SizeField(dib) == sizeof(gdi::BitmapCoreHeader);
}

// Works in 64 bits so that width times bits cannot overflow. Five pixels of 24 bits need 15 bytes:
// (120 + 31) >> 3 is 18, and clearing the two low bits gives a row of 16.
int64_t RowBytes64(int64_t width, int64_t bits) {
    return ((width * bits + 31) >> 3) & ~int64_t(3);
}

} // namespace

int32_t DIBWidth(const void* dib) {
    if (IsCore(dib)) return Field<uint16_t>(dib, 4);
    return Field<int32_t>(dib, 4);
}

int32_t DIBHeight(const void* dib) {
    if (IsCore(dib)) return Field<uint16_t>(dib, 6);
    const int64_t height = Field<int32_t>(dib, 8);
    const int64_t magnitude = height < 0 ? -height : height;
    return magnitude > INT32_MAX ? INT32_MAX : int32_t(magnitude);
}

uint16_t DIBBitCount(const void* dib) {
    return IsCore(dib) ? Field<uint16_t>(dib, 10) : Field<uint16_t>(dib, 14);
}

uint32_t DIBRowBytes(const void* dib) {
    return uint32_t(RowBytes64(DIBWidth(dib), DIBBitCount(dib)));
}

uint32_t DIBHeaderSize(const void* dib) {
    const uint32_t size = SizeField(dib);
    if (size == sizeof(gdi::BitmapCoreHeader)) return size;
    // Larger headers hold their masks within their own size, so only the 40-byte one grows by 12.
    if (size == sizeof(gdi::BitmapInfoHeader))
        return Field<uint32_t>(dib, 16) == gdi::kBiBitFields ? size + 12 : size;
    return size;
}

uint32_t DIBColorsUsed(const void* dib) {
    return IsCore(dib) ? 0 : Field<uint32_t>(dib, 32);
}

uint32_t DIBPaletteEntries(const void* dib) {
    const uint32_t used = DIBColorsUsed(dib);
    if (used != 0) return used;
    const uint16_t bits = DIBBitCount(dib);
    // An 8-bit picture with colours-used 0 has the full 256 entries, or 1,024 bytes of table.
    return bits <= 15 ? (1u << bits) : 0;
}

uint32_t DIBPaletteBytes(const void* dib) {
    return DIBPaletteEntries(dib) * (IsCore(dib) ? 3u : 4u);
}

const uint8_t* DIBBits(const void* dib) {
    return static_cast<const uint8_t*>(dib) + DIBHeaderSize(dib) + DIBPaletteBytes(dib);
}

uint8_t* DIBBits(void* dib) {
    return static_cast<uint8_t*>(dib) + DIBHeaderSize(dib) + DIBPaletteBytes(dib);
}

uint32_t DIBImageBytes(const void* dib) {
    if (!IsCore(dib)) {
        const uint32_t field = Field<uint32_t>(dib, 20);
        if (field != 0) return field;
    }
    return uint32_t(uint64_t(DIBRowBytes(dib)) * uint64_t(DIBHeight(dib)));
}

uint32_t DIBStride(int32_t width, int32_t depth) {
    return uint32_t(RowBytes64(width, depth));
}

uint32_t DIBImageSize(int32_t width, int32_t height, int32_t depth) {
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    return uint32_t(uint64_t(RowBytes64(width, depth)) * uint64_t(rows));
}

void InitBitmapInfoHeader(gdi::BitmapInfoHeader* header, int32_t width, int32_t height, int32_t depth) {
    int32_t bits = depth;
    if (depth <= 1) {
        bits = 1;
    } else if (depth <= 4) {
        bits = 4;
    } else if (depth <= 8) {
        bits = 8;
    } else if (depth <= 16) {
        bits = 16;
    } else if (depth <= 24) {
        bits = 24;
    } else if (depth <= 32) {
        bits = 32;
    }
    *header = gdi::BitmapInfoHeader();
    header->size = sizeof(gdi::BitmapInfoHeader);
    header->width = width;
    header->height = height;
    header->planes = 1;
    header->bitCount = uint16_t(bits);
    header->compression = gdi::kBiRgb;
    header->sizeImage = DIBImageSize(width, height, bits);
    header->xPelsPerMeter = 2835;
    header->yPelsPerMeter = 2835;
    // Depth 5 becomes 8 bits with 32 colours in use. The tests before the shift keep out negative
    // depths and those of 32 or more, for which the shift is undefined.
    header->clrUsed = (bits == depth || depth < 0) ? 0 : (depth < 32 ? 1u << depth : 0);
    header->clrImportant = 0;
}

bool IsUsablePackedDIB(const void* dib, uint64_t available) {
    if (!dib || available < 4) return false;
    const uint32_t size = SizeField(dib);
    if (size != sizeof(gdi::BitmapCoreHeader) && size < sizeof(gdi::BitmapInfoHeader)) return false;
    // Must come before the bit count is read, since that field lies inside the header.
    if (size > available || size > kDIBHeaderStoreBytes) return false;
    const uint16_t bits = DIBBitCount(dib);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    int64_t width, height;
    if (IsCore(dib)) {
        width = Field<uint16_t>(dib, 4);
        height = Field<uint16_t>(dib, 6);
    } else {
        width = Field<int32_t>(dib, 4);
        height = Field<int32_t>(dib, 8);
        if (width < 0 || height == INT32_MIN) return false;
        if (height < 0) height = -height;
    }
    // The shift is done in 64 bits because a bit count of 32 would overflow a 32-bit one.
    if (uint64_t(DIBColorsUsed(dib)) > (uint64_t(1) << bits)) return false;
    const uint64_t headerAndTable = uint64_t(DIBHeaderSize(dib)) + DIBPaletteBytes(dib);
    if (headerAndTable > kDIBHeaderStoreBytes) return false;
    // At most (2^33 - 4) x (2^31 - 1), which still fits 64 unsigned bits, so the comparison with
    // the 32-bit limit is exact.
    const uint64_t computed = uint64_t(RowBytes64(width, bits)) * uint64_t(height);
    if (computed > UINT32_MAX) return false;
    // Uncompressed rows (plain or bit fields) fill every row in full whatever the image-size field
    // says: a smaller field would let readers take the rows from beyond the block.
    if (!IsCore(dib)) {
        const uint32_t compression = Field<uint32_t>(dib, 16);
        const uint32_t sizeImage = Field<uint32_t>(dib, 20);
        if ((compression == gdi::kBiRgb || compression == gdi::kBiBitFields) && sizeImage != 0 &&
            sizeImage < computed)
            return false;
    }
    // DIBImageBytes keeps only 32 bits, which is exact here because larger computed sizes were
    // refused above. With kDIBLengthUnknown only the 32-bit limit can fail.
    const uint64_t whole = headerAndTable + DIBImageBytes(dib);
    if (whole > UINT32_MAX || whole > available) return false;
    return true;
}
