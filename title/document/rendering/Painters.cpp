// Painters and fragments from styles.
#include "title/document/rendering/Painters.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Bytes.h"
#include "title/document/rendering/GlyphCalls.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

// Translates a style's shaders and fragments into calls on the glyph rasteriser's surface.
// SetPainters sends the soft shadow first and then each referenced painter, which passes through
// SetPainterFromShader to a builder that stacks a main shader with optional texture, mixer and
// glint. SetFragments then sends the remaining fragments with the painter mix they use. The
// PainterContext carries the geometry, style and surface for all of this; the render context, when
// there is one, supplies the opacity and keeps textures and shadow colours for the length of the
// pass.
constexpr uint32_t kTwoColourRamp = 0xFFFFFFFFu; // rampType -1
constexpr uint8_t kInvisible = 255;

// The sizes of a style relative to the glyph size, unless the style's sizes are pixels.
constexpr double kFragmentSize = 0.0015625;          // 1/640
constexpr double kFragmentOffset = 0.003125;         // 1/320
constexpr double kGlintSize = 0.0044444444444444444; // 1/225

// The double 1.0 as the two 32-bit words the soft shadow's strength travels in.
constexpr int32_t kStrengthLow = 0;
constexpr int32_t kStrengthHigh = 0x3FF00000;

// xpar counts transparency, so 255 means an alpha of 0.
bool Invisible(const ColorSpec& c) {
    return c.xpar == kInvisible;
}

GRSurface Surface(const PainterContext& context) {
    return context.surface ? context.surface->surface : nullptr;
}

double Aspect(const PainterContext& context) {
    return context.layout ? context.layout->pSCREENAR : 1.0;
}

// Without a render context colours keep their full alpha.
double Opacity(const PainterContext& context) {
    return context.renderContext ? context.renderContext->opacity : 1.0;
}

// The colour packed with its alpha scaled by the pass's opacity.
uint32_t ScaledColour(const PainterContext& context, const ColorSpec& c) {
    // Only the alpha byte changes with opacity: an xpar of 55 is alpha 200, which at opacity 0.5
    // becomes 100.
    return (ColourWord(c) & 0x00FFFFFFu) | ScaledAlpha(255u - c.xpar, Opacity(context)) << 24;
}

// A relative value is a share of the line size: 8 at size 80 with the 1/640 factor gives 1. A
// style with EmbellishmentSizeRule set has its value passed through unchanged; a missing style
// counts as relative.
double Scaled(const PainterContext& context, double value, double factor) {
    return context.style && context.style->EmbellishmentSizeRule ? value : value * context.line.size * factor;
}

struct ShaderTraits {
    bool glint = false;        // glintSize > 0 with the sheen on
    bool visibleGlint = false; // and its colour shows and its size counts
    bool single = false;       // one colour however the ramp runs
};

// The two glint tests differ on purpose of use: glint decides whether a shine shader is made,
// visibleGlint whether it can keep an otherwise invisible painter alive. A size of 0.005 passes
// the first and fails the second. For single, a two-colour ramp compares colours 0 and 2, and ramp
// type 0 compares all four.
ShaderTraits Traits(const ShaderRecord& s) {
    ShaderTraits t;
    t.glint = s.glintSize > 0.0 && s.sheenOn;
    t.visibleGlint = !Invisible(s.colors[4]) && !(std::fabs(s.glintSize) < 0.01) && s.sheenOn;
    const auto& c = s.colors;
    t.single = s.colorOption == 4 || (s.colorOption == 0 && s.rampType == kTwoColourRamp && c[0] == c[2]) ||
               (s.colorOption == 0 && s.rampType == 0 && c[0] == c[1] && c[0] == c[2] && c[0] == c[3]);
    return t;
}

// Turns a point with the element: about the box's top-left corner by −rotation, then into surface
// coordinates.
Point2 WithElement(const PainterContext& context, Point2 p) {
    // The turn comes before the shift because the pivot, the box corner, is in the element's own
    // coordinates.
    RotatePointAbout(p, Point2{context.box[0], context.box[1]}, -context.rotation * kDegreesToRadians,
                     Aspect(context));
    return Point2{p.x + context.origin[0], p.y + context.origin[1]};
}

