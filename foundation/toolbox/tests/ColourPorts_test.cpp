// Tests of colour ports and graphics start-up: the colour port's defaults against the basic port's,
// window dcs held only while current, colours recomputed on a new seed, clips of window ports,
// local and global coordinates in both modes, device pixel maps, InitGraf and its shut-down, and the
// display check's boxes.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using toolboxtest::BoxText;
using toolboxtest::DcClip;
using toolboxtest::RectText;

// Checks how colour ports are opened, bound to windows, clipped and mapped to global coordinates,
// and then how InitGraf and the display check behave. MapOf reaches a port's pixel map through its
// handle without checking for null, so the port must be open. Tests store a window handle in that
// map, and the next real switch by _SetPort fetches the window's dc into it. The fixtures change
// shared globals such as qd, gbits_per_pixel and hWndMain, so SetUp saves or sets them and
// TearDown puts them back.
PixMap& MapOf(GrafPtr port) {
    return **port->colour.portPixMap;
}

// Supplies a main window with a child and owns the ports made through NewPort. Ports that a test
// makes in another way must be disposed by that test.
class ColourPortsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        savedScreen_ = qd.screenBits;
        savedDepth_ = gbits_per_pixel;
        // New pixel maps are expected to take this depth, which is why later tests look for a
        // pixelSize of 32.
        gbits_per_pixel = 32;
        // The main window at (100, 50) on the screen, 400 x 300; a child at (10, 20) inside it.
        hWndMain = win32::CreateWindowExA(0, "static", "main", win32::kWsVisible, 100, 50, 400, 300, 0, 0,
                                          nullptr, nullptr);
        // The position is relative to the main window's client area; with no frame this puts the
        // child at (110, 70) on the screen.
        child_ = win32::CreateWindowExA(0, "static", "child", win32::kWsVisible, 10, 20, 200, 100, hWndMain,
                                        0, nullptr, nullptr);
        ASSERT_NE(hWndMain, 0u);
        ASSERT_NE(child_, 0u);
        elvast::toolbox::ResetColorStateForTesting();
    }
    void TearDown() override {
        // The ports go before the windows, because a current port may still hold a dc of one of
        // them.
        for (GrafPtr port : ports_) DisposePort(port);
        // Most tests never open basic_, so ClosePort has to cope with a port that is still zeroed.
        ClosePort(&basic_);
        SetGlobalMode(0);
        if (qd.thePort != nullptr) ClosePort(qd.thePort);
        win32::DestroyWindow(child_);
        win32::DestroyWindow(hWndMain);
        // The globals must not keep the handles of destroyed windows for the next test.
        hWndMain = 0;
        hWndMDIClient = 0;
        gbits_per_pixel = savedDepth_;
        qd.screenBits = savedScreen_;
        elvast::toolbox::ReleaseMainDeviceForTesting();
        elvast::toolbox::ResetColorStateForTesting();
        ToolboxTest::TearDown();
    }
    GrafPtr NewPort() {
        GrafPtr port = CreateNewPort();
        // An ASSERT cannot be used in a function that returns a value, so callers get the null
        // themselves; it is not added to ports_.
        EXPECT_NE(port, nullptr);
        if (port != nullptr) ports_.push_back(port);
        return port;
    }
    BitMap savedScreen_{};
    int16_t savedDepth_ = 0;
    win32::Hwnd child_ = 0;
    GrafPort basic_{};
    std::vector<GrafPtr> ports_;
};

