// Texture contexts and painter boxes.
#include "title/document/rendering/TextureContexts.h"

#include <algorithm>

#include "title/document/rendering/RenderContext.h"

namespace restrel {

namespace {

// Fragments so annotated do not widen the painter box; the first fragment annotated as a logo holder
// names the painter that shows a logo as a texture.
constexpr int32_t kUncountedFragment = 65540;
constexpr int32_t kLogoHolderFragment = 65538;

// The painter is the first entry of the holder's painterMix. The result is -1, meaning no painter
// shows the logo, when there is no style or when none of its fragments is a logo holder.
int32_t LogoHolderPainter(const StyleRecord* style) {
    if (!style) return -1;
    for (const Fragment& f : style->fragments)
        if (f.annotation == kLogoHolderFragment) return f.painterMix[0];
    return -1;
}

} // namespace

std::unique_ptr<TextureContext> CreateTextureContext(const PainterContext&, const ShaderRecord&, int32_t) {
    return nullptr;
}

uint32_t ReadTexturePixels(int32_t, int32_t, void*) {
    return 0;
}

void SetPainterBox(PainterContext& context, double x, double y, double width, double height) {
    // Starting at 0 means the box never shrinks: a null style, or one whose fragments do not
    // count, gives the plain box. With a glyph size of 64 the scale is 0.1, so a fragment of size
    // 20 widens by 2 and x 10 with width 30 becomes 8 to 42.
    double widest = 0.0;
    if (context.style) {
        const double scale = context.style->EmbellishmentSizeRule ? 1.0 : context.line.size * 0.0015625;
        for (const Fragment& f : context.style->fragments)
            if (f.annotation != kUncountedFragment) widest = std::max(widest, f.size * scale);
    }
    context.box[0] = x - widest;
    context.box[1] = y - widest;
    context.box[2] = x + width + widest;
    context.box[3] = y + height + widest;
}

void SetCharacterLogoTexture(PainterContext& context, uint32_t logo, double x, double y, double width,
                             double height) {
    SetPainterBox(context, x, y, width, height);
    context.logoTextureId = int32_t(logo);
    // Assigned on every call, so a style without a logo holder resets the painter to -1 instead of
    // keeping the one of an earlier logo.
    context.logoTexturePainter = LogoHolderPainter(context.style);
}

void SetGraphicLogoTexture(PainterContext& context, uint32_t logo, double x, double y, double width,
                           double height) {
    SetCharacterLogoTexture(context, logo, x, y, width, height);
}

} // namespace restrel
