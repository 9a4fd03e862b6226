// Tests of the Window Manager over Win32 windows: the list and the Win32 order, the update region on
// both sides with BeginUpdate, moving, sizing and zooming with frames, finding the window under a
// point, region codes, grow notices, the grow icon, 'WIND' resources and the close order.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/gdi/Raster.h"
#include "outside/gdi/Regions.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using toolboxtest::BoxText;
using toolboxtest::RectText;

constexpr uint32_t kFramed = win32::kWsChild | win32::kWsVisible | win32::kWsCaption | win32::kWsThickFrame;

// Messages a window saw, and whether its window pointer property was still there at WM_CLOSE.
std::vector<uint32_t> g_messages;
bool g_propertyAtClose = true;

win32::LResult WatchingProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                            win32::LParam lParam) {
    if (message == win32::kWmClose || message == win32::kWmSetRedraw || message == win32::kWmNcPaint)
        g_messages.push_back(message);
    if (message == win32::kWmClose) g_propertyAtClose = GetHwndMacWindowPtr(window) != nullptr;
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

class WindowManagerTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        g_messages.clear();
        win32::WndClassA windowClass;
        windowClass.windowProc = WatchingProc;
        windowClass.className = "WatchedWindow";
        ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
        saved_ = {hWndMain, hWndMDIClient};
        savedDesktop_ = gDesktopWindow;
        // The main window at (50, 40) of the screen, its MDI client over its top-left 600 x 400.
        hWndMain = win32::CreateWindowExA(0, "WatchedWindow", "main", win32::kWsVisible, 50, 40, 800, 600, 0,
                                          0, nullptr, nullptr);
        hWndMDIClient =
            win32::CreateWindowExA(0, "WatchedWindow", nullptr, win32::kWsChild | win32::kWsVisible, 0, 0,
                                   600, 400, hWndMain, 0, nullptr, nullptr);
        ASSERT_NE(hWndMDIClient, 0u);
    }
    void TearDown() override {
        for (WindowPtr w : made_) {
            const win32::Hwnd hwnd = Hwnd(w);
            DisposeWindow(w);
            if (hwnd != hWndMain) win32::DestroyWindow(hwnd); // the client's window: closing only asks
        }
        EXPECT_EQ(gFrontWindow, nullptr) << "every window closed";
        gFrontWindow = nullptr;
        gDesktopWindow = savedDesktop_;
        gTheEvent = {};
        win32::DestroyWindow(hWndMain);
        hWndMain = saved_[0];
        hWndMDIClient = saved_[1];
        win32::UnregisterClassA("WatchedWindow", nullptr);
        GraphicsTest::TearDown();
    }
    // A window record with a Win32 window of the style (a child of the MDI client when kWsChild) at
    // the given place, linked both ways; procID 0 unless said.
    WindowPtr Make(const Rect& bounds, uint32_t style = kFramed, int16_t procID = 0, win32::Hwnd parent = 0) {
        WindowPtr window = NewCWindow(nullptr, &bounds, reinterpret_cast<const uint8_t*>("\x04Memo"), 1,
                                      procID, nullptr, 1, 0);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return nullptr;
        if (parent == 0 && (style & win32::kWsChild) != 0) parent = hWndMDIClient;
        const win32::Hwnd hwnd = win32::CreateWindowExA(
            0, "WatchedWindow", "Memo", style, bounds.left, bounds.top, bounds.right - bounds.left,
            bounds.bottom - bounds.top, parent, 0, nullptr, nullptr);
        (*window->port.colour.portPixMap)->window = hwnd;
        SetHwndMacWindowPtr(hwnd, window);
        made_.push_back(window);
        return window;
    }
    void Forget(WindowPtr window) { made_.erase(std::find(made_.begin(), made_.end(), window)); }
    static win32::Hwnd Hwnd(WindowPtr window) { return GetMacWindowPtrHwnd(window); }
    static std::string ClientOnScreen(win32::Hwnd hwnd) {
        win32::Point origin;
        win32::ClientToScreen(hwnd, &origin);
        win32::Rect client;
        win32::GetClientRect(hwnd, &client);
        return std::to_string(origin.x) + "," + std::to_string(origin.y) + " " +
               std::to_string(client.right) + "x" + std::to_string(client.bottom);
    }
    std::vector<WindowPtr> made_;
    std::array<win32::Hwnd, 2> saved_{};
    WindowPtr savedDesktop_ = nullptr;
};

