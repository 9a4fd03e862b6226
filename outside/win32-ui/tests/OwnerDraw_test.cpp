// Tests of owner-drawn combo boxes (the size asked once at creation, the selection field drawn by
// the parent into the box's memory dc) and of the fills, focus rectangles and placed text owners
// draw with, read back from the pixels.
#include "outside/win32-ui/OwnerDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32-ui/Windows.h"

namespace {

using namespace win32;

using gditest::ColourAt;

// A memory dc over a white 32-bit section of width x height.
class Canvas {
public:
    // The negative height asks for rows from the top down, so y 0 is the top row. At 32 bits a row
    // needs no padding, so width * height * 4 bytes cover the whole section.
    Canvas(int32_t width, int32_t height) : section_(gditest::TestDib(width, -height, 32)) {
        std::memset(section_.Bits(), 0xFF, size_t(width) * size_t(height) * 4);
    }
    // The dc belongs to the section, so it must not be used after the canvas is gone.
    gdi::HDC Dc() const { return section_.Dc(); }

private:
    gditest::SectionDc section_;
};

// What the parent of the combo boxes below was asked.
struct OwnerLog {
    // Copies, since the structures the messages point to are only good while the message is
    // handled.
    std::vector<MeasureItemStruct> measured;
    std::vector<DrawItemStruct> drawn;
    uint32_t pixel = 0; // the centre pixel of the item when it was drawn, after the owner's fill
};
// A window procedure gets no argument of the test's own, so the log is a global. The test clears
// it before it creates the parent.
OwnerLog g_owner;

// Plays the owner: it answers 1 for the two owner-draw messages and leaves the rest to the default
// procedure. The expectation inside it counts for whichever test is running.
LResult OwnerProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == kWmMeasureItem) {
        auto* measure = reinterpret_cast<MeasureItemStruct*>(static_cast<intptr_t>(lParam));
        g_owner.measured.push_back(*measure);
        // The reply travels back in the same structure. The log entry was copied before this, so
        // it holds what the box asked, not the answer.
        measure->itemHeight = 20;
        return 1;
    }
    if (message == kWmDrawItem) {
        auto* draw = reinterpret_cast<DrawItemStruct*>(static_cast<intptr_t>(lParam));
        EXPECT_EQ(wParam, draw->ctlID);
        g_owner.drawn.push_back(*draw);
        // Colours are 0x00BBGGRR, so 0x0000FF is red. The brush is not left selected in the dc, so
        // it can be deleted right after the fill.
        gdi::HBRUSH red = gdi::CreateSolidBrush(0x0000FF);
        FillRect(draw->hDC, &draw->rcItem, red);
        gdi::DeleteObject(red);
        // The item starts at the origin, so half of right and bottom is its centre: (60, 12) for
        // the box of 120 x 24. Reading it here shows that the fill had reached the dc while the
        // message was still being handled.
        g_owner.pixel = ColourAt(draw->hDC, draw->rcItem.right / 2, draw->rcItem.bottom / 2);
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(OwnerDrawTest, AComboBoxAsksItsSizeOnceAndHasItsSelectionFieldDrawn) {
    g_owner = OwnerLog{};
    WndClassA owner{};
    owner.windowProc = OwnerProc;
    owner.className = "OwnerDrawTestParent";
    ASSERT_NE(RegisterClassA(&owner), 0);
    const Hwnd parent =
        CreateWindowExA(0, "OwnerDrawTestParent", "", kWsVisible, 0, 0, 300, 200, 0, 0, nullptr, nullptr);
    // The box asks for its size while it is being created, so the parent and its procedure must
    // exist first. For a child window the menu argument carries the control id, here 1022.
    const Hwnd combo = CreateWindowExA(
        0, "ComboBox", "", kWsChild | kWsVisible | kCbsDropDownList | kCbsOwnerDrawFixed | kCbsHasStrings, 10,
        10, 120, 24, parent, HMenu(1022), nullptr, nullptr);
    const Hwnd plain = CreateWindowExA(0, "combobox", "", kWsChild | kWsVisible | kCbsDropDownList, 10, 40,
                                       120, 24, parent, HMenu(1023), nullptr, nullptr);
    ASSERT_EQ(g_owner.measured.size(), 1u) << "once, and only for the owner-drawn box";
    EXPECT_EQ(g_owner.measured[0].ctlType, kOdtComboBox);
    EXPECT_EQ(g_owner.measured[0].ctlID, 1022u);
    // The 20 is the height OwnerProc replied with; the plain box has no such height and answers an
    // error.
    EXPECT_EQ(SendMessageA(combo, kCbGetItemHeight, 0, 0), 20);
    EXPECT_EQ(SendMessageA(plain, kCbGetItemHeight, 0, 0), kCbErr);

    // Nothing selected: the field is drawn with no item.
    ASSERT_TRUE(UpdateWindow(combo));
    // The field drawn is the whole box, 120 x 24, not the item height of 20.
    ASSERT_EQ(g_owner.drawn.size(), 1u);
    EXPECT_EQ(g_owner.drawn[0].itemID, kNoItem);
    EXPECT_EQ(g_owner.drawn[0].rcItem.right, 120);
    EXPECT_EQ(g_owner.drawn[0].rcItem.bottom, 24);
    EXPECT_EQ(g_owner.pixel, 0x0000FFu) << "drawn into the box's own dc";
    EXPECT_EQ(ColourAt(GetDC(combo), 60, 12), 0x0000FFu);
    EXPECT_FALSE(GetUpdateRect(combo, nullptr, false)) << "painted";

    // The strings get the indexes 0 and 1, so the data 77 and the selection below both go to
    // "second".
    SendMessageA(combo, kCbAddString, 0, LParam(reinterpret_cast<intptr_t>("first")));
    SendMessageA(combo, kCbAddString, 0, LParam(reinterpret_cast<intptr_t>("second")));
    SendMessageA(combo, kCbSetItemData, 1, 77);
    SendMessageA(combo, kCbSetCurSel, 1, 0);
    SetFocus(combo);
    // UpdateWindow paints only what is invalid, and the first paint left nothing, so the box must
    // be invalidated to be drawn again.
    InvalidateRect(combo, nullptr, true);
    ASSERT_TRUE(UpdateWindow(combo));
    ASSERT_EQ(g_owner.drawn.size(), 2u);
    // A reference into the log's vector: another draw would add an entry and could move the
    // storage. It is last used before the plain box is updated.
    const DrawItemStruct& field = g_owner.drawn[1];
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, 77u);
    EXPECT_EQ(field.itemAction, kOdaDrawEntire);
    // The edit bit marks the selection field as opposed to a row of the list; the focus bit is
    // there because SetFocus came before the paint.
    EXPECT_EQ(field.itemState, kOdsComboBoxEdit | kOdsSelected | kOdsFocus);
    EXPECT_EQ(field.hwndItem, combo);
    // The plain box paints nothing of its owner's.
    InvalidateRect(plain, nullptr, true);
    UpdateWindow(plain);
    EXPECT_EQ(g_owner.drawn.size(), 2u);
    SetFocus(0);
    // Destroying the parent takes both boxes with it, which leaves no window of the class when it
    // is unregistered.
    DestroyWindow(parent);
    UnregisterClassA("OwnerDrawTestParent", nullptr);
}

