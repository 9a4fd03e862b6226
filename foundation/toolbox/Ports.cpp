// Graphics ports: the qd globals, the current port and its dc binding, basic ports, origins and the
// field accessors.
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/gdi/Brushes.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Holds the QuickDraw globals and decides which port is current, which dc it draws through and
// what its clip is. OpenPort and OpenCPort fill a port record; _SetPort releases the old port's dc
// binding, binds the new one, applies its clip and resets its visible region; ClosePort undoes all
// of it. A port's regions are in local coordinates, and ApplyClip moves a copy to device
// coordinates, so a changed clip or origin has no effect on a dc until it is applied again. Errors
// gather in g_qdError, which QDError reads and clears. Global points are relative to the main
// window or the screen depending on g_globalMode.
constexpr OSErr kPortMemFullErr = -108;
// The two top bits that IsColourPort tests; OpenCPort stores them as the port version.
constexpr int16_t kColourPortFlags = int16_t(0xC000);
constexpr int16_t kPatCopyMode = 8;
constexpr int16_t kSrcOrTextMode = 1;
constexpr int32_t kClassicBlackColour = 33;
constexpr int32_t kClassicWhiteColour = 30;
constexpr int32_t kFarthestClipCoordinate = 32760;
constexpr int16_t kColourPortTextSize = 12;
constexpr Size kGrafVarsBytes = 26;

// Holds the last QuickDraw error until QDError fetches it, or until _SetPort, GetPort, OpenPort or
// OpenCPort resets it.
OSErr g_qdError = 0;
// The setting allows the minimal mode and the counter turns it on; MinimalCreationActive needs
// both.
bool g_minimalCreationSetting = true;
int32_t g_minimalCreationCounter = 0;
int32_t g_quietAssertNesting = 0;
bool g_useSafeXorMode = false;
// Mode 0 makes global coordinates relative to the main window's client area; another value makes
// them screen coordinates.
int16_t g_globalMode = 0;
RgnHandle g_grayRegion = nullptr;
GDHandle g_mainDevice = nullptr;
GDHandle g_currentDevice = nullptr;
// Stays null during start-up, which OpenCPort uses to tell whether to give the current port back.
GrafPtr g_defaultPort = nullptr;
// Library regions made at graphics start-up: the last applied clip, and the shared clip and visible
// regions that colour ports borrow in minimal creation mode (never disposed with a port).
enum LibraryRegion {
    kClipScratch,
    kLastAppliedClip,
    kSharedClip,
    kSharedVisible,
    kSharedStructure,
    kSharedUpdate,
    kSharedContent,
    kLibraryRegions
};
RgnHandle g_libraryRegions[kLibraryRegions] = {};
// These names are references into the array, so they follow when MakeLibraryRegions fills a slot
// or DisposeLibraryRegions clears it.
RgnHandle& g_lastAppliedClip = g_libraryRegions[kLastAppliedClip];
RgnHandle& g_sharedClip = g_libraryRegions[kSharedClip];
RgnHandle& g_sharedVisible = g_libraryRegions[kSharedVisible];
RGBColor g_defaultForeground{0, 0, 0};
RGBColor g_defaultBackground{0xFFFF, 0xFFFF, 0xFFFF};

CTabHandle g_systemColourTable = nullptr;

// The main device's system colour table: 2^depth entries up to 8 bits, else 20, each the system
// palette entry's bytes shifted left by 8 (entry 0 white and the rest black when the system has no
// palette). From a 256-entry palette the first and last ten entries are kept as the static colours.
void MakeSystemColourTable() {
    // A depth of 8 gives 256 entries, 4 gives 16, and 16 or more gives 20. A negative depth is
    // taken as 0 and gives one entry.
    const int32_t n = gbits_per_pixel <= 8 ? 1 << std::max<int16_t>(gbits_per_pixel, 0) : 20;
    gdi::HDC display = elvast::toolbox::CreateDCRetrying("DISPLAY", nullptr, nullptr, nullptr);
    std::vector<gdi::PaletteEntry> system(static_cast<size_t>(n));
    // The count of entries really read; it is 0 without a display dc or a palette, and the loop
    // below then falls back to white and blacks.
    const uint32_t read =
        display != nullptr ? gdi::GetSystemPaletteEntries(display, 0, uint32_t(n), system.data()) : 0;
    if (display != nullptr) gdi::DeleteDC(display);
    CTabHandle table = reinterpret_cast<CTabHandle>(
        NewHandleClear(Size(offsetof(ColorTable, ctTable) + sizeof(ColorEntry) * size_t(n))));
    if (table == nullptr) return;
    (*table)->ctSize = int16_t(n - 1); // entries - 1, as every table of the library counts them
    for (int32_t k = 0; k < n; ++k) {
        // The entry starts out black, so any index the system did not deliver stays black.
        ColorEntry entry{int16_t(k), RGBColor{}};
        if (read == 0 && k == 0) entry.rgb = RGBColor{0xFF00, 0xFF00, 0xFF00};
        if (uint32_t(k) < read)
            entry.rgb = RGBColor{uint16_t(system[size_t(k)].red << 8), uint16_t(system[size_t(k)].green << 8),
                                 uint16_t(system[size_t(k)].blue << 8)};
        std::memcpy(reinterpret_cast<uint8_t*>(*table) + offsetof(ColorTable, ctTable) +
                        sizeof entry * size_t(k),
                    &entry, sizeof entry);
    }
    // Only a complete reading is good enough, since the last ten entries would otherwise be unread
    // zeros.
    if (n > 20 && read >= uint32_t(n)) {
        uint8_t statics[20][4];
        for (int32_t i = 0; i < 10; ++i) {
            std::memcpy(statics[i], &system[size_t(i)], 4);
            // With 256 entries these are numbers 246 to 255, stored behind the first ten.
            std::memcpy(statics[10 + i], &system[size_t(n - 10 + i)], 4);
        }
        elvast::toolbox::SaveStaticColours(statics);
    }
    g_systemColourTable = table;
}

