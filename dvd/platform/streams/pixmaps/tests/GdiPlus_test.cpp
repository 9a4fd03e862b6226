// Tests of the GDI+ pixmap and the cached bitmap: format tables, strides and row order, packed DIBs,
// locking, pixel addresses, colour tables, graphics counting, drawing, BMP files and cached drawing.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"

#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The parameter is an array of five chars, so a literal compiles only with four characters and its
// terminator. The first character lands in the top byte: "L555" gives 0x4C353535.
constexpr uint32_t Code(const char (&text)[5]) {
    return FourCharCode(text);
}

// Runs `action` and checks that it throws KV_X of the domain and code.
template <typename Action> void ExpectKV(Action action, uint32_t domain, int32_t code) {
    // An action that returns normally is recorded as a failure, but the calling test runs on. An
    // exception of another type is not caught here and leaves the helper.
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), domain);
        EXPECT_EQ(error.GetError(), code);
    }
}

// In a GDI+ format number the second-lowest byte holds the bits per pixel: 0x00021808 has 0x18, so
// 24. The table goes beyond that byte: 0x00021809 carries the same 0x18 but is no known format,
// and must answer 0 for both depth and code. Indexed formats report their depth as the code, and
// the 48 and 64-bit formats have a depth but code 0.
TEST(GdiPlusTest, FormatTable) {
    struct Row {
        int32_t format;
        int32_t depth;
        uint32_t code;
    };
    // Depth and pixel-format code of each GDI+ format, as the interface reports them.
    const Row rows[] = {
        {0x00030101, 1, 1},
        {0x00030402, 4, 4},
        {0x00030803, 8, 8},
        {0x00021005, 16, Code("L555")},
        {0x00021006, 16, Code("L565")},
        {0x00061007, 16, Code("5551")},
        {0x00101004, 16, Code("L555")},
        {0x00021808, 24, Code("24BG")},
        {0x00022009, 32, Code("RGBA")},
        {0x0026200A, 32, Code("BGRA")},
        {0x000E200B, 32, Code("BGRA")},
        {0x0010300C, 48, 0},
        {0x0034400D, 64, 0},
        {0x001C400E, 64, 0},
        {0x00021809, 0, 0},
        {0, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GdiPlusFormatDepth(row.format), row.depth) << std::hex << row.format;
        EXPECT_EQ(GdiPlusFormatCode(row.format), row.code) << std::hex << row.format;
    }
    // These two pin the byte order of the codes. The rows above compare against the same Code()
    // helper and so would not notice a reversed order.
    EXPECT_EQ(Code("L555"), 0x4C353535u);
    EXPECT_EQ(Code("BGRA"), 0x42475241u);
}

// Several formats share a depth, so each depth has one chosen format: 16 gives 0x00061007 (code
// "5551" in the format table), not a 5-5-5 or 5-6-5 format without alpha, and 32 gives the ARGB
// format 0x0026200A.
TEST(GdiPlusTest, DepthToFormat) {
    const std::pair<int32_t, int32_t> rows[] = {{1, 0x00030101},  {4, 0x00030402},  {8, 0x00030803},
                                                {16, 0x00061007}, {24, 0x00021808}, {32, 0x0026200A}};
    for (const auto& [depth, format] : rows) EXPECT_EQ(GdiPlusFormatForDepth(depth), format) << depth;
    // Depths without a chosen format throw instead of falling back to a near one. 48 is refused
    // too, although a GDI+ format of that depth is known to the format table.
    for (int32_t depth : {0, 2, 12, 15, 48, -8})
        ExpectKV([depth] { GdiPlusFormatForDepth(depth); }, kDomainKV, 1);
    // The pixmap constructor must pass the same error on for a depth it cannot create.
    ExpectKV([] { WinGDIPIPixmap pixmap(4, 4, 2, nullptr, false); }, kDomainKV, 1);
}

TEST(GdiPlusTest, QualityToInterpolation) {
    // Qualities 2 to 8 map to the mode one lower, and values outside that range give mode 0, the
    // default. The pairs 1 and 9 check the two edges of the range.
    const std::pair<int32_t, int32_t> rows[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6},
                                                {8, 7}, {1, 0}, {9, 0}, {0, 0}, {-1, 0}};
    for (const auto& [quality, mode] : rows) EXPECT_EQ(InterpolationForQuality(quality), mode) << quality;

    WinGDIPIPixmap pixmap(2, 2, 24, nullptr, false);
    gdiplus::Graphics* graphics = pixmap.AcquireGraphics();
    for (int32_t quality : {1, 9}) {
        // Quality 6 comes first so that the graphics has left the default mode. Without it the
        // check below would pass even if an out-of-range quality were simply ignored.
        pixmap.SetInterpolation(6);
        pixmap.SetInterpolation(quality);
        EXPECT_EQ(graphics->GetInterpolationMode(), gdiplus::InterpolationModeDefault) << quality;
    }
    pixmap.SetInterpolation(6);
    EXPECT_EQ(graphics->GetInterpolationMode(), gdiplus::InterpolationModeNearestNeighbor);
    pixmap.ReleaseGraphics();
    // The last quality set was 6, yet 1 is read here: giving back the last graphics puts the
    // quality back to its starting value.
    EXPECT_EQ(pixmap.GetQuality(), 1);
}

