// Tests of the project's global palette: entries set by name, their YCrCb form and a new project's entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "RootTestSupport.h"
#include "dvd/model/GlobalPaletteArray.h"

namespace {

struct GlobalPaletteProject {
    roottest::Project project{true};
    GlobalPaletteArray palette;

    explicit GlobalPaletteProject(bool bound = false) {
        roottest::EnsurePrototypes();
        if (bound) project.editor.BindSchema(8);
        palette = project.editor.GetGlobalPaletteArray();
    }
};

// Y, Cr and Cb of entry `index`.
std::string GlobalYCrCb(const GlobalPaletteArray& palette, uint32_t index) {
    uint32_t y = 0, cr = 0, cb = 0;
    palette.GetEntryYCrCb(index, y, cr, cb);
    return std::to_string(y) + " " + std::to_string(cr) + " " + std::to_string(cb);
}

TEST(GlobalPalette, SettingByNameChangesOrAppends) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        GlobalPaletteProject doc(bound);
        doc.palette.SetEntryHSL("first", 0.0, 0.0, 1.0);
        doc.palette.SetEntryHSL("second", 0.0, 1.0, 0.5);
        ASSERT_EQ(doc.palette.GetChildCount(), 2u);
        // An existing name: the same entry, the size kept.
        doc.palette.SetEntryHSL("first", 0.5, 0.25, 0.75);
        ASSERT_EQ(doc.palette.GetChildCount(), 2u);
        const MenuCore::HSLEditor first = doc.palette.GetAt(0);
        EXPECT_EQ(first.GetName(), "first");
        EXPECT_DOUBLE_EQ(first.GetHue(), 0.5);
        EXPECT_DOUBLE_EQ(first.GetSaturation(), 0.25);
        EXPECT_DOUBLE_EQ(first.GetLightness(), 0.75);
        // The empty name: a new entry under a new unique name each time.
        doc.palette.SetEntryHSL("", 0.0, 0.0, 0.0);
        doc.palette.SetEntryHSL("", 0.0, 0.0, 1.0);
        ASSERT_EQ(doc.palette.GetChildCount(), 4u);
        const std::string third = doc.palette.GetAt(2).GetName();
        EXPECT_FALSE(third.empty());
        EXPECT_NE(third, doc.palette.GetAt(3).GetName());
        EXPECT_EQ(GlobalYCrCb(doc.palette, 3), "235 128 128");
        EXPECT_EQ(doc.palette.GetAt(3).GetNode()->HasStaticContainer(), bound);
    }
}

TEST(GlobalPalette, ColoursConvertToStudioRange) {
    struct Row {
        double hue, saturation, lightness;
        const char* expected;
    };
    const Row rows[] = {
        {0.0, 0.0, 1.0, "235 128 128"},    // white
        {0.0, 0.0, 0.0, "16 128 128"},     // black
        {0.0, 1.0, 0.5, "81 240 90"},      // red
        {1.0 / 3, 1.0, 0.5, "145 34 54"},  // green
        {2.0 / 3, 1.0, 0.5, "41 110 240"}, // blue
    };
    GlobalPaletteProject doc;
    for (const Row& row : rows) doc.palette.SetEntryHSL("", row.hue, row.saturation, row.lightness);
    for (uint32_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(GlobalYCrCb(doc.palette, i), rows[i].expected) << i;
    uint32_t y = 5, cr = 5, cb = 5;
    EXPECT_EQ(testsupport::Raised([&] { doc.palette.GetEntryYCrCb(std::size(rows), y, cr, cb); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(y + cr + cb, 15u);
}

TEST(GlobalPalette, AnOutOfRangePartKeepsThePartsBeforeIt) {
    GlobalPaletteProject doc;
    doc.palette.SetEntryHSL("e", 0.25, 0.5, 0.5);
    EXPECT_EQ(testsupport::Raised([&] { doc.palette.SetEntryHSL("e", 0.75, 2.0, 0.1); }),
              "FieldEditor<>::Set() : field Saturation out of range");
    const MenuCore::HSLEditor entry = doc.palette.FindByName("e");
    EXPECT_DOUBLE_EQ(entry.GetHue(), 0.75);
    EXPECT_DOUBLE_EQ(entry.GetSaturation(), 0.5);
    EXPECT_DOUBLE_EQ(entry.GetLightness(), 0.5);
}

TEST(GlobalPalette, NewProjectEntriesInListOrder) {
    // Names and Y, Cr, Cb of the sixteen entries a new project starts with (bytes by the standard HSL
    // conversion, truncated; Y, Cr, Cb by the palette formulas, worked out by hand).
    const char* const expected[][2] = {
        {"BackGround", "16 128 128"},          {"SubPicture_Pat", "16 128 128"},
        {"SubPicture_E1", "81 240 90"},        {"SubPicture_E2", "41 109 240"},
        {"Button1_Select_Pat", "209 147 17"},  {"Button1_Select_E1", "209 147 17"},
        {"Button1_Select_E2", "209 147 17"},   {"Button1_Action_Pat", "169 16 166"},
        {"Button1_Action_E1", "169 16 166"},   {"Button1_Action_E2", "169 16 166"},
        {"Button2_Select_Pat", "106 221 202"}, {"Button2_Select_E1", "106 221 202"},
        {"Button2_Select_E2", "106 221 202"},  {"Button2_Action_Pat", "169 16 166"},
        {"Button2_Action_E1", "169 16 166"},   {"Button2_Action_E2", "169 16 166"},
    };
    GlobalPaletteProject doc;
    doc.palette.SetNewProjectEntries();
    ASSERT_EQ(doc.palette.GetChildCount(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.palette.GetAt(i).GetName(), expected[i][0]);
        EXPECT_EQ(GlobalYCrCb(doc.palette, i), expected[i][1]);
    }
    // Setting them again changes nothing in size.
    doc.palette.SetNewProjectEntries();
    EXPECT_EQ(doc.palette.GetChildCount(), 16u);
}

} // namespace