void ComputeScreenBounds() {
    Rect& bounds = qd.screenBits.bounds;
    if (g_globalMode == 0) {
        win32::Rect client;
        // A failed query leaves an empty screen rectangle instead of stale numbers.
        if (!win32::GetClientRect(hWndMain, &client)) client = win32::Rect{};
        // A Toolbox Rect lists top, left, bottom, right, so the height comes before the width
        // here.
        bounds = Rect{0, 0, int16_t(client.bottom), int16_t(client.right)};
    } else {
        EMUL_GetGrayRect(&bounds);
    }
}

// Meaningful only for a colour port, so callers check IsColourPort first. Null when the port has
// no map or its handle is empty.
PixMap* MapOf(const GrafPort& port) {
    const PixMapHandle handle = port.colour.portPixMap;
    return handle != nullptr ? *handle : nullptr;
}

// The dc the port draws through: a colour port's in its pixel map, a basic port's in the record.
gdi::HDC DcOf(const GrafPort& port) {
    if (!elvast::toolbox::IsColourPort(port)) return port.dc;
    const PixMap* map = MapOf(port);
    return map != nullptr ? map->dc : nullptr;
}

// The font is selected again the next time the port becomes current.
void ResetFontSelection(GrafPort& port) {
    port.savedFont = kNoSavedObject;
    port.fontDirty = 1;
}

// The pattern brush goes into the dc; the brush it replaced is kept to be given back.
void SelectPatternBrush(GrafPort& port, gdi::HDC dc) {
    if (port.patternBrush == nullptr) return;
    gdi::HBRUSH replaced = gdi::SelectObject(dc, static_cast<gdi::HBRUSH>(port.patternBrush));
    // When the port's own brush was already selected there is nothing to remember. Recording it
    // would make RestoreSavedBrush put back the very brush that ClosePort is about to delete.
    if (replaced != nullptr && replaced != port.patternBrush) port.savedBrush = replaced;
}

void RestoreSavedBrush(GrafPort& port, gdi::HDC dc) {
    // kNoSavedObject means that nothing is owed to the dc, which makes a second call harmless.
    // Without a dc the saved brush is just forgotten.
    if (port.savedBrush == kNoSavedObject) return;
    if (dc != nullptr) gdi::SelectObject(dc, static_cast<gdi::HBRUSH>(port.savedBrush));
    port.savedBrush = kNoSavedObject;
}

// Ends the port's hold on its dc when another port becomes current: a window's dc goes back to the
// window (it is held only while the port is current); a basic port gives the dc its earlier bitmap.
void ReleaseBinding(GrafPort& port) {
    if (elvast::toolbox::IsColourPort(port)) {
        PixMap* map = MapOf(port);
        if (map == nullptr || map->dc == nullptr) return;
        // Brush and font go back while the dc is still held; after ReleaseDC below it would be too
        // late.
        RestoreSavedBrush(port, map->dc);
        EMUL_UnselectFont(&port); // the dc gets its font back and the port's font is unlocked
        ResetFontSelection(port);
        if (map->window != 0 && !map->ownsDC) {
            win32::ReleaseDC(map->window, map->dc);
            // The null dc is what makes BindColourPort fetch a new one the next time this port
            // becomes current.
            map->dc = nullptr;
        }
        return;
    }
    if (port.dc != nullptr && port.bitmap != nullptr && port.savedBitmap != nullptr) {
        // A bitmap can be selected into only one memory dc at a time and cannot be deleted while
        // selected, so the port's bitmap is freed here for other uses.
        gdi::SelectObject(port.dc, port.savedBitmap);
        port.savedBitmap = nullptr;
    }
}

void BindBasicPort(GrafPort& port) {
    if (port.dc == nullptr) return; // drawing calls that find no dc do nothing
    // A new dc starts with its origin at 0, 0, so only another corner has to be set.
    if (port.portRect.left != 0 || port.portRect.top != 0)
        gdi::SetWindowOrgEx(port.dc, port.portRect.left, port.portRect.top, nullptr);
    if (port.bitmap != nullptr) {
        gdi::HGDIOBJ replaced = gdi::SelectObject(port.dc, port.bitmap);
        // When the port's bitmap was already selected, savedBitmap keeps its former value, so the
        // dc's earlier bitmap is not lost.
        if (replaced != port.bitmap) port.savedBitmap = replaced;
    }
    EMUL_SelectFont(&port);
}

// A colour port takes its window's dc while it is current (the whole-window dc for the desktop), or
// uses the dc its map owns; its Win32 colours are recomputed only when the global colour seed moved.
void BindColourPort(GrafPort& port) {
    PixMap* map = MapOf(port);
    if (map == nullptr) return;
    if (map->window != 0) {
        // A window can be destroyed while a port still names it. Clearing the field makes
        // BoundWindow answer 0 as well, so point conversions leave points alone from then on.
        if (!win32::IsWindow(map->window) && !map->ownsDC) {
            map->window = 0; // the window is gone: the port draws nowhere
            return;
        }
        if (map->dc == nullptr && !map->ownsDC) {
            map->dc = map->window == win32::GetDesktopWindow() ? win32::GetWindowDC(map->window)
                                                               : win32::GetDC(map->window);
            // The dc just fetched does not have the port's font, so EMUL_SelectFont below must not
            // take the earlier selection as still valid.
            ResetFontSelection(port);
            // The last argument selects the palette as a background one, so binding a port does
            // not claim the system palette.
            if (map->dc != nullptr && gcurrent_palette != nullptr)
                gdi::SelectPalette(map->dc, gcurrent_palette, true);
        }
    }
    gdi::HDC dc = map->dc;
    if (dc == nullptr) return;
    if (port.portRect.left != 0 || port.portRect.top != 0)
        gdi::SetWindowOrgEx(dc, port.portRect.left, port.portRect.top, nullptr);
    SelectPatternBrush(port, dc);
    EMUL_SelectFont(&port);
    const int32_t seed = elvast::toolbox::CurrentColorSeed();
    // Converting a colour can depend on the current colour tables, and the seed tells whether they
    // changed. An equal seed leaves the Win32 values stored by OpenCPort or SetPortColour in use.
    if (port.colourSeed != seed) {
        port.fgColor = int32_t(elvast::toolbox::ColorValueOf(port.rgbFgColor));
        port.bkColor = int32_t(elvast::toolbox::ColorValueOf(port.rgbBkColor));
        port.colourSeed = seed;
    }
    if (map->bitmap != nullptr) {
        gdi::HGDIOBJ replaced = gdi::SelectObject(dc, map->bitmap);
        // The displaced bitmap is deleted on the spot, so nothing else may still own it. The test
        // against map->bitmap keeps the map's own bitmap alive when it was selected already.
        if (replaced != nullptr && replaced != map->bitmap) gdi::DeleteObject(replaced);
    }
    gdi::SetBkColor(dc, uint32_t(port.bkColor));
    gdi::SetTextColor(dc, uint32_t(port.fgColor));
    gdi::SetBkMode(dc, port.txMode == kSrcOrTextMode ? gdi::kTransparent : gdi::kOpaque);
}

