// Small rectangle, point and span values shared by the pixmap, compositing and menu geometry code.
#pragma once

#include <cstdint>

// All of these are plain values without state: every function may run on any thread, none
// allocates or throws. Integer sums and differences are formed in 64 bits and a result that does
// not fit 32 bits saturates to the nearest 32-bit value, so no input overflows. Floating-point
// operations follow IEEE arithmetic; a NaN width or height counts as negative and becomes 0.

// A value when it is 0 or more, otherwise 0.
int32_t ClampNonNegative(int32_t value);
// A value when it is 0 or more, otherwise 0; a NaN gives 0.
float ClampNonNegativeFloat(float value);
// A value when it is 0 or more, otherwise 0; a NaN gives 0.
double ClampNonNegativeDouble(double value);

// A double truncated toward zero to 32 bits. A value beyond the 32-bit range saturates to the
// nearest end (infinities included) and a NaN gives 0, where a plain conversion would be undefined.
int32_t TruncateToInt32(double value);

// One dimension of an integer rectangle: a start and a length.
struct Span {
    int32_t start = 0;
    int32_t length = 0;

    // Moves the start while keeping the end (the length grows by old start - new start);
    // a length that comes out negative becomes 0.
    void SetStart(int32_t newStart);

    bool operator==(const Span&) const = default;
};

// An integer point in pixels.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const PixelPoint&) const = default;
};

// An integer rectangle in pixels: left, top, width, height. Brace initialisation takes the fields
// in that order; a rectangle from its edges is made by FromEdges.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Left and top as given; width = right - left and height = bottom - top, each 0 when negative.
    static PixelRect FromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // (left + width / 2, top + height / 2), halves by integer division truncating toward zero.
    PixelPoint GetCentre() const;

    // Clips this rectangle to `clip`. When both have positive width and height the result is their
    // overlap (0 wide or high when they do not meet); an empty clip (width or height <= 0) is
    // copied over this rectangle; an empty rectangle with a non-empty clip keeps its place. In
    // every case a negative width or height ends as 0.
    void Intersect(const PixelRect& clip);
    // Grows this rectangle to the smallest one holding both. An argument of no width or height
    // leaves it unchanged; a rectangle of no width or height becomes the argument. Sizes beyond 32
    // bits stop at the largest signed 32-bit value.
    void Union(const PixelRect& other);

    bool operator==(const PixelRect&) const = default;
};

// A point or size in doubles.
struct DoublePoint {
    double x = 0.0;
    double y = 0.0;

    // Component-wise first minus second.
    static DoublePoint Difference(const DoublePoint& first, const DoublePoint& second);

    bool operator==(const DoublePoint&) const = default;
};

// Component-wise sum.
DoublePoint operator+(const DoublePoint& a, const DoublePoint& b);
// Component-wise product.
DoublePoint operator*(const DoublePoint& a, const DoublePoint& b);

// A rectangle in doubles: x, y, width, height; its right is x + width and its bottom y + height.
// Menu layouts use it both in pixels and in fractions of a frame.
struct DoubleRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    // x = left, y = top; width = right - left and height = bottom - top, each 0 when negative.
    static DoubleRect FromEdges(double left, double top, double right, double bottom);
    // The pixel rectangle in doubles, a negative width or height becoming 0.
    static DoubleRect FromPixelRect(const PixelRect& rect);
    // From the top-left and bottom-right corners; a negative width or height becomes 0.
    static DoubleRect FromCorners(const DoublePoint& topLeft, const DoublePoint& bottomRight);

    // (x + width * 0.5, y + height * 0.5).
    DoublePoint GetCentre() const;
    // (x + width, y + height).
    DoublePoint BottomRight() const;
    // Takes size.x as width and size.y as height, each 0 when negative.
    void SetSize(const DoublePoint& size);
    // As PixelRect::Union: the smallest rectangle holding both, a rectangle of no width or no
    // height being ignored.
    void Union(const DoubleRect& other);
    // Whether `obstacle` reaches into `area` for the menu layout: its left (top) lies before the
    // area's right (bottom) and its right (bottom) at or after the area's left (top). An obstacle
    // that only touches the area's left or top edge from outside counts; one that touches its right
    // or bottom edge does not. An all-zero obstacle meets only an area that starts at or before 0.
    static bool Intersects(const DoubleRect& obstacle, const DoubleRect& area);

    // The point as fractions of this rectangle: ((px - x) / width, (py - y) / height). Points
    // before the rectangle give negative fractions; a width or height of 0 gives an infinite or
    // NaN fraction (IEEE division, not guarded).
    DoublePoint NormalisePoint(const PixelPoint& point) const;
    // As NormalisePoint, each coordinate then 0 when negative or NaN.
    DoublePoint NormalisePointClamped(const PixelPoint& point) const;

    // Moves `rect` (keeping its size) so that it lies inside this rectangle: a left (top) before x
    // (y) is set to x (y) truncated toward zero; then a right (bottom) beyond this rectangle's
    // right (bottom) moves the left (top) to right - width (bottom - height), truncated. A rect
    // wider (higher) than this one thus ends on this one's right (bottom) edge, starting before it.
    // True when any of the four tests applied; `rect` is only written then.
    bool KeepInside(PixelRect& rect) const;

    bool operator==(const DoubleRect&) const = default;
};

// A rectangle in floats: x, y, width, height.
struct FloatRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // Sets x = left, y = top, width = right - left and height = bottom - top, each 0 when
    // negative; returns this rectangle.
    FloatRect& Assign(float left, float top, float right, float bottom);
    // A new rectangle made through Assign.
    static FloatRect FromEdges(float left, float top, float right, float bottom);

    bool operator==(const FloatRect&) const = default;
};
