// The GDI+ render bot: drawing, text and picture operations on the GDI+ pixmaps of contexts.
#include "dvd/preview/compositor/RenderBotGDI.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace TesmarCompositor {
namespace {

// One lock word per operation, shared by every GDI+ bot of the process.
int32_t gGdiToDeviceRectLock = 0;
int32_t gGdiBeginSceneLock = 0;
int32_t gGdiEndSceneLock = 0;
int32_t gGdiClearLock = 0;
int32_t gGdiClearMarkerLock = 0;
int32_t gGdiXorLineLock = 0;
int32_t gGdiPenLineLock = 0;
int32_t gGdiLineLock = 0;
int32_t gGdiPenRectLock = 0;
int32_t gGdiRectLock = 0;
int32_t gGdiDashedRectLock = 0;
int32_t gGdiFillBrushRectLock = 0;
int32_t gGdiFillRectLock = 0;
int32_t gGdiBlendingLock = 0;
int32_t gGdiOutlinedTextLock = 0;
int32_t gGdiTextLock = 0;
int32_t gGdiTextSimpleLock = 0;
int32_t gGdiPixmapLock = 0;
int32_t gGdiCopyContextLock = 0;
int32_t gGdiRotateLock = 0;
int32_t gGdiFlipLock = 0;
int32_t gGdiMirrorLock = 0;
int32_t gGdiResizeLock = 0;
int32_t gGdiFitLock = 0;

constexpr uint32_t kGdiOpaqueBlack = 0xFF000000u;
constexpr uint32_t kGdiMarkerRed = 0xFFFF0000u;
// The largest side of a pixmap the picture operations make.
constexpr int32_t kGdiMaxSide = 16384;

// The GDI+ graphics of a context's GDI+ pixmap for the length of a scope; none for a context
// without one.
class ContextGraphics {
public:
    // Tries to acquire the graphics once. A null context, a pixmap with no bitmap or a KV_X from
    // the acquire all leave graphics_ null, so callers test Get() and no KV_X from here reaches
    // them.
    explicit ContextGraphics(CompositorPixmapContext* context) {
        pixmap_ = context ? context->GetGdiPixmap() : nullptr;
        if (!pixmap_ || !pixmap_->GetBitmap()) return;
        try {
            graphics_ = pixmap_->AcquireGraphics();
        } catch (const KV_X&) {
            graphics_ = nullptr;
        }
    }
    // Releases just what was acquired. Callers declare this object after their spin lock, so the
    // graphics is given back before that lock opens.
    ~ContextGraphics() {
        if (graphics_) pixmap_->ReleaseGraphics();
    }
    // A copy would release the same graphics a second time.
    ContextGraphics(const ContextGraphics&) = delete;
    ContextGraphics& operator=(const ContextGraphics&) = delete;
    gdiplus::Graphics* Get() const { return graphics_; }

private:
    WinGDIPIPixmap* pixmap_ = nullptr;
    gdiplus::Graphics* graphics_ = nullptr;
};

// The locked pixels of a 24- or 32-bit GDI+ pixmap as a surface, for the surface primitives.
class PixmapSurface {
public:
    // The lock is taken before the checks, so it is held for the life of the object even when no
    // surface results. Get() then returns null and the caller takes another way or draws nothing.
    explicit PixmapSurface(WinGDIPIPixmap* pixmap) : lock_(pixmap) {
        if (!pixmap || !pixmap->GetBitmap()) return;
        const int32_t depth = pixmap->GetDepth();
        if (depth != 32 && depth != 24) return;
        const int32_t width = pixmap->GetWidth(), height = pixmap->GetHeight();
        // Row numbers are passed as 16-bit values elsewhere in this code, so taller pixmaps get no
        // surface.
        if (width <= 0 || height <= 0 || height > 65535) return;
        uint8_t* row0 = pixmap->GetRowPointer(0);
        // The distance between two rows is measured, as rows may be padded: 10 pixels of 24 bits
        // fill 30 bytes but may lie 32 apart. A single row has no neighbour to measure against and
        // uses its byte count.
        const std::ptrdiff_t stride =
            height > 1 ? pixmap->GetRowPointer(1) - row0 : std::ptrdiff_t(pixmap->GetRowBytes());
        // Rows stored bottom-up give a negative distance and so no surface.
        if (!row0 || stride <= 0 || stride > INT32_MAX) return;
        try {
            // The surface is laid over the pixmap's own rows, so what the primitives write lands
            // in the picture and is valid only while lock_ holds.
            surface_.Create(width, height, depth == 32 ? SurfaceFormat::Bgra32 : SurfaceFormat::Bgr24, row0,
                            int32_t(stride), TesmarSurface::kSurfaceWrap);
            made_ = true;
        } catch (const KV_X&) {
            made_ = false;
        }
    }
    TesmarSurface::WinSurface* Get() { return made_ ? &surface_ : nullptr; }

private:
    // Declared before surface_ so that it is destroyed after it: the pixels stay locked until the
    // surface over them is gone.
    PixLock lock_;
    TesmarSurface::WinSurface surface_;
    bool made_ = false;
};

// The colour of a GDI pen from float channels: R | G << 8 | B << 16, as blue, green, red bytes.
void GdiColourBytes(const RenderColour& colour, uint8_t (&bytes)[3]) {
    const uint32_t argb = RenderColourToARGB(colour);
    bytes[0] = uint8_t(argb);
    bytes[1] = uint8_t(argb >> 8);
    bytes[2] = uint8_t(argb >> 16);
}

// Left and top stay as they are, even when negative: (10, 20, -5, 30) becomes (10, 20, 0, 30).
PixelRect NonNegative(const PixelRect& rect) {
    return PixelRect{rect.left, rect.top, std::max(0, rect.width), std::max(0, rect.height)};
}

// A new GDI+ pixmap for a picture operation: an empty one for a side of 0, KV_X ('KVer', 1) for a
// negative or too large side or when it cannot be made.
std::unique_ptr<WinGDIPIPixmap> NewPicture(int32_t width, int32_t height, int32_t depth) {
    // This test comes before the one for 0, so 0 x 20000 raises the error and does not give an
    // empty pixmap. The limit also keeps rows and columns of new pixmaps within 16 bits.
    if (width < 0 || height < 0 || width > kGdiMaxSide || height > kGdiMaxSide) ThrowKVErr(kErrOutOfMemory);
    if (width == 0 || height == 0) return std::make_unique<WinGDIPIPixmap>();
    std::unique_ptr<WinGDIPIPixmap> made = CreateCompositorPixmap(width, height, depth);
    if (!made) ThrowKVErr(kErrOutOfMemory);
    return made;
}

// Copies the indexed colour table of one pixmap to another.
void CopyPalette(WinPIPixmap* from, WinPIPixmap* to) {
    for (uint32_t i = 0; i < from->GetPaletteSize(); ++i) {
        uint8_t r = 0, g = 0, b = 0;
        if (from->GetPaletteEntry(i, r, g, b)) to->SetPaletteEntry(i, r, g, b);
    }
}

// Moves every pixel of `from` to `to` at the place `where` gives (x, y -> x', y'); both locked.
// Pixmaps of 8 bits and more move whole bytes, lower depths indexes.
template <typename Where> void MovePixels(WinPIPixmap* from, WinPIPixmap* to, Where where) {
    const int32_t width = from->GetWidth(), height = from->GetHeight(), depth = from->GetDepth();
    // Nothing is moved for a side above 65535, because the casts to 16 bits below would wrap round
    // to wrong rows.
    if (width <= 0 || height <= 0 || height > 65535 || width > 65535) return;
    // 32 bits give 4, 24 give 3 and 8 give 1; depths of 4 or 1 give 0 and take the index path,
    // since such pixels share a byte.
    const size_t bytes = size_t(depth / 8);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = from->GetRowPointer(uint16_t(y));
        for (int32_t x = 0; x < width; ++x) {
            const auto [tx, ty] = where(x, y);
            if (bytes == 0) {
                to->SetPixelIndex(uint16_t(ty), uint16_t(tx), from->GetPixelIndex(uint16_t(y), uint16_t(x)));
                continue;
            }
            uint8_t* out = to->GetRowPointer(uint16_t(ty));
            if (in && out) std::memcpy(out + size_t(tx) * bytes, in + size_t(x) * bytes, bytes);
        }
    }
}

} // namespace

