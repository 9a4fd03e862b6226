// Mapping a layout made for one frame (width, height, aspect) onto another, and the finishing steps
// after a layout was read.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

struct FrameSize {
    double width = 0.0, height = 0.0, aspect = 0.0;
};

// The factors from the current frame (w1, h1, a1) to the target (w0, h0, a0): sx = (w0 / a0) / (w1 / a1),
// sy = h0 / h1, s the smaller, qx = sx / a1 * a0 (the x factor of positions). Not usable when a frame
// value is not a finite positive number: a zero frame would turn every coordinate into NaN.
struct ScaleRecord {
    double sx = 1.0, sy = 1.0, s = 1.0, qx = 1.0;
    bool usable = false;
};
ScaleRecord MakeScaleRecord(const FrameSize& current, const FrameSize& target);

// Prepares the text (missing fonts replaced, every line laid out again, font map repaired); with a usable
// target scales every table, chain and object (or only the objects whose ids the sorted list
// [first, end) holds) and stores the target as the layout's frame; then places the text again.
void RescaleLayout(LayoutRecord& layout, const FrameSize& current, const FrameSize* target, bool keepCaches,
                   const uint16_t* first, const uint16_t* end);

// The step after a layout was read: a zero aspect gets the one its frame implies, the layout is rescaled
// to the target (bit 8 of the options keeps caches), draw objects of primitive 0 are deleted from pages
// with two or more, and bit 9 prunes the styles.
void NormaliseLoadedLayout(LayoutRecord& layout, const FrameSize* target, uint32_t options);

// After a layout was read from layout XML: normalised, its identifier sets rebuilt and its content
// extent computed again.
void FinishLoadedLayout(LayoutRecord& layout);

} // namespace restrel
