// Tests of the GDI stand-in's logical palettes: the LOGPALETTE block, reading back, nearest entries.
#include "outside/gdi/Palettes.h"

#include "outside/win32/LastError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PalettesTest, MadeReadAndSearched) {
    const std::vector<uint8_t> block = {0x00, 0x03, 3, 0, 0, 0, 0, 0, 255, 0, 0, 4, 250, 250, 250, 0};
    gdi::HPALETTE palette = gdi::CreatePalette(block.data());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(gdi::GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    gdi::PaletteEntry entries[4];
    EXPECT_EQ(gdi::GetPaletteEntries(palette, 1, 4, entries), 2u);
    EXPECT_EQ(entries[0].red, 255);
    EXPECT_EQ(entries[0].flags, 4);
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x000000F0), 1u); // reddish
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x00FFFFFF), 2u);
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0x00101010), 0u);
    EXPECT_TRUE(gdi::DeleteObject(palette));
    EXPECT_EQ(gdi::GetNearestPaletteIndex(palette, 0), gdi::kClrInvalid);
    const std::vector<uint8_t> wrong = {0x00, 0x02, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(gdi::CreatePalette(wrong.data()), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

} // namespace

namespace {

TEST(PalettesTest, StockPaletteDisplayDcsAndRecordedCalls) {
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
    EXPECT_EQ(gdi::SelectPalette(dc, own, true), stock);
    EXPECT_EQ(gdi::SelectPalette(dc, own, false), own);
    EXPECT_EQ(gdi::RealizePalette(dc), 1u);
    EXPECT_TRUE(gdi::UnrealizeObject(own));
    EXPECT_EQ(gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic), gdi::kSysPalStatic);
    EXPECT_EQ(gdi::SetSystemPaletteUse(dc, 7), 0u);
    const gdi::PaletteCalls calls = gdi::PaletteCallsForTesting();
    EXPECT_EQ(calls.selects, 2u);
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
    EXPECT_EQ(entries[246].red, stock[10].red);
    EXPECT_EQ(entries[255].green, stock[19].green);
    EXPECT_EQ(entries[100].red + entries[100].green + entries[100].blue, 0);
    EXPECT_EQ(gdi::GetSystemPaletteEntries(dc, 250, 20, entries), 6u);
    gdi::SetScreenDepthForTesting(0);
    gdi::DeleteDC(dc);
}

} // namespace
