// The render bot that draws lines, rectangles and pixmaps with OpenGL at a depth value into
// pixmap contexts that carry an OpenGL context.
#pragma once

#include "dvd/preview/compositor/RenderBot.h"

namespace TesmarCompositor {

// The scene is an orthographic projection of x 0..2320 and y 0..1200 (y upward), depth 100 (near)
// to -100 (far). Draws through the calling thread's current OpenGL context (each pixmap context's
// OpenGL context is used by one thread at a time); draws no text; takes no locks. Operations not
// listed keep the base's (nothing). Line widths come from the current pen (1 without one).
class RenderBotGL : public RenderBot {
public:
    RenderBotGL(int32_t kind, int32_t typeCode) : RenderBot(kind, typeCode) {}

    // (x, H - y - h, w, h): the rectangle with y counted upward from the bottom of a canvas of
    // height H; negative sizes as 0.
    PixelRect ToDeviceRect(const PixelRect& rect, int32_t canvasHeight) override;
    // Clear colour transparent black, the scene's projection, blending on.
    void BeginScene() override;
    // Makes the context current and flushes.
    void EndScene(CompositorPixmapContext* context) override;
    // Clears to (0.5, 0, 0.5, 0).
    void ClearMarker(CompositorPixmapContext* context) override;
    void DrawLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                  const RenderColour& colour) override;
    void DrawRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                  const RenderColour& colour) override;
    // DrawRect, then the same outline stippled (factor 5, pattern 0xAAAA) in black.
    void DrawDashedRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                        const RenderColour& colour) override;
    void FillRect(CompositorPixmapContext* context, const FloatRect& rect, float depth,
                  const RenderColour& colour) override;
    void SetBlending(bool on) override;
    // The source rectangle zoomed into the destination: a bottom-up source from its bottom edge
    // with a positive zoom, a top-down one with a negative vertical zoom from the top edge,
    // against the flip height. Sources of 24 bits are taken as blue, green, red; 32 bits as blue,
    // green, red, alpha; other depths draw nothing.
    void DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t flipHeight,
                    const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect) override;

private:
    // Makes the context's OpenGL context current (making one first); false when there is none.
    bool MakeCurrent(CompositorPixmapContext* context);
    float PenWidth() const;
    void Outline(const PixelRect& rect, float depth);
};

} // namespace TesmarCompositor
