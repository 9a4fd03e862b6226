// Cell address tables, VOBU address maps and time maps: written bytes, derived end addresses and counts,
// and list sizes when bound onto bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/Maps.h"

namespace {

using MapsBytes = std::vector<uint8_t>;

MapsBytes MapsWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return MapsBytes(text.begin(), text.end());
}

template <class R> void MapsGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

struct MapsCase {
    const char* name;
    MapsBytes (*make)();
    MapsBytes expected;
};

TEST(MapsBytes, RecordsAndTablesWriteTheirBytes) {
    const std::vector<MapsCase> cases = {
        {"map entry with flag and sector 0x12345",
         [] {
             MAP_EN e;
             e.Bind(nullptr, nullptr);
             e.flag.Set(1);
             e.sector.Set(0x12345);
             return MapsWritten(e, false);
         },
         {0x80, 0x01, 0x23, 0x45}},
        {"cell piece VOB 1 cell 2 sectors 0x100-0x1FF",
         [] {
             VTS_CPI p;
             p.Bind(nullptr, nullptr);
             p.vobId.Set(1);
             p.cellId.Set(2);
             p.firstSector.Set(0x100);
             p.lastSector.Set(0x1FF);
             return MapsWritten(p, false);
         },
         {0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xFF}},
        {"empty cell address table",
         [] {
             VMGM_C_ADT t;
             t.Bind(nullptr, nullptr);
             return MapsWritten(t, true);
         },
         {0, 0, 0, 0, 0, 0, 0, 7}},
        {"cell address table of one piece",
         [] {
             VTSM_C_ADT t;
             t.Bind(nullptr, nullptr);
             t.info.vobs.Set(1);
             MapsGrow(t.pieces, 1, &t);
             t.pieces[0].vobId.Set(1);
             t.pieces[0].cellId.Set(1);
             t.pieces[0].lastSector.Set(0x20);
             return MapsWritten(t, true);
         },
         {0, 1, 0, 0, 0, 0, 0, 19, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x20}},
        {"empty VOBU address map",
         [] {
             VTS_VOBU_ADMAP m;
             m.Bind(nullptr, nullptr);
             return MapsWritten(m, true);
         },
         {0, 0, 0, 3}},
        {"VOBU address map of three VOBUs",
         [] {
             VMGM_VOBU_ADMAP m;
             m.Bind(nullptr, nullptr);
             MapsGrow(m.vobus, 3, &m);
             m.vobus[1].sector.Set(0x10);
             m.vobus[2].sector.Set(0x01020304);
             return MapsWritten(m, true);
         },
         {0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0x10, 1, 2, 3, 4}},
        {"time map table of maps with 3 and 0 entries",
         [] {
             VTS_TMAPT t;
             t.Bind(nullptr, nullptr);
             MapsGrow(t.pointers, 2, &t);
             MapsGrow(t.maps, 2, &t);
             VTS_TMAP& first = t.maps[0];
             first.timeUnit.Set(10);
             MapsGrow(first.Entries().entries, 3, &first.Entries());
             first.Entries().entries[0].flag.Set(1);
             first.Entries().entries[0].sector.Set(0x12345);
             first.Entries().entries[2].sector.Set(2);
             t.maps[1].timeUnit.Set(4);
             // What the time-map builder stores: the pointers and the end address.
             t.pointers[0].start.Set(16);
             t.pointers[1].start.Set(32);
             t.info.end.Set(t.Size(0) - 1);
             return MapsWritten(t, true);
         },
         {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, // information: 2 maps, end 35
          0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, // pointers 16 and 32
          0x0A, 0x00, 0x00, 0x03,                         // map 1: unit 10 s, 3 entries
          0x80, 0x01, 0x23, 0x45, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, //
          0x04, 0x00, 0x00, 0x00}},                                               // map 2: no entries
    };
    for (const MapsCase& c : cases) EXPECT_EQ(c.make(), c.expected) << c.name;
}