// The rectangle of the MDI client window in desktop (screen) coordinates.
gdi::Rect MdiClientOnDesktop() {
    win32::Rect client;
    win32::Point origin;
    // The origin starts as 0, 0, so ClientToScreen turns it into the client area's top-left on the
    // screen. If either query fails the answer is an empty rectangle.
    if (!win32::GetClientRect(hWndMDIClient, &client) || !win32::ClientToScreen(hWndMDIClient, &origin))
        return gdi::Rect{};
    return gdi::Rect{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// Selects the port's clip into its dc in device coordinates: the clip region, cut to the visible
// region for a port bound to a window and to the extra region when one is given, moved from local
// coordinates by the device position of the port rectangle's top-left minus that point, unless the
// moved box would reach beyond 32760 (the region is then selected unmoved, and clipping is removed
// instead when that leaves nothing of a region that is not empty). The desktop window's clip is the
// region's box cut to the MDI client. The result is also kept as the last applied clip.
void ApplyClip(GrafPort& port, RgnHandle extra = nullptr) {
    gdi::HDC dc = DcOf(port);
    if (dc == nullptr) return;
    const bool colour = elvast::toolbox::IsColourPort(port);
    // Stays 0 for a basic port and for an offscreen colour port; neither is cut to its visible
    // region.
    const win32::Hwnd window = colour && MapOf(port) != nullptr ? MapOf(port)->window : 0;
    const MacRegion* clip = port.clipRgn != nullptr ? *port.clipRgn : nullptr;
    // All cutting and moving is done on this copy, so the port's own clip region stays in local
    // coordinates.
    gdi::HRGN scratch =
        clip != nullptr && clip->systemRegion != nullptr ? EMUL_CreateRectRgn(0, 0, 0, 0) : nullptr;
    if (scratch == nullptr) {
        // An error noted earlier is kept. A port without a usable clip region ends here too, and
        // its dc keeps the clip it had.
        if (g_qdError == 0) g_qdError = kPortMemFullErr;
        return;
    }
    gdi::CombineRgn(scratch, clip->systemRegion, nullptr, gdi::kRgnCopy);
    if (window != 0 && port.visRgn != nullptr && (*port.visRgn)->systemRegion != nullptr)
        gdi::CombineRgn(scratch, scratch, (*port.visRgn)->systemRegion, gdi::kRgnAnd);
    if (extra != nullptr && *extra != nullptr && (*extra)->systemRegion != nullptr)
        gdi::CombineRgn(scratch, scratch, (*extra)->systemRegion, gdi::kRgnAnd);
    if (g_lastAppliedClip != nullptr && (*g_lastAppliedClip)->systemRegion != nullptr) {
        // Copied before the move below, so the kept region is in the port's local coordinates.
        gdi::CombineRgn((*g_lastAppliedClip)->systemRegion, scratch, nullptr, gdi::kRgnCopy);
        CalcRgnBox(g_lastAppliedClip);
    }
    gdi::Rect box;
    bool empty = gdi::GetRgnBox(scratch, &box) == gdi::kNullRegion;
    // Starts as the port's top-left in local coordinates; for a colour port LPtoDP turns it into
    // device units through the dc's window origin. With left 10 and an origin of 10 it becomes 0,
    // so dx is -10 and local 15 lands on device 5.
    gdi::Point device{port.portRect.left, port.portRect.top};
    if (colour) gdi::LPtoDP(dc, &device, 1);
    const int32_t dx = colour ? device.x - port.portRect.left : -port.portRect.left;
    const int32_t dy = colour ? device.y - port.portRect.top : -port.portRect.top;
    // The wide-open clip that OpenCPort makes reaches from -32767 to 32767 and so is always beyond
    // the limit; it is selected as it stands. Moving it could push its edges out of the 16-bit
    // range.
    const bool skipped = std::max({std::abs(box.left + dx), std::abs(box.right + dx), std::abs(box.top + dy),
                                   std::abs(box.bottom + dy)}) > kFarthestClipCoordinate;
    if (!skipped) gdi::OffsetRgn(scratch, dx, dy);
    if (window != 0 && !empty && window == win32::GetDesktopWindow()) {
        gdi::GetRgnBox(scratch, &box);
        const gdi::Rect mdi = MdiClientOnDesktop();
        gdi::SetRectRgn(scratch, std::max(box.left, mdi.left), std::max(box.top, mdi.top),
                        std::min(box.right, mdi.right), std::min(box.bottom, mdi.bottom));
        // Measured again because the cut may leave nothing. A desktop port wholly outside the MDI
        // client then keeps an empty clip instead of having it removed below.
        empty = gdi::GetRgnBox(scratch, &box) == gdi::kNullRegion;
    }
    // SelectClipRgn copies the region, which is why scratch can be deleted at the end.
    gdi::SelectClipRgn(dc, scratch);
    gdi::Rect clipBox;
    // An unmoved region can miss the dc's area altogether. Drawing unclipped is preferred to
    // drawing nothing, but only when the region had something in it.
    if (skipped && !empty && gdi::GetClipBox(dc, &clipBox) == gdi::kNullRegion)
        gdi::SelectClipRgn(dc, nullptr);
    gdi::DeleteObject(scratch);
}

// The port rectangle becomes the visible region. (A window whose update is in progress will keep its
// own; updates come with the Window Manager.)
void VisibleIsPortRect(GrafPort& port) {
    // Overwrites whatever SetPortVisibleRegion stored, since _SetPort calls this on each new
    // binding.
    if (port.visRgn != nullptr) RectRgn(port.visRgn, &port.portRect);
}

Pattern* CopyPattern(const Pattern& from, Pattern* to) {
    if (to != nullptr) *to = from;
    return to;
}

} // namespace

// The values go by position, so a field added to or moved in QDGlobals needs the same change here.
QDGlobals qd = {
    {},
    0,
    {},
    {},
    {{0xA2, 0x2A, 0xA2, 0x2A, 0xA2, 0x2A, 0xA2, 0x2A}},
    {{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}},
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    nullptr,
};

namespace elvast::toolbox {

void SetQuickDrawError(OSErr error) {
    g_qdError = error;
}

void ReadGraphicsSettings() {
    g_useSafeXorMode = EMUL_GetRequiredProfileInt("UseSafeXorMode", 0) != 0;
    g_minimalCreationSetting = EMUL_GetRequiredProfileInt("MinimalGdiItemCreation", 1) != 0;
    // The cast happens after the read, and the value goes straight to the graphics objects'
    // purging.
    SetGraphicsPurgeBytes(uint32_t(EMUL_GetRequiredProfileInt("PurgeBytesForExhaustedGDIObjects", 4000000)));
}

bool MakeLibraryRegions() {
    // Slots that are already filled are kept, so a repeated call only fills gaps. One failure
    // disposes all regions, including those of an earlier call.
    for (RgnHandle& region : g_libraryRegions) {
        if (region == nullptr) region = NewRgn();
        if (region == nullptr) {
            DisposeLibraryRegions();
            return false;
        }
    }
    return true;
}

void DisposeLibraryRegions() {
    // Colour ports that borrowed shared regions must be closed before this. ClosePort recognises a
    // borrowed region by comparing it with these slots, and once they are null it would dispose
    // the dead handle a second time.
    for (RgnHandle& region : g_libraryRegions) {
        if (region != nullptr) DisposeRgn(region);
        region = nullptr;
    }
}

RgnHandle SharedRegionOf(SharedRegion which) {
    switch (which) {
    case SharedRegion::Clip:
        return g_libraryRegions[kSharedClip];
    case SharedRegion::Visible:
        return g_libraryRegions[kSharedVisible];
    case SharedRegion::Structure:
        return g_libraryRegions[kSharedStructure];
    case SharedRegion::Update:
        return g_libraryRegions[kSharedUpdate];
    case SharedRegion::Content:
        return g_libraryRegions[kSharedContent];
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

gdi::HDC PortDc(const GrafPort& port) {
    return DcOf(port);
}

void SetDefaultPort(GrafPtr port) {
    g_defaultPort = port;
}

GrafPtr DefaultPort() {
    return g_defaultPort;
}

void BindAgain(GrafPtr port) {
    if (port == nullptr) return;
    // _SetPort does nothing for the port that is already current, so the port is first released
    // and thePort cleared. Use this after changing something that only binding picks up, such as a
    // map's bitmap. A port that was not current becomes so.
    if (qd.thePort == port) {
        ReleaseBinding(*port);
        qd.thePort = nullptr;
    }
    _SetPort(port);
}

void ResetDefaultPortColours() {
    g_defaultForeground = RGBColor{0, 0, 0};
    g_defaultBackground = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

bool UseSafeXorMode() {
    return g_useSafeXorMode;
}

void ReleaseMainDeviceForTesting() {
    if (g_mainDevice == nullptr) return;
    RequestDevicePixMap(nullptr); // a request of SetGDevice would outlive the map
    // The map is reached through the device record, so it has to go before the device itself.
    DisposeHandle(reinterpret_cast<Handle>((*g_mainDevice)->gdPMap));
    DisposeHandle(reinterpret_cast<Handle>(g_mainDevice));
    g_mainDevice = nullptr;
    DisposeCTable(g_systemColourTable);
    g_systemColourTable = nullptr;
}

CTabHandle SystemColourTable() {
    return g_systemColourTable;
}

void DisposeGrayRegion() {
    DisposeRgn(g_grayRegion);
    g_grayRegion = nullptr;
}

bool MinimalCreationActive() {
    // Begin calls are nested: after two begins and one end the counter is 1 and the mode is still
    // on.
    return g_minimalCreationSetting && g_minimalCreationCounter > 0;
}

void ApplyPortClip(GrafPort& port, RgnHandle extra) {
    ApplyClip(port, extra);
}

bool IsColourPort(const GrafPort& port) {
    // Both top bits must be set; a plain pixel map's rowBytes of 0x8000 has one and does not pass.
    // The cast avoids sign extension, as rowBytes is a signed 16-bit field.
    return (uint16_t(port.portBits.rowBytes) & 0xC000u) == 0xC000u;
}

} // namespace elvast::toolbox

void OpenPort(GrafPtr port) {
    if (port == nullptr) return;
    g_qdError = 0;
    RgnHandle clip = NewRgn();
    RgnHandle visible = NewRgn();
    // Everything is obtained before the record is written, so on failure the caller's port is
    // exactly as it was.
    gdi::HDC dc = clip != nullptr && visible != nullptr ? EMUL_CreateCompatibleDC(nullptr) : nullptr;
    if (dc == nullptr) {
        if (clip != nullptr) DisposeRgn(clip);
        if (visible != nullptr) DisposeRgn(visible);
        g_qdError = kPortMemFullErr;
        return;
    }
    *port = GrafPort{};
    // The port starts out covering the whole screen rectangle, with port rectangle and visible
    // region to match.
    port->portBits = qd.screenBits;
    port->portRect = qd.screenBits.bounds;
    _SetRectRgn(clip, -32768, -32768, 32767, 32767);
    RectRgn(visible, &qd.screenBits.bounds);
    port->clipRgn = clip;
    port->visRgn = visible;
    port->bkPat = qd.white;
    port->fillPat = qd.black;
    port->pnSize = Point{1, 1};
    port->pnMode = kPatCopyMode;
    port->pnPat = qd.black;
    port->txMode = kSrcOrTextMode;
    // A basic port starts with the classic colour numbers here, not Win32 values; SetPortColour
    // puts a Win32 value in their place.
    port->fgColor = kClassicBlackColour;
    port->bkColor = kClassicWhiteColour;
    port->savedBrush = kNoSavedObject;
    port->savedFont = kNoSavedObject;
    // The mark by which IsValidWindowPtr tells a bare port from a window.
    port->notAWindow = 1;
    port->dc = dc;
    _SetPort(port);
}

void ClosePort(GrafPtr port) {
    if (port == nullptr) return;
    // Afterwards no port is current, not even the default one, until the next _SetPort. Clearing
    // thePort also keeps _SetPort from releasing a closed port.
    if (qd.thePort == port) {
        ReleaseBinding(*port);
        qd.thePort = nullptr;
    }
    // The shared regions belong to the library and other ports may still be using them, so only
    // the port's own regions are disposed.
    if (port->visRgn != g_sharedVisible) DisposeRgn(port->visRgn);
    if (port->clipRgn != g_sharedClip) DisposeRgn(port->clipRgn);
    port->visRgn = nullptr;
    port->clipRgn = nullptr;
    if (elvast::toolbox::IsColourPort(*port)) {
        // GDI does not delete a brush that is selected into a dc, so the earlier brush goes back
        // first. If the port was current, ReleaseBinding has already done this and the call does
        // nothing.
        RestoreSavedBrush(*port, DcOf(*port));
        if (port->patternBrush != nullptr) gdi::DeleteObject(static_cast<gdi::HBRUSH>(port->patternBrush));
        port->patternBrush = nullptr;
        ResetFontSelection(*port);
        // Comes after the brush is out, since the dc belongs to the map that is disposed here.
        elvast::toolbox::DisposePortPixMap(port->colour.portPixMap);
        port->colour.portPixMap = nullptr;
        DisposeHandle(port->colour.grafVars);
        port->colour.grafVars = nullptr;
        return;
    }
    if (port->dc != nullptr) {
        if (port->bitmap != nullptr) {
            // Frees the bitmap from the dc so that it can be deleted. ReleaseBinding has cleared
            // savedBitmap when the port was current.
            if (port->savedBitmap != nullptr) gdi::SelectObject(port->dc, port->savedBitmap);
            gdi::DeleteObject(port->bitmap);
        }
        gdi::DeleteDC(port->dc);
    }
    // With all fields null, a second ClosePort of the same basic port finds nothing to free. The
    // record itself stays the caller's.
    port->dc = nullptr;
    port->bitmap = nullptr;
    port->savedBitmap = nullptr;
}

void CloseCPort(GrafPtr port) {
    ClosePort(port);
}

void OpenCPort(GrafPtr port) {
    if (port == nullptr) return;
    g_qdError = 0;
    // While the minimal mode is on, the port borrows the library's regions and two fewer GDI
    // objects are used. If either shared region is missing, the port gets both of its own.
    const bool shared =
        elvast::toolbox::MinimalCreationActive() && g_sharedClip != nullptr && g_sharedVisible != nullptr;
    RgnHandle clip = shared ? g_sharedClip : NewRgn();
    RgnHandle visible = shared ? g_sharedVisible : NewRgn();
    PixMapHandle map = clip != nullptr && visible != nullptr ? elvast::toolbox::NewPortPixMap() : nullptr;
    Handle variables = map != nullptr ? NewHandleClear(kGrafVarsBytes) : nullptr;
    // Each step above is tried only when the one before it worked, so a null here stands for a
    // failure of any of them. What was made is freed again, except borrowed regions, and the
    // record is not touched.
    if (variables == nullptr) {
        if (!shared && clip != nullptr) DisposeRgn(clip);
        if (!shared && visible != nullptr) DisposeRgn(visible);
        if (map != nullptr) DisposeHandle(reinterpret_cast<Handle>(map));
        g_qdError = kPortMemFullErr;
        return;
    }
    *port = GrafPort{};
    port->colour.portPixMap = map;
    port->colour.portVersion = kColourPortFlags;
    port->colour.grafVars = variables;
    // Borrowed regions keep their contents, because ports opened earlier may share them.
    if (!shared) {
        _SetRectRgn(clip, -32767, -32767, 32767, 32767);
        SetEmptyRgn(visible);
    }
    port->clipRgn = clip;
    port->visRgn = visible;
    port->pnSize = Point{1, 1};
    port->pnMode = kPatCopyMode;
    port->txSize = kColourPortTextSize;
    port->fontDirty = 1;
    // Both the Toolbox colours and their Win32 values are filled in, along with the current seed,
    // so that the first binding need not convert them.
    port->rgbFgColor = g_defaultForeground;
    port->rgbBkColor = g_defaultBackground;
    port->fgColor = int32_t(elvast::toolbox::ColorValueOf(port->rgbFgColor));
    port->bkColor = int32_t(elvast::toolbox::ColorValueOf(port->rgbBkColor));
    port->savedBrush = kNoSavedObject;
    port->savedFont = kNoSavedObject;
    port->colourSeed = elvast::toolbox::CurrentColorSeed();
    // PenPat works on the current port, so the new port is made current for a moment.
    GrafPtr previous = qd.thePort;
    _SetPort(port);
    port->bkPat = qd.white;
    port->fillPat = qd.black;
    PenPat(&qd.black);
    // If no port was current before, previous is null and _SetPort picks the default port.
    if (g_defaultPort != nullptr) _SetPort(previous); // during start-up the new port stays current
}

GrafPtr CreateNewPort() {
    GrafPtr port = reinterpret_cast<GrafPtr>(NewPtrClear(sizeof(GrafPort)));
    if (port == nullptr) return nullptr;
    OpenCPort(port);
    // OpenCPort reports failure only through QDError and leaves the cleared record alone, so a
    // null map handle is the sign that it failed.
    if (port->colour.portPixMap == nullptr) {
        DisposePtr(reinterpret_cast<Ptr>(port));
        return nullptr;
    }
    return port;
}

void DisposePort(GrafPtr port) {
    if (port == nullptr) return;
    // Must come first: it reads the record to find the regions, brush and map, and DisposePtr ends
    // the record.
    CloseCPort(port);
    DisposePtr(reinterpret_cast<Ptr>(port));
}

// Binding: a basic port uses the dc it owns, a colour port its map's (or its window's, see
// BindColourPort); the window origin follows the port rectangle's top-left, the port's bitmap is
// selected, the clip applied, and the visible region becomes the port rectangle.
void _SetPort(GrafPtr port) {
    // The error is cleared even when the call then changes nothing.
    g_qdError = 0;
    if (port == nullptr) port = g_defaultPort;
    // Changes made to the current port's fields are not picked up by setting it again; BindAgain
    // does that.
    if (port == nullptr || port == qd.thePort) return;
    // The old port lets go before the new one binds, which matters when both draw in the same
    // window or share a bitmap.
    if (qd.thePort != nullptr) ReleaseBinding(*qd.thePort);
    qd.thePort = port;
    if (elvast::toolbox::IsColourPort(*port))
        BindColourPort(*port);
    else
        BindBasicPort(*port);
    // Runs before the visible region is reset, so a window port's clip is cut to the visible
    // region it brought along, not to its port rectangle.
    ApplyClip(*port);
    VisibleIsPortRect(*port);
}

void GetPort(GrafPtr* port) {
    g_qdError = 0;
    if (port != nullptr) *port = qd.thePort;
}

GrafPtr GetQDGlobalsThePort() {
    return qd.thePort;
}

OSErr QDError() {
    const OSErr error = g_qdError;
    g_qdError = 0;
    return error;
}

// The dc's window origin moves before the clip is applied: a colour port's clip goes to device
// units through that origin, so a stale one would leave the clip where the old origin put it.
void SetOrigin(int16_t h, int16_t v) {
    if (qd.thePort != nullptr) elvast::toolbox::SetPortOrigin(*qd.thePort, h, v);
}

void elvast::toolbox::SetPortOrigin(GrafPort& target, int16_t h, int16_t v) {
    GrafPort* port = &target;
    // How far the local coordinates shift. A port rectangle with its corner at 0, 0 and a call
    // with h = 10 and v = 20 gives dh 10 and dv 20, and right and bottom grow by the same amounts,
    // so the size stays.
    const int32_t dh = int32_t(h) - port->portRect.left;
    const int32_t dv = int32_t(v) - port->portRect.top;
    gdi::HDC dc = DcOf(*port);
    if (dh != 0 || dv != 0) {
        port->portRect.left = int16_t(port->portRect.left + dh);
        port->portRect.right = int16_t(port->portRect.right + dh);
        port->portRect.top = int16_t(port->portRect.top + dv);
        port->portRect.bottom = int16_t(port->portRect.bottom + dv);
        // The regions move with the coordinates and therefore cover the same pixels as before.
        MacOffsetRgn(port->clipRgn, int16_t(dh), int16_t(dv));
        MacOffsetRgn(port->visRgn, int16_t(dh), int16_t(dv));
        if (dc != nullptr) gdi::SetWindowOrgEx(dc, port->portRect.left, port->portRect.top, nullptr);
        // The target need not be the current port, but a window's port has a dc only while it is
        // current; without one, ApplyClip does nothing and the next binding catches up.
        ApplyClip(*port);
    }
    // Also done when the corner did not change, because SetPortBounds and MovePortTo alter the
    // rectangle without telling the dc.
    if (dc != nullptr) gdi::SetWindowOrgEx(dc, port->portRect.left, port->portRect.top, nullptr);
}

namespace {

// The window a colour port is bound to, or 0 for any other port (whose points never move).
win32::Hwnd BoundWindow(const GrafPort* port) {
    if (port == nullptr || !elvast::toolbox::IsColourPort(*port)) return 0;
    const PixMap* map = MapOf(*port);
    return map != nullptr ? map->window : 0;
}

} // namespace

void LocalToGlobal(Point* point) {
    const GrafPort* port = qd.thePort;
    const win32::Hwnd window = BoundWindow(port);
    if (point == nullptr || window == 0) return;
    const bool desktop = window == win32::GetDesktopWindow();
    win32::Point at{point->h, point->v};
    // Takes off the port's origin to get client coordinates: with an origin of 10, 20, the local
    // point 15, 25 is client point 5, 5. In mode 0 the desktop port's local points count as main
    // window coordinates already and are not shifted.
    if (!(g_globalMode == 0 && desktop)) {
        at.x -= port->portRect.left;
        at.y -= port->portRect.top;
    }
    // In mode 0 a desktop point goes to the screen and back through the same window, so it comes
    // out unchanged.
    win32::ClientToScreen(g_globalMode == 0 && desktop ? hWndMain : window, &at);
    if (g_globalMode == 0) win32::ScreenToClient(hWndMain, &at);
    point->h = int16_t(at.x);
    point->v = int16_t(at.y);
}

void GlobalToLocal(Point* point) {
    const GrafPort* port = qd.thePort;
    const win32::Hwnd window = BoundWindow(port);
    if (point == nullptr || window == 0) return;
    const bool desktop = window == win32::GetDesktopWindow();
    win32::Point at{point->h, point->v};
    // The steps of LocalToGlobal in reverse order: first to the screen, then into the window, and
    // last the port's origin is added. Client point 5, 5 with an origin of 10, 20 becomes local
    // 15, 25 again.
    if (g_globalMode == 0) win32::ClientToScreen(hWndMain, &at);
    win32::ScreenToClient(g_globalMode == 0 && desktop ? hWndMain : window, &at);
    if (!(g_globalMode == 0 && desktop)) {
        at.x += port->portRect.left;
        at.y += port->portRect.top;
    }
    point->h = int16_t(at.x);
    point->v = int16_t(at.y);
}

void MovePortTo(int16_t left, int16_t top) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // A Point holds v before h, hence top first.
    Point at{top, left};
    // For a port without a window the point comes back unchanged, so left and top are then used as
    // local coordinates.
    GlobalToLocal(&at);
    Rect& rect = port->portRect;
    const int32_t width = int32_t(rect.right) - rect.left;
    const int32_t height = int32_t(rect.bottom) - rect.top;
    // Width and height were taken before, so only the position changes. The dc's origin and the
    // regions stay as they are until the port is bound again or SetOrigin runs.
    rect = Rect{at.v, at.h, int16_t(at.v + height), int16_t(at.h + width)};
}

void PortSize(int16_t width, int16_t height) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // Only the rectangle changes; top-left stays put, and neither the visible region nor the clip
    // is recomputed.
    port->portRect.bottom = int16_t(port->portRect.top + height);
    port->portRect.right = int16_t(port->portRect.left + width);
}

void SetClip(RgnHandle region) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // The region is copied, so the caller keeps its own and may change or dispose it afterwards.
    MacCopyRgn(region, port->clipRgn);
    ApplyClip(*port);
}

void ClipRect(const Rect* rect) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || rect == nullptr) return;
    RectRgn(port->clipRgn, rect);
    ApplyClip(*port);
}

