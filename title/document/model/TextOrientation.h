// Text direction, alignment, the caret line of a text line, and its baseline and tab guides.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's segment callback: only its first operation is called, with the two ends (x, y).
class SegmentCallback {
public:
    virtual void Segment(const double* start, const double* end) = 0;

protected:
    ~SegmentCallback() = default;
};

uint8_t GetVerticalText(LayoutRecord* layout, uint32_t id, uint8_t* vertical);
// Switches the direction; a box or block chain turns as a whole by its first line (and back again to
// where it was); swap exchanges the coordinates of a free line.
uint8_t SetVerticalText(LayoutRecord* layout, uint32_t id, uint8_t vertical, uint8_t swap);
uint8_t SetLineAlignment(LayoutRecord* layout, uint32_t id, int32_t alignment);
uint8_t EnumBaselines(LayoutRecord* layout, uint32_t id, SegmentCallback* callback);
uint8_t EnumTabLines(LayoutRecord* layout, uint32_t id, SegmentCallback* callback);

// The caret at (id, offset) resolved along the chain: bottom and top points and the angle it is turned
// by; false for a hidden line, null points or an offset past the line's records.
uint8_t GetCaretLine(LayoutRecord* layout, uint32_t id, int32_t offset, double* bottom, double* top,
                     double* angle);

} // namespace restrel
