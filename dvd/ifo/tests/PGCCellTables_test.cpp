// Command, program map and cell tables: field positions, cleared values, counts and binding onto bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/PGCCellTables.h"

namespace {

using CellBytes = std::vector<uint8_t>;

CellBytes CellWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return CellBytes(text.begin(), text.end());
}

template <class R> void CellGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
    }
}

TEST(CommandTable, WithoutCommandsLaysOutToEightBytesAndKeepsTheEndAddress) {
    PGC_CMDT table;
    table.Bind(nullptr, nullptr);
    table.Clear();
    table.info.preCount.Set(4); // stale counts are replaced by the list lengths
    table.info.end.Set(0x1234);
    EXPECT_EQ(table.Layout(10, nullptr), 18u);
    EXPECT_EQ(table.Size(0), 8u);
    EXPECT_EQ(CellWritten(table, false), (CellBytes{0, 0, 0, 0, 0, 0, 0x12, 0x34}));
}

TEST(CommandTable, WritesHeaderThenPreThenPostThenCellCommands) {
    PGC_CMDT table;
    table.Bind(nullptr, nullptr);
    CellGrow(table.preCommands, 2, &table);
    CellGrow(table.postCommands, 1, &table);
    CellGrow(table.cellCommands, 3, &table);
    table.preCommands[0].command.Set64(0x0001000000000002ull);
    table.preCommands[1].command.Set64(0x7100000900000A00ull);
    table.postCommands[0].command.Set64(0x3002000000030000ull);
    table.cellCommands[0].command.Set64(0x2004000000000005ull);
    table.cellCommands[2].command.Set64(0xFFFFFFFFFFFFFFFFull);
    table.info.end.Set(8 * 6 + 7);
    const CellBytes bytes = CellWritten(table, true);
    const CellBytes expected = {
        0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x00, 0x37, // counts 2, 1, 3; end 55
        0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, // pre 1
        0x71, 0x00, 0x00, 0x09, 0x00, 0x00, 0x0A, 0x00, // pre 2
        0x30, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, // post 1
        0x20, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, // cell 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // cell 2
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // cell 3
    };
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(table.Size(0), 56u);
}

TEST(CommandTable, BindOntoBytesTakesTheCountsButNotTheCommands) {
    CellBytes area = {0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1F};
    area.resize(8 + 3 * 8, 0xEE); // what follows the header is never read
    PGC_CMDT table;
    uint8_t* cursor = area.data();
    table.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, area.data() + 8);
    ASSERT_EQ(table.preCommands.size(), 2u);
    EXPECT_TRUE(table.postCommands.empty());
    ASSERT_EQ(table.cellCommands.size(), 1u);
    EXPECT_EQ(table.preCommands[0].command.Get64(), 0u);
    EXPECT_EQ(table.preCommands[1].command.Get64(), 0u);
    EXPECT_EQ(table.cellCommands[0].command.Get64(), 0u);
    EXPECT_EQ(table.info.end.Get(), 31u);
}

struct CellTimeCase {
    const char* name;
    uint32_t hours, minutes, seconds, rate, frames;
    CellBytes expected;
};

class CellTime : public ::testing::TestWithParam<CellTimeCase> {};

TEST_P(CellTime, IsStoredAsBcd) {
    const CellTimeCase& c = GetParam();
    C_PBTM time;
    time.Bind(nullptr, nullptr);
    time.hours.SetBCD(c.hours);
    time.minutes.SetBCD(c.minutes);
    time.seconds.SetBCD(c.seconds);
    time.rate.Set(c.rate);
    time.frames.SetBCD6(c.frames);
    EXPECT_EQ(CellWritten(time, false), c.expected);
    C_PBTM copy(time);
    EXPECT_EQ(CellWritten(copy, false), c.expected);
    EXPECT_EQ(copy.frames.GetBCD6(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Times, CellTime,
                         ::testing::Values(CellTimeCase{"Rate30", 1, 2, 3, 3, 29, {0x01, 0x02, 0x03, 0xE9}},
                                           CellTimeCase{"Rate25", 1, 2, 3, 1, 24, {0x01, 0x02, 0x03, 0x64}},
                                           CellTimeCase{"Long", 23, 59, 59, 3, 0, {0x23, 0x59, 0x59, 0xC0}}),
                         [](const ::testing::TestParamInfo<CellTimeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CellPlayback, ClearedEntryHasOnlyTheRateCode) {
    C_PBI cell;
    cell.Bind(nullptr, nullptr);
    cell.category.command.Set(9);
    cell.lastSector.Set(77);
    cell.Clear();
    CellBytes expected(24, 0);
    expected[7] = 0xC0;
    EXPECT_EQ(CellWritten(cell, false), expected);
    EXPECT_EQ(cell.Size(0), 24u);
}

TEST(CellPlayback, FieldsLieWhereTheTableSays) {
    C_PBI cell;
    cell.Bind(nullptr, nullptr);
    cell.Clear();
    C_CAT& category = cell.category;
    category.blockMode.Set(1);
    category.blockType.Set(1);
    category.seamless.Set(1);
    category.stcDiscontinuity.Set(1);
    category.playbackMode.Set(1);
    category.restricted.Set(1);
    category.stillTime.Set(0xFF);
    category.command.Set(2);
    cell.time.seconds.SetBCD(12);
    cell.firstVobuStart.Set(0x100);
    cell.firstIlvuEnd.Set(0x10F);
    cell.lastVobuStart.Set(0x01020304);
    cell.lastSector.Set(0xFFFFFFFF);
    const CellBytes expected = {0x5A, 0x60, 0xFF, 0x02, 0x00, 0x00, 0x12, 0xC0, 0x00, 0x00, 0x01, 0x00,
                                0x00, 0x00, 0x01, 0x0F, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CellWritten(cell, false), expected);

    C_PBI copy;
    copy.Bind(nullptr, nullptr);
    copy.CopyFrom(cell);
    EXPECT_EQ(CellWritten(copy, false), expected);

    // The other flags, alone.
    C_CAT other;
    other.Bind(nullptr, nullptr);
    other.interleaved.Set(1);
    other.seamlessAngle.Set(1);
    other.cellType.Set(0x3F); // 5 bits
    EXPECT_EQ(CellWritten(other, false), (CellBytes{0x05, 0x1F, 0x00, 0x00}));
}

TEST(CellPosition, VobAndCellIdentifiers) {
    C_POSI position;
    position.Bind(nullptr, nullptr);
    position.vobId.Set(0x0102);
    position.cellId.Set(3);
    EXPECT_EQ(CellWritten(position, false), (CellBytes{0x01, 0x02, 0x00, 0x03}));
    EXPECT_EQ(position.Layout(6, nullptr), 10u);
}

TEST(CellTables, UnboundRecordsRefuseFieldAccess) {
    C_PBI cell;
    EXPECT_THROW(cell.lastSector.Get(), std::range_error);
    PGC_CMDT table;
    EXPECT_THROW(table.info.end.Set(1), std::range_error);
}

// Without a program chain to count them, the byte-less tables have no entries.
TEST(CellTables, ListTablesWithoutAProgramChainAreEmpty) {
    PGC_PGMAP map;
    map.Bind(nullptr, nullptr);
    C_PBIT playback;
    playback.Bind(nullptr, nullptr);
    C_POSIT positions;
    positions.Bind(nullptr, nullptr);
    EXPECT_TRUE(map.entries.empty());
    EXPECT_TRUE(playback.cells.empty());
    EXPECT_TRUE(positions.cells.empty());
}

} // namespace
