// Tests of the GDI stand-in's logical palettes: the LOGPALETTE block, reading back, nearest entries.
#include "outside/gdi/Palettes.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Raster.h"

#include "outside/win32/LastError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks logical palettes, their selection into display dcs and the single screen behind those
// dcs, by making calls and reading back what they left. Palettes start as raw LOGPALETTE bytes,
// then are read, searched, selected and realized. Recorded palette calls, the screen's pixels and
// its depth belong to no single dc, so the test that counts calls resets them first and last, and
// the depth test ends by setting depth 0. Objects selected into a dc are deleted only once they
// are out of it or the dc is gone.
TEST(PalettesTest, MadeReadAndSearched) {
    // Little-endian words come first: version 0x0300, then the count 3. Each entry follows as red,
    // green, blue and flags, so entry 1 is pure red with flags 4.
    const std::vector<uint8_t> block = {0x00, 0x03, 3, 0, 0, 0, 0, 0, 255, 0, 0, 4, 250, 250, 250, 0};
    gdi::HPALETTE palette = gdi::CreatePalette(block.data());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(gdi::GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    gdi::PaletteEntry entries[4];
    // Four entries are asked for from index 1, but only 1 and 2 exist, so the count is cut to 2.
    EXPECT_EQ(gdi::GetPaletteEntries(palette, 1, 4, entries), 2u);
    EXPECT_EQ(entries[0].red, 255);
    EXPECT_EQ(entries[0].flags, 4);
    // The colour holds red in its low byte: 0xF0 is red 240, 15 away from entry 1.
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x000000F0), 1u); // reddish
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x00FFFFFF), 2u);
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x00101010), 0u);
    EXPECT_TRUE(gdi::DeleteObject(palette));
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0), gdi::kClrInvalid);
    // Version 0x0200 is refused although the count and the single entry are well formed.
    const std::vector<uint8_t> wrong = {0x00, 0x02, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(gdi::CreatePalette(wrong.data()), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

} // namespace

namespace {

TEST(PalettesTest, StockPaletteDisplayDcsAndRecordedCalls) {
    // The counts below are compared exactly, so calls recorded earlier must not add to them.
    gdi::ResetPaletteCallsForTesting();
    gdi::HPALETTE stock = gdi::GetStockPalette();
    gdi::PaletteEntry entries[20];
    ASSERT_EQ(gdi::GetPaletteEntries(stock, 0, 20, entries), 20u);
    EXPECT_EQ(entries[0].red, 0);
    EXPECT_EQ(entries[19].blue, 255);
    EXPECT_EQ(entries[9].blue, 240);
    EXPECT_TRUE(gdi::DeleteObject(stock)); // does nothing
    EXPECT_EQ(gdi::GetPaletteEntries(stock, 0, 0, nullptr), 20u);

    gdi::HDC dc = gdi::CreateDCA("Display", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::CreateDCA("WINSPOOL", nullptr, nullptr, nullptr), nullptr);
    const std::vector<uint8_t> block = {0x00, 0x03, 1, 0, 9, 9, 9, 0};
    gdi::HPALETTE own = gdi::CreatePalette(block.data());
    // A new dc holds the stock palette, so the first select hands that back and the second hands
    // back own.
    EXPECT_EQ(gdi::SelectPalette(dc, own, true), stock);
    EXPECT_EQ(gdi::SelectPalette(dc, own, false), own);
    EXPECT_EQ(gdi::RealizePalette(dc), 1u);
    EXPECT_TRUE(gdi::UnrealizeObject(own));
    EXPECT_EQ(gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic), gdi::kSysPalStatic);
    // 7 is no valid use: the call returns 0 and the recorded use stays kSysPalNoStatic.
    EXPECT_EQ(gdi::SetSystemPaletteUse(dc, 7), 0u);
    const gdi::PaletteCalls calls = gdi::PaletteCallsForTesting();
    EXPECT_EQ(calls.selects, 2u);
    // Only the first select passed true for background.
    EXPECT_EQ(calls.backgroundSelects, 1u);
    EXPECT_EQ(calls.realizes, 1u);
    EXPECT_EQ(calls.unrealizes, 1u);
    EXPECT_EQ(calls.systemUse, gdi::kSysPalNoStatic);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(own);
    gdi::ResetPaletteCallsForTesting();
}

} // namespace

