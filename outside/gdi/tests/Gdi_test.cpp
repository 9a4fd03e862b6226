// Tests of the GDI stand-in: DIB sections, handles, colour tables, StretchDIBits conversions, row order,
// stretching (against a plain per-pixel form at video sizes), mirroring, raster operations, GetDIBits,
// copies between dcs and bitmaps of the program's resources.
#include "outside/gdi/Brushes.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "outside/gdi/Raster.h"
#include "outside/gdi/Regions.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using gditest::SectionDc;
using gditest::TestDib;

// TestDib writes the number of entries into clrUsed and sizes its block from it, so the count
// matters even while the colours are blank: a 4-bit DIB made with Table(16) carries 64 bytes of
// colours after its header.
std::vector<gdi::RgbQuad> Table(uint32_t entries) {
    return std::vector<gdi::RgbQuad>(entries);
}

TEST(GdiSectionTest, CreateGivesZeroedMemoryAndAFullTable) {
    // The table's entries are written blue, green, red, reserved, so {0, 0, 255, 0} is red. Three
    // 8-bit pixels take 3 bytes, padded to a row of 4.
    const TestDib dib(3, 2, 8, {{0, 0, 255, 0}, {0, 255, 0, 0}});
    SectionDc section(dib);
    ASSERT_NE(section.Section(), nullptr);
    ASSERT_NE(section.Bits(), nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(section.Bits()[i], 0) << i; // 2 rows of 4 bytes
    // The DIB names two colours, yet the section answers with the 256 that an 8-bit index can
    // reach. The count returned is therefore 256 and not 2, and entry 2, the first one not given,
    // reads as black.
    gdi::RgbQuad colours[256];
    EXPECT_EQ(gdi::GetDIBColorTable(section.Dc(), 0, 256, colours), 256u);
    EXPECT_EQ(colours[0].red, 255);
    EXPECT_EQ(colours[1].green, 255);
    EXPECT_EQ(colours[2].red + colours[2].green + colours[2].blue, 0);
}

// Each row spoils one property of an otherwise acceptable 1 x 1 DIB, so a refusal can be laid to
// that property. The refusal has three parts that callers may rely on: a null handle, the bits
// pointer set to null, and the invalid-parameter error.
TEST(GdiSectionTest, CreateRefusesWhatItCannotHold) {
    struct Row {
        const char* what;
        int32_t width, height;
        uint16_t bits;
        uint32_t compression;
        uint32_t headerSize;
        uint32_t usage;
    };
    // The largest row needs 65536 * 4 = 2^18 bytes a line and 2^16 lines, 2^34 bytes in all. The
    // low 32 bits of that product are 0, so a size worked out in 32 bits would look like an empty
    // bitmap instead of one that is too large.
    const Row rows[] = {
        {"width 0", 0, 1, 24, gdi::kBiRgb, 40, 0},
        {"height 0", 1, 0, 24, gdi::kBiRgb, 40, 0},
        {"negative width", -1, 1, 24, gdi::kBiRgb, 40, 0},
        {"2 bits", 1, 1, 2, gdi::kBiRgb, 40, 0},
        {"0 bits", 1, 1, 0, gdi::kBiRgb, 40, 0},
        {"64 bits", 1, 1, 64, gdi::kBiRgb, 40, 0},
        {"run-length compression", 1, 1, 8, 1, 40, 0},
        {"masks at 24 bits", 1, 1, 24, gdi::kBiBitFields, 40, 0},
        {"header of 20 bytes", 1, 1, 24, gdi::kBiRgb, 20, 0},
        {"more than 2^31 bytes", 65536, 65536, 32, gdi::kBiRgb, 40, 0},
        {"palette-index usage", 1, 1, 24, gdi::kBiRgb, 40, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint32_t> masks;
        // The masks are put into the block when the compression calls for them, so the 24-bit row
        // is a complete header with masks and is refused for its depth, not for a block that is
        // too short.
        if (row.compression == gdi::kBiBitFields) masks = {0xFF0000, 0xFF00, 0xFF};
        TestDib dib(row.width, row.height, row.bits, {}, row.compression, masks);
        // TestDib writes the true header size of 40. The size is the first field of the header, so
        // overwriting the first 4 bytes of the block turns it into 20 for the one row that asks
        // for it.
        uint32_t size = row.headerSize;
        std::memcpy(dib.info.data(), &size, 4);
        // The pointer starts as a non-null value, so finding null afterwards proves that the
        // failing call wrote it. The last error is cleared for the same reason: a code left by the
        // row before would otherwise pass.
        void* bits = reinterpret_cast<void*>(1);
        win32::SetLastError(0);
        EXPECT_EQ(gdi::CreateDIBSection(nullptr, dib.Info(), row.usage, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    }
}

TEST(GdiDcTest, WindowOriginIsKeptPerDcAndShiftsDevicePoints) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // The point starts at 7, 7 so that the zeros read back must come from the call. The same trick
    // is used with other start values further down.
    gdi::Point origin{7, 7};
    ASSERT_TRUE(gdi::GetWindowOrgEx(dc, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    gdi::Point previous{};
    ASSERT_TRUE(gdi::SetWindowOrgEx(dc, 10, 20, &previous));
    // The second call answers with the origin the first one set, not with the initial 0, 0, which
    // shows that the origin is stored between calls.
    ASSERT_TRUE(gdi::SetWindowOrgEx(dc, 30, -5, &previous));
    EXPECT_EQ(previous.x, 10);
    EXPECT_EQ(previous.y, 20);
    // Device = logical - window origin. The origin itself maps to 0, 0, and the point 0, 0 maps to
    // 0 - 30 = -30 and 0 - (-5) = 5. The points are converted in place.
    gdi::Point points[2] = {{30, -5}, {0, 0}};
    ASSERT_TRUE(gdi::LPtoDP(dc, points, 2));
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(points[1].x, -30);
    EXPECT_EQ(points[1].y, 5);
    ASSERT_TRUE(gdi::DeleteDC(dc));
    win32::SetLastError(0);
    EXPECT_FALSE(gdi::SetWindowOrgEx(dc, 1, 1, nullptr));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    EXPECT_FALSE(gdi::LPtoDP(dc, points, 1));
}

// Anisotropic mapping scales logical to device units by the extents, rounding to the nearest; text
// mode puts the extents back to 1 by 1 and ignores new ones.
TEST(GdiDcTest, AnisotropicMappingScalesByTheExtents) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::GetMapMode(dc), gdi::kMmText);
    // The call succeeds although text mode ignores the new extents, so a true result here does not
    // mean that the mapping changed. The extents have to be set again once the mode is
    // anisotropic.
    ASSERT_TRUE(gdi::SetWindowExtEx(dc, 1000, 1000, nullptr));
    gdi::Point extent{};
    ASSERT_TRUE(gdi::GetWindowExtEx(dc, &extent));
    EXPECT_EQ(extent.x, 1); // text mode keeps 1 by 1
    EXPECT_EQ(gdi::SetMapMode(dc, gdi::kMmAnisotropic), gdi::kMmText);
    ASSERT_TRUE(gdi::SetWindowExtEx(dc, 1000, 1000, nullptr));
    ASSERT_TRUE(gdi::SetViewportExtEx(dc, 666, 1500, nullptr));
    // The viewport origin is added after the scaling and is not scaled itself: x = 300 gives 300 *
    // 666 / 1000 = 199.8, rounded to 200, then + 4 = 204.
    ASSERT_TRUE(gdi::SetViewportOrgEx(dc, 4, 0, nullptr));
    // The small values pin the rounding. x = 1 gives 0.666, rounded to 1, + 4 = 5; y = 1 gives
    // 1.5, rounded to 2; y = -1 gives -1.5, rounded to -2. A half therefore goes away from zero on
    // both sides, which neither truncation nor adding a half and taking the floor would give.
    const struct {
        gdi::Point logical, device;
    } cases[] = {{{0, 0}, {4, 0}},
                 {{300, 300}, {204, 450}},
                 {{1, 1}, {5, 2}},
                 {{-3, -1}, {2, -2}},
                 {{1000, 1000}, {670, 1500}}};
    for (const auto& c : cases) {
        gdi::Point point = c.logical;
        ASSERT_TRUE(gdi::LPtoDP(dc, &point, 1));
        EXPECT_EQ(point.x, c.device.x) << c.logical.x;
        EXPECT_EQ(point.y, c.device.y) << c.logical.y;
    }
    // The way back takes the viewport origin off first and then scales by the inverse ratio: (670
    // - 4) * 1000 / 666 = 1000 and 1500 * 1000 / 1500 = 1000.
    gdi::Point back = {670, 1500};
    ASSERT_TRUE(gdi::DPtoLP(dc, &back, 1));
    EXPECT_EQ(back.x, 1000);
    EXPECT_EQ(back.y, 1000);
    win32::SetLastError(0);
    // An extent of 0 would leave DPtoLP dividing by zero, so it is refused, and the extents set
    // before stay in force.
    EXPECT_FALSE(gdi::SetViewportExtEx(dc, 0, 5, nullptr));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    // A mode that is not supported answers 0, which is no valid mode, and changes nothing: the
    // next call still reports anisotropic as the previous mode.
    EXPECT_EQ(gdi::SetMapMode(dc, 3), 0);
    EXPECT_EQ(gdi::SetMapMode(dc, gdi::kMmText), gdi::kMmAnisotropic);
    ASSERT_TRUE(gdi::GetViewportExtEx(dc, &extent));
    EXPECT_EQ(extent.x, 1);
    EXPECT_EQ(extent.y, 1);
    ASSERT_TRUE(gdi::DeleteDC(dc));
    EXPECT_EQ(gdi::GetMapMode(dc), 0);
}

TEST(GdiDcTest, MonochromeBitmapsTheirDescriptionAndTheBackgroundColour) {
    const uint8_t rows[2][4] = {{0x80, 0x01, 0, 0}, {0x00, 0xFF, 0, 0}}; // 17 pixels: 2 words a row
    // Rows given to CreateBitmap are aligned to 16-bit words, not to the 4 bytes of a DIB. 17
    // one-bit pixels need 3 bytes, rounded up to 4, which is the widthBytes expected below.
    gdi::HBITMAP mono = gdi::CreateBitmap(17, 2, 1, 1, rows);
    ASSERT_NE(mono, nullptr);
    gdi::BitmapDescription description;
    // Asked with no buffer, GetObjectA answers with the size the caller has to provide.
    EXPECT_EQ(gdi::GetObjectA(mono, 0, nullptr), int32_t(sizeof description));
    ASSERT_EQ(gdi::GetObjectA(mono, sizeof description, &description), int32_t(sizeof description));
    EXPECT_EQ(description.width, 17);
    EXPECT_EQ(description.height, 2);
    EXPECT_EQ(description.widthBytes, 4);
    EXPECT_EQ(description.bitsPixel, 1);
    // A device bitmap keeps its pixels to itself, so its description has no address for them. They
    // are reached through GetDCImage or GetBitmapBits instead.
    EXPECT_EQ(description.bits, nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ stock = gdi::SelectObject(dc, mono);
    gdi::PixelImage image;
    ASSERT_TRUE(gdi::GetDCImage(dc, image));
    EXPECT_EQ(image.top[0], 0x80);
    EXPECT_EQ(image.top[1], 0x01);
    // The second row is found through the image's own stride, since the stored row length is a
    // matter of the implementation and need not equal the 4 bytes passed in.
    EXPECT_EQ(image.top[image.stride + 1], 0xFF);
    EXPECT_EQ(gdi::GetBkColor(dc), 0x00FFFFFFu);
    EXPECT_EQ(gdi::SetBkColor(dc, 0x00123456), 0x00FFFFFFu);
    EXPECT_EQ(gdi::GetBkColor(dc), 0x00123456u);
    // The bitmap leaves the dc before the dc is deleted, so that the DeleteObject further down
    // finds it unselected and can succeed.
    gdi::SelectObject(dc, stock);
    gdi::DeleteDC(dc);
    EXPECT_EQ(gdi::GetBkColor(dc), gdi::kClrInvalid);
    EXPECT_EQ(gdi::CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    EXPECT_TRUE(gdi::DeleteObject(mono));
    EXPECT_EQ(gdi::GetObjectA(mono, sizeof description, &description), 0);
}

TEST(GdiHandleTest, SelectedBitmapsCannotBeDeletedAndStaleHandlesAreRefused) {
    const TestDib dib(1, 1, 24);
    void* bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, dib.Info(), gdi::kDibRgbColors, &bits, nullptr, 0);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(dc, nullptr);
    gdi::HGDIOBJ stock = gdi::SelectObject(dc, section);
    ASSERT_NE(stock, nullptr);
    // A bitmap selected into a dc is still in use, so deleting it is refused and its handle stays
    // valid: it is selected back out and then deleted further down.
    EXPECT_FALSE(gdi::DeleteObject(section));
    // The stock bitmap can be selected into any number of dcs and is never deleted.
    gdi::HDC other = gdi::CreateCompatibleDC(dc);
    EXPECT_EQ(gdi::SelectObject(other, stock), stock);
    // Deleting the stock bitmap reports success without doing anything. The handle is still good
    // afterwards, as it is selected into dc again a few lines below.
    EXPECT_TRUE(gdi::DeleteObject(stock));
    // A selected bitmap cannot go into a second dc.
    EXPECT_EQ(gdi::SelectObject(other, section), nullptr);
    // Selecting the stock bitmap answers with the section it replaces and frees the section from
    // the dc. Only after this step can the section be deleted.
    EXPECT_EQ(gdi::SelectObject(dc, stock), section);
    EXPECT_TRUE(gdi::DeleteObject(section));
    win32::SetLastError(0);
    // A second delete of the same handle has to fail with the invalid-handle error; a handle value
    // must not go on naming a freed object.
    EXPECT_FALSE(gdi::DeleteObject(section));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    EXPECT_EQ(gdi::SelectObject(dc, section), nullptr);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteDC(other));
    EXPECT_FALSE(gdi::DeleteDC(dc));
    // The remaining calls on a deleted dc fail through their ordinary failure value, here 0 in
    // place of a previous mode.
    EXPECT_EQ(gdi::SetStretchBltMode(dc, gdi::kColorOnColor), 0);
}

TEST(GdiTableTest, ColourTablesReadAndWriteWithinTheTable) {
    // The temporary TestDib is gone at the end of this statement, so the section has to hold its
    // own copy of the colours for the calls that follow.
    SectionDc section(TestDib(1, 1, 4, Table(16)));
    const gdi::RgbQuad entries[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    EXPECT_EQ(gdi::SetDIBColorTable(section.Dc(), 14, 3, entries), 2u); // 16 entries: 14 and 15
    gdi::RgbQuad read[4] = {};
    // Four entries from 13 on would end at 16, past the table, so three come back: 13, 14 and 15.
    // read[1] is therefore entry 14, the first one written, with red 3, and read[2] is entry 15,
    // with blue 4.
    EXPECT_EQ(gdi::GetDIBColorTable(section.Dc(), 13, 4, read), 3u);
    EXPECT_EQ(read[1].red, 3);
    EXPECT_EQ(read[2].blue, 4);
    // A start just past the last entry and a section without a colour table both give a count of 0
    // rather than touching the buffer's size or the table's end.
    EXPECT_EQ(gdi::GetDIBColorTable(section.Dc(), 16, 1, read), 0u);
    SectionDc trueColour(TestDib(1, 1, 24));
    EXPECT_EQ(gdi::GetDIBColorTable(trueColour.Dc(), 0, 1, read), 0u);
}

// One source pixel of each format drawn onto a 24-bit target.
TEST(GdiStretchTest, EverySourceFormatReachesTwentyFourBits) {
    struct Row {
        const char* what;
        TestDib dib;
        std::vector<uint8_t> pixel; // the source's one row (4 bytes)
        uint8_t blue, green, red;
    };
    // Builds a table that is blank except for one entry, so that a wrong bit order or index picks
    // a blank colour and shows up at once.
    auto table = [](uint32_t n, uint32_t at, gdi::RgbQuad entry) {
        auto colours = Table(n);
        colours[at] = entry;
        return colours;
    };
    // Five- and six-bit channels are widened by shifting, with zeros in the low bits. 0x7C00 has
    // red 31, which becomes 31 * 8 = 248, and 0x07E0 has green 63, which becomes 63 * 4 = 252;
    // neither reaches 255. The indexed rows test which end of the byte comes first: 0x80 is pixel
    // 0 of a 1-bit row and 0x50 holds index 5 in its high nibble.
    const Row rows[] = {
        {"1 bit, most significant first",
         TestDib(1, 1, 1, table(2, 1, {30, 20, 10, 0})),
         {0x80, 0, 0, 0},
         30,
         20,
         10},
        {"4 bits, high nibble first", TestDib(1, 1, 4, table(16, 5, {3, 2, 1, 0})), {0x50, 0, 0, 0}, 3, 2, 1},
        {"8 bits", TestDib(1, 1, 8, table(256, 200, {9, 8, 7, 0})), {200, 0, 0, 0}, 9, 8, 7},
        {"16 bits 5-5-5", TestDib(1, 1, 16), {0x00, 0x7C, 0, 0}, 0, 0, 248},
        {"16 bits 5-6-5 masks",
         TestDib(1, 1, 16, {}, gdi::kBiBitFields, {0xF800, 0x07E0, 0x001F}),
         {0xE0, 0x07, 0, 0},
         0,
         252,
         0},
        {"24 bits", TestDib(1, 1, 24), {1, 2, 3, 0}, 1, 2, 3},
        {"32 bits", TestDib(1, 1, 32), {4, 5, 6, 7}, 4, 5, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh zeroed section for each row keeps a value left by the row before from passing.
        // Its bytes lie in the order blue, green, red.
        SectionDc target(TestDib(1, 1, 24));
        ASSERT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, row.pixel.data(), row.dib.Info(),
                                     gdi::kDibRgbColors, gdi::kSrcCopy),
                  1);
        EXPECT_EQ(target.Bits()[0], row.blue);
        EXPECT_EQ(target.Bits()[1], row.green);
        EXPECT_EQ(target.Bits()[2], row.red);
    }
}

TEST(GdiStretchTest, TargetsOfEachFormatTakeTheNearestValue) {
    struct Row {
        const char* what;
        TestDib target;
        TestDib source;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> expected; // the target's first bytes
    };
    // Entries 1 and 2 are the same red on purpose. The source red of 190 is equally near to both,
    // and the lower index must win, so the expected byte is 1.
    const std::vector<gdi::RgbQuad> reds = {{0, 0, 0, 0}, {0, 0, 200, 0}, {0, 0, 200, 0}, {255, 255, 255, 0}};
    // Sixteen-bit results are stored low byte first. Red 255 in 5-5-5 is 0x7C00, written as 00 7C;
    // green and red 255 in 5-6-5 are 0xF800 + 0x07E0 = 0xFFE0, written as E0 FF. The fourth byte
    // of a 32-bit pixel is carried over between equal depths and is 0 when the source has none.
    const Row rows[] = {
        {"8 bits: first of two equal entries", TestDib(1, 1, 8, reds), TestDib(1, 1, 24), {0, 10, 190}, {1}},
        {"4 bits: high nibble", TestDib(1, 1, 4, reds), TestDib(1, 1, 24), {250, 250, 250}, {0x30}},
        {"1 bit: most significant bit",
         TestDib(1, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}),
         TestDib(1, 1, 24),
         {200, 200, 200},
         {0x80}},
        {"16 bits 5-5-5", TestDib(1, 1, 16), TestDib(1, 1, 24), {0, 0, 255}, {0x00, 0x7C}},
        {"16 bits 5-6-5",
         TestDib(1, 1, 16, {}, gdi::kBiBitFields, {0xF800, 0x07E0, 0x001F}),
         TestDib(1, 1, 24),
         {0, 255, 255},
         {0xE0, 0xFF}},
        {"32 bits from 24: fourth byte 0", TestDib(1, 1, 32), TestDib(1, 1, 24), {1, 2, 3}, {1, 2, 3, 0}},
        {"32 bits from 32: fourth byte kept",
         TestDib(1, 1, 32),
         TestDib(1, 1, 32),
         {1, 2, 3, 0x80},
         {1, 2, 3, 0x80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SectionDc target(row.target);
        std::vector<uint8_t> pixel = row.pixel;
        // The 24-bit pixels are listed as 3 bytes, but a DIB row takes a multiple of 4, so the row
        // is padded before its address is handed over.
        pixel.resize(4);
        ASSERT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, pixel.data(), row.source.Info(),
                                     gdi::kDibRgbColors, gdi::kSrcCopy),
                  1);
        // Only the bytes listed are compared; the rest of the target's row is padding or left out
        // of the table.
        for (size_t i = 0; i < row.expected.size(); ++i) EXPECT_EQ(target.Bits()[i], row.expected[i]) << i;
    }
}

// The source rectangle's y counts from the first row in memory; the part is drawn upright.
TEST(GdiStretchTest, SourceRowsCountFromTheFirstRowInMemory) {
    // One 24-bit pixel per row, rows 4 bytes apart; memory rows hold red 10, 20, 30, 40.
    const uint8_t rows[16] = {0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0};
    struct Case {
        int32_t sourceHeight;
        uint8_t top, bottom;
    };
    // Bottom-up: memory rows 1 and 2 are picture rows 2 and 1, so row 2 (30) is on top.
    // Top-down: memory rows 1 and 2 are picture rows 1 and 2.
    const Case cases[] = {{4, 30, 20}, {-4, 20, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceHeight);
        // The target is top-down in both cases, so a difference between them can come only from
        // the direction of the source. Byte 2 is the red of the upper row and byte 6, one 4-byte
        // row later, the red of the lower one.
        SectionDc target(TestDib(1, -2, 24)); // top-down: memory row 0 is device row 0
        ASSERT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 2, 0, 1, 1, 2, rows,
                                     TestDib(1, c.sourceHeight, 24).Info(), gdi::kDibRgbColors,
                                     gdi::kSrcCopy),
                  2);
        EXPECT_EQ(target.Bits()[2], c.top);
        EXPECT_EQ(target.Bits()[6], c.bottom);
    }
}