// One pixel of a dc (0x00RRGGBB), copied out through a 1 x 1 section.
uint32_t PixelAt(gdi::HDC dc, int x, int y) {
    uint8_t header[40] = {40};
    header[4] = 1;
    header[8] = 0xFF; // height -1: top-down
    header[9] = 0xFF;
    header[10] = 0xFF;
    header[11] = 0xFF;
    header[12] = 1;
    header[14] = 32;
    void* bits = nullptr;
    gdi::HBITMAP one = gdi::CreateDIBSection(nullptr, header, 0, &bits, nullptr, 0);
    gdi::HDC probe = gdi::CreateCompatibleDC(dc);
    const gdi::HGDIOBJ before = gdi::SelectObject(probe, one);
    gdi::BitBlt(probe, 0, 0, 1, 1, dc, x, y, gdi::kSrcCopy);
    const uint32_t pixel = bits != nullptr ? *static_cast<uint32_t*>(bits) & 0xFFFFFF : 0;
    gdi::SelectObject(probe, before);
    gdi::DeleteDC(probe);
    gdi::DeleteObject(one);
    return pixel;
}

std::vector<WindowPtr> List() {
    std::vector<WindowPtr> list;
    for (WindowPtr w = FrontWindow(); w != nullptr; w = w->nextWindow) list.push_back(w);
    return list;
}

TEST_F(WindowManagerTest, TheListAndTheWin32Order) {
    WindowPtr a = Make({10, 10, 60, 110});
    WindowPtr b = Make({20, 20, 70, 120});
    WindowPtr c = Make({30, 30, 80, 130});
    WindowPtr beyond = Make({0, 0, 10, 10}, kFramed, 17);
    WindowPtr negative = Make({0, 0, 10, 10}, kFramed, -1);
    EXPECT_EQ(List(), (std::vector<WindowPtr>{c, b, a})) << "procIDs 17 and -1 are not listed";
    EXPECT_EQ(LMGetWindowList(), c);
    BringToFront(beyond);
    BringToFront(c);
    EXPECT_EQ(List(), (std::vector<WindowPtr>{c, b, a}));
    // BringToFront leaves the Win32 order alone: the Win32 front is the last made.
    BringToFront(a);
    EXPECT_EQ(List(), (std::vector<WindowPtr>{a, c, b}));
    EXPECT_EQ(win32::GetWindow(Hwnd(a), win32::kGwHwndFirst), Hwnd(negative));
    // SendBehind moves both.
    SendBehind(a, b);
    EXPECT_EQ(List(), (std::vector<WindowPtr>{c, b, a}));
    EXPECT_EQ(win32::GetWindow(Hwnd(b), win32::kGwHwndNext), Hwnd(a));
    SendBehind(a, a);
    SendBehind(beyond, c);
    SendBehind(c, negative);
    EXPECT_EQ(List(), (std::vector<WindowPtr>{c, b, a})) << "itself or an unlisted window: nothing";
    // SelectWindow fronts, focuses and hilites.
    SelectWindow(b);
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_EQ(win32::GetFocus(), Hwnd(b));
    EXPECT_EQ(b->hilited, 1);
}

