// Mavrel's multi-stop gradients (linear, radial, spherical) rendered into 32-bit rows one row per
// call, with a per-pixel noise from the additive generator that breaks up banding.
#pragma once

#include <cstdint>

struct CompositLayer;

namespace mavrel {

enum class GradientKind { Linear, Radial, Spherical };

// The curve every colour channel goes through: 255 sin(i × 3.14159 / 510), kept to six decimals.
double GradientCurve(int32_t index);

// A new state at row 0 covering all columns, or null for fewer than two stops, a noise divisor of 0,
// null arrays or short memory. a, b, c, d are (x0, y0, x1, y1) for a linear gradient (the stops lie
// on that segment) and the centre and a point on the full radius for the others. Positions (fractions
// of the length) and colours (0xAARRGGBB) are copied.
void* BeginGradient(GradientKind kind, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c,
                    int32_t d, const double* positions, const uint32_t* colours, int32_t count, double noise);
// Sets the first column, the row and the columns per call, and clears the rows-remain flag.
void OffsetGradient(void* state, int32_t firstColumn, int32_t row, int32_t columnCount);
// Fills the state's columns (within its width) of the row whose column 0 is at pixels, then moves to
// the next row; answers that row number (0 for no state).
int32_t RenderGradient(void* state, uint32_t* pixels);
void EndGradient(void* state);
// Renders every row of the layer's access rectangle; nothing for a refused access, an empty rectangle
// or stops Begin refuses. Always 0.
int32_t GradientScanline(GradientKind kind, CompositLayer* layer, int32_t a, int32_t b, int32_t c, int32_t d,
                         const double* positions, const uint32_t* colours, int32_t count, double noise);

} // namespace mavrel