// Tries to fill the width for a landscape or square picture, or the height for a portrait one, and
// turns to the other side when the result would stick out. A 400 x 200 picture in 300 x 200 gets
// height 150 and y = 100 - 75 = 25, so (0, 25, 300, 150).
PixelRect FitRectangle(int32_t oldWidth, int32_t oldHeight, int32_t targetWidth, int32_t targetHeight) {
    const int32_t w = std::max(0, targetWidth), h = std::max(0, targetHeight);
    // A height of 0 on either side has to leave here: an old height of 0 would be a divisor below,
    // and a picture of no area has no ratio to keep.
    if (oldWidth <= 0 || oldHeight <= 0 || h == 0) return PixelRect{0, 0, w, h};
    // A picture that already fits exactly skips the floating-point arithmetic, whose truncation
    // could cost it a pixel.
    if (oldWidth == w && oldHeight == h) return PixelRect{0, 0, w, h};
    const double ratio = double(oldWidth) / double(oldHeight);
    auto floorHalf = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    if (ratio >= 1.0) {
        const int32_t height = ClampNonNegative(TruncateToInt32(double(w) / ratio));
        const int32_t y = h / 2 - floorHalf(height);
        // A negative y means the picture is too tall at full width. 400 x 200 in 300 x 100 gives
        // height 150 and y = 50 - 75 = -25, so the code goes on to fit the height: width 200, x =
        // 150 - 100 = 50, giving (50, 0, 200, 100).
        if (y >= 0) return PixelRect{0, y, w, height};
    }
    const int32_t width = ClampNonNegative(TruncateToInt32(ratio * double(h)));
    const int32_t x = w / 2 - floorHalf(width);
    if (x >= 0) return PixelRect{x, 0, width, h};
    // Reached by portrait pictures too wide at full height. 200 x 400 in 100 x 300 gives width 150
    // and x = 50 - 75 = -25, so the width is filled after all: height 200, y = 150 - 100 = 50,
    // giving (0, 50, 100, 200).
    const int32_t height = ClampNonNegative(TruncateToInt32(double(w) / ratio));
    return PixelRect{0, h / 2 - floorHalf(height), w, height};
}

