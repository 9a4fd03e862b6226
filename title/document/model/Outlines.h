// The outline callbacks Valdric calls with a glyph parameter object to get a glyph's outline: the
// character of a font, a logo image, a draw object, a straight underline and an underline along a
// spline. Each answers the outline's length in bytes (asked with no buffer), 0 for no outline.
// Outlines are not written yet: every source answers 0, so Valdric draws no ink for the glyph.
#pragma once

#include <cstdint>

#include "title/glyphs/GlyphRecords.h"

namespace restrel {

int32_t CharacterOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix* matrix);
int32_t LogoOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                    const GRFixedMatrix* matrix);
int32_t GraphicOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                       const GRFixedMatrix* matrix);
int32_t UnderlineOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                         const GRFixedMatrix* matrix);
int32_t SplineUnderlineOutline(void* parameters, uint16_t code, uint8_t* box, int32_t size, uint8_t* buffer,
                               const GRFixedMatrix* matrix);

} // namespace restrel
