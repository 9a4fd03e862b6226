// Parental management and text data tables: sizes, written bytes, derived counts, the cleared country
// count and text units bound back from their end addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/Parental.h"

namespace {

using PtlBytes = std::vector<uint8_t>;

// Pass false to see the stored values as they are, for instance a country count that a layout
// would derive anew.
PtlBytes PtlWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return PtlBytes(text.begin(), text.end());
}

// Binding comes first because it gives a record its fixed inner lists, such as the eight levels of
// a country, and Clear then runs through them.
template <class R> void PtlGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

// One country (code 0x5553) with two title sets; level k has manager field k and title-set fields 0x10 k
// and 0x20 k.
void PtlFillOneCountry(PTL_MAIT& table) {
    table.Bind(nullptr, nullptr);
    table.Clear();
    PtlGrow(table.pointers, 1, &table);
    PtlGrow(table.countries, 1, &table);
    table.pointers[0].country.Set(0x5553);
    table.pointers[0].start.Set(16);
    PTL_MAI& block = table.countries[0];
    // An ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(block.levels.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        PTL_LVLI& level = block.levels[k];
        // The table was bound to nothing, so its title set count is 0 and the levels start without
        // title sets. They are grown by hand here.
        PtlGrow(level.vts, 2, &level);
        level.vmgField.Set(static_cast<uint32_t>(k));
        level.vts[0].field.Set(static_cast<uint32_t>(0x10 * k));
        level.vts[1].field.Set(static_cast<uint32_t>(0x20 * k));
    }
}

// A level is 2 bytes for the manager and 2 per title set, so 6. With the 8-byte header and one
// 8-byte pointer that makes 16 + 8 * 6 = 64. Layout takes the title set count from the lists.
TEST(ParentalTable, OneCountryOfTwoTitleSetsIs64Bytes) {
    PTL_MAIT table;
    PtlFillOneCountry(table);
    EXPECT_EQ(table.Size(0), 64u);
    EXPECT_EQ(table.Layout(0, nullptr), 64u);
    EXPECT_EQ(table.info.countries.Get(), 1u);
    EXPECT_EQ(table.info.vtsNs.count.Get(), 2u);
    EXPECT_EQ(table.info.end.Get(), 0u); // the builder's to set
    table.info.end.Set(table.Size(0) - 1);

    PtlBytes expected = {0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x3F, //
                         0x55, 0x53, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00};
    for (uint8_t k = 0; k < 8; ++k) {
        // Level 7, for example, is 00 07 00 70 00 E0.
        const PtlBytes level = {
            0x00, k, 0x00, static_cast<uint8_t>(0x10 * k), 0x00, static_cast<uint8_t>(0x20 * k)};
        expected.insert(expected.end(), level.begin(), level.end());
    }
    EXPECT_EQ(PtlWritten(table, false), expected);
}

// Clear stores 1 as the country count whatever the lists hold, so the bytes are written without a
// layout. Lists keep their length and only their values are reset.
TEST(ParentalTable, ClearStoresOneCountryEvenWithoutBlocks) {
    PTL_MAIT table;
    table.Bind(nullptr, nullptr);
    EXPECT_TRUE(table.pointers.empty());
    EXPECT_TRUE(table.countries.empty());
    table.info.vtsNs.count.Set(5);
    table.info.end.Set(9);
    table.Clear();
    EXPECT_EQ(PtlWritten(table, false), (PtlBytes{0x00, 0x01, 0, 0, 0, 0, 0, 0}));

    PTL_MAIT filled;
    PtlFillOneCountry(filled);
    filled.Clear();
    EXPECT_EQ(filled.countries[0].levels[7].vts.size(), 2u);
    EXPECT_EQ(filled.countries[0].levels[7].vts[1].field.Get(), 0u);
    EXPECT_EQ(filled.pointers[0].country.Get(), 0u);
}

