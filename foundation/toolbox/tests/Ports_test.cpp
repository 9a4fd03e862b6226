// Tests of graphics ports: the qd patterns, a basic port's defaults and its failure to open, the
// current port's dc binding (the current port again changes nothing), origins, clips, the graphics
// settings and the fixed results.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using toolboxtest::BoxText;
using toolboxtest::DcClip;
using toolboxtest::RectText;

// Checks basic ports from opening to closing, and the library-wide objects around them: the
// current port, the screen bounds, the gray region, the window-manager port and the main device.
// PortsTest replaces the screen bounds with a 100 by 100 rectangle, from which a newly opened port
// takes its own rectangle, and its TearDown expects that closing both ports leaves none current.
// Several tests change a dc or a global directly and then look whether the next call overwrites
// it, which shows if the library did its work again. Rectangles and region boxes are written top,
// left, bottom, right, but dc clips left, top, right, bottom.
gdi::Point WindowOrigin(gdi::HDC dc) {
    gdi::Point origin{-1, -1};
    EXPECT_TRUE(gdi::GetWindowOrgEx(dc, &origin));
    return origin;
}

class PortsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        savedScreen_ = qd.screenBits;
        qd.screenBits.bounds = Rect{0, 0, 100, 100};
    }
    void TearDown() override {
        // Both ports are closed after every test here, including those that open one or none, so
        // closing a zeroed port has to work.
        ClosePort(&second_);
        ClosePort(&first_);
        EXPECT_EQ(qd.thePort, nullptr);
        qd.screenBits = savedScreen_;
        ToolboxTest::TearDown();
    }
    BitMap savedScreen_{};
    GrafPort first_{};
    GrafPort second_{};
};

TEST(QuickDrawGlobalsTest, PatternBytesFollowTheMonochromeBrushSense) {
    // A set bit is white, so black is 0x00. Light gray 0xDD has six of eight bits set, dark gray
    // 0xA2 three. The rows alternate between two bytes, which makes a checkerboard of 0xAA and
    // 0x55 for gray.
    const struct {
        Pattern* (*get)(Pattern*);
        const Pattern& field;
        uint8_t even, odd;
    } rows[] = {
        {GetQDGlobalsBlack, qd.black, 0x00, 0x00},      {GetQDGlobalsWhite, qd.white, 0xFF, 0xFF},
        {GetQDGlobalsGray, qd.gray, 0xAA, 0x55},        {GetQDGlobalsDarkGray, qd.dkGray, 0xA2, 0x2A},
        {GetQDGlobalsLightGray, qd.ltGray, 0xDD, 0x77},
    };
    for (const auto& row : rows) {
        Pattern copy{};
        EXPECT_EQ(row.get(&copy), &copy);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(row.field.pat[i], i % 2 == 0 ? row.even : row.odd) << int(row.even) << " row " << i;
            EXPECT_EQ(copy.pat[i], row.field.pat[i]);
        }
    }
}

