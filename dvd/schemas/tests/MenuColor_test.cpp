// Menu colours and rectangles: the HSL colour's masked setter and its red-green-blue bytes, the rectangle's
// edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// A plain colour node whose edits are recorded in an undo log.
class MenuColor : public ::testing::Test {
protected:
    // Each call builds a new editor over whatever node the fixture holds at that moment, so a test
    // that replaces the node must call this again afterwards. Passing the fixture's accessor is
    // what makes the edits show up in ChangeCount.
    MenuCore::HSLEditor Color() {
        return MenuCore::HSLEditor(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), accessor, nullptr});
    }
    // The count runs over the whole test, so later checks in a test include the changes made by
    // earlier ones.
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }
    // Stores the three values as they might come from a file, bypassing the setters' range check.
    void Store(double hue, double saturation, double lightness) {
        // The leaves are added straight to the tree, without an editor. They are added and do not
        // replace leaves of the same name, so the node should hold no colour yet.
        AVTreeMultiNode* tree = node->AsMultiNode();
        tree->AddChild(new AVTreeLeaf(InternName("Hue"), hue));
        tree->AddChild(new AVTreeLeaf(InternName("Saturation"), saturation));
        tree->AddChild(new AVTreeLeaf(InternName("Lightness"), lightness));
    }

    // Members are built in the order they are declared. The accessor takes its pointer from
    // undoRoot and therefore has to come after it; on destruction it also goes first.
    NodePtr node{new AVTree(InternName("CP"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// The row serves two tests: one passes the three inputs through the setter, the other stores them
// raw so that they may lie outside 0 to 1.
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

// The rows share one node, so each colour overwrites the one before it. They cover both lightness
// formulas, the grey case, and the rising and falling edges of a channel.
TEST_F(MenuColor, RGBBytesFollowTheConversion) {
    for (const RGBRow& row : kRGBRows) {
        SCOPED_TRACE(std::to_string(row.hue) + " " + std::to_string(row.saturation) + " " +
                     std::to_string(row.lightness));
        MenuCore::HSLEditor color = Color();
        // The mask names the three parts, so zeros are written too. The fifth row needs this: its
        // hue 0.0 has to replace the 0.3 left by the black row, or its channels would come out
        // wrong.
        color.SetHSL(row.hue, row.saturation, row.lightness,
                     MenuCore::kHSLSetHue | MenuCore::kHSLSetSaturation | MenuCore::kHSLSetLightness);
        // The outputs start at 1, a value that no row expects, so a channel that GetRGB failed to
        // write would be noticed.
        uint8_t red = 1, green = 1, blue = 1;
        color.GetRGB(red, green, blue);
        EXPECT_EQ(red, row.red);
        EXPECT_EQ(green, row.green);
        EXPECT_EQ(blue, row.blue);
    }
}

// The reference grid: Python's colorsys.hls_to_rgb(h, l, s) (same conversion, arguments in the
// order hue, lightness, saturation) over hue, saturation and lightness in steps of 0.125, each
// channel times 255 and truncated. One row per hue and saturation step, the nine lightness steps in
// order.
struct HslGridRow {
    // Both steps count eighths from 0 to 8, so hue step 1 with saturation step 8 means hue 0.125
    // at full saturation. At lightness 0.5 that gives q 1 and p 0: red is 255, green is 6 x 0.125
    // = 0.75, or 191.25 cut to 191, and blue is 0. These are entries 12 to 14 of the row.
    int hueStep, saturationStep;
    uint8_t rgb[27]; // red, green, blue at lightness 0, 0.125, ..., 1
};

// clang-format off
const HslGridRow kHslGrid[] = {
    {0, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {0, 1, {0, 0, 0, 35, 27, 27, 71, 55, 55, 107, 83, 83, 143, 111, 111, 171, 147, 147, 199, 183, 183, 227, 219, 219, 255, 255, 255}},
    {0, 2, {0, 0, 0, 39, 23, 23, 79, 47, 47, 119, 71, 71, 159, 95, 95, 183, 135, 135, 207, 175, 175, 231, 215, 215, 255, 255, 255}},
    {0, 3, {0, 0, 0, 43, 19, 19, 87, 39, 39, 131, 59, 59, 175, 79, 79, 195, 123, 123, 215, 167, 167, 235, 211, 211, 255, 255, 255}},
    {0, 4, {0, 0, 0, 47, 15, 15, 95, 31, 31, 143, 47, 47, 191, 63, 63, 207, 111, 111, 223, 159, 159, 239, 207, 207, 255, 255, 255}},
    {0, 5, {0, 0, 0, 51, 11, 11, 103, 23, 23, 155, 35, 35, 207, 47, 47, 219, 99, 99, 231, 151, 151, 243, 203, 203, 255, 255, 255}},
    {0, 6, {0, 0, 0, 55, 7, 7, 111, 15, 15, 167, 23, 23, 223, 31, 31, 231, 87, 87, 239, 143, 143, 247, 199, 199, 255, 255, 255}},
    {0, 7, {0, 0, 0, 59, 3, 3, 119, 7, 7, 179, 11, 11, 239, 15, 15, 243, 75, 75, 247, 135, 135, 251, 195, 195, 255, 255, 255}},
    {0, 8, {0, 0, 0, 63, 0, 0, 127, 0, 0, 191, 0, 0, 255, 0, 0, 255, 63, 63, 255, 127, 127, 255, 191, 191, 255, 255, 255}},
    {1, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {1, 1, {0, 0, 0, 35, 33, 27, 71, 67, 55, 107, 101, 83, 143, 135, 111, 171, 165, 147, 199, 195, 183, 227, 225, 219, 255, 255, 255}},
    {1, 2, {0, 0, 0, 39, 35, 23, 79, 71, 47, 119, 107, 71, 159, 143, 95, 183, 171, 135, 207, 199, 175, 231, 227, 215, 255, 255, 255}},
    {1, 3, {0, 0, 0, 43, 37, 19, 87, 75, 39, 131, 113, 59, 175, 151, 79, 195, 177, 123, 215, 203, 167, 235, 229, 211, 255, 255, 255}},
    {1, 4, {0, 0, 0, 47, 39, 15, 95, 79, 31, 143, 119, 47, 191, 159, 63, 207, 183, 111, 223, 207, 159, 239, 231, 207, 255, 255, 255}},
    {1, 5, {0, 0, 0, 51, 41, 11, 103, 83, 23, 155, 125, 35, 207, 167, 47, 219, 189, 99, 231, 211, 151, 243, 233, 203, 255, 255, 255}},
    {1, 6, {0, 0, 0, 55, 43, 7, 111, 87, 15, 167, 131, 23, 223, 175, 31, 231, 195, 87, 239, 215, 143, 247, 235, 199, 255, 255, 255}},
    {1, 7, {0, 0, 0, 59, 45, 3, 119, 91, 7, 179, 137, 11, 239, 183, 15, 243, 201, 75, 247, 219, 135, 251, 237, 195, 255, 255, 255}},
    {1, 8, {0, 0, 0, 63, 47, 0, 127, 95, 0, 191, 143, 0, 255, 191, 0, 255, 207, 63, 255, 223, 127, 255, 239, 191, 255, 255, 255}},
    {2, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {2, 1, {0, 0, 0, 31, 35, 27, 63, 71, 55, 95, 107, 83, 127, 143, 111, 159, 171, 147, 191, 199, 183, 223, 227, 219, 255, 255, 255}},
    {2, 2, {0, 0, 0, 31, 39, 23, 63, 79, 47, 95, 119, 71, 127, 159, 95, 159, 183, 135, 191, 207, 175, 223, 231, 215, 255, 255, 255}},
    {2, 3, {0, 0, 0, 31, 43, 19, 63, 87, 39, 95, 131, 59, 127, 175, 79, 159, 195, 123, 191, 215, 167, 223, 235, 211, 255, 255, 255}},
    {2, 4, {0, 0, 0, 31, 47, 15, 63, 95, 31, 95, 143, 47, 127, 191, 63, 159, 207, 111, 191, 223, 159, 223, 239, 207, 255, 255, 255}},
    {2, 5, {0, 0, 0, 31, 51, 11, 63, 103, 23, 95, 155, 35, 127, 207, 47, 159, 219, 99, 191, 231, 151, 223, 243, 203, 255, 255, 255}},
    {2, 6, {0, 0, 0, 31, 55, 7, 63, 111, 15, 95, 167, 23, 127, 223, 31, 159, 231, 87, 191, 239, 143, 223, 247, 199, 255, 255, 255}},
    {2, 7, {0, 0, 0, 31, 59, 3, 63, 119, 7, 95, 179, 11, 127, 239, 15, 159, 243, 75, 191, 247, 135, 223, 251, 195, 255, 255, 255}},
    {2, 8, {0, 0, 0, 31, 63, 0, 63, 127, 0, 95, 191, 0, 127, 255, 0, 159, 255, 63, 191, 255, 127, 223, 255, 191, 255, 255, 255}},
    {3, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {3, 1, {0, 0, 0, 27, 35, 29, 55, 71, 59, 83, 107, 89, 111, 143, 119, 147, 171, 153, 183, 199, 187, 219, 227, 221, 255, 255, 255}},
    {3, 2, {0, 0, 0, 23, 39, 27, 47, 79, 55, 71, 119, 83, 95, 159, 111, 135, 183, 147, 175, 207, 183, 215, 231, 219, 255, 255, 255}},
    {3, 3, {0, 0, 0, 19, 43, 25, 39, 87, 51, 59, 131, 77, 79, 175, 103, 123, 195, 141, 167, 215, 179, 211, 235, 217, 255, 255, 255}},
    {3, 4, {0, 0, 0, 15, 47, 23, 31, 95, 47, 47, 143, 71, 63, 191, 95, 111, 207, 135, 159, 223, 175, 207, 239, 215, 255, 255, 255}},
    {3, 5, {0, 0, 0, 11, 51, 21, 23, 103, 43, 35, 155, 65, 47, 207, 87, 99, 219, 129, 151, 231, 171, 203, 243, 213, 255, 255, 255}},
    {3, 6, {0, 0, 0, 7, 55, 19, 15, 111, 39, 23, 167, 59, 31, 223, 79, 87, 231, 123, 143, 239, 167, 199, 247, 211, 255, 255, 255}},
    {3, 7, {0, 0, 0, 3, 59, 17, 7, 119, 35, 11, 179, 53, 15, 239, 71, 75, 243, 117, 135, 247, 163, 195, 251, 209, 255, 255, 255}},
    {3, 8, {0, 0, 0, 0, 63, 15, 0, 127, 31, 0, 191, 47, 0, 255, 63, 63, 255, 111, 127, 255, 159, 191, 255, 207, 255, 255, 255}},
    {4, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {4, 1, {0, 0, 0, 27, 35, 35, 55, 71, 71, 83, 107, 107, 111, 143, 143, 147, 171, 171, 183, 199, 199, 219, 227, 227, 255, 255, 255}},
    {4, 2, {0, 0, 0, 23, 39, 39, 47, 79, 79, 71, 119, 119, 95, 159, 159, 135, 183, 183, 175, 207, 207, 215, 231, 231, 255, 255, 255}},
    {4, 3, {0, 0, 0, 19, 43, 43, 39, 87, 87, 59, 131, 131, 79, 175, 175, 123, 195, 195, 167, 215, 215, 211, 235, 235, 255, 255, 255}},
    {4, 4, {0, 0, 0, 15, 47, 47, 31, 95, 95, 47, 143, 143, 63, 191, 191, 111, 207, 207, 159, 223, 223, 207, 239, 239, 255, 255, 255}},
    {4, 5, {0, 0, 0, 11, 51, 51, 23, 103, 103, 35, 155, 155, 47, 207, 207, 99, 219, 219, 151, 231, 231, 203, 243, 243, 255, 255, 255}},
    {4, 6, {0, 0, 0, 7, 55, 55, 15, 111, 111, 23, 167, 167, 31, 223, 223, 87, 231, 231, 143, 239, 239, 199, 247, 247, 255, 255, 255}},
    {4, 7, {0, 0, 0, 3, 59, 59, 7, 119, 119, 11, 179, 179, 15, 239, 239, 75, 243, 243, 135, 247, 247, 195, 251, 251, 255, 255, 255}},
    {4, 8, {0, 0, 0, 0, 63, 63, 0, 127, 127, 0, 191, 191, 0, 254, 255, 63, 254, 255, 127, 254, 255, 191, 255, 255, 255, 255, 255}},
    {5, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {5, 1, {0, 0, 0, 27, 29, 35, 55, 59, 71, 83, 89, 107, 111, 119, 143, 147, 153, 171, 183, 187, 199, 219, 221, 227, 255, 255, 255}},
    {5, 2, {0, 0, 0, 23, 27, 39, 47, 55, 79, 71, 83, 119, 95, 111, 159, 135, 147, 183, 175, 183, 207, 215, 219, 231, 255, 255, 255}},
    {5, 3, {0, 0, 0, 19, 25, 43, 39, 51, 87, 59, 77, 131, 79, 103, 175, 123, 141, 195, 167, 179, 215, 211, 217, 235, 255, 255, 255}},
    {5, 4, {0, 0, 0, 15, 23, 47, 31, 47, 95, 47, 71, 143, 63, 95, 191, 111, 135, 207, 159, 175, 223, 207, 215, 239, 255, 255, 255}},
    {5, 5, {0, 0, 0, 11, 21, 51, 23, 43, 103, 35, 65, 155, 47, 87, 207, 99, 129, 219, 151, 171, 231, 203, 213, 243, 255, 255, 255}},
    {5, 6, {0, 0, 0, 7, 19, 55, 15, 39, 111, 23, 59, 167, 31, 79, 223, 87, 123, 231, 143, 167, 239, 199, 211, 247, 255, 255, 255}},
    {5, 7, {0, 0, 0, 3, 17, 59, 7, 35, 119, 11, 53, 179, 15, 71, 239, 75, 117, 243, 135, 163, 247, 195, 209, 251, 255, 255, 255}},
    {5, 8, {0, 0, 0, 0, 15, 63, 0, 31, 127, 0, 47, 191, 0, 63, 255, 63, 111, 255, 127, 159, 255, 191, 207, 255, 255, 255, 255}},
    {6, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {6, 1, {0, 0, 0, 31, 27, 35, 63, 55, 71, 95, 83, 107, 127, 111, 143, 159, 147, 171, 191, 183, 199, 223, 219, 227, 255, 255, 255}},
    {6, 2, {0, 0, 0, 31, 23, 39, 63, 47, 79, 95, 71, 119, 127, 95, 159, 159, 135, 183, 191, 175, 207, 223, 215, 231, 255, 255, 255}},
    {6, 3, {0, 0, 0, 31, 19, 43, 63, 39, 87, 95, 59, 131, 127, 79, 175, 159, 123, 195, 191, 167, 215, 223, 211, 235, 255, 255, 255}},
    {6, 4, {0, 0, 0, 31, 15, 47, 63, 31, 95, 95, 47, 143, 127, 63, 191, 159, 111, 207, 191, 159, 223, 223, 207, 239, 255, 255, 255}},
    {6, 5, {0, 0, 0, 31, 11, 51, 63, 23, 103, 95, 35, 155, 127, 47, 207, 159, 99, 219, 191, 151, 231, 223, 203, 243, 255, 255, 255}},
    {6, 6, {0, 0, 0, 31, 7, 55, 63, 15, 111, 95, 23, 167, 127, 31, 223, 159, 87, 231, 191, 143, 239, 223, 199, 247, 255, 255, 255}},
    {6, 7, {0, 0, 0, 31, 3, 59, 63, 7, 119, 95, 11, 179, 127, 15, 239, 159, 75, 243, 191, 135, 247, 223, 195, 251, 255, 255, 255}},
    {6, 8, {0, 0, 0, 31, 0, 63, 63, 0, 127, 95, 0, 191, 127, 0, 255, 159, 63, 255, 191, 127, 255, 223, 191, 255, 255, 255, 255}},
    {7, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {7, 1, {0, 0, 0, 35, 27, 33, 71, 55, 67, 107, 83, 101, 143, 111, 135, 171, 147, 165, 199, 183, 195, 227, 219, 225, 255, 255, 255}},
    {7, 2, {0, 0, 0, 39, 23, 35, 79, 47, 71, 119, 71, 107, 159, 95, 143, 183, 135, 171, 207, 175, 199, 231, 215, 227, 255, 255, 255}},
    {7, 3, {0, 0, 0, 43, 19, 37, 87, 39, 75, 131, 59, 113, 175, 79, 151, 195, 123, 177, 215, 167, 203, 235, 211, 229, 255, 255, 255}},
    {7, 4, {0, 0, 0, 47, 15, 39, 95, 31, 79, 143, 47, 119, 191, 63, 159, 207, 111, 183, 223, 159, 207, 239, 207, 231, 255, 255, 255}},
    {7, 5, {0, 0, 0, 51, 11, 41, 103, 23, 83, 155, 35, 125, 207, 47, 167, 219, 99, 189, 231, 151, 211, 243, 203, 233, 255, 255, 255}},
    {7, 6, {0, 0, 0, 55, 7, 43, 111, 15, 87, 167, 23, 131, 223, 31, 175, 231, 87, 195, 239, 143, 215, 247, 199, 235, 255, 255, 255}},
    {7, 7, {0, 0, 0, 59, 3, 45, 119, 7, 91, 179, 11, 137, 239, 15, 183, 243, 75, 201, 247, 135, 219, 251, 195, 237, 255, 255, 255}},
    {7, 8, {0, 0, 0, 63, 0, 47, 127, 0, 95, 191, 0, 143, 255, 0, 191, 255, 63, 207, 255, 127, 223, 255, 191, 239, 255, 255, 255}},
    {8, 0, {0, 0, 0, 31, 31, 31, 63, 63, 63, 95, 95, 95, 127, 127, 127, 159, 159, 159, 191, 191, 191, 223, 223, 223, 255, 255, 255}},
    {8, 1, {0, 0, 0, 35, 27, 27, 71, 55, 55, 107, 83, 83, 143, 111, 111, 171, 147, 147, 199, 183, 183, 227, 219, 219, 255, 255, 255}},
    {8, 2, {0, 0, 0, 39, 23, 23, 79, 47, 47, 119, 71, 71, 159, 95, 95, 183, 135, 135, 207, 175, 175, 231, 215, 215, 255, 255, 255}},
    {8, 3, {0, 0, 0, 43, 19, 19, 87, 39, 39, 131, 59, 59, 175, 79, 79, 195, 123, 123, 215, 167, 167, 235, 211, 211, 255, 255, 255}},
    {8, 4, {0, 0, 0, 47, 15, 15, 95, 31, 31, 143, 47, 47, 191, 63, 63, 207, 111, 111, 223, 159, 159, 239, 207, 207, 255, 255, 255}},
    {8, 5, {0, 0, 0, 51, 11, 11, 103, 23, 23, 155, 35, 35, 207, 47, 47, 219, 99, 99, 231, 151, 151, 243, 203, 203, 255, 255, 255}},
    {8, 6, {0, 0, 0, 55, 7, 7, 111, 15, 15, 167, 23, 23, 223, 31, 31, 231, 87, 87, 239, 143, 143, 247, 199, 199, 255, 255, 255}},
    {8, 7, {0, 0, 0, 59, 3, 3, 119, 7, 7, 179, 11, 11, 239, 15, 15, 243, 75, 75, 247, 135, 135, 251, 195, 195, 255, 255, 255}},
    {8, 8, {0, 0, 0, 63, 0, 0, 127, 0, 0, 191, 0, 0, 255, 0, 0, 255, 63, 63, 255, 127, 127, 255, 191, 191, 255, 255, 255}},
};
// clang-format on

TEST_F(MenuColor, RGBBytesMatchTheReferenceGrid) {
    // Nine hue steps times nine saturation steps make 81 rows. The check stops the test if a row
    // was lost or doubled while the table was edited, since the loops below would not notice a
    // missing one.
    ASSERT_EQ(std::size(kHslGrid), 81u);
    for (const HslGridRow& row : kHslGrid) {
        // The nine lightness steps bring the total to 81 x 9 = 729 colours.
        for (int l = 0; l < 9; ++l) {
            // An eighth is a power of two, so these products are exact in a double and match the
            // inputs of the reference without rounding. The largest step gives exactly 1.0, which
            // the setters still accept.
            const double hue = row.hueStep * 0.125, saturation = row.saturationStep * 0.125,
                         lightness = l * 0.125;
            SCOPED_TRACE(std::to_string(hue) + " " + std::to_string(saturation) + " " +
                         std::to_string(lightness));
            MenuCore::HSLEditor color = Color();
            // One node is reused for the whole grid, so the full mask is needed to clear the
            // previous colour, including parts that become 0.
            color.SetHSL(hue, saturation, lightness,
                         MenuCore::kHSLSetHue | MenuCore::kHSLSetSaturation | MenuCore::kHSLSetLightness);
            uint8_t red = 1, green = 1, blue = 1;
            color.GetRGB(red, green, blue);
            // The channels of one colour lie side by side, so lightness step l begins at 3 * l.
            // The last step, 8, reads entries 24 to 26, the end of the row.
            EXPECT_EQ(red, row.rgb[3 * l]);
            // Some entries depend on rounding. At hue 0.5, full saturation and lightness 0.5,
            // green is (2/3 - 0.5) x 6, which in doubles falls just short of 1, so 254.99... is
            // cut to 254 although blue is 255. Rearranging the arithmetic, rounding to nearest or
            // changing the comparison at 0.5 would break such entries.
            EXPECT_EQ(green, row.rgb[3 * l + 1]);
            EXPECT_EQ(blue, row.rgb[3 * l + 2]);
        }
    }
}

// The getters do not check what a tree holds, so the conversion has to cope with values that the
// setters would refuse. Converting a double outside the byte range, or a NaN, to an integer is
// undefined in C++, which is why the clamp must come before the conversion.
TEST_F(MenuColor, StoredValuesOutOfRangeGiveClampedBytes) {
    // In the last row red sits at hue 1/3 and takes q, so -1 is raised to 0. Green at 0 and blue
    // at 2/3 take p, so 2 is lowered to 1 and gives 255. The NaN rows matter because comparisons
    // with NaN are false, so the order in which a clamp tests its bounds decides whether NaN ends
    // as 0 or 255.
    const RGBRow rows[] = {
        {0.0, 0.0, 2.0, 255, 255, 255}, // lightness above 1
        {0.0, 0.0, -0.5, 0, 0, 0},      // below 0
        {0.5, 1.0, 2.0, 255, 255, 255}, // q 1, p 3: every channel above 1
        {7.25, 1.0, 0.5, 0, 0, 0},      // a hue the wrap cannot bring back reads the low value
        {0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}, // NaN gives 0
        {0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}, // also through the ramp
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 0.5, 0, 0, 0}, // NaN hue: the low value
        {0.0, -3.0, 0.5, 0, 255, 255},                                 // q -1, p 2: both clamped
    };
    for (const RGBRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.hue) + " " + std::to_string(row.lightness));
        // Store adds leaves and does not overwrite, so each row starts on a new node; otherwise
        // the values of earlier rows would still be in the tree.
        node = NodePtr(new AVTree(InternName("CP")));
        Store(row.hue, row.saturation, row.lightness);
        uint8_t red = 1, green = 1, blue = 1;
        // The editor is made after the node was replaced and filled. One kept from before the loop
        // would still be tied to the old node.
        Color().GetRGB(red, green, blue);
        EXPECT_EQ(red, row.red);
        EXPECT_EQ(green, row.green);
        EXPECT_EQ(blue, row.blue);
    }
}

// The mask alone decides what is written. The arguments for parts left out are ignored, whatever
// their values are.
TEST_F(MenuColor, MaskSelectsThePartsWritten) {
    MenuCore::HSLEditor color = Color();
    // An empty mask must leave no trace: neither a recorded change nor a child in the tree.
    color.SetHSL(0.25, 0.5, 0.75, 0);
    EXPECT_EQ(ChangeCount(), 0u);
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 0u);

    // The extra 0x1f sets the five low bits, none of which selects a part, so they must have no
    // effect. Saturation is not in the mask, and the 0.5 passed for it is dropped: it still reads
    // as 0.0 below.
    color.SetHSL(0.25, 0.5, 0.75, MenuCore::kHSLSetHue | MenuCore::kHSLSetLightness | 0x1f);
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.25);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.75);
    EXPECT_EQ(ChangeCount(), 2u); // one change per part

    // The zeros passed for hue and lightness must not reach the tree, so hue keeps its 0.25. One
    // more part is written, which takes the count from 2 to 3.
    color.SetHSL(0.0, 0.5, 0.0, MenuCore::kHSLSetSaturation);
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.25);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.5);
    EXPECT_EQ(ChangeCount(), 3u);
}

// SetHSL writes hue, then saturation, then lightness, and each part is checked when its turn
// comes. There is no check of the three in advance and no rollback, so an error in the middle
// leaves the earlier part written. A caller that needs all or nothing has to use an undo action.
TEST_F(MenuColor, OutOfRangePartStopsAfterTheEarlierParts) {
    MenuCore::HSLEditor color = Color();
    try {
        // The mask 0xe0 is the three part bits together. Hue 0.5 passes, saturation 1.5 throws,
        // and lightness 0.25 would have been valid but is not tried.
        color.SetHSL(0.5, 1.5, 0.25, 0xe0);
        // FAIL leaves the test function, so the state checks after the try block run just when the
        // expected error was thrown.
        FAIL() << "no error";
    } catch (const std::range_error& e) {
        // The whole text is compared because it names the field at fault, which tells saturation
        // apart from the other two parts.
        EXPECT_STREQ(e.what(), "FieldEditor<>::Set() : field Saturation out of range");
    }
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);        // written before the error
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0); // unchanged
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.0);  // never reached
    // These two values lie just outside the lower and the upper bound. Both calls must also leave
    // the colour as it was, since the undo below expects hue 0.5 and lightness 0.0 again.
    EXPECT_THROW(color.SetHue(-0.01), std::range_error);
    EXPECT_THROW(color.SetLightness(1.0000001), std::range_error);

    {
        // The action groups the three writes into one undo step. It is committed before the
        // closing brace destroys it, so the undo that follows finds a finished step.
        AVUndo::Action action(accessor, 1, node.Get());
        color.SetHSL(1.0, 1.0, 1.0, 0xe0); // the bounds themselves are accepted
        action.Commit();
    }
    EXPECT_DOUBLE_EQ(color.GetHue(), 1.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 1.0);
    // One undo returns to the state before the action, not to an empty colour. Hue therefore goes
    // back to 0.5, which was written outside the action by the call that threw.
    accessor.Undo(node.Get(), false); // the three parts go back together
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);
    EXPECT_DOUBLE_EQ(color.GetSaturation(), 0.0);
    EXPECT_DOUBLE_EQ(color.GetLightness(), 0.0);
}