// Bytes 0 and 1 give two countries, bytes 2 and 3 three title sets. A level has no count of its
// own and finds it through its parents.
TEST(ParentalTable, LevelsTakeTheTitleSetCountFromTheTable) {
    uint8_t area[8] = {0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    uint8_t* cursor = area;
    PTL_MAIT table;
    table.Bind(&cursor, nullptr);
    ASSERT_EQ(table.countries.size(), 2u);
    EXPECT_EQ(table.pointers.size(), 2u);
    EXPECT_EQ(table.countries[1].levels.size(), 8u);
    EXPECT_EQ(table.countries[1].levels[0].vts.size(), 3u);

    PTL_LVLI orphan; // no table above it: no title sets
    orphan.Bind(nullptr, nullptr);
    EXPECT_TRUE(orphan.vts.empty());
    EXPECT_EQ(orphan.Layout(0, nullptr), 2u);

    PTL_MAIT source;
    PtlFillOneCountry(source);
    source.Layout(0, nullptr);
    PTL_MAIT copy(source);
    EXPECT_EQ(PtlWritten(copy, false), PtlWritten(source, false));
}

TEST(ParentalText, UnitsLayOutAndBindBackFromTheirEndAddress) {
    // The text unit's Layout stores the end address itself, 208 - 1 = 207; for the parental table
    // the builder has to do it.
    TXTDT_LU empty;
    empty.Bind(nullptr, nullptr);
    EXPECT_EQ(empty.Layout(0, nullptr), 208u);
    EXPECT_EQ(empty.info.end.Get(), 207u);
    EXPECT_EQ(empty.textInfo.pointers.Get(), 0u);

    TXTDT_LU unit;
    unit.Bind(nullptr, nullptr);
    unit.textPointers[0].Set(208);
    PtlGrow(unit.items, 2, &unit);
    PtlGrow(unit.text, 10, &unit);
    unit.items[0].code.Set(0x30);
    unit.items[0].start.Set(0x0C);
    for (std::size_t i = 0; i < 10; ++i) unit.text[i].byte.Set(static_cast<uint32_t>('a' + i));
    // The fixed part of 208, two items of 4 and ten text bytes make 226, so the end address is
    // 225, or 0xE1.
    EXPECT_EQ(unit.Size(0), 226u);
    const PtlBytes bytes = PtlWritten(unit, true);
    ASSERT_EQ(bytes.size(), 226u);
    EXPECT_EQ(PtlBytes(bytes.begin(), bytes.begin() + 6), (PtlBytes{0x00, 0x00, 0x00, 0xE1, 0x00, 0xD0}));
    EXPECT_EQ(PtlBytes(bytes.begin() + 204, bytes.begin() + 216),
              (PtlBytes{0x00, 0x02, 0x00, 0x00, 0x30, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::string(bytes.begin() + 216, bytes.end()), "abcdefghij");

    // Only the fixed part is handed back. The item count of 2 gives the items, and the text length
    // is what remains up to the end address: 226 - 208 - 2 * 4 = 10.
    PtlBytes fixed(bytes.begin(), bytes.begin() + 208);
    uint8_t* cursor = fixed.data();
    TXTDT_LU back;
    back.Bind(&cursor, nullptr);
    EXPECT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.text.size(), 10u);
    EXPECT_EQ(cursor, fixed.data() + 208);

    unit.Clear();
    EXPECT_EQ(unit.text.size(), 10u);
    // Clear also zeroes the stored count and end address, yet all 226 bytes are written because
    // the lists remain.
    EXPECT_EQ(PtlWritten(unit, false), PtlBytes(226, 0));
}

// The manager header is 20 bytes and its pointer 8, so the unit starts at 28 and ends at 28 + 208
// = 236.
TEST(ParentalText, ManagerOfOneEmptyUnitIs236Bytes) {
    TXTDT_MG manager;
    manager.Bind(nullptr, nullptr);
    manager.info.id[0].Set('D');
    manager.info.id[11].Set('Z');
    PtlGrow(manager.pointers, 1, &manager);
    PtlGrow(manager.units, 1, &manager);
    manager.pointers[0].language.Set(0x656E);
    manager.pointers[0].code.Set(1);
    manager.pointers[0].start.Set(28);
    EXPECT_EQ(manager.Layout(0, nullptr), 236u);
    EXPECT_EQ(manager.info.units.Get(), 1u);
    // The manager's end, 235 or 0xEB, is set by hand, whereas the unit's 0xCF at bytes 28 to 31
    // came from Layout.
    manager.info.end.Set(manager.Size(0) - 1);
    const PtlBytes bytes = PtlWritten(manager, false);
    ASSERT_EQ(bytes.size(), 236u);
    EXPECT_EQ(PtlBytes(bytes.begin(), bytes.begin() + 32),
              (PtlBytes{'D',  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    'Z',
                        0x00, 0x00, 0x00, 0x01,                                                 //
                        0x00, 0x00, 0x00, 0xEB, 0x65, 0x6E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1C, //
                        0x00, 0x00, 0x00, 0xCF}));
}

} // namespace
