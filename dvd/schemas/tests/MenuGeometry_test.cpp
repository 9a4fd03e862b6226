// Menu geometry: relative bounds to pixels and back in the current menu frame (NTSC and PAL), moving an
// item back inside the frame, selection handles, extents and the hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// Sets the process-wide menu frame for one test and gives the previous frame back afterwards.
class MenuGeometryFrame : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrame = GetDefaultFrameRect();
        SetDefaultFrameRect(PixelRect{0, 0, 720, 480});
    }
    void TearDown() override { SetDefaultFrameRect(savedFrame); }

    // A dynamic menu parsed from text, edited through an undo log.
    MenuCore::MenuEditor LoadMenu(const char* text) {
        std::istringstream in(text);
        menu = NodePtr(ParseAVTreeText(in));
        return MenuCore::MenuEditor(
            EditorLocator{menu->AsMultiNode(), menu->AsMultiNode(), accessor, nullptr});
    }
    MenuCore::MenuItemEditor NewItem(const char* bounds = "") {
        std::string text = "Menu = { MenuItems = [ AMenuItem = { selected = true; ";
        text += bounds;
        text += " } ]; }";
        return LoadMenu(text.c_str()).GetMenuItem(0);
    }
    // Stores "Bounds" without the setter's lock check or rounding.
    static void StoreEdges(MenuCore::MenuItemEditor& item, double left, double top, double right,
                           double bottom) {
        AVTree* bounds = FieldKey::Locate(MenuCore::MenuItemKeys::Bounds, item.AsTree());
        FieldKey::Set<double>(MenuCore::SubRectKeys::Left, *bounds, left);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Top, *bounds, top);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Right, *bounds, right);
        FieldKey::Set<double>(MenuCore::SubRectKeys::Bottom, *bounds, bottom);
    }

    PixelRect savedFrame;
    NodePtr menu;
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

struct GeometryBoundsRow {
    double left, top, right, bottom;
    PixelRect pixels;
};

constexpr double kGeometryNaN = std::numeric_limits<double>::quiet_NaN();

// Expected pixels worked by hand: edges times 720 or 480 in single precision, truncated toward zero,
// the size raised to 6 x 6; out-of-range edges saturate to the 32-bit ends, NaN edges give 0.
const GeometryBoundsRow kGeometryBoundsRows[] = {
    {0.1, 0.1, 0.3, 0.2, {72, 48, 144, 48}},
    {0.5, 0.5, 0.5, 0.5, {360, 240, 6, 6}},  // zero size: the minimum
    {0.0, 0.0, 1.0, 1.0, {0, 0, 720, 480}},  // the whole frame
    {0.25, 0.5, 0.2, 0.4, {180, 240, 6, 6}}, // right before left: a size of 0 read, then 6
    // NaN: every edge, the raised ones too (NaN + 6), truncates to 0.
    {kGeometryNaN, kGeometryNaN, kGeometryNaN, kGeometryNaN, {0, 0, 0, 0}},
    {0.5, 0.5, kGeometryNaN, kGeometryNaN, {360, 240, 6, 6}}, // a NaN size reads as 0
    {1e30, 0.0, 1e30, 0.5, {2147483647, 0, 0, 240}},          // saturated left, nothing to its right
    {-1e30, 0.0, 0.5, 0.5, {-2147483647 - 1, 0, 2147483647, 240}},
};

TEST_F(MenuGeometryFrame, BoundsGiveExactPixelRectanglesEvenForNaNAndHugeValues) {
    for (const GeometryBoundsRow& row : kGeometryBoundsRows) {
        SCOPED_TRACE(std::to_string(row.left) + " " + std::to_string(row.top) + " " +
                     std::to_string(row.right));
        MenuCore::MenuItemEditor item = NewItem();
        StoreEdges(item, row.left, row.top, row.right, row.bottom);
        EXPECT_EQ(item.GetPixelBounds(), row.pixels);
    }
}

