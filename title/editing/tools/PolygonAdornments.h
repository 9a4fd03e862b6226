// Filled, anti-aliased polygon adornments of one colour ("colour"): PolygonAdornment keeps a polygon
// in layout units and in display pixels in step and paints it through the polygon rasteriser;
// PrettyPolygonAdornment and its kinds build their outline in display pixels, so that line widths and
// marks keep their pixel size at every zoom: the band around an object's box, lines and the text
// insert cursor, and the text overflow mark. Several loops written one after another are filled by
// the even-odd rule.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/tools/PolygonRasteriser.h"
#include "title/editing/tools/PreferenceAdornment.h"

namespace Lumaret::Implementation {

class LayoutStateNavigation;

class PolygonAdornment : public SingleColourPreferenceAdornment {
public:
    static constexpr int32_t kLayoutValid = 1;
    static constexpr int32_t kDisplayValid = 2;

    PolygonAdornment(const char* const* pathFirst, const char* const* pathLast);
    PolygonAdornment(const PolygonAdornment&) = delete;
    PolygonAdornment& operator=(const PolygonAdornment&) = delete;

    void SetScale(double scaleX, double scaleY) override;
    bool AddDisplayExtent(std::vector<Rect>& rects) override;
    void DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) override;

    // Layout units; the display points follow.
    void SetLayoutPoints(const Point* first, const Point* last);
    // Drops the geometry (it is built again before the next paint) and asks for a redraw.
    void InvalidateGeometry();

    const std::vector<Point>& LayoutPoints() const { return layoutPoints_; }
    const std::vector<Point>& DisplayPoints() const { return displayPoints_; }
    int32_t GeometryState() const { return geometryState_; }

protected:
    // Derives the point list that is not valid from the one that is, rebuilds the rasteriser and
    // asks for a redraw.
    void Synchronise();
    std::vector<Point>& MutableDisplayPoints() { return displayPoints_; }
    void SetGeometryState(int32_t state) { geometryState_ = state; }

private:
    std::vector<Point> layoutPoints_;
    std::vector<Point> displayPoints_;
    int32_t geometryState_ = 0;
    RasteriserState rasteriser_;
};

class PrettyPolygonAdornment : public PolygonAdornment {
public:
    using PolygonAdornment::PolygonAdornment;

    void SetScale(double scaleX, double scaleY) override;
    void Update() override;
    // Fills the list with the display points; nothing here.
    virtual void BuildOutline(std::vector<Point>& points) { (void)points; }

protected:
    // The owner's conversion of a layout point (unchanged without an owner).
    Point ToDisplay(const Point& p);
};

class BoundingBoxAdornment : public PrettyPolygonAdornment {
public:
    static constexpr double kOutlineWidth = 1.6;

    using PrettyPolygonAdornment::PrettyPolygonAdornment;

    void SetVisibleRect(const Rect& rect) override;
    bool AddDisplayExtent(std::vector<Rect>& rects) override;
    void BuildOutline(std::vector<Point>& points) override;

    // The box's corners in layout units (it may be rotated).
    void SetCorners(const Point& topLeft, const Point& topRight, const Point& bottomLeft,
                    const Point& bottomRight);
    const std::vector<Rect>& ExtentStrips() const { return strips_; }

private:
    Point topLeft_, topRight_, bottomLeft_, bottomRight_;
    std::vector<Rect> strips_;
};

class LineAdornment : public PrettyPolygonAdornment {
public:
    // width: display pixels.
    LineAdornment(const char* const* pathFirst, const char* const* pathLast, double width);

    // The colour rule, and two distinct ends.
    bool IsVisible() override;
    void BuildOutline(std::vector<Point>& points) override;

    // Layout units; nothing at all when both equal the stored ends within 1e-6.
    void SetEnds(const Point& start, const Point& end);
    // The new width is used from the next InvalidateGeometry on.
    void SetWidth(double width) { width_ = width; }
    double Width() const { return width_; }

private:
    Point start_, end_;
    double width_;
};

class CursorAdornment : public LineAdornment {
public:
    static constexpr double kCursorWidth = 3.0;
    CursorAdornment(const char* const* pathFirst, const char* const* pathLast)
        : LineAdornment(pathFirst, pathLast, kCursorWidth) {}
};

class OverflowAdornment : public PrettyPolygonAdornment {
public:
    using PrettyPolygonAdornment::PrettyPolygonAdornment;

    void BuildOutline(std::vector<Point>& points) override;
    // Layout units: the mark's left edge and the row it sits on.
    void SetPosition(const Point& position);

private:
    Point position_;
};

// The outline of a path object, flattened by the layout object at the view's scale.
class SplineObjectAdornment : public PrettyPolygonAdornment {
public:
    using PrettyPolygonAdornment::PrettyPolygonAdornment;

    // The colour rule, an object, a state, and control points on the object.
    bool IsVisible() override;
    void BuildOutline(std::vector<Point>& points) override;

    // 0 for none; the state is not owned. Nothing when both are unchanged.
    void SetObject(uint16_t id, LayoutStateNavigation* state);
    uint16_t Object() const { return object_; }

private:
    uint16_t object_ = 0;
    LayoutStateNavigation* state_ = nullptr;
};

} // namespace Lumaret::Implementation