// p moved by (20, 0) turned by −degrees.
Point2 AlongAngle(const PainterContext& context, Point2 p, double degrees) {
    // The 20 only sets how far apart the two points lie; callers use the pair as a direction.
    Point2 end{p.x + 20.0, p.y};
    RotatePointAbout(end, p, -degrees * kDegreesToRadians, Aspect(context));
    return end;
}

Point2 BoxCentre(const PainterContext& context) {
    return Point2{(context.box[0] + context.box[2]) / 2.0, (context.box[1] + context.box[3]) / 2.0};
}

enum class Builder { kFlat, kBevel, kFourCorner, kTwoColour };

// Each builder tests just the colours it draws with. The two-colour ramp also counts as visible
// whenever a glint is present, even one whose colour does not show.
bool InvisibleFor(Builder builder, const ShaderRecord& s, const ShaderTraits& t) {
    const auto& c = s.colors;
    switch (builder) {
    case Builder::kFlat:
        return Invisible(c[0]) && !t.visibleGlint;
    case Builder::kBevel:
        return Invisible(c[0]) && Invisible(c[1]) && !t.visibleGlint;
    case Builder::kFourCorner:
        return Invisible(c[0]) && Invisible(c[1]) && Invisible(c[2]) && Invisible(c[3]) && !t.visibleGlint;
    case Builder::kTwoColour:
        return Invisible(c[0]) && Invisible(c[2]) && !t.visibleGlint && !t.glint;
    }
    return false;
}

GRShader MakeShine(const PainterContext& context, const ShaderRecord& s) {
    // The offset starts as a horizontal vector and is turned by the glint angle and a further
    // quarter, so it moves the shine across its own direction. It is added to the box centre
    // before the element's rotation is applied.
    Point2 offset{Scaled(context, s.glintOffset, kGlintSize), 0.0};
    RotatePointAbout(offset, Point2{}, (-s.glintAngle - 90.0) * kDegreesToRadians, Aspect(context));
    const Point2 centre = BoxCentre(context);
    const Point2 g1 = WithElement(context, Point2{centre.x + offset.x, centre.y + offset.y});
    const Point2 g2 = AlongAngle(context, g1, context.rotation + s.glintAngle);
    const ColorSpec& c = s.colors[4];
    return GlyphCalls().createShine(0, 1, 0, Scaled(context, s.glintSize, kGlintSize), g1.x, g1.y, g2.x, g2.y,
                                    c.red, c.green, c.blue, double(255 - c.xpar));
}

