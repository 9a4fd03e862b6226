// Tests of the display palette's start-up at each screen depth: the 8-bit palette's layout (static
// colours at both ends, the cube between, flags), the standard colour tables new pixel maps get,
// the main device's system colour table, and the cube with the system colours.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/StandardTables.h"

#include "outside/gdi/Palettes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using elvast::toolbox::TableEntry;

std::vector<gdi::PaletteEntry> EntriesOf(gdi::HPALETTE palette) {
    std::vector<gdi::PaletteEntry> entries(gdi::GetPaletteEntries(palette, 0, 0, nullptr));
    gdi::GetPaletteEntries(palette, 0, uint32_t(entries.size()), entries.data());
    return entries;
}

// Starts graphics at a screen depth of the GDI stand-in.
class PaletteStartupTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        savedDepth_ = gbits_per_pixel;
        gdi::ResetPaletteCallsForTesting();
        gworld_palette = gcurrent_palette = nullptr; // as in a new process
    }
    void TearDown() override {
        EMUL_ShutdownGraf();
        elvast::toolbox::ReleaseMainDeviceForTesting();
        gdi::SetScreenDepthForTesting(0);
        gworld_palette = gcurrent_palette = nullptr;
        gbits_per_pixel = savedDepth_;
        gdi::ResetPaletteCallsForTesting();
        ToolboxTest::TearDown();
    }
    void Start(int32_t depth) {
        gdi::SetScreenDepthForTesting(depth);
        InitGraf(nullptr);
    }
    int16_t savedDepth_ = 0;
};

TEST_F(PaletteStartupTest, EightBitPaletteHasTheStaticColoursAtBothEndsAndTheCubeBetween) {
    Start(8);
    ASSERT_EQ(gbits_per_pixel, 8);
    ASSERT_NE(gworld_palette, nullptr);
    EXPECT_EQ(gcurrent_palette, gworld_palette) << "asserted";
    EXPECT_GE(gdi::PaletteCallsForTesting().realizes, 1u);
    const std::vector<gdi::PaletteEntry> entries = EntriesOf(gworld_palette);
    ASSERT_EQ(entries.size(), 256u);
    std::vector<gdi::PaletteEntry> system(256);
    gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_EQ(gdi::GetSystemPaletteEntries(display, 0, 256, system.data()), 256u);
    gdi::DeleteDC(display);
    for (int32_t i : {0, 9, 246, 255}) {
        EXPECT_EQ(entries[size_t(i)].red, system[size_t(i)].red) << i;
        EXPECT_EQ(entries[size_t(i)].green, system[size_t(i)].green) << i;
        EXPECT_EQ(entries[size_t(i)].blue, system[size_t(i)].blue) << i;
    }
    // Entry 10 is the cube's white, 225 its black, then the 18 grays (6 ... 253), 244 and 245 unset.
    EXPECT_EQ(entries[10].red, 255);
    EXPECT_EQ(entries[10].blue, 255);
    EXPECT_EQ(entries[225].red, 0);
    EXPECT_EQ(entries[226].green, 6);
    EXPECT_EQ(entries[243].green, 253);
    EXPECT_EQ(entries[244].red, 0);
    EXPECT_EQ(entries[0].flags, 0);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].flags, 0x04) << i;

    // The system colour table of the main device follows the system palette, bytes shifted by 8.
    CTabHandle table = elvast::toolbox::SystemColourTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)->ctSize, 255);
    EXPECT_EQ(TableEntry(table, 255).rgb.red, uint16_t(system[255].red << 8));
    EXPECT_EQ(TableEntry(table, 1).rgb.red, uint16_t(system[1].red << 8));
    // A new 8-bit map gets the 8-level cube.
    EXPECT_EQ(elvast::toolbox::StandardTableForDepth(8), elvast::toolbox::StandardTableForDepth(8));
    EXPECT_EQ((*elvast::toolbox::StandardTableForDepth(8))->ctSize, 511);
}

