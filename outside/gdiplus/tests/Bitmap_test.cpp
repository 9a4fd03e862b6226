// Tests of the 2-D graphics stand-in's bitmaps: strides, memory order, locking, pixels in every
// format, colour tables, cloning and the GDI conversions both ways.
#include "outside/gdiplus/Bitmap.h"

#include "outside/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gdiplus {
namespace {

// Drives Bitmap through its public calls and checks the result from two sides: colours through
// SetPixel and GetPixel, raw bytes and strides through the record that LockBits fills. Each test
// builds its own bitmaps, so none depends on another or on their order. A lock has to be ended by
// UnlockBits before the next one is taken, and bytes changed in a converted lock reach the picture
// only at that unlock. The last tests carry pictures in from device-independent bitmaps and out to
// a GDI bitmap handle.
TEST(BitmapTest, OwnMemoryStrideIsPaddedToFourBytes) {
    struct Row {
        int32_t width;
        PixelFormat format;
        int32_t stride;
    };
    // The stride is the row's bits rounded up to whole bytes, then to a multiple of 4. Five pixels
    // at 24 bits take 15 bytes and give 16; nine at 4 bits take 4.5, so 5 bytes, and give 8; 33 at
    // 1 bit also take 5 and give 8. Three at 24 bits are 12 already and stay so.
    const Row rows[] = {
        {5, PixelFormat24bppRGB, 16},   {3, PixelFormat24bppRGB, 12},    {3, PixelFormat32bppARGB, 12},
        {7, PixelFormat1bppIndexed, 4}, {33, PixelFormat1bppIndexed, 8}, {9, PixelFormat4bppIndexed, 8},
        {3, PixelFormat16bppRGB555, 8}, {1, PixelFormat8bppIndexed, 4},  {2, PixelFormat48bppRGB, 12},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message. The switch to hexadecimal comes after the width, so
        // the width still prints in decimal.
        SCOPED_TRACE(::testing::Message() << "width " << row.width << " format " << std::hex << row.format);
        auto bitmap = Bitmap::Create(row.width, 2, row.format);
        ASSERT_NE(bitmap, nullptr);
        BitmapData data;
        ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, row.format, &data), Ok);
        EXPECT_EQ(data.Stride, row.stride);
        EXPECT_EQ(data.Width, uint32_t(row.width));
        EXPECT_EQ(data.Height, 2u);
        EXPECT_EQ(bitmap->UnlockBits(&data), Ok);
    }
}

