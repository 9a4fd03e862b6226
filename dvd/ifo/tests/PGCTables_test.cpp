// Program chain tables and PGCI unit tables: sizes, finish step, search pointers, categories, existence
// flags, parental block runs and binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/PGCTables.h"

namespace {

using PgctBytes = std::vector<uint8_t>;

// After FinishPGCTable most cases pass false, so the bytes checked are the ones the finish step
// stored.
PgctBytes PgctWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return PgctBytes(text.begin(), text.end());
}

// Clear gives entries their starting values, which aren't all zero: a chain gets its rate code and
// a title pointer gets title 1. The entries keep the parent's address, so the parent must already
// be in its final place.
template <class R> void PgctGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

// There is no range check: from + n must not pass the end, so callers assert the full size before
// slicing.
PgctBytes PgctSlice(const PgctBytes& bytes, std::size_t from, std::size_t n) {
    return PgctBytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// A chain of 384 bytes: general part 236, command table of 3 commands 32, program map of 3 programs 4,
// 4 cells of playback (96) and position (16) information.
void PgctFillLargeChain(PGCI& pgci) {
    // The chain must already sit in its table's list, because its address becomes the parent of
    // these tables. Only the list lengths matter for the size; the entries stay cleared.
    PgctGrow(pgci.commands, 1, &pgci);
    PGC_CMDT& commands = pgci.commands[0];
    PgctGrow(commands.preCommands, 1, &commands);
    PgctGrow(commands.postCommands, 1, &commands);
    PgctGrow(commands.cellCommands, 1, &commands);
    PgctGrow(pgci.programMap, 1, &pgci);
    PgctGrow(pgci.programMap[0].entries, 3, &pgci.programMap[0]);
    PgctGrow(pgci.cellPlayback, 1, &pgci);
    PgctGrow(pgci.cellPlayback[0].cells, 4, &pgci.cellPlayback[0]);
    PgctGrow(pgci.cellPositions, 1, &pgci);
    PgctGrow(pgci.cellPositions[0].cells, 4, &pgci.cellPositions[0]);
}

// The header of 8 and two pointers of 8 put the first chain at 24. It takes 384 bytes, so the
// second starts at 408 and, at 236 bytes, ends the table at 644.
TEST(PGCTablesTitleTable, TwoChainsLayOutTo644AndFinishWithStarts24And408) {
    VTS_PGCIT table;
    table.Bind(nullptr, nullptr);
    table.Clear();
    PgctGrow(table.pointers, 2, &table);
    PgctGrow(table.chains, 2, &table);
    PgctFillLargeChain(table.chains[0]);
    ASSERT_EQ(table.chains[0].Size(0), 384u);
    ASSERT_EQ(table.chains[1].Size(0), 236u);

    EXPECT_EQ(table.Layout(0, nullptr), 644u);
    EXPECT_EQ(table.info.count.Get(), 2u);
    EXPECT_EQ(table.info.end.Get(), 0u); // Layout leaves the end address to the finish step
    // The finish step stores what Layout left open: each chain's start, counted from the table's
    // first byte, and the table's last byte, 644 - 1 = 643.
    FinishPGCTable(table);
    EXPECT_EQ(table.info.end.Get(), 643u);
    EXPECT_EQ(table.pointers[0].start.Get(), 24u);
    EXPECT_EQ(table.pointers[1].start.Get(), 408u);

    const PgctBytes bytes = PgctWritten(table, false);
    ASSERT_EQ(bytes.size(), 644u);
    // The end 643 is 0x283 in bytes 4 to 7, and the starts 24 and 408 are 0x18 and 0x198. The 0x01
    // opening each pointer is the title number from Clear.
    EXPECT_EQ(PgctSlice(bytes, 0, 24), (PgctBytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x83, //
                                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, //
                                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x98}));
    // The chains follow without gaps: the second one's cleared general part has its rate code at byte 7.
    EXPECT_EQ(bytes[408 + 7], 0xC0);
    EXPECT_EQ(bytes[24 + 7], 0xC0);
}

