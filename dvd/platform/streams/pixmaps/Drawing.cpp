// Drawing services of the menu renderer: surface primitives, brushes, pens, fonts, text measuring and
// character sets.
#include "dvd/platform/streams/pixmaps/Drawing.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdi/Pens.h"
#include "outside/gdi/Raster.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// One lock word per primitive: each primitive is serialised against itself only.
int32_t gClearLock = 0;
int32_t gClearRedLock = 0;
int32_t gXorLineLock = 0;
int32_t gDrawLineLock = 0;
int32_t gDrawRectangleLock = 0;
int32_t gDrawDashedRectangleLock = 0;
int32_t gFillRectangleLock = 0;

constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

// The surface's graphics for the length of a scope. The surface counts every acquisition, also
// one that yields no graphics, so the release always follows.
class SurfaceGraphics {
public:
    // The acquisition taken here is given back once by the destructor, so a surface's graphics
    // cannot outlive the drawing call. A null surface gives null graphics and no release; callers
    // test Get() before they draw.
    explicit SurfaceGraphics(TesmarSurface::WinSurface* surface)
        : surface_(surface), graphics_(surface ? surface->AcquireGraphics() : nullptr) {}
    ~SurfaceGraphics() {
        if (surface_) surface_->ReleaseGraphics();
    }
    // Copying is deleted because a copy would release the same acquisition a second time and upset
    // the surface's count.
    SurfaceGraphics(const SurfaceGraphics&) = delete;
    SurfaceGraphics& operator=(const SurfaceGraphics&) = delete;
    gdiplus::Graphics* Get() const { return graphics_; }

private:
    TesmarSurface::WinSurface* surface_;
    gdiplus::Graphics* graphics_;
};

void StrokeRectangle(TesmarSurface::WinSurface* surface, const PixelRect& rect, uint32_t colour,
                     int32_t width, bool dashed) {
    SurfaceGraphics graphics(surface);
    if (!graphics.Get()) return;
    gdiplus::Pen pen(colour, float(width));
    if (dashed) {
        // GDI+ measures dash lengths in pen widths, so the pattern grows with the pen: at width 1
        // the dashes are 5 pixels long, at width 3 they are 15 pixels with gaps of 15.
        const float pattern[2] = {5.0f, 5.0f};
        pen.SetDashPattern(pattern, 2);
    }
    graphics.Get()->DrawRectangle(&pen, float(rect.left), float(rect.top), float(rect.width),
                                  float(rect.height));
}

// The style asked for, or what of it the family has (see GDIFontImplementation).
int32_t AvailableStyle(const gdiplus::FontFamily* family, int32_t style) {
    // A null family counts as having no style at all. A request made of the four known bits is
    // then stripped to regular, and a request for regular comes back unchanged.
    auto available = [family](int32_t s) { return family && family->IsStyleAvailable(s); };
    if (available(style)) return style;
    const int32_t bits[4] = {gdiplus::FontStyleBold, gdiplus::FontStyleItalic, gdiplus::FontStyleUnderline,
                             gdiplus::FontStyleStrikeout};
    if (style != gdiplus::FontStyleRegular) {
        // Each bit is tested alone, not in combination with the others. Bold and italic (3) on a
        // family without italic becomes bold (1); when none of the bits is available the result is
        // 0, regular.
        for (int32_t bit : bits)
            if ((style & bit) && !available(bit)) style &= ~bit;
        return style;
    }
    // Some families have no regular face. One that offers only italic turns a request for 0 into
    // 2, so the font is asked for in a style the family can give.
    for (int32_t bit : bits)
        if (available(bit)) return bit;
    return style;
}

} // namespace