TEST_F(WindowManagerTest, InvalidationOnBothSidesAndTheUpdate) {
    WindowPtr window = Make({100, 200, 300, 400}, win32::kWsChild | win32::kWsVisible);
    win32::ValidateRect(Hwnd(window), nullptr);
    const Rect far{10, 20, 30, 40};
    EXPECT_EQ(InvalWindowRect(window, &far), 0);
    EXPECT_EQ(BoxText(window->updateRgn), "-90,-180,-70,-160");
    win32::Rect update;
    EXPECT_FALSE(win32::GetUpdateRect(Hwnd(window), &update, false)) << "outside the client area";
    SetEmptyRgn(window->updateRgn);
    const Rect inside{110, 220, 130, 240};
    InvalWindowRect(window, &inside);
    EXPECT_EQ(BoxText(window->updateRgn), "10,20,30,40");
    ASSERT_TRUE(win32::GetUpdateRect(Hwnd(window), &update, false));
    EXPECT_EQ(update.left, 20);
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 30);
    EXPECT_TRUE(IsWindowUpdatePending(window));
    // BeginUpdate limits the visible region to the update, EndUpdate gives the whole port back.
    BeginUpdate(window);
    EXPECT_EQ(window->windowPic, 1);
    EXPECT_EQ(BoxText(window->port.visRgn), "110,220,130,240");
    EXPECT_TRUE(EmptyRgn(window->updateRgn));
    EndUpdate(window);
    EXPECT_EQ(window->windowPic, 0);
    EXPECT_EQ(BoxText(window->port.visRgn), "100,200,300,400");
    // Validation takes it out on both sides.
    ValidWindowRect(window, &inside);
    EXPECT_FALSE(win32::GetUpdateRect(Hwnd(window), nullptr, false));
    RgnHandle region = NewRgn();
    RectRgn(region, &inside);
    InvalWindowRgn(window, region);
    ValidWindowRgn(window, region);
    EXPECT_FALSE(IsWindowUpdatePending(window));
    DisposeRgn(region);
}

TEST_F(WindowManagerTest, MovingAndSizingKeepTheFrame) {
    WindowPtr window = Make({10, 10, 110, 210}); // an MDI child with caption and thick frame
    const win32::Hwnd hwnd = Hwnd(window);
    _MoveWindow(window, 30, 40, 0);
    // The MDI client sits at the main window's client origin (50, 40).
    EXPECT_EQ(ClientOnScreen(hwnd), "80,80 192x73");
    EXPECT_EQ(BoxText(window->contRgn), "40,30,113,222");
    EXPECT_EQ(BoxText(window->strucRgn), std::to_string(40 - 4 - win32::kCaptionHeight) + ",26,117,226");
    EXPECT_EQ(RectText((*window->port.colour.portPixMap)->bounds), "-40,-30,33,162");
    SizeWindow(window, 120, 80, 1);
    EXPECT_EQ(ClientOnScreen(hwnd), "80,80 120x80");
    EXPECT_EQ(RectText(window->port.portRect), "10,10,90,130");
    // A main-window-relative top-level window: the point is hWndMain's client point.
    WindowPtr popup = Make({0, 0, 50, 50}, win32::kWsPopup | win32::kWsVisible | win32::kWsCaption);
    popup->port.reserved4 = 1;
    _MoveWindow(popup, 5, 6, 0);
    EXPECT_EQ(ClientOnScreen(Hwnd(popup)), "55,46 44x25");
    // Zoom: user state (part 7) and standard state (8), a maximised window restored first.
    Rect* states = reinterpret_cast<Rect*>(*window->dataHandle);
    states[0] = Rect{10, 20, 110, 220};
    states[1] = Rect{5, 5, 55, 105};
    win32::ShowWindow(hwnd, win32::kSwMaximize);
    ZoomWindow(window, 7, 0);
    EXPECT_FALSE(win32::IsZoomed(hwnd));
    EXPECT_EQ(ClientOnScreen(hwnd), "70,50 200x100");
    ZoomWindow(window, 8, 0);
    EXPECT_EQ(ClientOnScreen(hwnd), "55,45 100x50");
}

TEST_F(WindowManagerTest, FindingTheWindowUnderAPoint) {
    const Rect whole{0, 0, 600, 800};
    WindowPtr desk = NewCWindow(nullptr, &whole, nullptr, 1, 20, nullptr, 0, 0);
    ASSERT_NE(desk, nullptr);
    (*desk->port.colour.portPixMap)->window = hWndMain;
    gDesktopWindow = desk;
    made_.push_back(desk);
    WindowPtr child = Make({100, 100, 200, 300});
    WindowPtr scrolled = Make({250, 350, 350, 550}, kFramed | win32::kWsVScroll);
    WindowPtr unlisted = Make({10, 400, 60, 500}, kFramed, 30);
    WindowPtr found = nullptr;
    const struct {
        Point point; // v, h (global)
        int16_t part;
        WindowPtr window;
    } rows[] = {
        {{150, 150}, 3, child},            // content
        {{100 + 4 + 5, 150}, 4, child},    // caption
        {{101, 101}, 4, child},            // frame
        {{300, 550 - 4 - 8}, 3, scrolled}, // vertical scroll bar
        {{30, 450}, 0, desk},              // an unlisted MDI child: the desk, in main's client
        {{300, 50}, 0, desk},              // the MDI client's bare area
    };
    for (const auto& row : rows) {
        found = nullptr;
        EXPECT_EQ(MacFindWindow(row.point, &found), row.part) << row.point.v << "," << row.point.h;
        EXPECT_EQ(found, row.window) << row.point.v << "," << row.point.h;
    }
    found = child;
    EXPECT_EQ(MacFindWindow(Point{500, 700}, &found), 0) << "beyond the MDI client";
    EXPECT_EQ(found, child) << "left untouched";
    (void)unlisted;
    // The list walk finds a listed window whose Win32 window has no pointer property.
    SetHwndMacWindowPtr(Hwnd(child), nullptr);
    win32::RemovePropA(Hwnd(child), "Jostrum WindowPtr");
    EXPECT_EQ(MacFindWindow(Point{150, 150}, &found), 3);
    EXPECT_EQ(found, child);
}

