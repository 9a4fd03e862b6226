// The control points of path objects (graphics of the path kinds and text set on a spline) as the path
// tools see them: in the layout frame, where a point is its stored position (x in units of the screen
// aspect, relative to the object's cursor) turned about the object's rotation centre. Every edit
// rebuilds the path and moves the object back so that the points not edited keep their place.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"
#include "title/document/model/LayoutQueries.h"

namespace restrel {

// The parts of a point: position, outgoing and incoming handle, and a segment (1 to count).
enum ControlPointPart : uint32_t {
    kPointPosition = 1,
    kForwardHandle = 2,
    kBackwardHandle = 3,
    kSegment = 4
};

// Parts 1 to 3 take an index below the count, part 4 a segment from 1 to the count.
bool CheckControlPointIndex(GenericRenderObject& object, uint32_t part, uint32_t index);

uint32_t CountPathControlPoints(LayoutRecord* layout, uint32_t id);
// Each output (two doubles) may be null; with all three null the answer is true.
bool GetControlPointInLayout(LayoutRecord* layout, uint32_t id, uint32_t index, double* point,
                             double* forward, double* backward);
// Part 4 is the point of segment n at t; a segment the path does not draw answers (-1, -1), placed and
// turned like a point of the object.
bool GetControlPointPart(LayoutRecord* layout, uint32_t id, uint32_t index, uint32_t part, double* out,
                         double t);
// Part 4 drags segment n through the point at t (nothing unless 0 < t < 1).
void SetControlPointPart(LayoutRecord* layout, uint32_t id, uint32_t part, uint32_t index,
                         const double* point, double t);
bool GetControlPointContinuity(LayoutRecord* layout, uint32_t id, uint32_t index, int32_t* continuity);
bool SetControlPointContinuity(LayoutRecord* layout, uint32_t id, uint32_t index, int32_t continuity);
// A point with no handles and continuity 2 before point n (n below the count), or at the end; appending
// answers the new index, 0 on failure.
bool InsertControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index, const double* point);
uint32_t AppendControlPoint(LayoutRecord* layout, uint32_t id, const double* point);
// Without points left, a spline line that holds characters becomes a free line at its origin; an empty
// line and any graphic are deleted.
bool DeleteControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index);
// Splits segment k at t, a new smooth point between its ends; refused for k 0, past the segments of the
// path, or an object of fewer than two points.
bool InsertControlPointAtParameter(LayoutRecord* layout, uint32_t id, uint32_t segment, double t);

// Inserts a point where the curve passes nearest: near either end of the segment (t below 0.1 or above
// 0.9) that end point is moved there instead. The index of the point inserted or moved comes back.
bool InsertControlPointOnCurve(LayoutRecord* layout, uint32_t id, const double* point, int32_t* index);

// The spline of a text line as the layout file holds it: kind 3 with points, else a free line.
bool SetSplineData(LayoutRecord* layout, uint32_t id, const SplineDataRecord& record);

} // namespace restrel
