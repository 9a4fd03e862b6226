// One render pass and one glyph of it: the render context holds what a pass accumulates (the target
// layer and its pixel access, the Valdric surfaces over it, the glyph parameter objects and texture
// contexts made for its glyphs, the soft-shadow colours and the glyph cache keys it took); the painter
// context ties one glyph to its style, surface, box and line parameters while its painters are set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/document/rendering/GlyphKeys.h"
#include "title/document/rendering/GlyphParameters.h"
#include "title/document/rendering/RotatedTextureSampler.h"
#include "title/document/rendering/TextureSources.h"
#include "title/glyphs/Valdric.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

// The pass's pixel access to its layer: the accessed rectangle, the view of each layer and the
// two-layer record that ends it, as the texture sampler keeps it.
using LayerPairAccess = LayerAccessContext;

// A Valdric surface over part of the target: its handle (0 until made), its whole-pixel origin and the
// record it is made from.
struct SurfaceEntry {
    GRSurface surface = nullptr;
    double originX = 0.0, originY = 0.0;
    GRSurfaceRecord record;
    // Valdric draws a bottom-up picture, its rows counted from the bottom: a top-down layer is handed
    // over from its last row with a negative stride, and this many rows turn its y over (0: as is).
    int32_t bottomUpRows = 0;
};

// A layout point in the surface's own coordinates.
inline Point2 SurfacePoint(const SurfaceEntry& surface, Point2 p) {
    const double y = p.y - surface.originY;
    return Point2{p.x - surface.originX, surface.bottomUpRows ? surface.bottomUpRows - y : y};
}

struct GlyphRenderContext {
    GlyphRenderContext() = default;
    GlyphRenderContext(const GlyphRenderContext&) = delete;
    GlyphRenderContext& operator=(const GlyphRenderContext&) = delete;
    // The pass also ends when the drawing leaves by an exception.
    ~GlyphRenderContext();

    // Stores the target and begins the pixel access to it; false when the access is refused.
    bool BindTarget(PLLayer target, const double rect[4]);
    // Destroys the surfaces, the texture contexts and the parameter objects of the pass.
    void ReleaseGlyphObjects();
    // Everything above, then the pixel access, the surfaces and the pass's glyph cache keys.
    void EndOfPass();

    int32_t drawn = 0;
    PLLayer layer = nullptr;
    double targetRect[4] = {};
    double previousX = 0.0;
    int32_t hasPrevious = 0;
    LayerPairAccess access;
    const TextDescriptionRecord* fontTypeSpec = nullptr;
    uint8_t fontVertical = 0;
    const void* fontHandle = nullptr; // the layout's open font at that opening
    int32_t mode = 0;
    double opacity = 1.0;
    int32_t shadowColourIndex = 0; // 1-based into shadowColours; 0: none
    std::vector<SurfaceEntry> surfaces;
    std::vector<std::unique_ptr<GlyphCallbackStruct>> parameters;
    std::vector<std::unique_ptr<TextureSource>> textures;
    std::vector<uint32_t> shadowColours;
    std::vector<GlyphCacheKey> cacheKeys;
};

// The line parameters of one glyph.
struct GlyphLineParameters {
    uint32_t zero = 0;
    uint32_t style = 0;
    const TextDescriptionRecord* typeSpec = nullptr;
    double size = 0.0;
    double width = 0.0;
    double size2 = 0.0;
    double ratio = 1.0;
    double angleBase = 0.0; // -90 for vertical text
    double angle = 0.0;
    uint8_t flipX = 0, flipY = 0;
};

// A text glyph's line parameters; the text description is looked up when not given. Without one the
// sizes stay 0.
GlyphLineParameters TextLineParameters(LayoutRecord& layout, uint32_t style, uint32_t textDescription,
                                       bool vertical, double rotation,
                                       const TextDescriptionRecord* description = nullptr);
// A graphic's: its line width for primitives that draw a line, else its diagonal.
GlyphLineParameters GraphicLineParameters(const GE_RECORD& graphic);

struct PainterContext {
    PainterContext(LayoutRecord* owner, GlyphRenderContext* pass, SurfaceEntry* entry,
                   const StyleRecord* look, const GlyphLineParameters& parameters);
    PainterContext(LayoutRecord* owner, GlyphRenderContext* pass, SurfaceEntry* entry,
                   const StyleRecord* look, const GE_RECORD& graphic);

    LayoutRecord* layout = nullptr;
    GlyphLineParameters line;
    const StyleRecord* style = nullptr;
    double rotation = 0.0;   // degrees
    double glyphAngle = 0.0; // degrees
    int8_t shadowPainter = 0;
    int32_t logoTextureId = 0;
    int32_t logoTexturePainter = -1;
    int32_t surfaceOrigin[2] = {}; // also the offset texture positions are read at
    GlyphRenderContext* renderContext = nullptr;
    SurfaceEntry* surface = nullptr;
    double box[4] = {};    // the object box: left, top, right, bottom in layout pixels
    double origin[2] = {}; // minus the surface origin
    // What the texture rules read: the textures' and the logo's turn (degrees) about the rotation
    // centre, the horizontal scale, the fragment margin sets A and B (x shift, y shift, width change,
    // height change), the logo box with its reference point.
    double textureAngle = 0.0;
    double logoAngle = 0.0;
    Point2 rotationCentre;
    bool rotationCentreValid = false;
    double horizontalScale = 1.0;
    double marginsA[4] = {};
    double marginsB[4] = {};
    double logoBox[4] = {};
    Point2 logoPoint;
};

} // namespace restrel
