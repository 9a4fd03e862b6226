// Menu colours and rectangles: the HSL colour's masked setter and its red-green-blue bytes, the rectangle's
// edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// A plain colour node whose edits are recorded in an undo log.
class MenuColor : public ::testing::Test {
protected:
    MenuCore::HSLEditor Color() {
        return MenuCore::HSLEditor(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), accessor, nullptr});
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }
    // Stores the three values as they might come from a file, bypassing the setters' range check.
    void Store(double hue, double saturation, double lightness) {
        AVTreeMultiNode* tree = node->AsMultiNode();
        tree->AddChild(new AVTreeLeaf(InternName("Hue"), hue));
        tree->AddChild(new AVTreeLeaf(InternName("Saturation"), saturation));
        tree->AddChild(new AVTreeLeaf(InternName("Lightness"), lightness));
    }

    NodePtr node{new AVTree(InternName("CP"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

struct RGBRow {
    double hue, saturation, lightness;
    int red, green, blue;
};

// Worked by hand from the conversion: q = l(1 + s) for l <= 0.5, else l + s - ls; p = 2l - q;
// channels at h + 1/3, h, h - 1/3; each times 255, truncated.
const RGBRow kRGBRows[] = {
    {0.0, 1.0, 0.5, 255, 0, 0},      // pure red: q 1, p 0
    {0.0, 0.0, 0.5, 127, 127, 127},  // grey: saturation 0, every channel 127.5 truncated
    {0.7, 0.0, 1.0, 255, 255, 255},  // white whatever the hue
    {0.3, 0.0, 0.0, 0, 0, 0},        // black
    {0.0, 1.0, 0.75, 255, 127, 127}, // l > 0.5: q = 0.75 + 1 - 0.75 = 1, p = 0.5
    {0.05, 1.0, 0.5, 255, 76, 0},    // green on the rising edge: 6 x 0.05 = 0.3, 76.5
    {0.55, 1.0, 0.5, 0, 178, 255},   // green on the falling edge: (2/3 - 0.55) x 6 = 0.7, 178.5
    {0.5, 0.5, 0.25, 31, 95, 95},    // q 0.375, p 0.125: red 31.875, green and blue 95.625
};

TEST_F(MenuColor, RGBBytesFollowTheConversion) {
    for (const RGBRow& row : kRGBRows) {
        SCOPED_TRACE(std::to_string(row.hue) + " " + std::to_string(row.saturation) + " " +
                     std::to_string(row.lightness));
        MenuCore::HSLEditor color = Color();
        color.SetHSL(row.hue, row.saturation, row.lightness,
                     MenuCore::kHSLSetHue | MenuCore::kHSLSetSaturation | MenuCore::kHSLSetLightness);
        uint8_t red = 1, green = 1, blue = 1;
        color.GetRGB(red, green, blue);
        EXPECT_EQ(red, row.red);
        EXPECT_EQ(green, row.green);
        EXPECT_EQ(blue, row.blue);
    }
}

TEST_F(MenuColor, StoredValuesOutOfRangeGiveClampedBytes) {
    const RGBRow rows[] = {
        {0.0, 0.0, 2.0, 255, 255, 255}, // lightness above 1
        {0.0, 0.0, -0.5, 0, 0, 0},      // below 0
        {0.5, 1.0, 2.0, 255, 255, 255}, // q 1, p 3: every channel above 1
        {7.25, 1.0, 0.5, 0, 0, 0},      // a hue the wrap cannot bring back reads the low value
    };
    for (const RGBRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.hue) + " " + std::to_string(row.lightness));
        node = NodePtr(new AVTree(InternName("CP")));
        Store(row.hue, row.saturation, row.lightness);
        uint8_t red = 1, green = 1, blue = 1;
        Color().GetRGB(red, green, blue);
        EXPECT_EQ(red, row.red);
        EXPECT_EQ(green, row.green);
        EXPECT_EQ(blue, row.blue);
    }
}

TEST_F(MenuColor, MaskSelectsThePartsWritten) {
    MenuCore::HSLEditor color = Color();
    color.SetHSL(0.25, 0.5, 0.75, 0);
    EXPECT_EQ(ChangeCount(), 0u);
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 0u);

    color.SetHSL(0.25, 0.5, 0.75, MenuCore::kHSLSetHue | MenuCore::kHSLSetLightness | 0x1f);
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.25);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.75);
    EXPECT_EQ(ChangeCount(), 2u); // one change per part

    color.SetHSL(0.0, 0.5, 0.0, MenuCore::kHSLSetSaturation);
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.25);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.5);
    EXPECT_EQ(ChangeCount(), 3u);
}

TEST_F(MenuColor, OutOfRangePartStopsAfterTheEarlierParts) {
    MenuCore::HSLEditor color = Color();
    try {
        color.SetHSL(0.5, 1.5, 0.25, 0xe0);
        FAIL() << "no error";
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "FieldEditor<>::Set() : field Saturation out of range");
    }
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);        // written before the error
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0); // unchanged
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.0);  // never reached
    EXPECT_THROW(color.SetHue(-0.01), std::range_error);
    EXPECT_THROW(color.SetLightness(1.0000001), std::range_error);

    {
        AVUndo::Action action(accessor, 1, node.Get());
        color.SetHSL(1.0, 1.0, 1.0, 0xe0); // the bounds themselves are accepted
        action.Commit();
    }
    EXPECT_DOUBLE_EQ(color.GetHue(), 1.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 1.0);
    accessor.Undo(node.Get(), false); // the three parts go back together
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.0);
}

TEST_F(MenuColor, ClassNameAndBinding) {
    MenuCore::HSLEditor color = Color();
    EXPECT_STREQ(color.GetClassName(), "MenuCore::HSLEditorBase");
    color.SetHue(0.5);
    color.BindSchema(0);
    EXPECT_TRUE(node->AsMultiNode()->HasStaticContainer());
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);
    EXPECT_THROW(MenuCore::HSLEditor().BindSchema(0), BadEditorExcept);
}

TEST(MenuRect, EdgesReadAndWrite) {
    NodePtr node(new AVTree(InternName("SubtitleRect")));
    MenuCore::RectEditor rect(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    EXPECT_EQ(rect.GetLeft(), 0);
    EXPECT_EQ(rect.GetTop(), 0);
    EXPECT_EQ(rect.GetRight(), 0);
    EXPECT_EQ(rect.GetBottom(), 0);
    rect.SetLeft(-8);
    rect.SetTop(16);
    rect.SetRight(720);
    rect.SetBottom(480);
    EXPECT_EQ(rect.GetLeft(), -8);
    EXPECT_EQ(rect.GetTop(), 16);
    EXPECT_EQ(rect.GetRight(), 720);
    EXPECT_EQ(rect.GetBottom(), 480);
    rect.SetTop(0); // the default is not stored
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 3u);
    EXPECT_STREQ(rect.GetClassName(), "MenuCore::RectEditorBase");
}

} // namespace
