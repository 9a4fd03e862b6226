// Glyph generation.
#include "title/document/rendering/GlyphGeneration.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwctype>
#include <memory>

#include "base/ByteOrder.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/Module.h"
#include "title/document/model/Outlines.h"
#include "title/document/rendering/GlyphCalls.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/Painters.h"

namespace restrel {

namespace {

constexpr int32_t kSpace = 32, kTab = 9;
constexpr uint32_t kLogoCharacterFlags = 0x203, kLogoGraphicFlags = 0x202;
constexpr uint32_t kUnderlineFlags = 0xC008, kSplineUnderlineFlags = 0xD009;
constexpr uint32_t kLineCharacterFlag = 1;

// Every underline is a new character for Valdric.
std::atomic<uint32_t> underlineCounter{0};

// The outline callbacks take the object's base as their context.
void* Context(GlyphCallbackStruct* parameters) {
    return parameters;
}

tirrel::FontHandle* OpenFont(const LayoutRecord& layout) {
    return layout.state ? layout.state->openFont : nullptr;
}

int32_t FinishMode(const GlyphRenderContext& context) {
    return context.mode != 0 ? 1 : 0;
}

template <typename P> P* Own(GlyphRenderContext& context, std::unique_ptr<P> made) {
    P* parameters = made.get();
    context.parameters.push_back(std::move(made));
    return parameters;
}

void SetOrigins(PainterContext& painter, const SurfaceEntry& surface) {
    painter.surfaceOrigin[0] = int32_t(std::floor(surface.originX));
    painter.surfaceOrigin[1] = int32_t(std::floor(surface.originY));
    painter.origin[0] = -surface.originX;
    painter.origin[1] = -surface.originY;
}

// The first glyph of a pass lies above; later ones by their x against the last one finished and the
// style's position dominance.
int32_t Behind(const GlyphRenderContext& context, const StyleRecord& style, double x) {
    if (!context.hasPrevious) return 0;
    if (style.positionDominance == 0 && x > context.previousX) return 0;
    if (style.positionDominance == 1 && x < context.previousX) return 0;
    return 1;
}

void FinishOrdered(GlyphRenderContext& context, SurfaceEntry& surface, const StyleRecord& style, double x,
                   int32_t passThrough) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const int32_t behind = Behind(context, style, x);
    gr.setOpacity(surface.surface, context.opacity);
    gr.finishCharacter(surface.surface, FinishMode(context), behind, passThrough, context.shadowColourIndex);
    context.previousX = x;
    context.hasPrevious = 1;
    context.drawn = 1;
}

// The face's turn in radians for a turn of the document's (degrees, counter-clockwise on the screen as
// the bounds turn). The outlines grow downwards onto bottom-up surfaces, so Valdric's picture is
// mirrored twice and its turns run the other way: the face takes the angle negated.
double FaceRotation(double degrees) {
    return 0.0 - degrees * kDegreesToRadians;
}

GRFaceRecord PlainFace(double size, double rotationDegrees, Point2 at, const SurfaceEntry& surface) {
    GRFaceRecord face;
    face.size = size;
    face.verticalScale = 1.0;
    face.horizontalScale = 1.0;
    face.rotation = FaceRotation(rotationDegrees);
    const Point2 onSurface = SurfacePoint(surface, at);
    face.originX = onSurface.x;
    face.originY = onSurface.y;
    return face;
}

// The font of the description opened for the layout unless the pass opened it last.
void OpenCharacterFont(LayoutRecord& layout, GlyphRenderContext& context, const TextDescriptionRecord* td,
                       bool vertical) {
    if (context.fontTypeSpec == td && context.fontVertical == uint8_t(vertical) &&
        context.fontHandle == OpenFont(layout) && OpenFont(layout))
        return;
    static_cast<void>(OpenLayoutFont(layout, td, vertical));
    context.fontTypeSpec = td;
    context.fontVertical = uint8_t(vertical);
    context.fontHandle = OpenFont(layout);
}

} // namespace

int32_t GraphicSizeValue(const GE_RECORD& graphic) {
    const double side = std::trunc(std::max(graphic.size.x, graphic.size.y));
    if (!(side > 0.0)) return 1;
    return int32_t(std::clamp(4.0 * std::min(side, 1e9), 1.0, 32767.0));
}