TEST_F(ColourPortsTest, ColourPortDefaultsDifferFromTheBasicPort) {
    qd.screenBits.bounds = Rect{0, 0, 100, 100};
    GrafPtr port = NewPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(QDError(), 0);
    EXPECT_TRUE(elvast::toolbox::IsColourPort(*port));
    // The cast keeps the comparison unsigned: as a signed 16-bit number 0xC000 would be -16384.
    EXPECT_EQ(uint16_t(port->colour.portVersion), 0xC000u);
    EXPECT_NE(port->colour.grafVars, nullptr);
    EXPECT_EQ(BoxText(port->clipRgn), "-32767,-32767,32767,32767");
    EXPECT_EQ(GetPortTextSize(port), 12);
    EXPECT_EQ(GetPortTextMode(port), 0);
    EXPECT_EQ(GetPortForeColor(port), 0x000000);
    EXPECT_EQ(GetPortBackColor(port), 0xFFFFFF);
    EXPECT_EQ(port->rgbBkColor.red, 0xFFFF);
    EXPECT_EQ(port->fontDirty, 1);
    EXPECT_EQ(port->savedBrush, kNoSavedObject);
    // A port stamped with the current seed counts as up to date, so its colours are not recomputed
    // until the seed moves.
    EXPECT_EQ(port->colourSeed, elvast::toolbox::CurrentColorSeed());
    EXPECT_EQ(port->notAWindow, 0);
    EXPECT_EQ(std::memcmp(&port->pnPat, &qd.black, 8), 0);
    EXPECT_EQ(std::memcmp(&port->bkPat, &qd.white, 8), 0);
    const PixMap& map = MapOf(port);
    EXPECT_EQ(uint16_t(map.rowBytes), 0x8000u);
    EXPECT_EQ(map.pixelSize, 32);
    EXPECT_EQ(map.pixelType, 16);
    EXPECT_EQ(GetPortPixMap(port), port->colour.portPixMap);
    // Without a default port the new port stays current; a basic port's defaults differ.
    EXPECT_EQ(GetQDGlobalsThePort(), port);
    OpenPort(&basic_);
    EXPECT_EQ(BoxText(basic_.clipRgn), "-32768,-32768,32767,32767");
    EXPECT_EQ(GetPortTextSize(&basic_), 0);
    // The basic port holds the colour numbers 33 and 30 here, where the colour port held the
    // packed values 0x000000 and 0xFFFFFF.
    EXPECT_EQ(GetPortForeColor(&basic_), 33);
    EXPECT_EQ(GetPortBackColor(&basic_), 30);
}

TEST_F(ColourPortsTest, OpeningWithoutMemoryLeavesNothing) {
    const int32_t before = FreeMem();
    // Both failure counts must end alike: error -108, no pixel map, and free memory back at its
    // starting value.
    for (uint32_t failures : {2u, 4u}) {
        GrafPort port{};
        gdi::FailNextCreationsForTesting(failures);
        OpenCPort(&port);
        // Ends the forced failures before anything else is created.
        gdi::FailNextCreationsForTesting(0);
        EXPECT_EQ(QDError(), -108) << failures;
        // Reading the error clears it, so the second read gives 0.
        EXPECT_EQ(QDError(), 0);
        EXPECT_EQ(port.colour.portPixMap, nullptr);
        EXPECT_EQ(FreeMem(), before) << failures;
    }
    // In minimal creation mode the shared regions are borrowed and survive the port.
    ASSERT_TRUE(elvast::toolbox::MakeLibraryRegions());
    EMUL_BeginGdiMinimalisticWindowCreationMode();
    // CreateNewPort is called directly, not through NewPort, because both ports have to be gone
    // before the library regions are disposed below.
    GrafPtr first = CreateNewPort();
    GrafPtr second = CreateNewPort();
    EMUL_EndGdiMinimalisticWindowCreationMode();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->clipRgn, second->clipRgn);
    EXPECT_EQ(first->visRgn, second->visRgn);
    RgnHandle shared = first->clipRgn;
    DisposePort(first);
    // The second port still uses this region, so closing the first must not free it.
    EXPECT_NE(*shared, nullptr);
    DisposePort(second);
    elvast::toolbox::DisposeLibraryRegions();
}

TEST_F(ColourPortsTest, WindowDcIsHeldOnlyWhileCurrentAndColoursFollowTheSeed) {
    GrafPtr window = NewPort();
    GrafPtr other = NewPort();
    ASSERT_NE(other, nullptr);
    // The window handle in the pixel map is what makes this a window port. It is stored while the
    // other port is current, so the _SetPort below is a real switch.
    MapOf(window).window = child_;
    win32::ResetDcCallsForTesting();
    _SetPort(window);
    EXPECT_EQ(win32::DcCallsForTesting().gets, 1u);
    gdi::HDC dc = MapOf(window).dc;
    // This check calls GetDC itself, so the counters are reset again before the next step.
    ASSERT_EQ(dc, win32::GetDC(child_));
    EXPECT_EQ(gdi::GetTextColor(dc), 0u);
    EXPECT_EQ(gdi::GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::kOpaque);
    win32::ResetDcCallsForTesting();
    _SetPort(window); // the current port again: no dc call at all
    EXPECT_EQ(win32::DcCallsForTesting().gets, 0u);
    EXPECT_EQ(win32::DcCallsForTesting().releases, 0u);
    _SetPort(other);
    EXPECT_EQ(win32::DcCallsForTesting().releases, 1u);
    // The field is cleared along with the release, so the map never keeps a dc it no longer holds.
    EXPECT_EQ(MapOf(window).dc, nullptr);

    // A changed colour counts only once the global seed moves.
    window->rgbFgColor = RGBColor{0x1200, 0x3400, 0x5600};
    _SetPort(window);
    // The field was written directly and the seed has not moved, so the port still shows its old
    // computed colour, black.
    EXPECT_EQ(GetPortForeColor(window), 0);
    // Selecting the port that is already current does nothing, so the test has to leave it and
    // come back for the new seed to be noticed.
    _SetPort(other);
    // Called for its side effect: it advances the global seed, which no longer matches the port's.
    // The next switch recomputes the colour, and 0x1200, 0x3400, 0x5600 become 0x563412.
    GetCTSeed();
    _SetPort(window);
    EXPECT_EQ(GetPortForeColor(window), 0x563412);
    EXPECT_EQ(gdi::GetTextColor(MapOf(window).dc), 0x563412u);
    _SetPort(other);

    // A window that is gone leaves the port without a dc.
    win32::DestroyWindow(child_);
    // Zeroed so that TearDown does not pass on a handle that is already destroyed.
    child_ = 0;
    _SetPort(window);
    // Binding the port also drops the dead window handle from its map.
    EXPECT_EQ(MapOf(window).window, 0u);
    EXPECT_EQ(MapOf(window).dc, nullptr);
}