TEST(GdiPlusTest, Width5At24BitsHasStride16AndExportsBottomRowFirst) {
    // Three rows of 16 bytes, each filled with its row number + 1 (padding 0xEE).
    std::vector<uint8_t> bits(48, 0xEE);
    // Five pixels of 3 bytes fill 15 bytes, and rounding up to a multiple of four gives the
    // 16-byte stride. Only 15 bytes are set per row, so the padding keeps 0xEE and can be told
    // apart from the zero that the export must write.
    for (int row = 0; row < 3; ++row) std::memset(bits.data() + 16 * row, row + 1, 15);
    WinGDIPIPixmap pixmap(5, 3, 24, bits.data(), false);
    pixmap.Lock();
    ASSERT_NE(pixmap.GetLockedData(), nullptr);
    EXPECT_EQ(pixmap.GetLockedData()->Stride, 16);
    EXPECT_EQ(pixmap.GetRowPointer(1) - pixmap.GetRowPointer(0), 16);
    pixmap.Unlock();
    EXPECT_EQ(pixmap.GetRowBytes(), 16u);
    EXPECT_EQ(pixmap.GetImageSize(), 48u);
    EXPECT_FALSE(pixmap.IsTopDown());

    // A null destination asks for the size only: a 40-byte header plus 3 rows of 16 bytes. The
    // caller allocates that much and calls again to get the data.
    const uint32_t size = pixmap.GetPackedDIB(nullptr);
    ASSERT_EQ(size, 40u + 48u);
    std::vector<uint8_t> dib(size, 0xAA);
    EXPECT_EQ(pixmap.GetPackedDIB(dib.data()), size);
    EXPECT_EQ(DIBWidth(dib.data()), 5);
    EXPECT_EQ(DIBBitCount(dib.data()), 24);
    int32_t height = 0;
    // The height sits at byte 8 of the header, after the 4-byte size and the 4-byte width. A
    // positive value means that the bottom row is stored first.
    std::memcpy(&height, dib.data() + 8, 4);
    EXPECT_EQ(height, 3); // bottom-up
    for (int i = 0; i < 3; ++i) {
        const uint8_t* row = dib.data() + 40 + 16 * i;
        // Packed row 0 holds 3, the value of the picture's last row, and packed row 2 holds 1.
        // Byte 14 is the last colour byte of the row, so the whole row has moved and not just its
        // start.
        EXPECT_EQ(row[0], 3 - i) << "packed row " << i;
        EXPECT_EQ(row[14], 3 - i);
        EXPECT_EQ(row[15], 0); // padding
    }
    EXPECT_EQ(WinGDIPIPixmap().GetPackedDIB(nullptr), 0u);
}

TEST(GdiPlusTest, WrapBottomUpMakesRowZeroTheLastMemoryRow) {
    std::vector<uint8_t> memory(3 * 8, 0);
    // Two pixels take 6 bytes, padded to 8, so three rows fill 24 bytes. With bottom-up wrapping,
    // row 0 starts at byte 16 and each further row lies 8 bytes lower, which is the stride of -8.
    WinGDIPIPixmap pixmap(2, 3, 24, memory.data(), true, true);
    EXPECT_TRUE(pixmap.IsTopDown()); // the row-order flag: rows run upward in memory
    pixmap.Lock();
    EXPECT_EQ(pixmap.GetRowPointer(0), memory.data() + 16);
    EXPECT_EQ(pixmap.GetRowPointer(2), memory.data());
    EXPECT_EQ(pixmap.GetLockedData()->Stride, -8);
    pixmap.Unlock();
    pixmap.SetPixelRGB(0, 1, 0x11, 0x22, 0x33); // row 0, column 1: the caller's memory
    // Column 1 starts 3 bytes into the row and the channels are stored blue, green, red: blue is
    // byte 16 + 3 and red is byte 16 + 5. The vector must outlive the pixmap, since the pixel is
    // written straight into it.
    EXPECT_EQ(memory[16 + 3], 0x33);
    EXPECT_EQ(memory[16 + 5], 0x11);
    pixmap.ToggleRowOrder();
    EXPECT_FALSE(pixmap.IsTopDownRows());

    WinGDIPIPixmap topDown(2, 3, 24, memory.data(), true, false);
    EXPECT_FALSE(topDown.IsTopDown());
    topDown.Lock();
    EXPECT_EQ(topDown.GetBits(), memory.data());
    topDown.Unlock();
}

TEST(GdiPlusTest, CopiedBitsBottomUpAreTurnedUpright) {
    // Two 1-byte-per-pixel rows: memory row 0 holds 1, memory row 1 holds 2.
    const uint8_t bits[8] = {1, 1, 0, 0, 2, 2, 0, 0};
    // Wrapping is off here, so the pixmap can reorder the rows while it copies them. That is why
    // the row-order flag stays false, where the wrapped bottom-up memory of the previous test sets
    // it.
    WinGDIPIPixmap pixmap(2, 2, 8, bits, false, true);
    EXPECT_FALSE(pixmap.IsTopDown());
    PixLock lock(&pixmap);
    EXPECT_EQ(pixmap.GetPixelIndex(0, 0), 2); // the top row is the last memory row
    EXPECT_EQ(pixmap.GetPixelIndex(1, 1), 1);
}

TEST(GdiPlusTest, GraphicsCountNeverGoesBelowZero) {
    WinGDIPIPixmap pixmap(2, 2, 32, nullptr, false);
    gdiplus::Graphics* first = pixmap.AcquireGraphics();
    // A second acquire hands out the same graphics and only raises the count, so each acquire
    // needs its own release.
    EXPECT_EQ(pixmap.AcquireGraphics(), first);
    EXPECT_EQ(pixmap.GetGraphicsCount(), 2);
    pixmap.ReleaseGraphics();
    EXPECT_EQ(pixmap.GetGraphicsCount(), 1);
    // The count is 1 at this point, so the first release brings it to 0 and the next two must
    // change nothing. If they counted down to -2, the acquire that follows would give -1 instead
    // of 1.
    pixmap.ReleaseGraphics();
    pixmap.ReleaseGraphics();
    pixmap.ReleaseGraphics();
    EXPECT_EQ(pixmap.GetGraphicsCount(), 0);
    EXPECT_NE(pixmap.AcquireGraphics(), nullptr);
    EXPECT_EQ(pixmap.GetGraphicsCount(), 1);
    pixmap.ReleaseGraphics();

    WinGDIPIPixmap empty;
    // An acquire that fails must leave the count as it was, or the caller would owe a release for
    // a graphics that it never got.
    ExpectKV([&] { empty.AcquireGraphics(); }, kDomainKV, 1);
    EXPECT_EQ(empty.GetGraphicsCount(), 0);
}

