// The grab handles of an object's frame and what lies under a mouse point: the handle codes shared by
// every frame, the frame hit test with its tolerances (one screen pixel in x and y, in layout units),
// the cursor codes turned by the rotation, and the hit test of a path's control points and outline.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

enum HandleCode : int32_t {
    kNoHandle = 0,
    kInsideFrame = 1,
    kOnFrameEdge = 2,
    kTopLeftHandle = 10,
    kTopHandle = 11,
    kTopRightHandle = 12,
    kRightHandle = 13,
    kBottomRightHandle = 14,
    kBottomHandle = 15,
    kBottomLeftHandle = 16,
    kLeftHandle = 17,
    kRotationZone = 20, // 20 to 27: the rotation zone of handle code - 10
};

bool IsTopHandle(int32_t code);
bool IsRightHandle(int32_t code);
bool IsBottomHandle(int32_t code);
bool IsLeftHandle(int32_t code);
bool AffectsWidth(int32_t code);
bool AffectsHeight(int32_t code);
// 0 width only, 1 height only, 2 both.
int32_t HandleAxes(int32_t code);
int32_t MirrorHandleX(int32_t code);
int32_t MirrorHandleY(int32_t code);
// Flag 2 mirrors in x, flag 4 in y.
int32_t MirrorHandle(int32_t code, uint32_t flags);

struct HandleFrame {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};
// The handle code under p of a frame turned by degrees about the centre.
int32_t HitTestFrame(Point2 p, const HandleFrame& frame, double degrees, Point2 centre, double aspect,
                     Point2 tolerance);
// The position of a handle code on the frame; (x0, y0) for codes without one.
Point2 HandlePosition(const HandleFrame& frame, int32_t code);
// Cursor of a handle code at a rotation: the single-object form, or the form of a selection's frame.
int32_t CursorForHandle(int32_t code, double degrees, bool selection);

// The point an object turns about: without its own position a chained line turns about its chain's
// position, another line not along a spline about its origin, anything else about its centre.
Point2 GetRotationCentre(LayoutRecord& layout, GenericRenderObject& object, bool ownPosition);

// Flat-interface calls: points and tolerances are two doubles.
int32_t HitTestObjectHandles(LayoutRecord* layout, uint32_t id, const double* point, int32_t* cursor,
                             const double* tolerance);
int32_t GetHandleCursor(LayoutRecord* layout, uint32_t id, int32_t code);
// 0 nothing, 1 a control point, 2 its outgoing handle end, 3 its incoming one, 4 the outline (index is
// the curve from 1, t its parameter), 5 inside the outline.
int32_t HitTestControlPoints(LayoutRecord* layout, uint32_t id, const double* point, int32_t* index,
                             const double* tolerance, double* t);
// The same for an object that need not be in the layout's map (a converted copy).
int32_t HitTestObjectControlPoints(LayoutRecord& layout, GenericRenderObject& object, Point2 point,
                                   Point2 tolerance, int32_t* index, double* t);
// The outline test of a path object at a point relative to its cursor (unturned): 4 with the curve
// (1-based) and t when the curve hit of its path finds it within 4.2, 5 inside the path's area, else 0.
int32_t HitTestPathOutline(LayoutRecord& layout, GenericRenderObject& object, Point2 local, Point2 tolerance,
                           uint32_t& curve, double* t);
// The layout position of a handle of the object's frame, turned with the object; false for an unknown
// id or a null output.
uint8_t GetHandleRect(LayoutRecord* layout, uint32_t id, int32_t code, double* point);

// Whether a point lies on a spline text: within its ascent of the traced path on the upper side or
// (unless upperOnly) within its descent on the lower side.
bool HitTestSplineBand(LayoutRecord& layout, TE_RECORD& line, Point2 point, bool upperOnly);
// Whether the point hits the object itself: a path's points or outline, a converted copy of another
// graphic, the cells of a spline text's characters, or the cell of a line's character under the point.
bool HitTestObjectShape(LayoutRecord& layout, GenericRenderObject& object, Point2 point, Point2 tolerance);

// What the object walk reports of an object: 0 a precise hit, 1 inside its handle frame only, 3 inside
// its drawn bounds only; 4 for no report.
enum ObjectPointReport : int32_t {
    kPreciseHit = 0,
    kInHandleFrame = 1,
    kInDrawnBounds = 3,
    kNotReported = 4
};
int32_t HitTestObject(LayoutRecord& layout, GenericRenderObject& object, Point2 point, Point2 tolerance);
using ObjectPointCallback = void (*)(int32_t report, int32_t baseId, void* user);
using ObjectPointFilter = uint8_t (*)(int32_t id, void* user);
// Tests every object the filter accepts (all with no filter), top layer, last group and last member
// first, and reports each hit; never stops early. False only for a null layout, point, callback or
// tolerance.
uint8_t ForEachObjectPoint(LayoutRecord* layout, const double* point, ObjectPointCallback callback,
                           ObjectPointFilter filter, void* user, const double* tolerance);

} // namespace restrel