TEST_F(PortsTest, BasicPortDefaults) {
    // A value of its own shows that the port takes its row bytes from the screen's bitmap. With
    // both top bits clear it also keeps the port a basic one.
    qd.screenBits.rowBytes = 64;
    OpenPort(&first_);
    ASSERT_EQ(QDError(), 0);
    EXPECT_EQ(GetQDGlobalsThePort(), &first_);
    EXPECT_FALSE(elvast::toolbox::IsColourPort(first_));
    EXPECT_EQ(first_.device, 0);
    EXPECT_EQ(first_.portBits.rowBytes, 64);
    EXPECT_EQ(RectText(first_.portRect), "0,0,100,100");
    // The clip starts as the whole 16-bit coordinate range, while the visible region is the port's
    // rectangle.
    EXPECT_EQ(BoxText(first_.clipRgn), "-32768,-32768,32767,32767");
    EXPECT_EQ(BoxText(first_.visRgn), "0,0,100,100");
    EXPECT_EQ(std::memcmp(&first_.bkPat, &qd.white, 8), 0);
    EXPECT_EQ(std::memcmp(&first_.fillPat, &qd.black, 8), 0);
    EXPECT_EQ(std::memcmp(&first_.pnPat, &qd.black, 8), 0);
    Point size{};
    GetPortPenSize(&first_, &size);
    EXPECT_EQ(size.v, 1);
    EXPECT_EQ(size.h, 1);
    // In classic QuickDraw terms pen mode 8 is patCopy and text mode 1 is srcOr.
    EXPECT_EQ(GetPortPenMode(&first_), 8);
    EXPECT_EQ(first_.pnVis, 0);
    EXPECT_EQ(GetPortTextFont(&first_), 0);
    EXPECT_EQ(GetPortTextFace(&first_), 0);
    EXPECT_EQ(GetPortTextMode(&first_), 1);
    EXPECT_EQ(GetPortTextSize(&first_), 0);
    // A basic port answers with the classic colour numbers, 33 for black and 30 for white, where a
    // colour port gives an RGB value.
    EXPECT_EQ(GetPortForeColor(&first_), 33);
    EXPECT_EQ(GetPortBackColor(&first_), 30);
    EXPECT_EQ(first_.notAWindow, 1);
    EXPECT_NE(first_.dc, nullptr);
    EXPECT_EQ(first_.bitmap, nullptr);
    EXPECT_EQ(first_.savedFont, kNoSavedObject);
    EXPECT_EQ(first_.fontReference, nullptr);
    EXPECT_EQ(GetPortBitMapForCopyBits(&first_), &first_.portBits);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, &first_);
}

TEST_F(PortsTest, OpeningWithoutGraphicsObjectsLeavesNothingAndReportsOnce) {
    // The amount of free memory shows whether a failed opening gave back what it had already
    // allocated.
    const int32_t before = FreeMem();
    // Each creation is tried twice (once after a purge), so the regions and then the dc fail in turn.
    for (uint32_t failures : {2u, 4u, 6u}) {
        GrafPort port{};
        gdi::FailNextCreationsForTesting(failures);
        OpenPort(&port);
        gdi::FailNextCreationsForTesting(0);
        // -108 is the memory-full error. QDError clears it on reading, so the second call gives 0.
        EXPECT_EQ(QDError(), -108) << failures;
        EXPECT_EQ(QDError(), 0);
        EXPECT_EQ(port.dc, nullptr);
        EXPECT_EQ(GetQDGlobalsThePort(), nullptr);
        EXPECT_EQ(FreeMem(), before) << failures;
        // Closing a port that failed to open must also work.
        ClosePort(&port);
    }
}

TEST_F(PortsTest, SetOriginMovesTheRectangleRegionsAndDcOrigin) {
    OpenPort(&first_);
    // The arguments are horizontal, then vertical. The 100 by 100 rectangle keeps its size and now
    // starts at top 20, left 10.
    SetOrigin(10, 20);
    EXPECT_EQ(RectText(first_.portRect), "20,10,120,110");
    EXPECT_EQ(BoxText(first_.visRgn), "20,10,120,110");
    // The open clip would go beyond reach, so it stays.
    EXPECT_EQ(BoxText(first_.clipRgn), "-32768,-32768,32767,32767");
    const gdi::Point origin = WindowOrigin(first_.dc);
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 20);
    // With the window origin at (10, 20) that local point falls on device pixel (0, 0).
    gdi::Point local{10, 20};
    ASSERT_TRUE(gdi::LPtoDP(first_.dc, &local, 1));
    EXPECT_EQ(local.x, 0);
    EXPECT_EQ(local.y, 0);

    // Width, then height, from the unchanged top left corner: right is 10 + 30 = 40 and bottom 20
    // + 40 = 60.
    PortSize(30, 40);
    EXPECT_EQ(RectText(first_.portRect), "20,10,60,40");
    // Setting the origin the port already has leaves the new size alone.
    SetOrigin(10, 20);
    EXPECT_EQ(RectText(first_.portRect), "20,10,60,40");
}

