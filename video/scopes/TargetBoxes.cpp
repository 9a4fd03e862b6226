// The vectorscope's target boxes.
#include "video/scopes/TargetBoxes.h"

#include <cmath>

namespace pruvel {

TargetPoint PolarPoint(double r, double t, int32_t cx, int32_t cy) {
    // The degree factor is taken in single precision, as the graticule's other angles are.
    const double phi = -t * double(float(M_PI / 180.0));
    return TargetPoint{int32_t(cx + r * std::cos(phi)), int32_t(cy + r * std::sin(phi))};
}

void DrawTargetBox(double amplitude, double angle, int32_t R, const ColourRamp& bright,
                   const ColourRamp& dark, double width, int32_t cx, int32_t cy) {
    const auto arc = [&](double a, double t1, double t2, const ColourRamp& ramp) {
        const int32_t s = int32_t(R * a * 2);
        const int32_t left = cx - s / 2, top = cy - s / 2;
        DrawAAArc(ScopeRect{left, top, left + s, top + s}, int32_t(t1), int32_t(t2), ramp);
    };
    const auto spoke = [&](double t, double a1, double a2, const ColourRamp& ramp) {
        const TargetPoint from = PolarPoint(R * a1, t, cx, cy), to = PolarPoint(R * a2, t, cx, cy);
        DrawAALine(from.x, from.y, to.x, to.y, ramp);
    };
    const double w2 = width / 2 / 100, w3 = width / 3 / 100;
    const double inner = amplitude - 0.045, outer = amplitude + 0.045;

    arc(amplitude, angle - 3, angle + 3, dark);
    arc(inner, angle - 3, angle + 3, bright);
    arc(outer, angle - 3, angle + 3, bright);
    spoke(angle, inner, outer, dark);
    spoke(angle - 3, inner, outer, bright);
    spoke(angle + 3.2, inner, outer, bright); // the far side sits at 3.2 degrees

    arc(amplitude - w2, angle - 10, angle - 7, bright);
    arc(amplitude - w2, angle + 7, angle + 10, bright);
    const bool outerCorners = amplitude + w2 < 1.0;
    if (outerCorners) {
        arc(amplitude + w2, angle - 10, angle - 7, bright);
        arc(amplitude + w2, angle + 7, angle + 10, bright);
    }
    spoke(angle - 10, amplitude - w2, amplitude - w3, bright);
    spoke(angle + 10, amplitude - w2, amplitude - w3, bright);
    // A box reaching past the graticule circle has its outer ticks start on the circle.
    const double tickFrom = outerCorners ? amplitude + w2 : 1.0;
    spoke(angle - 10, tickFrom, amplitude + w3, bright);
    spoke(angle + 10, tickFrom, amplitude + w3, bright);
}

} // namespace pruvel
