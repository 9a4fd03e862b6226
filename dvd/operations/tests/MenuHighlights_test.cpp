// Button highlight colours and contrasts of a menu chain: which palette entry a type and kind read,
// and which contrast of the chain's menu.
#include "dvd/operations/media/MenuHighlights.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// The menu chain P with a palette of its own, playing the menu of "SF" through its highlight track.
class MenuHighlightChain : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        tree = roottest::ReadProject(
            "DR = { PGC = [ P = { domain = \"VMGM\"; UseGlobalPalette = false; track = [ H = { trackType = "
            "\"HILITE\"; Stream = [ S = { streamRef = { SFRef = \"SF\"; }; } ]; } ]; } ]; sessionFiles = { "
            "SF = "
            "{ SFType = 1; menu = { ColorInfo = { SPUContrast = { pat = 1; e1 = 2; e2 = 3; }; buttonColor1 = "
            "{ "
            "selectionContrast = { pat = 4; e1 = 5; e2 = 6; }; actionContrast = { pat = 7; e1 = 8; e2 = 9; "
            "}; }; }; } } } }");
        ASSERT_TRUE(tree);
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        pgc = root.GetPGCByName("P");
    }
    NodePtr tree;
    DREditor root;
    PGCEditor pgc;
};

TEST_F(MenuHighlightChain, EachTypeAndKindReadsItsPaletteEntryAndContrast) {
    const struct {
        int32_t type, kind;
        int32_t entry;
        uint32_t contrast;
    } rows[] = {
        {0, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 3, 3}, {1, 0, 4, 4}, {1, 1, 5, 5}, {1, 2, 6, 6},
        {2, 0, 7, 7}, {2, 1, 8, 8}, {2, 2, 9, 9}, {2, 3, 7, 0}, {3, 1, 1, 0}, {-1, 2, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.kind));
        // Only the entry the row names is white; every other one is black.
        for (int32_t i = 0; i < 16; ++i) pgc.SetPaletteEntry(i, i == row.entry ? 235 : 16, 128, 128);
        uint8_t red = 1, green = 1, blue = 1;
        GetPaletteColorRGB(pgc, row.type, row.kind, red, green, blue);
        EXPECT_EQ(red, 255);
        EXPECT_EQ(green, 255);
        EXPECT_EQ(blue, 255);
        EXPECT_EQ(GetMenuContrast(pgc, row.type, row.kind), row.contrast);
    }
    PGCEditor unbound;
    uint8_t red = 1, green = 1, blue = 1;
    GetPaletteColorRGB(unbound, 2, 2, red, green, blue);
    EXPECT_EQ(red + green + blue, 0);
}

} // namespace