TEST_F(PortsTest, TheCurrentPortAgainMakesNoDcCall) {
    _SetPort(nullptr); // no default port before graphics start-up
    EXPECT_EQ(GetQDGlobalsThePort(), nullptr);
    OpenPort(&first_);
    SetOrigin(10, 20);
    // The dc's origin is zeroed behind the port's back as a marker. Were the port bound again, it
    // would return to 10.
    ASSERT_TRUE(gdi::SetWindowOrgEx(first_.dc, 0, 0, nullptr));
    _SetPort(&first_);
    EXPECT_EQ(WindowOrigin(first_.dc).x, 0) << "rebound";

    // Opening makes the second port current, so going back to the first is a real change and sets
    // the dc's origin again.
    OpenPort(&second_);
    EXPECT_EQ(GetQDGlobalsThePort(), &second_);
    _SetPort(&first_);
    EXPECT_EQ(WindowOrigin(first_.dc).x, 10);
    EXPECT_EQ(WindowOrigin(first_.dc).y, 20);
    // Becoming current again makes the port rectangle the visible region.
    RgnHandle scratch = NewRgn();
    _SetRectRgn(scratch, 0, 0, 5, 5);
    SetPortVisibleRegion(&first_, scratch);
    EXPECT_EQ(BoxText(GetPortVisibleRegion(&first_, scratch)), "0,0,5,5");
    // The detour over the other port is needed, because setting the current port again would
    // change nothing.
    _SetPort(&second_);
    _SetPort(&first_);
    EXPECT_EQ(BoxText(first_.visRgn), "20,10,120,110");
    DisposeRgn(scratch);
}

TEST_F(PortsTest, ClipGoesToTheDcInDeviceUnitsUnlessBeyondReach) {
    OpenPort(&first_);
    // The open clip reaches beyond 32760, so it is selected unmoved.
    EXPECT_EQ(DcClip(first_.dc), "-32768,-32768,32767,32767");
    SetOrigin(10, 20);
    const Rect local{25, 15, 45, 65}; // top, left, bottom, right
    ClipRect(&local);
    EXPECT_EQ(QDError(), 0);
    // Device units are local ones less the origin (10, 20): left 15 - 10 = 5, top 25 - 20 = 5,
    // right 65 - 10 = 55, bottom 45 - 20 = 25.
    EXPECT_EQ(DcClip(first_.dc), "5,5,55,25");
    RgnHandle copy = NewRgn();
    GetClip(copy);
    // The port keeps its clip in local coordinates; the move applies to the dc's copy.
    EXPECT_EQ(BoxText(copy), "25,15,45,65");

    // Moved, this one would reach 32770: it stays unmoved, and as nothing of it meets the dc's
    // bitmap, clipping is removed.
    SetOrigin(-10, 0);
    _SetRectRgn(copy, 32750, 0, 32760, 10);
    SetClip(copy);
    EXPECT_EQ(DcClip(first_.dc), "none");
    // Within reach again.
    _SetRectRgn(copy, 32700, 0, 32750, 10);
    SetClip(copy);
    // An origin of -10 moves the region right by 10, to 32710 and 32760. The right edge lands
    // exactly on the limit, which is still within reach.
    EXPECT_EQ(DcClip(first_.dc), "32710,0,32760,10");
    DisposeRgn(copy);
}