TEST_F(MenuGeometryFrame, SetPixelBoundsMovesTheRectangleInsideTheFrame) {
    MenuCore::MenuItemEditor item = NewItem();
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{700, 470, 40, 40}));
    const DoubleRect stored = item.GetBounds();
    EXPECT_DOUBLE_EQ(stored.x, 680.0 / 720.0);
    EXPECT_DOUBLE_EQ(stored.y, 440.0 / 480.0);
    EXPECT_DOUBLE_EQ(stored.width, 40.0 / 720.0);
    EXPECT_DOUBLE_EQ(stored.height, 40.0 / 480.0);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{680, 440, 40, 40}));

    // Wider than the frame: the width is limited to the frame's and the item starts at its left.
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{100, 10, 2000, 20}));
    EXPECT_DOUBLE_EQ(item.GetBounds().x, 0.0);
    EXPECT_DOUBLE_EQ(item.GetBounds().width, 1.0);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{0, 10, 720, 20}));

    // Given its own frame, the same rectangle is placed in that frame.
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{10, 10, 50, 50}, PixelRect{0, 0, 100, 100}));
    EXPECT_DOUBLE_EQ(item.GetBounds().x, 0.1);
    EXPECT_DOUBLE_EQ(item.GetBounds().width, 0.5);
}

TEST_F(MenuGeometryFrame, PalFrameMapsTheSameFractionsToTallerPixels) {
    SetDefaultFrameRect(PixelRect{0, 0, 720, 576});
    MenuCore::MenuItemEditor item = NewItem();
    StoreEdges(item, 0.1, 0.1, 0.3, 0.2);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{72, 57, 144, 58})); // 57.6 and 115.2 truncated
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{700, 560, 40, 40}));
    EXPECT_DOUBLE_EQ(item.GetBounds().y, 536.0 / 576.0);
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{680, 536, 40, 40}));
    // The frame set by the fixture is restored by it: 720 x 576 stays within this test.
    EXPECT_EQ(GetDefaultFrameRect(), (PixelRect{0, 0, 720, 576}));
}

TEST_F(MenuGeometryFrame, MoveByCorrectsAnItemPushedOutOfTheFrame) {
    MenuCore::MenuItemEditor item = NewItem();
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{700, 10, 30, 30})); // stored at 690: inside already
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{680, 10, 30, 30}));
    EXPECT_FALSE(item.MoveBy(10, 10)); // to 690, 20: still inside
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{690, 20, 30, 30}));
    EXPECT_TRUE(item.MoveBy(10, 10)); // to 700, 30: pulled back to 690
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{690, 30, 30, 30}));
}

TEST_F(MenuGeometryFrame, MoveByFromTheRightEdgeAnswersTrue) {
    MenuCore::MenuItemEditor item = NewItem();
    StoreEdges(item, 700.0 / 720.0, 10.0 / 480.0, 730.0 / 720.0, 40.0 / 480.0); // as read from a file
    EXPECT_TRUE(item.MoveBy(10, 10));
    EXPECT_EQ(item.GetPixelBounds(), (PixelRect{690, 20, 30, 30}));
}