TEST_F(MenuColor, ClassNameAndBinding) {
    MenuCore::HSLEditor color = Color();
    EXPECT_STREQ(color.GetClassName(), "MenuCore::HSLEditorBase");
    // Hue is set while the node is still plain, so the check after the binding shows that the
    // value is carried over into the static container and not reset to its default.
    color.SetHue(0.5);
    color.BindSchema(0);
    EXPECT_TRUE(node->AsMultiNode()->HasStaticContainer());
    EXPECT_DOUBLE_EQ(color.GetHue(), 0.5);
    // A default-made editor has no node to bind, and it reports this with an exception instead of
    // doing nothing.
    EXPECT_THROW(MenuCore::HSLEditor().BindSchema(0), BadEditorExcept);
}

// The rectangle is used on a plain node without binding, so both the defaults and the stored edges
// are read from an ordinary tree.
TEST(MenuRect, EdgesReadAndWrite) {
    NodePtr node(new AVTree(InternName("SubtitleRect")));
    // Here the second node place is null and the accessor has no log, unlike in the colour
    // fixture. Reading and writing the edges needs neither.
    MenuCore::RectEditor rect(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The node has no children yet, so the four zeros are defaults for absent values.
    EXPECT_EQ(rect.GetLeft(), 0);
    EXPECT_EQ(rect.GetTop(), 0);
    EXPECT_EQ(rect.GetRight(), 0);
    EXPECT_EQ(rect.GetBottom(), 0);
    // An edge may be negative, so the value must be kept as a signed number. No order between the
    // edges is tested here.
    rect.SetLeft(-8);
    rect.SetTop(16);
    rect.SetRight(720);
    rect.SetBottom(480);
    EXPECT_EQ(rect.GetLeft(), -8);
    EXPECT_EQ(rect.GetTop(), 16);
    EXPECT_EQ(rect.GetRight(), 720);
    EXPECT_EQ(rect.GetBottom(), 480);
    // Top was stored as 16, and writing the default removes that child again. Left, right and
    // bottom remain, which makes three.
    rect.SetTop(0); // the default is not stored
    EXPECT_EQ(node->AsMultiNode()->ChildCount(), 3u);
    EXPECT_STREQ(rect.GetClassName(), "MenuCore::RectEditorBase");
}

} // namespace
