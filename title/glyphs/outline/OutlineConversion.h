// Conversion of the outline blocks a character's outline callback delivers into shape sets: glyph
// outline records (lines, quadratic splines and cubic curves in 16.16 fixed point), stored shape sets,
// free-form polygon records and contour path blocks, each cleaned up, grouped and triangulated in its
// own fixed order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/glyphs/outline/Contours.h"

namespace glyphs {

// Character flag bits that choose the block format and the polygon winding rule.
inline constexpr uint32_t kFlagContourPath = 0x200;
inline constexpr uint32_t kFlagPolygonNonZero = 0x1000;
inline constexpr uint32_t kFlagPolygonOdd = 0x2000;
// Outline option bit: empty the tiny boundaries of a polygon record.
inline constexpr uint32_t kOptionClearTiny = 1;

// Curve points per cubic group and per quadratic segment: N - 1 of N = 25 steps.
inline constexpr double kCurveSteps = 25.0;

// Fills the (empty) set from the block of `length` bytes. scale is the character's scale value: the
// Simplify tolerance is scale × 0.0000625 and glyph and polygon points get z = -scale. Inconsistent
// blocks are read only as far as they hold together, never past `length`; what cannot be read adds
// nothing. Contours with a coordinate that is not finite or beyond kCoordinateLimit are dropped.
// Throws std::bad_alloc when memory runs out.
void ConvertCharacterOutline(CShapeSet& set, int32_t scale, const uint8_t* block, size_t length,
                             uint32_t flags, uint32_t options);

// The steps of ConvertCharacterOutline, by format.
void ConvertGlyphOutline(CShapeSet& set, const uint8_t* block, size_t length, double steps, double tolerance,
                         double baseZ);
void ReadStoredShapes(CShapeSet& set, const uint8_t* block, size_t length);
void ConvertPolygonOutline(CShapeSet& set, const uint8_t* block, size_t length, double baseZ, uint32_t flags,
                           uint32_t options);
void ConvertContourPath(CShapeSet& set, const uint8_t* block, size_t length, double tolerance);

// A 16.16 value stored as its unsigned 16-bit fraction, then its signed 16-bit integer part.
double Fixed16_16(const uint8_t* at);

} // namespace glyphs
