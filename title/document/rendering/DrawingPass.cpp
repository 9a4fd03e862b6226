// The drawing pass.
#include "title/document/rendering/DrawingPass.h"

#include <algorithm>
#include <array>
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

constexpr double kBackgroundMargin = 2.0;

// A rectangle within the layer, its corners in either order; huge or NaN values are held to it.
Bounds ClipToLayer(const Bounds& r, int32_t width, int32_t height) {
    const auto clamp = [](double v, double hi) { return std::isfinite(v) ? std::clamp(v, 0.0, hi) : 0.0; };
    Bounds b{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
    return Bounds{clamp(b.left, width), clamp(b.top, height), clamp(b.right, width), clamp(b.bottom, height)};
}

// One surface per band over the band's whole pixels; the bands are in layout coordinates, the layer
// shows the layout from the whole-pixel origin (ox, oy).
void MakeBands(GlyphRenderContext& pass, const std::vector<Bounds>& rectangles, double aspect, int32_t ox,
               int32_t oy) {
    const LayerAccessView& target = pass.access.first;
    for (const Bounds& r : rectangles) {
        const int32_t x0 = int32_t(std::floor(r.left)), y0 = int32_t(std::floor(r.top));
        const int32_t x1 = int32_t(std::ceil(r.right)), y1 = int32_t(std::ceil(r.bottom));
        if (x1 <= x0 || y1 <= y0) continue;
        SurfaceEntry band;
        band.originX = x0;
        band.originY = y0;
        // Bottom row first (Valdric's pictures run upwards).
        band.record.pixels = target.address + ptrdiff_t(y1 - 1 - oy) * target.stride + ptrdiff_t(x0 - ox) * 4;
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
        GRDestroySurface(band.surface);
        band.surface = nullptr;
    }
}

// One drawn character of a line: where it stands and how it turns.
struct PlacementRecord {
    TextCharacter character;
    uint32_t index = 0;
    double x = 0.0;  // along its line (for a path line, its cell start along the path)
    Point2 position; // its anchor: the foot on the baseline, turned with the line
    Point2 linePosition;
    Point2 pivot;
    double angle = 0.0; // the line's effective angle, degrees
    uint8_t vertical = 0;
    double drawingAngle = 0.0;       // degrees
    std::array<Point2, 2> corners{}; // its foot and its top, turned
    double top = 0.0;                // the top less the baseline, unturned
    const Bounds* runBox = nullptr;
};

// What a line turns about when it is drawn turned: for a line of a linked chain the centre of its
// chain's face box turned about that box's corner; for other lines the middle of its face at the
// baseline, turned about the line's position. (0, 0) when the line does not turn.
Point2 LinePivot(LayoutRecord& layout, TE_RECORD& line) {
    const double angle = line.GetRotation();
    if (std::fabs(angle) <= 1e-6) return Point2{};
    const double radians = -angle * kDegreesToRadians, aspect = layout.pSCREENAR;
    const Bounds face = line.GetBounds(layout, 0x25);
    if (line.enclosingType == kBoxText || line.enclosingType == kBlockText) {
        Point2 centre{(face.left + face.right) / 2.0, (face.top + face.bottom) / 2.0};
        RotatePointAbout(centre, Point2{face.left, face.top}, radians, aspect);
        return centre;
    }
    Point2 middle{(face.left + face.right) / 2.0, line.txBase};
    RotatePointAbout(middle, line.GetOrigin(), radians, aspect);
    return middle;
}

// The placement records of a straight line: every character above the space, its foot and top turned
// by the line's effective angle about the line's position.
std::vector<PlacementRecord> PlaceStraightLine(LayoutRecord& layout, TE_RECORD& line) {
    std::vector<PlacementRecord> records;
    const uint32_t n = MeasuredCharacterCount(line);
    const double angle = line.GetRotation(), aspect = layout.pSCREENAR;
    const double radians = -angle * kDegreesToRadians;
    const Point2 origin = line.GetOrigin(), pivot = LinePivot(layout, line);
    for (uint32_t i = 0; i < n; ++i) {
        const TextCharacter& c = line.characters[i];
        if (c.code <= 32) continue;
        const CharacterPlace place = PlaceCharacter(layout, line, i);
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        double x = place.x;
        // A slanted column leans over its foot: its foot moves left by the lean of its ascent.
        if (line.verticalText && td && std::fabs(td->txSlant) > 1e-6) {
            const double rise = c.ascent + td->baselineShift;
            if (td->txSlant > 0.0 || rise - c.advance - c.glyphWidth > 0.0)
                x -= std::tan(std::fabs(td->txSlant) * kDegreesToRadians) * rise / aspect;
        }
        PlacementRecord r;
        r.character = c;
        r.index = i;
        r.x = x;
        r.linePosition = origin;
        r.pivot = pivot;
        r.angle = angle;
        r.vertical = line.verticalText;
        r.drawingAngle = line.rotation;
        r.corners = {Point2{x, place.baseline}, Point2{x, place.top}};
        for (Point2& p : r.corners) RotatePointAbout(p, origin, radians, aspect);
        r.position = r.corners[0];
        r.top = place.top - place.baseline;
        records.push_back(r);
    }
    return records;
}

// A box of the line's own frame turned with the line as its glyphs are: its corner turned about the
// line's position, its extent kept (a column exchanges the extents).
Bounds TurnedWithLine(LayoutRecord& layout, TE_RECORD& line, Bounds box) {
    const double radians = -line.GetRotation() * kDegreesToRadians;
    if (line.verticalText)
        TurnVerticalFrameOrigin(box, line.GetOrigin(), radians, layout.pSCREENAR);
    else
        TurnFrameOrigin(box, line.GetOrigin(), radians, layout.pSCREENAR);
    return box;
}

// The painters of a style laid over the line ("Line") or over the run of its characters ("Style Run By
// Line"): the runs of records of one style get that box; other styles keep each glyph's own.
void SetStyleBackgrounds(LayoutRecord& layout, TE_RECORD& line, std::vector<PlacementRecord>& records,
                         std::vector<Bounds>& boxes) {
    boxes.clear();
    boxes.reserve(records.size()); // the records point into it
    const Bounds lineBox = TurnedWithLine(layout, line, line.GetBounds(layout, 0x28D));
    size_t first = 0;
    while (first < records.size()) {
        size_t end = first + 1;
        const uint32_t style = records[first].character.style;
        while (end < records.size() && records[end].character.style == style) ++end;
        if (const StyleRecord* s = layout.tables.styles.Find(style)) {
            Bounds box{};
            if (s->PainterRampType == 1)
                box = lineBox;
            else if (s->PainterRampType == 2)
                box = TurnedWithLine(
                    layout, line,
                    ExtendedFaceOfCharacters(layout, line, records[first].index, records[end - 1].index + 1));
            if (!IsEmptyBox(box)) {
                boxes.push_back(box);
                for (size_t i = first; i < end; ++i) records[i].runBox = &boxes.back();
            }
        }
        first = end;
    }
}

void DrawPlacedCharacter(LayoutRecord& layout, TE_RECORD& line, const PlacementRecord& r, SurfaceEntry& band,
                         GlyphRenderContext& pass) {
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(r.character.textDescription);
    LaidOutCharacter laid;
    laid.character = r.character;
    laid.position = r.position;
    laid.logoPosition = r.position;
    laid.corner = {0.0, r.top};
    laid.width = r.character.advance;
    laid.height = td ? td->txHeight : 0.0;
    laid.angle = r.drawingAngle;
    laid.vertical = r.vertical;
    laid.runBox = r.runBox;
    if (std::fabs(r.angle) > 1e-6) laid.pivot = &r.pivot;
    DrawCharacterGlyph(layout, laid, line.rotation, pass, Surface(band), 0);
}

// The straight line's underline runs: consecutive underlined records of one style and text description;
// a record of others starts a new run, one without underline ends it.
std::vector<UnderlineRun> StraightUnderlineRuns(LayoutRecord& layout, TE_RECORD& line,
                                                const std::vector<PlacementRecord>& records) {
    std::vector<UnderlineRun> runs;
    const Bounds lineBox = TurnedWithLine(layout, line, line.GetBounds(layout, 0x28D));
    bool open = false;
    double startX = 0.0;
    for (const PlacementRecord& r : records) {
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(r.character.textDescription);
        if (!td || !td->txUnderline) {
            open = false;
            continue;
        }
        if (!open || !SameRunKeys(r.character, runs.back())) {
            UnderlineRun run;
            run.style = r.character.style;
            run.textDescription = r.character.textDescription;
            run.vertical = line.verticalText;
            run.angle = line.rotation;
            run.start = r.position;
            run.lineBox = lineBox;
            runs.push_back(run);
            startX = r.x;
            open = true;
        }
        runs.back().length = (r.x + r.character.advance - startX) / layout.pSCREENAR;
    }
    return runs;
}

// The placement records of a path line: its characters set along its unturned path, then turned with
// the object about the middle of its path and moved by its position.
std::vector<PlacementRecord> PlacePathLine(LayoutRecord& layout, TE_RECORD& line,
                                           std::vector<PathCharacter>& placed, uint32_t& count) {
    count = SetPathCharacters(layout, line, placed);
    std::vector<PlacementRecord> records;
    const Point2 origin = line.GetOrigin(), pivot = PathLinePivot(layout, line);
    const double radians = -line.rotation * kDegreesToRadians, aspect = layout.pSCREENAR;
    for (uint32_t i = 0; i < count; ++i) {
        const PathCharacter& p = placed[i];
        if (p.character.code <= 32) continue;
        PlacementRecord r;
        r.character = p.character;
        r.index = i;
        r.x = p.offset;
        r.linePosition = origin;
        r.pivot = pivot;
        r.angle = line.rotation;
        r.vertical = p.vertical;
        // The path's angles run clockwise on the screen (y grows downwards), the object's turn the
        // other way.
        r.drawingAngle = line.rotation - p.drawingAngle;
        r.position = Point2{p.anchor.x + origin.x, p.anchor.y + origin.y};
        RotatePointAbout(r.position, pivot, radians, aspect);
        r.corners = {r.position, r.position};
        const CharacterPlace place = PlaceCharacter(layout, line, i);
        r.top = place.top - place.baseline;
        records.push_back(r);
    }
    return records;
}

// The path line's underline runs: each underlined placed character from its cell start to its centre
// plus half its advance; a character of other settings first widens the run to it, then starts anew.
// The walk ends at the first underlined centre past the path's end.
std::vector<SplineRun> SplineUnderlineRuns(LayoutRecord& layout, const std::vector<PathCharacter>& placed,
                                           uint32_t count, const LineTrace::Pathv& path) {
    std::vector<SplineRun> runs;
    bool open = false;
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter& c = placed[i].character;
        const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription);
        if (!td || !td->txUnderline) {
            open = false;
            continue;
        }
        const double h = (c.advance - c.advanceAdjustment) / 2.0;
        const double centre = placed[i].offset + h;
        LineTrace::Point point, direction;
        if (!LineTrace::PointAtLength(path.flattened, centre, point, direction)) break;
        if (!open || !SameRunKeys(c, runs.back())) {
            if (open) runs.back().end = std::max(runs.back().end, placed[i].offset);
            SplineRun run;
            run.style = c.style;
            run.textDescription = c.textDescription;
            run.thickness = 0.05 * td->txHeight;
            run.start = placed[i].offset;
            runs.push_back(run);
            open = true;
        }
        SetUnderlineRunEnd(runs.back(), placed[i].offset, c);
    }
    return runs;
}

