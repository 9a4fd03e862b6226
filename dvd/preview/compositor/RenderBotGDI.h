// The render bot that draws with GDI+ (and plain GDI for XOR lines) into the GDI+ pixmaps of
// pixmap contexts.
#pragma once

#include "dvd/preview/compositor/RenderBot.h"

#include <memory>

namespace gdiplus {
class Brush;
class Font;
class Pen;
} // namespace gdiplus

namespace TesmarCompositor {

// Every operation except the primitive setters and RoundRect runs under a process-wide lock of its
// own (shared by all GDI+ bots): two threads never run the same operation at once, different
// operations may. Drawing operations draw into the context's GDI+ pixmap through its graphics
// (and so within the context's clip); a context without pixmap, or whose pixmap is not a GDI+
// pixmap, gets nothing drawn. GDI+ failures stay in the GDI+ objects. The picture operations
// (rotate, flip, mirror, resize, fit) put a new pixmap in the context, keeping the context's
// own-the-pixmap flag; they raise KV_X ('KVer', 1) when the new pixmap cannot be made (sizes
// above 16384 a side among them).
class RenderBotGDI : public RenderBot {
public:
    RenderBotGDI(int32_t kind, int32_t typeCode);
    ~RenderBotGDI() override;

    // Each keeps a GDI+ pen, brush or font made from the primitive (none for null).
    void SetPen(TesmarSurface::PiPen* pen, bool owned) override;
    void SetBrush(TesmarSurface::PiBrush* brush, bool owned) override;
    void SetFont(TesmarSurface::PiFont* font, bool owned) override;
    void SetSelectionBrush(TesmarSurface::PiBrush* brush, bool owned) override;
    // The rectangle with negative sizes as 0: device and menu coordinates are the same.
    PixelRect ToDeviceRect(const PixelRect& rect, int32_t canvasHeight) override;
    void BeginScene() override;
    void EndScene(CompositorPixmapContext* context) override;
    // The whole pixmap becomes the colour.
    void Clear(CompositorPixmapContext* context, const RenderColour& colour) override;
    // The whole pixmap becomes opaque red (0xFFFF0000), whatever the brush.
    void ClearMarker(CompositorPixmapContext* context) override;
    // A GDI line of the line width from (x, y) to (x + w, y + h) XORed onto the colour bits (alpha
    // stays); drawing it twice restores an opaque picture.
    void DrawXorLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                     const RenderColour& colour) override;
    // The line with the current pen, anti-aliased for this call.
    void DrawPenLine(CompositorPixmapContext* context, const PixelRect& rect, float depth) override;
    void DrawLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                  const RenderColour& colour) override;
    void DrawPenRect(CompositorPixmapContext* context, const PixelRect& rect, float depth) override;
    void DrawRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                  const RenderColour& colour) override;
    // DrawRect with the dash pattern (5, 5).
    void DrawDashedRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                        const RenderColour& colour) override;
    void FillBrushRect(CompositorPixmapContext* context, const FloatRect& rect, float depth) override;
    void FillRect(CompositorPixmapContext* context, const FloatRect& rect, float depth,
                  const RenderColour& colour) override;
    // Takes the lock only: GDI+ always blends.
    void SetBlending(bool on) override;
    // The text's path widened by the pen (flatness 0.25) and filled in the pen's colour (opaque
    // black for a pen that is not solid; no outline without a pen), then the text over it.
    void DrawOutlinedText(CompositorPixmapContext* context, const std::u16string& text, int32_t unused,
                          const PixelRect& rect, int32_t alignment, const TesmarSurface::PiPen* pen,
                          int32_t unused2) override;
    // The text with the current font and brush in the rectangle (both divided by the text scale,
    // which the world transform multiplies back); with the selection shown, the cells of the
    // selected characters are filled with the selection brush first.
    void DrawText(CompositorPixmapContext* context, const std::u16string& text, int32_t unused,
                  const PixelRect& rect, int32_t alignment, int32_t compositingSpeed,
                  int32_t unused2) override;
    // DrawText at high quality; the shadow and depth are not read.
    void DrawTextSimple(CompositorPixmapContext* context, const std::u16string& text, const PixelRect& rect,
                        int32_t alignment, const ShadowParams* shadow, float depth) override;
    // The destination's edges, each moved by the offset and truncated on its own.
    void DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t flipHeight,
                    const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect) override;
    // A new context owning a GDI+ copy of the context's pixmap.
    CompositorPixmapContext* CopyContext(CompositorPixmapContext* context) override;
    // 90 clockwise and 270 anticlockwise swap width and height, 180 turns half round, 0 leaves the
    // picture; any other whole angle leaves an empty (0 x 0) pixmap.
    void RotateContext(CompositorPixmapContext* context, float degrees) override;
    // Upside down in place.
    void FlipContext(CompositorPixmapContext* context) override;
    // Left to right, into a new pixmap.
    void MirrorContext(CompositorPixmapContext* context) override;
    // The picture scaled to the size; a size of 0 (or below) leaves an empty pixmap.
    void ResizeContext(CompositorPixmapContext* context, const PixelPoint& size) override;
    // A new pixmap of the rectangle's size filled with the colour, with the picture in the
    // largest centred rectangle of its own aspect ratio.
    void FitContext(CompositorPixmapContext* context, const PixelRect& rect,
                    const RenderColour& colour) override;

private:
    std::unique_ptr<gdiplus::Pen> gdiPen_;
    std::unique_ptr<gdiplus::Brush> gdiBrush_;
    std::unique_ptr<gdiplus::Brush> gdiSelectionBrush_;
    std::unique_ptr<gdiplus::Font> gdiFont_;
};

// The rectangle a picture of the old size takes when fitted into a target of W x H (see
// RenderBotGDI::FitContext); (0, 0, W, H) for an old size of no area.
PixelRect FitRectangle(int32_t oldWidth, int32_t oldHeight, int32_t targetWidth, int32_t targetHeight);

} // namespace TesmarCompositor
