// Axis-aligned marks drawn as pixel-exact frames: BasicRectangle, a frame of three one-pixel lines
// (outer, inner, outer colour from the edge inwards) around an optional fill ("colour"), and
// PrettyCenteredRectangle, a square of fixed pixel size centred on a layout point (grab handles,
// control point handles).
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/tools/PreferenceAdornment.h"

namespace Lumaret::Implementation {

class BasicRectangle : public MultiColourPreferenceAdornment {
public:
    // Geometry state bits.
    static constexpr int32_t kLayoutValid = 1;
    static constexpr int32_t kDisplayValid = 2;

    BasicRectangle(const char* const* pathFirst, const char* const* pathLast);

    void SetScale(double scaleX, double scaleY) override;
    bool AddDisplayExtent(std::vector<Rect>& rects) override;
    void DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) override;

    // Layout units; the display rectangle follows, snapped outward to whole pixels.
    void SetLayoutRect(const Rect& rect);

    const Rect& DisplayRect() const { return displayRect_; }
    const Rect& LayoutRect() const { return layoutRect_; }
    int32_t GeometryState() const { return geometryState_; }

protected:
    // Derives the rectangle that is not valid from the one that is, then asks for a redraw.
    void Synchronise();
    void SetDisplayRect(const Rect& rect) { displayRect_ = rect; }
    void SetGeometryState(int32_t state) { geometryState_ = state; }

private:
    Rect displayRect_;
    Rect layoutRect_;
    int32_t geometryState_ = 0;
};

class PrettyCenteredRectangle : public BasicRectangle {
public:
    PrettyCenteredRectangle(const char* const* pathFirst, const char* const* pathLast);

    void SetScale(double scaleX, double scaleY) override;
    void Update() override;
    // Layout units; nothing when equal to the stored centre within 1e-6.
    virtual void SetCentre(const Point& centre);
    // Display pixels; nothing when unchanged.
    virtual void SetHalfSize(int32_t halfSize);

    const Point& Centre() const { return centre_; }
    int32_t HalfSize() const { return halfSize_; }

private:
    void Invalidated();

    Point centre_;
    int32_t halfSize_ = 0;
};

} // namespace Lumaret::Implementation
