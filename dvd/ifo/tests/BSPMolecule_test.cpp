// The record protocol on a sample table: binding, copying, clearing, lay-out and writing.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

namespace {

// A playback time: BCD hours, minutes and seconds, a 2-bit rate code cleared to 3, 6-bit BCD frames.
class SAMPLE_TM : public BSPMolecule {
    BSP_RECORD(SAMPLE_TM, 4)
    BSPAtom hours, minutes, seconds, rate, frames;
};

// Two 4-bit values.
class SAMPLE_COL : public BSPMolecule {
    BSP_RECORD(SAMPLE_COL, 1)
    BSPAtom high, low;
};

// One 64-bit command word.
class SAMPLE_CMD : public BSPMolecule {
    BSP_RECORD(SAMPLE_CMD, 8)
    BSPAtom word;
};

// An entry: 16-bit id, 8 reserved bits, 8-bit kind, an embedded time, a 32-bit sector.
class SAMPLE_EN : public BSPMolecule {
    BSP_RECORD(SAMPLE_EN, 12)
    BSPAtom id, kind;
    SAMPLE_TM time;
    BSPAtom sector;
};

// The table's header: entry count, mark count, a flag saying the mark list is present, end address.
class SAMPLE_TI : public BSPMolecule {
    BSP_RECORD(SAMPLE_TI, 8)
    BSPAtom count, marks, flag, end;
};

// A list record without bytes of its own: its length is the mark count of the table that holds it.
class SAMPLE_MARKS : public BSPMolecule {
    BSP_RECORD(SAMPLE_MARKS, 0)
    std::vector<SAMPLE_COL> marks;
};

// The table: header and two colour sets in its 10-byte fixed part, then the entries, two commands and an
// optional mark list; Layout also stores the end address.
class SAMPLE_T : public BSPMolecule {
    BSP_RECORD(SAMPLE_T, 10)
    SAMPLE_TI info;
    std::vector<SAMPLE_COL> colours;
    std::vector<SAMPLE_EN> entries;
    std::vector<SAMPLE_CMD> commands;
    std::vector<SAMPLE_MARKS> extra;
};

// A description whose rows cover 9 bits of a 2-byte record.
class SAMPLE_BAD : public BSPMolecule {
    BSP_RECORD(SAMPLE_BAD, 2)
    BSPAtom a;
};

const BSPLayout SAMPLE_TM::kLayout{"SAMPLE_TM",
                                   {BSPFieldRow<&SAMPLE_TM::hours>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&SAMPLE_TM::minutes>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&SAMPLE_TM::seconds>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&SAMPLE_TM::rate>(2, 3),
                                    BSPFieldRow<&SAMPLE_TM::frames>(6, 0, BSPCodec::BCD6)}};
const BSPLayout SAMPLE_COL::kLayout{"SAMPLE_COL",
                                    {BSPFieldRow<&SAMPLE_COL::high>(4), BSPFieldRow<&SAMPLE_COL::low>(4)}};
const BSPLayout SAMPLE_CMD::kLayout{"SAMPLE_CMD", {BSPFieldRow<&SAMPLE_CMD::word>(64)}};
const BSPLayout SAMPLE_EN::kLayout{"SAMPLE_EN",
                                   {BSPFieldRow<&SAMPLE_EN::id>(16), BSPReservedRow(8),
                                    BSPFieldRow<&SAMPLE_EN::kind>(8), BSPEmbeddedRow<&SAMPLE_EN::time>(),
                                    BSPFieldRow<&SAMPLE_EN::sector>(32)}};
const BSPLayout SAMPLE_TI::kLayout{"SAMPLE_TI",
                                   {BSPFieldRow<&SAMPLE_TI::count>(16), BSPFieldRow<&SAMPLE_TI::marks>(8),
                                    BSPFieldRow<&SAMPLE_TI::flag>(1), BSPReservedRow(7),
                                    BSPFieldRow<&SAMPLE_TI::end>(32)}};
const BSPLayout SAMPLE_MARKS::kLayout{
    "SAMPLE_MARKS",
    {BSPListRow<&SAMPLE_MARKS::marks>(BSPCountInParent<&SAMPLE_T::info, &SAMPLE_TI::marks>())}};
const BSPLayout SAMPLE_T::kLayout{
    "SAMPLE_T",
    {BSPEmbeddedRow<&SAMPLE_T::info>(), BSPArrayRow<&SAMPLE_T::colours>(2),
     BSPListRow<&SAMPLE_T::entries>(BSPCountIn<&SAMPLE_T::info, &SAMPLE_TI::count>()),
     BSPListRow<&SAMPLE_T::commands>(BSPFixedCount(2)),
     BSPListRow<&SAMPLE_T::extra>(
         BSPCountIn<&SAMPLE_T::info, &SAMPLE_TI::flag>(BSPCountRule::Present, false))},
    {[](BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
        auto& table = static_cast<SAMPLE_T&>(record);
        const uint32_t next = table.LayoutRows(offset, parent);
        table.info.end.Set(next - offset - 1);
        return next;
    }}};
const BSPLayout SAMPLE_BAD::kLayout{"SAMPLE_BAD", {BSPFieldRow<&SAMPLE_BAD::a>(9)}};

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

std::string Written(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    return out.str();
}

template <class R> void Grow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
    }
}