void GetClip(RgnHandle region) {
    if (qd.thePort != nullptr) MacCopyRgn(qd.thePort->clipRgn, region);
}

Rect* GetPortBounds(GrafPtr port, Rect* rect) {
    if (port != nullptr && rect != nullptr) *rect = port->portRect;
    return rect;
}

void SetPortBounds(GrafPtr port, const Rect* rect) {
    // Writes the record only. A bound port's dc keeps its old origin until SetPortOrigin or a new
    // binding sets it.
    if (port != nullptr && rect != nullptr) port->portRect = *rect;
}

RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle region) {
    if (port != nullptr) MacCopyRgn(port->visRgn, region);
    return region;
}

RgnHandle GetPortClipRegion(GrafPtr port, RgnHandle region) {
    if (port != nullptr) MacCopyRgn(port->clipRgn, region);
    return region;
}

void SetPortVisibleRegion(GrafPtr port, RgnHandle region) {
    // Lasts until the port is next bound, when _SetPort makes the port rectangle the visible
    // region again.
    if (port != nullptr) MacCopyRgn(region, port->visRgn);
}

void SetPortClipRegion(GrafPtr port, RgnHandle region) {
    // Unlike SetClip this does not touch the dc; the new clip works once the port's clip is
    // applied again.
    if (port != nullptr) MacCopyRgn(region, port->clipRgn);
}