namespace TesmarSurface {

// Each channel is widened to 32 unsigned bits before the shift; a plain uint8_t would be promoted
// to signed int, and an alpha of 128 or more shifted by 24 would not fit it. Red 0x12, green 0x34,
// blue 0x56 and alpha 0xFF give 0xFF123456.
uint32_t PiColourToARGB(const PiColour& colour) {
    return (uint32_t(colour.alpha) << 24) | (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) |
           uint32_t(colour.blue);
}

PsImplementation::~PsImplementation() = default;

PiPrimitive::~PiPrimitive() = default;

void PiBrush::CopyPaintFrom(const PiBrush& other) {
    colours[0] = other.colours[0];
    colours[1] = other.colours[1];
    hatchStyle = other.hatchStyle;
    gradientRect = other.gradientRect;
    gradientMode = other.gradientMode;
}

// This builds a plain PiBrush, so a derived brush has to override Clone to keep its own type, as
// PiSolidBrush does. The copy starts without an implementation.
std::unique_ptr<PiBrush> PiBrush::Clone() const {
    auto copy = std::make_unique<PiBrush>(kind);
    copy->CopyPaintFrom(*this);
    return copy;
}

PiSolidBrush::PiSolidBrush(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : PiBrush(kPiBrushSolid) {
    colours[0] = PiColour{red, green, blue, alpha};
}

std::unique_ptr<PiBrush> PiSolidBrush::Clone() const {
    // Only colour 0 is carried over, since it is all that a solid brush paints with; the second
    // colour, hatch and gradient of the copy have their default values.
    const PiColour& c = colours[0];
    return std::make_unique<PiSolidBrush>(c.red, c.green, c.blue, c.alpha);
}

// The member brush is a plain PiBrush made with the paint's kind, because CopyPaintFrom leaves the
// kind alone. Without passing it here, a hatch or gradient paint would end up as a solid brush.
// Later changes to the paint do not reach the pen.
PiPen::PiPen(const PiBrush& paint, float penWidth) : PiPrimitive(0), brush(paint.kind), width(penWidth) {
    brush.CopyPaintFrom(paint);
}

PiFont::PiFont(const std::u16string& face, uint32_t fontSize, int32_t fontStyle, int32_t script)
    : PiPrimitive(script), faceName(face), size(fontSize), style(fontStyle) {}

PiFont::PiFont(const std::string& face, uint32_t fontSize, int32_t fontStyle, int32_t script)
    : PiPrimitive(script), faceName(Latin1ToWide(face)), size(fontSize), style(fontStyle) {}

GDIFontImplementation::GDIFontImplementation() : PsImplementation(kGDIFontImplementation) {}

GDIFontImplementation::GDIFontImplementation(const PiFont& description)
    : PsImplementation(kGDIFontImplementation) {
    // The family is looked up only to settle the style. An empty face name skips the lookup and
    // leaves a null family, which AvailableStyle accepts.
    std::unique_ptr<gdiplus::FontFamily> family =
        description.faceName.empty() ? nullptr : gdiplus::FontFamily::Create(description.faceName.c_str());
    const int32_t style = AvailableStyle(family.get(), description.style);
    family.reset();
    // Points are 1/72 inch and the pixels meant here 1/96 inch, hence 4 / 3: size 12 gives 16
    // pixels. The result is not rounded, so size 10 gives about 13.33, unlike
    // CreateGdiplusFontFromDescription, which rounds up.
    const float emSize = float(description.size) * 4.0f / 3.0f;
    font_ = gdiplus::Font::Create(description.faceName.c_str(), emSize, style, gdiplus::UnitPixel);
}

GDIFontImplementation::~GDIFontImplementation() = default;

std::unique_ptr<PsImplementation> GDIFontImplementation::Clone() const {
    // The default constructor is private, so std::make_unique cannot reach it and the object is
    // made with new. An implementation without a font clones to another one without a font.
    std::unique_ptr<GDIFontImplementation> copy(new GDIFontImplementation());
    if (font_) copy->font_ = font_->Clone();
    return copy;
}

BasePrimitives::~BasePrimitives() = default;

void WinPrimitives::Clear(WinSurface* surface, const uint32_t& colour) {
    // The lock is declared before the graphics, so it is destroyed last: the graphics is given
    // back while the lock is still held. The other primitives keep this order too.
    WinSpinLock lock(&gClearLock);
    SurfaceGraphics graphics(surface);
    if (graphics.Get()) graphics.Get()->Clear(colour);
}

void WinPrimitives::ClearRed(WinSurface* surface) {
    WinSpinLock lock(&gClearRedLock);
    SurfaceGraphics graphics(surface);
    if (graphics.Get()) graphics.Get()->Clear(kOpaqueRed);
}

void WinPrimitives::XorLine(WinSurface* surface, const PixelRect& line, const uint8_t (&colour)[3],
                            int32_t width) {
    WinSpinLock lock(&gXorLineLock);
    if (!surface) return;
    gdi::HDC dc = surface->GetDC();
    if (!dc) return;
    // The surface's dc draws on a copy of its pixels; what the line changes is written back below.
    gdi::PixelImage image;
    std::vector<uint8_t> before;
    // A snapshot is taken only of a 32-bit BGRA image. In other cases `before` stays empty, which
    // also skips the write-back further down. Rows are packed without gaps in the snapshot, while
    // the image is stepped by its own stride, kept signed so that it may run backwards in memory.
    if (gdi::GetDCImage(dc, image) && image.top && image.layout == gdi::PixelLayout::Bgra32) {
        before.resize(size_t(image.width) * size_t(image.height) * 4);
        for (int32_t y = 0; y < image.height; ++y)
            std::memcpy(before.data() + size_t(y) * size_t(image.width) * 4,
                        image.top + std::ptrdiff_t(y) * image.stride, size_t(image.width) * 4);
    }

    // The three colour bytes arrive as blue, green, red, so they are handed over in reverse to
    // make a red, green, blue colour reference.
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, width, gdi::MakeColourRef(colour[2], colour[1], colour[0]));
    gdi::HPEN previousPen = pen ? gdi::SelectObject(dc, pen) : nullptr;
    // XOR undoes itself: a channel of 0x40 drawn over with 0xFF becomes 0xBF, and drawn over again
    // it is 0x40.
    const int32_t previousMode = gdi::SetROP2(dc, gdi::kR2XorPen);
    gdi::MoveToEx(dc, line.left, line.top, nullptr);
    // The sums are formed in 64 bits, because left + width may exceed the 32-bit range and signed
    // overflow is undefined.
    gdi::LineTo(dc, int32_t(int64_t(line.left) + line.width), int32_t(int64_t(line.top) + line.height));
    if (previousMode) gdi::SetROP2(dc, previousMode);
    // GDI does not delete a pen that is still selected into a dc, so the previous pen goes back
    // first.
    if (pen) {
        gdi::SelectObject(dc, previousPen);
        gdi::DeleteObject(pen);
    }

    if (!before.empty()) {
        gdiplus::Bitmap* bitmap = surface->AcquireBitmap();
        // The dc's image and the bitmap are walked with the same coordinates, so they must agree
        // in size; otherwise nothing is written. ReleaseBitmap follows in either case, also after
        // a null bitmap.
        if (bitmap && int32_t(bitmap->GetWidth()) == image.width &&
            int32_t(bitmap->GetHeight()) == image.height) {
            for (int32_t y = 0; y < image.height; ++y) {
                const uint8_t* now = image.top + std::ptrdiff_t(y) * image.stride;
                const uint8_t* was = before.data() + size_t(y) * size_t(image.width) * 4;
                for (int32_t x = 0; x < image.width; ++x) {
                    // Three bytes are compared, blue, green and red, so a difference in the fourth
                    // byte alone does not count. Skipping unchanged pixels limits the slow
                    // GetPixel and SetPixel calls to the line itself.
                    if (std::memcmp(now + 4 * x, was + 4 * x, 3) == 0) continue;
                    // The new colour with the surface pixel's own alpha.
                    gdiplus::ARGB pixel = 0;
                    bitmap->GetPixel(x, y, &pixel);
                    bitmap->SetPixel(x, y,
                                     (pixel & 0xFF000000u) |
                                         gdiplus::MakeARGB(0, now[4 * x + 2], now[4 * x + 1], now[4 * x]));
                }
            }
        }
        surface->ReleaseBitmap();
    }
    surface->ReleaseDC();
}

void WinPrimitives::DrawLine(WinSurface* surface, const PixelRect& line, const uint32_t& colour,
                             int32_t width) {
    WinSpinLock lock(&gDrawLineLock);
    SurfaceGraphics graphics(surface);
    if (!graphics.Get()) return;
    gdiplus::Pen pen(colour, float(width));
    graphics.Get()->DrawLine(&pen, float(line.left), float(line.top), float(int64_t(line.left) + line.width),
                             float(int64_t(line.top) + line.height));
}

void WinPrimitives::DrawRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                                  int32_t width) {
    WinSpinLock lock(&gDrawRectangleLock);
    StrokeRectangle(surface, rect, colour, width, false);
}

