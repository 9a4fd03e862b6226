// The fragment renderer of one character: it owns the character's scan converter and draws the
// character's fragments into its grid. The drawing of the fragment kinds is added with them.
#pragma once

#include <cstdint>
#include <memory>

#include "title/glyphs/raster/GlyphRasterizer.h"

namespace glyphs {

class CXyR {
public:
    uint8_t mitredJoins = 0; // character flag 0x400: mitred instead of rounded joins
    // Made when the character's grid is first drawn.
    std::unique_ptr<CGlyphRasterizer> rasterizer;
};

} // namespace glyphs
