// The font file's own values, read with FreeType unscaled, for tests that judge what the library drew
// or handed to the rasteriser: a glyph's box and advance, and the font's A + D (its box's height).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "outside/ruskade/tests/TestFontFolder.h"

namespace document_test {

struct FontFileGlyph {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, advance = 0;
    double units = 0; // A + D of the font
};

// False when DejaVu Sans cannot be read or has no glyph for the code.
inline bool DejaVuGlyph(uint32_t code, FontFileGlyph& glyph) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const bool ok = FT_Init_FreeType(&library) == 0 &&
                    FT_New_Face(library, ruskade_test::kDejaVuSans, 0, &face) == 0 &&
                    FT_Load_Char(face, code, FT_LOAD_NO_SCALE) == 0;
    if (ok) {
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        glyph = {double(m.horiBearingX),
                 double(m.horiBearingY - m.height),
                 double(m.horiBearingX + m.width),
                 double(m.horiBearingY),
                 double(m.horiAdvance),
                 double(face->bbox.yMax - face->bbox.yMin)};
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return ok;
}

} // namespace document_test