void DrawSplineUnderlines(LayoutRecord& layout, TE_RECORD& line, const std::vector<PathCharacter>& placed,
                          uint32_t count, GlyphRenderContext& pass) {
    LineTrace::Pathv path;
    TracePathOfLine(layout, line, path);
    const Point2 origin = line.GetOrigin();
    const double aspect = layout.pSCREENAR;
    // The band turns with the object about the middle of its path, as its characters do.
    const Point2 pivot = PathLinePivot(layout, line);
    const Point2 centre{pivot.x - origin.x, pivot.y - origin.y};
    const double radians = -line.rotation * kDegreesToRadians;
    for (const SplineRun& run : SplineUnderlineRuns(layout, placed, count, path)) {
        // A band one thickness wide, its middle 1.5 thicknesses off the path.
        LineTrace::OffsetBand band =
            LineTrace::BuildOffsetBand(path, -3.0 * run.thickness, run.thickness, run.start, run.end);
        if (std::fabs(radians) > 1e-6) {
            LineTrace::ForEachRecord(band.outline, [&](size_t at, size_t n) {
                for (size_t k = at + 2; k + 1 < at + n; k += 2) {
                    Point2 p{band.outline[k], band.outline[k + 1]};
                    RotatePointAbout(p, centre, radians, aspect);
                    band.outline[k] = p.x;
                    band.outline[k + 1] = p.y;
                }
            });
            band.bounds = LineTrace::ListBounds(band.outline);
        }
        const std::array<double, 4>& b = band.bounds;
        if (band.outline.size() < 4 || !(b[2] > b[0]) || !(b[3] > b[1])) continue;
        // The outline from the band's top-left corner, which is where it is drawn, y upwards; x in
        // units that the face's horizontal scale of 1 / aspect brings back to pixels.
        std::vector<double> points = band.outline;
        LineTrace::ForEachRecord(band.outline, [&](size_t at, size_t n) {
            for (size_t k = at + 2; k + 1 < at + n; k += 2) {
                points[k] = (points[k] - b[0]) * aspect;
                points[k + 1] = b[1] - points[k + 1];
            }
        });
        const double rect[4] = {0.0, 0.0, (b[2] - b[0]) * aspect, b[3] - b[1]};
        const Point2 anchor{origin.x + b[0], origin.y + b[1]};
        UnderlineRun u;
        u.style = run.style;
        u.textDescription = run.textDescription;
        u.vertical = line.verticalText;
        u.start = anchor;
        u.length = (run.end - run.start) / aspect;
        u.lineBox = Bounds{anchor.x, anchor.y, anchor.x + (b[2] - b[0]), anchor.y + (b[3] - b[1])};
        for (SurfaceEntry& s : pass.surfaces)
            if (BoxesMeet(u.lineBox, BandBox(s)))
                DrawSplineUnderlineGlyph(layout, u, points, rect, anchor, line.rotation, pass, Surface(s), 0);
    }
}

