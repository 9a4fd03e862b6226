// Graphics start-up and shut-down of the emulated QuickDraw, and the check of the display's abilities.
#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/Cursors.h"
#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PixelBuffers.h"
#include "foundation/toolbox/PortColours.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/ScrapManager.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/gdi/Palettes.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"

#include <cstdio>
#include <cstring>

// Builds the drawing state that the emulation shares, hands it out and tears it down. InitGraf
// measures the display, then makes the default port, the pattern bitmap, the window manager port
// and the scratch dc, each only if it does not exist yet; the accessors give null until then.
// EMUL_ShutdownGraf releases them and clears the pointers, so a later InitGraf can build them
// anew. EMUL_VerifyDisplayCapabilities uses none of this state and reports to the user through
// message boxes.
int16_t gbits_per_plane = 32;
int16_t gscreen_planes = 1;

namespace {

constexpr Rect kDefaultPortRect{0, 0, 100, 100};

// What start-up made and shut-down releases.
GrafPtr g_windowManagerPort = nullptr;
gdi::HDC g_scratchDc = nullptr;
gdi::HBITMAP g_patternBitmap = nullptr; // 8 x 8, one bit deep: the bits of every pattern brush

// Planes and bits per plane of a 16 x 16 bitmap compatible with the display: 1 and 32 when it
// cannot be made.
void ReadScreenDepth() {
    // The fallback is set first, so a failure at any later step leaves 1 plane of 32 bits instead
    // of values from an earlier call.
    gscreen_planes = 1;
    gbits_per_plane = 32;
    gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    gdi::HBITMAP probe = display != nullptr ? gdi::CreateCompatibleBitmap(display, 16, 16) : nullptr;
    gdi::BitmapDescription description;
    if (probe != nullptr && gdi::GetObjectA(probe, sizeof description, &description) != 0) {
        gscreen_planes = int16_t(description.planes);
        gbits_per_plane = int16_t(description.bitsPixel);
    }
    if (probe != nullptr) gdi::DeleteObject(probe);
    if (display != nullptr) gdi::DeleteDC(display);
    const int32_t depth = int32_t(gscreen_planes) * gbits_per_plane;
    // Depths of 16 and more all count as 32: one plane of 24 bits gives 32, while one plane of 8
    // bits stays 8 and four planes of 1 bit give 4.
    gbits_per_pixel = int16_t(depth >= 16 ? 32 : depth);
}

// The default port: a colour port bound to hWndMain that draws into a memory dc of its own
// (compatible with the desktop's), so that it keeps its dc while other ports are current.
GrafPtr MakeDefaultPort() {
    GrafPtr port = CreateNewPort();
    if (port == nullptr) return nullptr;
    port->portRect = kDefaultPortRect;
    PixMap& map = **port->colour.portPixMap;
    const win32::Hwnd desktop = win32::GetDesktopWindow();
    gdi::HDC desktopDc = win32::GetWindowDC(desktop);
    map.dc = EMUL_CreateCompatibleDC(desktopDc);
    // The desktop's dc is borrowed and served only as the model; the memory dc made from it lives
    // on without it.
    if (desktopDc != nullptr) win32::ReleaseDC(desktop, desktopDc);
    // Marks the dc as the pixel map's own: DetachWindow then does not pass it to ReleaseDC, which
    // is meant for dcs taken from a window.
    map.ownsDC = 1;
    map.window = hWndMain;
    elvast::toolbox::BindAgain(port);
    return port;
}

// Forgets the window a library port is bound to (giving back a dc it holds), so that disposing the
// port leaves the window alone.
void DetachWindow(GrafPtr port) {
    if (port == nullptr || port->colour.portPixMap == nullptr) return;
    PixMap& map = **port->colour.portPixMap;
    // Only a borrowed dc is given back here. An owned one stays in the map and goes when the port
    // is disposed.
    if (map.dc != nullptr && !map.ownsDC) {
        win32::ReleaseDC(map.window, map.dc);
        map.dc = nullptr;
    }
    map.window = 0;
}

void ShowFatalDisplayError(const char* text) {
    win32::MessageBoxA(0, text, "Tondrel Fatal Error",
                       win32::kMbSystemModal | win32::kMbIconStop | win32::kMbOk);
}

constexpr const char* kFewColoursText =
    "Tondrel requires your display be reconfigured to support more than 256-colors.";

} // namespace

