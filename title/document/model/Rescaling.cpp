// Rescaling a layout onto another frame.
#include "title/document/model/Rescaling.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "title/document/model/Fonts.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/Pruning.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// Carries a layout from one frame size to another by multiplying its stored measures by factors
// made from the two frames. Fonts are settled first, then tables, chains, lines and graphics are
// scaled, and finally the lines are measured again and their anchors computed. Cached boxes are
// either scaled along or marked stale, as the caller chooses. The load functions at the end use
// the same path, with or without a target frame, and then tidy up the objects.
inline constexpr uint32_t kKeepCaches = 0x100, kPruneStyles = 0x200;
inline constexpr int kRescaledChainRows = 7; // row 7 is left as it is

bool Usable(double v) {
    return std::isfinite(v) && v > 0.0;
}

void ScalePoint(Point2& p, double x, double y) {
    p.x *= x;
    p.y *= y;
}

void ScaleControlPoints(ControlPoints& points, const ScaleRecord& k) {
    for (ControlPoint& c : points) {
        ScalePoint(c.point, k.sx, k.sy);
        ScalePoint(c.in, k.sx, k.sy);
        ScalePoint(c.out, k.sx, k.sy);
    }
}

// A box (x0, y0, x1, y1): origin by the position map, size by it too.
void ScaleBox(double& x0, double& y0, double& x1, double& y1, const ScaleRecord& k) {
    // The size is taken before the origin is overwritten. With a factor of 2, the span 10 to 30
    // gives a width of 40 and becomes 20 to 60.
    const double w = (x1 - x0) * k.qx, h = (y1 - y0) * k.sy;
    x0 *= k.qx;
    y0 *= k.sy;
    x1 = x0 + w;
    y1 = y0 + h;
}

void ScaleShader(ShaderRecord& shader, double s) {
    shader.glintSize *= s;
    shader.glintOffset *= s;
    shader.bevelSize *= s;
}

void ScaleTables(LayoutRecord& layout, const ScaleRecord& k) {
    LayoutTables& tables = layout.tables;
    for (auto& entry : tables.textDescriptions.entries) {
        // Only descriptions stored under their own id are scaled.
        if (entry.record.id != entry.key) continue;
        TextDescriptionRecord& td = entry.record;
        td.txWidth *= k.sx;
        td.txHeight *= k.sy;
        td.baselineShift *= k.sy;
        td.leading *= k.sy;
    }
    // A shader named from several painter slots (or styles) is scaled once.
    std::set<uint32_t> scaled;
    // The set is shared by all styles and the background. Without it, a shader of size 10 in two
    // slots would go to 2.5 instead of 5 at a factor of 0.5.
    auto scaleShader = [&](uint32_t id) {
        if (id == 0 || !scaled.insert(id).second) return;
        if (ShaderRecord* shader = tables.shaders.Find(id)) ScaleShader(*shader, k.s);
    };
    for (auto& entry : tables.styles.entries) {
        StyleRecord& style = entry.record;
        // The softness follows the frame for every style, whereas the fragments and shaders below
        // depend on the size rule.
        style.shadow_softness *= k.s;
        for (Fragment& fragment : style.fragments)
            if (style.EmbellishmentSizeRule || fragment.isExtendedShadowFragment) {
                fragment.size *= k.s;
                fragment.offset *= k.s;
            }
        if (!style.EmbellishmentSizeRule) continue;
        // One index serves both shader tables, so they must have the same length.
        for (size_t i = 0; i < style.painterShaders.size(); ++i) {
            scaleShader(style.painterShaders[i]);
            scaleShader(style.placeHolderShaders[i]);
        }
    }
    scaleShader(tables.backgroundShader);
    for (auto& entry : tables.textures.entries) {
        TextureRecord& texture = entry.record;
        // The offsets are whole numbers and are cut toward zero: -5 at a factor of 0.5 becomes -2.
        texture.textureXDelta = int32_t(std::trunc(double(texture.textureXDelta) * k.qx));
        texture.textureYDelta = int32_t(std::trunc(double(texture.textureYDelta) * k.sy));
        if (texture.scaleXRule == 0) texture.scaleX *= k.sx;
        if (texture.scaleYRule == 0) texture.scaleY *= k.sy;
    }
}

void ScaleChain(TextChain& chain, const ScaleRecord& k, bool keepCaches) {
    // Horizontal positions use the ratio of pixel widths, while sizes use the ratio corrected for
    // pixel aspect; the two differ whenever the aspect changes.
    chain.positionX *= k.qx;
    chain.positionY *= k.sy;
    chain.sizeX *= k.sx;
    chain.sizeY *= k.sy;
    chain.anchorX *= k.qx;
    chain.anchorY *= k.sy;
    chain.leading *= k.sy;
    for (TabStop& tab : chain.tabs) tab.tabPos *= k.qx;
    if (keepCaches) {
        for (auto& box : chain.bounds) ScaleBox(box[0], box[1], box[2], box[3], k);
    } else {
        // Bounds that are not scaled along are left to the new layout of the chain requested here.
        chain.relayout = 1;
    }
}

