// Tests of the standard colour tables (gray ramps and the ramp cube from byte planes) and of giving
// a table a kind with its bitmap-information block, on deep and on palette displays.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/StandardTables.h"

#include <cstring>
#include <vector>

namespace {

ColorEntry EntryOf(CTabHandle table, int index) {
    ColorEntry entry;
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(*table) + 26 + 8 * index, sizeof entry);
    return entry;
}

uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class StandardTablesTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
    }
    void TearDown() override {
        gbits_per_pixel = 0;
        if (gcurrent_palette != nullptr) gdi::DeleteObject(gcurrent_palette);
        gcurrent_palette = nullptr;
        ToolboxTest::TearDown();
    }
};

TEST_F(StandardTablesTest, RampsAndTheCubeFromBytePlanes) {
    const struct {
        CTabHandle table;
        int32_t seed;
        std::vector<uint16_t> reds, blues;
    } rows[] = {
        {elvast::toolbox::MakeGrayRamp(2, true), 502, {0xFFFF, 0}, {0xFFFF, 0}},
        {elvast::toolbox::MakeGrayRamp(4, false),
         504,
         {0, 0x5555, 0xAAAA, 0xFFFF},
         {0, 0x5555, 0xAAAA, 0xFFFF}},
        // 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white
        {elvast::toolbox::MakeRampCube(2),
         802,
         {0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF},
         {0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    };
    for (const auto& row : rows) {
        ASSERT_NE(row.table, nullptr);
        EXPECT_EQ((*row.table)->ctSeed, row.seed);
        EXPECT_EQ((*row.table)->ctSize + 1, int(row.reds.size()));
        for (size_t i = 0; i < row.reds.size(); ++i) {
            EXPECT_EQ(EntryOf(row.table, int(i)).value, int16_t(i));
            EXPECT_EQ(EntryOf(row.table, int(i)).rgb.red, row.reds[i]) << row.seed << " " << i;
            EXPECT_EQ(EntryOf(row.table, int(i)).rgb.blue, row.blues[i]) << row.seed << " " << i;
        }
        EXPECT_EQ(elvast::toolbox::TableKind(row.table), 0);
        DisposeCTable(row.table);
    }
    EXPECT_EQ(elvast::toolbox::MakeRampCube(33), nullptr);
}

TEST_F(StandardTablesTest, KindTwoOnADeepDisplayListsTheColours) {
    gbits_per_pixel = 32;
    CTabHandle cube = elvast::toolbox::MakeRampCube(2);
    elvast::toolbox::GiveTableKind(cube, 2);
    EXPECT_EQ(elvast::toolbox::TableKind(cube), 2);
    EXPECT_EQ((*cube)->ctSeed, 0);
    Handle block = (*cube)->reservedHandle;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetHandleSize(block), 40 + 8 * 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
    EXPECT_EQ(LE32(bytes), 40u);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(LE32(bytes + 32), 0u);       // colour counts stay 0
    const uint8_t red[] = {0, 0, 0xFF, 0}; // entry 1: blue, green, red, 0
    EXPECT_EQ(std::memcmp(bytes + 40 + 4, red, 4), 0);
    const uint8_t cyan[] = {0xFF, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 40 + 24, cyan, 4), 0);
    elvast::toolbox::GiveTableKind(cube, 0); // the block goes
    EXPECT_EQ((*cube)->reservedHandle, nullptr);
    DisposeCTable(cube);
}

TEST_F(StandardTablesTest, KindTwoOnAPaletteDisplayListsNearestIndexes) {
    gbits_per_pixel = 8;
    const std::vector<uint8_t> block = {0x00, 0x03, 3, 0, 255, 255, 255, 0, 0, 0, 0, 0, 200, 0, 0, 0};
    gcurrent_palette = gdi::CreatePalette(block.data());      // white, black, dark red
    CTabHandle ramp = elvast::toolbox::MakeGrayRamp(2, true); // white, black
    CTabHandle cube = elvast::toolbox::MakeRampCube(2);
    elvast::toolbox::GiveTableKind(ramp, 2);
    elvast::toolbox::GiveTableKind(cube, 1);
    const auto* rampBytes = reinterpret_cast<const uint8_t*>(*(*ramp)->reservedHandle);
    EXPECT_EQ(GetHandleSize((*ramp)->reservedHandle), 40 + 4 * 4); // at least 4 slots
    EXPECT_EQ(LE32(rampBytes + 32), 2u);
    EXPECT_EQ(LE32(rampBytes + 36), 2u);
    EXPECT_EQ(rampBytes[40] | rampBytes[41] << 8, 0); // white
    EXPECT_EQ(rampBytes[42] | rampBytes[43] << 8, 1); // black
    const auto* cubeBytes = reinterpret_cast<const uint8_t*>(*(*cube)->reservedHandle);
    EXPECT_EQ(cubeBytes[40 + 2] | cubeBytes[41 + 2] << 8, 2);   // red: the dark red
    EXPECT_EQ(cubeBytes[40 + 14] | cubeBytes[41 + 14] << 8, 0); // white
    EXPECT_EQ((*cube)->ctSeed, 0);
    DisposeCTable(ramp);
    DisposeCTable(cube);
}

} // namespace
