// The box arithmetic of the element geometry: corner boxes (left, top, right, bottom), size boxes
// (x, y, w, h) and quads, their emptiness, growth, union, intersection and subtraction, turning boxes
// about a pivot, the choice of a text object's cached box by bound flags, and the clearing of the parts
// of a pixel layer that a redraw touches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "title/document/model/Objects.h"
#include "title/document/model/Resources.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

// A corner box is the object records' Bounds: empty when right − left or bottom − top is below 1e-6.
struct SizeBox {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    bool operator==(const SizeBox&) const = default;
};

// Top-left, top-right, bottom-right, bottom-left of the unrotated box.
using Quad = std::array<Point2, 4>;

inline constexpr double kBoxEpsilon = 1e-6;
// The bound flags of an object's box as it is drawn: its effects, a line alone.
inline constexpr uint32_t kDrawingBounds = 0x82;

bool IsEmptyBox(const Bounds& box);
bool IsEmptySizeBox(const SizeBox& box);
void ClearBox(Bounds& box);
bool BoxesEqual(const Bounds& a, const Bounds& b);
SizeBox SizeBoxFromCorners(const Bounds& box);
// Outward to whole pixels; an empty box stays as it is.
SizeBox SnapBoxToPixels(const SizeBox& box);
// Subtracts l and t from the top-left corner and adds r and b to the bottom-right one; an empty box
// does not grow. GrowBoxBy grows it whatever it holds.
void GrowBox(Bounds& box, double l, double t, double r, double b);
void GrowBoxBy(Bounds& box, double l, double t, double r, double b);
// Grows by ⌈x⌉ on either side and 1 above and below: the reach of one pixel of a glyph's edge.
void GrowBoxForPixel(Bounds& box, double x);
// Bounding box of both; an empty side contributes nothing (UnionBoxesPlain takes both as they are).
Bounds UnionBoxes(const Bounds& a, const Bounds& b);
Bounds UnionBoxesPlain(const Bounds& a, const Bounds& b);
// The overlap; zeros when either is empty, and an axis without overlap becomes 0, 0.
Bounds IntersectBoxes(const Bounds& a, const Bounds& b);
// True when neither box is empty and their overlap is not.
bool BoxesMeet(const Bounds& a, const Bounds& b);
// The overlap of two size boxes; zero when narrower or lower than 1e-6 or when either is empty.
SizeBox IntersectSizeBoxes(const SizeBox& a, const SizeBox& b);
bool SizeBoxesOverlap(const SizeBox& a, const SizeBox& b);
// The four parts of a outside b: the band above b, the band below b, and within b's rows the parts
// left and right of b, each clipped to a and zeroed when empty. False (four empty boxes) when the two
// do not overlap.
bool SubtractSizeBox(const SizeBox& a, const SizeBox& b, std::array<SizeBox, 4>& parts);
Quad BoxToQuad(const Bounds& box);
// Relies on the quad's point order: left from points 1 and 4, top from 1 and 2, right from 2 and 3,
// bottom from 4 and 3.
Bounds QuadToBox(const Quad& quad);
// The bounding box of the box's quad turned about the centre by −degrees, x in units of the aspect;
// unchanged for turns within 1e-6.
void RotatedBoxBounds(Point2 centre, double degrees, double aspect, Bounds& box);
void RotatePoints(std::vector<Point2>& points, Point2 centre, double radians, double aspect);
// Widens the span [a, b] (each truncated to an integer first) to the enclosing multiples of the grid:
// a down to the nearest multiple at or below it, b up to the nearest at or above it.
void SnapSpanToGrid(double& a, double& b, double grid);

// Turns the box's origin corner (left, top) about the pivot by an angle in radians and keeps the extent.
// The vertical form exchanges the extents for a column of text: the width becomes aspect × the height
// and the height the width / aspect.
void TurnFrameOrigin(Bounds& box, Point2 pivot, double radians, double aspect);
void TurnVerticalFrameOrigin(Bounds& box, Point2 pivot, double radians, double aspect);

// Margins on the four sides of a box.
struct BoxMargins {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};
// Widens the margins to what one fragment asks around a glyph of size `size` drawn at `objectAngle`
// degrees: a switched-off fragment asks nothing; its spread and distance are pixels when the style's
// values are absolute (a position dominance set), else relative to the size (1/640 and 1/320 of it);
// the distance reaches along the fragment's angle less the object's.
void ShadowMargins(const Fragment& fragment, const StyleRecord& style, double size, double objectAngle,
                   BoxMargins& margins);