TEST(MapsLayout, TimeMapTableStoresItsCountsButNotItsPointers) {
    VTS_TMAPT t;
    t.Bind(nullptr, nullptr);
    MapsGrow(t.pointers, 2, &t);
    MapsGrow(t.maps, 2, &t);
    MapsGrow(t.maps[0].Entries().entries, 3, &t.maps[0].Entries());
    EXPECT_EQ(t.Size(0), 36u);
    EXPECT_EQ(t.info.maps.Get(), 0u); // Size changes nothing
    EXPECT_EQ(t.Layout(100, nullptr), 136u);
    EXPECT_EQ(t.info.maps.Get(), 2u);
    EXPECT_EQ(t.maps[0].entryCount.Get(), 3u);
    EXPECT_EQ(t.maps[1].entryCount.Get(), 0u);
    EXPECT_EQ(t.pointers[0].start.Get(), 0u);
    EXPECT_EQ(t.info.end.Get(), 0u);
}

TEST(MapsLayout, ClearZeroesValuesAndKeepsListLengths) {
    VTS_TMAP map;
    map.Bind(nullptr, nullptr);
    map.timeUnit.Set(9);
    MapsGrow(map.Entries().entries, 2, &map.Entries());
    map.Entries().entries[1].sector.Set(77);
    map.Layout(0, nullptr);
    map.Clear();
    EXPECT_EQ(map.Entries().entries.size(), 2u);
    EXPECT_EQ(MapsWritten(map, false), MapsBytes(12, 0));

    VTS_C_ADT table;
    table.Bind(nullptr, nullptr);
    MapsGrow(table.pieces, 1, &table);
    table.info.vobs.Set(3);
    table.pieces[0].lastSector.Set(5);
    table.Layout(0, nullptr);
    table.Clear();
    EXPECT_EQ(table.pieces.size(), 1u);
    EXPECT_EQ(MapsWritten(table, false), MapsBytes(20, 0));
}

TEST(MapsBinding, CountsComeFromEndAddressesAndTheMapNumber) {
    uint8_t cells[8] = {0, 2, 0, 0, 0, 0, 0, 31}; // end 31: two pieces
    uint8_t* cursor = cells;
    VTS_C_ADT cellTable;
    cellTable.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, cells + 8);
    EXPECT_EQ(cellTable.pieces.size(), 2u);
    EXPECT_EQ(cellTable.info.vobs.Get(), 2u);

    uint8_t vobus[4] = {0, 0, 0, 15};
    cursor = vobus;
    VTSM_VOBU_ADMAP map;
    map.Bind(&cursor, nullptr);
    EXPECT_EQ(map.vobus.size(), 3u);

    uint8_t times[8] = {0, 2, 0, 0, 0, 0, 0, 35};
    cursor = times;
    VTS_TMAPT timeTable;
    timeTable.Bind(&cursor, nullptr);
    EXPECT_EQ(timeTable.pointers.size(), 2u);
    ASSERT_EQ(timeTable.maps.size(), 2u);
    EXPECT_EQ(timeTable.maps[0].entryList.size(), 1u);
    EXPECT_TRUE(timeTable.maps[0].Entries().entries.empty());

    MAP_ENT orphan; // no parent map: no entries
    orphan.Bind(nullptr, nullptr);
    EXPECT_TRUE(orphan.entries.empty());
    EXPECT_EQ(orphan.Layout(0, nullptr), 0u);
}

TEST(MapsBinding, CopyOfATimeMapTableWritesTheSameBytes) {
    VTS_TMAPT t;
    t.Bind(nullptr, nullptr);
    MapsGrow(t.pointers, 1, &t);
    MapsGrow(t.maps, 1, &t);
    MapsGrow(t.maps[0].Entries().entries, 2, &t.maps[0].Entries());
    t.maps[0].Entries().entries[1].sector.Set(0x7FFFFFFF);
    t.Layout(0, nullptr);
    VTS_TMAPT copy(t);
    EXPECT_EQ(MapsWritten(copy, false), MapsWritten(t, false));
    EXPECT_EQ(copy.Size(0), 24u); // 8 + one pointer 4 + map 4 + 2 entries 8
}

} // namespace
