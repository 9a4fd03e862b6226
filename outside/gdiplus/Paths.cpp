// Paths and regions of the 2-D graphics stand-in.
#include "outside/gdiplus/Paths.h"

#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Outlines.h"

#include <algorithm>
#include <cmath>

namespace gdiplus {

// Builds a path as device-space outline pieces held in outline_, and a region as a plain list of
// rectangles. Text and rectangles append pieces, while Widen replaces them all, so it has to
// follow the figures it should trace. Failures are kept in lastStatus_, and no later success
// clears them.
GraphicsPath::GraphicsPath() : outline_(std::make_unique<detail::PathOutline>()) {}

GraphicsPath::~GraphicsPath() = default;

Status GraphicsPath::AddString(const char16_t* text, int32_t length, const FontFamily* family, int32_t style,
                               float emSize, const RectF& layout, const StringFormat* format) {
    // Writing the test as !(emSize > 0) also turns away NaN. A length of -1 passes; anything lower
    // does not.
    if (!text || !family || !(emSize > 0.0f) || length < -1) return lastStatus_ = InvalidParameter;
    Status status = Ok;
    std::unique_ptr<Font> font = Font::Create(*family, emSize, style, UnitPixel, &status);
    if (!font) return lastStatus_ = status;
    status = detail::AppendTextOutlines(text, length, *font, layout, format, 1.0, 1.0, *outline_);
    if (status != Ok) lastStatus_ = status;
    return status;
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
    // The negated comparisons catch NaN sizes as well as negative ones; a zero width or height is
    // accepted.
    if (!std::isfinite(rect.X) || !std::isfinite(rect.Y) || !(rect.Width >= 0.0f) || !(rect.Height >= 0.0f) ||
        !std::isfinite(rect.Width) || !std::isfinite(rect.Height))
        return lastStatus_ = InvalidParameter;
    const double x0 = rect.X, y0 = rect.Y, x1 = x0 + rect.Width, y1 = y0 + rect.Height;
    const double corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    detail::AppendPolygon(*outline_, corners, 4);
    return Ok;
}

Status GraphicsPath::Widen(const Pen* pen, const void* /*matrix*/, float /*flatness*/) {
    if (!pen || !(pen->GetWidth() >= 0.0f)) return lastStatus_ = InvalidParameter;
    detail::PathOutline ring;
    // Pens thinner than one pixel trace as one pixel, so width 0 still gives a ring. The ring is
    // built apart, so a failure leaves the old figures in place.
    if (!detail::WidenOutline(*outline_, std::max(1.0, double(pen->GetWidth())), ring))
        return lastStatus_ = OutOfMemory;
    *outline_ = std::move(ring);
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds) const {
    if (!bounds) return lastStatus_ = InvalidParameter;
    *bounds = detail::OutlineBounds(*outline_);
    return Ok;
}

int32_t GraphicsPath::GetPointCount() const {
    size_t count = 0;
    for (const detail::OutlinePiece& piece : outline_->pieces) count += piece.xs.size();
    return int32_t(std::min<size_t>(count, INT32_MAX));
}

Status Region::GetBounds(RectF* bounds, const Graphics* /*graphics*/) const {
    if (!bounds) return InvalidParameter;
    if (rects_.empty()) {
        *bounds = RectF{};
        return Ok;
    }
    // Starting from the first rectangle, not from zeros, keeps the origin out of the box: {10, 10,
    // 5, 5} and {20, 12, 10, 2} give {10, 10, 20, 5}.
    float x0 = rects_[0].X, y0 = rects_[0].Y, x1 = x0 + rects_[0].Width, y1 = y0 + rects_[0].Height;
    for (const RectF& r : rects_) {
        x0 = std::min(x0, r.X);
        y0 = std::min(y0, r.Y);
        x1 = std::max(x1, r.X + r.Width);
        y1 = std::max(y1, r.Y + r.Height);
    }
    *bounds = RectF{x0, y0, x1 - x0, y1 - y0};
    return Ok;
}

} // namespace gdiplus
