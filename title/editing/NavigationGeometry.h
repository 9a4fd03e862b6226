// Points, corners and boxes of the editor's geometry: the point arithmetic, the correction that keeps a
// point-sized or line-thin box visible and grabbable, box intersection and union, and the pixel boxes
// of the safe title and safe action areas for the part of a layout that is in view.
#pragma once

#include <array>
#include <cstddef>

#include "title/document/Restrel.h"
#include "title/framework/document/LayoutTypes.h"

namespace Lumaret::Implementation {

// Two doubles, x then y, in layout units (y grows downwards).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The corners of a possibly rotated box: top-left, top-right, bottom-right, bottom-left of the
// unrotated box (the order of the handles 10, 12, 14, 16).
using Corners = std::array<Point, 4>;

// A box is thin when its width or its height is below this.
inline constexpr double kThinLimit = 1e-6;

Point PointAdd(const Point& a, const Point& b);
Point PointSubtract(const Point& a, const Point& b);
Point PointScale(double factor, const Point& a);
// a scaled to the length; (length, 0) when a is shorter than 1e-6.
Point PointWithLength(const Point& a, double length);
Point PointPerpendicular(const Point& a);
// The left and top edges belong to the box (within 1e-6), the right and bottom edges do not.
bool BoundsContainPoint(const Lumaret::Box& box, const Point& p);

bool IsThinBox(const Lumaret::Box& box);
void ScalePoints(Point* first, Point* last, double factorX, double factorY);
// Gives a point-sized box an 8 by 8 square and a line-thin one a band 5 wide, measured in the units the
// factors convert to; any other box is left exactly as it is.
void NormalizeCorners(Corners* corners, double factorX, double factorY);
Lumaret::Box BoundsOfPoints(const Point* first, const Point* last);
Lumaret::Box IntersectBoxes(const Lumaret::Box& a, const Lumaret::Box& b);
Lumaret::Box UniteBoxes(const Lumaret::Box& a, const Lumaret::Box& b);
double AreaRatio(const Lumaret::Box& a, const Lumaret::Box& b);
// The marquee test of an object's box: at least 15 percent of it inside the rectangle, or, for a thin
// box (a point or a line), either end inside.
bool MarqueeTakesIn(const Lumaret::Box& box, const Lumaret::Box& rectangle);
// Keeps the view centre within the content; the lower bounds (half a frame in) win.
void ClampViewCentre(double width, double height, const Lumaret::Box& content, Point* centre);
// The safe area's left, top, right, bottom fractions as a pixel box for the frame in view.
Lumaret::Box MakeSafeBox(const double* area, const Point& centre, int32_t width, int32_t height,
                         const Lumaret::Box& content);
// MakeSafeBox with the layout's frame and content box; the empty box without a layout.
Lumaret::Box LayoutSafeBox(const double* area, LDLayout layout, const Point& centre);
// Four (x, y) pairs as the document library writes them, in corner order.
Corners CornersFromValues(const double* values);
// 1 / aspect, the factor that takes layout x to aspect-free units; 1 for an aspect that cannot divide
// (0 or not a number), so that no corner turns into infinity or not a number.
double AspectFreeFactor(double aspect);
// The layout's content extent rounded outward to whole pixels.
Lumaret::Box ContentBoxOf(LDLayout layout);

} // namespace Lumaret::Implementation
