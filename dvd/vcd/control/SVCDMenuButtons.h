// A menu's buttons as the play sequence sees them: their selection order by label kind and their
// areas in the play sequence's 0-255 coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"

// The link kinds of button labels that take the last places of a menu's selections.
inline constexpr int32_t kButtonKindReturn = 3;   // "GOUP"
inline constexpr int32_t kButtonKindNext = 4;     // "NEXT"
inline constexpr int32_t kButtonKindPrevious = 5; // "PREVIOUS"

// The selection order of buttons with these labels, as indices into `labels`: first every button
// whose label is not a return, next or previous link, then the return, the previous and the next
// buttons; each group keeps the given order. A label of any bytes is read only as far as it goes.
std::vector<uint32_t> SVCDButtonSelectionOrder(const std::vector<std::string>& labels);

// x1, y1, x2, y2 of a button in a frame: x × 255 / frame width and y × 255 / frame height, with
// integer division truncating toward zero, each kept in its low 8 bits. A frame of zero width or
// height gives zeros for that axis.
std::array<uint8_t, 4> SVCDButtonArea(const PixelRect& button, const PixelRect& frame);