void DrawTextLine(LayoutRecord& layout, TE_RECORD& line, GlyphRenderContext& pass) {
    if (line.characters.empty()) return;
    const Bounds bounds = line.GetBounds(layout, kDrawingBounds);
    bool meets = false;
    for (const SurfaceEntry& band : pass.surfaces) meets = meets || BoxesMeet(bounds, BandBox(band));
    if (!meets) return;
    std::vector<Bounds> runBoxes;
    std::vector<PlacementRecord> records;
    std::vector<UnderlineRun> underlines;
    std::vector<PathCharacter> placed;
    uint32_t count = 0;
    const bool path = line.enclosingType == kSplineText;
    if (path) {
        records = PlacePathLine(layout, line, placed, count);
        DrawSplineUnderlines(layout, line, placed, count, pass);
    } else {
        records = PlaceStraightLine(layout, line);
        if (!records.empty()) SetStyleBackgrounds(layout, line, records, runBoxes);
        underlines = StraightUnderlineRuns(layout, line, records);
    }
    // The underlines go under the glyphs.
    for (SurfaceEntry& band : pass.surfaces) {
        if (!BoxesMeet(bounds, BandBox(band))) continue;
        for (const UnderlineRun& run : underlines)
            DrawUnderlineGlyph(layout, run, line.rotation, pass, Surface(band), 0);
        for (const PlacementRecord& r : records) DrawPlacedCharacter(layout, line, r, band, pass);
    }
}

