// The drawing interface of the menu compositor: the current primitives and text settings of a
// render bot and the thirty operations every back end offers in a fixed order.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"

#include <cstdint>
#include <string>

class PIPixmap;
namespace TesmarSurface {
class PiBrush;
class PiFont;
class PiPen;
} // namespace TesmarSurface

namespace TesmarCompositor {

class CompositorPixmapContext;
struct ShadowParams;

// A colour handed to render bots: red, green, blue and alpha from 0 to 1.
struct RenderColour {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

// The ARGB value of a colour: each channel trunc(channel x 255), alpha in the top byte. Channels
// outside 0..1 (or NaN) are clamped first, so a bad colour never spills into another channel.
uint32_t RenderColourToARGB(const RenderColour& colour);

// Render-bot kinds and the type codes the registry gives them.
inline constexpr int32_t kRenderBotGDI = 1;
inline constexpr int32_t kRenderBotGL = 2;
inline constexpr int32_t kRenderBotD3D = 3;
inline constexpr int32_t kRenderBotTypeGDI = 1;
inline constexpr int32_t kRenderBotTypeGL = 16;
inline constexpr int32_t kRenderBotTypeD3D = 256;

// The base render bot. Rectangles are (x, y, width, height) in canvas pixels. The depth argument
// is the drawing item's index as a float; only the OpenGL bot uses it. Each drawing operation
// draws at once into the context it is given; a bot keeps no canvas. The base draws nothing.
// Primitive setters take ownership only when `owned` is true: a caller that passes false keeps
// the primitive alive while the bot uses it. A bot and its primitives belong to one thread at a
// time; the base takes no lock.
class RenderBot {
public:
    RenderBot(int32_t kind, int32_t typeCode);
    RenderBot(const RenderBot&) = delete;
    RenderBot& operator=(const RenderBot&) = delete;
    // Releases the primitives as the setters do with none.
    virtual ~RenderBot();

    // Each deletes the previous primitive of its slot when that one was owned, then stores the
    // new one and its flag.
    virtual void SetPen(TesmarSurface::PiPen* pen, bool owned);
    virtual void SetBrush(TesmarSurface::PiBrush* brush, bool owned);
    virtual void SetFont(TesmarSurface::PiFont* font, bool owned);
    virtual void SetSelectionBrush(TesmarSurface::PiBrush* brush, bool owned);
    // Here (0, 0, 0, 0) whatever is given.
    virtual PixelRect ToDeviceRect(const PixelRect& rect, int32_t canvasHeight);
    // (trunc(x), trunc(y), max(0, trunc(w + 0.5)), max(0, trunc(h + 0.5))), truncating toward
    // zero; values beyond 32 bits saturate and NaN gives 0.
    virtual PixelRect RoundRect(const FloatRect& rect);
    virtual void BeginScene() = 0;
    virtual void EndScene(CompositorPixmapContext* context) = 0;
    virtual void Clear(CompositorPixmapContext* context, const RenderColour& colour);
    virtual void ClearMarker(CompositorPixmapContext* context);
    virtual void DrawXorLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                             const RenderColour& colour);
    virtual void DrawPenLine(CompositorPixmapContext* context, const PixelRect& rect, float depth);
    virtual void DrawLine(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                          const RenderColour& colour);
    virtual void DrawPenRect(CompositorPixmapContext* context, const PixelRect& rect, float depth);
    virtual void DrawRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                          const RenderColour& colour);
    virtual void DrawDashedRect(CompositorPixmapContext* context, const PixelRect& rect, float depth,
                                const RenderColour& colour);
    virtual void FillBrushRect(CompositorPixmapContext* context, const FloatRect& rect, float depth);
    virtual void FillRect(CompositorPixmapContext* context, const FloatRect& rect, float depth,
                          const RenderColour& colour);
    virtual void SetBlending(bool on);
    // Text in 16-bit units; alignment 1 centred, 2 right, any other left.
    virtual void DrawOutlinedText(CompositorPixmapContext* context, const std::u16string& text,
                                  int32_t unused, const PixelRect& rect, int32_t alignment,
                                  const TesmarSurface::PiPen* pen, int32_t unused2);
    virtual void DrawText(CompositorPixmapContext* context, const std::u16string& text, int32_t unused,
                          const PixelRect& rect, int32_t alignment, int32_t compositingSpeed,
                          int32_t unused2);
    // `shadow` (may be null) is the drop shadow the item's text would carry and `depth` the item's
    // index; bots that draw no text shadow read neither.
    virtual void DrawTextSimple(CompositorPixmapContext* context, const std::u16string& text,
                                const PixelRect& rect, int32_t alignment, const ShadowParams* shadow,
                                float depth);
    // The source rectangle of `source` into `rect` moved by the offset (x, y; the third value is
    // the depth); `flipHeight` is the destination's height, against which the OpenGL bot flips.
    virtual void DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t flipHeight,
                            const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect);
    // A new context of the compositor manager without pixmap; the caller deletes it through the
    // manager. KV_X ('KVer', 1) when there is no manager.
    virtual CompositorPixmapContext* CopyContext(CompositorPixmapContext* context);
    virtual void RotateContext(CompositorPixmapContext* context, float degrees);
    virtual void FlipContext(CompositorPixmapContext* context);
    virtual void MirrorContext(CompositorPixmapContext* context);
    virtual void ResizeContext(CompositorPixmapContext* context, const PixelPoint& size);
    virtual void FitContext(CompositorPixmapContext* context, const PixelRect& rect,
                            const RenderColour& colour);

    int32_t GetKind() const { return kind_; }
    int32_t GetTypeCode() const { return typeCode_; }
    int32_t GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(int32_t width) { lineWidth_ = width; }
    TesmarSurface::PiPen* GetPen() const { return pen_; }
    TesmarSurface::PiBrush* GetBrush() const { return brush_; }
    TesmarSurface::PiFont* GetFont() const { return font_; }
    TesmarSurface::PiBrush* GetSelectionBrush() const { return selectionBrush_; }
    void SetTextScale(double scaleX, double scaleY) {
        textScaleX_ = scaleX;
        textScaleY_ = scaleY;
    }
    // The characters [start, end) are painted with the selection brush when `show` is set.
    void SetSelection(int32_t start, int32_t end, bool show) {
        selectionStart_ = start;
        selectionEnd_ = end;
        showSelection_ = show;
    }

protected:
    int32_t kind_;
    int32_t typeCode_;
    int32_t lineWidth_ = 1;
    TesmarSurface::PiPen* pen_ = nullptr;
    bool penOwned_ = false;
    TesmarSurface::PiBrush* brush_ = nullptr;
    bool brushOwned_ = false;
    TesmarSurface::PiFont* font_ = nullptr;
    bool fontOwned_ = false;
    TesmarSurface::PiBrush* selectionBrush_ = nullptr;
    bool selectionBrushOwned_ = false;
    double textScaleX_ = 1.0;
    double textScaleY_ = 1.0;
    int32_t selectionStart_ = 0;
    int32_t selectionEnd_ = 0;
    bool showSelection_ = false;
};

// The Direct3D bot: every operation of the base, which draws nothing.
class RenderBotD3D : public RenderBot {
public:
    RenderBotD3D(int32_t kind, int32_t typeCode) : RenderBot(kind, typeCode) {}
    void BeginScene() override {}
    void EndScene(CompositorPixmapContext* /*context*/) override {}
};

} // namespace TesmarCompositor