int16_t GetPortTextFont(GrafPtr port) {
    // This and the plain field accessors below read the record without a test, so the port must
    // not be null.
    return port->txFont;
}

uint8_t GetPortTextFace(GrafPtr port) {
    return port->txFace;
}

int16_t GetPortTextMode(GrafPtr port) {
    return port->txMode;
}

int16_t GetPortTextSize(GrafPtr port) {
    return port->txSize;
}

int16_t GetPortPenMode(GrafPtr port) {
    return port->pnMode;
}

Point* GetPortPenSize(GrafPtr port, Point* size) {
    if (size != nullptr) *size = port->pnSize;
    return size;
}

Point* GetPortPenLocation(GrafPtr port, Point* location) {
    if (location != nullptr) *location = port->pnLoc;
    return location;
}

int32_t GetPortForeColor(GrafPtr port) {
    // Holds 33 after OpenPort but a Win32 colour value after OpenCPort or once a colour has been
    // set.
    return port->fgColor;
}

int32_t GetPortBackColor(GrafPtr port) {
    return port->bkColor;
}

void* GetPortGrafProcs(GrafPtr port) {
    return port->grafProcs;
}

void SetPortPenSize(GrafPtr port, Point size) {
    port->pnSize = size;
}

void SetPortPenMode(GrafPtr port, int16_t mode) {
    port->pnMode = mode;
}

