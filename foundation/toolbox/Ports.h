// Graphics ports of the emulated QuickDraw: the port record every drawing call works on, the exported
// qd globals, the current port and its binding to a device context, basic ports over memory device
// contexts, origins and the port fields' accessors. Main thread only.
#pragma once

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Regions.h"
#include "foundation/toolbox/Types.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <cstddef>

// Eight rows of eight pixels, one byte a row, most significant bit leftmost. A 0 bit paints the
// foreground colour and a 1 bit the background (the platform's monochrome-brush sense).
struct Pattern {
    uint8_t pat[8];
};

struct PixMap;
typedef PixMap** PixMapHandle;

// The port record, in the Toolbox's field order with natural alignment; handles and platform handles
// are pointer-wide, so the record is 264 bytes here (170 packed on the 32-bit platform). The word
// after the first pointer (portBits.rowBytes, or portVersion) tells the kinds apart: both top bits
// set is a colour port, whose pixels and device context are in its pixel map; otherwise a basic port
// with its own device context in the record.
struct GrafPort {
    int16_t device; // always 0
    union {
        BitMap portBits; // basic port
        struct {
            PixMapHandle portPixMap;
            int16_t portVersion; // 0xC000
            Handle grafVars;
            int32_t chExtra; // reserved
        } colour;
    };
    Rect portRect; // local coordinates
    RgnHandle visRgn;
    RgnHandle clipRgn;
    Pattern bkPat;
    Pattern fillPat;
    int32_t reserved1;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    Point pnLoc;
    Point pnSize; // v is the height, h the width
    int16_t pnMode;
    Pattern pnPat;
    int16_t pnVis; // 0 visible; raised by HidePen
    int16_t txFont;
    uint8_t txFace;
    uint8_t reserved2;
    int16_t txMode;
    int16_t txSize;
    int32_t spExtra;    // fixed-point, kept, not used
    int32_t fgColor;    // colour port: Win32 colour value; basic port: classic colour number
    int32_t bkColor;    // as fgColor
    int16_t colrBit;    // kept, not used
    int16_t patStretch; // kept, not used
    Handle picSave;     // kept, 0
    Handle rgnSave;     // kept, 0
    Handle polySave;    // the polygon being recorded, else 0
    void* grafProcs;    // stored and answered, never called
    int16_t windowReserved;
    void* patternBrush; // brush made from the pen pattern, null when none
    void* savedBrush;   // brush the pattern brush replaced in the dc; kNoSavedObject when none
    void* savedFont;    // font the port's font replaced in the dc; kNoSavedObject when none
    void* currentFont;
    Handle fontReference;
    uint8_t fontDirty; // 1 when font, face, size or mode changed since the font was last selected
    uint8_t reserved3;
    int32_t colourSeed; // the global colour seed when the Win32 colours were last computed
    int32_t reserved4;  // 0 on opening
    uint8_t notAWindow; // 1 for basic ports and offscreen worlds
    uint8_t reserved5;
    gdi::HDC dc;              // basic port: its own memory dc
    gdi::HBITMAP bitmap;      // basic port: the bitmap selected into dc, null when none
    gdi::HGDIOBJ savedBitmap; // basic port: what dc held before
};
static_assert(offsetof(GrafPort, portBits) == 8 && offsetof(GrafPort, colour.portVersion) == 16 &&
                  offsetof(GrafPort, portBits.rowBytes) == 16 && offsetof(GrafPort, portRect) == 40 &&
                  offsetof(GrafPort, visRgn) == 48 && offsetof(GrafPort, rgbFgColor) == 84 &&
                  offsetof(GrafPort, pnMode) == 104 && offsetof(GrafPort, txSize) == 122 &&
                  offsetof(GrafPort, picSave) == 144 && offsetof(GrafPort, windowReserved) == 176 &&
                  offsetof(GrafPort, patternBrush) == 184 && offsetof(GrafPort, fontDirty) == 224 &&
                  offsetof(GrafPort, colourSeed) == 228 && offsetof(GrafPort, notAWindow) == 236 &&
                  offsetof(GrafPort, dc) == 240 && sizeof(GrafPort) == 264,
              "the 64-bit layout");
typedef GrafPort* GrafPtr;
typedef GrafPtr* GrafHandle;

// The value of savedBrush and savedFont when nothing was replaced: all bits set.
inline void* const kNoSavedObject = reinterpret_cast<void*>(~uintptr_t(0));