TEST(BitmapTest, CreateRefusesBadSizesAndFormats) {
    Status status = Ok;
    EXPECT_EQ(Bitmap::Create(0, 4, PixelFormat24bppRGB, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
    EXPECT_EQ(Bitmap::Create(4, -1, PixelFormat24bppRGB, &status), nullptr);
    // The size is good here, so the refusal can come only from the format.
    EXPECT_EQ(Bitmap::Create(4, 4, 0x00021809, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
    EXPECT_EQ(Bitmap::Create(4, 4, PixelFormatDontCare, &status), nullptr);
    // Both sizes are positive, so this is no bad parameter: one row of 2^31 - 1 pixels at 4 bytes
    // already passes what a 32-bit stride can hold, and the answer is OutOfMemory.
    EXPECT_EQ(Bitmap::Create(0x7FFFFFFF, 0x7FFFFFFF, PixelFormat32bppARGB, &status), nullptr);
    EXPECT_EQ(status, OutOfMemory);
}

TEST(BitmapTest, ForeignMemoryWithNegativeStrideStartsAtTheLastRow) {
    uint8_t memory[3 * 8] = {};
    // Row 0 of the picture is the last row in memory.
    auto bitmap = Bitmap::FromScan0(2, 3, -8, PixelFormat32bppARGB, memory + 16);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->SetPixel(1, 0, 0x80112233u), Ok);
    // Pixel (1, 0) is 4 bytes into the row at offset 16. Its bytes run blue, green, red, alpha, so
    // 0x80112233 is stored as 33 22 11 80.
    EXPECT_EQ(memory[16 + 4], 0x33);
    EXPECT_EQ(memory[16 + 5], 0x22);
    EXPECT_EQ(memory[16 + 6], 0x11);
    EXPECT_EQ(memory[16 + 7], 0x80);
    BitmapData data;
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
              Ok);
    // A lock in the bitmap's own format hands out the caller's memory itself, with the sign of the
    // stride kept; code walking the rows has to add the stride as a signed number.
    EXPECT_EQ(data.Stride, -8);
    EXPECT_EQ(data.Scan0, memory + 16);
    EXPECT_EQ(bitmap->UnlockBits(&data), Ok);
}

TEST(BitmapTest, ForeignMemoryStrideMustBeWholeAndPadded) {
    uint8_t memory[64] = {};
    Status status = Ok;
    // Five pixels at 24 bits need 15 bytes. A stride of 15 holds them but is no multiple of 4, and
    // 14 fails on both counts.
    EXPECT_EQ(Bitmap::FromScan0(5, 2, 15, PixelFormat24bppRGB, memory, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
    EXPECT_EQ(Bitmap::FromScan0(5, 2, 14, PixelFormat24bppRGB, memory, &status), nullptr);
    EXPECT_NE(Bitmap::FromScan0(5, 2, 16, PixelFormat24bppRGB, memory, &status), nullptr);
    // A stride may be longer than the row needs. With -20, row 1 starts at memory + 0, so both
    // rows stay inside the array.
    EXPECT_NE(Bitmap::FromScan0(5, 2, -20, PixelFormat24bppRGB, memory + 20, &status), nullptr);
}

TEST(BitmapTest, LockStateIsChecked) {
    auto bitmap = Bitmap::Create(4, 4, PixelFormat24bppRGB);
    // The refused second lock gets a record of its own, so that the first one stays fit for the
    // UnlockBits that ends the lock.
    BitmapData data, other;
    EXPECT_EQ(bitmap->UnlockBits(&data), WrongState);
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    EXPECT_TRUE(bitmap->IsLocked());
    EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &other), WrongState);
    // The failed call leaves its status behind on the bitmap, and GetLastStatus still reports it
    // after the call.
    EXPECT_EQ(bitmap->GetLastStatus(), WrongState);
    EXPECT_EQ(bitmap->UnlockBits(&data), Ok);
    EXPECT_FALSE(bitmap->IsLocked());
    // Columns 2 to 4 are asked of a picture whose last column is 3. The area is refused whole, not
    // cut to fit. The bitmap is unlocked by now, so the status is about the area and not the lock
    // state.
    const Rect outside{2, 2, 3, 1};
    EXPECT_EQ(bitmap->LockBits(&outside, ImageLockModeRead, PixelFormat24bppRGB, &data), InvalidParameter);
    EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeUserInputBuf, PixelFormat24bppRGB, &data),
              NotImplemented);
}

TEST(BitmapTest, LockOfAnAreaPointsIntoThePicture) {
    auto bitmap = Bitmap::Create(5, 4, PixelFormat24bppRGB);
    BitmapData whole, part;
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &whole), Ok);
    ASSERT_EQ(bitmap->UnlockBits(&whole), Ok);
    const Rect area{2, 1, 2, 2};
    // PixelFormatDontCare asks for the bitmap's own format, which the record then names. No
    // conversion takes place, and the pointer leads into the picture itself.
    ASSERT_EQ(bitmap->LockBits(&area, ImageLockModeRead, PixelFormatDontCare, &part), Ok);
    // One row down is 16 bytes (15 padded to 4) and two pixels across are 6. The address from the
    // first lock is only compared after its unlock, which works because the bitmap's memory stays
    // in place between locks.
    EXPECT_EQ(static_cast<uint8_t*>(part.Scan0), static_cast<uint8_t*>(whole.Scan0) + 16 + 6);
    EXPECT_EQ(part.Format, PixelFormat24bppRGB);
    EXPECT_EQ(bitmap->UnlockBits(&part), Ok);
}

