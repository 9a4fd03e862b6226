// Moving a layout's whole content, enlarging its frame and removing its empty objects.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// Every object moves by (dx, dy): a box or block chain through its box origin, every line of another
// chain, every draw object.
void ShiftContent(LayoutRecord* layout, double dx, double dy);
// The frame grows by left + right and top + bottom pixels (each sum truncated toward zero, the frame
// kept at least 0) and the content moves by (left, top). Flag 1 moves the safe areas with the content;
// flags 1 or 2 keep their pixel extent in the new frame (with neither they keep their fractions).
void ExtendLayout(LayoutRecord* layout, double left, double top, double right, double bottom, uint32_t flags);
// Deletes the first lines of empty chains and the paths of fewer than two control points whose ids
// [first, end) does not hold; 1 when anything was deleted.
uint8_t DeleteEmptyObjects(LayoutRecord* layout, const uint16_t* first, const uint16_t* end);

// Every chain of plain lines becomes one block chain per line (set up from chain-defaults row 4, taking
// the old chain's wrap, leading and tab settings, locked both ways), each line losing its hard end and
// measured again, its chain's box at the top left of the line's bounds; a chain of one line of another
// type only loses that line's hard end.
void SplitPlainChains(LayoutRecord* layout);

} // namespace restrel