gdi::HBITMAP elvast::toolbox::PatternBitmap() {
    return g_patternBitmap;
}

void InitGraf(void*) {
    elvast::toolbox::SetCursorForgetHook(elvast::toolbox::ForgetCursor);
    elvast::toolbox::RegisterScrapFormat();
    ReadScreenDepth();
    elvast::toolbox::ResetDefaultPortColours();
    elvast::toolbox::MakeLibraryRegions();
    if (elvast::toolbox::DefaultPort() == nullptr) elvast::toolbox::SetDefaultPort(MakeDefaultPort());
    elvast::toolbox::ReadGraphicsSettings();
    // Null bits leave the bitmap's contents undefined, so a pattern has to be written into it
    // before a brush is made from it.
    if (g_patternBitmap == nullptr) g_patternBitmap = EMUL_CreateBitmap(8, 8, 1, 1, nullptr);
    // In these patterns a set bit stands for white: black has no bits set and white all 64. Dark
    // gray has 24 set, gray 32 and light gray 48.
    qd.black = Pattern{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
    qd.white = Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    qd.gray = Pattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    qd.dkGray = Pattern{{0xA2, 0x2A, 0xA2, 0x2A, 0xA2, 0x2A, 0xA2, 0x2A}};
    qd.ltGray = Pattern{{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}};
    GetMainDevice();
    elvast::toolbox::StartDisplayPalette();
    // The window manager port and the scratch dc are made under global mode 1; the caller's mode
    // is put back afterwards, so no early return may be added in between.
    const int16_t mode = GetGlobalMode();
    SetGlobalMode(1);
    if (g_windowManagerPort == nullptr) {
        g_windowManagerPort = CreateNewPort();
        if (g_windowManagerPort != nullptr) {
            g_windowManagerPort->portRect = qd.screenBits.bounds;
            (*g_windowManagerPort->colour.portPixMap)->window = win32::GetDesktopWindow();
        }
    }
    const win32::HCursor arrow = win32::LoadCursorA(nullptr, win32::kIdcArrow);
    // Stores the bytes of the cursor handle itself, not a cursor image. The handle names a shared
    // system cursor, which must not be destroyed.
    std::memcpy(qd.arrow, &arrow, sizeof arrow);
    if (g_scratchDc == nullptr) {
        GrafPtr port = elvast::toolbox::DefaultPort();
        gdi::HDC defaultDc = port != nullptr ? (*port->colour.portPixMap)->dc : nullptr;
        // Without a default port, or with one that has no dc, a display dc is made instead.
        // Shut-down ends either kind with DeleteDC.
        g_scratchDc = defaultDc != nullptr
                          ? EMUL_CreateCompatibleDC(defaultDc)
                          : elvast::toolbox::CreateDCRetrying("DISPLAY", "ScratchDC", nullptr, nullptr);
    }
    SetGlobalMode(mode);
    elvast::toolbox::ReadDisplaySettings();
}

// Sets the port's origin again on each call, since the main window may have moved. A client area
// at screen position (200, 150) gives the origin (-200, -150), which is the screen's corner in the
// window's coordinates. If the position cannot be read, the origin is (0, 0).
GrafPtr GetWMgrPort() {
    if (g_windowManagerPort == nullptr) return nullptr;
    win32::Point origin{0, 0};
    if (!win32::ClientToScreen(hWndMain, &origin)) origin = win32::Point{0, 0};
    elvast::toolbox::SetPortOrigin(*g_windowManagerPort, int16_t(-origin.x), int16_t(-origin.y));
    return g_windowManagerPort;
}

gdi::HDC elvast::toolbox::ScratchDc() {
    return g_scratchDc;
}

void EMUL_ShutdownGraf() {
    GrafPtr port = elvast::toolbox::DefaultPort();
    // The default port is withdrawn before it is disposed, so code running during the disposal
    // cannot fetch it through DefaultPort.
    elvast::toolbox::SetDefaultPort(nullptr);
    DetachWindow(port);
    DisposePort(port); // its dc goes with its pixel map
    EMUL_ClearIndexedFileNameCache();
    // The window manager port names the desktop window, so it has to be detached before it is
    // disposed.
    DetachWindow(g_windowManagerPort);
    DisposePort(g_windowManagerPort);
    g_windowManagerPort = nullptr;
    if (g_scratchDc != nullptr) gdi::DeleteDC(g_scratchDc);
    g_scratchDc = nullptr;
    if (g_patternBitmap != nullptr) gdi::DeleteObject(g_patternBitmap);
    g_patternBitmap = nullptr;
    elvast::toolbox::DisposeLibraryRegions();
    elvast::toolbox::DisposeGrayRegion();
    elvast::toolbox::DisposeBevelColours();
    elvast::toolbox::DisposeStandardTables();
    elvast::toolbox::ResetCopySource();
    elvast::toolbox::DisposeTextWorld();
    elvast::toolbox::ShutdownCursors();
}

// Returns 1 when the program may go on. A quick check ends after the first four raster abilities
// and skips stretching and colour depth, but a missing ability still brings up the fatal message.
Boolean EMUL_VerifyDisplayCapabilities(Boolean quick) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // Without a dc the abilities count as 0, so the check fails through the ordinary path below.
    const uint32_t caps = dc != nullptr ? uint32_t(gdi::GetDeviceCaps(dc, gdi::kRasterCaps)) : 0;
    const int32_t depth = dc != nullptr ? gdi::GetDeviceCaps(dc, gdi::kBitsPixel) : 0;
    if (dc != nullptr) gdi::DeleteDC(dc);
    const char* missing = nullptr;
    // Each failed test overwrites the one before, so the message names the last missing ability:
    // lacking both RC_BITBLT and DIBTODEV reports DIBTODEV.
    if ((caps & gdi::kRcBitBlt) == 0) missing = "RC_BITBLT";
    if ((caps & gdi::kRcDiBitmap) == 0) missing = "RC_DI_BITMAP";
    if ((caps & gdi::kRcDibToDev) == 0) missing = "DIBTODEV";
    if ((caps & gdi::kRcBitmap64) == 0) missing = "BITMAP > 64K";
    if (missing == nullptr && quick) return 1;
    if (missing == nullptr) {
        if ((caps & gdi::kRcStretchBlt) == 0) missing = "STRETCHBLT";
        if ((caps & gdi::kRcStretchDib) == 0) missing = "STRETCHDIB";
    }
    if (missing != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Display driver does not support %s as required by Tondrel.  \n\nShutting down.",
                      missing);
        ShowFatalDisplayError(text);
        return 0;
    }
    // More than 8 bits pass silently, exactly 8 leave the choice to the user, and fewer end in the
    // fatal message.
    if (depth > 8) return 1;
    if (depth == 8) {
        const int32_t answer = win32::MessageBoxA(
            0,
            "Tondrel requires your display be reconfigured to support more than 256-colors.\nIf you proceed "
            "screen colors may appear incorrect.\n\nDo you wish to continue?",
            "Tondrel Warning", win32::kMbSystemModal | win32::kMbIconExclamation | win32::kMbYesNo);
        // Anything but Yes counts as a refusal, including the 0 that MessageBoxA returns when it
        // fails.
        return answer == win32::kIdYes;
    }
    ShowFatalDisplayError(kFewColoursText);
    return 0;
}
