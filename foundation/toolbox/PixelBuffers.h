// The pixel buffers behind offscreen pixel maps: bitmap sections made and deleted with the memory
// accounting, and the display settings that steer how copies and sections are made. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Gdi.h"

// A top-down bitmap of width x |height| at depth bits. Above 8 bits: with "UseBitfieldsIfPossible"
// on, a section with channel masks in the classic byte order (format code 1; depth 16: red 0x00F0,
// green 0x0F00, blue 0xF000, alpha 0x000F; depth 32: red 0x0000FF00, green 0x00FF0000, blue
// 0xFF000000, alpha 0x000000FF); with it off, plain RGB and format code 0 (1 while forced, see
// EMUL_ForceBitmapCreationBitfields). Depth 24 is always plain (code 0, the Win32 masks). Up to 8
// bits: format code 2 and a table of the first system colours (depth 1: black and dc's background
// colour); at depth 1 a device-dependent bitmap without base address unless gCreate_DIB_B is set.
// Null when the Memory Manager cannot make room or the platform refuses twice (once more after a
// purge). baseAddress, formatCode and masks (4 values) may each be null.
ELVAST_C gdi::HBITMAP CreatePixelBuffer(gdi::HDC dc, int32_t width, int32_t height, int16_t depth,
                                        void** baseAddress, int32_t* formatCode, uint32_t* masks);
// Deletes a bitmap of CreatePixelBuffer; its memory leaves the accounting only when dc is not null.
// 0, or -50 when the bitmap cannot be inspected.
ELVAST_C OSErr DeletePixelBuffer(gdi::HDC dc, gdi::HBITMAP bitmap);
// Raises the force-bitfields counter when the flag's low byte is not 0, else lowers it; the flag.
ELVAST_C int32_t EMUL_ForceBitmapCreationBitfields(int32_t flag);
// Stores the flag (start value "UseDirectDraw") and answers the previous one; no copy reads it.
ELVAST_C Boolean EMUL_EnableCopyBitsDirectDraw(Boolean flag);

namespace elvast::toolbox {

struct DisplaySettings {
    Boolean useDirectDraw = 1;
    Boolean useStretchBlt = 0;
    Boolean useBitfieldsIfPossible = 0;
    Boolean workaroundStretchDIBitsBug = 1;
};

// Graphics start-up's read of "UseDirectDraw", "UseStretchBlt", "UseBitfieldsIfPossible" and
// "WorkaroundStretchDIBitsBug" (the current values as defaults, written back when absent). With
// bit fields on, a 1 x 1, 32-bit section on hWndMain's dc proves them; when it cannot be made,
// bit fields and StretchBlt are both turned off.
void ReadDisplaySettings();
DisplaySettings& CurrentDisplaySettings();

} // namespace elvast::toolbox