TEST(PGCTablesTitleTable, EmptyTableIsItsHeaderOnly) {
    VTS_PGCIT table;
    table.Bind(nullptr, nullptr);
    EXPECT_EQ(table.Layout(0, nullptr), 8u);
    FinishPGCTable(table);
    // Asks for another layout after the finish step; the end address, 8 - 1 = 7, must survive it.
    EXPECT_EQ(PgctWritten(table, true), (PgctBytes{0, 0, 0, 0, 0, 0, 0, 7}));
}

// The unit is a header of 8, a pointer of 8 and a bare chain of 236, so 252. The table adds its
// own header and pointer: 16 + 252 = 268.
TEST(PGCTablesMenuUnits, OneUnitOfOneChainIs252InsideA268ByteTable) {
    VTSM_PGCI_UT table;
    table.Bind(nullptr, nullptr);
    PgctGrow(table.pointers, 1, &table);
    PgctGrow(table.units, 1, &table);
    table.pointers[0].language.Set(0x656E);
    table.pointers[0].exists.root.Set(1);
    VTSM_LU& unit = table.units[0];
    PgctGrow(unit.pointers, 1, &unit);
    PgctGrow(unit.chains, 1, &unit);
    unit.pointers[0].category.entry.Set(1);
    unit.pointers[0].category.menuId.Set(3);

    EXPECT_EQ(table.Layout(0, nullptr), 268u);
    EXPECT_EQ(unit.Size(0), 252u);
    // One call on the table also finishes the units in it. The unit's addresses count from the
    // unit's own start, so its chain is at 16 although it lies at byte 32 of the table.
    FinishPGCTable(table);
    EXPECT_EQ(unit.info.end.Get(), 251u);
    EXPECT_EQ(unit.pointers[0].start.Get(), 16u);
    EXPECT_EQ(table.info.end.Get(), 267u);
    EXPECT_EQ(table.pointers[0].start.Get(), 16u);

    const PgctBytes bytes = PgctWritten(table, false);
    ASSERT_EQ(bytes.size(), 268u);
    // The unit begins at byte 16 with its own header. Its end, 251, is 0xFB, while the table's
    // end, 267, is 0x10B.
    EXPECT_EQ(PgctSlice(bytes, 0, 32), (PgctBytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0B, //
                                                  0x65, 0x6E, 0x00, 0x80, 0x00, 0x00, 0x00, 0x10, //
                                                  0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFB, //
                                                  0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}));
}

// The second unit has no chains, yet it still takes its 8 header bytes and gets the end address 7.
// It starts right after the first one, at 24 + 252 = 276, and the table's last byte is 276 + 8 - 1
// = 283.
TEST(PGCTablesMenuUnits, ManagerUnitTableFinishesEveryUnit) {
    VMGM_PGCI_UT table;
    table.Bind(nullptr, nullptr);
    PgctGrow(table.pointers, 2, &table);
    PgctGrow(table.units, 2, &table);
    PgctGrow(table.units[0].pointers, 1, &table.units[0]);
    PgctGrow(table.units[0].chains, 1, &table.units[0]);
    EXPECT_EQ(table.Layout(0, nullptr), 8u + 16u + 252u + 8u);
    FinishPGCTable(table);
    EXPECT_EQ(table.pointers[0].start.Get(), 24u);
    EXPECT_EQ(table.pointers[1].start.Get(), 24u + 252u);
    EXPECT_EQ(table.units[0].info.end.Get(), 251u);
    EXPECT_EQ(table.units[1].info.end.Get(), 7u);
    EXPECT_EQ(table.info.end.Get(), 283u);
}

// Eight written bytes of a search pointer, set up by a case.
struct PgctPointerCase {
    const char* name;
    // A plain function pointer, so the lambdas can't capture anything and each has to build its
    // own record.
    PgctBytes (*make)();
    PgctBytes expected;
};

// Writes without a layout, so just the values set by the case appear.
PgctBytes PgctWrite8(BSPMolecule& record) {
    return PgctWritten(record, false);
}