// The exported QuickDraw globals, in the Toolbox's field order with natural alignment.
struct QDGlobals {
    uint8_t privates[76];
    int32_t randSeed;
    BitMap screenBits; // bounds: the screen bounds of the global coordinate mode
    uint8_t arrow[68]; // the arrow cursor; its first bytes hold the system arrow cursor's handle
    Pattern dkGray;
    Pattern ltGray;
    Pattern gray;
    Pattern black;
    Pattern white;
    GrafPtr thePort; // the current port
};
static_assert(offsetof(QDGlobals, screenBits) == 80 && offsetof(QDGlobals, arrow) == 104 &&
                  offsetof(QDGlobals, dkGray) == 172 && offsetof(QDGlobals, white) == 204 &&
                  offsetof(QDGlobals, thePort) == 216 && sizeof(QDGlobals) == 224,
              "the 64-bit layout");

// The patterns hold their bytes from load on: black all 0x00, white all 0xFF, gray 0xAA 0x55,
// dark gray 0xA2 0x2A, light gray 0xDD 0x77.
ELVAST_C QDGlobals qd;

struct WindowRecord; // the Window Manager's record; its first part is a colour graphics port
typedef WindowRecord* WindowPtr;

// The Win32 window in the window's pixel map; 0 for null, a port that is not a colour port, or a
// missing pixel map. A window record starts with its colour port, so the window pointer is read as one.
ELVAST_C win32::Hwnd GetMacWindowPtrHwnd(WindowPtr windowPtr);
// True for a pointer that is not null and whose port is not an offscreen world.
ELVAST_C Boolean IsValidWindowPtr(WindowPtr windowPtr);

// Opens a basic port in caller storage with its own memory dc and regions and makes it current.
// Without memory for a region or the dc the QuickDraw error is -108 and nothing stays allocated.
ELVAST_C void OpenPort(GrafPtr port);
// Releases the regions, the bitmap (deselected first) and the dc of a basic port. Null does nothing.
ELVAST_C void ClosePort(GrafPtr port);
// Opens a colour port in caller storage: a new pixel map (see elvast::toolbox::NewPortPixMap), the
// graphics variables, clip (-32767, -32767, 32767, 32767), an empty visible region (in minimal
// creation mode the shared regions instead), pen (1, 1) mode 8, text size 12, the default RGB
// colours (black on white) and their Win32 values. The previous port stays current once graphics
// start-up has made the default port. Without memory for any part the QuickDraw error is -108 and
// nothing stays allocated.
ELVAST_C void OpenCPort(GrafPtr port);
// Releases what either kind of port owns (shared regions excepted): regions, and for a colour port
// its pixel map with the section, dc and window behind it and the graphics variables. Null does
// nothing.
ELVAST_C void CloseCPort(GrafPtr port);
// A colour port in a new cleared record; null without memory. DisposePort closes and frees it and
// ignores null.
ELVAST_C GrafPtr CreateNewPort();
ELVAST_C void DisposePort(GrafPtr port);
// Makes a port current and binds it to its dc (see the source). A null port stands for the default
// port, which comes with graphics start-up: until then null does nothing. The current port again
// does nothing at all.
ELVAST_C void _SetPort(GrafPtr port);
ELVAST_C void GetPort(GrafPtr* port); // also clears the QuickDraw error
ELVAST_C GrafPtr GetQDGlobalsThePort();
// Answers the QuickDraw error and clears it.
ELVAST_C OSErr QDError();