TEST(GdiStretchTest, BottomUpTargetsHaveDeviceRowZeroLastInMemory) {
    const uint8_t pixel[4] = {0, 0, 99, 0};
    // A positive height makes the target bottom-up. With two rows of 4 bytes, device row 0 starts
    // at byte 4, so its red is at byte 6.
    SectionDc target(TestDib(1, 2, 24));
    ASSERT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, pixel, TestDib(1, 1, 24).Info(),
                                 gdi::kDibRgbColors, gdi::kSrcCopy),
              1);
    EXPECT_EQ(target.Bits()[2], 0);  // memory row 0: the bottom row
    EXPECT_EQ(target.Bits()[6], 99); // memory row 1: device row 0
}

// Each target pixel takes the source pixel under its centre.
TEST(GdiStretchTest, StretchAndShrinkTakeTheNearestPixel) {
    struct Case {
        std::vector<uint8_t> source; // 8-bit indexes, one row
        int32_t targetWidth;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{1, 2}, 5, {1, 1, 2, 2, 2}},            // centres at 0.2, 0.6, 1.0, 1.4, 1.8
        {{1, 2, 3, 4}, 2, {2, 4}},               // centres at 1.0 and 3.0
        {{1, 2, 3}, 3, {1, 2, 3}},               // same size
        {{5, 6, 7, 8, 9, 10}, 4, {5, 7, 8, 10}}, // centres at 0.75, 2.25, 3.75, 5.25
    };
    // Entry i is the grey i, so no two entries are equal and the nearest match for a source index
    // is that same index. The bytes written can then be compared with the source positions
    // directly.
    auto colours = Table(256);
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    for (const Case& c : cases) {
        std::vector<uint8_t> source = c.source;
        // The widest source here has 6 pixels and needs a row of 8 bytes. Padding each source to 8
        // covers the shorter ones as well.
        source.resize(8);
        SectionDc target(TestDib(c.targetWidth, 1, 8, colours));
        ASSERT_GT(gdi::StretchDIBits(target.Dc(), 0, 0, c.targetWidth, 1, 0, 0, int32_t(c.source.size()), 1,
                                     source.data(), TestDib(int32_t(c.source.size()), 1, 8, colours).Info(),
                                     gdi::kDibRgbColors, gdi::kSrcCopy),
                  0);
        // Only the first targetWidth bytes are compared, since the row's padding follows them.
        EXPECT_EQ(std::vector<uint8_t>(target.Bits(), target.Bits() + c.targetWidth), c.expected);
    }
}