void ScaleCharacter(TextCharacter& c, const ScaleRecord& k) {
    c.advance *= k.sx;
    c.kerning *= k.sx;
    c.advanceAdjustment *= k.sx;
    c.postKerning *= k.sx;
    c.glyphWidth *= k.sx;
    c.leftOffset *= k.sx;
    c.baselineShift *= k.sy;
    c.verticalShift *= k.sy;
    c.glyphHeight *= k.sy;
    c.ascent *= k.sy;
}

void ScaleTextObject(TE_RECORD& line, const ScaleRecord& k, bool keepCaches) {
    line.txBase *= k.sy;
    line.XPos *= k.sx;
    line.objectLeading *= k.sy;
    ScaleControlPoints(line.controlPoints, k);
    ScalePoint(line.cursor, k.qx, k.sy);
    ScalePoint(line.size, k.sx, k.sy);
    line.offset *= k.qx;
    for (TextCharacter& c : line.characters) ScaleCharacter(c, k);
    for (CachedBox& box : line.boxes) {
        if (keepCaches)
            ScaleBox(box.left, box.top, box.right, box.bottom, k);
        else
            box.valid = 0;
    }
    // Or-ed in so that other pending bits are kept.
    if (!keepCaches) line.remeasure |= 2;
}

void ScaleGraphicObject(GE_RECORD& graphic, const ScaleRecord& k) {
    ScalePoint(graphic.cursor, k.qx, k.sy);
    ScalePoint(graphic.size, k.sx, k.sy);
    graphic.lineWidth *= k.sy;
    graphic.miterLimit *= k.s;
    ScaleControlPoints(graphic.controlPoints, k);
}

bool Listed(uint16_t id, const uint16_t* first, const uint16_t* end) {
    // A null or empty list means that every object is scaled. Any other list must be sorted
    // ascending for the binary search to work.
    return !first || first == end || std::binary_search(first, end, id);
}

void ScaleLayout(LayoutRecord& layout, const ScaleRecord& k, bool keepCaches, const uint16_t* first,
                 const uint16_t* end) {
    ScaleTables(layout, k);
    for (auto& page : layout.pages) {
        for (TextChain& chain : page->chains) {
            // The list of ids limits only lines and graphics; the tables, chains and defaults are
            // scaled regardless of it.
            ScaleChain(chain, k, keepCaches);
            for (TE_RECORD* line : chain.lines)
                if (line && Listed(line->id, first, end)) ScaleTextObject(*line, k, keepCaches);
        }
        for (GE_RECORD* graphic : page->drawObjects)
            if (Listed(graphic->id, first, end)) ScaleGraphicObject(*graphic, k);
    }
    layout.defaults.graphics.lineWidth *= k.sy;
    layout.defaults.graphics.miterLimit *= k.s;
    for (int row = 0; row < kRescaledChainRows && row < int(layout.defaults.chainDefaults.size()); ++row) {
        ChainDefaultRow& defaults = layout.defaults.chainDefaults[size_t(row)];
        defaults.leading *= k.sy;
        defaults.implicitTabSpacing *= k.qx;
        for (TabStop& tab : defaults.tabs) tab.tabPos *= k.qx;
    }
    if (keepCaches) {
        double* e = layout.tables.contentExtent;
        ScaleBox(e[0], e[1], e[2], e[3], k);
    } else {
        layout.tables.contentExtentValid = 0;
    }
}

} // namespace

ScaleRecord MakeScaleRecord(const FrameSize& current, const FrameSize& target) {
    ScaleRecord k;
    for (double v :
         {current.width, current.height, current.aspect, target.width, target.height, target.aspect})
        if (!Usable(v)) return k;
    // Going from 720 x 486 at aspect 0.9 to 1920 x 1080 at 1.0, sx is 1920 / 800 = 2.4, sy is
    // about 2.222 and s takes the smaller, 2.222. The position factor qx is 2.4 / 0.9, about
    // 2.667, which equals 1920 / 720.
    k.sx = (target.width / target.aspect) / (current.width / current.aspect);
    k.sy = target.height / current.height;
    k.s = std::min(k.sx, k.sy);
    k.qx = k.sx / current.aspect * target.aspect;
    // Finite frames can still overflow in the divisions, so the results are checked too; s is one
    // of the checked values.
    k.usable = std::isfinite(k.sx) && std::isfinite(k.sy) && std::isfinite(k.qx);
    return k;
}

