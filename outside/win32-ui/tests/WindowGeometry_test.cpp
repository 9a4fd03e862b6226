// Tests of the window stand-in's geometry: client areas inside the frames the styles give, the
// window order, the window under a point, hit codes, update regions of rectangles and the
// minimised and maximised states.
#include "outside/gdi/Regions.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a registered window class and creates its windows through Make, which remembers
// the handles for TearDown. The windows are destroyed before the class is unregistered, because a
// class cannot be removed while windows of it exist.
class WindowGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::WndClassA windowClass;
        // The default procedure handles all messages, so the tests see the standard behaviour and
        // nothing of a client's.
        windowClass.windowProc = win32::DefWindowProcA;
        windowClass.className = "GeometryWindow";
        ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    }
    void TearDown() override {
        // Parents were made before their children and take them along when destroyed, so a later
        // handle may already be dead.
        for (win32::Hwnd w : made_)
            if (win32::IsWindow(w)) win32::DestroyWindow(w);
        win32::UnregisterClassA("GeometryWindow", nullptr);
    }
    win32::Hwnd Make(uint32_t style, int32_t x, int32_t y, int32_t cx, int32_t cy, win32::Hwnd parent = 0) {
        const win32::Hwnd w = win32::CreateWindowExA(0, "GeometryWindow", nullptr, style, x, y, cx, cy,
                                                     parent, 0, nullptr, nullptr);
        made_.push_back(w);
        return w;
    }
    static win32::LResult Hit(win32::Hwnd w, int32_t x, int32_t y) {
        // The point travels as two 16-bit halves, x low and y high: (5, 10) becomes 0x000A0005.
        // The mask keeps the sign bits of a negative x out of y.
        return win32::DefWindowProcA(
            w, win32::kWmNcHitTest, 0,
            static_cast<win32::LParam>((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16)));
    }
    std::vector<win32::Hwnd> made_;
};

TEST_F(WindowGeometryTest, FramesOrderAndHitCodes) {
    // This window has no frame, so its client area starts at its own corner, (100, 50), and child
    // positions add directly to that.
    const win32::Hwnd top = Make(win32::kWsVisible, 100, 50, 400, 300);
    const win32::Hwnd child = Make(win32::kWsChild | win32::kWsVisible | win32::kWsCaption |
                                       win32::kWsThickFrame | win32::kWsVScroll,
                                   10, 20, 200, 150, top);
    win32::Rect client;
    ASSERT_TRUE(win32::GetClientRect(child, &client));
    // The thick frame takes 4 on each side, hence 8; the scroll bar narrows the width and the
    // caption lowers the height.
    EXPECT_EQ(client.right, 200 - 8 - win32::kScrollBarSize);
    EXPECT_EQ(client.bottom, 150 - 8 - win32::kCaptionHeight);
    win32::Point origin;
    ASSERT_TRUE(win32::ClientToScreen(child, &origin));
    EXPECT_EQ(origin.x, 100 + 10 + 4);
    EXPECT_EQ(origin.y, 50 + 20 + 4 + win32::kCaptionHeight);
    // Hit codes by screen point.
    EXPECT_EQ(Hit(child, origin.x + 5, origin.y + 5), win32::kHtClient);
    EXPECT_EQ(Hit(child, origin.x + 5, origin.y - 3), win32::kHtCaption);
    EXPECT_EQ(Hit(child, origin.x + client.right + 2, origin.y + 5), win32::kHtVScroll);
    // The point is the child's outer corner, 100 + 10 and 50 + 20, so it falls on the frame. The
    // next one lies outside the window altogether.
    EXPECT_EQ(Hit(child, 110, 70), win32::kHtBorder);
    EXPECT_EQ(Hit(child, 10, 10), win32::kHtNoWhere);
    // The window under a point, and the order.
    EXPECT_EQ(win32::WindowFromPoint(win32::Point{origin.x + 5, origin.y + 5}), child);
    // The child covers 110 to 310 across and 70 to 220 down, so this point reaches only the
    // parent.
    EXPECT_EQ(win32::WindowFromPoint(win32::Point{450, 300}), top);
    EXPECT_EQ(win32::WindowFromPoint(win32::Point{5, 5}), 0u);
    const win32::Hwnd second = Make(win32::kWsChild | win32::kWsVisible, 10, 20, 50, 50, top);
    EXPECT_EQ(win32::GetWindow(top, win32::kGwChild), second) << "new windows go to the front";
    // Both children cover this point, so the one in front wins.
    EXPECT_EQ(win32::WindowFromPoint(win32::Point{115, 75}), second);
    // The second argument is the window to be placed behind. The zeros are ignored because the
    // flags keep position and size.
    ASSERT_TRUE(win32::SetWindowPos(second, child, 0, 0, 0, 0, win32::kSwpNoMove | win32::kSwpNoSize));
    EXPECT_EQ(win32::GetWindow(child, win32::kGwHwndNext), second);
    EXPECT_EQ(win32::GetWindow(second, win32::kGwHwndPrev), child);
    EXPECT_EQ(win32::GetWindow(child, win32::kGwHwndLast), second);
    // States.
    EXPECT_FALSE(win32::IsIconic(top));
    win32::ShowWindow(top, win32::kSwMinimize);
    EXPECT_TRUE(win32::IsIconic(top));
    // Maximising straight from the minimised state must also clear the minimised one.
    win32::ShowWindow(top, win32::kSwMaximize);
    EXPECT_TRUE(win32::IsZoomed(top));
    EXPECT_FALSE(win32::IsIconic(top));
    win32::ShowWindow(top, win32::kSwRestore);
    EXPECT_FALSE(win32::IsZoomed(top));
}

