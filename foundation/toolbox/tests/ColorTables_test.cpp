// Tests of the colour cubes of GetCTable, the seed counter, disposal, and the colour-value
// conversions with the matching step's one debug text.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/MemoryManager.h"

#include "outside/win32/DebuggerOutput.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the tables that GetCTable and MakeColorCube build, the memory that disposal gives back,
// the seed counter and the conversions between RGBColor and packed values. Entry copies one 8-byte
// entry out by offset: the entries start 26 bytes into the block, so entry 3 lies at 26 + 24 = 50.
// It checks no range, so the index must stay within ctSize. SetUp starts the memory and resets the
// colour state, on which the first seed values depend.
ColorEntry Entry(CTabHandle table, int index) {
    ColorEntry entry;
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(*table) + 26 + 8 * index, sizeof entry);
    return entry;
}

class ColorTablesTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        elvast::toolbox::ResetColorStateForTesting();
    }
};

TEST_F(ColorTablesTest, EightEntriesFromWhiteToBlackForId2) {
    CTabHandle table = GetCTable(2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(table)), 26 + 8 * 8);
    EXPECT_EQ((*table)->ctSeed, 2);
    EXPECT_EQ((*table)->ctFlags, 0);
    // ctSize is the index of the last entry, not the count: 8 entries give 7.
    EXPECT_EQ((*table)->ctSize, 7);
    EXPECT_EQ((*table)->reservedHandle, nullptr);
    // Blue changes fastest and red slowest, and a set bit of the index means zero: entry 5 is
    // binary 101, so red and blue are off and green is full.
    const uint16_t expected[8][3] = {
        {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0}, {0xFFFF, 0, 0xFFFF}, {0xFFFF, 0, 0},
        {0, 0xFFFF, 0xFFFF},      {0, 0xFFFF, 0},      {0, 0, 0xFFFF},      {0, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        const ColorEntry entry = Entry(table, i);
        EXPECT_EQ(entry.value, i);
        EXPECT_EQ(entry.rgb.red, expected[i][0]) << i;
        EXPECT_EQ(entry.rgb.green, expected[i][1]) << i;
        EXPECT_EQ(entry.rgb.blue, expected[i][2]) << i;
    }
    DisposeCTable(table);
}

TEST_F(ColorTablesTest, Id1IsTheSixLevelCubeWithEighteenGrays) {
    CTabHandle table = GetCTable(1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)->ctSeed, 1);
    // 6 x 6 x 6 = 216 cube entries and 18 grays make 234, so the last index is 233.
    EXPECT_EQ((*table)->ctSize, 233);
    EXPECT_EQ(Entry(table, 0).rgb.red, 0xFFFF);
    EXPECT_EQ(Entry(table, 1).rgb.blue, 0xCCCC); // 4 x 0xFFFF / 5
    EXPECT_EQ(Entry(table, 215).rgb.green, 0);   // black ends the cube
    // These are high bytes with a zero low byte: 6 is expected as 0x0600. The grays rise from dark
    // to light, while the cube runs from white to black.
    const uint8_t grays[18] = {6,   19,  31,  44,  57,  70,  83,  95,  108,
                               121, 137, 153, 169, 185, 205, 221, 237, 253};
    for (int i = 0; i < 18; ++i) {
        const ColorEntry entry = Entry(table, 216 + i);
        EXPECT_EQ(entry.value, 216 + i);
        EXPECT_EQ(entry.rgb.red, grays[i] << 8);
        EXPECT_EQ(entry.rgb.blue, grays[i] << 8);
    }
    DisposeCTable(table);
    // Made directly, the six-level cube carries the seed 806 instead of the 1 that GetCTable(1)
    // gives.
    CTabHandle cube = elvast::toolbox::MakeColorCube(6);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ((*cube)->ctSeed, 806);
    DisposCTable(cube);
}

TEST_F(ColorTablesTest, TablesThatCannotBeMadeAreNull) {
    EXPECT_EQ(GetCTable(3000), nullptr); // 2.7e10 entries
    EXPECT_EQ(GetCTable(33), nullptr);   // 35937: beyond the size field
    EXPECT_EQ(GetCTable(-4), nullptr);
    // The last index, 32767, is the largest a signed 16-bit size can hold.
    CTabHandle largest = GetCTable(32); // 32768 entries
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ((*largest)->ctSize, 32767);
    DisposeCTable(largest);
    // Zero levels still make a table: it has no entries, so its last index is -1.
    CTabHandle none = GetCTable(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ((*none)->ctSize, -1);
    DisposeCTable(none);
    EMUL_ShutdownMemory();
    EXPECT_EQ(GetCTable(2), nullptr); // no memory
}

TEST_F(ColorTablesTest, DisposalTakesTheReservedHandleAlong) {
    CTabHandle table = GetCTable(2);
    ASSERT_NE(table, nullptr);
    Handle block = NewHandle(40);
    (*table)->reservedHandle = block;
    // Taken once both blocks exist. Disposal must return 90 + 8 bytes for the table and 40 + 8 for
    // the reserved block, 146 together.
    const uint64_t before = MEM_GetMemUsage();
    DisposeCTable(table);
    EXPECT_EQ(before - MEM_GetMemUsage(), uint64_t(26 + 64 + 8) + (40 + 8));
    DisposeCTable(nullptr);
}

TEST_F(ColorTablesTest, SeedsAndColourValues) {
    EXPECT_EQ(GetCTSeed(), 2);
    EXPECT_EQ(GetCTSeed(), 3);
    EXPECT_EQ(Color2Index(nullptr), 0);
    EXPECT_EQ(GetGray(nullptr, nullptr, nullptr), 0);
    std::vector<std::string> texts;
    // The sink refers to the local texts, so it has to be removed before the test ends. Two
    // conversions follow, but a single text is expected.
    win32::SetDebugOutputSink([&](const std::string& text) { texts.push_back(text); });
    // The high byte of each component is kept, blue on top: 0x12, 0x56 and 0x9A pack to 0x9A5612.
    // A blue of 0x00FF therefore becomes 0.
    EXPECT_EQ(elvast::toolbox::ColorValueOf(RGBColor{0x1234, 0x5678, 0x9ABC}), 0x9A5612u);
    EXPECT_EQ(elvast::toolbox::ColorValueOf(RGBColor{0xFFFF, 0, 0x00FF}), 0x0000FFu);
    win32::SetDebugOutputSink({});
    EXPECT_EQ(texts, std::vector<std::string>{"Pending MatchColor(), Quickdraw\r\n"});
    // The bytes come back as high bytes with zero below, so a component of 0x1234 would return as
    // 0x1200.
    const RGBColor back = elvast::toolbox::RGBOfColorValue(0x00FF12FF);
    EXPECT_EQ(back.red, 0xFF00);
    EXPECT_EQ(back.green, 0x1200);
    EXPECT_EQ(back.blue, 0xFF00);
}

} // namespace