namespace {

TEST(GdiScreenTest, DisplayDcsShareOneScreen) {
    gdi::HDC first = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    gdi::HDC second = gdi::CreateScreenDC();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gdi::FitScreen(64, 32));
    // A pixel copied into one screen dc reads back through the other.
    uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0};
    void* bits = nullptr;
    // The header describes a top-down picture (height -1) of 2 by 1 pixels at 32 bits.
    gdi::HBITMAP source = gdi::CreateDIBSection(nullptr, header, gdi::kDibRgbColors, &bits, nullptr, 0);
    ASSERT_NE(source, nullptr);
    const uint32_t pixels[2] = {0x00123456u, 0x00ABCDEFu};
    std::memcpy(bits, pixels, sizeof pixels);
    gdi::HDC memory = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ before = gdi::SelectObject(memory, source);
    EXPECT_TRUE(gdi::BitBlt(first, 10, 5, 2, 1, memory, 0, 0, gdi::kSrcCopy));
    gdi::PixelImage a, b;
    ASSERT_TRUE(gdi::GetDCImage(first, a));
    ASSERT_TRUE(gdi::GetDCImage(second, b));
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(b.width, 64);
    EXPECT_EQ(b.height, 32);
    uint32_t read[2];
    // Pixel (10, 5) lies five strides down and 10 * 4 = 40 bytes in.
    std::memcpy(read, b.top + 5 * b.stride + 40, sizeof read);
    EXPECT_EQ(read[0] & 0xFFFFFFu, pixels[0]);
    EXPECT_EQ(read[1] & 0xFFFFFFu, pixels[1]);
    // No bitmap goes into a screen dc, and the screen keeps its size for an empty one.
    EXPECT_EQ(gdi::SelectObject(second, source), nullptr);
    EXPECT_FALSE(gdi::FitScreen(0, 10));
    ASSERT_TRUE(gdi::GetDCImage(first, a));
    EXPECT_EQ(a.width, 64);
    // A new size starts black.
    ASSERT_TRUE(gdi::FitScreen(1920, 1080));
    ASSERT_TRUE(gdi::GetDCImage(first, a));
    EXPECT_EQ(a.width, 1920);
    // The same pixel held 0x123456 before the resize; its offset is worked out from the new
    // stride.
    std::memcpy(read, a.top + 5 * a.stride + 40, sizeof read);
    EXPECT_EQ(read[0], 0u);
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
    EXPECT_TRUE(gdi::DeleteObject(source));
    EXPECT_TRUE(gdi::DeleteDC(first));
    EXPECT_TRUE(gdi::DeleteDC(second));
}

TEST(GdiPaletteTest, SystemPaletteOnlyOnEightBitScreens) {
    gdi::HDC dc = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::GetSystemPaletteEntries(dc, 0, 256, nullptr), 0u) << "32 bits: no palette";
    gdi::SetScreenDepthForTesting(8);
    EXPECT_EQ(gdi::GetSystemPaletteEntries(dc, 0, 0, nullptr), 256u);
    gdi::PaletteEntry entries[256];
    ASSERT_EQ(gdi::GetSystemPaletteEntries(dc, 0, 256, entries), 256u);
    gdi::PaletteEntry stock[20];
    ASSERT_EQ(gdi::GetPaletteEntries(gdi::GetStockPalette(), 0, 20, stock), 20u);
    EXPECT_EQ(entries[1].red, stock[1].red);
    EXPECT_EQ(entries[9].blue, stock[9].blue);
    // Stock entries 0 to 9 fill the bottom and 10 to 19 fill 246 to 255, so stock index i of the
    // upper half sits at 236 + i.
    EXPECT_EQ(entries[246].red, stock[10].red);
    EXPECT_EQ(entries[255].green, stock[19].green);
    EXPECT_EQ(entries[100].red + entries[100].green + entries[100].blue, 0);
    // From 250 only 250 to 255 remain, which is 6 of the 20 asked for.
    EXPECT_EQ(gdi::GetSystemPaletteEntries(dc, 250, 20, entries), 6u);
    gdi::SetScreenDepthForTesting(0);
    gdi::DeleteDC(dc);
}

} // namespace