TEST_F(WindowManagerTest, RegionCodesAttributesAndGrowNotices) {
    WindowPtr window = Make({10, 10, 110, 210});
    Rect bounds{};
    EXPECT_EQ(GetWindowBounds(window, 33, &bounds), 0);
    EXPECT_EQ(RectText(bounds), BoxText(window->contRgn));
    EXPECT_EQ(GetWindowBounds(window, 32, &bounds), 0);
    EXPECT_EQ(RectText(bounds), BoxText(window->strucRgn));
    EXPECT_EQ(GetWindowBounds(window, 34, &bounds), -4) << "no update code here";
    EXPECT_EQ(GetWindowBounds(window, 32, nullptr), -50);
    EXPECT_EQ(GetWindowBounds(nullptr, 32, &bounds), -50);
    RgnHandle region = NewRgn();
    const Rect marker{1, 2, 3, 4};
    RectRgn(region, &marker);
    EXPECT_EQ(GetWindowRegion(window, 35, region), -4);
    EXPECT_EQ(BoxText(region), "1,2,3,4") << "unchanged";
    EXPECT_EQ(GetWindowRegion(window, 34, region), 0);
    EXPECT_TRUE(EmptyRgn(region));
    EXPECT_EQ(GetWindowRegion(window, 32, nullptr), -50);
    DisposeRgn(region);
    uint32_t attributes = 7;
    EXPECT_EQ(GetWindowAttributes(window, &attributes), 0);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(GetWindowAttributes(window, nullptr), -50);
    // A size notice of this window's Win32 window.
    gTheEvent.subKind = 5;
    gTheEvent.window = Hwnd(window);
    gTheEvent.message = 0x00500070;
    EXPECT_EQ(GrowWindow(window, Point{0, 0}, nullptr), 0x00500070);
    gTheEvent.window = hWndMain;
    EXPECT_EQ(GrowWindow(window, Point{0, 0}, nullptr), 0);
    gTheEvent.window = Hwnd(window);
    gTheEvent.subKind = 4;
    EXPECT_EQ(GrowWindow(window, Point{0, 0}, nullptr), 0);
    // Titles: the Win32 text, cut to 254; the kept title without a Win32 window.
    const std::string longTitle(255, 't');
    uint8_t title[256];
    title[0] = 255;
    std::memcpy(title + 1, longTitle.data(), 255);
    SetWTitle(window, title);
    uint8_t read[256] = {};
    GetWTitle(window, read);
    EXPECT_EQ(read[0], 254);
    SetRedraw(window, 0); // off: no frame paint
    SetRedraw(window, 1);
    EXPECT_EQ(g_messages,
              (std::vector<uint32_t>{win32::kWmSetRedraw, win32::kWmSetRedraw, win32::kWmNcPaint}));
}