TEST(GdiPlusTest, PixelAddressesNeedALock) {
    WinGDIPIPixmap pixmap(4, 2, 24, nullptr, false);
    EXPECT_FALSE(pixmap.IsLocked());
    // Without a lock there is no pixel address to give, so these calls throw instead of returning
    // null.
    ExpectKV([&] { pixmap.GetBits(); }, kDomainKV, 1);
    ExpectKV([&] { pixmap.GetRowPointer(0); }, kDomainKV, 1);
    ExpectKV([&] { pixmap.GetRowAddress(0); }, kDomainKV, 1);
    ExpectKV([&] { pixmap.GetRedPointer(0, 0); }, kDomainKV, 1);
    ExpectKV([&] { pixmap.GetAlphaPointer(0, 0); }, kDomainKV, 1);
    pixmap.Lock();
    pixmap.Lock(); // a second lock changes nothing
    EXPECT_TRUE(pixmap.IsLocked());
    // Column 2 starts at byte 2 * 3 = 6 of the row. Blue is the first byte of a pixel and red the
    // third, which gives offsets 6 and 8.
    EXPECT_EQ(pixmap.GetRedPointer(1, 2), pixmap.GetRowPointer(1) + 8);
    EXPECT_EQ(pixmap.GetBluePointer(1, 2), pixmap.GetRowPointer(1) + 6);
    // The height is 2, so row 2 is just outside. The plain row address answers null for it, while
    // the channel addresses below throw for a row or column out of range.
    EXPECT_EQ(pixmap.GetRowPointer(2), nullptr);
    ExpectKV([&] { pixmap.GetGreenPointer(2, 0); }, kDomainKV, 1);
    ExpectKV([&] { pixmap.GetGreenPointer(0, 4); }, kDomainKV, 1);
    // The position is valid but the format does not fit: 24-bit pixels have neither an alpha byte
    // nor a palette index. That case has its own domain and code, apart from the range and lock
    // errors above.
    ExpectKV([&] { pixmap.GetAlphaPointer(0, 0); }, kDomainOS, 2000);
    ExpectKV([&] { pixmap.GetPixelIndex(0, 0); }, kDomainOS, 2000);
    pixmap.Unlock();
    EXPECT_FALSE(pixmap.IsLocked());
    // An unlock without a lock is accepted and does nothing, and one unlock was enough after two
    // locks: locks are not counted as graphics are.
    pixmap.Unlock();

    WinGDIPIPixmap argb(2, 1, 32, nullptr, false);
    argb.Lock();
    // Alpha is the last of a pixel's 4 bytes: column 1 starts at byte 4, and 4 + 3 = 7.
    EXPECT_EQ(argb.GetAlphaPointer(0, 1), argb.GetRowPointer(0) + 7);
    argb.Unlock();
    WinGDIPIPixmap sixteen(2, 1, 16, nullptr, false);
    sixteen.Lock();
    // In 16 bits the channels share bytes, so no address can stand for red alone.
    ExpectKV([&] { sixteen.GetRedPointer(0, 0); }, kDomainOS, 2000);
    sixteen.Unlock();
}

TEST(GdiPlusTest, RgbPixelsThroughGdiPlus) {
    WinGDIPIPixmap pixmap(3, 2, 32, nullptr, false);
    // The arguments are row, then column, then red, green, blue. No alpha is passed, and the pixel
    // must come back opaque.
    pixmap.SetPixelRGB(1, 2, 10, 20, 30);
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    pixmap.GetPixelRGBA(1, 2, red, green, blue, alpha);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(green, 20);
    EXPECT_EQ(blue, 30);
    EXPECT_EQ(alpha, 255);
    pixmap.Lock();
    EXPECT_EQ(*pixmap.GetAlphaPointer(1, 2), 255); // stored opaque
    pixmap.Unlock();
    pixmap.GetPixelRGB(5, 5, red, green, blue); // outside: a failed read gives black
    EXPECT_EQ(red + green + blue, 0);
    WinGDIPIPixmap empty;
    // Starting from 7 shows that the read on an empty pixmap really writes black, and does not
    // just leave the caller's variables alone.
    red = green = blue = 7;
    empty.GetPixelRGB(0, 0, red, green, blue);
    EXPECT_EQ(red + green + blue, 0);
    // Writing to an empty pixmap is ignored without an exception, and it must not create a bitmap:
    // the size, depth and format stay 0.
    empty.SetPixelRGB(0, 0, 1, 2, 3);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetDepth(), 0);
    EXPECT_EQ(empty.GetPixelFormat(), 0u);
}