GRFaceRecord CharacterFace(const LayoutRecord& layout, const LaidOutCharacter& c, const StyleRecord& style,
                           const TextDescriptionRecord& td, const SurfaceEntry& surface) {
    const bool logo = c.character.logoReference != 0;
    const Point2 at = logo ? c.logoPosition : c.position;
    GRFaceRecord face;
    face.size = td.txHeight;
    face.verticalScale = 1.0;
    face.horizontalScale = td.txHeight != 0.0 ? td.txWidth / td.txHeight : 0.0;
    if (logo) {
        const double aspect =
            LogoPixelAspect(const_cast<LayoutRecord&>(layout), uint32_t(c.character.logoReference));
        if (aspect != 0.0) face.horizontalScale /= aspect;
    }
    const double slant = td.txSlant * kDegreesToRadians;
    if (c.vertical)
        face.shearY = -slant;
    else
        face.shearX = slant;
    face.rotation = FaceRotation(c.angle);
    const Point2 onSurface = SurfacePoint(surface, at);
    face.originX = onSurface.x;
    face.originY = onSurface.y;
    face.perspectiveA = style.faceDistortX;
    face.perspectiveB = style.faceDistortY;
    return face;
}

bool DrawCharacterGlyph(LayoutRecord& layout, const LaidOutCharacter& c, double objectRotation,
                        GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough) {
    const TextCharacter& ch = c.character;
    if (ch.code == kSpace || ch.code == kTab) return false;
    const StyleRecord* style = layout.tables.styles.Find(ch.style);
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(ch.textDescription);
    if (!style || !td) return false;
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const bool logo = ch.logoReference != 0;
    const Point2 at = logo ? c.logoPosition : c.position;
    GRFaceRecord face = CharacterFace(layout, c, *style, *td, surface);

    auto* parameters = Own(context, std::make_unique<CharacterGlyphParameters>(&layout));
    parameters->typeSpec = td;
    parameters->vertical = parameters->outlineFlag = c.vertical;

    OpenCharacterFont(layout, context, td, c.vertical != 0);
    const FontEngineCalls& fe = EngineCalls();
    uint8_t metrics[20] = {};
    uint32_t fontKey = 0;
    if (OpenFont(layout)) {
        fe.getFontMetrics(OpenFont(layout), metrics);
        fontKey = fe.getFontKey(Module().engine, OpenFont(layout));
    }
    parameters->fontUnits = int32_t(byteorder::GetLE32(metrics + 8));
    if (logo) {
        const LogoDrawingInfo info = LogoDrawingInformation(layout, uint32_t(ch.logoReference));
        parameters->logoId = uint32_t(ch.logoReference);
        gr.newCharacter(surface.surface, Context(parameters), kLogoCharacterFlags, info.size.height,
                        &LogoOutline, int32_t(LogoImageKey(info.name, false, false)));
    } else {
        uint32_t code = ch.code;
        if (OpenFont(layout) && td->txSCapsOn && td->txSCaps > 0.0 &&
            fe.isLowercase(OpenFont(layout), code)) {
            const uint32_t upper = uint32_t(std::towupper(wint_t(code)));
            if (upper != code && upper <= 0xFFFF) {
                code = upper;
                face.size = td->txSCaps * td->txHeight * 0.01;
            }
        }
        gr.newCharacter(surface.surface, Context(parameters), (fontKey & 0xFFFF) * 65536u,
                        parameters->fontUnits, &CharacterOutline, int32_t(code));
    }
    gr.setFace(surface.surface, &face);

    const GlyphLineParameters line =
        TextLineParameters(layout, ch.style, ch.textDescription, c.vertical != 0, c.angle, td);
    PainterContext painter(&layout, &context, &surface, style, line);
    painter.rotation = objectRotation;
    painter.glyphAngle = c.angle;
    SetOrigins(painter, surface);
    // The unturned corner turned by the object's rotation and placed at the position.
    Point2 corner = c.corner;
    RotatePointAbout(corner, Point2{}, -objectRotation * kDegreesToRadians, layout.pSCREENAR);
    Bounds box{at.x + corner.x, at.y + corner.y, at.x + corner.x + c.width, at.y + corner.y + c.height};
    if (c.runBox) box = *c.runBox;
    // Textures turn with the object about its position.
    painter.textureAngle = painter.logoAngle = objectRotation;
    painter.rotationCentre = c.pivot ? *c.pivot : at;
    painter.rotationCentreValid = true;
    ComputeFragmentMargins(painter, box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (logo)
        SetLogoBox(painter, uint32_t(ch.logoReference), box.left, box.top, box.right - box.left,
                   box.bottom - box.top, box.left, box.top);
    context.shadowColourIndex = 0;
    SetPaintersAndFragments(painter);
    FinishOrdered(context, surface, *style, at.x, passThrough);
    return true;
}

bool DrawGraphicGlyph(LayoutRecord& layout, const GE_RECORD& graphic, Point2 position,
                      GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough) {
    if (graphic.primitive == 0) return false;
    const StyleRecord* style = layout.tables.styles.Find(graphic.style);
    if (!style) return false;
    const GlyphRasteriserCalls& gr = GlyphCalls();
    const double w = graphic.size.x, h = graphic.size.y;
    GRFaceRecord face = PlainFace(std::max(w, h), graphic.rotation, position, surface);
    face.perspectiveA = style->faceDistortX;
    face.perspectiveB = style->faceDistortY;
    auto* parameters = Own(context, std::make_unique<GraphicGlyphParameters>(&layout, &graphic));
    const bool logo = graphic.primitive == kLogoPrimitive;
    if (!logo) {
        const TakenGlyphKey key = TakeGlyphCacheKey(context, graphic);
        gr.newCharacter(surface.surface, Context(parameters), key.flags, GraphicSizeValue(graphic),
                        &GraphicOutline, int32_t(key.ownerKey));
        if (graphic.HasLineParameters()) gr.addCharacterFlags(surface.surface, kLineCharacterFlag);
    } else {
        const LogoDrawingInfo info = LogoDrawingInformation(layout, graphic.logo);
        parameters->logoId = graphic.logo;
        parameters->flipX = uint8_t(graphic.attributes >> 6 & 1);
        parameters->flipY = uint8_t(graphic.attributes >> 5 & 1);
        gr.newCharacter(surface.surface, Context(parameters), kLogoGraphicFlags, info.size.height,
                        &LogoOutline,
                        int32_t(LogoImageKey(info.name, parameters->flipX != 0, parameters->flipY != 0)));
        // The image fills the graphic's box.
        const double hx = std::max(w, 0.5), hy = std::max(h, 0.5);
        face.horizontalScale = (double(info.size.height) / double(info.size.width)) / (hy / hx);
        if (hy < w) face.size = hy;
        if (!(std::fabs(face.size) >= 0.1)) face.size = 0.1;
    }
    gr.setFace(surface.surface, &face);
    PainterContext painter(&layout, &context, &surface, style, graphic);
    painter.rotation = painter.glyphAngle = graphic.rotation;
    SetOrigins(painter, surface);
    const double width = w * layout.pSCREENAR;
    painter.textureAngle = painter.logoAngle = graphic.rotation;
    painter.rotationCentre = position;
    painter.rotationCentreValid = true;
    ComputeFragmentMargins(painter, position.x, position.y, width, h);
    if (logo) SetLogoBoxFromGraphic(painter, graphic, position.x, position.y);
    context.shadowColourIndex = 0;
    SetPaintersAndFragments(painter);
    gr.setOpacity(surface.surface, context.opacity);
    gr.finishCharacter(surface.surface, FinishMode(context), 0, passThrough, context.shadowColourIndex);
    context.drawn = 1;
    return true;
}

namespace {

// What a straight and a spline underline share after their character is started.
void FinishUnderline(LayoutRecord& layout, const UnderlineRun& run, const StyleRecord& style,
                     const TextDescriptionRecord& td, double objectRotation, GlyphRenderContext& context,
                     SurfaceEntry& surface, int32_t passThrough) {
    const GlyphLineParameters line =
        TextLineParameters(layout, run.style, run.textDescription, run.vertical != 0, run.angle, &td);
    PainterContext painter(&layout, &context, &surface, &style, line);
    painter.rotation = objectRotation;
    painter.glyphAngle = run.angle;
    SetOrigins(painter, surface);
    ComputeFragmentMargins(painter, run.lineBox.left, run.lineBox.top, run.lineBox.right - run.lineBox.left,
                           run.lineBox.bottom - run.lineBox.top);
    context.shadowColourIndex = 0;
    SetPaintersAndFragments(painter);
    FinishOrdered(context, surface, style, run.start.x, passThrough);
}

} // namespace

bool DrawUnderlineGlyph(LayoutRecord& layout, const UnderlineRun& run, double objectRotation,
                        GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough) {
    const StyleRecord* style = layout.tables.styles.Find(run.style);
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(run.textDescription);
    if (!style || !td) return false;
    auto* parameters =
        Own(context, std::make_unique<UnderlineGlyphParameters>(&layout, run.length, td->txHeight));
    GRFaceRecord face = PlainFace(td->txHeight, run.angle, run.start, surface);
    const uint32_t code = ++underlineCounter;
    GlyphCalls().newCharacter(surface.surface, Context(parameters), kUnderlineFlags, parameters->units,
                              &UnderlineOutline, int32_t(code));
    GlyphCalls().setFace(surface.surface, &face);
    FinishUnderline(layout, run, *style, *td, objectRotation, context, surface, passThrough);
    return true;
}

bool DrawSplineUnderlineGlyph(LayoutRecord& layout, const UnderlineRun& run,
                              const std::vector<double>& points, const double rect[4], Point2 anchor,
                              double objectRotation, GlyphRenderContext& context, SurfaceEntry& surface,
                              int32_t passThrough) {
    const StyleRecord* style = layout.tables.styles.Find(run.style);
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(run.textDescription);
    if (!style || !td) return false;
    auto* parameters = Own(context, std::make_unique<SplineUnderlineGlyphParameters>(&layout));
    parameters->points = points;
    parameters->x0 = rect[0];
    parameters->y0 = rect[1];
    parameters->x1 = rect[2];
    parameters->y1 = rect[3];
    GRFaceRecord face = PlainFace(rect[3], 0.0, anchor, surface);
    face.horizontalScale = layout.pSCREENAR != 0.0 ? 1.0 / layout.pSCREENAR : 1.0;
    const double units = std::ceil(rect[3]);
    const uint32_t code = ++underlineCounter;
    GlyphCalls().newCharacter(surface.surface, Context(parameters), kSplineUnderlineFlags,
                              std::isfinite(units) ? int32_t(std::clamp(units, -2147483648.0, 2147483647.0))
                                                   : 0,
                              &SplineUnderlineOutline, int32_t(code));
    GlyphCalls().setFace(surface.surface, &face);
    FinishUnderline(layout, run, *style, *td, objectRotation, context, surface, passThrough);
    return true;
}

bool DrawBackgroundGlyph(LayoutRecord& layout, const GE_RECORD& graphic, const double rect[4],
                         GlyphRenderContext& context, SurfaceEntry& surface) {
    const GlyphRasteriserCalls& gr = GlyphCalls();
    GRFaceRecord face =
        PlainFace(std::max(graphic.size.x, graphic.size.y), 0.0, Point2{rect[0], rect[1]}, surface);
    face.rotation = 0.0;
    auto* parameters = Own(context, std::make_unique<GraphicGlyphParameters>(&layout, &graphic));
    const TakenGlyphKey key = TakeGlyphCacheKey(context, graphic);
    gr.newCharacter(surface.surface, Context(parameters), key.flags, GraphicSizeValue(graphic),
                    &GraphicOutline, int32_t(key.ownerKey));
    gr.setFace(surface.surface, &face);
    // One face fragment painted by painter 2 everywhere, painter 2 being the background shader; its
    // sizes are pixels.
    StyleRecord temporary;
    Fragment face0;
    face0.eFragmentType = 0;
    face0.painterMix.fill(2);
    temporary.fragments.push_back(face0);
    temporary.painterShaders[2] = layout.tables.backgroundShader;
    temporary.EmbellishmentSizeRule = 1;
    PainterContext painter(&layout, &context, &surface, &temporary, graphic);
    SetOrigins(painter, surface);
    ComputeFragmentMargins(painter, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    context.shadowColourIndex = 0;
    SetPaintersAndFragments(painter);
    gr.finishCharacter(surface.surface, FinishMode(context), 0, 0, 0);
    context.drawn = 1;
    return true;
}

} // namespace restrel