TEST_F(MenuGeometryFrame, LockedItemRefusesNewBoundsButMoveByStillMovesIt) {
    MenuCore::MenuItemEditor item = NewItem("locked = true;");
    StoreEdges(item, 0.5, 0.5, 0.6, 0.6);
    const uint32_t changes = accessor.GetLog().Changes().Count();
    EXPECT_FALSE(item.SetBounds(DoubleRect{0.1, 0.1, 0.1, 0.1}));
    EXPECT_FALSE(item.SetPixelBounds(PixelRect{1, 1, 10, 10}));
    EXPECT_FALSE(item.SetPixelBounds(PixelRect{1, 1, 10, 10}, PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(accessor.GetLog().Changes().Count(), changes);
    EXPECT_DOUBLE_EQ(item.GetBounds().x, 0.5);
    // MoveBy does not look at the lock; only its correction goes through the refusing setter.
    EXPECT_FALSE(item.MoveBy(72, 0));
    EXPECT_DOUBLE_EQ(item.GetBounds().x, 0.6);
}

struct GeometryHandleRow {
    int32_t width, height;
    std::vector<int32_t> ids;
};

TEST_F(MenuGeometryFrame, HandlesDependOnTheItemSize) {
    const GeometryHandleRow rows[] = {
        {40, 20, {1, 3, 5, 7, 2, 6}},
        {10, 10, {9}},
        {40, 10, {1, 5}},
        {10, 40, {1, 5}},
        {20, 40, {1, 3, 5, 7, 4, 8}},
        {30, 30, {1, 3, 5, 7, 2, 6, 4, 8, 9}},
    };
    for (const GeometryHandleRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        MenuCore::MenuItemEditor item = NewItem();
        ASSERT_TRUE(item.SetPixelBounds(PixelRect{100, 100, row.width, row.height}));
        std::vector<MenuCore::HitArea> handles{MenuCore::HitArea{}};
        EXPECT_EQ(item.GetHandles(handles, MenuItemMinSize), row.ids.size());
        std::vector<int32_t> ids;
        for (const MenuCore::HitArea& area : handles) ids.push_back(area.handle);
        EXPECT_EQ(ids, row.ids);
    }
    MenuCore::MenuItemEditor unselected = NewItem();
    unselected.SetSelected(false);
    std::vector<MenuCore::HitArea> none{MenuCore::HitArea{}};
    EXPECT_EQ(unselected.GetHandles(none, MenuItemMinSize), 0u);
    EXPECT_TRUE(none.empty());
}

TEST_F(MenuGeometryFrame, HandlesSitAtTheirPlaces) {
    // Item (100, 200, 31, 29): halves truncate, (2x + w) / 2 = 215, (2y + h) / 2 = 214.
    MenuCore::MenuItemEditor item = NewItem();
    ASSERT_TRUE(item.SetPixelBounds(PixelRect{100, 200, 31, 29}));
    std::vector<MenuCore::HitArea> handles;
    ASSERT_EQ(item.GetHandles(handles, MenuItemMinSize), 9u);
    const MenuCore::HitArea expected[] = {
        {{100, 200, 6, 6}, 1}, {{125, 200, 6, 6}, 3}, {{125, 223, 6, 6}, 5},
        {{100, 223, 6, 6}, 7}, {{112, 200, 6, 6}, 2}, {{112, 223, 6, 6}, 6},
        {{125, 211, 6, 6}, 4}, {{100, 211, 6, 6}, 8}, {{112, 211, 6, 6}, 9},
    };
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], expected[i]) << "handle " << i;
    EXPECT_EQ(MenuCore::MenuItemEditor::GetHandleRect(PixelRect{100, 200, 31, 29}, 0), PixelRect{});
    EXPECT_EQ(MenuCore::MenuItemEditor::GetHandleRect(PixelRect{100, 200, 31, 29}, 10), PixelRect{});
}

TEST_F(MenuGeometryFrame, ExtentJoinsTheVisibleParts) {
    // Item (0.1, 0.1, 0.5, 0.5) = (72, 48, 360, 240); image in its left half, text in its bottom right
    // quarter; the thumbnail rectangle is ignored while its layer is off.
    MenuCore::MenuEditor editor = LoadMenu(R"(Menu = { MenuItems = [ AMenuItem = {
        Bounds = { Left = 0.1; Top = 0.1; Right = 0.6; Bottom = 0.6; };
        ImageLayer = { On = true; SubRect = { Left = 0.0; Top = 0.0; Right = 0.5; Bottom = 1.0; }; };
        TextLayer = { On = true; SubRect = { Left = 0.5; Top = 0.5; Right = 1.0; Bottom = 1.0; }; };
        ThumbLayer = { ThumbRect = { Left = 0.0; Top = 0.0; Right = 2.0; Bottom = 2.0; }; };
    } ]; })");
    MenuCore::MenuItemEditor item = editor.GetMenuItem(0);
    EXPECT_EQ(item.GetImagePixelRect(GetDefaultFrameRect()), (PixelRect{72, 48, 180, 240}));
    EXPECT_EQ(item.GetTextPixelRect(GetDefaultFrameRect()), (PixelRect{252, 168, 180, 120}));
    EXPECT_EQ(item.GetExtent(), (PixelRect{72, 48, 360, 240}));
    EXPECT_EQ(item.GetWholePixelRect(GetDefaultFrameRect()), (PixelRect{72, 48, 360, 240}));
    // An item with nothing visible has an empty extent.
    EXPECT_EQ(NewItem().GetExtent(), PixelRect{});
}