TEST(GdiStretchTest, DifferentSignsMirror) {
    auto colours = Table(256);
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    const uint8_t source[4] = {7, 9, 11, 0};
    struct Case {
        int32_t x, width, srcX, srcWidth;
        std::vector<uint8_t> expected;
    };
    // With a negative extent the starting edge is exclusive: x = 3 and width -3 cover columns 2,
    // 1, 0 in that order. Source pixel 0, the 7, then lands in column 2, which gives 11, 9, 7. Two
    // negative extents reverse the picture twice and cancel out.
    const Case cases[] = {
        {3, -3, 0, 3, {11, 9, 7}},  // target width negative
        {0, 3, 3, -3, {11, 9, 7}},  // source width negative
        {3, -3, 3, -3, {7, 9, 11}}, // both: no mirror
    };
    for (const Case& c : cases) {
        SectionDc target(TestDib(3, 1, 8, colours));
        gdi::StretchDIBits(target.Dc(), c.x, 0, c.width, 1, c.srcX, 0, c.srcWidth, 1, source,
                           TestDib(3, 1, 8, colours).Info(), gdi::kDibRgbColors, gdi::kSrcCopy);
        EXPECT_EQ(std::vector<uint8_t>(target.Bits(), target.Bits() + 3), c.expected);
    }
}

TEST(GdiStretchTest, RasterOperationsWorkOnTargetValues) {
    struct Row {
        uint32_t rop;
        uint8_t expected; // each byte, from target 0x1F and source 0x30
    };
    // The values are bitwise results of target 0x1F and source 0x30: OR gives 0x3F, XOR gives
    // 0x2F, the inverted source is 0xCF and the inverted target 0xE0. PatPaint ORs the brush, the
    // inverted source and the target, so a white brush sets every bit.
    const Row rows[] = {
        {gdi::kSrcCopy, 0x30},    {gdi::kSrcPaint, 0x3F},
        {gdi::kNotSrcCopy, 0xCF}, {gdi::kPatPaint, 0xFF}, // the default brush is white
        {gdi::kSrcInvert, 0x2F},  {0x00000042, 0x00},     // blackness
        {0x00550009, 0xE0},                               // inverted target
    };
    const uint8_t source[4] = {0x30, 0x30, 0x30, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rop);
        SectionDc target(TestDib(1, 1, 24));
        // Only the 3 bytes of the single pixel are prepared, and only they are checked below.
        std::memset(target.Bits(), 0x1F, 3);
        ASSERT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, source, TestDib(1, 1, 24).Info(),
                                     gdi::kDibRgbColors, row.rop),
                  1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(target.Bits()[i], row.expected) << i;
    }
}

TEST(GdiStretchTest, RasterOperationsOnIndexedTargetsWorkOnIndexes) {
    auto colours = Table(256);
    // The green channel runs against the index so that combining colours and combining indexes
    // differ. ORing the colours of 0x0F and 0x30 would give blue 63, green 255, red 31, while
    // entry 0x3F is blue 63, green 192, red 31. The expected 0x3F is thus reached by way of the
    // indexes, 0x0F | 0x30.
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    SectionDc target(TestDib(1, 1, 8, colours));
    target.Bits()[0] = 0x0F;
    const uint8_t source[4] = {0x30, 0, 0, 0};
    gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, source, TestDib(1, 1, 8, colours).Info(),
                       gdi::kDibRgbColors, gdi::kSrcPaint);
    EXPECT_EQ(target.Bits()[0], 0x3F);
}

TEST(GdiStretchTest, EmptyExtentsAndBadHandles) {
    SectionDc target(TestDib(1, 1, 24));
    const uint8_t source[4] = {};
    // An empty extent is no error: the call returns 0 and leaves the last error at the 0 set here.
    // The null pixels and the deleted dc below also return 0, so the last error is what tells
    // these cases apart.
    win32::SetLastError(0);
    EXPECT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 0, 1, 0, 0, 1, 1, source, TestDib(1, 1, 24).Info(),
                                 gdi::kDibRgbColors, gdi::kSrcCopy),
              0);
    EXPECT_EQ(win32::GetLastError(), 0u);
    EXPECT_EQ(gdi::StretchDIBits(target.Dc(), 0, 0, 1, 1, 0, 0, 1, 1, nullptr, TestDib(1, 1, 24).Info(),
                                 gdi::kDibRgbColors, gdi::kSrcCopy),
              0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    // Creating and deleting a dc gives a handle value that was valid once, which is a harder case
    // than an invented number because its place in the table may still exist.
    gdi::HDC gone = gdi::CreateCompatibleDC(nullptr);
    gdi::DeleteDC(gone);
    EXPECT_EQ(gdi::StretchDIBits(gone, 0, 0, 1, 1, 0, 0, 1, 1, source, TestDib(1, 1, 24).Info(),
                                 gdi::kDibRgbColors, gdi::kSrcCopy),
              0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
}

TEST(GdiStretchTest, StretchModeAnswersThePreviousMode) {
    SectionDc target(TestDib(1, 1, 24));
    // The first call answers with the mode a new dc starts in. The unknown mode at the end answers
    // 0, which is no mode.
    EXPECT_EQ(gdi::SetStretchBltMode(target.Dc(), gdi::kColorOnColor), gdi::kBlackOnWhite);
    EXPECT_EQ(gdi::SetStretchBltMode(target.Dc(), gdi::kHalftone), gdi::kColorOnColor);
    EXPECT_EQ(gdi::SetStretchBltMode(target.Dc(), 9), 0);
}

TEST(GdiDIBitsTest, WithoutBitsTheTableOrTheDescriptionIsWritten) {
    SectionDc section(TestDib(3, -2, 8, {{1, 2, 3, 0}, {4, 5, 6, 0}}));
    // A 40-byte header asking for 8 bits with 3 entries receives the section's first three.
    TestDib request(3, -2, 8, Table(3));
    // The three entries start as 0xAA, so the third one reads as 0 only if the call wrote it: the
    // section was given two colours and its table is black after them. The table begins at byte
    // 40, right after the header.
    std::memset(request.info.data() + 40, 0xAA, 12);
    EXPECT_NE(gdi::GetDIBits(section.Dc(), section.Section(), 0, 2, nullptr, request.info.data(),
                             gdi::kDibRgbColors),
              0);
    const uint8_t expected[12] = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(request.info.data() + 40, expected, 12), 0);

    // A bit count of 0 asks for the description.
    gdi::BitmapInfoHeader header;
    // Only the size is filled in, as it tells the call which kind of header it has. The answer
    // keeps the sign of the height, so a top-down section reports -2, and the image size is 2 rows
    // of 4 bytes = 8.
    header.size = sizeof header;
    EXPECT_NE(gdi::GetDIBits(section.Dc(), section.Section(), 0, 0, nullptr, &header, gdi::kDibRgbColors), 0);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, -2);
    EXPECT_EQ(header.bitCount, 8);
    EXPECT_EQ(header.sizeImage, 8u);
}

