// Records bound onto outside bytes of a known length: nothing past the area is used, short areas are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/Maps.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"

namespace {

struct AreaCase {
    const char* name;
    std::vector<uint8_t> bytes; // the area; its size is the length given to Bind
    bool fits;
    // Binds a fresh record of the case's class onto the area and returns the number of entries it took.
    std::function<std::size_t(uint8_t*&, std::size_t)> bind;
};

template <class R, class Count> std::function<std::size_t(uint8_t*&, std::size_t)> AreaBinder(Count count) {
    return [count](uint8_t*& cursor, std::size_t held) {
        R record;
        record.Bind(&cursor, nullptr, held);
        return count(record);
    };
}

// A header followed by `zeros` zero bytes.
std::vector<uint8_t> AreaBytes(std::vector<uint8_t> header, std::size_t zeros) {
    header.resize(header.size() + zeros, 0);
    return header;
}

std::vector<AreaCase> AreaCases() {
    auto cellPieces = AreaBinder<VTS_C_ADT>([](VTS_C_ADT& t) { return t.pieces.size(); });
    auto vobus = AreaBinder<VTS_VOBU_ADMAP>([](VTS_VOBU_ADMAP& t) { return t.vobus.size(); });
    auto titles = AreaBinder<TT_SRPT>([](TT_SRPT& t) { return t.titles.size(); });
    auto chapters = AreaBinder<VTS_PTT_SRPT>([](VTS_PTT_SRPT& t) {
        std::size_t n = t.pointers.size();
        for (const TTU& unit : t.units) n += unit.chapters.size();
        return n;
    });
    const std::vector<uint8_t> mat(2047, 0);
    return {
        // Cell address table: end address 19 announces one 12-byte piece.
        {"pieceHeld", {0, 1, 0, 0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, cellPieces},
        {"pieceMissing", {0, 1, 0, 0, 0, 0, 0, 19}, false, cellPieces},
        {"pieceEndHuge", {0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false, cellPieces},
        {"headerShort", {0, 1, 0, 0, 0, 0, 0}, false, cellPieces},
        // VOBU map: end address 11 announces two 4-byte entries.
        {"vobusHeld", {0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0}, true, vobus},
        {"vobusShort", {0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}, false, vobus},
        // Title table: a count of 2 titles of 12 bytes each.
        {"titlesHeld", AreaBytes({0, 2, 0, 0, 0, 0, 0, 31}, 24), true, titles},
        {"titlesShort", AreaBytes({0, 2, 0, 0, 0, 0, 0, 31}, 23), false, titles},
        // Chapter table: one unit; its chapters run from the (zeroed) pointer to the end address + 1.
        {"chaptersHeld", {0, 1, 0, 0, 0, 0, 0, 15, 0, 0, 0, 12, 0, 1, 0, 1}, true, chapters},
        {"chaptersPastArea", {0, 1, 0, 0, 0, 0, 0x10, 0x00, 0, 0, 0, 12, 0, 1, 0, 1}, false, chapters},
        // The 2048-byte management table on one byte less.
        {"matShort", mat, false, AreaBinder<VTSI_MAT>([](VTSI_MAT&) { return std::size_t{0}; })},
    };
}

TEST(RecordBoundOntoArea, ListsMustFitTheBytesHeld) {
    for (AreaCase& c : AreaCases()) {
        SCOPED_TRACE(c.name);
        uint8_t* cursor = c.bytes.data();
        if (c.fits) {
            EXPECT_NO_THROW(c.bind(cursor, c.bytes.size()));
            EXPECT_LE(cursor, c.bytes.data() + c.bytes.size());
        } else {
            EXPECT_THROW(c.bind(cursor, c.bytes.size()), std::range_error);
            EXPECT_EQ(cursor, c.bytes.data()); // the caller's cursor is left alone
        }
    }
}

TEST(RecordBoundOntoArea, HeldAreaGivesTheCountsItHolds) {
    std::vector<uint8_t> bytes{0, 1, 0, 0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    VTS_C_ADT table;
    uint8_t* cursor = bytes.data();
    table.Bind(&cursor, nullptr, bytes.size());
    EXPECT_EQ(cursor, bytes.data() + 8);
    EXPECT_EQ(table.pieces.size(), 1u);
    EXPECT_EQ(table.Held(), bytes.size());

    // A table that the management table's start field announces lies elsewhere in the file, not behind the
    // fixed part: the 2048 bytes of a title-set file's first sector are enough.
    std::vector<uint8_t> sector(2048, 0);
    sector[211] = 3; // VTSM_PGCI_UT_SA
    VTSI vtsi;
    cursor = sector.data();
    vtsi.Bind(&cursor, nullptr, sector.size());
    EXPECT_EQ(cursor, sector.data() + 2048);
    EXPECT_EQ(vtsi.menus.size(), 1u);
    VTSI shortFile;
    cursor = sector.data();
    EXPECT_THROW(shortFile.Bind(&cursor, nullptr, sector.size() - 1), std::range_error);
}

TEST(RecordBoundOntoArea, RefusedBindNamesTheRecordAndKeepsListsEmpty) {
    std::vector<uint8_t> bytes{0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    VTS_C_ADT table;
    uint8_t* cursor = bytes.data();
    try {
        table.Bind(&cursor, nullptr, bytes.size());
        FAIL() << "no range_error";
    } catch (const std::range_error& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "VTS_C_ADT: the counted entries need 4294967280 bytes, the area holds 0 after the fixed part");
    }
    EXPECT_TRUE(table.pieces.empty());
    VTSI_MAT mat;
    std::vector<uint8_t> shortMat(100, 0);
    cursor = shortMat.data();
    try {
        mat.Bind(&cursor, nullptr, shortMat.size());
        FAIL() << "no range_error";
    } catch (const std::range_error& error) {
        EXPECT_EQ(std::string(error.what()), "VTSI_MAT: the fixed part needs 2048 bytes, the area holds 100");
    }
    EXPECT_FALSE(mat.IsBound());
}

// Own storage knows no area: the null-cursor protocol is unchanged whatever length is passed.
TEST(RecordBoundOntoArea, NullCursorIgnoresTheLength) {
    VTS_C_ADT table;
    uint8_t* none = nullptr;
    table.Bind(&none, nullptr, 0);
    EXPECT_TRUE(table.IsBound());
    EXPECT_EQ(table.Held(), BSPMolecule::kUnlimited);
    EXPECT_EQ(table.info.end.Get(), 0u);
}

} // namespace