TEST_F(WindowManagerTest, TheGrowIconIsDrawnAtTheBottomRight) {
    // A window port whose Win32 window is a plain child; the grip lands in its dc.
    WindowPtr window = Make({0, 0, 40, 60}, win32::kWsChild | win32::kWsVisible);
    GrafPtr previous = qd.thePort;
    _SetPort(&window->port);
    // The grip's side is the clip's width: a clip over the corner's 16 x 16 pixels.
    const Rect clip{24, 44, 40, 60};
    ClipRect(&clip);
    DrawGrowIcon(window);
    gdi::HDC dc = elvast::toolbox::PortDc(window->port);
    ASSERT_NE(dc, nullptr);
    int painted = 0;
    for (int y = 24; y < 40; ++y)
        for (int x = 44; x < 60; ++x)
            if (PixelAt(dc, x, y) == 0xA0A0A0) ++painted;
    EXPECT_GT(painted, 8) << "shadow lines of the grip";
    EXPECT_NE(PixelAt(dc, 2, 2), 0xA0A0A0u) << "nothing elsewhere";
    _SetPort(previous);
}

TEST_F(WindowManagerTest, ClosingClearsThePropertyBeforeClosingTheWin32Window) {
    // What closing a window frees, without and with two control records chained through their first
    // field.
    const auto freed = [&](bool controls) {
        WindowPtr window = Make({0, 0, 40, 60});
        Forget(window);
        if (controls) {
            Handle second = NewHandleClear(64);
            Handle first = NewHandleClear(64);
            *reinterpret_cast<Handle*>(*first) = second;
            window->controlList = first;
        }
        const win32::Hwnd hwnd = Hwnd(window);
        const uint64_t before = MEM_GetMemUsage();
        g_messages.clear();
        DisposeWindow(window);
        EXPECT_EQ(g_messages, std::vector<uint32_t>{win32::kWmClose});
        EXPECT_FALSE(g_propertyAtClose);
        EXPECT_EQ(GetHwndMacWindowPtr(hwnd), nullptr);
        EXPECT_TRUE(win32::IsWindow(hwnd)) << "the client's procedure decides";
        win32::DestroyWindow(hwnd);
        return before - MEM_GetMemUsage();
    };
    const uint64_t plain = freed(false);
    EXPECT_GE(freed(true), plain + 128) << "the control records went too";
    // The main window is never sent WM_CLOSE.
    g_messages.clear();
    const Rect small{0, 0, 10, 10};
    WindowPtr desk = NewCWindow(nullptr, &small, nullptr, 1, 20, nullptr, 0, 0);
    (*desk->port.colour.portPixMap)->window = hWndMain;
    DisposeWindow(desk);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(WindowManagerTest, WindResources) {
    ASSERT_EQ(InitResources(), 0);
    ASSERT_GT(OpenResFile(reinterpret_cast<const uint8_t*>("\x0AP:\\win.txt")), 0);
    EMUL_BeginEnableSearchResourcesInTextFiles();
    const auto add = [](int16_t id, const std::string& bytes) {
        toolboxtest::AddResourceBytes(0x57494E44, id, bytes);
    };
    // bounds (10, 20, 110, 220), procID 4, visible, go-away, refCon 0x01020304, "Notes".
    const std::string fixed("\x0A\x00\x14\x00\x6E\x00\xDC\x00\x04\x00\x01\x00\x01\x00\x04\x03\x02\x01", 18);
    add(128, fixed + std::string("Notes\0", 6));
    add(129, fixed + "no end");
    add(130, fixed.substr(0, 12));
    add(131, fixed + std::string(300, 'x') + std::string(1, '\0'));
    WindowPtr window = GetNewCWindow(128, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    made_.push_back(window);
    EXPECT_EQ(RectText(window->port.portRect), "10,20,110,220");
    EXPECT_EQ(window->windowDefProc, 4);
    EXPECT_EQ(window->visible, 1);
    EXPECT_EQ(window->goAwayFlag, 1);
    EXPECT_EQ(window->refCon, 0x01020304);
    uint8_t title[256] = {};
    GetWTitle(window, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Notes");
    EXPECT_EQ(GetNewWindow(129, nullptr, nullptr), nullptr) << "a title past the end";
    EXPECT_EQ(GetNewCWindow(130, nullptr, nullptr), nullptr) << "short";
    EXPECT_EQ(GetNewCWindow(132, nullptr, nullptr), nullptr) << "missing";
    WindowPtr longer = GetNewCWindow(131, nullptr, nullptr);
    ASSERT_NE(longer, nullptr);
    made_.push_back(longer);
    GetWTitle(longer, title);
    EXPECT_EQ(title[0], 254);
    EMUL_EndEnableSearchResourcesInTextFiles();
    EMUL_ShutdownResources();
}

} // namespace
