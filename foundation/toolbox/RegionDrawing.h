// Drawing regions into the current port's dc: frames and fills with the pen's pattern brush or a
// given pattern, erasing to the background colour, inverting. Regions are in the port's local
// coordinates. A port without a dc, or a region without its platform region, draws nothing. Main
// thread only.
#pragma once

#include "foundation/toolbox/Ports.h"

// The band inside the region, pen width wide at the sides and pen height high at top and bottom.
ELVAST_C void MacFrameRgn(RgnHandle region);
ELVAST_C void MacPaintRgn(RgnHandle region);
// With a brush made from the pattern (through the shared pattern bitmap), deleted afterwards.
ELVAST_C void _FillRgn(RgnHandle region, const Pattern* pattern);
// With a solid brush of the dc's background colour; nothing when that brush cannot be made.
ELVAST_C void EraseRgn(RgnHandle region);
ELVAST_C void MacInvertRgn(RgnHandle region);