TEST_F(PaletteStartupTest, StandardTablesOfNewPixelMaps) {
    Start(32);
    EXPECT_EQ(gworld_palette, gdi::GetStockPalette());
    EXPECT_EQ(gcurrent_palette, gdi::GetStockPalette());
    EXPECT_EQ(EMUL_AssertJMPalette(), gdi::GetStockPalette()) << "a 32-bit display changes nothing";
    const struct {
        int16_t depth;
        int32_t entries;
        int32_t seed;
    } rows[] = {{32, 2, 0}, {16, 2, 0}, {8, 8 * 8 * 8, 8}, {4, 8, 0}};
    for (const auto& row : rows) {
        const Rect bounds{0, 0, 2, 2};
        GWorldPtr world = nullptr;
        ASSERT_EQ(NewGWorld(&world, row.depth, &bounds, nullptr, nullptr, 0), 0) << row.depth;
        CTabHandle table = (*world->colour.portPixMap)->pmTable;
        ASSERT_NE(table, nullptr) << row.depth;
        EXPECT_EQ((*table)->ctSize + 1, row.entries) << row.depth;
        EXPECT_EQ((*table)->ctSeed, row.seed) << row.depth << ": kind 2 tables read 0";
        DisposeGWorld(world);
    }
    // Above 8 bits: white then black; at 4 bits the eight-colour cube.
    CTabHandle two = elvast::toolbox::StandardTableForDepth(32);
    EXPECT_EQ(TableEntry(two, 0).rgb.red, 0xFFFF);
    EXPECT_EQ(TableEntry(two, 1).rgb.red, 0);
    CTabHandle eight = elvast::toolbox::StandardTableForDepth(4);
    EXPECT_EQ(TableEntry(eight, 3).rgb.red, 0xFFFF);
    EXPECT_EQ(TableEntry(eight, 3).rgb.green, 0xFFFF);
    EXPECT_EQ(TableEntry(eight, 3).rgb.blue, 0);
    EXPECT_EQ(TableEntry(eight, 4).rgb.red, 0);
    EXPECT_EQ(TableEntry(eight, 4).rgb.blue, 0xFFFF);
    EXPECT_EQ(elvast::toolbox::TableKind(eight), 2);
    EXPECT_EQ(elvast::toolbox::StandardTableForDepth(1), nullptr);
    CTabHandle four = elvast::toolbox::StandardTableForDepth(2); // no 2-bit sections: the table alone
    EXPECT_EQ((*four)->ctSize, 3);
    EXPECT_EQ((*four)->ctSeed, 504);
    EXPECT_EQ(TableEntry(four, 1).rgb.red, 0x5555);
    // Without a system palette the system table is white then black.
    CTabHandle system = elvast::toolbox::SystemColourTable();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ((*system)->ctSize, 19);
    EXPECT_EQ(TableEntry(system, 0).rgb.green, 0xFF00);
    EXPECT_EQ(TableEntry(system, 1).rgb.green, 0);
}

TEST_F(PaletteStartupTest, FourBitDisplayKeepsNoCurrentPalette) {
    Start(4);
    EXPECT_EQ(gbits_per_pixel, 4);
    ASSERT_NE(gworld_palette, nullptr);
    EXPECT_EQ(EntriesOf(gworld_palette).size(), 8u) << "the 8 colours of GetCTable 2";
    EXPECT_EQ(EMUL_AssertJMPalette(), nullptr);
    EXPECT_EQ(gcurrent_palette, nullptr);
}

} // namespace

namespace {

TEST_F(PaletteStartupTest, ASecondStartUpKeepsTheTablesMapsHold) {
    Start(32);
    const Rect bounds{0, 0, 2, 2};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    CTabHandle held = (*world->colour.portPixMap)->pmTable;
    InitGraf(nullptr);
    EXPECT_EQ(elvast::toolbox::StandardTableForDepth(32), held);
    EXPECT_EQ((*held)->ctSize, 1) << "still the two-entry gray";
    DisposeGWorld(world);
}

} // namespace
