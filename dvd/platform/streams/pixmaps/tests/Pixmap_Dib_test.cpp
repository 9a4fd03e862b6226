// Tests of packed DIBs: the header readers on core and info headers, the stride and size rules, the 40-byte
// header maker and the check that refuses unsafe blocks.
#include "dvd/platform/streams/pixmaps/PackedDib.h"

#include "outside/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A packed DIB block: a 40-byte-family header (of headerSize bytes) or a core header, then room.
std::vector<uint8_t> InfoBlock(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0,
                               uint32_t clrUsed = 0, uint32_t sizeImage = 0, uint32_t headerSize = 40,
                               size_t total = 2048) {
    // The block starts zeroed, so bit-field masks, colour table and pixels that a row does not set
    // all read as zero. The default 2,048 bytes leave room for a 40-byte header and a full 8-bit
    // table of 1,024 bytes.
    std::vector<uint8_t> block(total);
    gdi::BitmapInfoHeader h;
    // Only this field follows headerSize; the copy below is the same struct whatever size it
    // claims. A 108-byte header is therefore these fields followed by zeros, and sizes such as 20
    // or 2,000 exist just as claims for the readers to judge.
    h.size = headerSize;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = bits;
    h.compression = compression;
    h.sizeImage = sizeImage;
    h.clrUsed = clrUsed;
    std::memcpy(block.data(), &h, sizeof h);
    return block;
}

// The core form has 16-bit unsigned dimensions and no compression, image size or colour count, so
// the readers must derive those from the depth. Its table entries take 3 bytes instead of 4.
std::vector<uint8_t> CoreBlock(uint16_t width, uint16_t height, uint16_t bits) {
    std::vector<uint8_t> block(2048);
    gdi::BitmapCoreHeader h;
    h.size = 12;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = bits;
    std::memcpy(block.data(), &h, sizeof h);
    return block;
}

TEST(PixmapDibTest, HeaderReadersOnCoreAndInfoHeaders) {
    struct Row {
        const char* what;
        std::vector<uint8_t> dib;
        int32_t width, height;
        uint16_t bits;
        uint32_t rowBytes, headerSize, coloursUsed, entries, paletteBytes, imageBytes;
    };
    // The core 4-bit row gives 5 x 4 = 20 bits, padded to 4 bytes, and 16 entries x 3 = 48 table
    // bytes. Bit fields after a 40-byte header add three 4-byte masks, so the header counts as 52;
    // a 108-byte header already contains them and stays 108. A nonzero image size field wins over
    // the computed size: 100, not 8 x 2 = 16.
    const Row rows[] = {
        {"core, 4 bits", CoreBlock(5, 3, 4), 5, 3, 4, 4, 12, 0, 16, 48, 12},
        {"core, 24 bits", CoreBlock(3, 2, 24), 3, 2, 24, 12, 12, 0, 0, 0, 24},
        {"info, 24 bits top-down", InfoBlock(3, -5, 24), 3, 5, 24, 12, 40, 0, 0, 0, 60},
        {"info, bit fields", InfoBlock(2, 2, 16, 3), 2, 2, 16, 4, 52, 0, 0, 0, 8},
        {"info, 8 bits, 32 colours, image size field", InfoBlock(5, 2, 8, 0, 32, 100), 5, 2, 8, 8, 40, 32, 32,
         128, 100},
        {"info, 1 bit", InfoBlock(33, 1, 1), 33, 1, 1, 8, 40, 0, 2, 8, 8},
        {"info, 24 bits with 3 colours", InfoBlock(1, 1, 24, 0, 3), 1, 1, 24, 4, 40, 3, 3, 12, 4},
        {"larger header, bit fields inside it", InfoBlock(1, 1, 32, 3, 0, 0, 108), 1, 1, 32, 4, 108, 0, 0, 0,
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const void* dib = row.dib.data();
        EXPECT_EQ(DIBWidth(dib), row.width);
        // A top-down block stores a negative height, and the reader returns its magnitude: -5
        // reads as 5.
        EXPECT_EQ(DIBHeight(dib), row.height);
        EXPECT_EQ(DIBBitCount(dib), row.bits);
        EXPECT_EQ(DIBRowBytes(dib), row.rowBytes);
        EXPECT_EQ(DIBHeaderSize(dib), row.headerSize);
        EXPECT_EQ(DIBColorsUsed(dib), row.coloursUsed);
        EXPECT_EQ(DIBPaletteEntries(dib), row.entries);
        EXPECT_EQ(DIBPaletteBytes(dib), row.paletteBytes);
        EXPECT_EQ(DIBImageBytes(dib), row.imageBytes);
        // Pixels follow the header, any masks and the table without a gap: 40 + 128 = 168 bytes in
        // for the 32-colour row.
        EXPECT_EQ(DIBBits(dib), row.dib.data() + row.headerSize + row.paletteBytes);
    }
}

TEST(PixmapDibTest, StrideAndImageSizeFromLooseValues) {
    EXPECT_EQ(DIBStride(3, 24), 12u);
    EXPECT_EQ(DIBImageSize(3, -5, 24), 60u);
    EXPECT_EQ(DIBImageSize(3, 5, 24), 60u);
    EXPECT_EQ(DIBStride(1, 1), 4u);
    EXPECT_EQ(DIBStride(32, 1), 4u);
    // Rows are padded to whole 32-bit units, so a 33rd one-bit pixel opens a second unit and the
    // stride goes from 4 to 8.
    EXPECT_EQ(DIBStride(33, 1), 8u);
    EXPECT_EQ(DIBStride(0, 32), 0u);
    // The magnitude of -2^31 does not fit in an int32_t, so the reader answers the largest value
    // that does.
    EXPECT_EQ(DIBHeight(InfoBlock(1, INT32_MIN, 8).data()), INT32_MAX);
}

TEST(PixmapDibTest, InitBitmapInfoHeaderRoundsTheDepth) {
    struct Row {
        int32_t depth;
        uint16_t bits;
        uint32_t coloursUsed;
        uint32_t imageSize; // 3 wide, 5 high
    };
    // A depth between the supported ones rounds up, and the colour count then keeps the requested
    // depth as a power of two: 5 gives 8 bits and 2^5 = 32, 17 gives 24 bits and 2^17 = 131,072.
    // An exact depth stores 0. At 48 bits, 3 pixels take 18 bytes, padded to 20, times 5 rows is
    // 100.
    const Row rows[] = {
        {1, 1, 0, 20},       {2, 4, 4, 20},    {5, 8, 32, 20},       {8, 8, 0, 20},
        {15, 16, 32768, 40}, {16, 16, 0, 40},  {17, 24, 131072, 60}, {24, 24, 0, 60},
        {32, 32, 0, 60},     {48, 48, 0, 100}, {0, 1, 1, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        gdi::BitmapInfoHeader h;
        // A value set beforehand shows that the maker writes this field itself and does not rely
        // on a cleared struct.
        h.clrImportant = 99;
        InitBitmapInfoHeader(&h, 3, -5, row.depth);
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, 3);
        // The sign is kept in the header, while the image size is computed from the magnitude.
        EXPECT_EQ(h.height, -5);
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bitCount, row.bits);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.sizeImage, row.imageSize);
        EXPECT_EQ(h.xPelsPerMeter, 2835);
        EXPECT_EQ(h.yPelsPerMeter, 2835);
        EXPECT_EQ(h.clrUsed, row.coloursUsed);
        EXPECT_EQ(h.clrImportant, 0u);
    }
}