// The text object is a line on a spline; for one, how far along its spline the text starts (the
// layout's aspect times the first of its two values for vertical text, else the second), 0 for any
// other.
bool IsSplineText(const TE_RECORD* line);
double SplineStartOffset(const LayoutRecord& layout, const TE_RECORD* line);

// The quad of an object's unturned box for the flags, turned by the object's rotation about the point
// its bounds turn about.
Quad GetObjectQuad(LayoutRecord& layout, GenericRenderObject& object, uint32_t flags);
// The box of a text object in the frame of a point's turn: its quad turned back about the point by the
// line's angle (none for spline text, a quarter less for a column).
Bounds GetTextObjectBox(LayoutRecord& layout, TE_RECORD& line, Point2 point, uint32_t flags);

// The layout rolls or crawls (effect 1 or 2); one that is not still and paints its whole pages, not
// only a range.
bool IsRollOrCrawl(const LayoutRecord& layout);
bool RollOrCrawlWithoutRange(const LayoutRecord& layout);
// The drawing order of objects: by group reference, ascending.
bool ByGroup(const GenericRenderObject* a, const GenericRenderObject* b);
// Points by y, ascending.
bool ByY(const Point2& a, const Point2& b);
// A value with the key it belongs to; sorted by the value, equal values by the key, both ascending.
struct KeyedValue {
    uint32_t key = 0;
    double value = 0.0;
};
bool ByValueThenKey(const KeyedValue& a, const KeyedValue& b);
// The width that characters i … j − 1 take on a line whose extents (start, end) are given: from the
// start of extent i to the end of extent j − 1; 0 when i ≥ j.
double RangeWidth(const std::vector<std::pair<double, double>>& extents, size_t i, size_t j);
// Two character runs (or a character and a run) carry the same text description and style.
template <class Record, class Run> bool SameRunKeys(const Record& record, const Run& run) {
    return record.textDescription == run.textDescription && record.style == run.style;
}
// Notes a change of the object (its id and its key) in the layout's change sets, inside a change
// scope of its own: listeners hear of it when the outermost scope closes.
void MarkObjectChanged(LayoutRecord& layout, const GenericRenderObject& object);

// The cached box of a text object (0 face, 1 effects, 2 effects + tabs, 3 face + tabs, 4 extended
// face) whose validity answers a set of bound flags: flags & 0x20A of 2, 8, 10 and 0x208 pick boxes 1,
// 3, 2 and 4, anything else box 0.
uint32_t CachedBoxForFlags(uint32_t boundFlags);

// False when the object box lies wholly outside the visible box (strict comparisons), when the
// object's primitive is 0 or its size is 0 either way.
bool IsDrawableBox(uint32_t primitive, Point2 size, const Bounds& visible, const Bounds& object);
// Kinds 0, 13 and 14 draw nothing.
bool IsDrawablePrimitive(uint32_t kind);

// Layer clearing through Ulvane. Each row routine gets (row address, width in pixels), top row first;
// rows are reached through the access's stride.
using LayerRowRoutine = int32_t (*)(uint32_t* row, int32_t count);
void ForEachLayerRow(const LayerAccess& access, LayerRowRoutine routine, bool notify);
void ClearLayerRows(PLLayer layer, LayerRowRoutine routine, bool notify);
// Sets every pixel of the layer (or of a clipped layer's clip) to 0 with Ulvane's clear routine.
void ClearLayerPixels(PLLayer layer, bool notify);
// Clears the box, snapped outward to whole pixels and moved by −origin, through a clipped layer, and
// notifies the layer's observers. Nothing for an empty box.
void ClearLayerBox(PLLayer layer, const SizeBox& box, Point2 origin);
// Clears what of a lies outside b; the whole layer when the two do not overlap.
void ClearLayerOutside(PLLayer layer, const Bounds& a, const Bounds& b, Point2 origin);
// Clears each corner box moved by −origin (position and size truncated to integers).
void ClearLayerBoxes(PLLayer layer, const std::vector<Bounds>& boxes, Point2 origin);

} // namespace restrel