TEST_F(WindowGeometryTest, UpdateRegionsOfRectangles) {
    const win32::Hwnd w = Make(win32::kWsVisible, 0, 0, 100, 80);
    // The window may start with an area waiting to be painted, so it is emptied first.
    win32::ValidateRect(w, nullptr);
    EXPECT_FALSE(win32::GetUpdateRect(w, nullptr, false));
    const win32::Rect a{10, 10, 20, 20};
    const win32::Rect b{50, 40, 200, 200}; // cut to the client area
    win32::InvalidateRect(w, &a, false);
    win32::InvalidateRect(w, &b, false);
    win32::Rect box;
    // The box encloses both rectangles; its far corner is (100, 80), where the second one was cut.
    ASSERT_TRUE(win32::GetUpdateRect(w, &box, false));
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 80);
    // The same uncut rectangle can be passed to validate; only the first one is left, so the right
    // edge drops to 20.
    win32::ValidateRect(w, &b);
    ASSERT_TRUE(win32::GetUpdateRect(w, &box, false));
    EXPECT_EQ(box.right, 20);
    // GetUpdateRgn fills an existing region, so an empty one is created first. The test owns it
    // and deletes it at the end.
    gdi::HRGN region = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(win32::GetUpdateRgn(w, region, false), gdi::kSimpleRegion);
    EXPECT_TRUE(gdi::PtInRegion(region, 15, 15));
    EXPECT_FALSE(gdi::PtInRegion(region, 25, 15));
    win32::ValidateRgn(w, region);
    EXPECT_FALSE(win32::GetUpdateRect(w, nullptr, false));
    EXPECT_EQ(win32::GetUpdateRgn(w, region, false), gdi::kNullRegion);
    // BeginPaint's rectangle is the update's box.
    win32::InvalidateRect(w, &a, false);
    win32::PaintStruct paint;
    ASSERT_NE(win32::BeginPaint(w, &paint), nullptr);
    EXPECT_EQ(paint.paint.left, 10);
    EXPECT_EQ(paint.paint.right, 20);
    win32::EndPaint(w, &paint);
    // Painting counts as validation: after the begin and end pair nothing is left to update.
    EXPECT_FALSE(win32::GetUpdateRect(w, nullptr, false));
    gdi::DeleteObject(region);
}

} // namespace
