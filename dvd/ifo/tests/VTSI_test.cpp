// Title-set information: file layout, chapter search pointers, copying, rewriting and large unit tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/VTSI.h"

namespace {

using VtsBytes = std::vector<uint8_t>;

VtsBytes VtsWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return VtsBytes(text.begin(), text.end());
}

uint32_t VtsWord(const VtsBytes& bytes, std::size_t at) {
    return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) |
           (uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

// Each entry is attached to its parent first and cleared second. An element's address is good as a
// parent just until its list is resized.
template <class R> void VtsGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

// Title units of the given chapter counts; chapter c of unit u points at chain u + 1, program c + 1.
void VtsUnits(VTS_PTT_SRPT& table, const std::vector<std::size_t>& chapters) {
    // Pointers and units run in parallel, one of each per title. Both lists get their full length
    // before any chapters are added, because each chapter is bound to the address of its unit. The
    // pointers' starts are left for Layout to fill.
    VtsGrow(table.pointers, chapters.size(), &table);
    VtsGrow(table.units, chapters.size(), &table);
    for (std::size_t u = 0; u < chapters.size(); ++u) {
        VtsGrow(table.units[u].chapters, chapters[u], &table.units[u]);
        for (std::size_t c = 0; c < chapters[u]; ++c) {
            table.units[u].chapters[c].pgcn.Set(static_cast<uint32_t>(u + 1));
            table.units[u].chapters[c].pgn.Set(static_cast<uint32_t>(c + 1));
        }
    }
}

class VTSIFile : public ::testing::Test {
protected:
    void SetUp() override {
        vtsi.Bind(nullptr, nullptr);
        vtsi.Clear();
    }
    VTSI vtsi;
};

TEST_F(VTSIFile, ClearedLaysOutToFiveSectors) {
    // Five one-sector parts: the management table, chapter pointers, title chains, cell table and
    // VOBU map, 5 * 2048 = 10240. The four optional tables keep start 0.
    EXPECT_EQ(vtsi.Layout(0, nullptr), 10240u);
    const VTSI_MAT& mat = vtsi.mat;
    EXPECT_EQ(mat.chapterSearchStart.Get(), 2048u);
    EXPECT_EQ(mat.titleChainsStart.Get(), 4096u);
    EXPECT_EQ(mat.cellsStart.Get(), 6144u);
    EXPECT_EQ(mat.vobusStart.Get(), 8192u);
    for (const BSPAtom* start :
         {&mat.menuTableStart, &mat.timeMapsStart, &mat.menuCellsStart, &mat.menuVobusStart})
        EXPECT_EQ(start->Get(), 0u);
    const VtsBytes bytes = VtsWritten(vtsi, true);
    ASSERT_EQ(bytes.size(), 10240u);
    EXPECT_EQ(vtsi.Size(0), 10240u);
    EXPECT_EQ(bytes[33], 0x10); // VERN cleared
    EXPECT_EQ(VtsWord(bytes, 200), 2048u);
    EXPECT_EQ(VtsWord(bytes, 204), 4096u);
    EXPECT_EQ(VtsWord(bytes, 224), 6144u);
    EXPECT_EQ(VtsWord(bytes, 228), 8192u);
}

TEST_F(VTSIFile, LayoutFromAnOffsetAlignsTheFirstTable) {
    // Starting at 1000, the management table runs past 2048, so the first table goes to the next
    // sector boundary of the file, 4096, rather than to 1000 + 2048 = 3048.
    vtsi.Layout(1000, nullptr);
    EXPECT_EQ(vtsi.mat.chapterSearchStart.Get(), 4096u);
}

TEST_F(VTSIFile, IdentifierBytes) {
    const std::string id = "DVDVIDEO-VTS";
    for (std::size_t i = 0; i < id.size(); ++i) vtsi.mat.id[i].Set(static_cast<uint8_t>(id[i]));
    vtsi.mat.category.type.Set(1);
    vtsi.mat.matEnd.Set(2047);
    const VtsBytes bytes = VtsWritten(vtsi, false);
    EXPECT_EQ(VtsBytes(bytes.begin(), bytes.begin() + 12),
              (VtsBytes{0x44, 0x56, 0x44, 0x56, 0x49, 0x44, 0x45, 0x4F, 0x2D, 0x56, 0x54, 0x53}));
    EXPECT_EQ(VtsWord(bytes, 34), 1u);
    EXPECT_EQ(VtsWord(bytes, 128), 2047u);
}

TEST_F(VTSIFile, ChapterPointersAndTheirRecomputation) {
    VTS_PTT_SRPT& table = vtsi.chapterSearch;
    VtsUnits(table, {3, 2});
    // Header 8, two pointers of 4, then 4 bytes per chapter: the units start at 16 and 16 + 3 * 4
    // = 28, and the table is 28 + 2 * 4 = 36 bytes long. The end address names the last byte, 35
    // or 0x23.
    EXPECT_EQ(table.Layout(0, &vtsi), 36u);
    EXPECT_EQ(table.info.units.Get(), 2u);
    EXPECT_EQ(table.info.end.Get(), 35u);
    const VtsBytes bytes = VtsWritten(table, false);
    EXPECT_EQ(bytes, (VtsBytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x10,
                               0x00, 0x00, 0x00, 0x1C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02,
                               0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02}));

    // An empty unit takes no bytes, so it shares its start, 16, with the unit after it. The length
    // drops by 12 to 24, and the stale 28 in the second pointer is replaced.
    table.units[0].chapters.clear();
    EXPECT_EQ(table.Layout(0, &vtsi), 24u);
    EXPECT_EQ(table.pointers[0].start.Get(), 16u);
    EXPECT_EQ(table.pointers[1].start.Get(), 16u);
    EXPECT_EQ(table.info.end.Get(), 23u);
}