TEST_F(PortsTest, AccessorsWriteOnlyTheirFields) {
    OpenPort(&first_);
    // A Point holds v before h, so this pen is 3 high and 4 wide.
    SetPortPenSize(&first_, Point{3, 4});
    SetPortPenMode(&first_, 10);
    // The address of a local is enough here, since the pointer is merely stored and read back.
    int procs = 0;
    SetPortGrafProcs(&first_, &procs);
    Point size{};
    GetPortPenSize(&first_, &size);
    EXPECT_EQ(size.v, 3);
    EXPECT_EQ(size.h, 4);
    EXPECT_EQ(GetPortPenMode(&first_), 10);
    EXPECT_EQ(GetPortGrafProcs(&first_), &procs);
    const Rect bounds{5, 6, 7, 8};
    SetPortBounds(&first_, &bounds);
    Rect read{};
    EXPECT_EQ(RectText(*GetPortBounds(&first_, &read)), "5,6,7,8");
    first_.portBits.rowBytes = int16_t(0xC000);
    EXPECT_TRUE(elvast::toolbox::IsColourPort(first_));
    // A colour port needs both top bits; 0x8000 alone is not enough. Ending on this value also
    // means that TearDown closes the port as a basic one, the way it was opened.
    first_.portBits.rowBytes = int16_t(0x8000);
    EXPECT_FALSE(elvast::toolbox::IsColourPort(first_));
}

} // namespace

namespace {

TEST_F(PortsTest, GraphicsSettingsAndTheMinimalCreationCounter) {
    // As with the display settings, reading writes the defaults back, which the next lines look
    // up.
    elvast::toolbox::ReadGraphicsSettings();
    EXPECT_EQ(PrefsValue("UseSafeXorMode"), "0");
    EXPECT_EQ(PrefsValue("MinimalGdiItemCreation"), "1");
    EXPECT_EQ(PrefsValue("PurgeBytesForExhaustedGDIObjects"), "4000000");
    EXPECT_FALSE(elvast::toolbox::UseSafeXorMode());
    // The setting merely allows the mode, which becomes active with the first Begin.
    EXPECT_FALSE(elvast::toolbox::MinimalCreationActive());
    EXPECT_EQ(EMUL_BeginGdiMinimalisticWindowCreationMode(), 1);
    // Begin and End are counted. After two Begins one End leaves the mode active, and the second
    // ends it.
    EXPECT_EQ(EMUL_BeginGdiMinimalisticWindowCreationMode(), 1);
    EXPECT_TRUE(elvast::toolbox::MinimalCreationActive());
    EXPECT_EQ(EMUL_EndGdiMinimalisticWindowCreationMode(), 1);
    EXPECT_TRUE(elvast::toolbox::MinimalCreationActive());
    EXPECT_EQ(EMUL_EndGdiMinimalisticWindowCreationMode(), 1);
    EXPECT_FALSE(elvast::toolbox::MinimalCreationActive());

    // With the setting off the counter does not move.
    WritePrefs({{"MinimalGdiItemCreation", "0"}, {"UseSafeXorMode", "1"}});
    elvast::toolbox::ReadGraphicsSettings();
    EXPECT_TRUE(elvast::toolbox::UseSafeXorMode());
    EXPECT_EQ(EMUL_BeginGdiMinimalisticWindowCreationMode(), 0);
    EXPECT_FALSE(elvast::toolbox::MinimalCreationActive());
    WritePrefs({{"MinimalGdiItemCreation", "1"}});
    elvast::toolbox::ReadGraphicsSettings();
    // With the setting on again the mode is still inactive, so the refused Begin was not counted.
    // Had it been, the mode would show as active here.
    EXPECT_FALSE(elvast::toolbox::MinimalCreationActive());
    WritePrefs({});
    elvast::toolbox::ReadGraphicsSettings(); // the defaults again for the other tests
}

TEST(PortFixedResultsTest, NeverBufferedAndOneDevice) {
    GrafPort port{};
    EXPECT_EQ(QDIsPortBuffered(&port), 0);
    EXPECT_EQ(QDIsPortBufferDirty(&port), 0);
    EXPECT_EQ(GetNextDevice(nullptr), nullptr);
    // These calls have no result to compare; the test checks that they return.
    QDFlushPortBuffer(&port, nullptr);
    EMUL_BeginQuietMinGdiAsserts();
    EMUL_EndQuietMinGdiAsserts();
}

} // namespace