// A table filled by hand as a builder would: two entries, two commands, three marks.
class FilledTable : public ::testing::Test {
protected:
    void SetUp() override {
        table.Bind(nullptr, nullptr);
        table.Clear();
        table.colours[0].high.Set(0xA);
        table.colours[0].low.Set(0xB);
        table.colours[1].high.Set(0xC);
        table.colours[1].low.Set(0xD);
        Grow(table.entries, 2, &table);
        for (SAMPLE_EN& entry : table.entries) entry.Clear();
        SAMPLE_EN& first = table.entries[0];
        first.id.Set(0x0102);
        first.kind.Set(7);
        first.time.hours.SetBCD(1);
        first.time.minutes.SetBCD(2);
        first.time.seconds.SetBCD(3);
        first.time.frames.SetBCD6(29);
        first.sector.Set(0x100);
        table.entries[1].id.Set(0xFFFF);
        table.entries[1].sector.Set(0xDEADBEEF);
        table.commands[0].word.Set64(0x0102030405060708ull);
        table.info.flag.Set(1);
        Grow(table.extra, 1, &table);
        Grow(table.extra[0].marks, 3, &table.extra[0]);
        for (int i = 0; i < 3; ++i) {
            table.extra[0].marks[i].high.Set(2 * i + 1);
            table.extra[0].marks[i].low.Set(2 * i + 2);
        }
    }

    SAMPLE_T table;
};

// The table's bytes as the layout above defines them, written down by hand.
const std::string kFilledBytes =
    Bytes({0x00, 0x02, 0x03, 0x80, 0x00, 0x00, 0x00, 0x34, 0xAB, 0xCD}) +             // header, colours
    Bytes({0x01, 0x02, 0x00, 0x07, 0x01, 0x02, 0x03, 0xE9, 0x00, 0x00, 0x01, 0x00}) + // entry 1
    Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xDE, 0xAD, 0xBE, 0xEF}) + // entry 2
    Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}) + // commands
    Bytes({0x12, 0x34, 0x56});                                                        // marks

TEST_F(FilledTable, WriteLaysOutFirstAndEmitsExactlySize) {
    const uint32_t size = table.Size(0);
    EXPECT_EQ(size, 53u);
    const std::string bytes = Written(table, true);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes, kFilledBytes);
    EXPECT_EQ(table.info.count.Get(), 2u);
    EXPECT_EQ(table.info.marks.Get(), 3u); // stored by the byte-less list into its parent
    EXPECT_EQ(table.Parent(), &table);
    EXPECT_EQ(table.Layout(100, nullptr), 153u);
    EXPECT_EQ(table.Size(100), 153u);
}