// A graphic turns about its centre: its glyph, which turns about its position, is drawn from its
// origin corner turned so.
void DrawGraphic(LayoutRecord& layout, GE_RECORD& graphic, GlyphRenderContext& pass) {
    const Bounds bounds = graphic.GetBounds(layout, kDrawingBounds);
    const double aspect = layout.pSCREENAR;
    Bounds frame{graphic.cursor.x, graphic.cursor.y, graphic.cursor.x + graphic.size.x * aspect,
                 graphic.cursor.y + graphic.size.y};
    TurnFrameOrigin(frame, Point2{(frame.left + frame.right) / 2.0, (frame.top + frame.bottom) / 2.0},
                    -graphic.rotation * kDegreesToRadians, aspect);
    for (SurfaceEntry& band : pass.surfaces)
        if (BoxesMeet(bounds, BandBox(band)))
            DrawGraphicGlyph(layout, graphic, Point2{frame.left, frame.top}, pass, Surface(band), 0);
}

// The opacity an object of the layer is painted with: its render group's (1 for an object in no group).
double GroupOpacity(const Page& page, uint32_t group) {
    for (const RenderGroup& each : page.groups)
        if (each.id == group) return each.opacity;
    return 1.0;
}

} // namespace

void SetUnderlineRunEnd(SplineRun& run, double x, const TextCharacter& c) {
    run.lastAdvance = c.advance;
    run.lastCentre = x + (c.advance - c.advanceAdjustment) / 2.0;
    run.end = run.lastCentre + c.advance / 2.0;
}

