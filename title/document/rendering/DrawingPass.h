// The drawing pass: a layout drawn into a pixel layer for dirty rectangles. The background (when it is
// on, its shader over each band as a graphic glyph) and the objects whose effects bounds meet the
// rectangles, layer by layer and within a layer by group: a graphic turned about its centre; a text
// line as its underline runs and then the glyphs of its characters, turned with the line about its
// position (a line on a spline: set along its path, its underlines as bands along it), the painters of
// a style run laid over the line's or the run's box when the style asks. One character surface covers
// each band of the target.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

enum DrawFlag : uint32_t { kDrawBackground = 1, kDrawObjects = 2 };

// A spline underline run: where it starts and ends along the path, its settings and its last character.
struct SplineRun {
    uint32_t style = 0, textDescription = 0;
    double thickness = 0.0;
    double start = 0.0, end = 0.0;
    double lastAdvance = 0.0, lastCentre = 0.0;
};
// The run's last character is the one at x: its advance and its centre x + (advance - inset) / 2; the
// band reaches half an advance past that centre.
void SetUnderlineRunEnd(SplineRun& run, double x, const TextCharacter& c);

// Draws for the rectangles (left, top, right, bottom each), each clipped to the layer; 1 when the pass
// ran, 0 for a null layout or layer or when the layer's pixels cannot be reached.
int32_t DrawLayout(LayoutRecord& layout, const std::vector<Bounds>& rectangles, uint32_t flags,
                   PLLayer layer);
// For one rectangle of two corners.
int32_t DrawLayoutRect(LayoutRecord& layout, Point2 first, Point2 second, uint32_t flags, PLLayer layer);

} // namespace restrel