TEST(GdiPlusTest, ColourTables) {
    WinGDIPIPixmap pixmap(4, 1, 8, nullptr, false);
    EXPECT_EQ(pixmap.GetPaletteSize(), 256u);
    uint8_t red = 0, green = 0, blue = 0;
    // An 8-bit table ends at entry 255. An index past the end is refused with false, not with an
    // exception, for reading and writing alike.
    EXPECT_FALSE(pixmap.GetPaletteEntry(256, red, green, blue));
    EXPECT_FALSE(pixmap.SetPaletteEntry(256, 1, 2, 3));
    ASSERT_TRUE(pixmap.SetPaletteEntry(3, 1, 2, 3));
    ASSERT_TRUE(pixmap.GetPaletteEntry(3, red, green, blue));
    EXPECT_EQ(red, 1);
    EXPECT_EQ(green, 2);
    EXPECT_EQ(blue, 3);
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(1, 2, 3), 3);
    // Entry 0 (black) and entry 3 are equally near to (1, 1, 1) by the sum of differences (3 and
    // 3); the first wins.
    ASSERT_TRUE(pixmap.SetPaletteEntry(3, 2, 2, 2));
    EXPECT_EQ(pixmap.FindNearestPaletteIndex(1, 1, 1), 0);

    // Nine pixels of 1 bit need a second byte. Column 8 is the first pixel of byte 1, and the
    // leftmost pixel is the highest bit, so setting it gives 0x80.
    WinGDIPIPixmap mono(9, 1, 1, nullptr, false);
    EXPECT_EQ(mono.GetPaletteSize(), 2u);
    EXPECT_FALSE(mono.GetPaletteEntry(2, red, green, blue));
    {
        PixLock lock(&mono);
        mono.SetPixelIndex(0, 8, 1);
        EXPECT_EQ(mono.GetPixelIndex(0, 8), 1);
        EXPECT_EQ(mono.GetRowPointer(0)[1], 0x80);
    }

    // A true-colour pixmap has no table, so entry 0 is refused as well and the nearest-index
    // search falls back to 0.
    WinGDIPIPixmap rgb(1, 1, 24, nullptr, false);
    EXPECT_EQ(rgb.GetPaletteSize(), 0u);
    EXPECT_FALSE(rgb.GetPaletteEntry(0, red, green, blue));
    EXPECT_EQ(rgb.FindNearestPaletteIndex(1, 1, 1), 0);
}

TEST(GdiPlusTest, MapRasterOpIsAlwaysSourceCopy) {
    // The pixmap is left empty on purpose of the check: the mapping needs no bitmap, and each code
    // tried gives the GDI source-copy operation.
    WinGDIPIPixmap pixmap;
    for (int32_t code : {0, 1, 2, 3, 4, 9}) EXPECT_EQ(pixmap.MapRasterOp(code), 0x00CC0020u) << code;
}

// A packed DIB: 40-byte header, colour table, pixels.
std::vector<uint8_t> PackedDib(int32_t width, int32_t height, uint16_t bits,
                               const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels) {
    // Table entries are 4 bytes each, so an 8-byte table sets clrUsed to 2. The caller passes
    // pixel rows already padded to a multiple of 4 bytes, and in bottom-up order when the height
    // is positive.
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = bits;
    header.clrUsed = uint32_t(table.size() / 4);
    std::vector<uint8_t> dib(40);
    std::memcpy(dib.data(), &header, 40);
    dib.insert(dib.end(), table.begin(), table.end());
    dib.insert(dib.end(), pixels.begin(), pixels.end());
    return dib;
}

// 32-bit bit-field DIBs scale each masked value to 0-255, masks of up to 32 bits included.
TEST(GdiPlusTest, WideBitFieldMasksScaleToFullChannels) {
    // Each value is scaled by 255 / largest value of its mask, and the fraction is dropped. A
    // value of 5 under a 4-bit mask gives 5 * 255 / 15 = 85, and 0x80000000 under a full 32-bit
    // mask gives 127.5, so 127. That second product does not fit in 32 bits. An empty mask gives 0
    // for its channel.
    const struct {
        uint32_t masks[3];
        uint32_t pixel;
        uint8_t red, green, blue;
    } rows[] = {
        {{0xFFFFFFFF, 0, 0}, 0xFFFFFFFF, 255, 0, 0},
        {{0xFFFFFFFF, 0, 0}, 0x80000000, 127, 0, 0},
        {{0xFFFFFFFF, 0, 0}, 0x00000000, 0, 0, 0},
        {{0xFFFFFFF0, 0x0000000F, 0}, 0xFFFFFFF5, 255, 85, 0},
        {{0xFFFF0000, 0x0000FF00, 0x000000FF}, 0xFFFF8001, 255, 128, 1},
        {{0x000000FF, 0xFFFFFF00, 0}, 0xFFFFFF7F, 127, 255, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.masks[0] << " " << row.pixel);
        std::vector<uint8_t> dib = PackedDib(1, 1, 32, {}, {});
        dib[16] = 3; // compression: bit fields
        // The three masks follow the 40-byte header and the pixel follows them, lowest byte first,
        // so the block has 40 + 12 + 4 = 56 bytes. Appending can move the vector's memory, so the
        // pointers into it are taken only after this loop.
        for (uint32_t value : {row.masks[0], row.masks[1], row.masks[2], row.pixel})
            for (int i = 0; i < 4; ++i) dib.push_back(uint8_t(value >> (8 * i)));
        WinGDIPIPixmap pixmap(dib.data(), DIBBits(dib.data()), true);
        uint8_t red = 0, green = 0, blue = 0;
        pixmap.GetPixelRGB(0, 0, red, green, blue);
        EXPECT_EQ(red, row.red);
        EXPECT_EQ(green, row.green);
        EXPECT_EQ(blue, row.blue);
    }
}

TEST(GdiPlusTest, SetFromDIBWrapKeepsTheMemoryOrder) {
    // 1 x 2 at 24 bits, bottom-up: memory row 0 (blue) is the bottom row, row 1 (red) the top.
    const std::vector<uint8_t> dib = PackedDib(1, 2, 24, {}, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0});
    // Row 0 must read as red although blue comes first in memory. Wrapping leaves the rows where
    // they are and records their direction in the flag.
    WinGDIPIPixmap wrapped(dib.data(), DIBBits(dib.data()), true);
    EXPECT_TRUE(wrapped.IsTopDown());
    EXPECT_EQ(wrapped.GetPixelFormat(), Code("24BG"));
    uint8_t red = 0, green = 0, blue = 0;
    wrapped.GetPixelRGB(0, 0, red, green, blue);
    EXPECT_EQ(red, 0xFF);
    // Without wrap: a new top-down bitmap of the same picture.
    WinGDIPIPixmap copied(dib.data(), DIBBits(dib.data()), false);
    EXPECT_FALSE(copied.IsTopDown());
    copied.GetPixelRGB(1, 0, red, green, blue);
    EXPECT_EQ(blue, 0xFF);
    EXPECT_EQ(red, 0);
    // The import keeps no reference to the block.
    WinGDIPIPixmap imported;
    {
        // The pixel bytes are overwritten and the block is then destroyed before the imported
        // pixmap is read, so a pointer kept into the block would show up as a wrong colour.
        std::vector<uint8_t> block = dib;
        imported.SetFromPackedDIB(block.data());
        std::memset(block.data() + 40, 0x55, 8);
    }
    imported.GetPixelRGB(0, 0, red, green, blue);
    EXPECT_EQ(red, 0xFF);
}