TEST(OwnerDrawTest, FramesPaintTheOnePixelBorderInsideTheRectangle) {
    Canvas canvas(8, 7);
    gdi::HBRUSH black = reinterpret_cast<gdi::HBRUSH>(GetStockObject(kBlackBrush));
    // Right and bottom are exclusive: the frame covers x 1 to 5 and y 1 to 4, so its border is x 1
    // or 5 and y 1 or 4.
    const Rect frame{1, 1, 6, 5};
    ASSERT_TRUE(FrameRect(canvas.Dc(), &frame, black));
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 5;
            const bool border = inside && (x == 1 || x == 5 || y == 1 || y == 4);
            EXPECT_EQ(ColourAt(canvas.Dc(), x, y), border ? 0x000000u : 0xFFFFFFu) << x << "," << y;
        }
    // No width: the call succeeds but paints nothing. Pixel (3, 5) lies on its left edge and
    // outside the first frame, so any paint there would show.
    const Rect empty{3, 3, 3, 6};
    EXPECT_TRUE(FrameRect(canvas.Dc(), &empty, black));
    EXPECT_EQ(ColourAt(canvas.Dc(), 3, 5), 0xFFFFFFu);
    EXPECT_FALSE(FrameRect(canvas.Dc(), nullptr, black));
    EXPECT_FALSE(FrameRect(canvas.Dc(), &frame, nullptr));
}