// The slot comes from BuildPainter and depends on what else is in the stack.
GRShader MakeMain(Builder builder, const PainterContext& context, const ShaderRecord& s, int32_t slot) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const auto& c = s.colors;
    const double* box = context.box;
    switch (builder) {
    case Builder::kFlat:
        return gr.createSetRGBA(slot, c[0].red, c[0].green, c[0].blue,
                                ScaledAlpha(255u - c[0].xpar, Opacity(context)));
    case Builder::kBevel:
        if (s.bevelLight)
            return gr.createDepthLightBevel(slot, 0, s.bevelShape, s.bevelBalance, s.bevelShining,
                                            s.bevelPipe, ScaledColour(context, c[0]),
                                            ScaledColour(context, c[1]));
        return gr.createDepthBevel(slot, 0, s.bevelShape, s.bevelBalance, s.bevelPipe,
                                   ScaledColour(context, c[0]), ScaledColour(context, c[1]));
    // The corners go round the box clockwise, while the colours are stored row by row. Colour 3
    // therefore belongs to the bottom right and is passed before colour 2, the bottom left.
    case Builder::kFourCorner: {
        const Point2 tl = WithElement(context, {box[0], box[1]});
        const Point2 tr = WithElement(context, {box[2], box[1]});
        const Point2 br = WithElement(context, {box[2], box[3]});
        const Point2 bl = WithElement(context, {box[0], box[3]});
        return gr.createFourCornerRamp(slot, 0, tl.x, tl.y, ScaledColour(context, c[0]), tr.x, tr.y,
                                       ScaledColour(context, c[1]), br.x, br.y, ScaledColour(context, c[3]),
                                       bl.x, bl.y, ScaledColour(context, c[2]));
    }
    case Builder::kTwoColour: {
        const double w = box[2] - box[0], h = box[3] - box[1];
        // Both radii derive from the box height and shrink as the position grows: at height 200, a
        // position of 25 gives a radius of 150.
        if (s.classicStyle) {
            const Point2 centre = WithElement(context, BoxCentre(context));
            return gr.createRadialRamp(
                slot, 0, int32_t(s.rampCycle), centre.x, centre.y, h * (100.0 - s.rampPosBottom) * 0.01,
                h * (100.0 - s.rampPosTop) * 0.01, ScaledColour(context, c[0]), ScaledColour(context, c[2]));
        }
        // Starts at the middle of the two ramp positions, counted up from the bottom edge. At
        // height 200, positions 0 and 100 put the point 100 above the bottom, and the extent
        // passed below is also 100, half the distance between them. The ramp's own angle is
        // applied about the box centre first, then the element's rotation.
        Point2 p1{box[0] + w / 2.0, box[3] - h * (s.rampPosBottom + s.rampPosTop) * 0.005};
        RotatePointAbout(p1, BoxCentre(context), -s.rampAngle * kDegreesToRadians, Aspect(context));
        p1 = WithElement(context, p1);
        Point2 p2 = AlongAngle(context, p1, context.rotation + s.rampAngle);
        // Keeps the two points apart in x when the ramp direction is vertical.
        if (std::fabs(p1.x - p2.x) < 0.0001) p2.x += 0.01;
        return gr.createLinearRamp(slot, 0, int32_t(s.rampCycle),
                                   h * (s.rampPosTop - s.rampPosBottom) * 0.005, p1.x, p1.y, p2.x, p2.y,
                                   ScaledColour(context, c[0]), ScaledColour(context, c[2]));
    }
    }
    return nullptr;
}

// The bevel's parameter block: kind (int32 at 0), size (double at 8), angle (double at 16).
void BevelBlock(const PainterContext& context, const ShaderRecord& s, uint8_t (&block)[32]) {
    std::fill(std::begin(block), std::end(block), uint8_t(0));
    int32_t kind;
    double angle = 0.0;
    // Lit bevels use kinds 3 and 4 and need an angle; unlit ones use 1 and 2 and leave it at 0. In
    // each pair, bevelDirection 1 picks the higher kind.
    if (s.bevelLight) {
        kind = s.bevelDirection == 1 ? 4 : 3;
        angle = context.rotation - context.glyphAngle + s.bevelAngle + 180.0;
    } else {
        kind = s.bevelDirection == 1 ? 2 : 1;
    }
    SetWord(block, 0, uint32_t(kind));
    SetDouble(block, 8, Scaled(context, s.bevelSize, kFragmentSize));
    SetDouble(block, 16, angle);
}

// The frame every builder shares: null colour when nothing shows, else the glint, the texture and its
// mixer, the main shader, and the stack painter that combines them.
void BuildPainter(Builder builder, PainterContext& context, int32_t n, const ShaderRecord& s,
                  const TextureSource* texture) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const ShaderTraits t = Traits(s);
    GRSurface surface = Surface(context);
    if (InvisibleFor(builder, s, t) && !texture) {
        gr.setNullColor(surface, n);
        return;
    }
    GRShader shine = t.glint ? MakeShine(context, s) : nullptr;
    GRShader textureShader = nullptr, mixer = nullptr;
    if (texture) {
        // The rasteriser receives the bare pointer for its pixel callback, so the texture source
        // has to outlive the drawing that uses this painter.
        textureShader = gr.createTexture(3, &TextureSourcePixel, const_cast<TextureSource*>(texture));
        mixer = MakeTextureMixer(*texture, t.glint ? 1 : 0);
    }
    // Slots follow what is present. With a texture, main is 2 and the texture 3, the two inputs
    // the mixer reads, and the mixer sits at 1 under a glint or at 0 without one. Without a
    // texture, main moves to 1 under a glint or to 0 alone.
    GRShader main = MakeMain(builder, context, s, texture ? 2 : t.glint ? 1 : 0);
    const bool merged = builder == Builder::kBevel && s.bevelMerge && !s.bevelLight;
    // Set up before the shaders are added, as in the switched-off case of SetPainterFromShader.
    gr.setStackPainter(surface, n, merged ? 1 : 0);
    if (main) gr.addPainterShader(surface, n, main);
    if (builder == Builder::kBevel) {
        uint8_t block[32];
        BevelBlock(context, s, block);
        gr.setPainterParameters(surface, n, 0, block);
    }
    if (textureShader) gr.addPainterShader(surface, n, textureShader);
    if (mixer) gr.addPainterShader(surface, n, mixer);
    if (shine) gr.addPainterShader(surface, n, shine);
}

} // namespace

