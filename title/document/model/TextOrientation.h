// Text direction, alignment and the caret line of a text line.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// The caret at (id, offset) resolved along the chain: bottom and top points and the angle it is turned
// by; false for a hidden line, null points or an offset past the line's records.
uint8_t GetCaretLine(LayoutRecord* layout, uint32_t id, int32_t offset, double* bottom, double* top,
                     double* angle);

} // namespace restrel
