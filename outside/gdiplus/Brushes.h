// Brushes and pens of the 2-D graphics stand-in: solid, hatch and linear-gradient brushes, and pens
// of a colour or a brush with a width and a dash pattern.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

// What fills a shape. Colours are sampled at pixel centres, which lie on integer device
// coordinates. A brush records a status other than Ok as its last status.
class Brush {
public:
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    virtual ~Brush();

    BrushType GetType() const { return type_; }
    // A new brush equal to this one; the caller owns it.
    virtual std::unique_ptr<Brush> Clone() const = 0;
    // The straight ARGB colour the brush gives the pixel centred on (x, y).
    virtual ARGB ColourAt(int32_t x, int32_t y) const = 0;
    Status GetLastStatus() const { return lastStatus_; }

protected:
    explicit Brush(BrushType type) : type_(type) {}
    Status Record(Status status) const;

private:
    BrushType type_;
    mutable Status lastStatus_ = Ok;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB colour) : Brush(BrushTypeSolidColor), colour_(colour) {}
    ARGB GetColor() const { return colour_; }
    std::unique_ptr<Brush> Clone() const override;
    ARGB ColourAt(int32_t, int32_t) const override { return colour_; }

private:
    ARGB colour_;
};

// An 8 x 8 pattern in two colours, repeated from the device origin. A style outside 0-52 leaves
// the last status InvalidParameter, and the brush paints the background colour.
class HatchBrush : public Brush {
public:
    HatchBrush(HatchStyle style, ARGB foreground, ARGB background);
    HatchStyle GetHatchStyle() const { return style_; }
    ARGB GetForegroundColor() const { return foreground_; }
    ARGB GetBackgroundColor() const { return background_; }
    std::unique_ptr<Brush> Clone() const override;
    ARGB ColourAt(int32_t x, int32_t y) const override;

private:
    HatchStyle style_;
    ARGB foreground_;
    ARGB background_;
};

// A blend from the first colour to the second across a rectangle, repeated beyond it: horizontal
// from the left edge to the right, vertical from the top to the bottom, forward diagonal from
// the top-left corner to the bottom-right, backward diagonal from the top-right corner to the
// bottom-left. Channels blend linearly. A rectangle without area leaves the last status
// InvalidParameter and the brush paints the first colour.
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const RectF& rect, ARGB colour1, ARGB colour2, LinearGradientMode mode);
    void GetLinearColors(ARGB* colours) const;
    RectF GetRectangle() const { return rect_; }
    LinearGradientMode GetMode() const { return mode_; }
    std::unique_ptr<Brush> Clone() const override;
    ARGB ColourAt(int32_t x, int32_t y) const override;

private:
    RectF rect_;
    ARGB colour1_;
    ARGB colour2_;
    LinearGradientMode mode_;
};

// Strokes lines and outlines. The width is in device pixels (world units without a transform); a
// width of 1 or less draws one pixel wide. A dash pattern holds lengths of dash and gap in
// multiples of the width (of 1 for thin pens), repeated along the whole figure.
class Pen {
public:
    explicit Pen(ARGB colour, float width = 1.0f);
    // Paints with a copy of the brush.
    Pen(const Brush& brush, float width);
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    ~Pen();

    float GetWidth() const { return width_; }
    PenType GetPenType() const;
    // The pen's colour for a solid-colour pen; InvalidParameter for a pen of another kind.
    Status GetColor(ARGB* colour) const;
    // The brush strokes are painted with.
    const Brush& GetBrush() const { return *brush_; }

    // Sets a custom dash pattern of `count` positive lengths (an even count is usual; an odd one
    // repeats as it stands). InvalidParameter for no lengths or a length not above 0.
    Status SetDashPattern(const float* lengths, int32_t count);
    DashStyle GetDashStyle() const { return dashes_.empty() ? DashStyleSolid : DashStyleCustom; }
    int32_t GetDashPatternCount() const { return int32_t(dashes_.size()); }
    Status GetDashPattern(float* lengths, int32_t count) const;
    const std::vector<float>& DashPattern() const { return dashes_; }

    Status GetLastStatus() const { return lastStatus_; }

private:
    Status Record(Status status) const;

    std::unique_ptr<Brush> brush_;
    float width_;
    std::vector<float> dashes_; // empty for a solid line
    mutable Status lastStatus_ = Ok;
};

} // namespace gdiplus