TEST_F(ColourPortsTest, WindowClipIsCutToTheVisibleRegionInDeviceUnits) {
    GrafPtr window = NewPort();
    GrafPtr other = NewPort();
    MapOf(window).window = child_;
    window->portRect = Rect{0, 0, 100, 200};
    RectRgn(window->visRgn, &window->portRect); // as the Window Manager gives its windows
    _SetPort(window);
    gdi::HDC dc = MapOf(window).dc;
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(DcClip(dc), "0,0,200,100"); // the visible region: the port rectangle
    // A Rect lists top, left, bottom, right, while DcClip prints left, top, right, bottom. The
    // right edge of 300 is cut to the port's 200, which gives "20,10,200,50".
    Rect clip{10, 20, 50, 300};
    ClipRect(&clip);
    EXPECT_EQ(DcClip(dc), "20,10,200,50");
    // The arguments are horizontal, then vertical, so top becomes 7 and left 5; RectText prints
    // top first. Local coordinates shift, but the same device pixels stay open for drawing.
    SetOrigin(5, 7);
    EXPECT_EQ(RectText(window->portRect), "7,5,107,205");
    EXPECT_EQ(DcClip(dc), "20,10,200,50") << "the clip moves with the origin";
    _SetPort(other);
    _SetPort(window);
    EXPECT_EQ(DcClip(dc), "20,10,200,50") << "and is the same when bound again";

    // The desktop window's clip is its box cut to the MDI client (in desktop coordinates).
    hWndMDIClient = child_;
    GrafPtr desktop = NewPort();
    MapOf(desktop).window = win32::GetDesktopWindow();
    desktop->portRect = Rect{0, 0, 480, 640};
    RectRgn(desktop->visRgn, &desktop->portRect);
    // The desktop port became current when it was made, before its map had a window. Leaving it
    // and selecting it again is what fetches its dc.
    _SetPort(window);
    _SetPort(desktop);
    ASSERT_NE(MapOf(desktop).dc, nullptr);
    // The child stands in for the MDI client: 100 + 10 and 50 + 20 give the corner (110, 70), and
    // its size of 200 x 100 gives 310 and 170.
    EXPECT_EQ(DcClip(MapOf(desktop).dc), "110,70,310,170");
    _SetPort(window);
}

TEST_F(ColourPortsTest, LocalAndGlobalPointsInBothModes) {
    GrafPtr window = NewPort();
    NewPort(); // current now
    MapOf(window).window = child_;
    // The origin is not zero, so a mix-up of local and client coordinates would show in the
    // results.
    window->portRect = Rect{5, 5, 105, 205};
    _SetPort(window);
    // Points list vertical first. In mode 0, {3, 7} gives 3 - 5 + 20 = 18 and 7 - 5 + 10 = 12;
    // mode 1 adds the main window's 50 and 100, giving 68 and 112.
    const struct {
        int16_t mode;
        Point local;
        Point global;
    } rows[] = {
        {0, {3, 7}, {18, 12}},  // client of hWndMain: + child (10, 20) - (5, 5)
        {1, {3, 7}, {68, 112}}, // the screen: + main (100, 50) as well
        {1, {5, 5}, {70, 110}}, // the port's top-left lands on the child's client origin
        {0, {-30, -40}, {-15, -35}},
    };
    for (const auto& row : rows) {
        SetGlobalMode(row.mode);
        Point point = row.local;
        LocalToGlobal(&point);
        EXPECT_EQ(point.h, row.global.h) << row.mode;
        EXPECT_EQ(point.v, row.global.v) << row.mode;
        // The way back must restore the point exactly, negative coordinates included.
        GlobalToLocal(&point);
        EXPECT_EQ(point.h, row.local.h) << row.mode;
        EXPECT_EQ(point.v, row.local.v) << row.mode;
    }
    // Already at that global position: the rectangle stays; elsewhere it moves, its size kept.
    SetGlobalMode(0);
    MovePortTo(10, 20);
    EXPECT_EQ(RectText(window->portRect), "5,5,105,205");
    // The horizontal target is 10 further right than the port's present position, so left and
    // right grow by 10 while top and bottom stay.
    MovePortTo(20, 20);
    EXPECT_EQ(RectText(window->portRect), "5,15,105,215");

    // Ports not bound to a window never move points.
    GrafPtr offscreen = NewPort();
    _SetPort(offscreen);
    Point point{3, 7};
    LocalToGlobal(&point);
    EXPECT_EQ(point.v, 3);
    EXPECT_EQ(point.h, 7);
    _SetPort(window);
}

