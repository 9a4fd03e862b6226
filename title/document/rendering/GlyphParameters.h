// The glyph parameter objects: what the outline callback of each glyph handed to Valdric needs to
// know (the layout, the font or graphic, the logo and its flips, the underline's lengths). Valdric keeps
// the object's address for the life of the character; the render context of the pass owns the object
// and deletes it through the virtual destructor when the pass ends.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

class GlyphCallbackStruct {
public:
    GlyphCallbackStruct(const GlyphCallbackStruct&) = delete;
    GlyphCallbackStruct& operator=(const GlyphCallbackStruct&) = delete;
    virtual ~GlyphCallbackStruct() = 0;

    LayoutRecord* layout = nullptr;

protected:
    explicit GlyphCallbackStruct(LayoutRecord* owner) : layout(owner) {}
};

// A glyph that may show a logo image; only its two subclasses are made.
class LogoGlyphParameters : public GlyphCallbackStruct {
public:
    uint32_t logoId = 0; // 0: no logo
    uint8_t flipX = 0;   // 1: mirror the image left to right
    uint8_t flipY = 0;   // 1: mirror it top to bottom

protected:
    explicit LogoGlyphParameters(LayoutRecord* owner) : GlyphCallbackStruct(owner) {}
};

// A character of a text object, or the logo shown in its place.
class CharacterGlyphParameters final : public LogoGlyphParameters {
public:
    explicit CharacterGlyphParameters(LayoutRecord* owner) : LogoGlyphParameters(owner) {}

    const TextDescriptionRecord* typeSpec = nullptr;
    uint8_t outlineFlag = 0; // handed to the font engine with every outline request
    uint8_t vertical = 0;    // used when the font is opened
    int32_t fontUnits = 0;   // the font's design unit count (third value of its line metrics)
};

// A graphic object, or a logo graphic.
class GraphicGlyphParameters final : public LogoGlyphParameters {
public:
    GraphicGlyphParameters(LayoutRecord* owner, const GE_RECORD* object)
        : LogoGlyphParameters(owner), graphic(object) {}

    const GE_RECORD* graphic = nullptr;
};

// Valdric's outline coordinates are 16-bit: a longer underline is drawn at a smaller unit size.
inline constexpr double kOutlineCoordinateLimit = 32767.0;

// A straight underline of a length under text of a height. Its unit size (what Valdric gets as the
// character's size) and the scale from pixels to those units keep the outline within the 16-bit range.
class UnderlineGlyphParameters final : public GlyphCallbackStruct {
public:
    UnderlineGlyphParameters(LayoutRecord* owner, double lineLength, double textHeight);

    double length = 0.0;
    double height = 0.0;
    double scale = 0.0;
    int32_t units = 0;
};

// An underline along a text object's spline: its points as x, y pairs and its rectangle.
class SplineUnderlineGlyphParameters final : public GlyphCallbackStruct {
public:
    explicit SplineUnderlineGlyphParameters(LayoutRecord* owner) : GlyphCallbackStruct(owner) {}

    std::vector<double> points;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

} // namespace restrel