TEST(PixmapDibTest, UsableBlocksAreAcceptedAtTheirExactLength) {
    // 2 x 2 at 8 bits: header 40, table 1,024, pixels 8.
    const auto dib = InfoBlock(2, 2, 8);
    EXPECT_TRUE(IsUsablePackedDIB(dib.data(), 1072));
    EXPECT_TRUE(IsUsablePackedDIB(dib.data(), kDIBLengthUnknown));
    EXPECT_FALSE(IsUsablePackedDIB(dib.data(), 1071));
    // The sum is the 12-byte header, two 3-byte entries and two rows of 4 bytes.
    EXPECT_TRUE(IsUsablePackedDIB(CoreBlock(2, 2, 1).data(), 12 + 6 + 8));
    EXPECT_TRUE(IsUsablePackedDIB(InfoBlock(0, 0, 24).data(), 40)); // no pixels at all
    EXPECT_TRUE(IsUsablePackedDIB(InfoBlock(1, 1, 1, 0, 2).data(), kDIBLengthUnknown));
}

TEST(PixmapDibTest, UnsafeBlocksAreRefused) {
    struct Row {
        const char* what;
        std::vector<uint8_t> dib;
        // This is the length the caller claims, not the size of the vector. With kDIBLengthUnknown
        // the refusal has to come from the header fields alone.
        uint64_t available;
    };
    // The header store holds 1,132 bytes: 124 + 1,024 = 1,148 and 40 + 300 x 4 = 1,240 both exceed
    // it. The 70,000-square image needs 19,600,000,000 bytes, and 0xFFFFFFF0 plus 40 would wrap to
    // 24 in 32 bits. The row with 40 + 99 bytes available is one short of the 140 it needs.
    const Row rows[] = {
        {"header of 20 bytes", InfoBlock(1, 1, 24, 0, 0, 0, 20), kDIBLengthUnknown},
        {"header of 2,000 bytes", InfoBlock(1, 1, 24, 0, 0, 0, 2000), kDIBLengthUnknown},
        {"header beyond the block", InfoBlock(1, 1, 24), 39},
        {"no size field", InfoBlock(1, 1, 24), 3},
        {"124-byte header and 256 entries: beyond the header store", InfoBlock(1, 1, 8, 0, 0, 0, 124),
         kDIBLengthUnknown},
        {"24 bits with 300 colours: beyond the header store", InfoBlock(1, 1, 24, 0, 300), kDIBLengthUnknown},
        {"2 bits", InfoBlock(1, 1, 2), kDIBLengthUnknown},
        {"0 bits", InfoBlock(1, 1, 0), kDIBLengthUnknown},
        {"7 bits", InfoBlock(1, 1, 7), kDIBLengthUnknown},
        {"64 bits", InfoBlock(1, 1, 64), kDIBLengthUnknown},
        {"3 colours at 1 bit", InfoBlock(1, 1, 1, 0, 3), kDIBLengthUnknown},
        {"17 colours at 4 bits", InfoBlock(1, 1, 4, 0, 17), kDIBLengthUnknown},
        {"negative width", InfoBlock(-1, 1, 24), kDIBLengthUnknown},
        {"height -2^31", InfoBlock(1, INT32_MIN, 24), kDIBLengthUnknown},
        {"computed image over 32 bits", InfoBlock(70000, 70000, 32), kDIBLengthUnknown},
        {"image size field over 32 bits with the header", InfoBlock(1, 1, 24, 0, 0, 0xFFFFFFF0),
         kDIBLengthUnknown},
        {"image size field beyond the block", InfoBlock(1, 1, 24, 0, 0, 100), 40 + 99},
        {"core header, 2 bits", CoreBlock(1, 1, 2), kDIBLengthUnknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(IsUsablePackedDIB(row.dib.data(), row.available));
    }
    EXPECT_FALSE(IsUsablePackedDIB(nullptr, kDIBLengthUnknown));
}

} // namespace