TEST_F(ColourPortsTest, DevicePixelMapIsCopiedOnceIntoTheNextColourPort) {
    GDHandle device = GetMainDevice();
    ASSERT_NE(device, nullptr);
    (*(*device)->gdPMap)->pixelSize = 8;
    (*(*device)->gdPMap)->hRes = 72 << 16;
    // The device's map now waits for the next colour port. The first port takes its depth of 8 and
    // its resolution; the second gets the defaults again, 32 and 0.
    SetGDevice(device);
    GrafPtr first = NewPort();
    GrafPtr second = NewPort();
    EXPECT_EQ(MapOf(first).pixelSize, 8);
    EXPECT_EQ(MapOf(first).hRes, 72 << 16);
    EXPECT_EQ(MapOf(second).pixelSize, 32);
    EXPECT_EQ(MapOf(second).hRes, 0);
    // Offers the device's map once more without selecting the device again.
    UseGDevPMap(device);
    EXPECT_EQ(MapOf(NewPort()).pixelSize, 8);
}

// For tests that start graphics or alter the reported display. Graphics is shut down before the
// base TearDown, because the default port is bound to hWndMain, which the base destroys. The
// display test never calls InitGraf, so EMUL_ShutdownGraf must also work without it.
class GraphicsStartupTest : public ColourPortsTest {
protected:
    void TearDown() override {
        EMUL_ShutdownGraf();
        gdi::SetScreenDepthForTesting(0);
        gdi::SetRasterCapsForTesting(gdi::kAllRasterCaps);
        win32::ResetMessageBoxes();
        ColourPortsTest::TearDown();
    }
};

TEST_F(GraphicsStartupTest, InitGrafMakesTheDefaultPortAndWritesItsSettingsBack) {
    // A 16-bit screen is expected to be drawn at 32 bits, while depths 8 and 32 are kept.
    // gbits_per_plane still reports the screen's own depth.
    const struct {
        int32_t screen;
        int16_t depth;
    } depths[] = {{16, 32}, {8, 8}, {32, 32}};
    for (const auto& row : depths) {
        gdi::SetScreenDepthForTesting(row.screen);
        InitGraf(nullptr);
        EXPECT_EQ(gbits_per_pixel, row.depth) << row.screen;
        EXPECT_EQ(gbits_per_plane, row.screen);
        EXPECT_EQ(gscreen_planes, 1);
        // Shut down within the loop, so each depth goes through a fresh start.
        EMUL_ShutdownGraf();
        EXPECT_EQ(elvast::toolbox::DefaultPort(), nullptr);
    }
    InitGraf(nullptr);
    EXPECT_EQ(PrefsValue("UseSafeXorMode"), "0");
    EXPECT_EQ(PrefsValue("MinimalGdiItemCreation"), "1");
    EXPECT_EQ(PrefsValue("PurgeBytesForExhaustedGDIObjects"), "4000000");
    EXPECT_EQ(PrefsValue("UseDirectDraw"), "1");
    EXPECT_EQ(GetGlobalMode(), 0) << "the mode in force comes back";
    GrafPtr defaultPort = elvast::toolbox::DefaultPort();
    ASSERT_NE(defaultPort, nullptr);
    EXPECT_EQ(GetQDGlobalsThePort(), defaultPort);
    EXPECT_EQ(RectText(defaultPort->portRect), "0,0,100,100");
    EXPECT_EQ(MapOf(defaultPort).window, hWndMain);
    EXPECT_NE(MapOf(defaultPort).dc, nullptr);
    // The first bytes of qd.arrow are read as a pointer, which InitGraf must have filled in.
    EXPECT_NE(*reinterpret_cast<const void* const*>(qd.arrow), nullptr);
    EXPECT_EQ(qd.gray.pat[0], 0xAA);
    // A colour port opened now leaves the default port current; null selects it again.
    GrafPtr port = NewPort();
    EXPECT_EQ(GetQDGlobalsThePort(), defaultPort);
    _SetPort(port);
    // The other port is current at this point, so null has to cause a real switch back to the
    // default port.
    _SetPort(nullptr);
    EXPECT_EQ(GetQDGlobalsThePort(), defaultPort);
    EXPECT_NE(MapOf(defaultPort).dc, nullptr) << "the default port keeps its own dc";
    // Disposed while the default port still exists. The list is then emptied, as TearDown would
    // otherwise dispose the same port again after the shut-down.
    DisposePort(port);
    ports_.clear();
}