// Packs alpha, red, green and blue from the high byte down: an opaque colour of 255, 128, 0
// becomes 0xFFFF8000.
uint32_t ColourWord(const ColorSpec& c) {
    return uint32_t(255 - c.xpar) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

// Scales in steps of 1/255 and rounds down by integer division: alpha 128 at opacity 0.5 gives
// 16320, and (16320 + 1 + 63) / 256 is 64. The cap of 65280 would come out as 256, which the final
// minimum brings back to 255.
uint32_t ScaledAlpha(uint32_t alpha, double opacity) {
    const double product = std::trunc(double(alpha) * 255.0 * opacity);
    // An opacity outside 0 to 1 (or NaN) is held to the byte's range.
    const uint32_t t = product > 0.0 ? uint32_t(std::min(product, 65280.0)) : 0u;
    // (t + 1 + t / 256) / 256 divides a multiple of 255 by 255 exactly, so opacity 1 keeps every alpha;
    // without the 1 an alpha of 255 would come out as 254.
    return std::min<uint32_t>((t + 1 + t / 256) / 256, 255);
}

void SetSoftShadow(PainterContext& context, const Fragment& f, const ShaderRecord& shader) {
    const double a = (context.line.angle + f.angle - context.line.angleBase) * kDegreesToRadians;
    const double d = f.offset;
    // Both components are cut to steps of a quarter, and x is first stretched by the screen ratio.
    const double dx = std::trunc((std::cos(a) * Aspect(context) * d + 0.5) * 4.0) * 0.25;
    const double dy = std::trunc((std::sin(a) * d + 0.5) * 4.0) * 0.25;
    const double q = context.line.size2;
    const double softnessValue = context.style ? context.style->shadow_softness : 0.0;
    // The value falls as size2 grows: with a style softness of 0 and a size2 of 16 it is 18 / (4 +
    // 1) = 3.6. Values of 1 or less skip the formula and give 1.
    const double softness =
        q > 1.0 ? (softnessValue + 1.0) * 18.0 / (std::sqrt(q) + 0.5 * std::sqrt(std::sqrt(q))) : 1.0;
    const uint32_t colour = ColourWord(shader.colors[0]);
    GlyphCalls().setSoftShadowColor(Surface(context), context.shadowPainter, softness, colour, dx, -dy,
                                    kStrengthLow, kStrengthHigh);
    if (!context.renderContext) return;
    std::vector<uint32_t>& colours = context.renderContext->shadowColours;
    // Each distinct colour is listed once. The iterator is taken again from insert because growing
    // the vector invalidates the old one, and the stored index counts from 1.
    auto at = std::find(colours.begin(), colours.end(), colour);
    if (at == colours.end()) at = colours.insert(colours.end(), colour);
    context.renderContext->shadowColourIndex = int32_t(at - colours.begin()) + 1;
}

GRShader MakeTextureMixer(const TextureSource& texture, int32_t slot) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const double m = texture.textureMix, tk = texture.textureAlphavsKey, rk = texture.rampAlphavsKey;
    if (rk > 0.0 && tk > 0.0) return gr.createMixKeyKey(slot, 2, 3, (1.0 - m) * 0.5);
    if (rk == 0.0 && tk == 0.0) return gr.createMixAlphaAlpha(slot, 2, 3, (1.0 - m) * 0.5);
    // The inputs are swapped here, so the weight is the complement: a mix of 0.5 gives 0.75 where
    // the other calls use 0.25.
    if (rk > 0.0 && tk == 0.0) return gr.createMixAlphaKey(slot, 3, 2, (1.0 + m) * 0.5);
    return gr.createMixAlphaKey(slot, 2, 3, (1.0 - m) * 0.5);
}

