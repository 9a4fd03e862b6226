// The geometry a character outline becomes before it is cached and rasterised: points, closed
// contours, shapes (an outline with its holes and its triangles) and the shape set of one character,
// with the clean-up, orientation, grouping and edge-angle operations on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace glyphs {

// Coordinates are in the units of the caller's outline block; nothing here scales or moves points.
struct OutlinePoint {
    double x = 0.0;
    double y = 0.0; // "lowest" means the smallest y
    double z = 0.0; // handed to the tessellator; after UpdateEdgeAngles the direction of the edge
                    // arriving at this point, radians in [0, 2π)
};

// A closed contour: the last point connects back to the first. Points are list nodes, so appending
// never moves a stored point (the tessellator keeps their addresses) and points move between contours
// by splicing.
class CContour {
public:
    CContour() = default;
    CContour(const CContour&) = default;
    CContour& operator=(const CContour&) = default;
    CContour(CContour&&) noexcept = default;
    CContour& operator=(CContour&&) noexcept = default;
    virtual ~CContour() = default;

    void AppendPoint(double x, double y, double z);
    // Reverses the point order and toggles `orientation`.
    virtual void Reverse();
    // 1 when the contour runs clockwise with y pointing up (also for a degenerate one whose sign is
    // not a number), 0 otherwise; an empty contour keeps its value.
    void UpdateOrientation();
    // Removes each point equal in x, y and z to the point kept before it (the last is not compared
    // with the first).
    void RemoveRepeatedPoints();
    // Removes the first point when it equals the last in x and y.
    void RemoveClosingPoint();
    // Cuts the loops that crossing edges make, the smaller side of each crossing going.
    void RemoveSelfIntersections();
    // Removes the points that lie closer than the tolerance to a chord; the first and the last
    // point stay. Nothing for a tolerance of 0.
    void Simplify(double tolerance);
    bool IsTiny() const;
    // Crossing-number test of the point against the closed contour.
    bool ContainsPoint(double x, double y) const;
    // Writes the direction of each arriving edge into z; contours of fewer than 3 points keep theirs.
    void UpdateEdgeAngles();

    uint32_t Count() const { return uint32_t(points.size()); }

    std::list<OutlinePoint> points;
    uint8_t orientation = 0; // meaningless before the first UpdateOrientation

private:
    // Removes the loop of a crossing found between q and p (end: past the last point).
    void CutLoop(size_t q, size_t p, bool pIsEnd);
};

// The contours of one conversion; positions in the list are the contour indices of GroupByNesting.
using ContourList = std::list<CContour>;

void AppendContour(ContourList& list);
// Empties every tiny contour; the emptied contours stay in the list.
void ClearTinyContours(ContourList& list);
// 0 apart, 1 a inside b, 2 b inside a, 3 a overlaps b.
int32_t Relation(const CContour& a, const CContour& b);

// An outer contour with its holes and their triangle covering. Vertex indices number the outline's
// points, then each hole's in hole order, then the extra vertices in the order they were made.
struct CShape {
    CContour extraVertices; // crossing points the triangle run made
    CContour outline;
    std::list<CContour> holes;
    std::vector<int32_t> triangles; // three vertex indices a triangle
};

// The shapes of one character, owned by the set.
class CShapeSet {
public:
    void ClearShapes() { shapes.clear(); }
    // How nested contours fill: by depth alone (even depths outline, odd depths holes), or as a font
    // fills them, by winding, where contours may overlap (strokes of a glyph drawn apart and crossing).
    enum class Fill { kByDepth, kByWinding };
    // Replaces the set by shapes built from the nesting of the contours. By winding, when every
    // outermost contour runs one way: a contour running that way is an outline of its own (painting
    // overlapping outlines unites them), one running the other way a hole of the innermost such outline
    // holding it, else an outline of its own; when the outermost contours disagree the nesting is read
    // by depth. Moves the points out of the listed contours; empty outlines
    // are dropped.
    void GroupByNesting(ContourList& list, Fill fill = Fill::kByDepth);
    // Replaces the set by shapes built from the orientation bytes: every contour of orientation 0 an
    // outline, every contour of orientation 1 a hole of the first shape. Copies the points.
    void GroupByOrientation(const ContourList& list);
    // Edge angles of every outline and hole (not of the extra vertices).
    void UpdateAllEdgeAngles();

    std::list<CShape> shapes;
};

// Empties every contour that holds a point a tessellator cannot take: a coordinate that is not finite
// or lies beyond kCoordinateLimit. Answers whether one was emptied.
inline constexpr double kCoordinateLimit = 16777216.0; // 2^24
bool IsSafeCoordinate(double value);
bool ClearUnsafeContours(ContourList& list);
bool IsSafeContour(const CContour& contour);

} // namespace glyphs