TEST(GdiDIBitsTest, ScanLinesOfABottomUpRequestCountFromTheBottom) {
    // A top-down 8-bit section, 2 x 3: rows hold indexes 1, 2, 3 (top to bottom).
    SectionDc section(TestDib(2, -3, 8, {{0, 0, 0, 0}, {0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 30, 0}}));
    // Rows of two 8-bit pixels lie 4 bytes apart, and the section is top-down, so row 0 in memory
    // is the top one. Setting index row + 1 gives the reds 10, 20 and 30 from top to bottom.
    for (int row = 0; row < 3; ++row) std::memset(section.Bits() + 4 * row, row + 1, 2);
    TestDib request(2, 3, 24);
    std::vector<uint8_t> bits(2 * 8, 0xEE);
    // Scan lines 1 and 2 of a bottom-up picture are the middle and the top rows.
    EXPECT_EQ(gdi::GetDIBits(section.Dc(), section.Section(), 1, 5, bits.data(), request.info.data(),
                             gdi::kDibRgbColors),
              2);
    EXPECT_EQ(bits[2], 20); // first scan line written: the middle row
    EXPECT_EQ(bits[5], 20);
    EXPECT_EQ(bits[8 + 2], 10); // then the top row
    EXPECT_EQ(bits[6], 0);      // row padding written as 0
}

TEST(GdiBltTest, BitBltAndStretchBltCopyBetweenDcs) {
    SectionDc from(TestDib(2, 1, 24));
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(from.Bits(), pixels, 6);
    SectionDc to(TestDib(2, -2, 24));
    // The target is top-down with rows of 8 bytes, so drawing at y = 1 lands at byte 8.
    EXPECT_TRUE(gdi::BitBlt(to.Dc(), 0, 1, 2, 1, from.Dc(), 0, 0, gdi::kSrcCopy));
    EXPECT_EQ(std::memcmp(to.Bits() + 8, pixels, 6), 0);
    // One source pixel, the second with bytes 4, 5, 6, is spread over the whole target and
    // inverted, for example 0xFF - 4 = 0xFB. The first and the last of the four pixels are
    // checked, the last at 8 + 3 = 11. This also overwrites the row copied just before.
    EXPECT_TRUE(gdi::StretchBlt(to.Dc(), 0, 0, 2, 2, from.Dc(), 1, 0, 1, 1, gdi::kNotSrcCopy));
    const uint8_t inverted[3] = {0xFB, 0xFA, 0xF9};
    EXPECT_EQ(std::memcmp(to.Bits(), inverted, 3), 0);
    EXPECT_EQ(std::memcmp(to.Bits() + 11, inverted, 3), 0);
    gdi::HDC gone = gdi::CreateCompatibleDC(nullptr);
    gdi::DeleteDC(gone);
    EXPECT_FALSE(gdi::BitBlt(to.Dc(), 0, 0, 1, 1, gone, 0, 0, gdi::kSrcCopy));
}

// Rows of a DIB of the depth: 4-byte aligned.
int32_t DibStride(int32_t width, int32_t bits) {
    // The bits are turned into whole bytes before rounding up, which suits the depths of 8 bits
    // and more used below. 517 pixels of 24 bits are 1551 bytes and give a row of 1552.
    return (width * bits / 8 + 3) & ~3;
}

// A plain stretch with the source's pixels copied as they are: the target runs from a towards b
// (mirrored when b < a), the source from start over length pixels; target coordinate d takes source
// start + floor((2t + 1) length / (2 |b - a|)) for t whole pixels from the start edge, or nothing (-1)
// outside the target's run or the source.
int32_t PlainSourceAt(int64_t d, int64_t a, int64_t b, int64_t start, int64_t length, int32_t sourceLimit) {
    // The lower edge belongs to the run and the upper one does not, whichever way it goes. An
    // empty run, a == b, is also left here, before the division below could divide by zero.
    if (d < std::min(a, b) || d >= std::max(a, b)) return -1;
    // A mirrored run counts down from the pixel before a. With a = 90 and b = 10, d = 89 gives t =
    // 0 and d = 10 gives t = 79.
    const int64_t t = b > a ? d - a : a - 1 - d;
    // t counts from the unclipped edge, so cutting the picture never shifts the sampling. For a
    // run from -7 to 106 over 70 source pixels from -3, column 0 has t = 7 and takes -3 + 15 * 70
    // / 226 = -3 + 4 = 1. With a positive length the dividend is not negative, so the integer
    // division is the floor that is wanted.
    const int64_t s = start + (2 * t + 1) * length / (2 * (b > a ? b - a : a - b));
    // A source rectangle may hang over the picture on either side; such positions yield -1 and the
    // target pixel must stay as it was.
    return s >= 0 && s < sourceLimit ? int32_t(s) : -1;
}

TEST(GdiStretchTest, StretchesGiveThePlainFormsBytesAtVideoSizes) {
    // Top-down pictures of video sizes and odd ones, reductions past half, enlargements from the
    // (S)VCD sizes, the colour depths between them, a mirror, and rectangles partly off both pictures;
    // through StretchDIBits, or StretchBlt from a section of the source's depth.
    const struct Case {
        int32_t sourceWidth, sourceHeight, sourceBits;
        int32_t targetWidth, targetHeight, targetBits;
        int32_t xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
        bool blt;
    } cases[] = {
        {1920, 1080, 32, 720, 480, 32, 0, 0, 720, 480, 0, 0, 1920, 1080, false},
        {1920, 1080, 24, 720, 576, 32, 0, 0, 720, 576, 0, 0, 1920, 1080, false},
        {352, 240, 24, 720, 480, 32, 0, 0, 720, 480, 0, 0, 352, 240, false},
        {352, 288, 32, 720, 576, 32, 0, 0, 720, 576, 0, 0, 352, 288, true},
        {480, 480, 24, 720, 480, 24, 0, 0, 720, 480, 0, 0, 480, 480, false},
        {480, 576, 24, 720, 576, 32, 0, 0, 720, 576, 0, 0, 480, 576, true},
        {333, 211, 32, 517, 97, 24, 0, 0, 517, 97, 0, 0, 333, 211, false},
        {64, 48, 24, 100, 80, 32, -7, -5, 113, 91, -3, -2, 70, 52, false},
        {64, 48, 32, 100, 80, 32, 90, 3, -80, 70, 2, 1, 60, 45, false},
        {64, 48, 24, 100, 80, 24, 5, 70, 97, 33, 10, 30, 50, 40, true},
        {40, 30, 8, 77, 61, 8, 0, 0, 77, 61, 0, 0, 40, 30, false},
        {40, 30, 16, 77, 61, 16, 3, 2, 70, 59, 1, 0, 39, 29, true},
    };
    // Blue and green rise with the index while red falls, so the entries all differ and an 8-bit
    // copy has to give back the same index.
    std::vector<gdi::RgbQuad> grey(256);
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), 0};
    for (const Case& c : cases) {
        const auto label = ::testing::Message()
                           << c.sourceWidth << "x" << c.sourceHeight << "x" << c.sourceBits << " to "
                           << c.targetWidth << "x" << c.targetHeight << "x" << c.targetBits
                           << (c.blt ? " StretchBlt" : " StretchDIBits");
        // Only the 8-bit pictures need a colour table; the deeper ones get an empty list and so a
        // clrUsed of 0.
        const auto colours = [&](int32_t bits) { return bits == 8 ? grey : std::vector<gdi::RgbQuad>{}; };
        const TestDib sourceDib(c.sourceWidth, -c.sourceHeight, uint16_t(c.sourceBits),
                                colours(c.sourceBits));
        const int32_t sourceStride = DibStride(c.sourceWidth, c.sourceBits);
        // The seed comes from the case itself, so a failing case gets the same source bytes again
        // on every run, whichever cases ran before it.
        std::mt19937 random(unsigned(c.targetWidth * 7 + c.sourceBits));
        std::vector<uint8_t> source(size_t(sourceStride) * size_t(c.sourceHeight));
        // Runs of four random bytes alternate with five bytes of a slow ramp. The random part
        // makes a wrong column or row show, and the ramp adds stretches where neighbouring bytes
        // are alike or close.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = i % 9 < 4 ? uint8_t(random()) : uint8_t(i * 5 / 7);
        SectionDc target(
            TestDib(c.targetWidth, -c.targetHeight, uint16_t(c.targetBits), colours(c.targetBits)));
        const int32_t targetStride = DibStride(c.targetWidth, c.targetBits);
        // The fill is a recognisable value rather than 0, so that a pixel written by mistake
        // differs from one left alone, even when black was written. The row padding is filled as
        // well and takes part in the comparison.
        std::memset(target.Bits(), 0x5A, size_t(targetStride) * size_t(c.targetHeight));

        // What the plain form writes: pixel bytes copied at equal depths, blue, green and red moved between
        // 24 and 32 bits; a 32-bit picture's fourth byte is its alpha, 0 from a source without one.
        std::vector<uint8_t> expected(target.Bits(),
                                      target.Bits() + size_t(targetStride) * size_t(c.targetHeight));
        const int32_t inBytes = c.sourceBits / 8, outBytes = c.targetBits / 8;
        for (int32_t y = 0; y < c.targetHeight; ++y)
            for (int32_t x = 0; x < c.targetWidth; ++x) {
                // The far edge is added in 64 bits, matching the function's parameters. A negative
                // destination width makes this edge smaller than the near one, which is how the
                // function knows a mirrored run.
                const int32_t sx = PlainSourceAt(x, c.xDest, int64_t(c.xDest) + c.destWidth, c.xSrc,
                                                 c.srcWidth, c.sourceWidth);
                const int32_t sy = PlainSourceAt(y, c.yDest, int64_t(c.yDest) + c.destHeight, c.ySrc,
                                                 c.srcHeight, c.sourceHeight);
                // The expected picture began as a copy of the filled target, so skipping a pixel
                // here demands that the stretch leaves its 0x5A bytes untouched.
                if (sx < 0 || sy < 0) continue;
                const uint8_t* in = &source[size_t(sy) * size_t(sourceStride) + size_t(sx) * size_t(inBytes)];
                uint8_t* out = &expected[size_t(y) * size_t(targetStride) + size_t(x) * size_t(outBytes)];
                // Equal depths, including the 8-bit indexes and the 16-bit values, are compared as
                // raw bytes, so a conversion there and back that loses a bit would be noticed.
                // Mixed depths in the list are 24 and 32 bits, whose first three bytes have the
                // same meaning.
                if (inBytes == outBytes) {
                    std::memcpy(out, in, size_t(outBytes));
                } else {
                    std::memcpy(out, in, 3);
                    if (outBytes == 4) out[3] = 0;
                }
            }

        if (c.blt) {
            SectionDc from(sourceDib);
            // One copy is enough because the section is top-down, like the source buffer, and both
            // use the same 4-byte aligned rows.
            std::memcpy(from.Bits(), source.data(), source.size());
            ASSERT_TRUE(gdi::StretchBlt(target.Dc(), c.xDest, c.yDest, c.destWidth, c.destHeight, from.Dc(),
                                        c.xSrc, c.ySrc, c.srcWidth, c.srcHeight, gdi::kSrcCopy))
                << label;
        } else {
            ASSERT_NE(gdi::StretchDIBits(target.Dc(), c.xDest, c.yDest, c.destWidth, c.destHeight, c.xSrc,
                                         c.ySrc, c.srcWidth, c.srcHeight, source.data(), sourceDib.Info(),
                                         gdi::kDibRgbColors, gdi::kSrcCopy),
                      0)
                << label;
        }
        // The whole buffer is compared, so pixels outside the drawn part and the padding at the
        // ends of the rows are checked along with the stretched ones.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.Bits())) << label;
    }
}

