// Multi-monitor calls through the "USER32" entries when all seven exist, else one-monitor fallbacks;
// the string-constant table; the Windows version codes.
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Frame.h"

#include "outside/gdi/Raster.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"
#include "outside/win32/Version.h"

#include <cstdlib>
#include <cstring>

namespace {

struct MonitorEntries {
    decltype(&win32::GetSystemMetrics) getSystemMetrics = nullptr;
    decltype(&win32::MonitorFromWindow) monitorFromWindow = nullptr;
    decltype(&win32::MonitorFromRect) monitorFromRect = nullptr;
    decltype(&win32::MonitorFromPoint) monitorFromPoint = nullptr;
    decltype(&win32::EnumDisplayMonitors) enumDisplayMonitors = nullptr;
    decltype(&win32::GetMonitorInfoA) getMonitorInfo = nullptr;
    decltype(&win32::EnumDisplayDevicesA) enumDisplayDevices = nullptr;
};

bool g_entriesLoaded = false;
bool g_entriesAvailable = false;
MonitorEntries g_entries;

template <typename Entry> bool Find(win32::HMODULE module, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(win32::GetProcAddress(module, name));
    return entry != nullptr;
}

// The entries, looked up once; null unless all seven were found.
const MonitorEntries* Entries() {
    if (!g_entriesLoaded) {
        g_entriesLoaded = true;
        win32::HMODULE user32 = win32::LoadLibraryA("USER32");
        MonitorEntries found;
        g_entriesAvailable = user32 != nullptr && Find(user32, "GetSystemMetrics", found.getSystemMetrics) &&
                             Find(user32, "MonitorFromWindow", found.monitorFromWindow) &&
                             Find(user32, "MonitorFromRect", found.monitorFromRect) &&
                             Find(user32, "MonitorFromPoint", found.monitorFromPoint) &&
                             Find(user32, "EnumDisplayMonitors", found.enumDisplayMonitors) &&
                             Find(user32, "GetMonitorInfoA", found.getMonitorInfo) &&
                             Find(user32, "EnumDisplayDevicesA", found.enumDisplayDevices);
        g_entries = g_entriesAvailable ? found : MonitorEntries{};
        if (user32 != nullptr) win32::FreeLibrary(user32); // an in-process module: it stays
    }
    return g_entriesAvailable ? &g_entries : nullptr;
}

int32_t ScreenWidth() {
    return win32::GetSystemMetrics(win32::kSmCxScreen);
}

int32_t ScreenHeight() {
    return win32::GetSystemMetrics(win32::kSmCyScreen);
}

bool HasDefaultFlag(uint32_t flags) {
    return (flags & (win32::kMonitorDefaultToPrimary | win32::kMonitorDefaultToNearest)) != 0;
}

win32::HMonitor RectangleRule(const win32::Rect& r) {
    if (r.right <= 0 || r.bottom <= 0 || r.left >= ScreenWidth()) return 0;
    return r.top < ScreenHeight() ? kSingleMonitorHandle : 0;
}

bool Intersect(win32::Rect& r, const win32::Rect& with) {
    r.left = r.left > with.left ? r.left : with.left;
    r.top = r.top > with.top ? r.top : with.top;
    r.right = r.right < with.right ? r.right : with.right;
    r.bottom = r.bottom < with.bottom ? r.bottom : with.bottom;
    return r.right > r.left && r.bottom > r.top;
}

constexpr int32_t kStringCount = 24;
const char* const kDefaultStrings[kStringCount] = {
    "",
    "All Files",
    "Tondrel Error",
    "Could not append file extension to filename.",
    "Tondrel allocated more memory to support a large file selection.  Please retry import.",
    "Error occured while attempting to draw the text.  Most likely memory is low.",
    "VERTICAL_FONT_HEIGHT_ADJUSTMENT=0",
    "\tCtrl+",
    "Unable to create Windows %d bit DIBSection",
    "Display driver does not support %s as required by Tondrel.  \n\nShutting down.",
    "Tondrel Fatal Error",
    "memory allocation failed",
    "attempting to purge illegal or locked memory",
    "illegal parameter specified",
    "attempting to unlock a font that is not locked",
    "specified face name is too long",
    "illegal FNum specified in parameter",
    "font could not be created",
    "attempting to delete a font that is locked",
    "attempting to delete an HFONT which is selected into an HDC",
    "Unknown Error",
    "Tondrel Warning",
    ("Tondrel requires your display be reconfigured to support more than 256-colors.\nIf you proceed screen "
     "colors "
     "may appear incorrect.\n\nDo you wish to continue?"),
    "Tondrel requires your display be reconfigured to support more than 256-colors.",
};
const char* g_strings[kStringCount] = {
    kDefaultStrings[0],  kDefaultStrings[1],  kDefaultStrings[2],  kDefaultStrings[3],  kDefaultStrings[4],
    kDefaultStrings[5],  kDefaultStrings[6],  kDefaultStrings[7],  kDefaultStrings[8],  kDefaultStrings[9],
    kDefaultStrings[10], kDefaultStrings[11], kDefaultStrings[12], kDefaultStrings[13], kDefaultStrings[14],
    kDefaultStrings[15], kDefaultStrings[16], kDefaultStrings[17], kDefaultStrings[18], kDefaultStrings[19],
    kDefaultStrings[20], kDefaultStrings[21], kDefaultStrings[22], kDefaultStrings[23],
};
// Empty until the first birth; never cleared, so a second birth is refused.
const char* g_savedStrings[kStringCount] = {};

} // namespace

