// Drawing services of the menu renderer: surface primitives, the drawing primitives handed to render
// bots (colours, brushes, pens, fonts), GDI+ brushes and pens made of them, the GDI+ font behind a font, text
// measuring and the character set of a language.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"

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

namespace TesmarSurface {

class WinSurface;

// The base of the platform objects a drawing primitive may carry; the kind tells which one.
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

// A colour of the drawing primitives: 8-bit red, green, blue and alpha.
struct PiColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// The ARGB value of a colour: alpha << 24 | red << 16 | green << 8 | blue.
uint32_t PiColourToARGB(const PiColour& colour);

// A drawing primitive handed to render bots: its platform object (made on first use, owned,
// deleted with the primitive; may be none) and a kind whose meaning each primitive gives.
class PiPrimitive {
public:
    explicit PiPrimitive(int32_t primitiveKind) : kind(primitiveKind) {}
    PiPrimitive(const PiPrimitive&) = delete;
    PiPrimitive& operator=(const PiPrimitive&) = delete;
    virtual ~PiPrimitive();

    std::unique_ptr<PsImplementation> implementation;
    int32_t kind = 0;
};

// Brush kinds.
inline constexpr int32_t kPiBrushSolid = 0;
inline constexpr int32_t kPiBrushHatch = 1;
inline constexpr int32_t kPiBrushLinearGradient = 2;

// A brush: the kind is its type. A solid brush paints colour 0; a hatch brush draws its GDI+ hatch
// style in colour 0 on colour 1; a linear gradient runs from colour 0 to colour 1 over the
// rectangle in its GDI+ gradient mode.
class PiBrush : public PiPrimitive {
public:
    explicit PiBrush(int32_t type = kPiBrushSolid) : PiPrimitive(type) {}
    // A new brush of the same type, colours and geometry, without implementation.
    virtual std::unique_ptr<PiBrush> Clone() const;
    // Takes the other brush's colours, hatch and gradient; the type and implementation stay.
    void CopyPaintFrom(const PiBrush& other);

    PiColour colours[2];
    int32_t hatchStyle = 0;
    FloatRect gradientRect;
    int32_t gradientMode = 0;
};

// A solid brush of one colour (colour 0).
class PiSolidBrush : public PiBrush {
public:
    PiSolidBrush(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    std::unique_ptr<PiBrush> Clone() const override;
    const PiColour& GetColour() const { return colours[0]; }
};

// A pen: the brush it paints with (a copy the pen owns) and its width in pixels. Kind 0.
class PiPen : public PiPrimitive {
public:
    PiPen() : PiPrimitive(0) {}
    PiPen(const PiBrush& paint, float penWidth);

    PiBrush brush;
    float width = 1.0f;
};

// A font: the kind holds its script; face name (a narrow name is widened byte by byte), size in
// points and GDI+ style bits (1 bold, 2 italic, 4 underline, 8 strikeout).
class PiFont : public PiPrimitive {
public:
    PiFont() : PiPrimitive(0) {}
    PiFont(const std::u16string& face, uint32_t fontSize, int32_t fontStyle, int32_t script);
    PiFont(const std::string& face, uint32_t fontSize, int32_t fontStyle, int32_t script);

    std::u16string faceName;
    uint32_t size = 0;
    int32_t style = 0;
};

// Kind number of GDIFontImplementation.
inline constexpr int32_t kGDIFontImplementation = 1;

// The GDI+ font made for a font description: the named family (or the generic sans-serif family
// when it is not installed) at size x 4 / 3 pixels. When the family lacks the style, each asked-
// for bit the family lacks is dropped in the order bold, italic, underline, strikeout; asked for
// regular on a family without it, the first of bold, italic, underline, strikeout it has is taken.
// Holds no font when none could be made.
class GDIFontImplementation : public PsImplementation {
public:
    explicit GDIFontImplementation(const PiFont& description);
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

// A new GDI+ brush for a brush primitive (the caller owns it): kind 0 solid in colour 0, 1 hatch
// (style, colour 0 on colour 1), 2 linear gradient over the rectangle from colour 0 to colour 1.
// Other kinds throw std::range_error "Unimplemented brush type in RenderBotGDI::PiBrush2GDI". Null when
// memory runs out.
std::unique_ptr<gdiplus::Brush> PiBrush2GDI(const TesmarSurface::PiBrush& brush);
// A new GDI+ pen of the pen's width: in colour 0 for a solid brush, painting with PiBrush2GDI's
// brush for kinds 1 and 2. Other kinds throw std::range_error
// "Unimplemented brush type in RenderBotGDI::PiPen2GDI."; null when memory runs out.
std::unique_ptr<gdiplus::Pen> PiPen2GDI(const TesmarSurface::PiPen& pen);

} // namespace RenderBotGDI

// A clone of the description's GDI+ font, which the caller owns. A description without a font
// implementation of kind 1 first gets a new GDIFontImplementation (its previous implementation
// is deleted). Null when no font could be made.
std::unique_ptr<gdiplus::Font> GetGdiplusFont(TesmarSurface::PiFont& description);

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
