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