ELVAST_C int32_t EMUL_GetSystemMetrics(int32_t index) {
    if (const MonitorEntries* entries = Entries()) return entries->getSystemMetrics(index);
    switch (index) {
    case win32::kSmXVirtualScreen:
    case win32::kSmYVirtualScreen:
        return 0;
    case win32::kSmCxVirtualScreen:
        return ScreenWidth();
    case win32::kSmCyVirtualScreen:
        return ScreenHeight();
    case win32::kSmCMonitors:
    case win32::kSmSameDisplayFormat:
        return 1;
    default:
        return win32::GetSystemMetrics(index);
    }
}

ELVAST_C win32::HMonitor EMUL_MonitorFromPoint(win32::Point point, uint32_t flags) {
    if (const MonitorEntries* entries = Entries()) return entries->monitorFromPoint(point, flags);
    if (HasDefaultFlag(flags)) return kSingleMonitorHandle;
    const bool inside = point.x >= 0 && point.x < ScreenWidth() && point.y >= 0 && point.y < ScreenHeight();
    return inside ? kSingleMonitorHandle : 0;
}

ELVAST_C win32::HMonitor EMUL_MonitorFromRect(const win32::Rect* rect, uint32_t flags) {
    if (const MonitorEntries* entries = Entries()) return entries->monitorFromRect(rect, flags);
    if (HasDefaultFlag(flags)) return kSingleMonitorHandle;
    return rect != nullptr ? RectangleRule(*rect) : 0;
}

ELVAST_C win32::HMonitor EMUL_MonitorFromWindow(win32::Hwnd window, uint32_t flags) {
    if (const MonitorEntries* entries = Entries()) return entries->monitorFromWindow(window, flags);
    if (HasDefaultFlag(flags)) return kSingleMonitorHandle;
    // The stand-in's windows are never minimized: the window rectangle is the normal-position one.
    win32::Rect place;
    return win32::GetWindowRect(window, &place) ? RectangleRule(place) : 0;
}

ELVAST_C Boolean EMUL_GetMonitorInfo(win32::HMonitor monitor, win32::MonitorInfoExA* info) {
    if (info == nullptr) return 0;
    if (info->cbSize != 72) info->cbSize = 40;
    if (const MonitorEntries* entries = Entries()) return entries->getMonitorInfo(monitor, info) ? 1 : 0;
    win32::Rect work;
    if (monitor != kSingleMonitorHandle || info->cbSize < 40 ||
        !win32::SystemParametersInfoA(win32::kSpiGetWorkArea, 0, &work, 0))
        return 0;
    info->rcMonitor = win32::Rect{0, 0, ScreenWidth(), ScreenHeight()};
    info->rcWork = work;
    info->dwFlags = win32::kMonitorInfoFPrimary;
    if (info->cbSize > 71) std::strcpy(info->szDevice, "DISPLAY");
    return 1;
}

ELVAST_C Boolean EMUL_EnumDisplayMonitors(gdi::HDC dc, const win32::Rect* clip,
                                          win32::MonitorEnumProc callback, win32::LParam data) {
    if (const MonitorEntries* entries = Entries())
        return entries->enumDisplayMonitors(dc, clip, callback, data) ? 1 : 0;
    if (callback == nullptr) return 0;
    win32::Rect monitor{0, 0, ScreenWidth(), ScreenHeight()};
    if (dc != nullptr) {
        gdi::Rect box;
        const int32_t kind = gdi::GetClipBox(dc, &box);
        if (kind == 0) return 0;
        if (kind == gdi::kNullRegion) return 1;
        gdi::Point origin;
        if (!gdi::GetDCOrgEx(dc, &origin)) return 0;
        monitor = win32::Rect{monitor.left - origin.x, monitor.top - origin.y, monitor.right - origin.x,
                              monitor.bottom - origin.y};
        if (!Intersect(monitor, win32::Rect{box.left, box.top, box.right, box.bottom})) return 1;
    }
    if (clip != nullptr && !Intersect(monitor, *clip)) return 1;
    return callback(kSingleMonitorHandle, dc, &monitor, data) != 0 ? 1 : 0;
}