TEST_F(VTSIFile, RewritingWithAndWithoutLayout) {
    VtsUnits(vtsi.chapterSearch, {1});
    VtsGrow(vtsi.timeMaps, 1, &vtsi);
    // The time maps go between the title chains and the cell table, which moves the cells to 8192
    // and the VOBU map to 10240. Divided by 2048, the five starts become 1 to 5.
    EXPECT_EQ(vtsi.Layout(0, nullptr), 12288u);
    EXPECT_EQ(vtsi.mat.timeMapsStart.Get(), 6144u);
    for (BSPAtom* start : {&vtsi.mat.chapterSearchStart, &vtsi.mat.titleChainsStart, &vtsi.mat.timeMapsStart,
                           &vtsi.mat.cellsStart, &vtsi.mat.vobusStart})
        start->Set(start->Get() / 2048);

    const VtsBytes first = VtsWritten(vtsi, false);
    const VtsBytes second = VtsWritten(vtsi, false);
    ASSERT_EQ(first.size(), 12288u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(VtsWord(first, 200), 1u);
    EXPECT_EQ(VtsWord(first, 212), 3u);
    EXPECT_EQ(VtsWord(first, 228), 5u);
    // Unit pointers count bytes from the start of their table, 8 for the header and 4 for the
    // pointer, so the change to sector numbers does not touch them.
    EXPECT_EQ(VtsWord(first, 2048 + 8), 12u); // the one unit's pointer

    const VtsBytes laidOut = VtsWritten(vtsi, true);
    EXPECT_EQ(VtsWord(laidOut, 200), 2048u);
    EXPECT_EQ(VtsWord(laidOut, 212), 6144u);
    EXPECT_EQ(VtsWord(laidOut, 228), 10240u);
}

TEST_F(VTSIFile, CopyHoldsItsOwnTables) {
    VtsGrow(vtsi.timeMaps, 1, &vtsi);
    VtsUnits(vtsi.chapterSearch, {2});
    vtsi.mat.vtsEa.Set(0x1234);
    vtsi.Layout(0, nullptr);
    const VTSI copy(vtsi);
    ASSERT_TRUE(copy.IsBound());
    // The copy has bytes of its own with equal content, so it does not lean on the source's
    // storage.
    EXPECT_NE(copy.Data(), vtsi.Data());
    ASSERT_EQ(copy.timeMaps.size(), 1u);
    EXPECT_EQ(VtsBytes(copy.Data(), copy.Data() + 2048), VtsBytes(vtsi.Data(), vtsi.Data() + 2048));
    ASSERT_EQ(copy.chapterSearch.units.size(), 1u);
    EXPECT_EQ(copy.chapterSearch.units[0].chapters.size(), 2u);
    EXPECT_EQ(copy.chapterSearch.units[0].chapters[1].pgn.Get(), 2u);
}

TEST(VTSIUnitBind, CountsFromTheTablePointersBeyondNinetyNineUnits) {
    VTS_PTT_SRPT table;
    table.Bind(nullptr, nullptr);
    std::vector<std::size_t> chapters(150);
    for (std::size_t u = 0; u < chapters.size(); ++u) chapters[u] = 1 + u % 4;
    VtsUnits(table, chapters);
    // Layout writes the starts and the end address that the fresh units count from. Header and
    // pointers take 8 + 150 * 4 = 608 bytes; unit 0 runs from 608 to 612, one chapter. The 373
    // chapters end at byte 2099, and the last unit, from 2092, gets (2100 - 2092) / 4 = 2.
    table.Layout(0, nullptr);
    ASSERT_EQ(table.info.units.Get(), 150u);

    // Fresh, unbound units in the table's list (the pointers and end address stay), each bound to the table.
    std::vector<TTU> fresh(chapters.size());
    // The swap puts the unbound units inside the table's own list, where Bind has to find them to
    // count their chapters.
    table.units.swap(fresh);
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        ASSERT_FALSE(table.units[k].IsBound());
        uint8_t* none = nullptr;
        table.units[k].Bind(&none, &table);
        EXPECT_EQ(table.units[k].chapters.size(), chapters[k]) << k;
    }

    // No table, or a unit that is not in the table's list, gives an empty unit.
    TTU loose;
    uint8_t* none = nullptr;
    loose.Bind(&none, &table);
    EXPECT_TRUE(loose.chapters.empty());
    TTU orphan;
    orphan.Bind(&none, nullptr);
    EXPECT_TRUE(orphan.chapters.empty());
}

TEST(VTSIUnitBind, TableWithZeroEndAddressGivesEmptyUnits) {
    VTS_PTT_SRPT table;
    // The header claims three units but its end address is 0, and the buffer stops where the
    // pointers would begin. Bind still makes the three units, moves on by the 8 header bytes alone
    // and leaves each unit empty.
    std::vector<uint8_t> bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    uint8_t* cursor = bytes.data();
    table.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, bytes.data() + 8);
    ASSERT_EQ(table.units.size(), 3u);
    for (const TTU& unit : table.units) EXPECT_TRUE(unit.chapters.empty());
}

} // namespace
