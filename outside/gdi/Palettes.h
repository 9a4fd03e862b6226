// Logical palettes of the GDI stand-in: made from a LOGPALETTE block, read back, and searched for the
// entry nearest to a colour.
#pragma once

#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace gdi {

struct PaletteObject;
// A palette; palettes belong to the process, one thread at a time per palette.
using HPALETTE = PaletteObject*;

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

// A LOGPALETTE block: version 0x300 (u16), count (u16, 1 to 65535), then count entries of red,
// green, blue and flags bytes. Null with kErrorInvalidParameter for another version or count 0, and
// with kErrorNotEnoughMemory when FailNextCreationsForTesting says so.
HPALETTE CreatePalette(const void* logPalette);
// Copies entries from start; answers the number copied (the palette's size when entries is null).
uint32_t GetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count, PaletteEntry* entries);
// The index of the entry nearest to the colour (0x00BBGGRR): least sum of squared differences, the
// first of equals. kClrInvalid for a bad palette.
uint32_t GetNearestPaletteIndex(HPALETTE palette, uint32_t colour);
bool DeleteObject(HPALETTE palette);
// A halftone palette for a palette display: 256 entries, the 6 x 6 x 6 colour cube (levels 0, 51,
// ..., 255; red varying fastest) and then a grey ramp of 40 steps. Null for a bad dc.
HPALETTE CreateHalftonePalette(HDC dc);

// The stock palette (GetStockObject(DEFAULT_PALETTE)): this stand-in's 20 static colours, 0 to 9
// then 246 to 255 of an 8-bit system palette. Deleting it succeeds and does nothing.
HPALETTE GetStockPalette();

// The system palette of a palette display (the screen depth of GetDeviceCaps is 8): 256 entries,
// the stand-in's static colours at 0 to 9 and 246 to 255, black between. Copies entries from start
// and answers the number copied (256 when entries is null); 0 on other depths or for a bad dc.
uint32_t GetSystemPaletteEntries(HDC dc, uint32_t start, uint32_t count, PaletteEntry* entries);

// A dc of the display driver: "DISPLAY" (any letter case) gives a screen dc (CreateScreenDC); the
// driver and device of a printer installed for tests give a printer dc (Printers.h); another driver
// fails with kErrorInvalidParameter. Delete it with DeleteDC.
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* mode);

// Palette use of the system palette: with static colours, or all but black and white free.
inline constexpr uint32_t kSysPalStatic = 1;
inline constexpr uint32_t kSysPalNoStatic = 2;

// Selects the palette into the dc (as a background palette or not) and answers the one before (the
// stock palette at first); null for a bad dc or palette. Nothing is drawn with it here.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool background);
// Maps the dc's palette into the system palette: answers its entry count (recorded, not applied).
uint32_t RealizePalette(HDC dc);
bool UnrealizeObject(HPALETTE palette);
// Sets the process-wide palette use and answers the one before (kSysPalStatic at first); 0 for a bad
// dc or use.
uint32_t SetSystemPaletteUse(HDC dc, uint32_t use);

// What the palette calls did, for tests; cleared by ResetPaletteCallsForTesting (which also gives
// back kSysPalStatic).
struct PaletteCalls {
    uint32_t selects = 0;
    uint32_t backgroundSelects = 0;
    uint32_t realizes = 0;
    uint32_t unrealizes = 0;
    uint32_t systemUseSets = 0;
    uint32_t systemUse = kSysPalStatic;
    HPALETTE lastSelected = nullptr;
};
PaletteCalls PaletteCallsForTesting();
void ResetPaletteCallsForTesting();

} // namespace gdi