ELVAST_C void EMUL_GetGrayRect(Rect* rect) {
    if (rect == nullptr) return;
    rect->top = static_cast<int16_t>(EMUL_GetSystemMetrics(win32::kSmYVirtualScreen));
    rect->left = static_cast<int16_t>(EMUL_GetSystemMetrics(win32::kSmXVirtualScreen));
    rect->bottom = static_cast<int16_t>(rect->top + EMUL_GetSystemMetrics(win32::kSmCyVirtualScreen));
    rect->right = static_cast<int16_t>(rect->left + EMUL_GetSystemMetrics(win32::kSmCxVirtualScreen));
}

void elvast::toolbox::ResetMonitorEntriesForTesting() {
    g_entriesLoaded = false;
    g_entriesAvailable = false;
    g_entries = MonitorEntries{};
}

ELVAST_C OSErr EMUL_SetStringConstant(int32_t index, const char* text) {
    if (index < 0 || index >= kStringCount) return -50;
    g_strings[index] = text;
    return 0;
}

ELVAST_C OSErr EMUL_StringBirth() {
    if (g_savedStrings[0] != nullptr) return -50;
    std::memcpy(g_savedStrings, g_strings, sizeof g_strings);
    return 0;
}

ELVAST_C OSErr EMUL_StringDeath() {
    if (g_savedStrings[0] == nullptr) return -50;
    std::memcpy(g_strings, g_savedStrings, sizeof g_strings);
    return 0;
}

const char* elvast::toolbox::StringConstant(int32_t index) {
    return g_strings[index >= 0 && index < kStringCount ? index : 0];
}

int32_t elvast::toolbox::StringConstantNumber(int32_t index) {
    const char* text = StringConstant(index);
    const char* equals = text != nullptr ? std::strrchr(text, '=') : nullptr;
    return equals != nullptr ? static_cast<int32_t>(std::strtol(equals + 1, nullptr, 0)) : 0;
}

ELVAST_C int32_t EMUL_LoadWinString(uint32_t id, char* buffer, int32_t size, const char* defaultText) {
    if (buffer == nullptr || size <= 0) return 0;
    const int32_t loaded = win32::LoadStringA(hResInst, id, buffer, size);
    if (loaded == 0) {
        const char* text = defaultText != nullptr ? defaultText : "";
        const size_t length = std::strlen(text) < size_t(size - 1) ? std::strlen(text) : size_t(size - 1);
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
    }
    return loaded;
}

ELVAST_C int16_t EMUL_GetOSVersion() {
    win32::OsVersionInfo info;
    if (!win32::GetVersionEx(&info)) return -1;
    if (info.platformId == win32::kVerPlatformWin32Windows && info.majorVersion == 4) {
        if (info.minorVersion == 0) return 0;
        if (info.minorVersion == 10) return 1;
        if (info.minorVersion == 90) return 2;
        return -1;
    }
    if (info.platformId != win32::kVerPlatformWin32NT) return -1;
    if (info.majorVersion <= 3) return 3;
    if (info.majorVersion == 4) return 4;
    if (info.majorVersion == 5 && info.minorVersion == 0) return 5;
    if (info.majorVersion == 5 && info.minorVersion == 1) return 6;
    return -1;
}

ELVAST_C Boolean EMUL_IsAtLeastOSVersion(int16_t code) {
    win32::OsVersionInfo info;
    if (code < 0 || code > 6 || !win32::GetVersionEx(&info)) return 0;
    const bool nt = info.platformId == win32::kVerPlatformWin32NT;
    const bool windows9x = info.platformId == win32::kVerPlatformWin32Windows && info.majorVersion == 4;
    if (nt && ((info.majorVersion == 5 && info.minorVersion == 1) || info.majorVersion >= 6)) return 1;
    switch (code) {
    case 0:
        return windows9x;
    case 1:
        return windows9x && info.minorVersion >= 10;
    case 2:
        return windows9x && info.minorVersion == 90;
    case 3:
        return nt && info.majorVersion < 4;
    case 4:
        return nt && info.majorVersion >= 4;
    case 5:
        return nt && info.majorVersion >= 5;
    default:
        return 0;
    }
}
