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

// The failure value of the colour calls.
inline constexpr uint32_t kClrInvalid = 0xFFFFFFFF;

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

} // namespace gdi
