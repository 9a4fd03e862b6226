// The render context of a pass and the painter context of a glyph.
#include "title/document/rendering/RenderContext.h"

#include <cmath>
#include <cstring>

#include "title/document/rendering/GlyphCalls.h"

namespace restrel {

GlyphRenderContext::~GlyphRenderContext() {
    EndOfPass();
}

bool GlyphRenderContext::BindTarget(PLLayer target, const double rect[4]) {
    std::memcpy(targetRect, rect, sizeof targetRect);
    layer = target;
    return BeginLayerAccessContext(&access, target, nullptr);
}

void GlyphRenderContext::ReleaseGlyphObjects() {
    for (SurfaceEntry& entry : surfaces) {
        if (!entry.surface) continue;
        GRDestroySurface(entry.surface);
        entry.surface = nullptr;
    }
    textures.clear();
    parameters.clear();
}

void GlyphRenderContext::EndOfPass() {
    ReleaseGlyphObjects();
    EndLayerAccessContext(&access);
    surfaces.clear();
    ReleaseGlyphCacheKeys(*this);
    cacheKeys.clear();
    shadowColours.clear();
}

GlyphLineParameters TextLineParameters(LayoutRecord& layout, uint32_t style, uint32_t textDescription,
                                       bool vertical, double rotation,
                                       const TextDescriptionRecord* description) {
    if (!description) description = layout.tables.textDescriptions.Find(textDescription);
    GlyphLineParameters line;
    line.style = style;
    line.typeSpec = description;
    if (description) {
        line.size = line.size2 = description->txHeight;
        line.width = description->txWidth;
        line.ratio = line.size != 0.0 && line.width / line.size > 1.0 ? line.width / line.size : 1.0;
    }
    line.angleBase = vertical ? -90.0 : 0.0;
    line.angle = rotation;
    return line;
}

GlyphLineParameters GraphicLineParameters(const GE_RECORD& graphic) {
    GlyphLineParameters line;
    line.style = graphic.style;
    const double w = graphic.size.x, h = graphic.size.y;
    line.size = graphic.HasLineParameters() ? graphic.lineWidth : std::sqrt(w * w + h * h);
    line.width = w;
    line.size2 = std::max(w, h);
    line.ratio = line.size != 0.0 && line.width / line.size > 1.0 ? line.width / line.size : 1.0;
    line.angle = graphic.rotation;
    line.flipX = uint8_t(graphic.attributes >> 6 & 1);
    line.flipY = uint8_t(graphic.attributes >> 5 & 1);
    return line;
}

PainterContext::PainterContext(LayoutRecord* owner, GlyphRenderContext* pass, SurfaceEntry* entry,
                               const StyleRecord* look, const GlyphLineParameters& parameters)
    : layout(owner), line(parameters), style(look), renderContext(pass), surface(entry) {}

PainterContext::PainterContext(LayoutRecord* owner, GlyphRenderContext* pass, SurfaceEntry* entry,
                               const StyleRecord* look, const GE_RECORD& graphic)
    : PainterContext(owner, pass, entry, look, GraphicLineParameters(graphic)) {}

} // namespace restrel
