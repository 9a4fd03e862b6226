// Valdric's exports as the drawing of glyphs reaches them.
#include "title/document/rendering/GlyphCalls.h"

namespace restrel {

namespace {

GlyphRasteriserCalls& InstalledGlyphCalls() {
    static GlyphRasteriserCalls calls = ValdricGlyphCalls();
    return calls;
}

} // namespace

GlyphRasteriserCalls ValdricGlyphCalls() {
    GlyphRasteriserCalls calls{};
    calls.createSurface = &GRCreateSurface;
    calls.destroySurface = &GRCloseSurface;
    calls.newCharacter = &GRNewCharacter;
    calls.setFace = &GRSetFace;
    calls.addCharacterFlags = &GRAddCharacterFlags;
    calls.setOpacity = &GRSetOpacity;
    calls.setFragment = &GRSetFragment;
    calls.finishCharacter = &GRFinishCharacter;
    calls.setNullColor = &GRSetNullColor;
    calls.setSoftShadowColor = &GRSetSoftShadowColor;
    calls.setStackPainter = &GRSetStackPainter;
    calls.addPainterShader = &GRAddPainterShader;
    calls.setPainterParameters = &GRSetPainterParameters;
    calls.createSetRGBA = &GRCreateSetRGBA;
    calls.createFourCornerRamp = &GRCreateClassicFourCornerRamp;
    calls.createShine = &GRCreateClassicShine;
    calls.createLinearRamp = &GRCreateClassicTwoColorLineralRamp;
    calls.createRadialRamp = &GRCreateClassicTwoColorRadialRamp;
    calls.createTexture = &GRCreateClassicTexture;
    calls.createMixKeyKey = &GRCreateClassicMixKeyKey;
    calls.createMixAlphaAlpha = &GRCreateClassicMixAlphaAlpha;
    calls.createMixAlphaKey = &GRCreateClassicMixAlphaKey;
    calls.createDepthBevel = &GRCreateDepthBevel;
    calls.createDepthLightBevel = &GRCreateDepthLightBevel;
    calls.purgeCharacters = &GRPurgeCharacters;
    return calls;
}

const GlyphRasteriserCalls& GlyphCalls() {
    return InstalledGlyphCalls();
}

GlyphRasteriserCalls SetGlyphCalls(const GlyphRasteriserCalls& calls) {
    const GlyphRasteriserCalls previous = InstalledGlyphCalls();
    InstalledGlyphCalls() = calls;
    return previous;
}

} // namespace restrel
