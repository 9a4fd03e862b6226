// The Valdric calls that draw one element of a layout onto one character surface: a character (or the
// logo shown in its place), a graphic object (or a logo graphic), a straight underline, an underline
// along a spline, and the layout's background as a graphic. Each sequence makes the glyph's parameter
// object (the pass owns it), starts the character, sets its face, its painters and fragments, and
// finishes it. Each answers whether it drew.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/rendering/RenderContext.h"

namespace restrel {

// A character as the line layout placed it.
struct LaidOutCharacter {
    TextCharacter character; // code, style, text description and logo reference
    Point2 position;         // where it is drawn
    Point2 logoPosition;     // where its logo is drawn, when it shows one
    Point2 corner;           // its top-left corner relative to the position, unturned
    double width = 0.0, height = 0.0;
    double angle = 0.0; // degrees
    uint8_t vertical = 0;
    const Bounds* runBox = nullptr; // the box of its run, when the line's layout keeps one
    const Point2* pivot = nullptr;  // what its textures turn about, when not its position
};

// The face of a character on the surface.
GRFaceRecord CharacterFace(const LayoutRecord& layout, const LaidOutCharacter& c, const StyleRecord& style,
                           const TextDescriptionRecord& description, const SurfaceEntry& surface);

bool DrawCharacterGlyph(LayoutRecord& layout, const LaidOutCharacter& c, double objectRotation,
                        GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough);
bool DrawGraphicGlyph(LayoutRecord& layout, const GE_RECORD& graphic, Point2 position,
                      GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough);

// An underline run: its attributes, where it starts, how long it is, and the line box it carries.
struct UnderlineRun {
    uint32_t style = 0, textDescription = 0;
    uint8_t vertical = 0;
    double angle = 0.0; // degrees
    Point2 start;
    double length = 0.0;
    Bounds lineBox;
};
bool DrawUnderlineGlyph(LayoutRecord& layout, const UnderlineRun& run, double objectRotation,
                        GlyphRenderContext& context, SurfaceEntry& surface, int32_t passThrough);
// Along a spline: its points as x, y pairs, the rectangle (x0, y0, x1, y1) and the anchor point.
bool DrawSplineUnderlineGlyph(LayoutRecord& layout, const UnderlineRun& run,
                              const std::vector<double>& points, const double rect[4], Point2 anchor,
                              double objectRotation, GlyphRenderContext& context, SurfaceEntry& surface,
                              int32_t passThrough);
// The layout's background shader painted over a temporary graphic the size of the rectangle.
bool DrawBackgroundGlyph(LayoutRecord& layout, const GE_RECORD& graphic, const double rect[4],
                         GlyphRenderContext& context, SurfaceEntry& surface);

// The size value of a graphic's character: 4 × trunc(larger side), held within 1 to 32767.
int32_t GraphicSizeValue(const GE_RECORD& graphic);

} // namespace restrel
