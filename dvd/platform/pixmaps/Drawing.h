// Drawing services of the menu renderer: surface primitives, GDI+ brushes and pens from the compositor's
// descriptions, the GDI+ font behind a font description, text measuring and the character set of a language.
#pragma once

#include "dvd/platform/geometry/Rectangles.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gdiplus {
class Brush;
class Font;
class Graphics;
class Pen;
class StringFormat;
} // namespace gdiplus

// ---- What the compositor's descriptions hold (only the fields drawing reads).

// A compositor colour: 8-bit red, green, blue and alpha.
struct CompositorColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// The ARGB value of a compositor colour: alpha << 24 | red << 16 | green << 8 | blue.
uint32_t CompositorColourToARGB(const CompositorColour& colour);

// Brush kinds of a compositor brush.
inline constexpr int32_t kCompositorBrushSolid = 0;
inline constexpr int32_t kCompositorBrushHatch = 1;
inline constexpr int32_t kCompositorBrushLinearGradient = 2;

// A compositor brush: its kind, its colours (colour 0 and colour 1; not owned), the GDI+ hatch
// style of a hatch brush, and the rectangle and GDI+ linear-gradient mode of a gradient.
struct CompositorBrush {
    int32_t kind = kCompositorBrushSolid;
    const CompositorColour* colours = nullptr;
    int32_t hatchStyle = 0;
    FloatRect gradientRect;
    int32_t gradientMode = 0;
};

// A compositor pen: the brush it paints with and its width in pixels.
struct CompositorPen {
    CompositorBrush brush;
    float width = 1.0f;
};

namespace TesmarSurface {

class WinSurface;

// The base of the font implementations a font description may carry; the kind tells which one.
class PsImplementation {
public:
    explicit PsImplementation(int32_t kind) : kind_(kind) {}
    PsImplementation(const PsImplementation&) = delete;
    PsImplementation& operator=(const PsImplementation&) = delete;
    virtual std::unique_ptr<PsImplementation> Clone() const = 0;
    virtual ~PsImplementation();

    int32_t GetKind() const { return kind_; }

private:
    int32_t kind_;
};

} // namespace TesmarSurface

// A compositor font: its implementation (owned, or none), face name, size in points and GDI+
// style bits (1 bold, 2 italic, 4 underline, 8 strikeout).
struct CompositorFont {
    std::unique_ptr<TesmarSurface::PsImplementation> implementation;
    std::u16string faceName;
    uint32_t size = 0;
    int32_t style = 0;
};

namespace TesmarSurface {

// Kind number of GDIFontImplementation.
inline constexpr int32_t kGDIFontImplementation = 1;

// The GDI+ font made for a font description: the named family (or the generic sans-serif family
// when it is not installed) at size x 4 / 3 pixels. When the family lacks the style, each asked-
// for bit the family lacks is dropped in the order bold, italic, underline, strikeout; asked for
// regular on a family without it, the first of bold, italic, underline, strikeout it has is taken.
// Holds no font when none could be made.
class GDIFontImplementation : public PsImplementation {
public:
    explicit GDIFontImplementation(const CompositorFont& description);
    ~GDIFontImplementation() override;
    // A new implementation holding a clone of the font.
    std::unique_ptr<PsImplementation> Clone() const override;
    // The font, or null.
    const gdiplus::Font* GetFont() const { return font_.get(); }

private:
    GDIFontImplementation();

    std::unique_ptr<gdiplus::Font> font_;
};

// The surface drawing primitives. Colours are ARGB values; rectangles are pixels.
class BasePrimitives {
public:
    BasePrimitives() = default;
    BasePrimitives(const BasePrimitives&) = delete;
    BasePrimitives& operator=(const BasePrimitives&) = delete;
    virtual ~BasePrimitives();

    virtual void Clear(WinSurface* surface, const uint32_t& colour) = 0;
    virtual void ClearRed(WinSurface* surface) = 0;
    virtual void XorLine(WinSurface* surface, const PixelRect& line, const uint8_t (&colour)[3],
                         int32_t width) = 0;
    virtual void DrawLine(WinSurface* surface, const PixelRect& line, const uint32_t& colour,
                          int32_t width) = 0;
    virtual void DrawRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                               int32_t width) = 0;
    virtual void DrawDashedRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                                     int32_t width) = 0;
    virtual void FillRectangle(WinSurface* surface, const FloatRect& rect, const uint32_t& colour) = 0;
};