// A clipped blit changes only the pixels inside both the clip (here an L of two rectangles) and the
// rectangle drawn, at whole and part-byte depths; a clip holding the whole drawn rectangle changes it
// all.
TEST(GdiBltTest, ClippedBlitsKeepEveryPixelOutsideTheClip) {
    const std::vector<gdi::RgbQuad> table{{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (const uint16_t bits : {uint16_t(32), uint16_t(8), uint16_t(4), uint16_t(1)}) {
        SCOPED_TRACE(bits);
        const std::vector<gdi::RgbQuad> colours =
            bits > 8 ? std::vector<gdi::RgbQuad>{}
                     : std::vector<gdi::RgbQuad>(table.begin(), table.begin() + 2);
        SectionDc from(TestDib(12, -10, bits, colours));
        SectionDc to(TestDib(12, -10, bits, colours));
        // The bits are rounded up to 32-bit units here, since 12 pixels of 1 bit do not fill whole
        // bytes: 12 bits give 4 bytes, 48 bits give 8 and 96 bits give 12.
        const int32_t stride = ((12 * bits + 31) / 32) * 4;
        const uint8_t white = bits == 8 ? 0x01 : bits == 4 ? 0x11 : 0xFF; // entry 1, or the colour
        std::memset(from.Bits(), white, size_t(stride) * 10);
        std::memset(to.Bits(), 0x00, size_t(stride) * 10); // black
        // The upright covers columns 2 to 5 and rows 1 to 8, the foot columns 2 to 10 and rows 7
        // and 8; the union is stored back into the first region. The blit covers columns 1 to 9
        // and rows 0 to 7, so it sticks out of the clip at some edges and the clip out of it at
        // others.
        gdi::HRGN clip = gdi::CreateRectRgn(2, 1, 6, 9);
        gdi::HRGN foot = gdi::CreateRectRgn(2, 7, 11, 9);
        gdi::CombineRgn(clip, clip, foot, gdi::kRgnOr);
        gdi::SelectClipRgn(to.Dc(), clip);
        ASSERT_TRUE(gdi::BitBlt(to.Dc(), 1, 0, 9, 8, from.Dc(), 0, 0, gdi::kSrcCopy));
        // GetPixel gives kClrInvalid for points outside the clip, so the clip has to go before the
        // pixels that should have stayed black can be read.
        gdi::SelectClipRgn(to.Dc(), nullptr); // every pixel readable again
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                // A pixel must turn white only where both conditions hold. Pixel 9,7 lies in the
                // foot and in the blit and is white; 10,7 is in the foot but right of the blit and
                // stays black.
                const bool drawn = x >= 1 && x < 10 && y < 8;
                const bool clipped =
                    (x >= 2 && x < 6 && y >= 1 && y < 9) || (x >= 2 && x < 11 && y >= 7 && y < 9);
                EXPECT_EQ(gdi::GetPixel(to.Dc(), x, y), drawn && clipped ? 0x00FFFFFFu : 0u) << x << "," << y;
            }
        // The clip now reaches past the bitmap on every side, so it cuts nothing off. The two
        // corners read below were left black by the first blit and show that the second one
        // reached them.
        gdi::SetRectRgn(clip, -5, -5, 50, 50);
        gdi::SelectClipRgn(to.Dc(), clip);
        ASSERT_TRUE(gdi::BitBlt(to.Dc(), 0, 0, 12, 10, from.Dc(), 0, 0, gdi::kSrcCopy));
        EXPECT_EQ(gdi::GetPixel(to.Dc(), 0, 9), 0x00FFFFFFu);
        EXPECT_EQ(gdi::GetPixel(to.Dc(), 11, 0), 0x00FFFFFFu);
        gdi::DeleteObject(foot);
        gdi::DeleteObject(clip);
    }
}

// A pixel read back as 0x00BBGGRR, indexed ones through their colour table, from memory and screen
// dcs; points outside the bitmap or its clip give kClrInvalid.
TEST(GdiPixelTest, GetPixelReadsEachLayoutAndRefusesPointsOutside) {
    const std::vector<gdi::RgbQuad> grey{{0, 0, 0, 0}, {0x30, 0x20, 0x10, 0}};
    struct Row {
        TestDib dib;
        std::vector<uint8_t> row; // the first row's bytes (top-down sections)
        uint32_t first, second;   // colours of pixels 0 and 1
    };
    // The bytes 11 22 33 are blue, green, red, and a colour has blue in its high byte, which gives
    // 0x00112233. In the 1-bit row 0x40 sets the second pixel, so the first one is entry 0 and
    // black.
    const Row rows[] = {
        {TestDib(2, -1, 32), {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}, 0x00112233u, 0x00445566u},
        {TestDib(2, -1, 24), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0}, 0x00112233u, 0x00445566u},
        {TestDib(2, -1, 8, grey), {1, 0, 0, 0}, 0x00302010u, 0u},
        {TestDib(2, -1, 1, grey), {0x40, 0, 0, 0}, 0u, 0x00302010u},
    };
    for (const Row& row : rows) {
        SectionDc dc(row.dib);
        std::memcpy(dc.Bits(), row.row.data(), row.row.size());
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 0, 0), row.first);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 1, 0), row.second);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 2, 0), gdi::kClrInvalid);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 0, 1), gdi::kClrInvalid);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), -1, 0), gdi::kClrInvalid);
        // A clip that leaves out the first pixel.
        gdi::HRGN clip = gdi::CreateRectRgn(1, 0, 2, 1);
        gdi::SelectClipRgn(dc.Dc(), clip);
        // The region is deleted while its clip is still in force. The refusal of pixel 0 right
        // after this shows that the dc works from its own copy, so a caller may drop the region at
        // once.
        gdi::DeleteObject(clip);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 0, 0), gdi::kClrInvalid);
        EXPECT_EQ(gdi::GetPixel(dc.Dc(), 1, 0), row.second);
    }
    // The screen, through a dc of the display driver.
    SectionDc from(TestDib(1, -1, 32));
    const uint8_t pixel[4] = {0x0A, 0x0B, 0x0C, 0};
    std::memcpy(from.Bits(), pixel, 4);
    gdi::HDC screen = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    // The screen is a bitmap shared by dcs of the display, not one made for this test, so a single
    // pixel is drawn at a known place and read back there.
    ASSERT_TRUE(gdi::BitBlt(screen, 7, 9, 1, 1, from.Dc(), 0, 0, gdi::kSrcCopy));
    EXPECT_EQ(gdi::GetPixel(screen, 7, 9), 0x000A0B0Cu); // red 0x0C in the low byte
    EXPECT_EQ(gdi::GetPixel(screen, 100000, 9), gdi::kClrInvalid);
    gdi::DeleteDC(screen);
    gdi::HDC gone = gdi::CreateCompatibleDC(nullptr);
    gdi::DeleteDC(gone);
    EXPECT_EQ(gdi::GetPixel(gone, 0, 0), gdi::kClrInvalid);
}

