// Screens of the user-interface stand-in: system metrics, the work area, and the multi-monitor calls
// over a list of monitors that tests set (one 1920 x 1080 monitor with a 40-pixel task bar at the
// bottom by default). The seven multi-monitor entries are also found by name in the in-process
// module "USER32", so that code that looks them up can be tested with some of them hidden
// (win32::SetProcLookupFailureForTesting).
#pragma once

#include <cstdint>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// A monitor handle; 0 is none. The monitors of the list are 0x10001, 0x10002, ... in list order.
using HMonitor = uintptr_t;

// Metric indexes in use.
inline constexpr int32_t kSmCxScreen = 0;
inline constexpr int32_t kSmCyScreen = 1;
inline constexpr int32_t kSmSwapButton = 23; // 1 while the buttons are swapped (SwapMouseButton)
inline constexpr int32_t kSmCyCaption = 4;   // kCaptionHeight
inline constexpr int32_t kSmCxDlgFrame = 7;  // kDlgFrameWidth
inline constexpr int32_t kSmCyDlgFrame = 8;  // kDlgFrameWidth
inline constexpr int32_t kSmCyMenu = 15;
// The client area of a full-screen window: the primary work area's width, and its height less a
// caption (kCaptionHeight).
inline constexpr int32_t kSmCxFullScreen = 16;
inline constexpr int32_t kSmCyFullScreen = 17; // a menu bar's height: 20 here
inline constexpr int32_t kSmCxCursor = 13; // a cursor's width and height: 32 here (SetCursorSizeForTesting)
inline constexpr int32_t kSmCyCursor = 14;
inline constexpr int32_t kSmDbcsEnabled = 42; // 1 when the ANSI code page is a double-byte one
inline constexpr int32_t kSmXVirtualScreen = 76;
inline constexpr int32_t kSmYVirtualScreen = 77;
inline constexpr int32_t kSmCxVirtualScreen = 78;
inline constexpr int32_t kSmCyVirtualScreen = 79;
inline constexpr int32_t kSmCMonitors = 80;
inline constexpr int32_t kSmSameDisplayFormat = 81;
// SystemParametersInfoA's action that reads the primary monitor's work area (a Rect).
inline constexpr uint32_t kSpiGetWorkArea = 0x0030;
// Flags of the MonitorFrom calls: none found gives 0, the primary, or the nearest monitor.
inline constexpr uint32_t kMonitorDefaultToNull = 0;
inline constexpr uint32_t kMonitorDefaultToPrimary = 1;
inline constexpr uint32_t kMonitorDefaultToNearest = 2;
inline constexpr uint32_t kMonitorInfoFPrimary = 1;

// The monitor record with the device name: cbSize 40 without szDevice, 72 with it.
struct MonitorInfoExA {
    uint32_t cbSize = sizeof(MonitorInfoExA);
    Rect rcMonitor;
    Rect rcWork;
    uint32_t dwFlags = 0;
    char szDevice[32] = {};
};
static_assert(sizeof(MonitorInfoExA) == 72);

struct DisplayDeviceA {
    uint32_t cb = sizeof(DisplayDeviceA);
    char deviceName[32] = {};
    char deviceString[128] = {};
    uint32_t stateFlags = 0;
    char deviceID[128] = {};
    char deviceKey[128] = {};
};

using MonitorEnumProc = int32_t (*)(HMonitor monitor, gdi::HDC dc, Rect* rect, LParam data);

// One monitor of the list: its place on the virtual screen and its work area; the first is the
// primary one and lies at (0, 0).
struct MonitorLayout {
    Rect bounds;
    Rect work;
};

// Screen sizes are the primary monitor's; the virtual screen spans all monitors; SM_CMONITORS counts
// them; SM_SAMEDISPLAYFORMAT is 1; SM_CYMENU is 20; SM_CYCAPTION, SM_CXDLGFRAME and SM_CYDLGFRAME are the
// frame metrics of Windows.h; SM_SWAPBUTTON follows SwapMouseButton; SM_DBCSENABLED is 1 for the ANSI code
// pages 932, 936, 949 and 950. Other indexes answer 0.
int32_t GetSystemMetrics(int32_t index);
// The colours of the screen elements 0 to 30 (0x00BBGGRR), fixed values of this stand-in; 0 for
// other indexes.
uint32_t GetSysColor(int32_t index);
inline constexpr int32_t kColorHighlight = 13;
inline constexpr int32_t kColorHighlightText = 14;
inline constexpr int32_t kColorBtnFace = 15;
inline constexpr int32_t kColorBtnShadow = 16;
inline constexpr int32_t kColorBtnHighlight = 20;
inline constexpr int32_t kColorInfoText = 23;
inline constexpr int32_t kColorInfoBk = 24;
// kSpiGetWorkArea only (value: a Rect); false for other actions or a null value.
bool SystemParametersInfoA(uint32_t action, uint32_t param, void* value, uint32_t winIni);
HMonitor MonitorFromPoint(Point point, uint32_t flags);
// The monitor the rectangle overlaps most; with none, as flags say.
HMonitor MonitorFromRect(const Rect* rect, uint32_t flags);
// By the window's rectangle (relative to its parent: top-level windows are placed on the virtual
// screen); 0 for a handle that is no window.
HMonitor MonitorFromWindow(Hwnd window, uint32_t flags);
// cbSize 40 or 72 (then with the device name "\\.\DISPLAY1" ...); false for another size or monitor.
bool GetMonitorInfoA(HMonitor monitor, MonitorInfoExA* info);
// Calls back for each monitor whose bounds meet the clip (the dc's clip box and the rectangle, when
// given), with the intersection; stops when the callback answers 0. False without a callback.
bool EnumDisplayMonitors(gdi::HDC dc, const Rect* clip, MonitorEnumProc callback, LParam data);
// The display adapters (device null), one per monitor; false beyond the last.
bool EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDeviceA* info, uint32_t flags);

// Replaces the monitor list (empty: the default single monitor); process-wide, for tests.
void SetMonitorsForTesting(const std::vector<MonitorLayout>& monitors);
// Replaces the cursor size SM_CXCURSOR and SM_CYCURSOR answer (32 at start); process-wide, for tests.
void SetCursorSizeForTesting(int32_t size);

} // namespace win32
