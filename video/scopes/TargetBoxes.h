// The vectorscope's colour-bar targets: a small polar box around the nominal vector inside the four
// corners of a larger tolerance box, drawn with the anti-aliased arcs and lines.
#pragma once

#include <cstdint>

#include "video/scopes/AAPrimitives.h"

namespace pruvel {

// A point at radius r (pixels) and hue angle t (degrees, counter-clockwise on screen from +Cb) around
// (cx, cy), each coordinate truncated toward zero.
struct TargetPoint {
    int32_t x = 0;
    int32_t y = 0;
};
TargetPoint PolarPoint(double r, double t, int32_t cx, int32_t cy);

// One target: amplitude is the vector's length as a fraction of R (the graticule radius in pixels),
// angle its hue in degrees, width the tolerance box's size in hundredths of R (edges width / 2, corner
// ticks to width / 3 from the amplitude). The small box's centre arc and line use dark, the rest bright.
// Draws into the drawing target.
void DrawTargetBox(double amplitude, double angle, int32_t R, const ColourRamp& bright,
                   const ColourRamp& dark, double width, int32_t cx, int32_t cy);

} // namespace pruvel