// Two overlapping shown items over a background; the second has a text layer, the first an image.
const char* const kGeometryHitMenu = R"(Menu = { MenuItems = [
    AMenuItem = { locked = true; Bounds = { Right = 1.0; Bottom = 1.0; }; ImageLayer = { On = true; SubRect = { Right = 1.0; Bottom = 1.0; }; }; },
    BMenuItem = { Bounds = { Left = 0.1; Top = 0.1; Right = 0.2; Bottom = 0.2; }; ImageLayer = { On = true; SubRect = { Right = 1.0; Bottom = 1.0; }; }; },
    CMenuItem = { selected = true; Bounds = { Left = 0.15; Top = 0.15; Right = 0.25; Bottom = 0.25; }; TextLayer = { On = true; SubRect = { Right = 1.0; Bottom = 1.0; }; }; }
]; })";

TEST_F(MenuGeometryFrame, HitTestFindsTheTopmostOrTheBestMatchingItem) {
    MenuCore::MenuEditor editor = LoadMenu(kGeometryHitMenu);
    // B covers (72, 48, 72, 48), C (108, 72, 72, 48); the point (120, 80) lies in both.
    MenuCore::MenuItemEditor hit;
    int32_t handle = -1;
    ASSERT_TRUE(editor.HitTest(PixelPoint{120, 80}, hit, handle, 0));
    EXPECT_EQ(hit.GetName(), "CMenuItem");
    EXPECT_EQ(handle, 0);
    ASSERT_TRUE(editor.HitTest(PixelPoint{120, 80}, hit, handle, MenuCore::kFeatureImage));
    EXPECT_EQ(hit.GetName(), "BMenuItem");
    // The top-left handle of C (selected) lies under its corner.
    ASSERT_TRUE(editor.HitTest(PixelPoint{110, 74}, hit, handle, 0));
    EXPECT_EQ(hit.GetName(), "CMenuItem");
    EXPECT_EQ(handle, MenuCore::kHandleTopLeft);
    // The right and bottom edges are outside: C ends at x 180, B at y 96.
    ASSERT_TRUE(editor.HitTest(PixelPoint{179, 100}, hit, handle, 0));
    EXPECT_FALSE(editor.HitTest(PixelPoint{180, 100}, hit, handle, 0));
    EXPECT_FALSE(editor.HitTest(PixelPoint{80, 96}, hit, handle, 0));
    // Over the background alone nothing is hit.
    handle = -1;
    EXPECT_FALSE(editor.HitTest(PixelPoint{600, 400}, hit, handle, 0));
    EXPECT_EQ(handle, 0);
    // Hit testing records nothing.
    EXPECT_EQ(accessor.GetLog().Changes().Count(), 0u);
}

TEST_F(MenuGeometryFrame, HitTestOnAMenuOfOneItemIsFalse) {
    MenuCore::MenuEditor editor =
        LoadMenu(R"(Menu = { MenuItems = [ AMenuItem = { ImageLayer = { On = true; }; } ]; })");
    MenuCore::MenuItemEditor hit;
    int32_t handle = 5;
    EXPECT_FALSE(editor.HitTest(PixelPoint{0, 0}, hit, handle, 0));
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(hit.IsValid());
}

} // namespace