TEST(BitmapTest, LockInAnotherFormatConvertsAndWritesBack) {
    auto bitmap = Bitmap::Create(2, 1, PixelFormat24bppRGB);
    ASSERT_EQ(bitmap->SetPixel(0, 0, 0xFF102030u), Ok);
    BitmapData data;
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
              Ok);
    auto* bytes = static_cast<uint8_t*>(data.Scan0);
    // The lock is in 32-bit pixels, so the stride is that of the converted copy, 2 * 4 = 8, and
    // not of the 24-bit picture.
    EXPECT_EQ(data.Stride, 8);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0xFF);
    // Bytes 4 to 7 are pixel 1 of the converted copy. The picture takes them over at UnlockBits,
    // which needs the write flag given to the lock above.
    bytes[4] = 0x01;
    bytes[5] = 0x02;
    bytes[6] = 0x03;
    bytes[7] = 0xFF;
    ASSERT_EQ(bitmap->UnlockBits(&data), Ok);
    ARGB colour = 0;
    ASSERT_EQ(bitmap->GetPixel(1, 0, &colour), Ok);
    // The bytes 01 02 03 were blue, green and red, so red ends up as 03 in the colour read back.
    EXPECT_EQ(colour, 0xFF030201u);
}

TEST(BitmapTest, PixelsRoundTripInEveryFormat) {
    struct Row {
        PixelFormat format;
        ARGB written;
        ARGB read;
    };
    // At 5 bits a channel loses its low 3 bits and gets its own top bits in their place: 0x20
    // becomes 4, which widens to 32 + 1 = 0x21, and 0x30 becomes 6 and then 0x31, while 0x10
    // becomes 2 and comes back as 0x10. In the indexed rows 0xF00000 lies 15 from full red and
    // goes there. A 1-bit alpha of 0 still keeps the colour channels.
    const Row rows[] = {
        {PixelFormat32bppARGB, 0x80FF4010u, 0x80FF4010u},
        {PixelFormat32bppPARGB, 0xFFFF4010u, 0xFFFF4010u},
        {PixelFormat32bppRGB, 0x80FF4010u, 0xFFFF4010u},    // alpha dropped
        {PixelFormat24bppRGB, 0x80FF4010u, 0xFFFF4010u},    // alpha dropped
        {PixelFormat16bppRGB555, 0xFFFF0000u, 0xFFFF0000u}, // full scale widens to 255
        {PixelFormat16bppRGB555, 0xFF102030u, 0xFF102131u}, // 5 bits kept, widened by their top bits
        {PixelFormat16bppRGB565, 0xFF00FF00u, 0xFF00FF00u},
        {PixelFormat16bppARGB1555, 0x40FFFFFFu, 0x00FFFFFFu}, // alpha below half: clear
        {PixelFormat16bppARGB1555, 0xC0FFFFFFu, 0xFFFFFFFFu},
        {PixelFormat16bppGrayScale, 0xFF808080u, 0xFF808080u},
        {PixelFormat48bppRGB, 0xFF123456u, 0xFF123456u},
        {PixelFormat64bppARGB, 0x7F123456u, 0x7F123456u},
        {PixelFormat1bppIndexed, 0xFFF0F0F0u, 0xFFFFFFFFu}, // nearest of black and white
        {PixelFormat4bppIndexed, 0xFFF00000u, 0xFFFF0000u}, // nearest basic colour
        {PixelFormat8bppIndexed, 0xFF33CC66u, 0xFF33CC66u}, // on the colour cube
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "format " << row.format << " colour " << row.written);
        auto bitmap = Bitmap::Create(3, 2, row.format);
        ASSERT_NE(bitmap, nullptr);
        // The last column of the last row is used, so a wrong stride or bit offset shows; at (0,
        // 0) it would not.
        ASSERT_EQ(bitmap->SetPixel(2, 1, row.written), Ok);
        ARGB colour = 0;
        ASSERT_EQ(bitmap->GetPixel(2, 1, &colour), Ok);
        EXPECT_EQ(colour, row.read);
    }
}

