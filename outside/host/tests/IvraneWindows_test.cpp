// Tests of Ivrane's window services: the main window, dialog placing and item rectangles, the colour
// picker over the system's, and host buffers drawn into device contexts.
#include "outside/host/IvraneWindows.h"

#include <gtest/gtest.h>

#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/Monitors.h"

namespace {

// Checks the window helpers against the windows, device contexts and colour dialogs of the win32
// layer, with coordinates and colours worked out by hand. The main window's 1024 x 768 size,
// tested first, is what the centring numbers of the dialog test rest on, and its handle is the
// owner expected in the colour dialog's record. Colour dialog answers come from a shared queue, so
// that test resets it before and after. The tests that create windows destroy them at the end, and
// the drawing test releases its device context before destroying the window.
TEST(IvraneWindows, TheMainWindowIsOneVisibleTopLevelWindow) {
    const win32::Hwnd main = host::GetMainWnd();
    ASSERT_NE(main, 0u);
    EXPECT_EQ(host::GetMainWnd(), main);
    EXPECT_EQ(win32::GetParent(main), 0u);
    EXPECT_TRUE(win32::IsWindowVisible(main));
    win32::Rect place;
    ASSERT_TRUE(win32::GetWindowRect(main, &place));
    EXPECT_EQ(place.right - place.left, 1024);
    EXPECT_EQ(place.bottom - place.top, 768);
}

TEST(IvraneWindows, DialogsArePlacedCentredAThirdDownAndItemsMeasuredInClientCoordinates) {
    const win32::Hwnd dialog = win32::CreateWindowExA(0, "static", "", win32::kWsPopup | win32::kWsCaption, 5,
                                                      5, 424, 219, 0, 0, nullptr, nullptr);
    // A child's position counts from the parent's client area, so the caption does not shift it:
    // 102 + 36 gives right 138 and 58 + 19 gives bottom 77.
    const win32::Hwnd item = win32::CreateWindowExA(0, "edit", "", win32::kWsChild | win32::kWsVisible, 102,
                                                    58, 36, 19, dialog, 11, nullptr, nullptr);
    ASSERT_NE(item, 0u);
    host::center_wnd_higher(dialog);
    win32::Rect place;
    ASSERT_TRUE(win32::GetWindowRect(dialog, &place));
    // Across the 1024 x 768 main window: (1024 - 424) / 2 and (768 - 219) / 3.
    EXPECT_EQ(place.left, 300);
    EXPECT_EQ(place.top, 183);
    EXPECT_EQ(place.right - place.left, 424);
    win32::Rect rect;
    ASSERT_TRUE(host::GetDlgItemRect(dialog, 11, &rect));
    EXPECT_EQ(rect.left, 102);
    EXPECT_EQ(rect.top, 58);
    EXPECT_EQ(rect.right, 138);
    EXPECT_EQ(rect.bottom, 77);
    // Right was 138 from the call before, so the 0 below shows that an unknown item also clears
    // the rectangle.
    EXPECT_FALSE(host::GetDlgItemRect(dialog, 12, &rect));
    EXPECT_EQ(rect.right, 0);
    EXPECT_FALSE(host::GetDlgItemRect(dialog, 11, nullptr));
    win32::DestroyWindow(dialog);
}

TEST(IvraneWindows, TheColourPickerLeavesTheChosenColourOrOnCancelTheCurrentOne) {
    win32::ResetColourDialogs();
    // The two answers are used up in this order, one per dialog: the first call gets the colour,
    // the second the cancel.
    win32::QueueColourChoice(0x00336699);
    win32::QueueColourCancel();
    const uint32_t current = 0x00FFFFFF;
    uint32_t chosen = 0;
    EXPECT_EQ(host::mqColorPicker("Fill", &current, &chosen), 1);
    EXPECT_EQ(chosen, 0x00336699u);
    chosen = 0;
    EXPECT_EQ(host::mqColorPicker("Fill", &current, &chosen), 0);
    EXPECT_EQ(chosen, current);
    const std::vector<win32::ColourDialogCall> calls = win32::ColourDialogCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].record.result, current);
    EXPECT_EQ(calls[0].record.owner, host::GetMainWnd());
    EXPECT_NE(calls[0].record.flags & win32::kCcRgbInit, 0u);
    // Without a current colour the picker returns 0 before opening a dialog, so the count of calls
    // stays at 2.
    EXPECT_EQ(host::mqColorPicker("Fill", nullptr, &chosen), 0);
    EXPECT_EQ(win32::ColourDialogCalls().size(), 2u);
    win32::ResetColourDialogs();
}

TEST(IvraneWindows, ABufferIsDrawnUprightAndScaledIntoTheTarget) {
    host::Vrpix* pixels = host::vrpixNew(4, 2);
    ASSERT_NE(pixels, nullptr);
    // Picture row 0 (the top, the buffer's last row in memory) red, row 1 blue.
    uint8_t* base = host::vrpixGetPixels(pixels);
    for (int32_t x = 0; x < 4; ++x) {
        base[x * 4 + 0] = 0xFF;      // bottom row: blue
        base[16 + x * 4 + 2] = 0xFF; // top row: red
        base[x * 4 + 3] = base[16 + x * 4 + 3] = 0xFF;
    }
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "static", "", win32::kWsPopup, 0, 0, 20, 20, 0, 0, nullptr, nullptr);
    const gdi::HDC dc = win32::GetDC(window);
    const host::Rect bounds = host::vrpixGetBounds(pixels);
    // Right and bottom are exclusive: the target is 8 x 4, so picture row 0 fills y 3 and 4, row 1
    // fills y 5 and 6, and column 10 is already outside.
    const win32::Rect target{2, 3, 10, 7}; // twice the size
    EXPECT_EQ(host::vrpixToScreen(pixels, dc, &bounds, &target), 0);
    // GetPixel gives red in the lowest byte, while the buffer keeps blue there, so red reads
    // 0x000000FF.
    EXPECT_EQ(gdi::GetPixel(dc, 2, 3), 0x000000FFu);
    EXPECT_EQ(gdi::GetPixel(dc, 9, 4), 0x000000FFu);
    EXPECT_EQ(gdi::GetPixel(dc, 2, 5), 0x00FF0000u);
    EXPECT_EQ(gdi::GetPixel(dc, 9, 6), 0x00FF0000u);
    EXPECT_NE(gdi::GetPixel(dc, 10, 6), 0x00FF0000u) << "nothing outside the target";
    // The lower half of the picture alone fills the target.
    const host::Rect lower{0, 1, 4, 2};
    EXPECT_EQ(host::vrpixToScreen(pixels, dc, &lower, &target), 0);
    EXPECT_EQ(gdi::GetPixel(dc, 2, 3), 0x00FF0000u);
    // Bottom 3 lies past the two rows of the buffer; such a source is refused, not cut to fit.
    const host::Rect outside{0, 1, 4, 3};
    const win32::Rect empty{2, 2, 2, 9};
    EXPECT_EQ(host::vrpixToScreen(pixels, dc, &outside, &target), -1);
    EXPECT_EQ(host::vrpixToScreen(pixels, dc, &bounds, &empty), -1);
    EXPECT_EQ(host::vrpixToScreen(nullptr, dc, &bounds, &target), -1);
    EXPECT_EQ(host::vrpixToScreen(pixels, nullptr, &bounds, &target), -1);
    win32::ReleaseDC(window, dc);
    win32::DestroyWindow(window);
    host::vrpixDispose(pixels);
}

} // namespace