void RescaleLayout(LayoutRecord& layout, const FrameSize& current, const FrameSize* target, bool keepCaches,
                   const uint16_t* first, const uint16_t* end) {
    for (auto& page : layout.pages)
        for (TextChain& chain : page->chains) {
            // A chain filled by a range copy can hold null lines until it is bound again.
            for (TE_RECORD* line : chain.lines) {
                if (!line) continue;
                // Cleared first so that the list below is built from the records as they are now.
                ClearTextDescriptionCache(*line);
                // A copy, because the returned reference belongs to the line's own cache and would
                // change under the loop if that were cleared or refilled.
                const std::vector<uint32_t> used = GetUsedTextDescriptions(*line);
                for (uint32_t td : used) FixMissingFont(layout, *line, td);
            }
            for (TE_RECORD* line : chain.lines)
                if (line) line->contentChanged = 1;
        }
    RepairFontMapping(layout);
    if (target) {
        const ScaleRecord k = MakeScaleRecord(current, *target);
        // A zero or non-finite frame leaves the layout unscaled.
        if (k.usable) {
            ScaleLayout(layout, k, keepCaches, first, end);
            // The new frame is stored only if the scaling took place, so the next call starts from
            // the frame the measures really belong to.
            layout.pXPIXELS = uint32_t(target->width);
            layout.pYLINES = uint32_t(target->height);
            layout.pSCREENAR = target->aspect;
        }
    }
    for (auto& page : layout.pages)
        for (TextChain& chain : page->chains)
            for (TE_RECORD* line : chain.lines) {
                if (!line) continue;
                // This pass runs even without a target, since the font repair above can alter
                // measures too.
                line->remeasure |= 2;
                static_cast<void>(RemeasureTextObject(layout, *line));
                // Of the box or block lines in a chain, only the first gets an anchor here; lines
                // of other kinds each get their own.
                if (!IsBoxOrBlockLine(*line) || line == chain.lines.front())
                    ComputeAnchor(layout, *line, false);
            }
}

void RescaleLayout(LayoutRecord& layout, uint32_t width, uint32_t height, double aspect, uint32_t option,
                   const uint16_t* first, const uint16_t* end) {
    const FrameSize current{double(layout.pXPIXELS), double(layout.pYLINES), layout.pSCREENAR};
    const FrameSize target{double(width), double(height), aspect};
    // Only the cache bit of the options is read here; the pruning bit has no effect on this path.
    RescaleLayout(layout, current, &target, (option & kKeepCaches) != 0, first, end);
}

void NormaliseLoadedLayout(LayoutRecord& layout, const FrameSize* target, uint32_t options) {
    InvalidateOpenFont(layout);
    // A missing aspect has to be filled in before the frame is built, because a 0 would make the
    // scale unusable. A width of 720 gives about 1.111 with 480 lines and 0.9375 with 576; other
    // widths give 1.0.
    if (layout.pSCREENAR == 0.0) {
        if (layout.pXPIXELS == 720)
            layout.pSCREENAR = layout.pYLINES < 513 ? 1.1111111111111112 : 0.9375;
        else
            layout.pSCREENAR = 1.0;
    }
    const FrameSize current{double(layout.pXPIXELS), double(layout.pYLINES), layout.pSCREENAR};
    RescaleLayout(layout, current, target, (options & kKeepCaches) != 0, nullptr, nullptr);
    for (size_t layer = 0; layer < layout.pages.size(); ++layer) {
        Page& page = *layout.pages[layer];
        // A layer with a single object keeps it, even if its primitive is 0.
        if (page.drawObjects.size() < 2) continue;
        std::vector<GE_RECORD*>& objects = page.drawObjects;
        std::vector<GE_RECORD*> empty;
        // The pointers are gathered before they leave the layer's list, because the records are
        // still needed for the clean-up below.
        for (GE_RECORD* graphic : objects)
            if (graphic->primitive == 0) empty.push_back(graphic);
        std::erase_if(objects, [](const GE_RECORD* g) { return g->primitive == 0; });
        for (GE_RECORD* graphic : empty) {
            // Copied out first, since the id is needed until the record is deleted.
            const uint16_t id = graphic->id;
            // Out of its render group first: a group naming no object would be saved and read back.
            RemoveObjectFromGroup(layout, uint32_t(layer), id, true);
            static_cast<void>(ReleaseGraphicObjectId(layout, *graphic));
            DeleteObjectRecord(layout, id);
        }
    }
    // Comes after the removal above, so styles used only by the removed objects can go, along with
    // their shaders and textures.
    if (options & kPruneStyles) PruneStyles(layout);
}

void FinishLoadedLayout(LayoutRecord& layout) {
    // Without a target nothing is scaled, but fonts are repaired, lines measured again and empty
    // graphics dropped.
    NormaliseLoadedLayout(layout, nullptr, 0);
    // The sets are rebuilt after that removal, so they reflect the objects that remain.
    RebuildIdentifierSets(layout);
    // Cleared before the update so that an extent stored with the layout is not taken as current.
    layout.tables.contentExtentValid = 0;
    UpdateContentExtent(layout);
}

} // namespace restrel