// The lay-out flag off writes the values as they stand: counts not yet derived stay 0.
TEST_F(FilledTable, WriteWithoutLayoutKeepsStoredCounts) {
    const std::string bytes = Written(table, false);
    EXPECT_EQ(bytes.size(), 53u);
    EXPECT_EQ(bytes.substr(0, 8), Bytes({0, 0, 0, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(bytes.substr(8), kFilledBytes.substr(8));
}

TEST_F(FilledTable, NullCursorBindZeroesOnceThenChangesNothing) {
    // Moved onto an outside area, then back: the own storage is zeroed and the lists follow the zero counts.
    std::vector<uint8_t> area(10, 0);
    uint8_t* cursor = area.data();
    table.Bind(&cursor, nullptr);
    table.Bind(nullptr, nullptr);
    // The fixed-count commands live in their own storage, which the move did not touch.
    EXPECT_EQ(Written(table, false),
              std::string(10, '\0') + Bytes({1, 2, 3, 4, 5, 6, 7, 8}) + std::string(8, '\0'));
    EXPECT_TRUE(table.entries.empty());
    EXPECT_TRUE(table.extra.empty());
    EXPECT_EQ(table.commands.size(), 2u);

    // Filled again, a second null-cursor Bind keeps values and list lengths although no count says so.
    SetUp();
    const std::string before = Written(table, false);
    uint8_t* none = nullptr;
    table.Bind(&none, nullptr);
    EXPECT_EQ(Written(table, false), before);
    EXPECT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.extra[0].marks.size(), 3u);
}

TEST(SampleTable, NewTableBindsToZeroedBytesAndEmptyLists) {
    SAMPLE_T table;
    EXPECT_FALSE(table.IsBound());
    EXPECT_THROW(table.info.count.Get(), std::range_error);
    table.Bind(nullptr, nullptr);
    EXPECT_TRUE(table.IsBound());
    EXPECT_TRUE(table.entries.empty());
    EXPECT_TRUE(table.extra.empty());
    ASSERT_EQ(table.commands.size(), 2u);
    EXPECT_EQ(table.commands[1].Parent(), &table);
    EXPECT_EQ(table.info.Data(), table.Data());
    EXPECT_EQ(table.colours[1].Data(), table.Data() + 9);
    const std::string bytes = Written(table, true);
    EXPECT_EQ(bytes.size(), table.Size(0));
    EXPECT_EQ(bytes, Bytes({0, 0, 0, 0, 0, 0, 0, 25}) + std::string(2 + 16, '\0'));
}

TEST_F(FilledTable, CopiesAreDeepAndIndependent) {
    SAMPLE_T copy(table);
    EXPECT_EQ(Written(copy, false), Written(table, false));
    EXPECT_NE(copy.Data(), table.Data());
    EXPECT_EQ(copy.Parent(), nullptr);
    EXPECT_EQ(copy.entries[1].Parent(), &copy);
    EXPECT_EQ(copy.extra[0].marks[2].Parent(), &copy.extra[0]);
    EXPECT_EQ(copy.entries[0].time.frames.GetBCD6(), 29u);
    copy.entries[0].sector.Set(5);
    EXPECT_EQ(table.entries[0].sector.Get(), 0x100u);

    SAMPLE_T assigned;
    assigned = table;
    EXPECT_EQ(Written(assigned, true), kFilledBytes);
    // Lists shrink to the source's lengths when assigning over a longer record.
    SAMPLE_T shorter;
    shorter.Bind(nullptr, nullptr);
    assigned = shorter;
    EXPECT_TRUE(assigned.entries.empty());
    EXPECT_EQ(Written(assigned, true), Written(shorter, true));
}

TEST_F(FilledTable, UnboundSourcesAndSelfAssignmentChangeNothing) {
    const SAMPLE_T unbound;
    SAMPLE_T copy(unbound);
    EXPECT_FALSE(copy.IsBound());
    EXPECT_EQ(copy.Data(), nullptr);
    EXPECT_THROW(copy.info.count.Get(), std::range_error);
    EXPECT_THROW(Written(copy, false), std::range_error);

    const std::string before = Written(table, false);
    table = unbound;
    SAMPLE_T& alias = table;
    table = alias;
    EXPECT_EQ(Written(table, false), before);
    EXPECT_THROW(copy.CopyFrom(table), std::range_error);
    EXPECT_THROW(table.CopyFrom(table.info), std::invalid_argument);
}

TEST_F(FilledTable, ClearKeepsListLengthsAndClearedValues) {
    table.Clear();
    EXPECT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.extra[0].marks.size(), 3u);
    const std::string bytes = Written(table, false);
    const std::string clearedEntry = Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0});
    EXPECT_EQ(bytes, std::string(10, '\0') + clearedEntry + clearedEntry + std::string(16 + 3, '\0'));
}

// Bound onto bytes read from elsewhere: the fixed part views the area, the lists follow its counts and the
// entries live in their own zeroed storage; the cursor moves past the fixed part only.
TEST(SampleTable, BindOntoAnAreaTakesItsCounts) {
    std::vector<uint8_t> area = {0x00, 0x03, 0x02, 0x80, 0x00, 0x00, 0x00, 0x34, 0xAB, 0xCD, 0x77, 0x77};
    SAMPLE_T table;
    uint8_t* cursor = area.data();
    table.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, area.data() + 10);
    EXPECT_EQ(table.Data(), area.data());
    EXPECT_EQ(table.colours[1].low.Get(), 0xDu);
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries[2].sector.Get(), 0u);
    const uint8_t* entryBytes = table.entries[2].Data();
    EXPECT_TRUE(entryBytes < area.data() || entryBytes >= area.data() + area.size());
    ASSERT_EQ(table.extra.size(), 1u);
    EXPECT_EQ(table.extra[0].marks.size(), 2u);
    table.info.count.Set(0x1234);
    EXPECT_EQ(area[0], 0x12);
    EXPECT_EQ(area[1], 0x34);

    // Binding again at the same place leaves the caller's cursor where it was.
    uint8_t* again = area.data();
    table.Bind(&again, nullptr);
    EXPECT_EQ(again, area.data());
}

// A byte-less list without a parent of the right class has no entries.
TEST(SampleTable, ListCountedByAMissingParentIsEmpty) {
    std::vector<uint8_t> area = {0x00, 0x00, 0x09, 0x00, 0, 0, 0, 0, 0, 0};
    SAMPLE_T table;
    uint8_t* cursor = area.data();
    table.Bind(&cursor, nullptr);
    SAMPLE_MARKS orphan;
    orphan.Bind(nullptr, nullptr);
    EXPECT_TRUE(orphan.marks.empty());
    SAMPLE_MARKS wrongParent;
    wrongParent.Bind(nullptr, &table.info);
    EXPECT_TRUE(wrongParent.marks.empty());
    SAMPLE_MARKS counted;
    counted.Bind(nullptr, &table);
    EXPECT_EQ(counted.marks.size(), 9u);
}

TEST(SampleTable, RowsThatMissTheFixedPartNameTheRecord) {
    SAMPLE_BAD bad;
    try {
        bad.Bind(nullptr, nullptr);
        FAIL() << "no logic_error";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "SAMPLE_BAD: rows cover 9 bits, the fixed part is 2 bytes");
    }
}

} // namespace