TEST(PGCTablesPointers, CategoriesAndExistenceFlagsHaveTheirBytes) {
    const std::vector<PgctPointerCase> cases = {
        {"cleared title pointer",
         [] {
             // Everything is set before Clear to show what it resets. The title goes back to 1,
             // not 0, which leaves 0x01 in the first byte.
             VTS_PGCI_SRP p;
             p.Bind(nullptr, nullptr);
             p.category.entry.Set(1);
             p.category.title.Set(9);
             p.category.mask.Set(0xFFFF);
             p.start.Set(99);
             p.Clear();
             return PgctWrite8(p);
         },
         {0x01, 0, 0, 0, 0, 0, 0, 0}},
        {"cleared menu pointer",
         [] {
             // Unlike a title pointer, a menu pointer clears to eight zero bytes.
             VTSM_PGCI_SRP p;
             p.Bind(nullptr, nullptr);
             p.category.menuId.Set(7);
             p.start.Set(99);
             p.Clear();
             return PgctWrite8(p);
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"entry root menu in no block",
         [] {
             // No Clear here: a record bound to nothing already starts at zero. The entry flag is
             // the top bit of the first byte, so entry 1 with menu 3 gives 0x83.
             VTSM_PGCI_SRP p;
             p.Bind(nullptr, nullptr);
             p.category.entry.Set(1);
             p.category.menuId.Set(3);
             return PgctWrite8(p);
         },
         {0x83, 0, 0, 0, 0, 0, 0, 0}},
        {"manager title menu with mask",
         [] {
             // The mask fills bytes 2 and 3 and the start bytes 4 to 7, both high byte first.
             VMGM_PGCI_SRP p;
             p.Bind(nullptr, nullptr);
             p.category.entry.Set(1);
             p.category.menuId.Set(2);
             p.category.mask.Set(0x1234);
             p.start.Set(0x10);
             return PgctWrite8(p);
         },
         {0x82, 0x00, 0x12, 0x34, 0, 0, 0, 0x10}},
        {"first chain of a parental block in title 2",
         [] {
             // Block mode and block type share the second byte: mode 1 adds 0x40 and type 1 adds
             // 0x10, together 0x50.
             VTS_PGCI_SRP p;
             p.Bind(nullptr, nullptr);
             p.Clear();
             p.category.title.Set(2);
             p.category.blockMode.Set(1);
             p.category.blockType.Set(1);
             return PgctWrite8(p);
         },
         {0x02, 0x50, 0, 0, 0, 0, 0, 0}},
        {"unit with root and chapter menus",
         [] {
             // The existence flags sit in byte 3: root is 0x80 and chapter 0x08, together 0x88.
             VTSM_LU_SRP p;
             p.Bind(nullptr, nullptr);
             p.language.Set(0x656E);
             p.exists.root.Set(1);
             p.exists.chapter.Set(1);
             p.start.Set(0x20);
             return PgctWrite8(p);
         },
         {0x65, 0x6E, 0x00, 0x88, 0, 0, 0, 0x20}},
        {"manager unit with a title menu",
         [] {
             // In a manager unit the title flag takes the bit 0x80 that root has in a title set
             // unit.
             VMGM_LU_SRP p;
             p.Bind(nullptr, nullptr);
             p.language.Set(0x6672);
             p.exists.title.Set(1);
             return PgctWrite8(p);
         },
         {0x66, 0x72, 0x00, 0x80, 0, 0, 0, 0}},
    };
    for (const PgctPointerCase& c : cases) EXPECT_EQ(c.make(), c.expected) << c.name;
}

// The three lists run in parallel with one value per chain; a mark of 1 puts the chain in a block
// and 0 keeps it out.
struct PgctRunCase {
    std::vector<uint32_t> marked; // block modes set by the builder
    std::vector<uint32_t> modes;  // after the finish step
    std::vector<uint32_t> types;
};

// Neighbouring marks form one block: the first chain gets mode 1, inner ones 2 and the last 3, all
// with type 1. An unmarked chain ends the run, so 0 1 1 0 1 becomes 0 1 3 0 1, where the single
// chain at the end keeps mode 1.
TEST(PGCTablesParental, RunsOfMarkedChainsBecomeFirstInnerLast) {
    const std::vector<PgctRunCase> cases = {
        {{1, 1, 1}, {1, 2, 3}, {1, 1, 1}},
        {{1}, {1}, {1}},
        {{1, 1}, {1, 3}, {1, 1}},
        {{0, 1, 1, 0, 1}, {0, 1, 3, 0, 1}, {0, 1, 1, 0, 1}},
        {{1, 1, 1, 1, 0}, {1, 2, 2, 3, 0}, {1, 1, 1, 1, 0}},
    };
    for (const PgctRunCase& c : cases) {
        VTS_PGCIT table;
        table.Bind(nullptr, nullptr);
        PgctGrow(table.pointers, c.marked.size(), &table);
        PgctGrow(table.chains, c.marked.size(), &table);
        for (std::size_t i = 0; i < c.marked.size(); ++i)
            table.pointers[i].category.blockMode.Set(c.marked[i]);
        // Layout runs before the finish step here, as in every other case.
        table.Layout(0, nullptr);
        FinishPGCTable(table);
        std::vector<uint32_t> modes, types;
        for (auto& p : table.pointers) {
            modes.push_back(p.category.blockMode.Get());
            types.push_back(p.category.blockType.Get());
        }
        EXPECT_EQ(modes, c.modes) << c.marked.size() << " chains";
        EXPECT_EQ(types, c.types) << c.marked.size() << " chains";
    }
}

TEST(PGCTablesParental, WithoutParentalBlocksTheMarksStayAndStartsAreStillStored) {
    VTS_PGCIT table;
    table.Bind(nullptr, nullptr);
    PgctGrow(table.pointers, 3, &table);
    PgctGrow(table.chains, 3, &table);
    for (auto& p : table.pointers) p.category.blockMode.Set(1);
    table.Layout(0, nullptr);
    // The second argument turns off only the block step: modes keep the builder's 1 and types stay
    // 0, but addresses are still filled in.
    FinishPGCTable(table, false);
    for (auto& p : table.pointers) {
        EXPECT_EQ(p.category.blockMode.Get(), 1u);
        EXPECT_EQ(p.category.blockType.Get(), 0u);
    }
    // The third chain follows the header, three pointers and two bare chains: 8 + 24 + 472 = 504.
    // With the third chain the last byte is 739.
    EXPECT_EQ(table.pointers[2].start.Get(), 8u + 3 * 8 + 2 * 236);
    EXPECT_EQ(table.info.end.Get(), 8u + 3 * 8 + 3 * 236 - 1);
}

TEST(PGCTablesBinding, CountOfThreeGivesThreeEmptyPointersAndChains) {
    // The area holds only the header, so nothing behind it may be read. The last four bytes are
    // the end address and have no influence on the list lengths.
    uint8_t area[8] = {0x00, 0x03, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};
    uint8_t* cursor = area;
    VMGM_LU unit;
    unit.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, area + 8);
    ASSERT_EQ(unit.pointers.size(), 3u);
    ASSERT_EQ(unit.chains.size(), 3u);
    for (auto& p : unit.pointers) EXPECT_EQ(PgctWrite8(p), PgctBytes(8, 0));
    // New chains have no tables, so each is the general part alone, and each has the unit as its
    // parent.
    for (auto& c : unit.chains) {
        EXPECT_TRUE(c.commands.empty());
        EXPECT_EQ(c.Size(0), 236u);
        EXPECT_EQ(c.Parent(), &unit);
    }
}

TEST(PGCTablesBinding, CopyKeepsBothListsAndTheirValues) {
    VTSM_LU unit;
    unit.Bind(nullptr, nullptr);
    PgctGrow(unit.pointers, 2, &unit);
    PgctGrow(unit.chains, 2, &unit);
    // Values go into the second entries, so a copy that kept only the first ones would fail. Both
    // sides are laid out before the comparison.
    unit.pointers[1].category.menuId.Set(5);
    unit.chains[1].general.navigation.nextPgc.Set(1);
    VTSM_LU copy(unit);
    ASSERT_EQ(copy.pointers.size(), 2u);
    ASSERT_EQ(copy.chains.size(), 2u);
    EXPECT_EQ(PgctWritten(copy, true), PgctWritten(unit, true));
}

} // namespace