void SetPortGrafProcs(GrafPtr port, void* procs) {
    port->grafProcs = procs;
}

const BitMap* GetPortBitMapForCopyBits(GrafPtr port) {
    // Points into the port itself, so it is valid only as long as the port is. For a colour port
    // the two top bits of rowBytes are set.
    return port != nullptr ? &port->portBits : nullptr;
}

BitMap* GetQDGlobalsScreenBits(BitMap* bits) {
    if (bits != nullptr) *bits = qd.screenBits;
    return bits;
}

Pattern* GetQDGlobalsBlack(Pattern* pattern) {
    return CopyPattern(qd.black, pattern);
}

Pattern* GetQDGlobalsWhite(Pattern* pattern) {
    return CopyPattern(qd.white, pattern);
}

Pattern* GetQDGlobalsGray(Pattern* pattern) {
    return CopyPattern(qd.gray, pattern);
}

Pattern* GetQDGlobalsLightGray(Pattern* pattern) {
    return CopyPattern(qd.ltGray, pattern);
}

Pattern* GetQDGlobalsDarkGray(Pattern* pattern) {
    return CopyPattern(qd.dkGray, pattern);
}

Cursor* GetQDGlobalsArrow(Cursor* arrow) {
    // Copies the size of the stored arrow, so the caller's Cursor must be at least that large.
    if (arrow != nullptr) std::memcpy(arrow, qd.arrow, sizeof qd.arrow);
    return arrow;
}