TEST(BitmapTest, PixelsOutsideThePictureAreRefused) {
    auto bitmap = Bitmap::Create(3, 2, PixelFormat24bppRGB);
    ARGB colour = 0;
    EXPECT_EQ(bitmap->GetPixel(3, 0, &colour), InvalidParameter);
    EXPECT_EQ(bitmap->GetPixel(0, -1, &colour), InvalidParameter);
    // Row 2 equals the height and is the first one outside; coordinates count from 0.
    EXPECT_EQ(bitmap->SetPixel(0, 2, 0), InvalidParameter);
    EXPECT_EQ(bitmap->GetLastStatus(), InvalidParameter);
}

TEST(BitmapTest, IndexedPixelsPackMostSignificantBitsFirst) {
    // Nine pixels are one more than a byte holds, so pixel 8 has to land in the top bit of the
    // second byte.
    auto bitmap = Bitmap::Create(9, 1, PixelFormat1bppIndexed);
    ASSERT_EQ(bitmap->SetPixel(0, 0, 0xFFFFFFFFu), Ok);
    ASSERT_EQ(bitmap->SetPixel(8, 0, 0xFFFFFFFFu), Ok);
    BitmapData data;
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat1bppIndexed, &data), Ok);
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[0], 0x80);
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[1], 0x80);
    bitmap->UnlockBits(&data);

    auto nibbles = Bitmap::Create(2, 1, PixelFormat4bppIndexed);
    ASSERT_EQ(nibbles->SetPixel(0, 0, 0xFFFF0000u), Ok); // index 9
    ASSERT_EQ(nibbles->SetPixel(1, 0, 0xFFFFFFFFu), Ok); // index 15
    ASSERT_EQ(nibbles->LockBits(nullptr, ImageLockModeRead, PixelFormat4bppIndexed, &data), Ok);
    // The left pixel takes the high half of the byte: 9 * 16 + 15 = 0x9F.
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[0], 0x9F);
    nibbles->UnlockBits(&data);
}

TEST(BitmapTest, ColourTables) {
    // The default table has one entry for each index the depth can hold: 2, 16 and 256. Formats
    // that store colours directly have none.
    EXPECT_EQ(Bitmap::Create(1, 1, PixelFormat1bppIndexed)->GetPaletteCount(), 2);
    EXPECT_EQ(Bitmap::Create(1, 1, PixelFormat4bppIndexed)->GetPaletteCount(), 16);
    EXPECT_EQ(Bitmap::Create(1, 1, PixelFormat8bppIndexed)->GetPaletteCount(), 256);
    EXPECT_EQ(Bitmap::Create(1, 1, PixelFormat24bppRGB)->GetPaletteCount(), 0);

    auto bitmap = Bitmap::Create(2, 1, PixelFormat1bppIndexed);
    const ARGB table[2] = {0xFF0000FFu, 0xFFFFFF00u};
    ASSERT_EQ(bitmap->SetPalette(table, 2), Ok);
    ARGB read[2] = {};
    ASSERT_EQ(bitmap->GetPalette(read, 2), Ok);
    EXPECT_EQ(read[0], 0xFF0000FFu);
    EXPECT_EQ(read[1], 0xFFFFFF00u);
    ARGB colour = 0;
    // No pixel has been written, so this one still holds index 0. Changing the table alone changes
    // the colour it reads as.
    ASSERT_EQ(bitmap->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF0000FFu);
    // Room for one entry is too little for a table of two; the call fails and does not hand out a
    // part.
    EXPECT_EQ(bitmap->GetPalette(read, 1), InvalidParameter);
    // One bit can address only two entries. The array holds just two as well, so the count has to
    // be refused before a third is read.
    EXPECT_EQ(bitmap->SetPalette(table, 3), InvalidParameter);
    EXPECT_EQ(Bitmap::Create(1, 1, PixelFormat24bppRGB)->SetPalette(table, 2), InvalidParameter);
}

