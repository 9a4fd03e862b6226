// Ramps painted straight into a block of 32-bit pixels, without a surface or characters: a plain fill,
// a four-corner ramp over the whole block, a four-corner ramp over a rotated box mixed with a texture,
// and a two-colour ramp over a rotated box keyed by a texture, each with an optional shine line. They
// touch no state of the library. Empty blocks (a side of 0 or less) and null records are left alone.
#pragma once

#include <cstdint>

#include "title/glyphs/GlyphRecords.h"

namespace glyphs {

// The rotated box of the box ramps, in the block origin's coordinates.
struct DirectBox {
    double centreX = 0, centreY = 0, halfWidth = 0, halfHeight = 0, angle = 0, originX = 0, originY = 0;
};

// Every pixel gets the value; rows are (stride / 4) pixels apart.
void FillRectangle(const GRPixelBlock& block, uint32_t value);
// The ramp's four corners at the block's corners, weighed by (1 − distance / diagonal)^4, in double
// precision; rows are width pixels apart whatever the stride.
void PaintFourCornerRamp(const GRPixelBlock& block, const GRRampRecord& ramp);
// The four corners at the box's corners (the weights grow again outside it); the texture, when the
// callback is given, alpha-mixed by the mixing block (32 bytes or null).
void PaintTexturedFourCornerRamp(const GRPixelBlock& block, const DirectBox& box, const GRRampRecord& ramp,
                                 GRTextureCallback callback, const uint8_t* mixing, void* user);
// The two-colour ramp of the record (null: transparent black, no shine) over the box; the texture
// record's colour or tint and its key into alpha.
void PaintClassicRamp(const GRPixelBlock& block, const DirectBox& box, const GRClassicRampRecord* ramp,
                      const GRTextureRecord* texture);

// A channel of the whole-block ramp as it is stored: truncated, and 255 for anything outside 0..255.
uint32_t StoredChannel(double v);

} // namespace glyphs