Boolean EMUL_BeginGdiMinimalisticWindowCreationMode() {
    // Each call needs a matching end call. With the setting off neither one counts, and the
    // counter stays balanced.
    if (g_minimalCreationSetting) ++g_minimalCreationCounter;
    return g_minimalCreationSetting;
}

Boolean EMUL_EndGdiMinimalisticWindowCreationMode() {
    if (g_minimalCreationSetting) --g_minimalCreationCounter;
    return g_minimalCreationSetting;
}

void EMUL_BeginQuietMinGdiAsserts() {
    ++g_quietAssertNesting;
}

void EMUL_EndQuietMinGdiAsserts() {
    --g_quietAssertNesting;
}

int16_t GetGlobalMode() {
    return g_globalMode;
}

void SetGlobalMode(int16_t mode) {
    if (mode == g_globalMode) return;
    g_globalMode = mode;
    // What counts as the screen rectangle depends on the mode, so it is recomputed at once. Points
    // converted under the former mode are not adjusted.
    ComputeScreenBounds();
}

void UpdateGlobalMode() {
    // Recomputes the bounds with the mode unchanged, as is needed after the main window has
    // changed its size.
    ComputeScreenBounds();
}

int16_t GetMBarHeight() {
    return int16_t(win32::GetSystemMetrics(win32::kSmCyMenu));
}

