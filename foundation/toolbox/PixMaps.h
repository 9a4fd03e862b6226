// Pixel maps of colour ports: the record with the platform objects behind it, its row bytes (with
// the extension for wide rows), its accessors, pixel patterns, and the byte order of 32-bit
// offscreen worlds. Main thread only.
#pragma once

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Types.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

#include <cstddef>

// The pixel-map record, in the Toolbox's field order with natural alignment; handles, the dc and the
// bitmaps are pointer-wide, so the record is 128 bytes here (94 packed on the 32-bit platform).
struct PixMap {
    Ptr baseAddr; // the bitmap section's bits; 0 for windows
    // Low 14 bits: bytes per row, or kRowBytesInExtension when the extension holds them; top bits:
    // 0x8000 on every pixel map, 0x4000 also on windows.
    int16_t rowBytes;
    Rect bounds;
    int16_t pmVersion;
    int16_t packType;
    int32_t packSize;
    int32_t hRes;
    int32_t vRes;
    int16_t pixelType; // 16 above 8 bits
    int16_t pixelSize;
    int16_t cmpCount;
    int16_t cmpSize;
    int32_t planeBytes;
    CTabHandle pmTable;
    Handle pmExt; // the row-bytes extension, or null
    win32::Hwnd window;
    gdi::HDC dc;
    gdi::HBITMAP bitmap;      // the bitmap section holding the pixels, or null
    gdi::HGDIOBJ savedObject; // what the section replaced in dc
    int32_t format;           // pixel byte-order code
    uint32_t masks[4];        // red, green, blue, alpha
    int16_t width;
    int16_t height;
    int16_t depth;
    uint8_t ownsDC; // 1: dc belongs to the map and is kept while the port is not current
    uint8_t reserved;
};
static_assert(offsetof(PixMap, rowBytes) == 8 && offsetof(PixMap, bounds) == 10 &&
                  offsetof(PixMap, packSize) == 24 && offsetof(PixMap, pixelType) == 36 &&
                  offsetof(PixMap, planeBytes) == 44 && offsetof(PixMap, pmTable) == 48 &&
                  offsetof(PixMap, window) == 64 && offsetof(PixMap, dc) == 72 &&
                  offsetof(PixMap, format) == 96 && offsetof(PixMap, width) == 116 &&
                  offsetof(PixMap, ownsDC) == 122 && sizeof(PixMap) == 128,
              "the 64-bit layout");

inline constexpr int16_t kRowBytesInExtension = 0x3F3F;
// Byte-order codes of a direct map: 0 the Win32 order (blue, green, red, alpha in memory; masks
// 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), 1 the classic order (alpha, red, green, blue).
// Indexed maps move between 2 and 4.
inline constexpr int32_t kPixFormatWin32 = 0;
inline constexpr int32_t kPixFormatClassic = 1;
inline constexpr int32_t kPixFormatIndexed = 2;
inline constexpr int32_t kPixFormatIndexedMasked = 4;

typedef GrafPtr GWorldPtr; // an offscreen world: a colour port at the start of its record

ELVAST_C Ptr GetPixBaseAddr(PixMapHandle map);
// The row bytes: the extension's value when there is one, else the low 14 bits of the field.
ELVAST_C int32_t GetPixRowBytes(PixMapHandle map);
ELVAST_C void GetPixBounds(PixMapHandle map, Rect* bounds);
ELVAST_C int16_t GetPixDepth(PixMapHandle map);
ELVAST_C uint32_t GetPixelsState(PixMapHandle map); // always 0xC0
ELVAST_C void SetPixelsState(PixMapHandle map, uint32_t state);
ELVAST_C Boolean LockPixels(PixMapHandle map); // always true
ELVAST_C void UnlockPixels(PixMapHandle map);
ELVAST_C PixMapHandle GetPortPixMap(GrafPtr port);
ELVAST_C PixMapHandle GetGWorldPixMap(GWorldPtr world);
// A cleared 32-byte handle; no pattern is built.
ELVAST_C Handle NewPixPat();
ELVAST_C void DisposePixPat(Handle pattern);
ELVAST_C Handle GetPortPenPixPat(GrafPtr port, Handle pattern); // answers pattern
ELVAST_C Handle GetPortBackPixPat(GrafPtr port, Handle pattern);
ELVAST_C void SetPortPenPixPat(GrafPtr port, Handle pattern);
ELVAST_C void SetPortBackPixPat(GrafPtr port, Handle pattern);
// Public 32-bit formats: 0 the classic order (code 1), 1 the Win32 order (code 0). -50 for a missing
// world, pixel-map handle or record. Get stores -1 for a code that is neither 0 nor 1; Assume
// records 0 or 1 without touching the pixels; Set reverses the bytes of every 32-bit pixel (width x
// height, row by row) when the format changes.
ELVAST_C OSErr EMUL_GetGWorld32PixmapFormat(GWorldPtr world, int32_t* format);
ELVAST_C OSErr EMUL_AssumeGWorld32PixmapFormat(GWorldPtr world, int32_t format);
ELVAST_C OSErr EMUL_SetGWorld32PixmapFormat(GWorldPtr world, int32_t format);