// Threads make, use and delete their own objects at the same time; the handle table is shared.
TEST(GdiHandleTest, ThreadsUseTheTableAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element of a vector that does not change size, so the counters
    // need no lock. They are read only after the threads have been joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value because it changes, and ends, while the threads
        // run. A reference would let a thread see another thread's number.
        threads.emplace_back([t, &failures] {
            const uint8_t pixel[4] = {uint8_t(t), 0, 0, 0};
            for (int i = 0; i < 50; ++i) {
                SectionDc target(TestDib(2, 2, 24));
                // The result counts the source's scan lines, so it is 1 although two target rows
                // are filled. Byte 8 is the blue of the first pixel in the second memory row;
                // finding another thread's number there would mean that two sections had been
                // mixed up.
                if (gdi::StretchDIBits(target.Dc(), 0, 0, 2, 2, 0, 0, 1, 1, pixel, TestDib(1, 1, 24).Info(),
                                       gdi::kDibRgbColors, gdi::kSrcCopy) != 1 ||
                    target.Bits()[8] != t)
                    ++failures[size_t(t)];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace

namespace {

TEST(GdiDcTest, ViewportOriginMapsBothWays) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    gdi::Point previous{9, 9};
    ASSERT_TRUE(gdi::SetViewportOrgEx(dc, 100, 50, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    // Both origins act together: x = 0 - 10 + 100 = 90 and y = 0 - 20 + 50 = 30. DPtoLP undoes
    // this in place on the same array.
    ASSERT_TRUE(gdi::SetWindowOrgEx(dc, 10, 20, nullptr));
    // Device = logical - window origin + viewport origin, and back.
    gdi::Point points[1] = {{0, 0}};
    ASSERT_TRUE(gdi::LPtoDP(dc, points, 1));
    EXPECT_EQ(points[0].x, 90);
    EXPECT_EQ(points[0].y, 30);
    ASSERT_TRUE(gdi::DPtoLP(dc, points, 1));
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 0);
    ASSERT_TRUE(gdi::DeleteDC(dc));
    EXPECT_FALSE(gdi::DPtoLP(dc, points, 1));
    EXPECT_FALSE(gdi::SetViewportOrgEx(dc, 0, 0, nullptr));
}

TEST(GdiDcTest, SavedStatesComeBackByDepth) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    gdi::SetTextColor(dc, 0x0000FF);
    // SaveDC answers with the depth of the saved state, counted from 1. This first state holds red
    // text, the compatible mode, no shift and the window origin 0, 0.
    EXPECT_EQ(gdi::SaveDC(dc), 1);
    EXPECT_EQ(gdi::SetGraphicsMode(dc, gdi::kGmAdvanced), gdi::kGmCompatible);
    gdi::XForm shift;
    shift.dx = 5;
    ASSERT_TRUE(gdi::SetWorldTransform(dc, &shift));
    gdi::SetWindowOrgEx(dc, 3, 4, nullptr);
    gdi::SetTextColor(dc, 0x00FF00);
    // The second state holds green text, the advanced mode, the shift of 5 and the origin 3, 4.
    // The blue text and the transparent background set after it belong to no saved state and are
    // lost with the next restore.
    EXPECT_EQ(gdi::SaveDC(dc), 2);
    gdi::SetTextColor(dc, 0xFF0000);
    gdi::SetBkMode(dc, gdi::kTransparent);
    // A negative depth counts back from the latest state, and -1 is the second one. It is taken
    // off the stack, and its transform is still the shift of 5.
    ASSERT_TRUE(gdi::RestoreDC(dc, -1)); // the latest
    EXPECT_EQ(gdi::GetTextColor(dc), 0x00FF00u);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kOpaque);
    gdi::XForm kept;
    ASSERT_TRUE(gdi::GetWorldTransform(dc, &kept));
    EXPECT_EQ(kept.dx, 5.0f);
    // A positive depth names a state by number. The one state left is restored and removed, so the
    // restores further down find nothing.
    ASSERT_TRUE(gdi::RestoreDC(dc, 1));
    EXPECT_EQ(gdi::GetTextColor(dc), 0x0000FFu);
    gdi::Point origin;
    ASSERT_TRUE(gdi::GetWindowOrgEx(dc, &origin));
    EXPECT_EQ(origin.x, 0);
    ASSERT_TRUE(gdi::GetWorldTransform(dc, &kept));
    EXPECT_EQ(kept.dx, 0.0f);
    // The call is used for its answer: the previous mode is compatible again although advanced was
    // set after the first save, so the restore covers the graphics mode as well.
    EXPECT_EQ(gdi::SetGraphicsMode(dc, gdi::kGmCompatible), gdi::kGmCompatible);
    EXPECT_FALSE(gdi::RestoreDC(dc, 1)) << "nothing saved any more";
    EXPECT_FALSE(gdi::RestoreDC(dc, -1));
    // The world transform needs the advanced mode.
    win32::SetLastError(0);
    EXPECT_FALSE(gdi::SetWorldTransform(dc, &shift));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_EQ(gdi::SetGraphicsMode(dc, 3), 0);
    ASSERT_TRUE(gdi::DeleteDC(dc));
    EXPECT_EQ(gdi::SaveDC(dc), 0);
}

TEST(GdiDcTest, TheScreenAnswersItsSizeAndResolution) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // The dc was made before the screen got this size, yet it answers with the new one, so the
    // size is looked up when asked and not kept in the dc.
    ASSERT_TRUE(gdi::FitScreen(1920, 1080));
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kLogPixelsX), 96);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kLogPixelsY), 96);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kHorzRes), 1920);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kVertRes), 1080);
    // 1920 / 96 inches = 508 mm; 1080 / 96 = 285.75 mm, to the nearest 286.
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kHorzSize), 508);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kVertSize), 286);
    // 600 / 96 inches * 25.4 = 158.75 mm, which is rounded to 159 and not cut to 158.
    ASSERT_TRUE(gdi::FitScreen(800, 600));
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kHorzRes), 800);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kVertSize), 159); // 158.75
    // The size belongs to the screen and would outlive this dc, so it is put back to 1920 x 1080
    // for whatever runs afterwards in the same process.
    ASSERT_TRUE(gdi::FitScreen(1920, 1080));
    EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST(GdiDcTest, TextColourModeAndTheScreenCapabilities) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::GetTextColor(dc), 0u);
    EXPECT_EQ(gdi::SetTextColor(dc, 0x123456), 0u);
    EXPECT_EQ(gdi::GetTextColor(dc), 0x123456u);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kOpaque);
    EXPECT_EQ(gdi::SetBkMode(dc, gdi::kTransparent), gdi::kOpaque);
    // An unknown background mode answers 0 and leaves the mode alone, as the transparent mode read
    // next shows.
    EXPECT_EQ(gdi::SetBkMode(dc, 7), 0);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kTransparent);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kBitsPixel), 32);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kPlanes), 1);
    EXPECT_EQ(uint32_t(gdi::GetDeviceCaps(dc, gdi::kRasterCaps)), gdi::kAllRasterCaps);
    for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
        gdi::SetScreenDepthForTesting(depth);
        EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kBitsPixel), depth);
        // The bitmap takes the depth that the screen has at the moment of the call, so the same dc
        // yields bitmaps of 1 to 32 bits in turn. Each is one plane, even at 4 bits.
        gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 16, 16);
        ASSERT_NE(bitmap, nullptr) << depth;
        gdi::BitmapDescription description;
        ASSERT_NE(gdi::GetObjectA(bitmap, sizeof description, &description), 0);
        EXPECT_EQ(description.bitsPixel, depth);
        EXPECT_EQ(description.planes, 1);
        EXPECT_EQ(description.bits, nullptr);
        EXPECT_TRUE(gdi::DeleteObject(bitmap));
    }
    // The depth and the raster capabilities are set without naming a dc and so are not undone by
    // deleting this one. Both are set again here, before the test ends.
    gdi::SetScreenDepthForTesting(0);
    gdi::SetRasterCapsForTesting(gdi::kRcBitBlt);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kRasterCaps), int32_t(gdi::kRcBitBlt));
    gdi::SetRasterCapsForTesting(gdi::kAllRasterCaps);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(dc, 0, 4), nullptr);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kBitsPixel), 0);
}

} // namespace

namespace {

TEST(GdiBrushTest, PatternBrushesCopyTheBitmapAndFollowTheirDc) {
    // Each 8-pixel row is padded to a 16-bit word, so the pattern sits in the even bytes and the
    // odd ones are 0. The brush's description drops the padding: rows[3] is byte 6, 0x18.
    const uint8_t words[16] = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0, 0x18, 0, 0x24, 0, 0x42, 0, 0x81, 0};
    gdi::HBITMAP bitmap = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(gdi::SetBitmapBits(bitmap, sizeof words, words), 16);
    uint8_t read[16] = {};
    EXPECT_EQ(gdi::GetBitmapBits(bitmap, sizeof read, read), 16);
    EXPECT_EQ(std::memcmp(read, words, 16), 0);
    gdi::LogBrush descriptor;
    descriptor.style = gdi::kBsPattern;
    descriptor.pattern = bitmap;
    gdi::HBRUSH brush = gdi::CreateBrushIndirect(&descriptor);
    ASSERT_NE(brush, nullptr);
    const uint8_t zero[16] = {};
    gdi::SetBitmapBits(bitmap, sizeof zero, zero); // the brush keeps what it copied
    gdi::BrushDescription description;
    ASSERT_TRUE(gdi::DescribeBrush(brush, &description));
    EXPECT_EQ(description.style, gdi::kBsPattern);
    EXPECT_EQ(description.rows[0], 0x81);
    EXPECT_EQ(description.rows[3], 0x18);
    // A pattern brush without a bitmap has nothing to copy, so no brush is made.
    descriptor.pattern = nullptr;
    EXPECT_EQ(gdi::CreateBrushIndirect(&descriptor), nullptr);

    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    EXPECT_EQ(gdi::SelectedBrush(dc), gdi::GetStockWhiteBrush());
    // A dc starts with the stock white brush, and selecting another answers with it. That answer
    // is what has to be selected back before the new brush can be deleted.
    EXPECT_EQ(gdi::SelectObject(dc, brush), gdi::GetStockWhiteBrush());
    EXPECT_FALSE(gdi::DeleteObject(brush)) << "selected";
    EXPECT_EQ(gdi::SelectObject(dc, gdi::GetStockWhiteBrush()), brush);
    EXPECT_TRUE(gdi::DeleteObject(brush));
    EXPECT_FALSE(gdi::DescribeBrush(brush, &description));
    gdi::HBRUSH solid = gdi::CreateSolidBrush(0x123456);
    gdi::SelectObject(dc, solid);
    // Deleting the dc releases the brush still selected in it, so the solid brush can be deleted
    // afterwards without being selected out first.
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteObject(solid)) << "its dc is gone";
    EXPECT_TRUE(gdi::DeleteObject(gdi::GetStockWhiteBrush()));
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

} // namespace