TEST(GdiPlusTest, SetFromDIBCopyConvertsToTheDepthsFormat) {
    // 16-bit 5-5-5 becomes ARGB 1-5-5-5, opaque.
    const std::vector<uint8_t> dib16 = PackedDib(1, 1, 16, {}, {0x00, 0x7C, 0, 0});
    // The two bytes form 0x7C00: red is 31, the largest 5-bit value, and green and blue are 0. Red
    // must therefore come back as 255.
    WinGDIPIPixmap sixteen(dib16.data(), DIBBits(dib16.data()), false);
    EXPECT_EQ(sixteen.GetPixelFormat(), Code("5551"));
    uint8_t red = 0, green = 0, blue = 0;
    sixteen.GetPixelRGB(0, 0, red, green, blue);
    EXPECT_EQ(red, 0xFF);
    // 32 bits become ARGB.
    const std::vector<uint8_t> dib32 = PackedDib(1, 1, 32, {}, {1, 2, 3, 0});
    WinGDIPIPixmap wide(dib32.data(), DIBBits(dib32.data()), false);
    EXPECT_EQ(wide.GetPixelFormat(), Code("BGRA"));
    // 8 bits keep indexes and table.
    const std::vector<uint8_t> dib8 = PackedDib(2, 1, 8, {0, 0, 0, 0, 9, 8, 7, 0}, {1, 0, 0, 0});
    // Table entries are stored blue, green, red, so entry 1 (9, 8, 7) reads as red 7 and blue 9.
    // The table keeps the 2 entries named in the header instead of growing to 256.
    WinGDIPIPixmap indexed(dib8.data(), DIBBits(dib8.data()), false);
    EXPECT_EQ(indexed.GetPaletteSize(), 2u);
    {
        PixLock lock(&indexed);
        EXPECT_EQ(indexed.GetPixelIndex(0, 0), 1);
    }
    indexed.GetPixelRGB(0, 0, red, green, blue);
    EXPECT_EQ(red, 7);
    EXPECT_EQ(blue, 9);

    const std::vector<uint8_t> bad = PackedDib(1, 1, 7, {}, {0, 0, 0, 0});
    // An unsupported depth and a missing DIB both throw from the constructor, even when wrapping
    // is asked for.
    ExpectKV([&] { WinGDIPIPixmap pixmap(bad.data(), DIBBits(bad.data()), true); }, kDomainKV, 1);
    ExpectKV([&] { WinGDIPIPixmap pixmap(nullptr, nullptr, true); }, kDomainKV, 1);
}

// A 32-bit top-down DIB section selected into a memory dc.
struct SectionDc {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP section = nullptr;
    // The bitmap that the dc held at first, kept so that it can be selected back before the dc is
    // deleted.
    gdi::HGDIOBJ previous = nullptr;
    // Points into memory that belongs to the section, so it is valid only until the section is
    // deleted.
    uint8_t* bits = nullptr;

    SectionDc(int32_t width, int32_t height, uint16_t bitCount) {
        gdi::BitmapInfoHeader header;
        header.size = 40;
        header.width = width;
        // The negative height makes the section top-down, so `bits` starts at the top row and
        // tests can index pixels from it directly. The depth follows `bitCount`.
        header.height = -height;
        header.planes = 1;
        header.bitCount = bitCount;
        void* memory = nullptr;
        section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &memory, nullptr, 0);
        bits = static_cast<uint8_t*>(memory);
        dc = gdi::CreateCompatibleDC(nullptr);
        previous = gdi::SelectObject(dc, section);
    }
    ~SectionDc() {
        // The order matters: GDI does not delete a bitmap that is still selected into a dc, so the
        // old bitmap goes back first, and the section is deleted last.
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(section);
    }
};

TEST(GdiPlusTest, CreateForDCTakesTheDcsFormat) {
    // The dc's bitmap is 2 x 2 while the pixmap is asked for 5 x 3: only the format comes from the
    // dc, the size from the arguments.
    SectionDc target(2, 2, 24);
    WinGDIPIPixmap pixmap(5, 3, target.dc);
    EXPECT_EQ(pixmap.GetWidth(), 5);
    EXPECT_EQ(pixmap.GetHeight(), 3);
    EXPECT_EQ(pixmap.GetPixelFormat(), Code("24BG"));
    ExpectKV([] { WinGDIPIPixmap bad(5, 3, gdi::HDC(nullptr)); }, kDomainKV, 1);
}

// A pixmap whose pixel (row, column) has blue = 16 * row + column + 1.
std::unique_ptr<WinGDIPIPixmap> Numbered(int32_t width, int32_t height) {
    // Values are unique while there are at most 16 columns and the sum fits a byte: pixel (1, 1)
    // is 0x12. The + 1 keeps them all above 0, so an undrawn pixel of a new pixmap cannot pass for
    // a drawn one.
    auto pixmap = std::make_unique<WinGDIPIPixmap>(width, height, 32, nullptr, false);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            pixmap->SetPixelRGB(uint16_t(row), uint16_t(column), 0, 0, uint8_t(16 * row + column + 1));
    return pixmap;
}

