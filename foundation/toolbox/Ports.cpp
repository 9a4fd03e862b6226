// Graphics ports: the qd globals, the current port and its dc binding, basic ports, origins and the
// field accessors.
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Profile.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr OSErr kPortMemFullErr = -108;
constexpr int16_t kColourPortFlags = int16_t(0xC000);
constexpr int16_t kPatCopyMode = 8;
constexpr int16_t kSrcOrTextMode = 1;
constexpr int32_t kClassicBlackColour = 33;
constexpr int32_t kClassicWhiteColour = 30;
constexpr int32_t kFarthestClipCoordinate = 32760;

OSErr g_qdError = 0;
bool g_minimalCreationSetting = true;
int32_t g_minimalCreationCounter = 0;
int32_t g_quietAssertNesting = 0;
bool g_useSafeXorMode = false;
int16_t g_globalMode = 0;
RgnHandle g_grayRegion = nullptr;
GDHandle g_mainDevice = nullptr;

void ComputeScreenBounds() {
    Rect& bounds = qd.screenBits.bounds;
    if (g_globalMode == 0) {
        win32::Rect client;
        if (!win32::GetClientRect(hWndMain, &client)) client = win32::Rect{};
        bounds = Rect{0, 0, int16_t(client.bottom), int16_t(client.right)};
    } else {
        EMUL_GetGrayRect(&bounds);
    }
}

// Gives the dc back its earlier bitmap when the basic port selected its own.
void ReleaseBinding(GrafPort& port) {
    if (elvast::toolbox::IsColourPort(port)) return;
    if (port.dc != nullptr && port.bitmap != nullptr && port.savedBitmap != nullptr) {
        gdi::SelectObject(port.dc, port.savedBitmap);
        port.savedBitmap = nullptr;
    }
}

void BindBasicPort(GrafPort& port) {
    if (port.dc == nullptr) return; // drawing calls that find no dc do nothing
    if (port.portRect.left != 0 || port.portRect.top != 0)
        gdi::SetWindowOrgEx(port.dc, port.portRect.left, port.portRect.top, nullptr);
    if (port.bitmap != nullptr) {
        gdi::HGDIOBJ replaced = gdi::SelectObject(port.dc, port.bitmap);
        if (replaced != port.bitmap) port.savedBitmap = replaced;
    }
}

// Selects the port's clip region into its dc in device coordinates: a basic port's local coordinates
// move by minus the port rectangle's top-left, unless the moved box would reach beyond 32760 (the
// region is then selected unmoved, and clipping is removed instead when that leaves nothing of a
// region that is not empty). Clips of colour ports come with their pixel maps.
void ApplyClip(GrafPort& port) {
    if (port.dc == nullptr || elvast::toolbox::IsColourPort(port)) return;
    const MacRegion* clip = port.clipRgn != nullptr ? *port.clipRgn : nullptr;
    gdi::HRGN scratch =
        clip != nullptr && clip->systemRegion != nullptr ? EMUL_CreateRectRgn(0, 0, 0, 0) : nullptr;
    if (scratch == nullptr) {
        if (g_qdError == 0) g_qdError = kPortMemFullErr;
        return;
    }
    gdi::CombineRgn(scratch, clip->systemRegion, nullptr, gdi::kRgnCopy);
    gdi::Rect box;
    const bool empty = gdi::GetRgnBox(scratch, &box) == gdi::kNullRegion;
    const int32_t dx = -port.portRect.left;
    const int32_t dy = -port.portRect.top;
    const bool skipped = std::max({std::abs(box.left + dx), std::abs(box.right + dx), std::abs(box.top + dy),
                                   std::abs(box.bottom + dy)}) > kFarthestClipCoordinate;
    if (!skipped) gdi::OffsetRgn(scratch, dx, dy);
    gdi::SelectClipRgn(port.dc, scratch);
    gdi::Rect clipBox;
    if (skipped && !empty && gdi::GetClipBox(port.dc, &clipBox) == gdi::kNullRegion)
        gdi::SelectClipRgn(port.dc, nullptr);
    gdi::DeleteObject(scratch);
}

// The port rectangle becomes the visible region of a port that is not a window.
void VisibleIsPortRect(GrafPort& port) {
    if (port.visRgn != nullptr && port.notAWindow) RectRgn(port.visRgn, &port.portRect);
}

Pattern* CopyPattern(const Pattern& from, Pattern* to) {
    if (to != nullptr) *to = from;
    return to;
}

} // namespace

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

void ReadGraphicsSettings() {
    g_useSafeXorMode = EMUL_GetRequiredProfileInt("UseSafeXorMode", 0) != 0;
    g_minimalCreationSetting = EMUL_GetRequiredProfileInt("MinimalGdiItemCreation", 1) != 0;
    SetGraphicsPurgeBytes(uint32_t(EMUL_GetRequiredProfileInt("PurgeBytesForExhaustedGDIObjects", 4000000)));
}

bool UseSafeXorMode() {
    return g_useSafeXorMode;
}

void ReleaseMainDeviceForTesting() {
    if (g_mainDevice == nullptr) return;
    DisposeHandle(reinterpret_cast<Handle>((*g_mainDevice)->gdPMap));
    DisposeHandle(reinterpret_cast<Handle>(g_mainDevice));
    g_mainDevice = nullptr;
}

void DisposeGrayRegion() {
    DisposeRgn(g_grayRegion);
    g_grayRegion = nullptr;
}

bool MinimalCreationActive() {
    return g_minimalCreationSetting && g_minimalCreationCounter > 0;
}

bool IsColourPort(const GrafPort& port) {
    return (uint16_t(port.portBits.rowBytes) & 0xC000u) == 0xC000u;
}

} // namespace elvast::toolbox