// Offscreen worlds: colour ports whose pixels are a top-down bitmap section in a memory dc of their
// own. NewGWorld makes one of bounds' size with its port rectangle at (0, 0) (depth 0: the screen
// depth); colour table, device and flags are not used. 0 with the world, or -108 with *world null
// when anything cannot be made (also for empty or negative bounds, or a size the platform refuses),
// leaving nothing behind; -50 without an out pointer or bounds.
ELVAST_C OSErr NewGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle table,
                         GDHandle device, uint32_t flags);
// Ignores null; the section, the dc and the record go.
ELVAST_C void DisposeGWorld(GWorldPtr world);
// Gives the world the new bounds as port rectangle and visible region and resizes its pixels (the
// old ones kept top-left as far as they fit; the same size with another depth changes nothing),
// then the widest clip. 0, or -108 when the new pixels cannot be made (the world keeps its old
// pixels); -50 without a world or bounds. The previous port is current again afterwards.
ELVAST_C OSErr UpdateGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle table,
                            GDHandle device, uint32_t flags);
// The current port and the main device (either pointer may be null).
ELVAST_C void GetGWorld(GWorldPtr* port, GDHandle* device);
// _SetPort with the port, then SetGDevice with the device.
ELVAST_C void SetGWorld(GWorldPtr port, GDHandle device);
ELVAST_C GDHandle GetGWorldDevice(GWorldPtr world); // the main device
// Rewrites the map for a byte-order code. Direct maps (above 8 bits): code 0 takes the Win32 masks,
// another code the given masks (false when masks is null); when the red, green and blue masks
// change, every 32-bit pixel has its bytes reversed and the masks and code are stored. Indexed maps:
// from code 2 to 4 or back, the section's colour table has each entry's bytes moved from the
// source masks' byte positions to the target's. Other moves change nothing. True unless masks
// were missing (or the map is null).
ELVAST_C Boolean EMUL_SetDirectPixmapFormat(int32_t code, PixMap* map, const uint32_t* masks);

namespace elvast::toolbox {

// A new pixel map for a colour port: flag 0x8000, pixel and component size the screen depth (or the
// description, row bytes to plane bytes, of a device map requested with RequestDevicePixMap: the
// request is then used up). The standard colour table of the depth (none for 1 bit or before start-up). Null
// without memory.
PixMapHandle NewPortPixMap();
void RequestDevicePixMap(PixMapHandle device);
// Disposes a colour port's map with what it owns: the section (after the saved object is selected
// back), the dc (deleted when owned, else given back to the window), the window, the extension.
void DisposePortPixMap(PixMapHandle map);
// Makes or resizes the pixels of a world for the rectangle at the depth (0: the screen depth); the
// world's origin follows the rectangle's top-left. False when the dc or the section cannot be made;
// the world then keeps what it had.
bool SizeWorldPixels(GrafPort& world, const Rect& rect, int16_t depth);

// Reverses the byte order of each of the map's width x height 32-bit pixels, row by row.
void ReversePixelBytes(PixMap& map);

// Stores row bytes with the 0x8000 flag (and 0x4000 when window is set), through the extension from
// 0x3FFF on; a smaller value disposes the extension. False when the extension cannot be made.
bool SetPixRowBytes(PixMap& map, int32_t rowBytes, bool window);

} // namespace elvast::toolbox
