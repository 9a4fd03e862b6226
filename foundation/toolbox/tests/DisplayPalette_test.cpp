// Tests of the display palette calls at each screen depth, over the GDI stand-in's recorded palette
// calls.
#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/Frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that an 8-bit display takes the emulation's palette and gives the system colours back,
// and that other depths change nothing. The calls under test share the globals gworld_palette,
// gcurrent_palette and gbits_per_pixel, which the fixture sets before and clears after a test. A
// test picks the depth, makes the calls and then reads the recorded counts.
class DisplayPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        gdi::ResetPaletteCallsForTesting();
        // A Windows palette block: version 0x0300 low byte first, a count of 2 the same way, then
        // two four-byte entries. The count must match the entries that follow.
        const std::vector<uint8_t> block = {0x00, 0x03, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
        own_ = gdi::CreatePalette(block.data());
        gworld_palette = own_;
        gcurrent_palette = nullptr;
    }
    void TearDown() override {
        gdi::DeleteObject(own_);
        gworld_palette = gcurrent_palette = nullptr;
        gbits_per_pixel = 0;
        gdi::ResetPaletteCallsForTesting();
    }
    gdi::HPALETTE own_ = nullptr;
};

TEST_F(DisplayPaletteTest, AnEightBitDisplayTakesTheEmulationsPaletteThenGivesItsColoursBack) {
    gbits_per_pixel = 8;
    EXPECT_EQ(EMUL_AssertJMPalette(), nullptr); // the value on entry
    EXPECT_EQ(gcurrent_palette, own_);
    gdi::PaletteCalls calls = gdi::PaletteCallsForTesting();
    EXPECT_EQ(calls.selects, 1u);
    EXPECT_EQ(calls.backgroundSelects, 1u);
    EXPECT_EQ(calls.realizes, 1u);
    EXPECT_EQ(calls.unrealizes, 0u);
    EXPECT_EQ(calls.systemUse, gdi::kSysPalNoStatic);
    EXPECT_EQ(calls.lastSelected, own_);
    EXPECT_EQ(EMUL_AssertJMPalette(), own_); // now the current one is realized again
    calls = gdi::PaletteCallsForTesting();
    // The record is not reset between the two calls, so these are running totals: the repeat adds
    // one unrealize and a second realize.
    EXPECT_EQ(calls.unrealizes, 1u);
    EXPECT_EQ(calls.realizes, 2u);
    EMUL_AssertSystemPalette();
    EXPECT_EQ(gdi::PaletteCallsForTesting().systemUse, gdi::kSysPalStatic);
}

TEST_F(DisplayPaletteTest, OtherDepthsChangeNothing) {
    gbits_per_pixel = 16;
    gcurrent_palette = gdi::GetStockPalette();
    EXPECT_EQ(EMUL_AssertJMPalette(), gdi::GetStockPalette());
    EMUL_AssertSystemPalette();
    gbits_per_pixel = 4;
    gcurrent_palette = nullptr;
    EXPECT_EQ(EMUL_AssertJMPalette(), nullptr);
    EXPECT_EQ(gcurrent_palette, nullptr);
    const gdi::PaletteCalls calls = gdi::PaletteCallsForTesting();
    // One sum checks three counters: it is 0 when no palette was selected or realized and the
    // system palette use was not set at either depth.
    EXPECT_EQ(calls.selects + calls.realizes + calls.systemUseSets, 0u);
}

TEST_F(DisplayPaletteTest, WithoutADisplayDcThePaletteStillBecomesCurrent) {
    gbits_per_pixel = 8;
    gdi::FailNextCreationsForTesting(2); // the creation and its one retry
    EXPECT_EQ(EMUL_AssertJMPalette(), nullptr);
    EXPECT_EQ(gcurrent_palette, own_);
    EXPECT_EQ(gdi::PaletteCallsForTesting().selects, 0u);
    gdi::FailNextCreationsForTesting(0);
}

} // namespace