void SetPainterFromShader(PainterContext& context, int32_t n, const ShaderRecord& s) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    // A shader that is switched off replaces the painter with full transparency, so whatever the
    // painter held before does not show.
    if (!s.shaderOn) {
        GRShader clear = gr.createSetRGBA(0, 0.0, 0.0, 0.0, 0.0);
        gr.setStackPainter(Surface(context), n, 0);
        if (clear) gr.addPainterShader(Surface(context), n, clear);
        return;
    }
    // The logo texture applies to one painter number and does not depend on the shader's own
    // texture reference or on its textureOn.
    bool textured = context.logoTextureId != 0 && n == context.logoTexturePainter;
    if (!textured && (s.colorOption == 0 || s.colorOption == 1 || s.colorOption == 4) && s.textureRef &&
        context.layout) {
        const TextureRecord* texture = context.layout->tables.textures.Find(s.textureRef);
        textured = texture && texture->textureOn;
    }
    // The pass owns the texture context until its end; without a pass it lives for this painter only.
    std::unique_ptr<TextureSource> made = textured ? PrepareTextureSource(context, s.textureRef, n) : nullptr;
    // Taken before the move below: ownership passes to the render context, but the object stays at
    // the same address, also when the vector grows.
    const TextureSource* texture = made.get();
    if (made && context.renderContext) context.renderContext->textures.push_back(std::move(made));
    switch (s.colorOption) {
    case 1:
        BuildPainter(Builder::kBevel, context, n, s, texture);
        break;
    case 0: {
        const ShaderTraits t = Traits(s);
        // A ramp whose colours are all equal is drawn flat, provided no texture or glint needs the
        // fuller stack.
        if (texture || !t.single || t.glint)
            BuildPainter(s.rampType == kTwoColourRamp ? Builder::kTwoColour : Builder::kFourCorner, context,
                         n, s, texture);
        else
            BuildPainter(Builder::kFlat, context, n, s, nullptr);
        break;
    }
    case 4:
        BuildPainter(Builder::kFlat, context, n, s, texture);
        break;
    default: // 2 and 3: the painter keeps what it had
        break;
    }
}

void SetPainters(PainterContext& context) {
    const StyleRecord* style = context.style;
    if (!style || !context.layout) return;
    IdTable<ShaderRecord>& shaders = context.layout->tables.shaders;
    if (style->shadowShader != 0 && !style->fragments.empty()) {
        for (const Fragment& f : style->fragments) {
            // Only active extended shadow fragments are sent here; SetFragments skips exactly
            // these and takes the other active ones.
            if (!f.isExtendedShadowFragment || f.fragmentOff || f.placeHolder) continue;
            if (const ShaderRecord* shadow = shaders.Find(style->shadowShader))
                SetSoftShadow(context, f, *shadow);
        }
    }
    // Entries 0 and 1 of painterShaders are not read here. A zero reference or a shader that is
    // not found leaves its painter untouched, and so does colour option 3, even if that shader is
    // switched off.
    for (int32_t n = 2; n < 16; ++n) {
        const uint32_t ref = style->painterShaders[size_t(n)];
        if (!ref) continue;
        const ShaderRecord* shader = shaders.Find(ref);
        if (shader && shader->colorOption != 3) SetPainterFromShader(context, n, *shader);
    }
}

void SetFragments(PainterContext& context) {
    if (!context.style) return;
    for (const Fragment& f : context.style->fragments) {
        // Sizes and offsets follow the style's size rule through Scaled. The angle is counted the
        // other way round from a quarter turn: with a base of 0, a fragment angle of 30 is sent as
        // 60.
        if (f.isExtendedShadowFragment || f.fragmentOff || f.placeHolder) continue;
        GlyphCalls().setFragment(Surface(context), f.painterMix.data(), int32_t(f.eFragmentType),
                                 Scaled(context, f.size, kFragmentSize),
                                 context.line.angleBase + 90.0 - f.angle,
                                 Scaled(context, f.offset, kFragmentOffset));
    }
}

// A context without a layout still gets its fragments, because only SetPainters needs the layout's
// shader table.
void SetPaintersAndFragments(PainterContext& context) {
    SetPainters(context);
    SetFragments(context);
}

} // namespace restrel