TEST_F(GraphicsStartupTest, DisplayCheckNamesWhatIsMissing) {
    // An answer of 0 means that none is queued, a null caption that no box may appear, and a null
    // text that the wording is not compared. At 8 bits the user is asked and the answer decides;
    // at 4 bits the full check refuses without asking.
    const struct {
        uint32_t caps;
        int32_t depth;
        bool quick;
        int32_t answer;
        Boolean accepted;
        const char* caption;
        const char* text;
    } rows[] = {
        {gdi::kAllRasterCaps, 32, false, 0, 1, nullptr, nullptr},
        {gdi::kAllRasterCaps & ~gdi::kRcBitBlt, 32, true, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support RC_BITBLT as required by Tondrel.  \n\nShutting down."},
        {gdi::kAllRasterCaps & ~gdi::kRcDiBitmap, 32, true, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support RC_DI_BITMAP as required by Tondrel.  \n\nShutting down."},
        {gdi::kAllRasterCaps & ~gdi::kRcDibToDev, 32, false, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support DIBTODEV as required by Tondrel.  \n\nShutting down."},
        {gdi::kAllRasterCaps & ~gdi::kRcBitmap64, 32, false, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support BITMAP > 64K as required by Tondrel.  \n\nShutting down."},
        // The quick check asks nothing about stretching or depth.
        {gdi::kAllRasterCaps & ~gdi::kRcStretchBlt, 4, true, 0, 1, nullptr, nullptr},
        {gdi::kAllRasterCaps & ~gdi::kRcStretchBlt, 32, false, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support STRETCHBLT as required by Tondrel.  \n\nShutting down."},
        {gdi::kAllRasterCaps & ~gdi::kRcStretchDib, 32, false, 0, 0, "Tondrel Fatal Error",
         "Display driver does not support STRETCHDIB as required by Tondrel.  \n\nShutting down."},
        {gdi::kAllRasterCaps, 8, false, win32::kIdYes, 1, "Tondrel Warning",
         "Tondrel requires your display be reconfigured to support more than 256-colors.\nIf you proceed "
         "screen "
         "colors may appear incorrect.\n\nDo you wish to continue?"},
        {gdi::kAllRasterCaps, 8, false, win32::kIdNo, 0, "Tondrel Warning", nullptr},
        {gdi::kAllRasterCaps, 4, false, 0, 0, "Tondrel Fatal Error",
         "Tondrel requires your display be reconfigured to support more than 256-colors."},
    };
    for (const auto& row : rows) {
        // Clears the boxes of the previous row, so the count below belongs to this row alone.
        win32::ResetMessageBoxes();
        gdi::SetRasterCapsForTesting(row.caps);
        gdi::SetScreenDepthForTesting(row.depth);
        // The answer has to be waiting before the check runs, because the box is shown and
        // answered within that call.
        if (row.answer != 0) win32::QueueMessageBoxAnswer(row.answer);
        EXPECT_EQ(EMUL_VerifyDisplayCapabilities(row.quick), row.accepted) << row.caps << " " << row.depth;
        const auto boxes = win32::MessageBoxCalls();
        if (row.caption == nullptr) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << row.caps << " " << row.depth;
        EXPECT_EQ(boxes[0].caption, row.caption);
        if (row.text != nullptr) {
            EXPECT_EQ(boxes[0].text, row.text);
        }
        EXPECT_NE(boxes[0].style & win32::kMbSystemModal, 0u);
        // The low four bits of a message box style select its buttons: Yes and No where the row
        // has an answer, otherwise a lone OK.
        EXPECT_EQ(boxes[0].style & 0xF, row.answer != 0 ? win32::kMbYesNo : win32::kMbOk);
    }
}

} // namespace