// Moves the local coordinate system so that the port rectangle's top-left is (h, v): the rectangle,
// clip and visible regions move with it, and the dc's window origin follows.
ELVAST_C void SetOrigin(int16_t h, int16_t v);
// Copy a region into the current port's clip region (or make it a rectangle) and select the clip
// into its dc; GetClip copies the clip region out.
ELVAST_C void SetClip(RgnHandle region);
ELVAST_C void ClipRect(const Rect* rect);
ELVAST_C void GetClip(RgnHandle region);
ELVAST_C void PortSize(int16_t width, int16_t height);
// Points of the current port between local and global coordinates (see the global modes below),
// in place; only a colour port bound to a window moves them, other ports leave them alone.
ELVAST_C void LocalToGlobal(Point* point);
ELVAST_C void GlobalToLocal(Point* point);
// Moves the current port's rectangle (its size kept) so that its top-left is the global point.
ELVAST_C void MovePortTo(int16_t left, int16_t top);
ELVAST_C Rect* GetPortBounds(GrafPtr port, Rect* rect);
ELVAST_C void SetPortBounds(GrafPtr port, const Rect* rect);
ELVAST_C RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle region);
ELVAST_C RgnHandle GetPortClipRegion(GrafPtr port, RgnHandle region);
ELVAST_C void SetPortVisibleRegion(GrafPtr port, RgnHandle region);
ELVAST_C void SetPortClipRegion(GrafPtr port, RgnHandle region);
ELVAST_C int16_t GetPortTextFont(GrafPtr port);
ELVAST_C uint8_t GetPortTextFace(GrafPtr port);
ELVAST_C int16_t GetPortTextMode(GrafPtr port);
ELVAST_C int16_t GetPortTextSize(GrafPtr port);
ELVAST_C int16_t GetPortPenMode(GrafPtr port);
ELVAST_C Point* GetPortPenSize(GrafPtr port, Point* size);
ELVAST_C Point* GetPortPenLocation(GrafPtr port, Point* location);
ELVAST_C int32_t GetPortForeColor(GrafPtr port);
ELVAST_C int32_t GetPortBackColor(GrafPtr port);
ELVAST_C void* GetPortGrafProcs(GrafPtr port);
// These write the field only; nothing is selected into the dc.
ELVAST_C void SetPortPenSize(GrafPtr port, Point size);
ELVAST_C void SetPortPenMode(GrafPtr port, int16_t mode);
ELVAST_C void SetPortGrafProcs(GrafPtr port, void* procs);
// The address of the port's port bits (or pixel-map handle), as CopyBits takes it.
ELVAST_C const BitMap* GetPortBitMapForCopyBits(GrafPtr port);
ELVAST_C BitMap* GetQDGlobalsScreenBits(BitMap* bits);
ELVAST_C Pattern* GetQDGlobalsBlack(Pattern* pattern);
ELVAST_C Pattern* GetQDGlobalsWhite(Pattern* pattern);
ELVAST_C Pattern* GetQDGlobalsGray(Pattern* pattern);
ELVAST_C Pattern* GetQDGlobalsLightGray(Pattern* pattern);
ELVAST_C Pattern* GetQDGlobalsDarkGray(Pattern* pattern);
// A cursor record: 16 rows of image and of mask bits and the hot spot, 68 bytes.
struct Cursor {
    uint16_t data[16];
    uint16_t mask[16];
    Point hotSpot;
};
static_assert(sizeof(Cursor) == 68, "the record's size");
// Copies the arrow cursor of qd (whose first bytes hold the system arrow cursor's handle).
ELVAST_C Cursor* GetQDGlobalsArrow(Cursor* arrow);

// Global coordinates: mode 0 (the start value) takes them relative to hWndMain's client area, mode
// 1 takes screen coordinates. The screen bounds (qd.screenBits.bounds) follow the mode: mode 0,
// (0, 0) to the client's height and width; mode 1, the virtual screen. Set recomputes them on a
// change, Update always.
ELVAST_C int16_t GetGlobalMode();
ELVAST_C void SetGlobalMode(int16_t mode);
ELVAST_C void UpdateGlobalMode();
ELVAST_C int16_t GetMBarHeight(); // the system menu-bar height
// The desktop region (the library's; callers do not dispose it), made on first use and set on every
// call: mode 0, the screen bounds less the menu bar at the top; mode 1, the virtual screen. Null
// when it cannot be made.
ELVAST_C RgnHandle GetGrayRgn();
// The window-manager port (graphics start-up's colour port over the desktop window, covering the
// screen bounds), its origin first set so that local (0, 0) is hWndMain's client origin on the
// screen. Null before start-up.
ELVAST_C GrafPtr GetWMgrPort();

// The main graphics device, in the Toolbox's field order with natural alignment (32 bytes here, 26
// on the 32-bit platform): 14 reserved bytes (not set), its pixel map, its rectangle.
struct GDevice {
    uint8_t reserved[14];
    PixMapHandle gdPMap; // row bytes 0x8000, version 0, pixel and component size the screen depth
    Rect gdRect;         // the screen bounds, refreshed by every GetMainDevice
};
static_assert(offsetof(GDevice, gdPMap) == 16 && offsetof(GDevice, gdRect) == 24 && sizeof(GDevice) == 32,
              "the 64-bit layout");
typedef GDevice** GDHandle;

// The main device, the only one (made on first use; never released). Null when it cannot be made.
ELVAST_C GDHandle GetMainDevice();
ELVAST_C GDHandle GetDeviceList();
ELVAST_C GDHandle GetGDevice();
ELVAST_C GDHandle GetMaxDevice(const Rect* rect);
// Records the current device and asks for its pixel map's description for the next colour port
// (UseGDevPMap: once, and only when the device has a map).
ELVAST_C void SetGDevice(GDHandle device);
ELVAST_C void UseGDevPMap(GDHandle device);
// Attribute 0: the pixel size is not 1; 13 and 15: the device is the main device; others false.
ELVAST_C Boolean TestDeviceAttribute(GDHandle device, int16_t attribute);

