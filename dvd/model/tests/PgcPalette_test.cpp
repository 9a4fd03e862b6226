// Tests of a program chain's palette entries: index checks, the own palette and the global one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "RootTestSupport.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A logged project with one program chain, bound to the key tables when asked.
struct PgcPaletteProject {
    roottest::Project project{true};
    PGCEditor pgc;

    explicit PgcPaletteProject(bool bound = false) {
        roottest::EnsurePrototypes();
        // Binding comes before the program chain is added, so the chain is created in a tree that
        // is already bound.
        if (bound) project.editor.BindSchema(8);
        pgc = project.editor.GetPGCArray().Append();
    }
    // Two equal readings mean that nothing was logged between them, which catches even changes
    // that leave the same tree text.
    uint32_t Changes() const { return project.editor.GetAccessor().GetLog().LastChangeNumber(); }
};

struct PgcPaletteValue {
    uint32_t y, cr, cb;
};

PgcPaletteValue ReadPgcPaletteEntry(PGCEditor& pgc, int32_t index) {
    // The sevens make a missing write visible: an entry expected to be zero would otherwise pass
    // although nothing was read.
    PgcPaletteValue entry{7, 7, 7};
    pgc.GetPaletteEntry(index, entry.y, entry.cr, entry.cb);
    return entry;
}

TEST(PgcPalette, IndexesOutsideTheSixteenEntriesAreRefusedWithoutAChange) {
    // The index is checked before the choice of palette matters, so both settings refuse in the
    // same way.
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "global palette" : "own palette");
        PgcPaletteProject doc;
        doc.pgc.SetUseGlobalPalette(global);
        const std::string before = roottest::TreeText(doc.project.Root());
        const uint32_t changes = doc.Changes();
        // Valid indexes run from 0 to 15. The list takes the nearest values on both sides and the
        // smallest 32-bit number.
        for (const int32_t index : {16, -1, 17, 1000, INT32_MIN}) {
            SCOPED_TRACE(index);
            const std::string refused = "KV_X EDer -53000 SetPaletteEntry() - Illegal index value";
            EXPECT_EQ(testsupport::RaisedWithMessage([&] { doc.pgc.SetPaletteEntry(index, 1, 2, 3); }),
                      refused);
            // Three nines add up to the 27 expected below, so a refused read must leave the
            // caller's values untouched.
            uint32_t y = 9, cr = 9, cb = 9;
            EXPECT_EQ(testsupport::RaisedWithMessage([&] { doc.pgc.GetPaletteEntry(index, y, cr, cb); }),
                      refused);
            EXPECT_EQ(y + cr + cb, 27u); // no output written
        }
        EXPECT_EQ(roottest::TreeText(doc.project.Root()), before);
        EXPECT_EQ(doc.Changes(), changes);
    }
}

TEST(PgcPalette, WritingAnEntryFillsTheTableUpToIt) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        PgcPaletteProject doc(bound);
        doc.pgc.SetUseGlobalPalette(false);
        const uint32_t before = doc.Changes();
        // Index 15 in an empty table needs entries 0 to 14 as well; these are added with all
        // values zero.
        doc.pgc.SetPaletteEntry(15, 235, 128, 300); // values above 255 are stored as given
        EXPECT_GT(doc.Changes(), before + 16);      // sixteen new entries and the values, all logged
        ColorPaletteArray palette = doc.pgc.GetPGC_PLTArray();
        ASSERT_EQ(palette.GetChildCount(), 16u);
        for (int32_t i = 0; i < 15; ++i) {
            const PgcPaletteValue entry = ReadPgcPaletteEntry(doc.pgc, i);
            EXPECT_EQ(entry.y + entry.cr + entry.cb, 0u) << i;
        }
        const PgcPaletteValue last = ReadPgcPaletteEntry(doc.pgc, 15);
        EXPECT_EQ(last.y, 235u);
        EXPECT_EQ(last.cr, 128u);
        EXPECT_EQ(last.cb, 300u);
        EXPECT_EQ(doc.pgc.GetPaletteEntryEditor(15).GetCb(), 300u);
        EXPECT_FALSE(doc.pgc.GetUseGlobalPalette());
        // Rewriting an entry keeps the size.
        doc.pgc.SetPaletteEntry(2, 0xFFFFFFFF, 1, 2);
        // The palette editor was fetched before this second write and still shows the current
        // size.
        EXPECT_EQ(palette.GetChildCount(), 16u);
        EXPECT_EQ(ReadPgcPaletteEntry(doc.pgc, 2).y, 0xFFFFFFFFu);
    }
}

TEST(PgcPalette, EntriesPastAShortTableReadZero) {
    PgcPaletteProject doc;
    doc.pgc.SetUseGlobalPalette(false);
    doc.pgc.SetPaletteEntry(0, 16, 128, 128);
    // Index 1 directly follows the one entry present, so no filling is needed and the table holds
    // two entries.
    doc.pgc.SetPaletteEntry(1, 81, 240, 90);
    ASSERT_EQ(doc.pgc.GetPGC_PLTArray().GetChildCount(), 2u);
    for (const int32_t index : {2, 3, 15}) {
        const PgcPaletteValue entry = ReadPgcPaletteEntry(doc.pgc, index);
        EXPECT_EQ(entry.y + entry.cr + entry.cb, 0u) << index;
    }
    EXPECT_EQ(ReadPgcPaletteEntry(doc.pgc, 1).cr, 240u);
    EXPECT_EQ(doc.pgc.GetPGC_PLTArray().GetChildCount(), 2u); // reading adds nothing
    // GetPaletteEntry() treats a missing entry as zero, whereas the entry editor needs a real node
    // and raises.
    EXPECT_EQ(testsupport::Raised([&] { doc.pgc.GetPaletteEntryEditor(2); }),
              "Use of invalid editor : Not multi-node in container.");
}

TEST(PgcPalette, GlobalEntriesAreConvertedFromTheirHSLColour) {
    struct Row {
        const char* name;
        double hue, saturation, lightness;
        PgcPaletteValue expected;
    };
    // The results use the limited video range: 16 to 235 for y and 128 as neutral cr and cb. For
    // red, y is 16 + 0.299 * 219 = 81.48, stored as 81, cr is 128 + 0.5 * 224 = 240, and cb is 128
    // - 0.169 * 224 = 90.1, stored as 90.
    const Row rows[] = {
        {"white", 0.0, 0.0, 1.0, {235, 128, 128}},
        {"black", 0.0, 0.0, 0.0, {16, 128, 128}},
        {"red", 0.0, 1.0, 0.5, {81, 240, 90}},
    };
    PgcPaletteProject doc;
    EXPECT_TRUE(doc.pgc.GetUseGlobalPalette()); // the default
    doc.pgc.SetPaletteEntry(1, 1, 1, 1);        // the own table is not read
    GlobalPaletteArray global = doc.project.editor.GetGlobalPaletteArray();
    // A new name adds an entry at the end, so row i becomes palette index i in the loop below.
    for (const Row& row : rows) global.SetEntryHSL(row.name, row.hue, row.saturation, row.lightness);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        const PgcPaletteValue entry = ReadPgcPaletteEntry(doc.pgc, i);
        EXPECT_EQ(entry.y, rows[i].expected.y);
        EXPECT_EQ(entry.cr, rows[i].expected.cr);
        EXPECT_EQ(entry.cb, rows[i].expected.cb);
    }
    // Past the global palette: the index error.
    EXPECT_EQ(testsupport::Raised([&] { ReadPgcPaletteEntry(doc.pgc, 3); }),
              "Use of invalid editor : Not multi-node in container.");
}

} // namespace
