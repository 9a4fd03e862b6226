// The two calls that switch an 8-bit display between the emulation's palette and the system's static
// colours. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Palettes.h"

// On an 8-bit display (gbits_per_pixel) realizes gcurrent_palette, or at first gworld_palette (which
// then becomes gcurrent_palette), on a display dc with the static colours freed; other depths do
// nothing. Answers gcurrent_palette as it was on entry.
ELVAST_C gdi::HPALETTE EMUL_AssertJMPalette();
// On an 8-bit display gives the system palette its static colours back; other depths do nothing.
ELVAST_C void EMUL_AssertSystemPalette();