namespace {

using GraphicsStartTest = toolboxtest::GraphicsTest;

// The arrow of qd comes out whole: its first bytes are the system arrow cursor's handle.
TEST_F(GraphicsStartTest, TheArrowCursorIsCopiedOut) {
    Cursor arrow;
    // The fill would show up in the comparison if some bytes of the cursor were not copied.
    std::memset(&arrow, 0x5A, sizeof arrow);
    EXPECT_EQ(GetQDGlobalsArrow(&arrow), &arrow);
    EXPECT_EQ(std::memcmp(&arrow, qd.arrow, sizeof arrow), 0);
    win32::HCursor handle = nullptr;
    std::memcpy(&handle, &arrow, sizeof handle);
    EXPECT_EQ(handle, win32::LoadCursorA(nullptr, win32::kIdcArrow));
    // A null destination comes back as null.
    EXPECT_EQ(GetQDGlobalsArrow(nullptr), nullptr);
}

// The window-manager port covers the screen over the desktop window, with its local (0, 0) at the
// main window's client origin on the screen, wherever that window has moved.
TEST_F(GraphicsStartTest, TheWindowManagerPortsOriginFollowsTheMainWindow) {
    win32::WndClassA windowClass;
    windowClass.windowProc = win32::DefWindowProcA;
    windowClass.className = "WMgrPortTestMainWindow";
    win32::RegisterClassA(&windowClass);
    // The window-manager port reads this global, so the test swaps in its own window and puts the
    // former value back at the end.
    const win32::Hwnd saved = hWndMain;
    hWndMain = win32::CreateWindowExA(0, "WMgrPortTestMainWindow", nullptr, 0, 40, 25, 300, 200, 0, 0,
                                      nullptr, nullptr);
    ASSERT_NE(hWndMain, 0u);
    GrafPtr port = GetWMgrPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(GetWMgrPort(), port); // the library's one port
    EXPECT_EQ((*port->colour.portPixMap)->window, win32::GetDesktopWindow());
    win32::Point origin{0, 0};
    ASSERT_TRUE(win32::ClientToScreen(hWndMain, &origin));
    // Local 0 lies at the client origin, so the screen's left edge has the negative of that
    // origin. A client origin of (40, 25) on the screen would give left -40 and top -25.
    EXPECT_EQ(port->portRect.left, -origin.x);
    EXPECT_EQ(port->portRect.top, -origin.y);
    const int32_t width = port->portRect.right - port->portRect.left;
    win32::SetWindowPos(hWndMain, 0, 70, 90, 0, 0, win32::kSwpNoSize | win32::kSwpNoZOrder);
    // The port's rectangle is brought up to date by this call. The pointer stays the same, so the
    // result is not needed.
    GetWMgrPort();
    win32::Point moved{0, 0};
    ASSERT_TRUE(win32::ClientToScreen(hWndMain, &moved));
    // Makes sure the window really moved, as otherwise the checks below would pass with the old
    // rectangle.
    EXPECT_NE(moved.x, origin.x);
    EXPECT_EQ(port->portRect.left, -moved.x);
    EXPECT_EQ(port->portRect.top, -moved.y);
    EXPECT_EQ(port->portRect.right - port->portRect.left, width); // moved, not resized
    win32::DestroyWindow(hWndMain);
    hWndMain = saved;
}

TEST_F(PortsTest, GlobalModesSetTheScreenBoundsAndTheGrayRegion) {
    // Two monitors, the second to the left of the first and therefore at negative coordinates. The
    // first has a work area 40 pixels shorter than its full height.
    win32::SetMonitorsForTesting(
        {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{-800, 0, 0, 600}, {-800, 0, 0, 600}}});
    win32::WndClassA windowClass;
    windowClass.windowProc = win32::DefWindowProcA;
    windowClass.className = "PortsTestMainWindow";
    win32::RegisterClassA(&windowClass);
    const win32::Hwnd saved = hWndMain;
    hWndMain = win32::CreateWindowExA(0, "PortsTestMainWindow", nullptr, 0, 10, 10, 300, 200, 0, 0, nullptr,
                                      nullptr);
    ASSERT_NE(hWndMain, 0u);