RenderBotGDI::RenderBotGDI(int32_t kind, int32_t typeCode) : RenderBot(kind, typeCode) {}

// Defined here, where the GDI+ headers are included: the class header only declares these types,
// and unique_ptr needs the complete type to delete an object. The GDI+ objects go before the base
// class is destroyed.
RenderBotGDI::~RenderBotGDI() {
    gdiFont_.reset();
    gdiSelectionBrush_.reset();
    gdiBrush_.reset();
    gdiPen_.reset();
}

void RenderBotGDI::SetPen(TesmarSurface::PiPen* pen, bool owned) {
    RenderBot::SetPen(pen, owned);
    // The GDI+ pen is made from the pen's state at this moment and refreshed nowhere else in the
    // class, so a pen changed later has to be set again. The leading :: is needed because inside
    // this class the plain name means the class, not the namespace that holds the converters.
    gdiPen_ = pen ? ::RenderBotGDI::PiPen2GDI(*pen) : nullptr;
}

void RenderBotGDI::SetBrush(TesmarSurface::PiBrush* brush, bool owned) {
    RenderBot::SetBrush(brush, owned);
    gdiBrush_ = brush ? ::RenderBotGDI::PiBrush2GDI(*brush) : nullptr;
}

void RenderBotGDI::SetFont(TesmarSurface::PiFont* font, bool owned) {
    // Unlike in the other setters, the GDI+ object is made before the base takes the primitive, so
    // an exception from the conversion leaves the base's font as it was.
    gdiFont_ = font ? GetGdiplusFont(*font) : nullptr;
    RenderBot::SetFont(font, owned);
}

void RenderBotGDI::SetSelectionBrush(TesmarSurface::PiBrush* brush, bool owned) {
    RenderBot::SetSelectionBrush(brush, owned);
    gdiSelectionBrush_ = brush ? ::RenderBotGDI::PiBrush2GDI(*brush) : nullptr;
}

// The canvas height is ignored because no vertical flip takes place.
PixelRect RenderBotGDI::ToDeviceRect(const PixelRect& rect, int32_t /*canvasHeight*/) {
    WinSpinLock lock(&gGdiToDeviceRectLock);
    return NonNegative(rect);
}

// There is no frame state to prepare: each drawing operation gets the pixmap's pixels or graphics
// for itself and gives them back before it returns.
void RenderBotGDI::BeginScene() {
    WinSpinLock lock(&gGdiBeginSceneLock);
}