uint8_t BlueAt(PIPixmap& pixmap, int32_t row, int32_t column) {
    uint8_t red = 0, green = 0, blue = 0;
    pixmap.GetPixelRGB(uint16_t(row), uint16_t(column), red, green, blue);
    return blue;
}

TEST(GdiPlusTest, DrawWithQualityScalesAndRestoresTheQuality) {
    auto source = Numbered(2, 1);
    WinGDIPIPixmap target(4, 2, 32, nullptr, false);
    // Quality 6 is nearest neighbour, so the two source pixels 1 and 2 are each repeated across
    // two columns. A blending mode could give other values in between.
    target.DrawWithQuality(source.get(), PixelRect{0, 0, 4, 2}, PixelRect{0, 0, 2, 1}, 0, 6);
    EXPECT_EQ(target.GetQuality(), 1);
    const uint8_t expected[2][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(BlueAt(target, row, column), expected[row][column]) << row << "," << column;
    // The draw acquires and releases its own graphics, so nothing is left held by a caller that
    // had none.
    EXPECT_EQ(target.GetGraphicsCount(), 0);
    WinGDIPIPixmap empty;
    ExpectKV(
        [&] {
            empty.Draw(source.get(), PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0);
        },
        kDomainKV, 1);
}

TEST(GdiPlusTest, DrawFromADibPixmap) {
    // A bottom-up 24-bit DIB pixmap, 1 x 2: memory row 0 blue 0x10 (the bottom), row 1 blue 0x20.
    const uint8_t bits[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
    WinPIPixmap dib(1, 2, 24, bits, true);
    // Without a dc: drawn with GDI+, rows counted from the top of the picture.
    WinGDIPIPixmap target(1, 2, 32, nullptr, false);
    target.Draw(&dib, PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, 0);
    EXPECT_EQ(BlueAt(target, 0, 0), 0x20);
    EXPECT_EQ(BlueAt(target, 1, 0), 0x10);
    // With a dc held: copied with GDI onto it, and written back when the dc is given back.
    WinGDIPIPixmap held(1, 2, 32, nullptr, false);
    // The graphics is acquired before the dc is asked for, and a repeated GetDC returns the same
    // handle. The dc goes back before the graphics, and the pixels are read only after both,
    // because the GDI drawing reaches the bitmap when the dc is released.
    held.AcquireGraphics();
    ASSERT_NE(held.GetDC(), nullptr);
    EXPECT_EQ(held.GetDC(), held.GetDC());
    held.Draw(&dib, PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, 0);
    held.ReleaseDC();
    held.ReleaseGraphics();
    EXPECT_EQ(BlueAt(held, 0, 0), 0x20);
    EXPECT_EQ(BlueAt(held, 1, 0), 0x10);
}

// A DIB of the case's layout whose every byte differs from its neighbours, in a block of exactly its
// size (a read past the pixels is a read past the block), and the header with its masks or table.
struct DibLayoutCase {
    const char* name;
    int32_t width;
    int32_t height; // negative: top-down
    uint16_t depth;
    // Bit fields add three masks after the header. The masks that MakeLayoutDib writes are 5-6-5,
    // so that choice fits only 16-bit cases.
    uint32_t compression;
};

struct DibUnderTest {
    // Header and pixels are kept in separate blocks, so code that looks for the pixels right
    // behind the header would read the wrong memory.
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
};

DibUnderTest MakeLayoutDib(const DibLayoutCase& c) {
    DibUnderTest dib;
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, c.width, c.height, c.depth);
    h.compression = c.compression;
    // The full table is written: at 8 bits, 4 << 8 = 1024 bytes for 256 entries. Masks, if there
    // are any, lie between the header and the table.
    const uint32_t tableBytes = c.depth <= 8 ? (4u << c.depth) : 0;
    const uint32_t maskBytes = c.compression == gdi::kBiBitFields ? 12 : 0;
    dib.header.resize(sizeof h + maskBytes + tableBytes);
    std::memcpy(dib.header.data(), &h, sizeof h);
    if (maskBytes != 0) {
        const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(dib.header.data() + sizeof h, masks, sizeof masks);
    }
    for (uint32_t i = 0; i < tableBytes; ++i) dib.header[sizeof h + maskBytes + i] = uint8_t(i * 7 + 3);
    // The size covers whole padded rows: 5 x 3 at 24 bits gives 16 * 3 = 48 bytes. The height is
    // passed with its sign, so a top-down case needs a positive size from it too.
    dib.bits.resize(DIBImageSize(c.width, c.height, c.depth));
    // Neighbouring bytes differ by 37 modulo 256, and since 37 is odd a value repeats only after
    // 256 bytes. Padding is filled as well, so a row read at a wrong offset changes the pixels.
    for (size_t i = 0; i < dib.bits.size(); ++i) dib.bits[i] = uint8_t(i * 37 + 11);
    return dib;
}

// Every pixel of two GDI+ bitmaps, as GDI+ answers them.
void ExpectSamePixels(gdiplus::Bitmap& got, gdiplus::Bitmap& want, const std::string& what) {
    // A failed ASSERT returns from this helper only, and the calling test goes on. Sizes are
    // compared first so that the loops stay inside both bitmaps.
    ASSERT_EQ(got.GetWidth(), want.GetWidth()) << what;
    ASSERT_EQ(got.GetHeight(), want.GetHeight()) << what;
    for (int32_t y = 0; y < int32_t(want.GetHeight()); ++y)
        for (int32_t x = 0; x < int32_t(want.GetWidth()); ++x) {
            gdiplus::ARGB a = 0, b = 0;
            ASSERT_EQ(got.GetPixel(x, y, &a), gdiplus::Ok) << what;
            ASSERT_EQ(want.GetPixel(x, y, &b), gdiplus::Ok) << what;
            ASSERT_EQ(a, b) << what << " at " << x << "," << y;
        }
}

// A DIB pixmap is drawn into a GDI+ pixmap from a view over its pixels where GDI+ reads them as they
// are (24 and 32 bits uncompressed) and from GDI+'s copy otherwise: either way every pixel drawn is the
// one a draw from the copy gives, at 1:1, scaled, and from the picture's last row and column.
TEST(GdiPlusTest, DibDrawsGiveWhatADrawFromACopyGives) {
    const DibLayoutCase cases[] = {
        {"24 bits bottom-up, padded rows", 5, 3, 24, gdi::kBiRgb},
        {"24 bits top-down", 3, -4, 24, gdi::kBiRgb},
        {"24 bits one pixel", 1, 1, 24, gdi::kBiRgb},
        {"32 bits bottom-up", 4, 3, 32, gdi::kBiRgb},
        {"32 bits top-down", 3, -2, 32, gdi::kBiRgb},
        {"16 bits with masks (copied)", 5, 3, 16, gdi::kBiBitFields},
        {"8 bits indexed (copied)", 6, 3, 8, gdi::kBiRgb},
    };
    for (const DibLayoutCase& c : cases) {
        DibUnderTest dib = MakeLayoutDib(c);
        const int32_t w = c.width, h = std::abs(c.height);

        // The view and the copy read the same pixels in the same format.
        std::unique_ptr<gdiplus::Bitmap> view = BitmapOverDIB(dib.header.data(), dib.bits.data());
        std::unique_ptr<gdiplus::Bitmap> copy =
            gdiplus::Bitmap::FromGdiDib(dib.header.data(), dib.bits.data());
        // Both must exist in the copied cases too: for layouts that cannot be viewed in place,
        // BitmapOverDIB still has to return a bitmap. `dib` stays alive for the whole pass,
        // because a view reads its pixels from there.
        ASSERT_TRUE(view && copy) << c.name;
        EXPECT_EQ(view->GetPixelFormat(), copy->GetPixelFormat()) << c.name;
        ExpectSamePixels(*view, *copy, c.name);

        // The pixmap keeps a copy of the pixels in a section of its own; both draws read that copy.
        WinPIPixmap source(dib.header.data(), dib.bits.data(), true);
        // The comparison covers the padding too, so it shows that the section keeps the rows in
        // the same order and layout as the given DIB.
        ASSERT_EQ(std::memcmp(source.GetBits(), dib.bits.data(), dib.bits.size()), 0) << c.name;
        struct Draw {
            PixelRect target, from;
        };
        // The second draw scales by a factor that is not whole: for 5 x 3 it fills 11 x 7 pixels
        // from (1, 1). The third enlarges the last pixel to 3 x 3, where a scaler is most likely
        // to reach past the end of the source.
        const Draw draws[] = {
            {{0, 0, w, h}, {0, 0, w, h}},
            {{1, 1, 2 * w + 1, 2 * h + 1}, {0, 0, w, h}},
            {{0, 0, 3, 3}, {w - 1, h - 1, 1, 1}},
        };
        for (const Draw& d : draws) {
            // For 5 x 3 the target is 13 x 9, so the scaled draw, which ends before column 12 and
            // row 8, leaves a border. The comparison covers the border as well, which catches
            // drawing outside the rectangle.
            const int32_t tw = 2 * w + 3, th = 2 * h + 3;
            WinGDIPIPixmap target(tw, th, 32, nullptr, false);
            target.Draw(&source, d.target, d.from, 0);
            std::unique_ptr<gdiplus::Bitmap> reference =
                gdiplus::Bitmap::Create(tw, th, gdiplus::PixelFormat32bppARGB);
            ASSERT_TRUE(reference);
            // No interpolation mode is set on this graphics. The pixmap draws with its starting
            // quality 1, which also maps to the default mode, so the two results can be compared
            // exactly.
            std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromImage(reference.get());
            ASSERT_TRUE(graphics);
            std::unique_ptr<gdiplus::Bitmap> fromCopy =
                gdiplus::Bitmap::FromGdiDib(source.GetHeader(), source.GetBits());
            ASSERT_EQ(graphics->DrawImage(
                          fromCopy.get(),
                          gdiplus::Rect{d.target.left, d.target.top, d.target.width, d.target.height},
                          d.from.left, d.from.top, d.from.width, d.from.height, gdiplus::UnitPixel),
                      gdiplus::Ok);
            // The graphics is given up before the reference is read, so that its drawing is
            // finished.
            graphics.reset();
            ExpectSamePixels(*target.GetBitmap(), *reference,
                             std::string(c.name) + " into " + std::to_string(d.target.width) + "x" +
                                 std::to_string(d.target.height));
        }
    }
}

TEST(GdiPlusTest, DrawToDCCopiesOntoTheDcsBitmap) {
    auto source = Numbered(2, 2);
    SectionDc target(2, 2, 32);
    // The section's rows are 8 bytes long, so byte 4 is column 1 of row 0 and byte 8 is column 0
    // of row 1, whose value is 16 + 0 + 1 = 0x11.
    source->DrawToDC(target.dc, gdi::Rect{0, 0, 2, 2}, gdi::Rect{0, 0, 2, 2}, 0);
    EXPECT_EQ(target.bits[0], 0x01);
    EXPECT_EQ(target.bits[4], 0x02);
    EXPECT_EQ(target.bits[8], 0x11);
    // From the held dc with GDI, stretched.
    SectionDc wide(4, 2, 32);
    source->AcquireGraphics();
    ASSERT_NE(source->GetDC(), nullptr);
    source->DrawToDC(wide.dc, gdi::Rect{0, 0, 4, 2}, gdi::Rect{0, 0, 2, 2}, 0);
    source->ReleaseDC();
    source->ReleaseGraphics();
    EXPECT_EQ(wide.bits[0], 0x01);
    EXPECT_EQ(wide.bits[4], 0x01);
    EXPECT_EQ(wide.bits[8], 0x02);
    // Rows of the wide section are 16 bytes, so this is row 1, column 3. Stretched to double
    // width, it comes from source pixel (1, 1), which is 0x12.
    EXPECT_EQ(wide.bits[16 + 12], 0x12);
}

TEST(GdiPlusTest, CopyFromCopiesInsteadOfSharing) {
    auto source = Numbered(2, 2);
    WinGDIPIPixmap copy;
    ASSERT_TRUE(copy.CopyFrom(source.get()));
    // The source is changed after the copy and later destroyed, so shared pixels would show 0x77
    // here or fail in the read after the reset.
    source->SetPixelRGB(0, 0, 0, 0, 0x77);
    EXPECT_EQ(BlueAt(copy, 0, 0), 0x01);
    EXPECT_EQ(BlueAt(copy, 1, 1), 0x12);
    source.reset();
    EXPECT_EQ(BlueAt(copy, 1, 0), 0x11);
    // From a bottom-up DIB pixmap: turned upright.
    const uint8_t bits[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
    WinPIPixmap dib(1, 2, 24, bits, true);
    // The target already holds a picture, which the new one replaces. A null source is answered
    // with false, not with an exception.
    ASSERT_TRUE(copy.CopyFrom(&dib));
    EXPECT_EQ(BlueAt(copy, 0, 0), 0x20);
    EXPECT_FALSE(copy.CopyFrom(nullptr));
}

TEST(GdiPlusTest, ReleaseEmptiesThePixmap) {
    WinGDIPIPixmap pixmap(3, 3, 24, nullptr, false);
    pixmap.AcquireGraphics();
    pixmap.Lock();
    // Release is called while a graphics and a lock are still held: it must drop both along with
    // the bitmap, and leave a pixmap on which Create works again.
    pixmap.Release();
    EXPECT_EQ(pixmap.GetBitmap(), nullptr);
    EXPECT_EQ(pixmap.GetLockedData(), nullptr);
    EXPECT_EQ(pixmap.GetGraphicsCount(), 0);
    EXPECT_EQ(pixmap.GetWidth(), 0);
    pixmap.Create(2, 2, 8, 16);
    EXPECT_EQ(pixmap.GetDepth(), 8);
    EXPECT_EQ(pixmap.GetPaletteSize(), 256u); // colours-used is not taken
}

class GdiPlusFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-gdiplus-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array. A failed ASSERT in SetUp skips the test body.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        win32::DriveConfig config;
        config.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('T', config));
    }
    void TearDown() override {
        // The drive is unmapped before its folder is removed. The error_code form of remove_all
        // reports a failure without throwing, so cleaning up cannot hide the test's own result.
        win32::ResetDrives();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

TEST_F(GdiPlusFileTest, SaveAndLoadBmp) {
    auto source = Numbered(3, 2);
    ASSERT_TRUE(source->SaveBMP("T:\\picture.bmp"));
    ASSERT_TRUE(std::filesystem::exists(folder_ / "picture.bmp"));
    WinGDIPIPixmap loaded;
    ASSERT_TRUE(loaded.LoadBMP("T:\\picture.bmp"));
    EXPECT_EQ(loaded.GetWidth(), 3);
    EXPECT_EQ(loaded.GetHeight(), 2);
    EXPECT_TRUE(loaded.IsTopDown()); // the file's rows run upward
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(BlueAt(loaded, row, column), 16 * row + column + 1);
    // A missing file and an empty pixmap are both answered with false, so callers have to check
    // the result.
    EXPECT_FALSE(loaded.LoadBMP("T:\\missing.bmp"));
    EXPECT_FALSE(WinGDIPIPixmap().SaveBMP("T:\\empty.bmp"));
}

TEST(GdiPlusTest, FastCacheDrawsTheClonedArea) {
    auto source = Numbered(4, 4);
    WinGDIPIPixmap target(6, 6, 32, nullptr, false);
    // The cached area is given as left, top, width, height: the 2 x 2 pixels from (1, 1), with the
    // values 0x12, 0x13, 0x22 and 0x23.
    WinFastCachePixmap cache(source.get(), PixelRect{1, 1, 2, 2}, &target);
    EXPECT_EQ(target.GetGraphicsCount(), 0);
    source->SetPixelRGB(1, 1, 0, 0, 0x77); // the cache holds its own copy
    // The position is given as column 3, row 2, while BlueAt takes the row first. The pixels just
    // left of the area and just below it must stay 0.
    cache.Draw(&target, 3, 2);
    EXPECT_EQ(BlueAt(target, 2, 3), 0x12);
    EXPECT_EQ(BlueAt(target, 2, 4), 0x13);
    EXPECT_EQ(BlueAt(target, 3, 3), 0x22);
    EXPECT_EQ(BlueAt(target, 3, 4), 0x23);
    EXPECT_EQ(BlueAt(target, 2, 2), 0x00);
    EXPECT_EQ(BlueAt(target, 4, 3), 0x00);
    EXPECT_EQ(target.GetGraphicsCount(), 0);

    WinPIPixmap dib(2, 2, 24);
    // The cache draws only onto a GDI+ pixmap, so a DIB pixmap as the target throws.
    ExpectKV([&] { cache.Draw(&dib, 0, 0); }, kDomainKV, 1);
    // The area runs from 3 to 5 in a 4 x 4 source. Construction does not throw for it, and the
    // error appears only at the first draw, with a code of its own.
    WinFastCachePixmap outside(source.get(), PixelRect{3, 3, 2, 2}, &target);
    ExpectKV([&] { outside.Draw(&target, 0, 0); }, kDomainKV, 2); // nothing cached: invalid parameter

    WinFastCachePixmap whole(source->GetBitmap(), &target);
    whole.Draw(&target, 0, 0);
    EXPECT_EQ(BlueAt(target, 0, 0), 0x01);
}

} // namespace
