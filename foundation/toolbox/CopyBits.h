// Copies between bit maps, pixel maps and ports with a transfer mode, scaling and a mask region, over
// the GDI stand-in's blits. Main thread only.
#pragma once

#include "foundation/toolbox/Ports.h"

// Source and destination are a port's bits (&port->portBits, both top bits of the row-bytes word
// set), a pixel map (top bit set) or a plain 1-bit bit map (source only: a plain destination, or a
// destination without a dc, draws nothing). Modes 1 and 9 OR the source in, 2 and 34 XOR it, 3 keeps
// the destination where the source is clear, 5 ORs the inverted source, 7 ANDs, 27 paints white, and
// every other mode (negative ones too) copies. With a mask, the destination's clip is cut to it for
// the copy: afterwards a port has its own clip selected again and a pixel map the widest clip
// (-32000 to 32000). Null arguments draw nothing.
ELVAST_C void CopyBits(const BitMap* source, const BitMap* destination, const Rect* sourceRect,
                       const Rect* destinationRect, int16_t mode, RgnHandle mask);
// Copies through the set bits of the mask bit map (placed at sourceRect's position, moved to
// destinationRect's) into a port's bits only: the masked area is erased to the background and the
// source copied into it in mode 0. maskRect is not used. The current port and clip are restored.
ELVAST_C void CopyMask(const BitMap* source, const BitMap* mask, const BitMap* destination,
                       const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect);

namespace elvast::toolbox {

// Graphics shut-down: the private pixel map that carries plain bit maps is reset.
void ResetCopySource();

} // namespace elvast::toolbox
