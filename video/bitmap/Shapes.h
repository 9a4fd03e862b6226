// Alpha-blended circles and rectangles drawn into 16-bit weight images (0 to 4096): hard, sampled
// or soft-edged circles and ellipses, and rectangles with sub-pixel edges, rounded or soft corners.
// Geometry is in pixels as single-precision floats; a value that is not finite, or whose position in
// 1/64 pixel leaves 32 bits, draws nothing.
#pragma once

#include <array>
#include <cstdint>

#include "video/bitmap/bmp_image.h"

namespace zephrel {

// Shape flags beside the field choice (bit 0) and field-only (bit 1).
inline constexpr int32_t ALPHA_MODE_MASK = 0x70;
inline constexpr int32_t ALPHA_MODE_ADD = 0x00;
inline constexpr int32_t ALPHA_MODE_MAX = 0x10;
inline constexpr int32_t ALPHA_SHAPED = 0x10000;
inline constexpr int32_t ALPHA_SOFT = 0x20000;
inline constexpr int32_t ALPHA_COSINE = 0x40000;
inline constexpr int32_t ALPHA_ROUND_CORNERS = 0x800000;

// Falloff profiles from 4096 at entry 0 to 0 at the last: edge profiles by distance (1024 steps)
// and corner profiles by squared distance (2048 steps).
using EdgeFalloff = std::array<uint16_t, 1025>;
using CornerFalloff = std::array<uint16_t, 2049>;
// The linear edge profile, 4096 - 4k, is built at compile time; the others, which need the cosine
// and the square root, once on first use.
constexpr EdgeFalloff MakeFalloffLinear() {
    EdgeFalloff table{};
    for (size_t k = 0; k < table.size(); ++k) table[k] = uint16_t(4096 - 4 * k);
    return table;
}
inline constexpr EdgeFalloff falloff_linear = MakeFalloffLinear();
const EdgeFalloff& falloff_cosine();      // round(2048 (1 + cos(pi k / 1024)))
const CornerFalloff& falloff_linear_sq(); // round(4096 (1 - sqrt(k / 2048)))
const CornerFalloff& falloff_cosine_sq(); // round(2048 (1 + cos(pi sqrt(k / 2048))))

// Rewrites every row of the field selection of flags: 0 outside the circle of `radius` around
// (centreX, centreY), the shape's weight inside. edgeWidth <= 0 gives a hard edge sampled 16 times
// per edge pixel; otherwise the weight falls off over edgeWidth inside the radius (ALPHA_COSINE for
// the cosine profile). Image row y spans [y, y + 1) x rowHeight in the units of centre and radius;
// a row height that is not positive draws nothing.
void AlphaCircle(bmp_image* image, float centreX, float centreY, float radius, float edgeWidth,
                 float rowHeight, int32_t flags);
// Draws the rectangle (x, y, width, height) into the image's weights, clipped to the image. Without
// ALPHA_SHAPED (or with neither ALPHA_SOFT nor ALPHA_ROUND_CORNERS) edges are exact to 1/64 pixel, a
// pixel weighs the area it covers (also when both edges of an axis fall within it), and weights
// combine by ALPHA_MODE_ADD (saturating at 4096) or ALPHA_MODE_MAX; with them corners of radii
// (radiusX, radiusY) are rounded and edges soft, and no weight is lowered.
void AlphaRect(bmp_image* image, float x, float y, float width, float height, float radiusX, float radiusY,
               int32_t flags);

} // namespace zephrel