namespace {

// Row y of a 16 x 8 one-bit section as text, most significant bit first.
std::string SectionRow(const gditest::SectionDc& canvas, int y) {
    std::string row;
    // 16 one-bit pixels take 2 bytes, padded to 4, hence y * 4. Pixel 0 is bit 7 of its byte. Row
    // 0 is the top row only for a top-down section, which is what the test below makes.
    for (int x = 0; x < 16; ++x) row += char('0' + ((canvas.Bits()[y * 4 + x / 8] >> (7 - x % 8)) & 1));
    return row;
}

TEST(GdiBrushTest, RegionFillsFramesAndInversions) {
    const gditest::TestDib dib(16, -8, 1, {gdi::RgbQuad{0, 0, 0, 0}, gdi::RgbQuad{255, 255, 255, 0}});
    const gditest::SectionDc canvas(dib);
    gdi::HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
    gdi::HRGN all = gdi::CreateRectRgn(0, 0, 16, 8);
    ASSERT_TRUE(gdi::FillRgn(canvas.Dc(), all, white));
    EXPECT_EQ(SectionRow(canvas, 0), "1111111111111111");
    // A pattern brush: 0 bits in the text colour (black), 1 bits in the background colour (white).
    gdi::HBITMAP pattern = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    const uint8_t words[16] = {0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0};
    gdi::SetBitmapBits(pattern, sizeof words, words);
    gdi::HBRUSH checks = gdi::CreatePatternBrush(pattern);
    gdi::HRGN left = gdi::CreateRectRgn(2, 1, 12, 3);
    // The pattern is lined up with the dc and not with the region's corner. Row 1 uses pattern row
    // 0xF0, and from column 2 on the fill starts in the middle of its four 1 bits: columns 2 and 3
    // white, 4 to 7 black, 8 to 11 white. Row 2 uses 0x0F and comes out the other way round.
    ASSERT_TRUE(gdi::FillRgn(canvas.Dc(), left, checks));
    EXPECT_EQ(SectionRow(canvas, 1), "1111000011111111");
    EXPECT_EQ(SectionRow(canvas, 2), "1100111100001111");
    EXPECT_EQ(SectionRow(canvas, 3), "1111111111111111");
    // Logical coordinates move by the window origin; the clip cuts.
    gdi::SetWindowOrgEx(canvas.Dc(), -4, -4, nullptr);
    gdi::HRGN clip = gdi::CreateRectRgn(0, 0, 8, 8);
    // The clip is in device units and does not move with the window origin. The region to invert
    // does move, to columns 4 to 13, and the clip leaves columns 4 to 7 of it.
    gdi::SelectClipRgn(canvas.Dc(), clip);
    gdi::HRGN small = gdi::CreateRectRgn(0, 0, 10, 2); // device (4, 4) to (14, 6), clipped at 8
    ASSERT_TRUE(gdi::InvertRgn(canvas.Dc(), small));
    EXPECT_EQ(SectionRow(canvas, 4), "1111000011111111");
    // Both settings are taken back before the next part; otherwise the refill below would be
    // shifted and cut, and the frame would be drawn over leftovers.
    gdi::SelectClipRgn(canvas.Dc(), nullptr);
    gdi::SetWindowOrgEx(canvas.Dc(), 0, 0, nullptr);
    // A frame of 2 x 1 inside the rectangle.
    gdi::FillRgn(canvas.Dc(), all, white);
    gdi::HBRUSH black = gdi::CreateSolidBrush(0);
    gdi::HRGN box = gdi::CreateRectRgn(1, 2, 9, 6);
    // The frame lies inside the region: 2 pixels wide at the left and right, 1 high at the top and
    // bottom. The box has columns 1 to 8, so row 2 is black throughout it, while row 3 is black at
    // 1, 2, 7 and 8 only.
    ASSERT_TRUE(gdi::FrameRgn(canvas.Dc(), box, black, 2, 1));
    EXPECT_EQ(SectionRow(canvas, 1), "1111111111111111");
    EXPECT_EQ(SectionRow(canvas, 2), "1000000001111111");
    EXPECT_EQ(SectionRow(canvas, 3), "1001111001111111");
    EXPECT_EQ(SectionRow(canvas, 5), "1000000001111111");
    EXPECT_FALSE(gdi::FillRgn(canvas.Dc(), box, nullptr));
    for (gdi::HRGN region : {all, left, clip, small, box}) gdi::DeleteObject(region);
    for (gdi::HBRUSH brush : {white, checks, black}) gdi::DeleteObject(brush);
    gdi::DeleteObject(pattern);
}

// PatBlt of every operation index with a solid and a pattern brush, on a 32-bit bottom-up section
// (worked word by word) and a 24-bit top-down one (pixel by pixel): each colour bit of each pixel is
// the truth table's bit for its brush and target bits, the fourth byte stays (the expected value is
// read from all four), and nothing outside the
// rectangle (cut to the section) changes.
TEST(GdiBrushTest, PatBltTakesEachBitFromTheOperationsTruthTable) {
    // Turns a colour with red in its low byte into the value of a pixel, whose low byte is blue:
    // 0x00336699 becomes 0x00996633. Brush and target bits can then be compared place by place.
    const auto valueOf = [](uint32_t colour) {
        return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    };
    const uint8_t rows[8] = {0x0F, 0xF0, 0x3C, 0xC3, 0x81, 0x7E, 0x55, 0xAA};
    gdi::HBITMAP pattern = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    uint8_t words[16] = {};
    for (int y = 0; y < 8; ++y) words[2 * y] = rows[y];
    gdi::SetBitmapBits(pattern, sizeof words, words);
    gdi::HBRUSH solid = gdi::CreateSolidBrush(0x00336699);
    gdi::HBRUSH checks = gdi::CreatePatternBrush(pattern);
    constexpr int32_t kW = 12, kH = 4;
    for (const int32_t bits : {32, 24}) {
        const gditest::TestDib dib(kW, bits == 32 ? kH : -kH, uint16_t(bits));
        const gditest::SectionDc canvas(dib);
        gdi::SetTextColor(canvas.Dc(), 0x00123456);
        gdi::SetBkColor(canvas.Dc(), 0x00A0B0C0);
        const int32_t bytes = bits / 8, stride = (kW * bytes + 3) / 4 * 4;
        // Gives the address of a device pixel in either direction of rows. In the bottom-up
        // section row 0 is the last in memory, so y is counted back from kH - 1.
        const auto at = [&](int32_t x, int32_t y) {
            return canvas.Bits() + (bits == 32 ? kH - 1 - y : y) * stride + x * bytes;
        };
        const auto read = [&](const uint8_t* p) {
            uint32_t value = 0;
            for (int32_t k = 0; k < bytes; ++k) value |= uint32_t(p[k]) << (8 * k);
            return value;
        };
        for (const gdi::HBRUSH brush : {solid, checks}) {
            gdi::SelectObject(canvas.Dc(), brush);
            for (uint32_t index = 0; index < 256; ++index) {
                // The fill depends on the position and on the operation, so pixels differ from
                // each other and a result left by the previous operation cannot pass for the
                // present one.
                for (int32_t i = 0; i < stride * kH; ++i) canvas.Bits()[i] = uint8_t(i * 37 + index * 11);
                const std::vector<uint8_t> before(canvas.Bits(), canvas.Bits() + stride * kH);
                // The operation's index sits in bits 16 to 23 of the code. The rectangle runs from
                // column -2 to 8 and is cut to columns 0 to 8, rows 1 and 2, which is the
                // condition tested below.
                ASSERT_TRUE(gdi::PatBlt(canvas.Dc(), -2, 1, 11, 2, index << 16));
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) {
                        const uint8_t* now = at(x, y);
                        const uint8_t* was = before.data() + (now - canvas.Bits());
                        uint32_t expected = read(was);
                        if (x < 9 && y >= 1 && y < 3) {
                            // The pattern repeats every 8 pixels from the dc's origin, not from
                            // the rectangle's left edge at -2, so column 8 takes the same bit as
                            // column 0.
                            const bool one = (rows[y & 7] >> (7 - (x & 7))) & 1;
                            const uint32_t brushValue =
                                brush == solid ? valueOf(0x00336699) : valueOf(one ? 0x00A0B0C0 : 0x00123456);
                            for (uint32_t bit = 0; bit < 24; ++bit) {
                                // The table is indexed by brush * 4 + source * 2 + target, and
                                // without a source the middle bit stays 0. Index 0x5A has bits 1
                                // and 4 set and bits 0 and 5 clear, so the result is 1 exactly
                                // when brush and target differ: an XOR.
                                const uint32_t cell = ((brushValue >> bit) & 1) * 4 + ((expected >> bit) & 1);
                                // The bit is replaced in place. That is correct because the cell
                                // was worked out from the old bit just before, and later turns of
                                // the loop look only at higher bits, which still hold the target's
                                // value.
                                expected = (expected & ~(1u << bit)) | ((index >> cell) & 1) << bit;
                            }
                        }
                        ASSERT_EQ(read(now), expected)
                            << bits << " bits, operation " << index << ", brush "
                            << (brush == solid ? "solid" : "pattern") << ", pixel " << x << "," << y;
                    }
            }
            gdi::SelectObject(canvas.Dc(), gdi::GetStockWhiteBrush());
        }
    }
    gdi::DeleteObject(solid);
    gdi::DeleteObject(checks);
    gdi::DeleteObject(pattern);
}

} // namespace