int32_t DrawLayout(LayoutRecord& layout, const std::vector<Bounds>& rectangles, uint32_t flags,
                   PLLayer layer) {
    if (!layer) return 0;
    int32_t width = 0, height = 0;
    PLGetLayerSize(layer, &width, &height);
    // The render origin: the layout point drawn at the layer's first pixel, on whole pixels. The
    // rectangles are clipped to the layer where the origin places it.
    const double ox = layout.state ? std::floor(layout.state->renderOriginX) : 0.0;
    const double oy = layout.state ? std::floor(layout.state->renderOriginY) : 0.0;
    std::vector<Bounds> clipped;
    Bounds all{};
    for (const Bounds& r : rectangles) {
        Bounds c = ClipToLayer(Bounds{r.left - ox, r.top - oy, r.right - ox, r.bottom - oy}, width, height);
        if (IsEmptyBox(c)) continue;
        c = Bounds{c.left + ox, c.top + oy, c.right + ox, c.bottom + oy};
        clipped.push_back(c);
        all = UnionBoxes(all, c);
    }
    if (clipped.empty()) return 1;
    GlyphRenderContext pass;
    pass.mode = 1;
    const double rect[4] = {all.left, all.top, all.right, all.bottom};
    if (!pass.BindTarget(layer, rect)) return 0;
    MakeBands(pass, clipped, layout.pSCREENAR, int32_t(ox), int32_t(oy));
    if (flags & kDrawBackground) DrawBackground(layout, pass, all);
    if (flags & kDrawObjects) {
        for (const std::unique_ptr<Page>& page : layout.pages) {
            // The layer's objects that meet the rectangles, by group.
            std::vector<GenericRenderObject*> objects;
            for (TextChain& chain : page->chains)
                for (TE_RECORD* line : chain.lines)
                    if (line && BoxesMeet(line->GetBounds(layout, kDrawingBounds), all))
                        objects.push_back(line);
            for (GE_RECORD* graphic : page->drawObjects)
                if (graphic && graphic->primitive != 0 &&
                    BoxesMeet(graphic->GetBounds(layout, kDrawingBounds), all))
                    objects.push_back(graphic);
            std::stable_sort(objects.begin(), objects.end(), ByGroup);
            for (GenericRenderObject* object : objects) {
                pass.opacity = GroupOpacity(*page, object->GetGroup());
                if (auto* line = dynamic_cast<TE_RECORD*>(object))
                    DrawTextLine(layout, *line, pass);
                else if (auto* graphic = dynamic_cast<GE_RECORD*>(object))
                    DrawGraphic(layout, *graphic, pass);
            }
            pass.opacity = 1.0;
        }
    }
    // The surfaces paint as they are closed, then the pixel access ends.
    pass.EndOfPass();
    const LayerRect changed{int32_t(all.left - ox), int32_t(all.top - oy),
                            int32_t(std::ceil(all.right) - int32_t(all.left)),
                            int32_t(std::ceil(all.bottom) - int32_t(all.top))};
    PLNotifyLayerChanged(layer, &changed);
    return 1;
}

int32_t DrawLayoutRect(LayoutRecord& layout, Point2 first, Point2 second, uint32_t flags, PLLayer layer) {
    return DrawLayout(layout, {Bounds{first.x, first.y, second.x, second.y}}, flags, layer);
}

} // namespace restrel
