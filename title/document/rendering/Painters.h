// A glyph's look as Valdric's painters and fragments: the soft shadows of the style, painters 2 to 15
// from the style's shaders (flat colour, four-corner ramp, two-colour linear or radial ramp, bevel, each
// with an optional glint and texture mixed in), and the style's fragments. Runs between the face and
// the finish of every glyph, with the painter context's box and origin set.
#pragma once

#include <cstdint>

#include "title/document/rendering/RenderContext.h"

namespace restrel {

// 0xAARRGGBB with alpha 255 − xpar.
uint32_t ColourWord(const ColorSpec& colour);
// An alpha scaled by the pass's opacity: t = trunc(alpha × 255 × opacity), then t / 255 rounded down
// as (t + 1 + t / 256) / 256; kept within 0 to 255.
uint32_t ScaledAlpha(uint32_t alpha, double opacity);

// Both steps for the glyph: painters, then fragments.
void SetPaintersAndFragments(PainterContext& context);
void SetPainters(PainterContext& context);
void SetFragments(PainterContext& context);
// Painter n from the shader.
void SetPainterFromShader(PainterContext& context, int32_t painter, const ShaderRecord& shader);
// The soft shadow of a shadow fragment, its colour listed once in the pass.
void SetSoftShadow(PainterContext& context, const Fragment& fragment, const ShaderRecord& shader);
// The mixer of a texture into the main shader (slots 2 and 3) written to the slot.
GRShader MakeTextureMixer(const TextureSource& texture, int32_t slot);

} // namespace restrel
