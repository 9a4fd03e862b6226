// Anti-aliased drawing straight into the pixels of a 32-bit bottom-up bitmap: colour ramps, Wu lines
// (blended) and Wu circles and arcs (replacing), drawn into one module-wide drawing target.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "video/scopes/ScopeServices.h"

namespace pruvel {

// Entry k of the ramp of colour c is c - k (c >> 8) per channel: 0 the colour, 255 about 1/256 of it.
// An index into a ramp is a transparency.
using ColourRamp = std::array<RGB16, 256>;
void BuildColourRamp(ColourRamp& ramp, const RGB16& colour);
// The pixel value of a ramp entry: each channel >> 8, top byte 0.
uint32_t RampPixel(const RGB16& entry);

// Makes the bitmap the drawing target, drawn on wholly; SetDrawClip then keeps every pixel written
// inside the rectangle (y downward). The target is one slot for the process: the primitives and the
// vectorscope must not run on two threads at once.
void SetDrawTarget(gdi::HBITMAP bitmap);
void SetDrawClip(const ScopeRect& clip);

// Writes the ramp entry (replacing, top byte 0) at (x, y) of the surface when it lies inside clip.
void PlotPixelFromRamp(int32_t x, int32_t y, const RGB16& entry, const ScopeSurface& surface,
                       const ScopeRect& clip);

// Cohen-Sutherland clipping of a segment to xmin .. xmax - 1, ymin .. ymax - 1; the clipped ends are
// written back. False when nothing is left.
bool ClipLineToRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t xmin, int32_t ymin,
                    int32_t xmax, int32_t ymax);

// The intensity table of a circle of radius r: entry i (0 .. r) is
// floor((ceil(q) - q) x 255 + 0.5), q = sqrt(r r - i i).
std::vector<uint8_t> CircleIntensities(int32_t radius);

// Radii above this draw nothing (their tables and loops would be unbounded by any bitmap).
inline constexpr int32_t kMaxCircleRadius = 32767;

// An anti-aliased line into the drawing target (bitmap coordinates, y downward).
void DrawAALine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const ColourRamp& ramp);
// An anti-aliased circle of radius (right - left) / 2, its vertical offsets scaled to the rectangle's
// height; it shades toward black, so it assumes a dark background.
void DrawAAEllipse(const ScopeRect& rect, const ColourRamp& ramp);
// An anti-aliased arc of the circle in the square, counter-clockwise on screen from start to end whole
// degrees (0 is +x, 90 up).
void DrawAAArc(const ScopeRect& square, int32_t start, int32_t end, const ColourRamp& ramp);

} // namespace pruvel