TEST(OwnerDrawTest, FillsAndFocusRectanglesByThePixel) {
    Canvas canvas(12, 8);
    gdi::HBRUSH blue = gdi::CreateSolidBrush(0xFF0000);
    const Rect band{2, 1, 6, 4};
    ASSERT_TRUE(FillRect(canvas.Dc(), &band, blue));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(ColourAt(canvas.Dc(), x, y), inside ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
    EXPECT_FALSE(FillRect(canvas.Dc(), nullptr, blue));
    // The stock black brush of GetStockObject paints too.
    const Rect corner{0, 0, 2, 1};
    ASSERT_TRUE(FillRect(canvas.Dc(), &corner, reinterpret_cast<gdi::HBRUSH>(GetStockObject(kBlackBrush))));
    EXPECT_EQ(ColourAt(canvas.Dc(), 1, 0), 0x000000u);
    EXPECT_EQ(ColourAt(canvas.Dc(), 2, 0), 0xFFFFFFu);
    EXPECT_TRUE(gdi::DeleteObject(reinterpret_cast<gdi::HBRUSH>(GetStockObject(kBlackBrush))))
        << "does nothing";
    // Filling once more shows that the stock brush still works after the delete.
    ASSERT_TRUE(FillRect(canvas.Dc(), &corner, reinterpret_cast<gdi::HBRUSH>(GetStockObject(kBlackBrush))));
    // Moving a rectangle.
    Rect moved{1, 2, 3, 4};
    ASSERT_TRUE(OffsetRect(&moved, 10, -2));
    EXPECT_EQ(moved.left, 11);
    EXPECT_EQ(moved.top, 0);
    EXPECT_EQ(moved.right, 13);
    EXPECT_EQ(moved.bottom, 2);
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(FillRect(nullptr, &band, blue));
    gdi::DeleteObject(blue);

    // The focus rectangle's border, every other pixel inverted; twice gives the picture back.
    const Rect focus{6, 2, 11, 7};
    ASSERT_TRUE(DrawFocusRect(canvas.Dc(), &focus));
    for (int32_t y = 2; y < 7; ++y)
        for (int32_t x = 6; x < 11; ++x) {
            const bool border = x == 6 || x == 10 || y == 2 || y == 6;
            // Pixels with an even x + y are inverted: (6, 2) adds up to 8 and turns from white to
            // black, (7, 2) adds up to 9 and stays. The blue band ends at x 5, so this area was
            // white before.
            const bool dot = border && (x + y) % 2 == 0;
            EXPECT_EQ(ColourAt(canvas.Dc(), x, y), dot ? 0x000000u : 0xFFFFFFu) << x << "," << y;
        }
    ASSERT_TRUE(DrawFocusRect(canvas.Dc(), &focus));
    for (int32_t y = 2; y < 7; ++y)
        for (int32_t x = 6; x < 11; ++x) EXPECT_EQ(ColourAt(canvas.Dc(), x, y), 0xFFFFFFu) << x << "," << y;
}

// The columns and rows that hold a pixel of the colour.
struct Ink {
    // The start values describe no ink: the first pixel found replaces all four. If none is found,
    // right stays -1, which the tests check before they use the other bounds.
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// Only exact matches count, so a blended pixel at the edge of a glyph is left out and the bounds
// may be slightly tighter than the glyphs.
Ink InkOf(gdi::HDC dc, int32_t width, int32_t height, uint32_t colour) {
    Ink ink;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (ColourAt(dc, x, y) == colour) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

TEST(OwnerDrawTest, TextIsPlacedInItsRectangleAndCutToIt) {
    Canvas canvas(200, 60);
    gdi::SetBkMode(canvas.Dc(), 1); // transparent
    gdi::SetTextColor(canvas.Dc(), 0x000000);
    gdi::Size extent;
    ASSERT_TRUE(gdi::GetTextExtentPoint32A(canvas.Dc(), "Wide", 4, &extent));
    ASSERT_GT(extent.cx, 0);
    const Rect box{10, 10, 190, 50};
    // A length of -1 means the text ends at its NUL. The answer is the height of the text, not of
    // the box.
    EXPECT_EQ(DrawTextA(canvas.Dc(), "Wide", -1, &box, kDtLeft | kDtSingleLine | kDtVCenter | kDtNoPrefix),
              extent.cy);
    const Ink left = InkOf(canvas.Dc(), 200, 60, 0x000000);
    ASSERT_GE(left.right, 0) << "something drawn";
    EXPECT_GE(left.left, 10);
    EXPECT_LE(left.right, 10 + extent.cx);
    // The box is 40 rows high; a text 16 high would start at 10 + 24 / 2 = 22. The checks are
    // bounds rather than exact values, because glyphs need not fill their cell.
    const int32_t cellTop = 10 + (40 - extent.cy) / 2;
    EXPECT_GE(left.top, cellTop);
    EXPECT_LE(left.bottom, cellTop + extent.cy);

    // Right-aligned, and cut to a rectangle smaller than the text.
    Canvas other(200, 60);
    gdi::SetBkMode(other.Dc(), 1);
    // Ten columns wide, so ink left of 150 or from 160 on would mean that the text was not cut.
    const Rect narrow{150, 0, 160, 60};
    EXPECT_GT(DrawTextA(other.Dc(), "Wide", 4, &narrow, kDtRight | kDtSingleLine), 0);
    const Ink cut = InkOf(other.Dc(), 200, 60, 0x000000);
    ASSERT_GE(cut.right, 0);
    EXPECT_GE(cut.left, 150);
    EXPECT_LT(cut.right, 160);
    // Missing text or a missing dc gives a height of 0.
    EXPECT_EQ(DrawTextA(other.Dc(), nullptr, 1, &narrow, 0), 0);
    EXPECT_EQ(DrawTextA(nullptr, "x", 1, &narrow, 0), 0);
}

TEST(OwnerDrawTest, WordBreakLaysTextOutInLinesFromTheTop) {
    Canvas canvas(200, 120);
    gdi::SetBkMode(canvas.Dc(), 1);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(canvas.Dc(), &metrics));
    gdi::Size word;
    ASSERT_TRUE(gdi::GetTextExtentPoint32A(canvas.Dc(), "ab ab", 5, &word));
    // Two words fit a line, the third goes below; the CR LF starts a line of its own.
    const Rect box{0, 0, word.cx + 2, 120};
    EXPECT_EQ(DrawTextA(canvas.Dc(), "ab ab ab\r\nab", -1, &box, kDtWordBreak), 3 * metrics.height);
    const Ink ink = InkOf(canvas.Dc(), 200, 120, 0x000000);
    ASSERT_GE(ink.right, 0);
    EXPECT_LE(ink.right, word.cx + 2);
    // The third line takes the rows from 2 to 3 line heights, so the lowest ink must fall in that
    // band.
    EXPECT_GE(ink.bottom, 2 * metrics.height) << "the third line is drawn";
    EXPECT_LT(ink.bottom, 3 * metrics.height);
    // Centred lines: a short line sits in the middle of the box.
    Canvas other(200, 40);
    gdi::SetBkMode(other.Dc(), 1);
    const Rect wide{0, 0, 200, 40};
    EXPECT_EQ(DrawTextA(other.Dc(), "ab", 2, &wide, kDtWordBreak | kDtCenter), metrics.height);
    const Ink centred = InkOf(other.Dc(), 200, 40, 0x000000);
    // The middle is x 100, and word.cx is the width of "ab ab", a generous allowance for "ab". At
    // a width of 30 the ink must lie between 60 and 140, which text at the left edge would miss.
    EXPECT_GE(centred.left, 90 - word.cx);
    EXPECT_LE(centred.right, 110 + word.cx);
}

} // namespace