// Raise or lower the minimal creation counter, only while the "MinimalGdiItemCreation" setting is
// on (while the counter is above 0, new colour ports and windows borrow shared regions); both answer
// the setting.
ELVAST_C Boolean EMUL_BeginGdiMinimalisticWindowCreationMode();
ELVAST_C Boolean EMUL_EndGdiMinimalisticWindowCreationMode();
// A nesting counter that nothing depends on.
ELVAST_C void EMUL_BeginQuietMinGdiAsserts();
ELVAST_C void EMUL_EndQuietMinGdiAsserts();
// Fixed results: ports are never buffered, the main device is the only one, and these do nothing.
ELVAST_C Boolean QDIsPortBuffered(GrafPtr port);
ELVAST_C Boolean QDIsPortBufferDirty(GrafPtr port);
ELVAST_C GDHandle GetNextDevice(GDHandle device);
ELVAST_C void QDFlushPortBuffer(GrafPtr port, RgnHandle region);
ELVAST_C void SetStdCProcs(void* procs);
ELVAST_C void StdBits(const BitMap* bits, const Rect* source, const Rect* destination, int16_t mode,
                      RgnHandle mask);
ELVAST_C void SetDeviceAttribute(GDHandle device, int16_t attribute, Boolean value);

// Graphics start-up: the screen depth (from a 16 x 16 bitmap compatible with the display), the library
// regions, the default port (bound to hWndMain, with a memory dc of its own; null in _SetPort selects
// it), the graphics settings, the pattern bitmap, the main device, the window-manager port over the
// desktop window, the arrow cursor in qd, the scratch dc and the display settings. The argument is
// not used. EMUL_ShutdownGraf releases what start-up made, the main device excepted.
ELVAST_C void InitGraf(void* globals);
ELVAST_C void EMUL_ShutdownGraf();
// Checks the display's raster capabilities on a memory dc: bit blocks, device-independent bitmaps,
// DIB to device and bitmaps over 64 KB; without the quick flag also stretching (both kinds) and the
// depth (above 8 bits passes; 8 asks the user, whose No fails; below 8 fails). A failure shows a
// system-modal error box naming the missing capability. True when the display is accepted.
ELVAST_C Boolean EMUL_VerifyDisplayCapabilities(Boolean quick);
// The screen's planes and bits per plane as start-up found them (gbits_per_pixel is their product,
// 32 from 16 on).
ELVAST_C int16_t gbits_per_plane;
ELVAST_C int16_t gscreen_planes;

namespace elvast::toolbox {

// Graphics start-up's library regions (the clip scratch, the last applied clip and five shared
// ones); false, with none of them left, when one cannot be made. Dispose frees them.
bool MakeLibraryRegions();
void DisposeLibraryRegions();
// The shared regions of minimal creation mode (null before graphics start-up).
enum class SharedRegion { Clip, Visible, Structure, Update, Content };
RgnHandle SharedRegionOf(SharedRegion which);
// The port null stands for in _SetPort (graphics start-up's default port), or null.
void SetDefaultPort(GrafPtr port);
GrafPtr DefaultPort();
// The dc the port draws through (a colour port's in its pixel map, a basic port's in the record), or
// null.
gdi::HDC PortDc(const GrafPort& port);
// Graphics start-up's scratch dc, for measuring in ports without a dc (null before start-up).
gdi::HDC ScratchDc();
// Graphics start-up's 8 x 8 monochrome bitmap that every pattern brush is made from (null before).
gdi::HBITMAP PatternBitmap();
// Binds the port again even when it is current already (after its dc changed under it).
void BindAgain(GrafPtr port);
// The default RGB colours of new colour ports become black on white.
void ResetDefaultPortColours();

// Graphics start-up's settings: "UseSafeXorMode" (0), "MinimalGdiItemCreation" (1) and
// "PurgeBytesForExhaustedGDIObjects" (4000000, the graphics objects' purge), written back with
// their defaults when absent.
void ReadGraphicsSettings();
bool UseSafeXorMode();
// Whether new colour ports borrow the shared regions now (the setting on and the counter above 0).
bool MinimalCreationActive();
// Tests only: disposes the main device, its pixel map and the system colour table (the library
// itself never releases them).
void ReleaseMainDeviceForTesting();
// The system colour table the main device made (null before).
CTabHandle SystemColourTable();
// Graphics shut-down's disposal of the gray region.
void DisposeGrayRegion();

// SetOrigin on any port, current or not: the rectangle and both regions move so that the top-left is
// (h, v); a dc it holds follows.
void SetPortOrigin(GrafPort& port, int16_t h, int16_t v);

// Selects the port's clip into its dc again (cut to its visible region when bound to a window, and to
// extra when not null), in device coordinates; without a dc nothing.
void ApplyPortClip(GrafPort& port, RgnHandle extra);

// Stores the error QDError answers next.
void SetQuickDrawError(OSErr error);

// Whether the port is a colour port (both top bits of its version word set).
bool IsColourPort(const GrafPort& port);

} // namespace elvast::toolbox