TEST(BitmapTest, CloneCopiesAnAreaAndKeepsIndexes) {
    auto bitmap = Bitmap::Create(4, 3, PixelFormat8bppIndexed);
    // The equal entries tell a copy of indexes from a conversion through colours: the
    // nearest-colour search takes the first of equals and would turn index 2 into 1. The table is
    // also shorter than the 256 entries the depth allows.
    const ARGB table[3] = {0xFF000000u, 0xFF0000FFu, 0xFF0000FFu}; // two equal entries
    ASSERT_EQ(bitmap->SetPalette(table, 3), Ok);
    BitmapData data;
    ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat8bppIndexed, &data), Ok);
    // One byte per pixel, so row 2 and column 3 are at 2 * 4 + 3 = 11.
    static_cast<uint8_t*>(data.Scan0)[data.Stride * 2 + 3] = 2;
    bitmap->UnlockBits(&data);

    // The area starts at (2, 1), so pixel (3, 2) of the source becomes (1, 1) of the copy, found
    // below at one stride plus 1.
    auto copy = bitmap->Clone(Rect{2, 1, 2, 2}, PixelFormatDontCare);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 2u);
    EXPECT_EQ(copy->GetPaletteCount(), 3);
    ASSERT_EQ(copy->LockBits(nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &data), Ok);
    EXPECT_EQ(static_cast<uint8_t*>(data.Scan0)[data.Stride + 1], 2); // not folded onto entry 1
    copy->UnlockBits(&data);

    auto converted = bitmap->Clone(Rect{3, 2, 1, 1}, PixelFormat24bppRGB);
    ARGB colour = 0;
    ASSERT_EQ(converted->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF0000FFu);

    Status status = Ok;
    // Column 3 plus a width of 2 ends at 5, past the width of 4.
    EXPECT_EQ(bitmap->Clone(Rect{3, 0, 2, 1}, PixelFormatDontCare, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
    EXPECT_EQ(bitmap->Clone(Rect{0, 0, 0, 1}, PixelFormatDontCare, &status), nullptr);
}

// A packed DIB in memory: the header, then the colour table.
std::vector<uint8_t> DibInfo(int32_t width, int32_t height, uint16_t bits,
                             const std::vector<gdi::RgbQuad>& table = {}) {
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = bits;
    // The count of table entries stands in the header, so a table shorter than the depth allows is
    // read at its true length; without a table it is 0.
    header.clrUsed = uint32_t(table.size());
    std::vector<uint8_t> info(40 + 4 * table.size());
    std::memcpy(info.data(), &header, 40);
    // An empty vector may give a null pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!table.empty()) std::memcpy(info.data() + 40, table.data(), 4 * table.size());
    return info;
}

TEST(BitmapTest, FromGdiDibKeepsTheRowOrderInMemory) {
    // 2 x 2 at 24 bits: rows of 8 bytes; memory row 0 is the bottom row of a bottom-up DIB.
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // A positive height means bottom-up: picture row 0 is the second memory row, whose first pixel
    // 7 8 9 reads as 0xFF090807.
    auto info = DibInfo(2, 2, 24);
    auto bottomUp = Bitmap::FromGdiDib(info.data(), pixels);
    ASSERT_NE(bottomUp, nullptr);
    EXPECT_EQ(bottomUp->GetPixelFormat(), PixelFormat24bppRGB);
    ARGB colour = 0;
    ASSERT_EQ(bottomUp->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF090807u); // the top row is the last row in memory
    BitmapData data;
    ASSERT_EQ(bottomUp->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    // The negative stride shows that the rows were not turned over: memory order stays and only
    // the way of walking it is reversed.
    EXPECT_EQ(data.Stride, -8);
    bottomUp->UnlockBits(&data);

    // A negative height marks the same bytes as top-down, so picture row 0 is now the first in
    // memory.
    info = DibInfo(2, -2, 24);
    auto topDown = Bitmap::FromGdiDib(info.data(), pixels);
    ASSERT_EQ(topDown->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF030201u);
    ASSERT_EQ(topDown->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    EXPECT_EQ(data.Stride, 8);
    topDown->UnlockBits(&data);
}

TEST(BitmapTest, FromGdiDibCopiesIndexesAndTable) {
    const uint8_t pixels[4] = {1, 0, 0, 0};
    // A table entry is stored blue, green, red, so {0x30, 0x20, 0x10} reads as 0xFF102030. The one
    // pixel holds index 1.
    auto info = DibInfo(1, 1, 8, {{0, 0, 0, 0}, {0x30, 0x20, 0x10, 0}});
    auto bitmap = Bitmap::FromGdiDib(info.data(), pixels);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), PixelFormat8bppIndexed);
    EXPECT_EQ(bitmap->GetPaletteCount(), 2);
    ARGB colour = 0;
    ASSERT_EQ(bitmap->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF102030u);

    // The fourth byte is 0 and the pixel must still read as opaque; taken for alpha, it would make
    // the picture invisible.
    const uint8_t wide[4] = {1, 2, 3, 0};
    info = DibInfo(1, 1, 32);
    auto rgb = Bitmap::FromGdiDib(info.data(), wide);
    EXPECT_EQ(rgb->GetPixelFormat(), PixelFormat32bppRGB);
    ASSERT_EQ(rgb->GetPixel(0, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFF030201u); // the fourth byte is not alpha

    Status status = Ok;
    // No pixel format has 7 bits, so the header is refused whatever the pixels are.
    info = DibInfo(1, 1, 7);
    EXPECT_EQ(Bitmap::FromGdiDib(info.data(), pixels, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
    EXPECT_EQ(Bitmap::FromGdiDib(nullptr, pixels, &status), nullptr);
}

TEST(BitmapTest, GetHBITMAPLaysThePictureOverTheBackground) {
    auto bitmap = Bitmap::Create(2, 1, PixelFormat32bppARGB);
    // The hidden colour is white on purpose: if any of it leaked through, the red and blue bytes
    // checked below would not be 0.
    ASSERT_EQ(bitmap->SetPixel(0, 0, 0x00FFFFFFu), Ok); // clear: the background shows
    ASSERT_EQ(bitmap->SetPixel(1, 0, 0xFF102030u), Ok);
    gdi::HBITMAP section = nullptr;
    ASSERT_EQ(bitmap->GetHBITMAP(0xFF00FF00u, &section), Ok);
    ASSERT_NE(section, nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ previous = gdi::SelectObject(dc, section);
    uint8_t info[40] = {};
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = 2;
    // The negative height asks for the rows top-down.
    header.height = -1;
    header.planes = 1;
    header.bitCount = 32;
    std::memcpy(info, &header, 40);
    uint8_t read[8] = {};
    // GetDIBits requires that the bitmap is not selected into a device context, so the old object
    // goes back first. This also leaves the section free to be deleted at the end.
    gdi::SelectObject(dc, previous);
    ASSERT_EQ(gdi::GetDIBits(dc, section, 0, 1, read, info, gdi::kDibRgbColors), 1);
    EXPECT_EQ(read[0], 0x00);
    EXPECT_EQ(read[1], 0xFF);
    EXPECT_EQ(read[2], 0x00);
    EXPECT_EQ(read[4], 0x30);
    EXPECT_EQ(read[5], 0x20);
    EXPECT_EQ(read[6], 0x10);
    gdi::DeleteDC(dc);
    // The handle belongs to the caller of GetHBITMAP, who has to delete it.
    EXPECT_TRUE(gdi::DeleteObject(section));
}

} // namespace
} // namespace gdiplus
