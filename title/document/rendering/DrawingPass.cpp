// The drawing pass.
#include "title/document/rendering/DrawingPass.h"

#include <algorithm>
#include <cmath>

#include "title/document/rendering/Boxes.h"
#include "title/document/rendering/GlyphCalls.h"
#include "title/document/rendering/GlyphGeneration.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Placement.h"

namespace restrel {

namespace {

constexpr uint32_t kDrawingBounds = 0x82; // effects, the line alone
constexpr double kBackgroundMargin = 2.0;

bool Meet(const Bounds& a, const Bounds& b) {
    return !IsEmptyBox(a) && !IsEmptyBox(b) && !IsEmptyBox(IntersectBoxes(a, b));
}

// A rectangle within the layer, its corners in either order; huge or NaN values are held to it.
Bounds ClipToLayer(const Bounds& r, int32_t width, int32_t height) {
    const auto clamp = [](double v, double hi) { return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0; };
    Bounds b{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
    return Bounds{clamp(b.left, width), clamp(b.top, height), clamp(b.right, width), clamp(b.bottom, height)};
}

// One surface per band over the band's whole pixels.
void MakeBands(GlyphRenderContext& pass, const std::vector<Bounds>& rectangles, double aspect) {
    const LayerAccessView& target = pass.access.first;
    for (const Bounds& r : rectangles) {
        const int32_t x0 = int32_t(std::floor(r.left)), y0 = int32_t(std::floor(r.top));
        const int32_t x1 = int32_t(std::ceil(r.right)), y1 = int32_t(std::ceil(r.bottom));
        if (x1 <= x0 || y1 <= y0) continue;
        SurfaceEntry band;
        band.originX = x0;
        band.originY = y0;
        // Bottom row first (Valdric's pictures run upwards).
        band.record.pixels = target.address + ptrdiff_t(y1 - 1) * target.stride + ptrdiff_t(x0) * 4;
        band.record.width = x1 - x0;
        band.record.height = y1 - y0;
        band.record.stride = -target.stride;
        band.bottomUpRows = y1 - y0;
        band.record.aspectRatio = aspect;
        pass.surfaces.push_back(band);
    }
}

SurfaceEntry& Surface(SurfaceEntry& band) {
    if (!band.surface) band.surface = GlyphCalls().createSurface(&band.record);
    return band;
}

Bounds BandBox(const SurfaceEntry& band) {
    return Bounds{band.originX, band.originY, band.originX + band.record.width,
                  band.originY + band.record.height};
}

void DrawBackground(LayoutRecord& layout, GlyphRenderContext& pass, const Bounds& all) {
    if (!layout.tables.backgroundOn || !layout.tables.shaders.Find(layout.tables.backgroundShader)) return;
    for (SurfaceEntry& band : pass.surfaces) {
        // The band grown by 2 on every side, within the dirty area grown alike: the surface keeps the
        // drawing to the band, and the margin keeps the glyph's edge out of it. (Clipped to the dirty
        // area itself, the glyph's edge would fall on the band's edge pixels and leave them part
        // transparent.)
        Bounds box = BandBox(band), reach = all;
        GrowBox(box, kBackgroundMargin, kBackgroundMargin, kBackgroundMargin, kBackgroundMargin);
        GrowBox(reach, kBackgroundMargin, kBackgroundMargin, kBackgroundMargin, kBackgroundMargin);
        box = IntersectBoxes(box, reach);
        if (IsEmptyBox(box)) continue;
        GE_RECORD graphic;
        graphic.primitive = 1;
        graphic.cursor = {box.left, box.top};
        graphic.size = {(box.right - box.left) / layout.pSCREENAR, box.bottom - box.top};
        const double rect[4] = {box.left, box.top, box.right, box.bottom};
        DrawBackgroundGlyph(layout, graphic, rect, pass, Surface(band));
        // The background is a pass of its own under the objects: its surface paints now.
        GlyphCalls().destroySurface(band.surface);
        band.surface = nullptr;
    }
}

// The straight line's underline runs: consecutive underlined characters of one text description.
void DrawUnderlines(LayoutRecord& layout, TE_RECORD& line, SurfaceEntry& band, GlyphRenderContext& pass) {
    const uint32_t n = MeasuredCharacterCount(line);
    uint32_t i = 0;
    while (i < n) {
        const TextCharacter& c = line.characters[i];
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        if (!td || !td->txUnderline) {
            ++i;
            continue;
        }
        uint32_t end = i + 1;
        while (end < n && line.characters[end].textDescription == c.textDescription &&
               line.characters[end].style == c.style)
            ++end;
        const CharacterPlace first = PlaceCharacter(layout, line, i);
        const CharacterPlace last = PlaceCharacter(layout, line, end - 1);
        UnderlineRun run;
        run.style = c.style;
        run.textDescription = c.textDescription;
        run.vertical = line.verticalText;
        run.angle = line.rotation;
        run.start = {first.x, first.baseline};
        run.length = (last.x + line.characters[end - 1].advance - first.x) / layout.pSCREENAR;
        run.lineBox = line.GetBounds(layout, kDrawingBounds);
        DrawUnderlineGlyph(layout, run, line.rotation, pass, Surface(band), 0);
        i = end;
    }
}

void DrawTextLine(LayoutRecord& layout, TE_RECORD& line, GlyphRenderContext& pass) {
    if (line.characters.empty()) return;
    const Bounds bounds = line.GetBounds(layout, kDrawingBounds);
    const uint32_t n = MeasuredCharacterCount(line);
    for (SurfaceEntry& band : pass.surfaces) {
        if (!Meet(bounds, BandBox(band))) continue;
        for (uint32_t i = 0; i < n; ++i) {
            const TextCharacter& c = line.characters[i];
            if (c.code <= 32) continue;
            const CharacterPlace place = PlaceCharacter(layout, line, i);
            const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
            LaidOutCharacter laid;
            laid.character = c;
            laid.position = {place.x, place.baseline};
            laid.logoPosition = laid.position;
            laid.corner = {0.0, place.top - place.baseline};
            laid.width = c.advance;
            laid.height = td ? td->txHeight : 0.0;
            laid.angle = line.rotation;
            laid.vertical = line.verticalText;
            DrawCharacterGlyph(layout, laid, line.rotation, pass, Surface(band), 0);
        }
        DrawUnderlines(layout, line, band, pass);
    }
}

void DrawGraphic(LayoutRecord& layout, GE_RECORD& graphic, GlyphRenderContext& pass) {
    const Bounds bounds = graphic.GetBounds(layout, kDrawingBounds);
    for (SurfaceEntry& band : pass.surfaces)
        if (Meet(bounds, BandBox(band)))
            DrawGraphicGlyph(layout, graphic, graphic.cursor, pass, Surface(band), 0);
}

} // namespace

int32_t DrawLayout(LayoutRecord& layout, const std::vector<Bounds>& rectangles, uint32_t flags,
                   PLLayer layer) {
    if (!layer) return 0;
    int32_t width = 0, height = 0;
    PLGetLayerSize(layer, &width, &height);
    std::vector<Bounds> clipped;
    Bounds all{};
    for (const Bounds& r : rectangles) {
        const Bounds c = ClipToLayer(r, width, height);
        if (IsEmptyBox(c)) continue;
        clipped.push_back(c);
        all = UnionBoxes(all, c);
    }
    if (clipped.empty()) return 1;
    GlyphRenderContext pass;
    pass.mode = 1;
    const double rect[4] = {all.left, all.top, all.right, all.bottom};
    if (!pass.BindTarget(layer, rect)) return 0;
    MakeBands(pass, clipped, layout.pSCREENAR);
    if (flags & kDrawBackground) DrawBackground(layout, pass, all);
    if (flags & kDrawObjects) {
        for (const std::unique_ptr<Page>& page : layout.pages) {
            // The layer's objects that meet the rectangles, by group.
            std::vector<GenericRenderObject*> objects;
            for (TextChain& chain : page->chains)
                for (TE_RECORD* line : chain.lines)
                    if (line && Meet(line->GetBounds(layout, kDrawingBounds), all)) objects.push_back(line);
            for (GE_RECORD* graphic : page->drawObjects)
                if (graphic && graphic->primitive != 0 &&
                    Meet(graphic->GetBounds(layout, kDrawingBounds), all))
                    objects.push_back(graphic);
            std::stable_sort(
                objects.begin(), objects.end(),
                [](GenericRenderObject* a, GenericRenderObject* b) { return a->GetGroup() < b->GetGroup(); });
            for (GenericRenderObject* object : objects) {
                if (auto* line = dynamic_cast<TE_RECORD*>(object))
                    DrawTextLine(layout, *line, pass);
                else if (auto* graphic = dynamic_cast<GE_RECORD*>(object))
                    DrawGraphic(layout, *graphic, pass);
            }
        }
    }
    // The surfaces paint as they are closed, then the pixel access ends.
    pass.EndOfPass();
    const LayerRect changed{int32_t(all.left), int32_t(all.top),
                            int32_t(std::ceil(all.right) - int32_t(all.left)),
                            int32_t(std::ceil(all.bottom) - int32_t(all.top))};
    PLNotifyLayerChanged(layer, &changed);
    return 1;
}

int32_t DrawLayoutRect(LayoutRecord& layout, Point2 first, Point2 second, uint32_t flags, PLLayer layer) {
    return DrawLayout(layout, {Bounds{first.x, first.y, second.x, second.y}}, flags, layer);
}

} // namespace restrel