void OpenPort(GrafPtr port) {
    if (port == nullptr) return;
    g_qdError = 0;
    RgnHandle clip = NewRgn();
    RgnHandle visible = NewRgn();
    gdi::HDC dc = clip != nullptr && visible != nullptr ? EMUL_CreateCompatibleDC(nullptr) : nullptr;
    if (dc == nullptr) {
        if (clip != nullptr) DisposeRgn(clip);
        if (visible != nullptr) DisposeRgn(visible);
        g_qdError = kPortMemFullErr;
        return;
    }
    *port = GrafPort{};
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
    port->fgColor = kClassicBlackColour;
    port->bkColor = kClassicWhiteColour;
    port->savedBrush = kNoSavedObject;
    port->savedFont = kNoSavedObject;
    port->notAWindow = 1;
    port->dc = dc;
    _SetPort(port);
}

void ClosePort(GrafPtr port) {
    if (port == nullptr) return;
    if (qd.thePort == port) {
        ReleaseBinding(*port);
        qd.thePort = nullptr;
    }
    DisposeRgn(port->visRgn);
    DisposeRgn(port->clipRgn);
    port->visRgn = nullptr;
    port->clipRgn = nullptr;
    if (port->dc != nullptr) {
        if (port->bitmap != nullptr) {
            if (port->savedBitmap != nullptr) gdi::SelectObject(port->dc, port->savedBitmap);
            gdi::DeleteObject(port->bitmap);
        }
        gdi::DeleteDC(port->dc);
    }
    port->dc = nullptr;
    port->bitmap = nullptr;
    port->savedBitmap = nullptr;
}

// Binding: a basic port uses the dc it owns; the window origin follows the port rectangle's
// top-left, the port's bitmap is selected, and the visible region becomes the port rectangle.
// Colour ports are bound through their pixel maps, which this layer does not make yet: they become
// current without a dc.
void _SetPort(GrafPtr port) {
    g_qdError = 0;
    if (port == nullptr || port == qd.thePort) return;
    if (qd.thePort != nullptr) ReleaseBinding(*qd.thePort);
    qd.thePort = port;
    if (!elvast::toolbox::IsColourPort(*port)) BindBasicPort(*port);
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

void SetOrigin(int16_t h, int16_t v) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    const int32_t dh = int32_t(h) - port->portRect.left;
    const int32_t dv = int32_t(v) - port->portRect.top;
    if (dh != 0 || dv != 0) {
        port->portRect.left = int16_t(port->portRect.left + dh);
        port->portRect.right = int16_t(port->portRect.right + dh);
        port->portRect.top = int16_t(port->portRect.top + dv);
        port->portRect.bottom = int16_t(port->portRect.bottom + dv);
        MacOffsetRgn(port->clipRgn, int16_t(dh), int16_t(dv));
        MacOffsetRgn(port->visRgn, int16_t(dh), int16_t(dv));
        ApplyClip(*port);
    }
    if (port->dc != nullptr) gdi::SetWindowOrgEx(port->dc, port->portRect.left, port->portRect.top, nullptr);
}

void PortSize(int16_t width, int16_t height) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    port->portRect.bottom = int16_t(port->portRect.top + height);
    port->portRect.right = int16_t(port->portRect.left + width);
}

void SetClip(RgnHandle region) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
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
    if (port != nullptr) MacCopyRgn(region, port->visRgn);
}

void SetPortClipRegion(GrafPtr port, RgnHandle region) {
    if (port != nullptr) MacCopyRgn(region, port->clipRgn);
}

int16_t GetPortTextFont(GrafPtr port) {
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

Boolean EMUL_BeginGdiMinimalisticWindowCreationMode() {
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

Boolean QDIsPortBuffered(GrafPtr) {
    return 0;
}

Boolean QDIsPortBufferDirty(GrafPtr) {
    return 0;
}

GDHandle GetNextDevice(GDHandle) {
    return nullptr;
}

void QDFlushPortBuffer(GrafPtr, RgnHandle) {}

void SetStdCProcs(void*) {}

void StdBits(const BitMap*, const Rect*, const Rect*, int16_t, RgnHandle) {}

void SetDeviceAttribute(GDHandle, int16_t, Boolean) {}

int16_t GetGlobalMode() {
    return g_globalMode;
}

void SetGlobalMode(int16_t mode) {
    if (mode == g_globalMode) return;
    g_globalMode = mode;
    ComputeScreenBounds();
}

void UpdateGlobalMode() {
    ComputeScreenBounds();
}

int16_t GetMBarHeight() {
    return int16_t(win32::GetSystemMetrics(win32::kSmCyMenu));
}

RgnHandle GetGrayRgn() {
    if (g_grayRegion == nullptr) g_grayRegion = NewRgn();
    if (g_grayRegion == nullptr) return nullptr;
    Rect gray;
    if (g_globalMode == 0) {
        ComputeScreenBounds();
        gray = qd.screenBits.bounds;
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
            DisposeHandle(reinterpret_cast<Handle>(device));
            DisposeHandle(reinterpret_cast<Handle>(map));
            return nullptr;
        }
        (*map)->rowBytes = int16_t(0x8000);
        (*map)->pixelSize = gbits_per_pixel;
        (*map)->cmpSize = gbits_per_pixel;
        (*device)->gdPMap = map;
        g_mainDevice = device;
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

Boolean TestDeviceAttribute(GDHandle device, int16_t attribute) {
    if (device == nullptr || *device == nullptr) return 0;
    switch (attribute) {
    case 0: {
        const PixMapHandle map = (*device)->gdPMap;
        return map != nullptr && *map != nullptr && (*map)->pixelSize != 1;
    }
    case 13:
    case 15:
        return device == g_mainDevice;
    default:
        return 0;
    }
}
