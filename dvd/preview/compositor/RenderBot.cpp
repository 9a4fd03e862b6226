// The base render bot: primitive slots, rounding of float rectangles and the do-nothing drawing.
#include "dvd/preview/compositor/RenderBot.h"

#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <cmath>

namespace TesmarCompositor {
namespace {

// Replaces a primitive slot, deleting the old primitive when the slot owned it.
template <typename Primitive>
void ReplacePrimitive(Primitive*& slot, bool& slotOwned, Primitive* primitive, bool owned) {
    // Setting the primitive a slot already holds must not delete it, since the same pointer is
    // stored again below. The flag is still replaced, so SetPen(p, true) followed by SetPen(p,
    // false) leaves p alive and hands its deletion back to the caller.
    if (slotOwned && slot != primitive) delete slot;
    slot = primitive;
    slotOwned = owned;
}

uint32_t ChannelByte(float value) {
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 together
    // with zero and negative values. It must come before the cast, which is undefined for NaN and
    // for values out of range.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return uint32_t(value * 255.0f);
}

} // namespace

// Each channel is limited to 0..255 before the shift, so the four bytes cannot overlap. Red 1,
// green 0.5, blue 0 and alpha 1 give 0xFFFF7F00, as 127.5 truncates to 127.
uint32_t RenderColourToARGB(const RenderColour& colour) {
    return (ChannelByte(colour.alpha) << 24) | (ChannelByte(colour.red) << 16) |
           (ChannelByte(colour.green) << 8) | ChannelByte(colour.blue);
}

RenderBot::RenderBot(int32_t kind, int32_t typeCode) : kind_(kind), typeCode_(typeCode) {}

RenderBot::~RenderBot() {
    // The null needs its cast because the template deduces Primitive from this argument as well as
    // from the slot.
    ReplacePrimitive(pen_, penOwned_, static_cast<TesmarSurface::PiPen*>(nullptr), false);
    ReplacePrimitive(brush_, brushOwned_, static_cast<TesmarSurface::PiBrush*>(nullptr), false);
    ReplacePrimitive(font_, fontOwned_, static_cast<TesmarSurface::PiFont*>(nullptr), false);
    ReplacePrimitive(selectionBrush_, selectionBrushOwned_, static_cast<TesmarSurface::PiBrush*>(nullptr),
                     false);
}

void RenderBot::SetPen(TesmarSurface::PiPen* pen, bool owned) {
    ReplacePrimitive(pen_, penOwned_, pen, owned);
}

void RenderBot::SetBrush(TesmarSurface::PiBrush* brush, bool owned) {
    ReplacePrimitive(brush_, brushOwned_, brush, owned);
}

void RenderBot::SetFont(TesmarSurface::PiFont* font, bool owned) {
    ReplacePrimitive(font_, fontOwned_, font, owned);
}

// Ownership is tracked per slot, so a brush that also sits in the SetBrush slot may be owned by at
// most one of the two; otherwise it would be deleted twice.
void RenderBot::SetSelectionBrush(TesmarSurface::PiBrush* brush, bool owned) {
    ReplacePrimitive(selectionBrush_, selectionBrushOwned_, brush, owned);
}

PixelRect RenderBot::ToDeviceRect(const PixelRect& /*rect*/, int32_t /*canvasHeight*/) {
    return PixelRect{};
}

// Position and size round differently: x 10.7 with width 20.5 gives 10 and 21, while a width of
// -3.2 becomes -2 and is then clamped to 0. The sum is made in double because in float a width
// just below 0.5 plus 0.5 could round up to 1.
PixelRect RenderBot::RoundRect(const FloatRect& rect) {
    return PixelRect{TruncateToInt32(rect.x), TruncateToInt32(rect.y),
                     ClampNonNegative(TruncateToInt32(double(rect.width) + 0.5)),
                     ClampNonNegative(TruncateToInt32(double(rect.height) + 0.5))};
}

// These bodies are empty rather than pure so that a back end overrides only what it supports;
// RenderBotD3D depends on this and supplies just the two scene calls.
void RenderBot::Clear(CompositorPixmapContext*, const RenderColour&) {}
void RenderBot::ClearMarker(CompositorPixmapContext*) {}
void RenderBot::DrawXorLine(CompositorPixmapContext*, const PixelRect&, float, const RenderColour&) {}
void RenderBot::DrawPenLine(CompositorPixmapContext*, const PixelRect&, float) {}
void RenderBot::DrawLine(CompositorPixmapContext*, const PixelRect&, float, const RenderColour&) {}
void RenderBot::DrawPenRect(CompositorPixmapContext*, const PixelRect&, float) {}
void RenderBot::DrawRect(CompositorPixmapContext*, const PixelRect&, float, const RenderColour&) {}
void RenderBot::DrawDashedRect(CompositorPixmapContext*, const PixelRect&, float, const RenderColour&) {}
void RenderBot::FillBrushRect(CompositorPixmapContext*, const FloatRect&, float) {}
void RenderBot::FillRect(CompositorPixmapContext*, const FloatRect&, float, const RenderColour&) {}
void RenderBot::SetBlending(bool) {}
void RenderBot::DrawOutlinedText(CompositorPixmapContext*, const std::u16string&, int32_t, const PixelRect&,
                                 int32_t, const TesmarSurface::PiPen*, int32_t) {}
void RenderBot::DrawText(CompositorPixmapContext*, const std::u16string&, int32_t, const PixelRect&, int32_t,
                         int32_t, int32_t) {}
void RenderBot::DrawTextSimple(CompositorPixmapContext*, const std::u16string&, const PixelRect&, int32_t,
                               const ShadowParams*, float) {}
void RenderBot::DrawPixmap(CompositorPixmapContext*, const PixelRect&, int32_t, const float (&)[3], PIPixmap*,
                           const PixelRect&) {}

// The argument is ignored and no pixels are copied, despite the name. NewContext's result is used
// only to look up the context that is returned.
CompositorPixmapContext* RenderBot::CopyContext(CompositorPixmapContext* /*context*/) {
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) ThrowKVErr(kErrOutOfMemory);
    return manager->GetContext(manager->NewContext());
}

// In the base these leave the context as it was, so a caller cannot count on a new size or
// orientation afterwards.
void RenderBot::RotateContext(CompositorPixmapContext*, float) {}
void RenderBot::FlipContext(CompositorPixmapContext*) {}
void RenderBot::MirrorContext(CompositorPixmapContext*) {}
void RenderBot::ResizeContext(CompositorPixmapContext*, const PixelPoint&) {}
void RenderBot::FitContext(CompositorPixmapContext*, const PixelRect&, const RenderColour&) {}

} // namespace TesmarCompositor