void RenderBotGDI::EndScene(CompositorPixmapContext* /*context*/) {
    WinSpinLock lock(&gGdiEndSceneLock);
}

void RenderBotGDI::SetBlending(bool /*on*/) {
    WinSpinLock lock(&gGdiBlendingLock);
}

void RenderBotGDI::Clear(CompositorPixmapContext* context, const RenderColour& colour) {
    WinSpinLock lock(&gGdiClearLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    const uint32_t argb = RenderColourToARGB(colour);
    {
        PixmapSurface surface(pixmap);
        if (TesmarSurface::WinSurface* target = surface.Get()) {
            TesmarSurface::WinPrimitives().Clear(target, argb);
            return;
        }
    }
    // Reached for depths other than 24 and 32 and for pixmaps whose rows cannot be wrapped as a
    // surface.
    ContextGraphics graphics(context);
    if (graphics.Get()) graphics.Get()->Clear(argb);
}

void RenderBotGDI::ClearMarker(CompositorPixmapContext* context) {
    WinSpinLock lock(&gGdiClearMarkerLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    {
        PixmapSurface surface(pixmap);
        if (TesmarSurface::WinSurface* target = surface.Get()) {
            TesmarSurface::WinPrimitives().ClearRed(target);
            return;
        }
    }
    ContextGraphics graphics(context);
    if (graphics.Get()) graphics.Get()->Clear(kGdiMarkerRed);
}

void RenderBotGDI::DrawXorLine(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/,
                               const RenderColour& colour) {
    WinSpinLock lock(&gGdiXorLineLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    // XOR has to read the pixels that are there, so this works on the surface and has no fallback
    // through the graphics: at a depth other than 24 or 32 nothing is drawn.
    PixmapSurface surface(pixmap);
    TesmarSurface::WinSurface* target = surface.Get();
    if (!target) return;
    uint8_t bytes[3] = {};
    GdiColourBytes(colour, bytes);
    TesmarSurface::WinPrimitives().XorLine(target, rect, bytes, lineWidth_);
}

void RenderBotGDI::DrawPenLine(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/) {
    WinSpinLock lock(&gGdiPenLineLock);
    ContextGraphics graphics(context);
    if (!graphics.Get() || !gdiPen_) return;
    // The mode is a setting of the graphics, not of the line, so it is saved and put back to keep
    // anti-aliasing out of later drawing on the same graphics.
    const gdiplus::SmoothingMode previous = graphics.Get()->GetSmoothingMode();
    graphics.Get()->SetSmoothingMode(gdiplus::SmoothingModeAntiAlias);
    // Width and height act as a vector and may be negative: (10, 10, -5, 20) runs from (10, 10) to
    // (5, 30). The sum is made in 64 bits because left + width may exceed 32.
    graphics.Get()->DrawLine(gdiPen_.get(), float(rect.left), float(rect.top),
                             float(int64_t(rect.left) + rect.width), float(int64_t(rect.top) + rect.height));
    graphics.Get()->SetSmoothingMode(previous);
}

void RenderBotGDI::DrawLine(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/,
                            const RenderColour& colour) {
    WinSpinLock lock(&gGdiLineLock);
    ContextGraphics graphics(context);
    if (!graphics.Get()) return;
    // Built anew for the call from the colour and the bot's line width; the pen set through SetPen
    // plays no part. The smoothing mode stays as the graphics has it.
    gdiplus::Pen pen(RenderColourToARGB(colour), float(lineWidth_));
    graphics.Get()->DrawLine(&pen, float(rect.left), float(rect.top), float(int64_t(rect.left) + rect.width),
                             float(int64_t(rect.top) + rect.height));
}

void RenderBotGDI::DrawPenRect(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/) {
    WinSpinLock lock(&gGdiPenRectLock);
    ContextGraphics graphics(context);
    if (!graphics.Get() || !gdiPen_) return;
    // GDI+ puts the right and bottom edges at left + width and top + height, so with a pen 1 wide
    // a (0, 0, 10, 10) rectangle touches columns 0 to 10, one more than a fill of the same size.
    graphics.Get()->DrawRectangle(gdiPen_.get(), float(rect.left), float(rect.top), float(rect.width),
                                  float(rect.height));
}

void RenderBotGDI::DrawRect(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/,
                            const RenderColour& colour) {
    WinSpinLock lock(&gGdiRectLock);
    ContextGraphics graphics(context);
    if (!graphics.Get()) return;
    gdiplus::Pen pen(RenderColourToARGB(colour), float(lineWidth_));
    graphics.Get()->DrawRectangle(&pen, float(rect.left), float(rect.top), float(rect.width),
                                  float(rect.height));
}

void RenderBotGDI::DrawDashedRect(CompositorPixmapContext* context, const PixelRect& rect, float /*depth*/,
                                  const RenderColour& colour) {
    WinSpinLock lock(&gGdiDashedRectLock);
    ContextGraphics graphics(context);
    if (!graphics.Get()) return;
    gdiplus::Pen pen(RenderColourToARGB(colour), float(lineWidth_));
    const float pattern[2] = {5.0f, 5.0f};
    // GDI+ counts dash lengths in pen widths, not pixels: a line width of 1 gives dashes and gaps
    // of 5, a width of 2 gives 10.
    pen.SetDashPattern(pattern, 2);
    graphics.Get()->DrawRectangle(&pen, float(rect.left), float(rect.top), float(rect.width),
                                  float(rect.height));
}

void RenderBotGDI::FillBrushRect(CompositorPixmapContext* context, const FloatRect& rect, float /*depth*/) {
    WinSpinLock lock(&gGdiFillBrushRectLock);
    ContextGraphics graphics(context);
    if (!graphics.Get() || !gdiBrush_) return;
    // The rectangle keeps its fractions here; nothing rounds it to whole pixels as DrawPixmap
    // does.
    graphics.Get()->FillRectangle(gdiBrush_.get(), rect.x, rect.y, rect.width, rect.height);
}

void RenderBotGDI::FillRect(CompositorPixmapContext* context, const FloatRect& rect, float /*depth*/,
                            const RenderColour& colour) {
    WinSpinLock lock(&gGdiFillRectLock);
    ContextGraphics graphics(context);
    if (!graphics.Get()) return;
    // A colour that is partly transparent is blended over the picture, whereas Clear replaces the
    // pixels, alpha included.
    gdiplus::SolidBrush brush(RenderColourToARGB(colour));
    graphics.Get()->FillRectangle(&brush, rect.x, rect.y, rect.width, rect.height);
}

namespace {

// The text set-up shared by the text operations: the format, the world scale and the quality;
// the layout rectangle divided by the scale. False (nothing to draw) for a scale of 0 or one that
// is not finite.
bool BeginText(gdiplus::Graphics* graphics, gdiplus::StringFormat& format, int32_t alignment, double scaleX,
               double scaleY, bool fast, const PixelRect& rect, gdiplus::RectF& layout) {
    // Tested before the transform is touched, as the scale divides the rectangle below. A false
    // result therefore leaves no scaling behind, and callers may return without resetting.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0.0 || scaleY == 0.0) return false;
    SetupStringFormat(alignment, &format);
    if (graphics->ScaleTransform(float(scaleX), float(scaleY)) != gdiplus::Ok) return false;
    SetupTextRendering(graphics, fast);
    // With a scale of 2 the rectangle (100, 50, 200, 40) becomes (50, 25, 100, 20), which the
    // transform puts back at (100, 50, 200, 40). The box stays in place while the glyphs come out
    // twice as large.
    layout = gdiplus::RectF{float(rect.left / scaleX), float(rect.top / scaleY), float(rect.width / scaleX),
                            float(rect.height / scaleY)};
    return true;
}

} // namespace

void RenderBotGDI::DrawText(CompositorPixmapContext* context, const std::u16string& text, int32_t /*unused*/,
                            const PixelRect& rect, int32_t alignment, int32_t compositingSpeed,
                            int32_t /*unused2*/) {
    WinSpinLock lock(&gGdiTextLock);
    ContextGraphics graphics(context);
    gdiplus::Graphics* g = graphics.Get();
    // GDI+ takes the length as a signed 32-bit number, so longer text is refused before the cast.
    if (!g || text.size() > size_t(INT32_MAX)) return;
    gdiplus::StringFormat format;
    gdiplus::RectF layout;
    if (!BeginText(g, format, alignment, textScaleX_, textScaleY_, compositingSpeed != 0, rect, layout))
        return;
    const int32_t length = int32_t(text.size());
    // The brush for the text is not required here: with a font and a selection brush the cells are
    // filled even when no text can follow.
    if (showSelection_ && gdiSelectionBrush_ && gdiFont_) {
        // Index 0 is always examined; examining stops at the text's end or after index end - 1.
        for (int32_t i = 0; i < length; ++i) {
            // For a selection from 2 to 5 the cells 2, 3 and 4 are filled: 0 and 1 fail this test,
            // and the loop leaves at 4 because 4 >= 5 - 1.
            if (i >= selectionStart_) {
                // Characters are measured one at a time, so a selection that wraps gets a box for
                // each character on its own line and not one box spanning both lines.
                const gdiplus::CharacterRange range{i, 1};
                format.SetMeasurableCharacterRanges(1, &range);
                gdiplus::Region region;
                // Measured with the same font, layout and format as the DrawString below; if they
                // differed, the cells would not lie under their glyphs.
                if (g->MeasureCharacterRanges(text.data(), length, gdiFont_.get(), layout, &format, 1,
                                              &region) == gdiplus::Ok) {
                    gdiplus::RectF bounds;
                    region.GetBounds(&bounds, g);
                    if (bounds.Width > 0.0f && bounds.Height > 0.0f)
                        g->FillRectangle(gdiSelectionBrush_.get(), bounds);
                }
            }
            if (i >= selectionEnd_ - 1) break;
        }
        // The format is used again for the text, so the last measured range is taken off it first.
        format.SetMeasurableCharacterRanges(0, nullptr);
    }
    if (gdiFont_ && gdiBrush_)
        g->DrawString(text.data(), length, gdiFont_.get(), layout, &format, gdiBrush_.get());
    // Sets the identity, not the transform from before the call, so a transform already on the
    // graphics does not outlive a text operation. It must also run when the text itself was
    // skipped, or the scale would stay on.
    g->ResetTransform();
}

void RenderBotGDI::DrawTextSimple(CompositorPixmapContext* context, const std::u16string& text,
                                  const PixelRect& rect, int32_t alignment, const ShadowParams* /*shadow*/,
                                  float /*depth*/) {
    // Held while DrawText takes its own lock, so the order is this one first, then gGdiTextLock.
    // Code under gGdiTextLock must never take this one, or two threads could wait for each other.
    WinSpinLock lock(&gGdiTextSimpleLock);
    DrawText(context, text, 0, rect, alignment, 0, 0);
}

void RenderBotGDI::DrawOutlinedText(CompositorPixmapContext* context, const std::u16string& text,
                                    int32_t /*unused*/, const PixelRect& rect, int32_t alignment,
                                    const TesmarSurface::PiPen* pen, int32_t /*unused2*/) {
    WinSpinLock lock(&gGdiOutlinedTextLock);
    ContextGraphics graphics(context);
    gdiplus::Graphics* g = graphics.Get();
    if (!g || text.size() > size_t(INT32_MAX)) return;
    gdiplus::StringFormat format;
    gdiplus::RectF layout;
    if (!BeginText(g, format, alignment, textScaleX_, textScaleY_, false, rect, layout)) return;
    const int32_t length = int32_t(text.size());
    if (gdiFont_ && pen) {
        std::unique_ptr<gdiplus::Pen> outlinePen = ::RenderBotGDI::PiPen2GDI(*pen);
        if (outlinePen) {
            gdiplus::ARGB colour = kGdiOpaqueBlack;
            // A gradient, hatch or texture pen has no single colour to read, and a failed read may
            // leave the variable unset, so black is assigned again in both cases.
            if (outlinePen->GetPenType() != gdiplus::PenTypeSolidColor ||
                outlinePen->GetColor(&colour) != gdiplus::Ok)
                colour = kGdiOpaqueBlack;
            // The path is built from family, style and em size in place of the font itself. Should
            // any step fail, the outline is left out and the text is still drawn.
            std::unique_ptr<gdiplus::FontFamily> family = gdiFont_->GetFamily();
            gdiplus::GraphicsPath path;
            if (family &&
                path.AddString(text.data(), length, family.get(), gdiFont_->GetStyle(),
                               gdiFont_->GetEmPixels(), layout, &format) == gdiplus::Ok &&
                path.Widen(outlinePen.get(), nullptr, 0.25f) == gdiplus::Ok) {
                gdiplus::SolidBrush fill(colour);
                g->FillPath(&fill, &path);
            }
        }
    }
    // Drawn after the outline, so the glyphs cover the part of the stroke that falls inside them.
    if (gdiFont_ && gdiBrush_)
        g->DrawString(text.data(), length, gdiFont_.get(), layout, &format, gdiBrush_.get());
    g->ResetTransform();
}

void RenderBotGDI::DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t /*flipHeight*/,
                              const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect) {
    WinSpinLock lock(&gGdiPixmapLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap || !pixmap->GetBitmap() || !source) return;
    const double ox = offset[0], oy = offset[1];
    // Truncation goes towards zero, so the size can change with the position: left -1, width 5 and
    // offset 0.5 give the edges -0.5 and 4.5, cut to 0 and 4, a width of 4. offset[2] is not read.
    const int32_t left = TruncateToInt32(rect.left + ox), top = TruncateToInt32(rect.top + oy);
    // Added as doubles, since left + width could overflow 32 bits.
    const int32_t right = TruncateToInt32(double(rect.left) + rect.width + ox);
    const int32_t bottom = TruncateToInt32(double(rect.top) + rect.height + oy);
    const PixelRect target = PixelRect::FromEdges(left, top, right, bottom);
    // Empty and negative rectangles stop here, so Draw gets two rectangles with an area.
    if (target.width <= 0 || target.height <= 0 || sourceRect.width <= 0 || sourceRect.height <= 0) return;
    pixmap->Draw(source, target, sourceRect, 0);
}

CompositorPixmapContext* RenderBotGDI::CopyContext(CompositorPixmapContext* context) {
    WinSpinLock lock(&gGdiCopyContextLock);
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) ThrowKVErr(kErrOutOfMemory);
    std::unique_ptr<WinGDIPIPixmap> copy;
    try {
        copy = std::make_unique<WinGDIPIPixmap>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    // Asks for the pixmap of any kind, not just a GDI+ one, so this also converts. A null context,
    // or one without a pixmap, still yields a new context, holding an empty pixmap.
    if (WinPIPixmap* pixmap = context ? context->GetPixmap() : nullptr) {
        PixLock held(pixmap);
        copy->CopyFrom(pixmap);
    }
    // The new context takes over the copy, hence the release(); the pointer must not be freed here
    // afterwards.
    CompositorPixmapContext* made = manager->NewPixmapContext(copy.release(), true);
    return made;
}

void RenderBotGDI::RotateContext(CompositorPixmapContext* context, float degrees) {
    WinSpinLock lock(&gGdiRotateLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap || degrees == 0.0f) return;
    // The fraction is cut off first: 90.7 turns by 90, and 0.9 becomes 0 and leaves the picture
    // alone.
    const int32_t angle = TruncateToInt32(degrees);
    const int32_t w = pixmap->GetWidth(), h = pixmap->GetHeight(), depth = pixmap->GetDepth();
    if (angle == 0) return;
    // Angles are not brought into 0 to 359, so -90, 360 and 450 also end with the empty pixmap.
    if (angle != 90 && angle != 180 && angle != 270) {
        context->ReplacePixmap(NewPicture(0, 0, depth).release());
        return;
    }
    const bool swap = angle != 180;
    // Made before the context is touched: if this throws, the context keeps its old picture.
    std::unique_ptr<WinGDIPIPixmap> turned = NewPicture(swap ? h : w, swap ? w : h, depth);
    if (w > 0 && h > 0) {
        CopyPalette(pixmap, turned.get());
        // Both locks end with this block, before ReplacePixmap, which may free the old pixmap.
        // `pixmap` must not be used after that call.
        PixLock from(pixmap);
        PixLock to(turned.get());
        // For a 100 x 40 picture turned by 90 the new one is 40 x 100: the top left pixel (0, 0)
        // goes to (39, 0), the top right corner, and (99, 39) goes to (0, 99). Turned by 270, (0,
        // 0) goes to (0, 99).
        if (angle == 90)
            MovePixels(pixmap, turned.get(), [h](int32_t x, int32_t y) { return std::pair{h - 1 - y, x}; });
        else if (angle == 180)
            MovePixels(pixmap, turned.get(), [w, h](int32_t x, int32_t y) {
                return std::pair{w - 1 - x, h - 1 - y};
            });
        else
            MovePixels(pixmap, turned.get(), [w](int32_t x, int32_t y) { return std::pair{y, w - 1 - x}; });
    }
    context->ReplacePixmap(turned.release());
}

void RenderBotGDI::FlipContext(CompositorPixmapContext* context) {
    WinSpinLock lock(&gGdiFlipLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap || !pixmap->GetBitmap()) return;
    const int32_t h = pixmap->GetHeight();
    if (h > 65535) return;
    PixLock held(pixmap);
    // The bits of a row rounded up to whole bytes, without padding: 10 pixels of 24 bits give 30,
    // and 10 pixels of 1 bit give 2.
    const size_t rowBytes = (size_t(pixmap->GetWidth()) * size_t(pixmap->GetDepth()) + 7) / 8;
    std::vector<uint8_t> spare(rowBytes);
    // Swaps pairs from the outside inwards. With 5 rows, 0 changes with 4 and 1 with 3, and the
    // middle row 2 stays; running to h would swap each pair back again.
    for (int32_t i = 0; i < h / 2; ++i) {
        uint8_t* a = pixmap->GetRowPointer(uint16_t(i));
        uint8_t* b = pixmap->GetRowPointer(uint16_t(h - 1 - i));
        if (!a || !b) continue;
        std::memcpy(spare.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, spare.data(), rowBytes);
    }
}

void RenderBotGDI::MirrorContext(CompositorPixmapContext* context) {
    WinSpinLock lock(&gGdiMirrorLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    const int32_t w = pixmap->GetWidth(), h = pixmap->GetHeight();
    // Works for depths below 8 too, where pixels cannot be turned round by moving bytes. An empty
    // picture is replaced by an empty one.
    std::unique_ptr<WinGDIPIPixmap> mirrored = NewPicture(w, h, pixmap->GetDepth());
    if (w > 0 && h > 0) {
        CopyPalette(pixmap, mirrored.get());
        PixLock from(pixmap);
        PixLock to(mirrored.get());
        // In a row 4 wide, columns 0, 1, 2, 3 go to 3, 2, 1, 0.
        MovePixels(pixmap, mirrored.get(), [w](int32_t x, int32_t y) { return std::pair{w - 1 - x, y}; });
    }
    context->ReplacePixmap(mirrored.release());
}

void RenderBotGDI::ResizeContext(CompositorPixmapContext* context, const PixelPoint& size) {
    WinSpinLock lock(&gGdiResizeLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    const int32_t w = std::max(0, size.x), h = std::max(0, size.y);
    std::unique_ptr<WinGDIPIPixmap> resized = NewPicture(w, h, pixmap->GetDepth());
    // Width and height are scaled separately, so the shape may change: 400 x 200 resized to 100 x
    // 100 shrinks to a quarter across and a half down. A source with no area is not drawn.
    if (w > 0 && h > 0 && pixmap->GetWidth() > 0 && pixmap->GetHeight() > 0)
        resized->Draw(pixmap, PixelRect{0, 0, w, h}, PixelRect{0, 0, pixmap->GetWidth(), pixmap->GetHeight()},
                      0);
    context->ReplacePixmap(resized.release());
}

void RenderBotGDI::FitContext(CompositorPixmapContext* context, const PixelRect& rect,
                              const RenderColour& colour) {
    WinSpinLock lock(&gGdiFitLock);
    WinGDIPIPixmap* pixmap = context ? context->GetGdiPixmap() : nullptr;
    if (!pixmap) return;
    // Only the size of the rectangle counts; its left and top are not read.
    const int32_t w = std::max(0, rect.width), h = std::max(0, rect.height);
    std::unique_ptr<WinGDIPIPixmap> fitted = NewPicture(w, h, pixmap->GetDepth());
    if (w > 0 && h > 0) {
        // The background is cleared and the graphics released before Draw works on the same
        // pixmap. A KV_X raised here is not caught, and the context then still has its old
        // picture.
        gdiplus::Graphics* graphics = fitted->AcquireGraphics();
        graphics->Clear(RenderColourToARGB(colour));
        fitted->ReleaseGraphics();
        const int32_t ow = pixmap->GetWidth(), oh = pixmap->GetHeight();
        // A 400 x 200 picture in 300 x 200 is placed at (0, 25, 300, 150), so rows 0 to 24 and 175
        // to 199 keep the colour. A picture with no area leaves the colour alone.
        const PixelRect place = FitRectangle(ow, oh, w, h);
        if (ow > 0 && oh > 0 && place.width > 0 && place.height > 0)
            fitted->Draw(pixmap, place, PixelRect{0, 0, ow, oh}, 0);
    }
    context->ReplacePixmap(fitted.release());
}

} // namespace TesmarCompositor