void WinPrimitives::DrawDashedRectangle(WinSurface* surface, const PixelRect& rect, const uint32_t& colour,
                                        int32_t width) {
    WinSpinLock lock(&gDrawDashedRectangleLock);
    StrokeRectangle(surface, rect, colour, width, true);
}

void WinPrimitives::FillRectangle(WinSurface* surface, const FloatRect& rect, const uint32_t& colour) {
    WinSpinLock lock(&gFillRectangleLock);
    SurfaceGraphics graphics(surface);
    if (!graphics.Get()) return;
    gdiplus::SolidBrush brush(colour);
    graphics.Get()->FillRectangle(&brush, rect.x, rect.y, rect.width, rect.height);
}

} // namespace TesmarSurface

namespace RenderBotGDI {

std::unique_ptr<gdiplus::Brush> PiBrush2GDI(const TesmarSurface::PiBrush& brush) {
    // The range is checked before the kind selects a branch, because the code below treats
    // whatever is neither solid nor hatch as a linear gradient. The throw is not caught here; only
    // a shortage of memory is turned into null.
    if (brush.kind < TesmarSurface::kPiBrushSolid || brush.kind > TesmarSurface::kPiBrushLinearGradient)
        throw std::range_error("Unimplemented brush type in RenderBotGDI::PiBrush2GDI");
    try {
        const uint32_t first = TesmarSurface::PiColourToARGB(brush.colours[0]);
        if (brush.kind == TesmarSurface::kPiBrushSolid) return std::make_unique<gdiplus::SolidBrush>(first);
        const uint32_t second = TesmarSurface::PiColourToARGB(brush.colours[1]);
        if (brush.kind == TesmarSurface::kPiBrushHatch)
            return std::make_unique<gdiplus::HatchBrush>(gdiplus::HatchStyle(brush.hatchStyle), first,
                                                         second);
        const gdiplus::RectF rect{brush.gradientRect.x, brush.gradientRect.y, brush.gradientRect.width,
                                  brush.gradientRect.height};
        return std::make_unique<gdiplus::LinearGradientBrush>(
            rect, first, second, gdiplus::LinearGradientMode(brush.gradientMode));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<gdiplus::Pen> PiPen2GDI(const TesmarSurface::PiPen& pen) {
    const TesmarSurface::PiBrush& brush = pen.brush;
    // The kind is checked here as well, so that a bad one is reported with this function's name
    // and not with that of PiBrush2GDI.
    if (brush.kind < TesmarSurface::kPiBrushSolid || brush.kind > TesmarSurface::kPiBrushLinearGradient)
        throw std::range_error("Unimplemented brush type in RenderBotGDI::PiPen2GDI.");
    try {
        if (brush.kind == TesmarSurface::kPiBrushSolid)
            return std::make_unique<gdiplus::Pen>(TesmarSurface::PiColourToARGB(brush.colours[0]), pen.width);
        // A null fill means that PiBrush2GDI ran out of memory; it is passed on as null, since the
        // pen constructor below needs a brush to refer to.
        std::unique_ptr<gdiplus::Brush> fill = PiBrush2GDI(brush);
        if (!fill) return nullptr;
        return std::make_unique<gdiplus::Pen>(*fill, pen.width);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace RenderBotGDI

std::unique_ptr<gdiplus::Font> GetGdiplusFont(TesmarSurface::PiFont& description) {
    // The cast gives null both for a missing implementation and for one of another class, so both
    // lead to a new font being made.
    auto* implementation =
        dynamic_cast<TesmarSurface::GDIFontImplementation*>(description.implementation.get());
    if (!implementation || implementation->GetKind() != TesmarSurface::kGDIFontImplementation) {
        std::unique_ptr<TesmarSurface::GDIFontImplementation> made;
        try {
            made = std::make_unique<TesmarSurface::GDIFontImplementation>(description);
        } catch (const std::bad_alloc&) {
            // The old implementation is dropped on this path too, so the description is left with
            // none and a later call tries again.
            description.implementation.reset();
            return nullptr;
        }
        // The raw pointer is read before the move. It stays valid afterwards, because the move
        // hands over ownership and leaves the object where it is.
        implementation = made.get();
        description.implementation = std::move(made);
    }
    // An implementation that holds no font is kept by the description, so later calls answer null
    // without trying to make the font again. Callers get a clone, and the one held here stays with
    // the description.
    const gdiplus::Font* font = implementation->GetFont();
    return font ? font->Clone() : nullptr;
}

bool CreateGdiplusFontFromDescription(const std::string& faceName, uint8_t styleBits, int32_t size,
                                      std::unique_ptr<gdiplus::Font>& font) {
    int32_t style = gdiplus::FontStyleRegular;
    // The style byte is not a GDI+ style value: strikeout sits in bit 7 (0x80) here but is 8 in
    // GDI+, so the bits are translated one by one. Other bits are ignored.
    if (styleBits & 0x01) style |= gdiplus::FontStyleBold;
    if (styleBits & 0x02) style |= gdiplus::FontStyleItalic;
    if (styleBits & 0x04) style |= gdiplus::FontStyleUnderline;
    if (styleBits & 0x80) style |= gdiplus::FontStyleStrikeout;
    // Size 10 gives 13.33, rounded up to 14 pixels; size 12 gives exactly 16. A negative size
    // becomes a very large one through the unsigned cast.
    const float emSize = float(std::ceil(double(uint32_t(size)) * 4.0 / 3.0));
    const std::u16string wide = NarrowToWide(faceName);
    font = gdiplus::Font::Create(wide.c_str(), emSize, style, gdiplus::UnitPixel);
    return font != nullptr;
}

int32_t MeasureTextHeight(double layoutWidth, double layoutHeight, const std::string& text,
                          const std::string& faceName, uint8_t styleBits, double size) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    int32_t height = 0;
    {
        // The graphics lives in an inner block so that it is destroyed before DeleteDC removes the
        // dc it draws on.
        std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc);
        gdiplus::StringFormat format(0, 0);
        std::unique_ptr<gdiplus::Font> font;
        if (graphics && CreateGdiplusFontFromDescription(faceName, styleBits, TruncateToInt32(size), font)) {
            const std::u16string wide = NarrowToWide(text);
            const gdiplus::RectF layout{0.0f, 0.0f, float(layoutWidth), float(layoutHeight)};
            gdiplus::RectF box;
            // The length is passed explicitly, so the text is not cut at an embedded zero
            // character. If measuring fails, the height stays 0, the same answer as for a missing
            // font.
            if (graphics->MeasureString(wide.c_str(), int32_t(wide.size()), font.get(), layout, &format,
                                        &box) == gdiplus::Ok)
                height = TruncateToInt32(box.Height);
        }
    }
    gdi::DeleteDC(dc);
    return height;
}

bool SetupStringFormat(int32_t alignment, gdiplus::StringFormat* format) {
    // The new flags are added to those already set in the format, so what the caller chose before
    // is kept.
    format->SetFormatFlags(format->GetFormatFlags() | (gdiplus::StringFormatFlagsNoClip |
                                                       gdiplus::StringFormatFlagsMeasureTrailingSpaces));
    gdiplus::StringAlignment align = gdiplus::StringAlignmentNear;
    if (alignment == 1) align = gdiplus::StringAlignmentCenter;
    if (alignment == 2) align = gdiplus::StringAlignmentFar;
    format->SetAlignment(align);
    format->SetTrimming(gdiplus::StringTrimmingWord);
    return true;
}

void SetupTextRendering(gdiplus::Graphics* graphics, bool fast) {
    graphics->SetTextRenderingHint(gdiplus::TextRenderingHintAntiAlias);
    graphics->SetCompositingQuality(fast ? gdiplus::CompositingQualityHighSpeed
                                         : gdiplus::CompositingQualityHighQuality);
}

uint8_t LanguageToCharset(uint16_t language) {
    // A language identifier holds the primary language in its low 10 bits and the sub-language in
    // the 6 bits above. 0x0404 splits into 4 and 1 and gives 136; 0x0804 splits into 4 and 2 and
    // gives 134.
    const uint16_t primary = language & 0x3FF;
    const uint16_t sub = (language >> 10) & 0x3F;
    switch (primary) {
    case 4:
        return (sub == 1 || sub == 3 || sub == 5) ? 136 : 134;
    case 8:
        return 161;
    case 17:
        return 128;
    case 18:
        return 129;
    case 25:
        return 204;
    case 31:
        return 162;
    default:
        return 0;
    }
}
