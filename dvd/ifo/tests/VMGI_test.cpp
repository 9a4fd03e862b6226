// Video manager information: file layout, first-play placement, table sizes, cleared bytes and rewriting.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"

namespace {

using VmgBytes = std::vector<uint8_t>;

// With layOutFirst true, Write recomputes the tables' starts before it writes; with false the
// fields go out as they stand. The text is kept in a named string because begin and end must come
// from the same copy.
VmgBytes VmgWritten(BSPMolecule& record, bool layOutFirst) {
    std::ostringstream out;
    record.Write(out, layOutFirst);
    const std::string text = out.str();
    return VmgBytes(text.begin(), text.end());
}

// Reads four bytes, most significant first, so 00 02 00 00 gives 0x00020000. at() throws past the
// end, which fails the test instead of reading stray memory.
uint32_t VmgWord(const VmgBytes& bytes, std::size_t at) {
    return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) |
           (uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

// Entries already in the list are bound and cleared too, so values are set after growing, not
// before. Growing may move the entries, so an outer list must reach its full length before one of
// its elements becomes a parent.
template <class R> void VmgGrow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

class VMGIFile : public ::testing::Test {
protected:
    void SetUp() override {
        vmgi.Bind(nullptr, nullptr);
        vmgi.Clear();
    }
    VMGI vmgi;
};

TEST_F(VMGIFile, ClearedLaysOutToThreeSectors) {
    // One sector each for the management table, the title table and the attribute table: 3 * 2048
    // = 6144. The last two are placed even with no entries, while the optional tables keep start
    // 0.
    EXPECT_EQ(vmgi.Layout(0, nullptr), 6144u);
    EXPECT_EQ(vmgi.mat.firstPlayStart.Get(), 0u);
    EXPECT_EQ(vmgi.mat.titleSearchStart.Get(), 2048u);
    EXPECT_EQ(vmgi.mat.attributesStart.Get(), 4096u);
    for (BSPAtom* start : {&vmgi.mat.menuTableStart, &vmgi.mat.parentalStart, &vmgi.mat.textStart,
                           &vmgi.mat.menuCellsStart, &vmgi.mat.menuVobusStart})
        EXPECT_EQ(start->Get(), 0u);

    const VmgBytes bytes = VmgWritten(vmgi, true);
    ASSERT_EQ(bytes.size(), 6144u);
    EXPECT_EQ(vmgi.Size(0), 6144u);
    EXPECT_EQ(bytes[33], 0x10);              // VERN cleared
    EXPECT_EQ(bytes[42], 0x01);              // disc side 1
    EXPECT_EQ(VmgWord(bytes, 196), 0x800u);  // TT_SRPT_SA as a byte offset
    EXPECT_EQ(VmgWord(bytes, 208), 0x1000u); // VTS_ATRT_SA
    EXPECT_EQ(VmgWord(bytes, 2048), 0u);     // empty title table header
    EXPECT_EQ(VmgWord(bytes, 4096), 0u);     // empty attribute table header
}

TEST_F(VMGIFile, FirstPlayChainPlacesTheTitleTable) {
    struct Case {
        uint32_t commands; // commands of the chain's table; 0 = no table
        uint32_t chainBytes, titleTable, fileEnd;
    };
    // A chain without commands is 236 bytes, so the management table ends at 1024 + 236 = 1260 and
    // the title table fits at 2048. With 107 commands the chain is 236 + 8 + 107 * 8 = 1100 bytes
    // and ends at 2124, past the first sector, which pushes the title table to 4096.
    for (const Case& c : {Case{0, 236, 2048, 6144}, Case{107, 1100, 4096, 8192}}) {
        SCOPED_TRACE(c.chainBytes);
        VMGI file;
        file.Bind(nullptr, nullptr);
        file.Clear();
        VmgGrow(file.mat.firstPlay, 1, &file.mat);
        PGCI& chain = file.mat.firstPlay[0];
        if (c.commands != 0) {
            VmgGrow(chain.commands, 1, &chain);
            VmgGrow(chain.commands[0].preCommands, c.commands, &chain.commands[0]);
        }
        EXPECT_EQ(chain.Size(0), c.chainBytes);
        EXPECT_EQ(file.Layout(0, nullptr), c.fileEnd);
        EXPECT_EQ(file.mat.firstPlayStart.Get(), 1024u);
        EXPECT_EQ(file.mat.titleSearchStart.Get(), c.titleTable);
        EXPECT_EQ(file.mat.Size(0), 1024u + c.chainBytes);
    }
}

TEST_F(VMGIFile, TitleTableCountsTitlesAndKeepsItsEndAddress) {
    VmgGrow(vmgi.titleSearch.titles, 3, &vmgi.titleSearch);
    vmgi.titleSearch.info.end.Set(7);
    // An 8-byte header and three 12-byte pointers make 44. Layout fills in the title count but
    // leaves the end address alone, so the 7 set above survives.
    EXPECT_EQ(vmgi.titleSearch.Layout(0, &vmgi), 44u);
    EXPECT_EQ(vmgi.titleSearch.info.titles.Get(), 3u);
    EXPECT_EQ(vmgi.titleSearch.info.end.Get(), 7u);
    EXPECT_EQ(vmgi.titleSearch.Size(0), 44u);
}

TEST_F(VMGIFile, ClearedTitlePointerBytes) {
    VmgGrow(vmgi.titleSearch.titles, 1, &vmgi.titleSearch);
    EXPECT_EQ(VmgWritten(vmgi.titleSearch.titles[0], false),
              (VmgBytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
    TT_SRP& title = vmgi.titleSearch.titles[0];
    // The two one-bit fields land in the first byte as 0x40 and 0x01, together 0x41. Bytes 1 and 6
    // are not set here and keep the 1 that Clear gave them.
    title.playbackType.titleType.Set(1);
    title.playbackType.uop0.Set(1);
    title.chapters.Set(0x0102);
    title.vtsTtn.Set(2);
    title.vtsStartSector.Set(0x01020304);
    EXPECT_EQ(VmgWritten(title, false),
              (VmgBytes{0x41, 0x01, 0x01, 0x02, 0x00, 0x00, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04}));
}

TEST_F(VMGIFile, AttributeTableOfTwoTitleSets) {
    VTS_ATRT& table = vmgi.attributes;
    VmgGrow(table.pointers, 2, &table);
    VmgGrow(table.records, 2, &table);
    EXPECT_EQ(table.Layout(0, &vmgi), 1568u);
    EXPECT_EQ(table.info.vtsNs.count.Get(), 2u);
    // The first record follows the 8-byte header and two pointers at 16, the second comes 776
    // bytes later at 792, or 0x0318. They are set after Layout and written without another one, so
    // the bytes show these values.
    table.pointers[0].start.Set(16);
    table.pointers[1].start.Set(792);
    table.records[1].category.type.Set(1);
    const VmgBytes bytes = VmgWritten(table, false);
    ASSERT_EQ(bytes.size(), 1568u);
    EXPECT_EQ(VmgBytes(bytes.begin(), bytes.begin() + 16),
              (VmgBytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                        0x03, 0x18}));
    EXPECT_EQ(VmgWord(bytes, 792 + 4), 1u); // VTS_CAT of the second title set
}

TEST_F(VMGIFile, IdentifierAndVolumeFields) {
    const std::string id = "DVDVIDEO-VMG";
    for (std::size_t i = 0; i < id.size(); ++i) vmgi.mat.id[i].Set(static_cast<uint8_t>(id[i]));
    vmgi.mat.vern.version.Set(0x11);
    vmgi.mat.volumes.volumes.Set(1);
    vmgi.mat.volumes.number.Set(1);
    vmgi.mat.adpId.value.Set(1);
    vmgi.mat.vtsNs.count.Set(0xFF); // 7 bits
    const VmgBytes bytes = VmgWritten(vmgi, true);
    EXPECT_EQ(VmgBytes(bytes.begin(), bytes.begin() + 12),
              (VmgBytes{0x44, 0x56, 0x44, 0x56, 0x49, 0x44, 0x45, 0x4F, 0x2D, 0x56, 0x4D, 0x47}));
    // Byte 42 is the disc side 1 left by Clear; byte 33 holds the new version in place of the
    // cleared 0x10.
    EXPECT_EQ(VmgBytes(bytes.begin() + 32, bytes.begin() + 48),
              (VmgBytes{0x00, 0x11, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x01, 0x01, 0, 0, 0, 0x00, 0x01}));
    EXPECT_EQ(bytes[62], 0x00);
    EXPECT_EQ(bytes[63], 0x7F);
}

TEST(VMGIBind, OptionalTablesFollowTheirStartsOnBoundBytes) {
    // The manager's own bytes are its MAT's; bind a MAT onto bytes whose starts are set, and a manager
    // whose MAT reads them gets one element per present table.
    VMGI vmgi;
    vmgi.Bind(nullptr, nullptr);
    EXPECT_TRUE(vmgi.menus.empty());
    EXPECT_TRUE(vmgi.parental.empty());
    EXPECT_TRUE(vmgi.mat.firstPlay.empty());

    std::vector<uint8_t> bytes(1024, 0);
    bytes[135] = 0x04; // FP_PGCI_SA 1024
    uint8_t* cursor = bytes.data();
    VMGI_MAT mat;
    mat.Bind(&cursor, nullptr);
    EXPECT_EQ(cursor, bytes.data() + 1024);
    EXPECT_EQ(mat.firstPlay.size(), 1u);
}

TEST_F(VMGIFile, RewritingWithAndWithoutLayout) {
    VmgGrow(vmgi.titleSearch.titles, 2, &vmgi.titleSearch);
    VmgGrow(vmgi.menuCells, 1, &vmgi);
    // In sectors: management table 0, titles 1, attributes 2, menu cells 3, so the file ends at 4
    // * 2048 = 8192.
    const uint32_t end = vmgi.Layout(0, nullptr);
    EXPECT_EQ(end, 8192u);
    EXPECT_EQ(vmgi.mat.menuCellsStart.Get(), 6144u);
    // The builder's finish step: byte offsets become sector numbers.
    for (BSPAtom* start : {&vmgi.mat.titleSearchStart, &vmgi.mat.attributesStart, &vmgi.mat.menuCellsStart})
        start->Set(start->Get() / 2048);

    const VmgBytes first = VmgWritten(vmgi, false);
    const VmgBytes second = VmgWritten(vmgi, false);
    ASSERT_EQ(first.size(), 8192u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(VmgWord(first, 196), 1u);
    EXPECT_EQ(VmgWord(first, 208), 2u);
    EXPECT_EQ(VmgWord(first, 216), 3u);

    // A layout pass puts byte offsets back over the sector numbers, so the division by 2048 has to
    // follow the last layout.
    const VmgBytes laidOut = VmgWritten(vmgi, true);
    EXPECT_EQ(VmgWord(laidOut, 196), 2048u);
    EXPECT_EQ(VmgWord(laidOut, 208), 4096u);
    EXPECT_EQ(VmgWord(laidOut, 216), 6144u);
    EXPECT_EQ(VmgWord(laidOut, 2048), 0x00020000u); // two titles counted
}

} // namespace
