// Program chain information: general part positions, clearing, table placement, counts and binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/PGCInfo.h"

namespace {

using PgcBytes = std::vector<uint8_t>;

// Collects what Write puts out as unsigned bytes, so cases can compare it with byte lists. With
// false the counts and start addresses go out as last stored; with true the layout is brought up
// to date first.
PgcBytes PgcWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return PgcBytes(text.begin(), text.end());
}

// Every entry is bound to a null cursor with its parent and then cleared, old entries included, so
// growing a filled list loses its values. Resizing can also move the entries, so grow a list
// before taking references into it or filling the lists below.
template <class R> void PgcGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

void PgcAppend(PgcBytes& to, const PgcBytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Byte 7 is the frames byte of the playback time at bytes 4 to 7. Its top two bits hold rate code
// 3, which is 0xC0, and Clear puts that back instead of zero.
PgcBytes PgcClearedGeneral() {
    PgcBytes bytes(236, 0);
    bytes[7] = 0xC0;
    return bytes;
}

TEST(ProgramChain, ClearedWithoutTablesIsTheRateCodeOnly) {
    PGCI pgci;
    pgci.Bind(nullptr, nullptr);
    // These values are set only so that Clear has something to remove; any one left over would
    // show in the written bytes.
    pgci.general.count.cells.Set(5);
    pgci.general.navigation.stillTime.Set(3);
    pgci.general.palette[15].cb.Set(0x80);
    pgci.general.cellPositionStart.Set(400);
    pgci.Clear();
    EXPECT_EQ(pgci.Layout(0, nullptr), 236u);
    EXPECT_EQ(PgcWritten(pgci, true), PgcClearedGeneral());
    EXPECT_EQ(pgci.general.commandsStart.Get(), 0u);
    EXPECT_EQ(pgci.general.cellPositionStart.Get(), 0u);
}

// Sets fields through the general part and compares all 236 bytes, so a value written to a wrong
// place fails as well as a missing one.
TEST(ProgramChain, ControlRecordsLieWhereTheGeneralPartSays) {
    PGCI pgci;
    pgci.Bind(nullptr, nullptr);
    pgci.Clear();
    PGC_GI& gi = pgci.general;
    gi.time.hours.SetBCD(1);
    gi.time.minutes.SetBCD(2);
    gi.time.seconds.SetBCD(3);
    // SetBCD6 changes only the low six bits and keeps the rate code stored by Clear: 29 frames
    // give 0x29 | 0xC0 = 0xE9.
    gi.time.frames.SetBCD6(29);
    // Flags count from the lowest bit of the last of four bytes: flags 0 and 4 make 0x11 in byte
    // 11, and flag 24 is bit 0 of byte 8.
    gi.userOperations.flags[0].Set(1);
    gi.userOperations.flags[4].Set(1);
    gi.userOperations.flags[24].Set(1);
    gi.audio[1].available.Set(1);
    gi.audio[1].decodingNumber.Set(5);
    gi.subpictures[0].available.Set(1);
    // The 4:3 number shares its byte with the available bit, giving 0x81; the wide, letterbox and
    // pan-scan numbers take one byte each. Entry 31 has its pan-scan number at 28 + 4 * 31 + 3 =
    // 155.
    gi.subpictures[0].number43.Set(1);
    gi.subpictures[0].numberWide.Set(2);
    gi.subpictures[0].numberLetterbox.Set(3);
    gi.subpictures[0].numberPanScan.Set(4);
    gi.subpictures[31].numberPanScan.Set(31);
    // The top bit doesn't fit the field and is dropped, so bytes 156 and 157 become 00 02.
    gi.navigation.nextPgc.Set(0x8002); // 15 bits
    gi.navigation.previousPgc.Set(1);
    gi.navigation.goUpPgc.Set(3);
    gi.navigation.playbackMode.Set(0x80);
    gi.navigation.stillTime.Set(0xFF);
    gi.palette[0].luminance.Set(0xEB);
    gi.palette[15].luminance.Set(0x10);
    // Palette entries are four bytes from 164 on: a zero byte, luminance, cr, cb. Entry 15
    // therefore starts at 164 + 60 = 224.
    gi.palette[15].cr.Set(0x80);
    gi.palette[15].cb.Set(0x81);

    PgcBytes expected(236, 0);
    const PgcBytes time = {0x01, 0x02, 0x03, 0xE9};
    const PgcBytes uops = {0x01, 0x00, 0x00, 0x11};
    const PgcBytes subpicture0 = {0x81, 0x02, 0x03, 0x04};
    const PgcBytes navigation = {0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x80, 0xFF};
    const PgcBytes palette15 = {0x00, 0x10, 0x80, 0x81};
    std::copy(time.begin(), time.end(), expected.begin() + 4);
    std::copy(uops.begin(), uops.end(), expected.begin() + 8);
    expected[14] = 0x85;
    std::copy(subpicture0.begin(), subpicture0.end(), expected.begin() + 28);
    expected[155] = 0x1F;
    std::copy(navigation.begin(), navigation.end(), expected.begin() + 156);
    expected[165] = 0xEB;
    std::copy(palette15.begin(), palette15.end(), expected.begin() + 224);
    EXPECT_EQ(PgcWritten(pgci, true), expected);

    // Written without a layout, so the bytes show what the copy itself took over. GetBCD6 must
    // mask out the rate code to read 0xE9 as 29.
    PGCI copy(pgci);
    EXPECT_EQ(PgcWritten(copy, false), expected);
    EXPECT_EQ(copy.general.time.frames.GetBCD6(), 29u);
}

// A chain as a builder makes it: 3 commands, 3 programs, 4 cells in both cell tables.
class FilledChain : public ::testing::Test {
protected:
    // Clear comes before the values because it would wipe them, and each outer list is grown
    // before its inner ones. Program and cell counts and the start addresses are left for Layout
    // to derive.
    void SetUp() override {
        pgci.Bind(nullptr, nullptr);
        pgci.Clear();
        pgci.general.time.minutes.SetBCD(1);
        pgci.general.time.seconds.SetBCD(2);
        pgci.general.time.frames.SetBCD6(10);
        PgcGrow(pgci.commands, 1, &pgci);
        PGC_CMDT& table = pgci.commands[0];
        PgcGrow(table.preCommands, 2, &table);
        PgcGrow(table.cellCommands, 1, &table);
        table.preCommands[0].command.Set64(0x0001000000000002ull);
        table.preCommands[1].command.Set64(0x0002000000000000ull);
        table.cellCommands[0].command.Set64(0x3002000000030000ull);
        // Last byte of the command table counted from its own start: 8 header bytes + 3 * 8
        // command bytes - 1 = 31.
        table.info.end.Set(31);
        PgcGrow(pgci.programMap, 1, &pgci);
        PgcGrow(pgci.programMap[0].entries, 3, &pgci.programMap[0]);
        pgci.programMap[0].entries[0].cell.Set(1);
        pgci.programMap[0].entries[1].cell.Set(2);
        // The entries name the first cell of each program, so program 2 covers cells 2 and 3.
        pgci.programMap[0].entries[2].cell.Set(4);
        PgcGrow(pgci.cellPlayback, 1, &pgci);
        PgcGrow(pgci.cellPlayback[0].cells, 4, &pgci.cellPlayback[0]);
        C_PBI& first = pgci.cellPlayback[0].cells[0];
        first.category.command.Set(1);
        first.firstVobuStart.Set(0x100);
        first.lastVobuStart.Set(0x120);
        first.lastSector.Set(0x12F);
        PgcGrow(pgci.cellPositions, 1, &pgci);
        PgcGrow(pgci.cellPositions[0].cells, 4, &pgci.cellPositions[0]);
        for (uint32_t i = 0; i < 4; ++i) {
            pgci.cellPositions[0].cells[i].vobId.Set(1);
            pgci.cellPositions[0].cells[i].cellId.Set(i + 1);
        }
    }

    // The general part of this chain with the given start addresses (0 for absent tables).
    static PgcBytes General(uint16_t commands, uint16_t map, uint16_t playback, uint16_t positions) {
        PgcBytes bytes(236, 0);
        bytes[2] = 3;    // programs
        bytes[3] = 4;    // cells
        bytes[5] = 0x01; // 0 h 01 min 02 s 10 frames at rate code 3
        bytes[6] = 0x02;
        bytes[7] = 0xD0;
        const uint16_t starts[4] = {commands, map, playback, positions};
        for (int i = 0; i < 4; ++i) {
            // Start addresses are stored high byte first in bytes 228 to 235; 268 becomes 01 0C.
            bytes[228 + 2 * i] = static_cast<uint8_t>(starts[i] >> 8);
            bytes[229 + 2 * i] = static_cast<uint8_t>(starts[i]);
        }
        return bytes;
    }

    // The expected bytes after the general part: 32 for commands, 4 for the map, 96 for playback
    // and 16 for positions, 148 in all or 116 without commands.
    static PgcBytes Tables(bool withCommands) {
        PgcBytes bytes;
        if (withCommands) {
            PgcAppend(bytes, {0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1F});
            PgcAppend(bytes, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02});
            PgcAppend(bytes, {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
            PgcAppend(bytes, {0x30, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00});
        }
        PgcAppend(bytes, {0x01, 0x02, 0x04, 0x00}); // three entry cells and a pad byte
        // The first cell has its command number in byte 3, the rate code in byte 7, the first VOBU
        // start at 8, the last VOBU start at 16 and the last sector at 20.
        PgcAppend(bytes, {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x01, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x01, 0x2F});
        for (int i = 0; i < 3; ++i)
            PgcAppend(bytes, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        PgcAppend(bytes, {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01,
                          0x00, 0x04});
        return bytes;
    }

    PGCI pgci;
};

// Each start is the end of the table before it: 236 + 32 = 268, + 4 = 272, + 96 = 368, and + 16
// ends at 384. Size gives that end before any Layout has run.
TEST_F(FilledChain, LaysOutTo384BytesWithTheTablesInOrder) {
    EXPECT_EQ(pgci.Size(0), 384u);
    EXPECT_EQ(pgci.Layout(0, nullptr), 384u);
    EXPECT_EQ(pgci.general.commandsStart.Get(), 236u);
    EXPECT_EQ(pgci.general.programMapStart.Get(), 268u);
    EXPECT_EQ(pgci.general.cellPlaybackStart.Get(), 272u);
    EXPECT_EQ(pgci.general.cellPositionStart.Get(), 368u);
    EXPECT_EQ(pgci.general.count.programs.Get(), 3u);
    EXPECT_EQ(pgci.general.count.cells.Get(), 4u);
    EXPECT_EQ(pgci.commands[0].info.preCount.Get(), 2u);
    EXPECT_EQ(pgci.commands[0].info.cellCount.Get(), 1u);

    PgcBytes expected = General(236, 268, 272, 368);
    PgcAppend(expected, Tables(true));
    EXPECT_EQ(PgcWritten(pgci, true), expected);
}

// An absent table gets start 0 and takes no room, so the later tables move up by 32 bytes.
TEST_F(FilledChain, WithoutACommandTableTheMapComesFirst) {
    pgci.commands.clear();
    EXPECT_EQ(pgci.Layout(0, nullptr), 352u);
    PgcBytes expected = General(0, 236, 240, 336);
    PgcAppend(expected, Tables(false));
    EXPECT_EQ(PgcWritten(pgci, true), expected);
}

// Both calls take a start offset and return the end offset, not a length. From an even offset the
// three-byte map ends on an odd one, so its pad byte is needed.
TEST_F(FilledChain, SizeEqualsLayoutAtEvenOffsets) {
    for (uint32_t offset : {0u, 2u, 100u, 65536u}) {
        EXPECT_EQ(pgci.Size(offset), offset + 384u);
        EXPECT_EQ(pgci.Layout(offset, nullptr), offset + 384u);
    }
}

TEST_F(FilledChain, ProgramMapOfFourIsFourBytes) {
    // Growing clears the first three entries too, which is why all four cells are set again. The
    // fourth entry takes the place of the pad byte, so the total stays 384.
    PgcGrow(pgci.programMap[0].entries, 4, &pgci.programMap[0]);
    const uint32_t cells[4] = {1, 2, 4, 4};
    for (int i = 0; i < 4; ++i) pgci.programMap[0].entries[i].cell.Set(cells[i]);
    EXPECT_EQ(pgci.Layout(0, nullptr), 384u);
    EXPECT_EQ(pgci.general.count.programs.Get(), 4u);
    EXPECT_EQ(pgci.general.cellPlaybackStart.Get(), 272u);
    const PgcBytes bytes = PgcWritten(pgci, false);
    EXPECT_EQ(PgcBytes(bytes.begin() + 268, bytes.begin() + 272), (PgcBytes{0x01, 0x02, 0x04, 0x04}));
}

// Layout derives the cell count from the cell tables; with neither present it leaves the stored 7
// alone, while the program count still comes from the map.
TEST_F(FilledChain, CellCountStaysWithoutCellTables) {
    pgci.general.count.cells.Set(7);
    pgci.cellPlayback.clear();
    pgci.cellPositions.clear();
    EXPECT_EQ(pgci.Layout(0, nullptr), 236u + 32u + 4u);
    EXPECT_EQ(pgci.general.count.cells.Get(), 7u);
    EXPECT_EQ(pgci.general.count.programs.Get(), 3u);
    EXPECT_EQ(pgci.general.cellPlaybackStart.Get(), 0u);
    EXPECT_EQ(pgci.general.cellPositionStart.Get(), 0u);
}

TEST_F(FilledChain, ClearKeepsTablesAndClearsEveryEntry) {
    pgci.Layout(0, nullptr);
    pgci.Clear();
    EXPECT_EQ(pgci.commands[0].preCommands.size(), 2u);
    EXPECT_EQ(pgci.cellPlayback[0].cells.size(), 4u);
    EXPECT_EQ(pgci.general.commandsStart.Get(), 0u);
    // Written without a layout, since a layout would store the starts and counts again and hide
    // what Clear did.
    const PgcBytes bytes = PgcWritten(pgci, false);
    ASSERT_EQ(bytes.size(), 384u);
    EXPECT_EQ(PgcBytes(bytes.begin(), bytes.begin() + 236), PgcClearedGeneral());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[272 + 24 * i + 7], 0xC0);
    EXPECT_EQ(bytes[268], 0u);
    EXPECT_EQ(bytes[375], 0u); // cell position 2's cell identifier
}

TEST_F(FilledChain, CopiesAreDeep) {
    pgci.Layout(0, nullptr);
    const PgcBytes before = PgcWritten(pgci, false);
    PGCI copy(pgci);
    EXPECT_EQ(PgcWritten(copy, true), before);
    copy.cellPlayback[0].cells[0].lastSector.Set(1);
    EXPECT_EQ(pgci.cellPlayback[0].cells[0].lastSector.Get(), 0x12Fu);
    // This object is never bound itself; assignment alone must give it the lists and values.
    PGCI assigned;
    assigned = pgci;
    EXPECT_EQ(PgcWritten(assigned, false), before);
}

// Bound onto bytes, the chain takes its counts and which tables exist, never the tables' contents.
TEST(ProgramChain, BindOntoBytesTakesCountsAndPresenceOnly) {
    // The 0xEE bytes after the general part would show up in the map entries if Bind read table
    // contents.
    PgcBytes area(300, 0xEE);
    std::fill(area.begin(), area.begin() + 236, 0);
    area[2] = 3;      // programs
    // Five cells are announced, but both cell table starts are 0, so no cell table is made.
    area[3] = 5;      // cells
    area[230] = 0x00; // program map start 236; the other starts 0
    area[231] = 0xEC;
    PGCI pgci;
    uint8_t* cursor = area.data();
    pgci.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, area.data() + 236);
    EXPECT_TRUE(pgci.commands.empty());
    EXPECT_TRUE(pgci.cellPlayback.empty());
    EXPECT_TRUE(pgci.cellPositions.empty());
    // A table that may be absent is a list of none or one; a start other than 0 gives the one,
    // sized here by the program count of 3.
    ASSERT_EQ(pgci.programMap.size(), 1u);
    ASSERT_EQ(pgci.programMap[0].entries.size(), 3u);
    for (const EN_CN& entry : pgci.programMap[0].entries) EXPECT_EQ(entry.cell.Get(), 0u);
}

} // namespace
