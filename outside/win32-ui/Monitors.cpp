// Screens of the user-interface stand-in over a list of monitor rectangles, and the "USER32" module
// entry of the multi-monitor calls.
#include "outside/win32-ui/Monitors.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Modules.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>

namespace win32 {

namespace {

// Answers screen questions from a list of monitor rectangles that tests can replace. A monitor
// handle is this base plus the monitor's index, so the first entry is 0x10001 and counts as the
// primary one. The public calls take a copy of the list and then work without the lock. The point,
// rectangle and window lookups share one fallback for places outside every monitor, steered by the
// caller's flags.
constexpr HMonitor kFirstMonitor = 0x10001;
// Atomic, because it is read and set without the monitor lock.
std::atomic<int32_t> g_cursorSize{32};

std::mutex g_monitorLock;
std::vector<MonitorLayout> g_monitors; // guarded by g_monitorLock; empty: the default

// The result is a copy and never empty, which lets callers use front() unchecked. The default is
// one 1920 by 1080 screen whose work area leaves out the bottom 40 rows.
std::vector<MonitorLayout> Monitors() {
    std::lock_guard<std::mutex> guard(g_monitorLock);
    if (!g_monitors.empty()) return g_monitors;
    return {MonitorLayout{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040}}};
}

// Rectangles that do not meet give an inverted result, not a zero one: spans 0..10 and 20..30 give
// left 20, right 10. Test it with IsEmpty before using its sides.
Rect Intersection(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The emptiness test matters for inverted rectangles: sides of -10 and -10 would multiply to a
// positive 100. The width is widened first so that the product is computed in 64 bits.
int64_t Area(const Rect& r) {
    return IsEmpty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top);
}

// Right and bottom lie outside the rectangle, hence the + 1: with right at 1920, x = 1919 has
// distance 0 and x = 1920 has distance 1. The squared distance is enough for comparing.
int64_t DistanceSquared(const Rect& r, Point p) {
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// Needs a list that is not empty. On equal distance the earlier monitor stays, because only a
// strictly smaller distance replaces it.
HMonitor Nearest(const std::vector<MonitorLayout>& monitors, Point p) {
    size_t best = 0;
    for (size_t i = 1; i < monitors.size(); ++i)
        if (DistanceSquared(monitors[i].bounds, p) < DistanceSquared(monitors[best].bounds, p)) best = i;
    return kFirstMonitor + best;
}

// With both flags set the nearest monitor wins; with neither the answer is 0, no monitor.
HMonitor Fallback(const std::vector<MonitorLayout>& monitors, Point p, uint32_t flags) {
    if (flags & kMonitorDefaultToNearest) return Nearest(monitors, p);
    if (flags & kMonitorDefaultToPrimary) return kFirstMonitor;
    return 0;
}

// The in-process module "USER32" with the multi-monitor entries, entered when this library loads.
[[maybe_unused]] const bool g_user32Entered = [] {
    static const ModuleExport exports[] = {
        {0, "GetSystemMetrics", reinterpret_cast<void*>(&GetSystemMetrics)},
        {0, "MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow)},
        {0, "MonitorFromRect", reinterpret_cast<void*>(&MonitorFromRect)},
        {0, "MonitorFromPoint", reinterpret_cast<void*>(&MonitorFromPoint)},
        {0, "EnumDisplayMonitors", reinterpret_cast<void*>(&EnumDisplayMonitors)},
        {0, "GetMonitorInfoA", reinterpret_cast<void*>(&GetMonitorInfoA)},
        {0, "EnumDisplayDevicesA", reinterpret_cast<void*>(&EnumDisplayDevicesA)},
    };
    return RegisterModule("USER32", exports, std::size(exports));
}();

} // namespace

uint32_t GetSysColor(int32_t index) {
    static constexpr uint32_t kColours[31] = {
        0xC8C8C8, 0x804000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
    };
    // An index outside the table answers 0, which is also the value of some entries, so the result
    // alone does not tell a bad index.
    return index >= 0 && index < 31 ? kColours[index] : 0;
}

int32_t GetSystemMetrics(int32_t index) {
    const std::vector<MonitorLayout> monitors = Monitors();
    // Grows from the first monitor to the box around all of them. With a second screen spanning
    // -1280 to 0 beside a 1920 wide primary, the left edge is -1280 and the width 3200.
    Rect virtualScreen = monitors.front().bounds;
    for (const MonitorLayout& m : monitors)
        virtualScreen = Rect{
            std::min(virtualScreen.left, m.bounds.left), std::min(virtualScreen.top, m.bounds.top),
            std::max(virtualScreen.right, m.bounds.right), std::max(virtualScreen.bottom, m.bounds.bottom)};
    switch (index) {
    case kSmCxScreen:
        return monitors.front().bounds.right - monitors.front().bounds.left;
    case kSmCyScreen:
        return monitors.front().bounds.bottom - monitors.front().bounds.top;
    case kSmXVirtualScreen:
        return virtualScreen.left;
    case kSmYVirtualScreen:
        return virtualScreen.top;
    case kSmCxVirtualScreen:
        return virtualScreen.right - virtualScreen.left;
    case kSmCyVirtualScreen:
        return virtualScreen.bottom - virtualScreen.top;
    case kSmCMonitors:
        return static_cast<int32_t>(monitors.size());
    case kSmSameDisplayFormat:
        return 1;
    case kSmCyMenu:
        return 20;
    case kSmCxFullScreen:
        return monitors.front().work.right - monitors.front().work.left;
    // The work area less one caption: the height left for the client area of a maximized window.
    case kSmCyFullScreen:
        return monitors.front().work.bottom - monitors.front().work.top - kCaptionHeight;
    case kSmCxCursor:
    case kSmCyCursor:
        return g_cursorSize.load();
    case kSmCyCaption:
        return kCaptionHeight;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
        return kDlgFrameWidth;
    case kSmSwapButton:
        return MouseButtonsSwapped() ? 1 : 0;
    // Answers 1 only when the ANSI code page is one of the four double-byte pages listed.
    case kSmDbcsEnabled: {
        const uint32_t page = GetACP();
        return page == 932 || page == 936 || page == 949 || page == 950 ? 1 : 0;
    }
    default:
        return 0;
    }
}

bool SystemParametersInfoA(uint32_t action, uint32_t, void* value, uint32_t) {
    // The work area is the one action answered; other actions return false and leave the value
    // untouched. The caller's buffer must hold a Rect.
    if (action != kSpiGetWorkArea || value == nullptr) return false;
    *static_cast<Rect*>(value) = Monitors().front().work;
    return true;
}

HMonitor MonitorFromPoint(Point point, uint32_t flags) {
    const std::vector<MonitorLayout> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const Rect& r = monitors[i].bounds;
        // Left and top count as inside, right and bottom do not, so a point on the shared edge of
        // two adjoining screens belongs to the right or lower one. Where monitors overlap, the
        // first in the list wins.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return kFirstMonitor + i;
    }
    return Fallback(monitors, point, flags);
}

HMonitor MonitorFromRect(const Rect* rect, uint32_t flags) {
    if (rect == nullptr) return 0;
    const std::vector<MonitorLayout> monitors = Monitors();
    size_t best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = Area(Intersection(monitors[i].bounds, *rect));
        // The strict comparison keeps the earlier monitor when two overlaps are equal.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // A rectangle without area overlaps nothing, even in the middle of a screen, so the flags then
    // decide from its top left corner.
    if (bestArea > 0) return kFirstMonitor + best;
    return Fallback(monitors, Point{rect->left, rect->top}, flags);
}

HMonitor MonitorFromWindow(Hwnd window, uint32_t flags) {
    Rect place;
    // A window without a rectangle answers 0 whatever the flags say; the fallback is not
    // consulted.
    if (!GetWindowRect(window, &place)) return 0;
    return MonitorFromRect(&place, flags);
}

bool GetMonitorInfoA(HMonitor monitor, MonitorInfoExA* info) {
    const std::vector<MonitorLayout> monitors = Monitors();
    // The caller must set cbSize beforehand: 40 for the structure without the device name, 72 with
    // it. The lower bound is tested before the subtraction, so the index cannot fall below 0.
    if (info == nullptr || (info->cbSize != 40 && info->cbSize != 72) || monitor < kFirstMonitor ||
        monitor - kFirstMonitor >= monitors.size())
        return false;
    const size_t index = monitor - kFirstMonitor;
    info->rcMonitor = monitors[index].bounds;
    info->rcWork = monitors[index].work;
    info->dwFlags = index == 0 ? kMonitorInfoFPrimary : 0;
    // The name is written only for the larger size, since a caller passing 40 may have no room
    // behind the flags. Index 0 is named DISPLAY1, the same numbering that EnumDisplayDevicesA
    // uses.
    if (info->cbSize == 72)
        std::snprintf(info->szDevice, sizeof info->szDevice, "\\\\.\\DISPLAY%zu", index + 1);
    return true;
}

bool EnumDisplayMonitors(gdi::HDC dc, const Rect* clip, MonitorEnumProc callback, LParam data) {
    if (callback == nullptr) return false;
    // Stands for no limit when there is no device context. The halved extremes keep the width
    // within int32_t: 1073741823 + 1073741824 is exactly INT32_MAX.
    Rect dcBox{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    if (dc != nullptr) {
        gdi::Rect box;
        if (gdi::GetClipBox(dc, &box) == 0) return false;
        dcBox = Rect{box.left, box.top, box.right, box.bottom}; // memory dcs lie at the screen's origin
    }
    const std::vector<MonitorLayout> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        // The callback gets the visible part of the monitor, not its full bounds, and monitors
        // with nothing left are passed over.
        Rect r = Intersection(monitors[i].bounds, dcBox);
        if (clip != nullptr) r = Intersection(r, *clip);
        if (IsEmpty(r)) continue;
        // A callback answering 0 ends the enumeration early, and the call still succeeds. It runs
        // without the monitor lock, so it may call the other monitor functions.
        if (callback(kFirstMonitor + i, dc, &r, data) == 0) break;
    }
    return true;
}

bool EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDeviceA* info, uint32_t) {
    // Only the adapters themselves are listed, one for each monitor; asking for the devices of a
    // named adapter fails. Callers count the index up from 0 until false.
    if (device != nullptr || info == nullptr || index >= Monitors().size()) return false;
    std::snprintf(info->deviceName, sizeof info->deviceName, "\\\\.\\DISPLAY%u", index + 1);
    std::snprintf(info->deviceString, sizeof info->deviceString, "Stand-in display adapter");
    info->stateFlags = index == 0 ? 0x5 : 0x1; // attached to the desktop; the first is primary
    return true;
}

void SetCursorSizeForTesting(int32_t size) {
    g_cursorSize = size;
}

// An empty list brings the default screen back. Handles are positions, so one obtained earlier
// refers to whatever now stands at its index, or to nothing if the list became shorter.
void SetMonitorsForTesting(const std::vector<MonitorLayout>& monitors) {
    std::lock_guard<std::mutex> guard(g_monitorLock);
    g_monitors = monitors;
}

} // namespace win32
