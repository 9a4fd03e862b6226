// Textures and logo boxes of the painters: the texture context a shader's texture (or a logo shown as a
// texture) is read through, the texture callback Valdric reads its pixels with, and the painter box of
// a glyph widened by its style's fragments. Textures are not read yet: no texture context is made, so
// every painter paints its colours alone.
#pragma once

#include <cstdint>
#include <memory>

#include "title/document/model/Layout.h"

namespace restrel {

struct PainterContext;
struct TextCharacter;

// What the mixer choice reads of a texture, and the texture's pixels.
struct TextureContext {
    virtual ~TextureContext() = default;
    double textureMix = 0.0;
    double textureAlphavsKey = 0.0;
    double rampAlphavsKey = 0.0;
};

// The texture context of the shader's texture (or of the painter context's logo texture for its logo
// painter); none while textures are not read.
std::unique_ptr<TextureContext> CreateTextureContext(const PainterContext& context,
                                                     const ShaderRecord& shader, int32_t painter);
// Valdric's texture callback over a texture context: a transparent pixel while textures are not read.
uint32_t ReadTexturePixels(int32_t x, int32_t y, void* context);

// The painter box from a position and a size, widened on every side by the widest fragment of the
// style that counts (fragment sizes in 1/640 of the glyph size unless the style's sizes are absolute;
// fragments annotated 65540 do not count).
void SetPainterBox(PainterContext& context, double x, double y, double width, double height);
// A logo character's box and logo texture: the logo shows through the painter of the style's first
// fragment annotated 65538.
void SetCharacterLogoTexture(PainterContext& context, uint32_t logo, double x, double y, double width,
                             double height);
// The same for a logo graphic.
void SetGraphicLogoTexture(PainterContext& context, uint32_t logo, double x, double y, double width,
                           double height);

} // namespace restrel
