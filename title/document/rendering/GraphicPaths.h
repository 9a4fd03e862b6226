// Paths of graphic objects and of text set on a spline, built from their control points (cubic anchors
// with two handle offsets each) with a scale, the pixel aspect, skews and a vertical flip; the graphic's
// box normalised to its path; and the point geometry of editing (moving, scaling, mirroring, turning).
#pragma once

#include <array>

#include "title/document/model/Objects.h"
#include "title/document/rendering/Paths.h"

namespace restrel {

struct LayoutRecord;

// Degrees to radians as the document converts them.
inline constexpr double kDegreesToRadians = 0.01745328888888889;
inline constexpr double kRadiansToDegrees = 57.29579143313326;
// A quarter turn in radians, from the same 3.141592.
inline constexpr double kQuarterTurn = 1.570796;

struct ControlPathFrame {
    bool open = false;
    bool flip = false;
    double height = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double aspect = 1.0;
    double skewX = 0.0, skewY = 0.0; // degrees
};

// MoveTo the first mapped point and a CurveTo to each next one; closed, a last curve back to the first
// and a close. Nothing for fewer than two points.
void BuildControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                           const ControlPathFrame& frame);
void OutlineControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                             const ControlPathFrame& frame);
void TraceControlPointPath(LineTrace::Pathv& path, const ControlPoints& points,
                           const ControlPathFrame& frame);
// The object's own control points, height and open flag: stroked into an outline, or only flattened
// (with skews in degrees).
void OutlineObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                       double scaleY, double aspect);
void TraceObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                     double scaleY, double aspect, double skewX, double skewY);
// The object's path at scale s: stroked with the object's line parameters when it carries them (line
// width and miter limit scaled by s), otherwise only traced.
void BuildObjectPath(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scale,
                     double aspect);
// The same with a scale of its own each way and the line width and miter limit as stored.
void BuildObjectPathXY(LineTrace::Pathv& path, GenericRenderObject& object, bool flip, double scaleX,
                       double scaleY, double aspect);
// (min x, min y, max x', max y) of the outline (objects with line parameters) or the flattened list,
// with max x' = min x + (max x - min x) / divisor; zeros for an empty list.
std::array<double, 4> GetPathBounds(const LineTrace::Pathv& path, GenericRenderObject& object,
                                    double divisor);
// Rebuilds a graphic's path after a change of its points or line parameters, moving its origin to the
// path's box and setting its size (at least 0.0002 each way).
void RebuildGraphicPath(GenericRenderObject& object, double aspect);

// The extent of the control points with both handle ends, each side at least 0.0001; when its corner
// lies off the origin by more than 0.0001, the position moves by it (x times the aspect). The size
// ((max x - min x) times the aspect, max y - min y), each at least 0.0002; an empty list changes
// nothing and gives (0, 0).
Point2 GetControlPointBox(GenericRenderObject& object, Point2& position, double aspect);
// The box (x0, y0, x1, y1) that position and size give.
std::array<double, 4> GetControlPointBounds(GenericRenderObject& object, Point2 position, double aspect);

void ScaleControlPoints(GenericRenderObject& object, double sx, double sy);
void MoveControlPoints(GenericRenderObject& object, double dx, double dy);
void RotateControlPoints(ControlPoints& points, Point2 size, double degrees);
void MirrorGraphicObject(GenericRenderObject& object, bool mirrorX, bool mirrorY, double aspect);
// Turns the control points about the middle of the object's box by an angle in degrees and rebuilds
// its path (a text object on them is marked for measuring).
void RotateGraphicObject(GenericRenderObject& object, double degrees, double aspect);

Point2 OffsetPoint(Point2 p, double dx, double dy);
// Turns p about centre by an angle in radians, x measured in units of the aspect; nothing for turns
// within 1e-6.
void RotatePointAbout(Point2& p, Point2 centre, double radians, double aspect);
// A point turned by the object's rotation about its centre (its cursor plus half its size, x in units
// of the aspect): into the object's own frame; UnrotateByObject turns it back into the layout.
void RotateByObject(const GenericRenderObject& object, Point2& p, double aspect);
void UnrotateByObject(const GenericRenderObject& object, Point2& p, double aspect);
// (width / 2) x (dir.y, -dir.x) / |dir|.
Point2 SideOffset(Point2 direction, double width);
// The point at a length along the path's flattened list moved back by the side offset of the width,
// and the angle there (radians, less a quarter turn); false when the length is not on the path.
bool PointAtLength(const LineTrace::Pathv& path, double length, double width, Point2& point, double* angle);
// The middle of character `index` of a text line on a spline (its offset along the baseline plus half
// its advance) on the line's own control points traced at scale 1 with the layout's aspect; 1 when on
// the path.
uint8_t GetCharacterPlacementOnSpline(LayoutRecord& layout, TE_RECORD& line, uint32_t index, Point2& point,
                                      double& angle);

} // namespace restrel