namespace {

TEST(GdiDcTest, DeviceBitmapsFromDibsAndDescriptions) {
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = 2;
    header.height = 2; // bottom-up: the first row in memory is the bottom one
    header.planes = 1;
    header.bitCount = 32;
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // The same header serves twice, as the description of the bitmap to make and as that of the
    // pixels given. The flag for initialising is what makes the call use the pixels.
    gdi::HBITMAP bitmap = gdi::CreateDIBitmap(nullptr, &header, gdi::kCbmInit, pixels, &header, 0);
    ASSERT_NE(bitmap, nullptr);
    uint8_t rows[16] = {};
    // GetBitmapBits returns the top row first, while the DIB was bottom-up, so the rows change
    // places: the first 8 bytes are pixels[2] and pixels[3], blue and white, and the last 8 are
    // pixels[0] and pixels[1].
    ASSERT_EQ(gdi::GetBitmapBits(bitmap, sizeof rows, rows), 16);
    EXPECT_EQ(rows[0], 0xFF) << "top left: blue";
    EXPECT_EQ(rows[4], 0xFF);
    EXPECT_EQ(rows[6], 0xFF) << "top right: white";
    EXPECT_EQ(rows[10], 0xFF) << "bottom left: red";
    EXPECT_EQ(rows[13], 0xFF) << "bottom right: green";
    gdi::DeleteObject(bitmap);
    EXPECT_EQ(gdi::CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, 0), nullptr);
    gdi::BitmapDescription description;
    description.width = 16;
    description.height = 2;
    description.planes = 1;
    description.bitsPixel = 1;
    const uint8_t bits[4] = {0xF0, 0x0F, 0xAA, 0x55};
    // The description's pointer is not const because the same structure is also filled by
    // GetObjectA, hence the cast. Two rows of 16 one-bit pixels are one word each, 4 bytes
    // together.
    description.bits = const_cast<uint8_t*>(bits);
    gdi::HBITMAP mono = gdi::CreateBitmapIndirect(&description);
    ASSERT_NE(mono, nullptr);
    uint8_t read[4] = {};
    EXPECT_EQ(gdi::GetBitmapBits(mono, sizeof read, read), 4);
    EXPECT_EQ(std::memcmp(read, bits, 4), 0);
    gdi::DeleteObject(mono);
}

} // namespace

namespace {

// A memory dc holding a bitmap, both deleted at the end.
struct HeldBitmap {
    // Members are initialised in the order they are declared, so the dc has to stand before
    // previous, whose initialiser selects the bitmap into it.
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bitmap;
    gdi::HGDIOBJ previous;
    explicit HeldBitmap(gdi::HBITMAP made) : bitmap(made), previous(gdi::SelectObject(dc, made)) {}
    ~HeldBitmap() {
        // The bitmap goes out of the dc first, as a selected one cannot be deleted. The struct
        // owns the bitmap it was given, so the caller must not delete it as well.
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
};

TEST(GdiMonochrome, DeviceBitmapsConvertByTextAndBackgroundColours) {
    const uint8_t rows[4] = {0xF0, 0x00, 0x0F, 0x00}; // two rows of 8 pixels in 16-bit words
    HeldBitmap mono(gdi::CreateBitmap(8, 2, 1, 1, rows));
    gditest::TestDib dib(8, -2, 32);
    gditest::SectionDc colour(dib);
    // The two colours are set on the target's dc, which is the one that decides how a 1-bit source
    // is coloured. The mono dc keeps its defaults.
    gdi::SetTextColor(colour.Dc(), 0x000000FF); // red for 0 bits
    gdi::SetBkColor(colour.Dc(), 0x00FF0000);   // blue for 1 bits
    ASSERT_TRUE(gdi::BitBlt(colour.Dc(), 0, 0, 8, 2, mono.dc, 0, 0, gdi::kSrcCopy));
    // The fourth byte is masked off, so the checks hold whatever the blit puts there. The values
    // read have red in the high byte, unlike the colours passed to the dc.
    const auto pixel = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, colour.Bits() + (y * 8 + x) * 4, 4);
        return value & 0x00FFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0x0000FFu) << "1 bit: the background colour (blue in BGR order)";
    EXPECT_EQ(pixel(7, 0), 0xFF0000u) << "0 bit: the text colour";
    EXPECT_EQ(pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(pixel(7, 1), 0x0000FFu);
    // Back to monochrome: the source dc's background colour (blue) becomes 1, the rest 0.
    HeldBitmap back(gdi::CreateBitmap(8, 2, 1, 1, nullptr));
    // This time the source's dc decides. Red stood for the 0 bits, so making red the background
    // turns exactly those into 1 and the result is the inverse of the start: 0xF0 becomes 0x0F.
    gdi::SetBkColor(colour.Dc(), 0x000000FF); // red now counts as background
    ASSERT_TRUE(gdi::BitBlt(back.dc, 0, 0, 8, 2, colour.Dc(), 0, 0, gdi::kSrcCopy));
    uint8_t read[4] = {};
    ASSERT_EQ(gdi::GetBitmapBits(back.bitmap, sizeof read, read), 4);
    EXPECT_EQ(read[0], 0x0F);
    EXPECT_EQ(read[2], 0xF0);
}

} // namespace

namespace {

TEST(GdiDibToDevice, ABandOfScanLinesCountedFromTheBottom) {
    // The header describes the full picture of 4 lines, although only two are handed over below.
    // The start line and the line count tell the call which part of it the buffer holds.
    gditest::TestDib whole(4, 4, 32); // bottom-up
    gditest::TestDib targetDib(4, -4, 32);
    gditest::SectionDc target(targetDib);
    std::memset(target.Bits(), 0, 64);
    // Only scan lines 1 and 2 (from the bottom) are given: value 0x10 x line + x.
    uint32_t band[8];
    for (uint32_t line = 0; line < 2; ++line)
        for (uint32_t x = 0; x < 4; ++x) band[line * 4 + x] = 0x10 * (line + 1) + x;
    gdi::RecordBlitsForTesting(true);
    EXPECT_EQ(
        gdi::SetDIBitsToDevice(target.Dc(), 0, 0, 4, 3, 0, 0, 1, 2, band, whole.Info(), gdi::kDibRgbColors),
        2);
    // The one call leaves a single record, of its own kind, so it is not also counted as another
    // sort of blit that might do the work underneath.
    ASSERT_EQ(gdi::RecordedBlitCount(), 1u);
    gdi::BlitCall call;
    ASSERT_TRUE(gdi::RecordedBlit(0, &call));
    EXPECT_EQ(call.kind, gdi::BlitKind::SetDIBitsToDevice);
    gdi::RecordBlitsForTesting(false);
    const auto pixel = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, target.Bits() + (y * 4 + x) * 4, 4);
        return value & 0x00FFFFFF;
    };
    // The rectangle covers scan lines 0 to 2: line 2 on top, line 1 below it, line 0 (not given) left alone.
    EXPECT_EQ(pixel(0, 0), 0x20u);
    EXPECT_EQ(pixel(3, 0), 0x23u);
    EXPECT_EQ(pixel(1, 1), 0x11u);
    EXPECT_EQ(pixel(1, 2), 0u);
    // Nothing to give, and bad arguments.
    EXPECT_EQ(
        gdi::SetDIBitsToDevice(target.Dc(), 0, 0, 4, 3, 0, 0, 4, 2, band, whole.Info(), gdi::kDibRgbColors),
        0);
    EXPECT_EQ(gdi::SetDIBitsToDevice(target.Dc(), 0, 0, 4, 3, 0, 0, 1, 2, nullptr, whole.Info(),
                                     gdi::kDibRgbColors),
              0);
}

// The pixels of a bitmap as 32-bit values 0x00RRGGBB, top row first.
std::vector<uint32_t> BitmapPixels(gdi::HBITMAP bitmap, int32_t width, int32_t height) {
    // The negative height asks for top-down rows, and 32-bit rows need no padding, so the result
    // can be indexed as y * width + x. The size passed in has to match the bitmap, since every
    // line is asked for at once.
    TestDib dib(width, -height, 32);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // The bitmap is not selected into this dc; it is named in the call itself, as GetDIBits
    // expects.
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    EXPECT_EQ(
        gdi::GetDIBits(dc, bitmap, 0, uint32_t(height), pixels.data(), dib.info.data(), gdi::kDibRgbColors),
        height)
        << win32::GetLastError();
    gdi::DeleteDC(dc);
    return pixels;
}

TEST(GdiLoadBitmapTest, ReadsBitmapsOfTheModulesResources) {
    gdi::HBITMAP colour = gdi::LoadBitmapA(nullptr, win32::MakeIntResourceA(128));
    ASSERT_NE(colour, nullptr) << win32::GetLastError();
    gdi::BitmapDescription description;
    ASSERT_EQ(gdi::GetObjectA(colour, sizeof description, &description), int32_t(sizeof description));
    EXPECT_EQ(description.width, 3);
    EXPECT_EQ(description.height, 2);
    // The handle is compared with its own low 32 bits, so this fails as soon as any higher bit is
    // set. Code that keeps handles in 32-bit fields depends on it.
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(colour)), uint32_t(reinterpret_cast<uintptr_t>(colour)))
        << "a handle fits 32 bits";
    // Top row first: white, black, grey, then red, green, blue. Six different colours show a
    // swapped row or channel at once.
    const std::vector<uint32_t> expected = {0xFFFFFF, 0x000000, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<uint32_t> pixels = BitmapPixels(colour, 3, 2);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pixels[i] & 0xFFFFFF, expected[i]) << i;
    EXPECT_TRUE(gdi::DeleteObject(colour));
    // The text form with a number sign names the same kind of numeric identifier that
    // MakeIntResourceA builds above, so both ways of asking are covered.
    gdi::HBITMAP mono = gdi::LoadBitmapA(nullptr, "#129");
    ASSERT_NE(mono, nullptr);
    const std::vector<uint32_t> bits = BitmapPixels(mono, 8, 1);
    // Pixel 0 is the most significant bit of the row. 0xA5 is 10100101, so pixels 0, 2, 5 and 7
    // are white and the others black.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bits[size_t(i)] & 0xFFFFFF, (0xA5 >> (7 - i) & 1) ? 0xFFFFFFu : 0u) << i;
    EXPECT_TRUE(gdi::DeleteObject(mono));
}

TEST(GdiLoadBitmapTest, RefusesBitmapsThatDoNotFitTheirResource) {
    for (const uint16_t id : {130, 131, 132, 133}) {
        // The error is cleared for each resource, so a code left by the one before cannot satisfy
        // the check.
        win32::SetLastError(0);
        EXPECT_EQ(gdi::LoadBitmapA(nullptr, win32::MakeIntResourceA(id)), nullptr) << id;
        EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter) << id;
    }
    // A resource that does not exist fails with a different error from one that was found but
    // cannot be used, so a caller can tell the two apart.
    EXPECT_EQ(gdi::LoadBitmapA(nullptr, win32::MakeIntResourceA(500)), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorResourceNameNotFound);
}

} // namespace