// The primitives over a surface's GDI+ graphics and GDI dc. Each operation is serialised against
// itself across the process (a spin lock of its own); different operations may run at once on
// different surfaces. A surface without pixels draws nothing.
class WinPrimitives : public BasePrimitives {
public:
    // Every pixel becomes the colour, alpha included.
    void Clear(WinSurface* surface, const uint32_t& colour) override;
    // Clear with opaque red, 0xFFFF0000.
    void ClearRed(WinSurface* surface) override;
    // A GDI line of the given width from (left, top) to (left + width, top + height) of `line`
    // (the end point left out), XORed onto the surface's colour bits; the colour's bytes are
    // blue, green, red. Alpha stays. On an opaque surface, drawing it twice restores the pixels.
    void XorLine(WinSurface* surface, const PixelRect& line, const uint8_t (&colour)[3],
                 int32_t width) override;
    // A GDI+ line from (left, top) to (left + width, top + height) of `line`.
    void DrawLine(WinSurface* surface, const PixelRect& line, const uint32_t& colour, int32_t width) override;
    // The outline of the rectangle.
    void DrawRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                       int32_t width) override;
    // The outline dashed 5 on, 5 off (in pen widths).
    void DrawDashedRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                             int32_t width) override;
    // The rectangle filled with the colour, laid over by its alpha.
    void FillRectangle(WinSurface* surface, const FloatRect& rect, const uint32_t& colour) override;
};

} // namespace TesmarSurface

namespace RenderBotGDI {

// A new GDI+ brush for a compositor brush (the caller owns it): kind 0 solid in colour 0, 1 hatch
// (style, colour 0 on colour 1), 2 linear gradient over the rectangle from colour 0 to colour 1.
// Other kinds throw std::range_error "Unimplemented brush type in RenderBotGDI::PiBrush2GDI"; a
// brush without colours throws KV_X ('KVer', 1). Null when memory runs out.
std::unique_ptr<gdiplus::Brush> PiBrush2GDI(const CompositorBrush& brush);
// A new GDI+ pen of the pen's width: in colour 0 for a solid brush, painting with PiBrush2GDI's
// brush for kinds 1 and 2. Other kinds throw std::range_error
// "Unimplemented brush type in RenderBotGDI::PiPen2GDI."; null when memory runs out.
std::unique_ptr<gdiplus::Pen> PiPen2GDI(const CompositorPen& pen);

} // namespace RenderBotGDI

// A clone of the description's GDI+ font, which the caller owns. A description without a font
// implementation of kind 1 first gets a new GDIFontImplementation (its previous implementation
// is deleted). Null when no font could be made.
std::unique_ptr<gdiplus::Font> GetGdiplusFont(CompositorFont& description);

// A font from a face name in the ANSI code page and a style byte (bit 0 bold, bit 1 italic, bit 2
// underline, bit 7 strikeout) at ceil(size x 4 / 3) pixels, the size taken as unsigned; the
// generic sans-serif family stands in for a face that is not installed. `font` receives it (or
// null); the answer is whether there is one.
bool CreateGdiplusFontFromDescription(const std::string& faceName, uint8_t styleBits, int32_t size,
                                      std::unique_ptr<gdiplus::Font>& font);

// The height in pixels (truncated) of the text, in the ANSI code page, laid out in a rectangle of
// the layout width and height (0: no limit) with the font of CreateGdiplusFontFromDescription
// (the size truncated to an integer); 0 when no font could be made.
int32_t MeasureTextHeight(double layoutWidth, double layoutHeight, const std::string& text,
                          const std::string& faceName, uint8_t styleBits, double size);

// Sets the flags no clipping and measure trailing spaces (0x4800) in the format; aligns
// 1 centre, 2 far and any other value near; trims at word boundaries. Answers true.
bool SetupStringFormat(int32_t alignment, gdiplus::StringFormat* format);

// Anti-aliased text; compositing quality high speed when fast, else high quality.
void SetupTextRendering(gdiplus::Graphics* graphics, bool fast);

// The GDI character set for a language identifier: Chinese 136 (Big5) for sub-languages 1, 3
// and 5, else 134 (GB 2312); Greek 161; Japanese 128; Korean 129; Russian 204; Turkish 162; any
// other 0 (ANSI).
uint8_t LanguageToCharset(uint16_t language);