    EXPECT_EQ(GetGlobalMode(), 0);
    UpdateGlobalMode();
    // In mode 0 the screen is the main window's client area, 300 wide and 200 high. The gray
    // region leaves out the 20 pixels of the menu bar at its top.
    EXPECT_EQ(RectText(qd.screenBits.bounds), "0,0,200,300");
    EXPECT_EQ(GetMBarHeight(), 20);
    RgnHandle gray = GetGrayRgn();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(BoxText(gray), "20,0,200,300");
    EXPECT_EQ(GetGrayRgn(), gray); // the library's one region

    SetGlobalMode(1);
    EXPECT_EQ(GetGlobalMode(), 1);
    // Mode 1 takes the union of both monitors: left -800, right 1280, and bottom 1024, the full
    // height and not the work area's 984. The gray region has no strip taken off for the menu bar
    // here.
    EXPECT_EQ(RectText(qd.screenBits.bounds), "0,-800,1024,1280");
    EXPECT_EQ(BoxText(GetGrayRgn()), "0,-800,1024,1280");

    // The same mode again does not recompute.
    qd.screenBits.bounds = Rect{};
    // The bounds were emptied by hand, so their staying empty proves that nothing was computed.
    SetGlobalMode(1);
    EXPECT_EQ(RectText(qd.screenBits.bounds), "0,0,0,0");
    // Going back to mode 0 is a change and does recompute. It also leaves the mode as later tests
    // expect to find it.
    SetGlobalMode(0);
    EXPECT_EQ(RectText(qd.screenBits.bounds), "0,0,200,300");

    // The library keeps this region between calls, so it is released through the library and not
    // with DisposeRgn.
    elvast::toolbox::DisposeGrayRegion();
    win32::DestroyWindow(hWndMain);
    hWndMain = saved;
    win32::SetMonitorsForTesting({});
}

} // namespace

namespace {

TEST_F(PortsTest, TheMainDeviceFollowsTheScreen) {
    const int16_t savedDepth = gbits_per_pixel;
    // Set before GetMainDevice is first called here, as the device's map takes its depth from it.
    gbits_per_pixel = 1;
    GDHandle device = GetMainDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetDeviceList(), device);
    EXPECT_EQ(GetGDevice(), device);
    EXPECT_EQ(GetMaxDevice(nullptr), device);
    EXPECT_EQ(GetNextDevice(device), nullptr);
    EXPECT_EQ(RectText((*device)->gdRect), "0,0,100,100");
    const PixMap& map = **(*device)->gdPMap;
    // Just the pixel map flag, with zero row bytes: the map describes the screen's depth but no
    // pixels in memory.
    EXPECT_EQ(uint16_t(map.rowBytes), 0x8000u);
    EXPECT_EQ(map.pixelSize, 1);
    EXPECT_EQ(map.cmpSize, 1);
    EXPECT_EQ(map.pmTable, nullptr);
    // A 1-bit device fails attribute 0; 13 and 15 name the main device.
    EXPECT_EQ(TestDeviceAttribute(device, 0), 0);
    EXPECT_EQ(TestDeviceAttribute(device, 13), 1);
    EXPECT_EQ(TestDeviceAttribute(device, 15), 1);
    EXPECT_EQ(TestDeviceAttribute(device, 14), 0);
    (*(*device)->gdPMap)->pixelSize = 32;
    // The attribute follows the map's present depth, so changing pixelSize by hand is enough.
    EXPECT_EQ(TestDeviceAttribute(device, 0), 1);
    qd.screenBits.bounds = Rect{0, 0, 480, 640};
    // GetMainDevice refreshes the rectangle from the screen bounds when called, so it has to be
    // called again after a change.
    EXPECT_EQ(RectText((*GetMainDevice())->gdRect), "0,0,480,640");
    // The device is kept between calls. Without the release a later test would get this one, with
    // the depth altered above.
    elvast::toolbox::ReleaseMainDeviceForTesting();
    gbits_per_pixel = savedDepth;
}

} // namespace