RgnHandle GetGrayRgn() {
    // One region is made on first use and refilled on each call. Callers get the library's own
    // handle, so they must not dispose it, and a later call changes what they hold.
    if (g_grayRegion == nullptr) g_grayRegion = NewRgn();
    if (g_grayRegion == nullptr) return nullptr;
    Rect gray;
    if (g_globalMode == 0) {
        // Reads the main window afresh, which also updates qd.screenBits for everyone else.
        ComputeScreenBounds();
        gray = qd.screenBits.bounds;
        // Leaves out the menu bar: with a client height of 600 and a menu height of 20 the region
        // runs from 20 to 600.
        gray.top = int16_t(gray.top + GetMBarHeight());
    } else {
        EMUL_GetGrayRect(&gray);
    }
    RectRgn(g_grayRegion, &gray);
    return g_grayRegion;
}

GDHandle GetMainDevice() {
    if (g_mainDevice == nullptr) {
        GDHandle device = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
        PixMapHandle map = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
        if (device == nullptr || map == nullptr) {
            // One of the two may have been made, so both handles are given up and the next call
            // starts over.
            DisposeHandle(reinterpret_cast<Handle>(device));
            DisposeHandle(reinterpret_cast<Handle>(map));
            return nullptr;
        }
        (*map)->rowBytes = int16_t(0x8000);
        (*map)->pixelSize = gbits_per_pixel;
        (*map)->cmpSize = gbits_per_pixel;
        (*device)->gdPMap = map;
        g_mainDevice = device;
        // The device is already stored at this point, so it stays usable when there is no memory
        // for the table; SystemColourTable then answers null and later calls do not try again.
        MakeSystemColourTable();
    }
    (*g_mainDevice)->gdRect = qd.screenBits.bounds;
    return g_mainDevice;
}

GDHandle GetDeviceList() {
    return GetMainDevice();
}

GDHandle GetGDevice() {
    return GetMainDevice();
}

GDHandle GetMaxDevice(const Rect*) {
    return GetMainDevice();
}

void SetGDevice(GDHandle device) {
    g_currentDevice = device;
    UseGDevPMap(device);
}

void UseGDevPMap(GDHandle device) {
    // A null device, record or map changes nothing, so an earlier request stays in force.
    if (device != nullptr && *device != nullptr && (*device)->gdPMap != nullptr)
        elvast::toolbox::RequestDevicePixMap((*device)->gdPMap);
}

Boolean TestDeviceAttribute(GDHandle device, int16_t attribute) {
    if (device == nullptr || *device == nullptr) return 0;
    switch (attribute) {
    case 0: {
        const PixMapHandle map = (*device)->gdPMap;
        // True for any depth but 1.
        return map != nullptr && *map != nullptr && (*map)->pixelSize != 1;
    }
    case 13:
    case 15:
        // False for every device until GetMainDevice has made the main one.
        return device == g_mainDevice;
    default:
        return 0;
    }
}

// A window record starts with its colour port, so the port's fields are read through the pointer.
ELVAST_C win32::Hwnd GetMacWindowPtrHwnd(WindowPtr windowPtr) {
    const GrafPort* port = reinterpret_cast<const GrafPort*>(windowPtr);
    // Each link of the chain from port to map is tested before it is followed, so a null pointer,
    // a basic port or a closed colour port gives 0.
    if (port == nullptr || !elvast::toolbox::IsColourPort(*port) || port->colour.portPixMap == nullptr ||
        *port->colour.portPixMap == nullptr)
        return 0;
    return (*port->colour.portPixMap)->window;
}

ELVAST_C Boolean IsValidWindowPtr(WindowPtr windowPtr) {
    const GrafPort* port = reinterpret_cast<const GrafPort*>(windowPtr);
    // OpenPort sets the mark to 1, while OpenCPort leaves it 0, so a bare colour port passes
    // unless its maker sets the mark. The pointer has to lead to a live record.
    return port != nullptr && port->notAWindow != 1;
}
