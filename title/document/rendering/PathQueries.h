// Questions the editing tools ask of a path: the length of a subpath list, whether a point is inside,
// the nearest point and the side of the path a point lies on, which cubic a point hits and at which
// parameter, where a cubic lies at a parameter, and how a cubic bends to pass through a dragged point.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "title/document/rendering/Paths.h"

namespace restrel::LineTrace {

using Cubic = std::array<Point, 4>;

// Sum of the segments between consecutive points of every record (closing segments not counted).
double ListLength(const std::vector<double>& list);

enum Inside : int32_t { kInside = 0, kOutside = 1, kOnBoundary = 2 };
// Crossings of the ray towards +x; with evenOdd set an odd number of crossings is inside, else any
// non-zero winding sum.
int32_t InsideTest(Point p, const std::vector<double>& list, bool evenOdd);

struct NearestOnPath {
    Point point;
    double distance = 1000.0; // in scaled units
    double slope = 100000.0;  // dy / dx of the nearest segment; 100000 for a vertical one
};
// Over the flattened list, x scaled by sx and y by sy; only segments nearer than 1000 scaled units count.
NearestOnPath NearestPoint(const Pathv& path, Point q, double sx, double sy);

enum PathSide : int32_t { kRightSide = 0, kLeftSide = 1, kOnPath = 2 };
// At a corner the outer side of the turn: a left turn answers right, a right turn left.
int32_t SideOfPath(const std::vector<double>& list, Point q);

struct CurveHit {
    bool hit = false;
    uint32_t curve = 1;
    double t = 0.0;
    double distance = 0.0;
};
CurveHit HitTestPathCurve(const Pathv& path, Point q, double limit, double sx, double sy);
// The parameter of the cubic at q by Newton steps along x (or y); false when none is found.
bool SearchCurveParameter(const Cubic& c, Point q, double tolerance, bool alongX, double& t);

// The cubics of the path in order, made absolute; each with the offset of its three coordinates.
struct PathCubic {
    Cubic points;
    size_t coordinate = 0;
    Point base; // what the stored coordinates are relative to
};
std::vector<PathCubic> PathCubics(const Pathv& path);
Point EvaluateCubic(const Cubic& c, double t);
// Cubic n (from 1) at t; (0, 0) when the path has no such cubic.
Point CurvePoint(const Pathv& path, uint32_t n, double t);
// Replaces the inner points of cubic n so that it passes through the target at t (0 < t < 1), and
// answers them; false (nothing changed) for another t or no such cubic.
bool DragCurve(Pathv& path, uint32_t n, double t, Point target, Point& p1, Point& p2);

} // namespace restrel::LineTrace
