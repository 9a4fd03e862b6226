// Paths and regions of the 2-D graphics stand-in: text and rectangles as outlines, widened by a
// pen and filled through a graphics; regions as lists of rectangles (what character-range
// measuring gives).
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

class FontFamily;
class Graphics;
class Pen;
class StringFormat;
namespace detail {
struct PathOutline;
}

// Figures in world coordinates (pixels). One thread at a time.
class GraphicsPath {
public:
    GraphicsPath();
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;
    ~GraphicsPath();

    // The glyph outlines of the text laid out as Graphics::DrawString lays it out, with the
    // family's face for the style at `emSize` pixels. InvalidParameter for a null text or family,
    // an em size that is not above 0, or a length below -1; FontStyleNotFound when the family
    // lacks the style.
    Status AddString(const char16_t* text, int32_t length, const FontFamily* family, int32_t style,
                     float emSize, const RectF& layout, const StringFormat* format);
    // A closed rectangle (InvalidParameter for a negative or non-finite size).
    Status AddRectangle(const RectF& rect);
    // Replaces every figure by the ring the pen traces around it (the pen's width; the matrix
    // and flatness are accepted, curves being followed exactly). InvalidParameter for a null pen.
    Status Widen(const Pen* pen, const void* matrix = nullptr, float flatness = 0.25f);
    // The box around every point; an empty rectangle for an empty path.
    Status GetBounds(RectF* bounds) const;
    int32_t GetPointCount() const;
    Status GetLastStatus() const { return lastStatus_; }

    const detail::PathOutline& Outline() const { return *outline_; }

private:
    std::unique_ptr<detail::PathOutline> outline_;
    mutable Status lastStatus_ = Ok;
};

// A region as the rectangles it is made of.
class Region {
public:
    Region() = default;
    // The box around every rectangle (empty for none); the graphics is not used.
    Status GetBounds(RectF* bounds, const Graphics* graphics) const;
    bool IsEmpty() const { return rects_.empty(); }
    void SetRects(std::vector<RectF> rects) { rects_ = std::move(rects); }
    const std::vector<RectF>& Rects() const { return rects_; }

private:
    std::vector<RectF> rects_;
};

} // namespace gdiplus
