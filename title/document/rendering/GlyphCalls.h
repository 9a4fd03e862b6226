// The glyph rasteriser Valdric's exports that the drawing of glyphs calls, gathered in one table so
// that a test can put a recorder in their place and read the calls back in order. The default table
// binds Valdric's own exports.
#pragma once

#include <cstdint>

#include "title/glyphs/Valdric.h"

namespace restrel {

struct GlyphRasteriserCalls {
    // Surfaces.
    GRSurface (*createSurface)(const GRSurfaceRecord* record);
    void (*destroySurface)(GRSurface surface);
    // One glyph: start, face, flags, opacity, fragments, finish.
    void (*newCharacter)(GRSurface surface, void* parameters, uint32_t flags, int32_t size,
                         GROutlineCallback outline, int32_t code);
    void (*setFace)(GRSurface surface, GRFaceRecord* face);
    void (*addCharacterFlags)(GRSurface surface, uint32_t flags);
    void (*setOpacity)(GRSurface surface, double opacity);
    void (*setFragment)(GRSurface surface, const uint8_t* painters, int32_t kind, double size, double angle,
                        double offset);
    int32_t (*finishCharacter)(GRSurface surface, int32_t mode, int32_t behind, int32_t passThrough,
                               int32_t shadowColour);
    // Painters. The soft shadow's strength travels as the two 32-bit words of a double.
    void (*setNullColor)(GRSurface surface, int32_t painter);
    void (*setSoftShadowColor)(GRSurface surface, int32_t painter, double softness, uint32_t colour,
                               double dx, double dy, int32_t strengthLow, int32_t strengthHigh);
    void (*setStackPainter)(GRSurface surface, int32_t painter, int32_t flag);
    int32_t (*addPainterShader)(GRSurface surface, int32_t painter, GRShader shader);
    int32_t (*setPainterParameters)(GRSurface surface, int32_t painter, int32_t block, const uint8_t* data);
    // Shaders; colours are 0xAARRGGBB words where Valdric takes them packed.
    GRShader (*createSetRGBA)(int32_t slot, double red, double green, double blue, double alpha);
    GRShader (*createFourCornerRamp)(int32_t slot, int32_t geometry, double x0, double y0, uint32_t c0,
                                     double x1, double y1, uint32_t c1, double x2, double y2, uint32_t c2,
                                     double x3, double y3, uint32_t c3);
    GRShader (*createShine)(int32_t slot, int32_t input, int32_t geometry, double size, double x1, double y1,
                            double x2, double y2, double red, double green, double blue, double alpha);
    GRShader (*createLinearRamp)(int32_t slot, int32_t geometry, int32_t cycle, double length, double x1,
                                 double y1, double x2, double y2, uint32_t colour1, uint32_t colour2);
    GRShader (*createRadialRamp)(int32_t slot, int32_t geometry, int32_t cycle, double cx, double cy,
                                 double radius1, double radius2, uint32_t colour1, uint32_t colour2);
    GRShader (*createTexture)(int32_t slot, GRTextureCallback callback, void* context);
    GRShader (*createMixKeyKey)(int32_t slot, int32_t a, int32_t b, double weight);
    GRShader (*createMixAlphaAlpha)(int32_t slot, int32_t a, int32_t b, double weight);
    GRShader (*createMixAlphaKey)(int32_t slot, int32_t a, int32_t b, double weight);
    GRShader (*createDepthBevel)(int32_t slot, int32_t geometry, double shape, double balance, int32_t pipe,
                                 uint32_t colour1, uint32_t colour2);
    GRShader (*createDepthLightBevel)(int32_t slot, int32_t geometry, double shape, double balance,
                                      double shining, int32_t pipe, uint32_t colour1, uint32_t colour2);
    // The character caches.
    void (*purgeCharacters)(uint32_t flags, int32_t code);
};

// The table in use: Valdric's exports unless a test installed another. Answers the table it replaces.
const GlyphRasteriserCalls& GlyphCalls();
GlyphRasteriserCalls SetGlyphCalls(const GlyphRasteriserCalls& calls);
GlyphRasteriserCalls ValdricGlyphCalls();

// Ends a surface through the table in use: the surface paints what it planned and goes away.
inline void GRDestroySurface(GRSurface surface) {
    GlyphCalls().destroySurface(surface);
}

} // namespace restrel
