// The vector path of the title document: drawing operations with their coordinates, the polyline that
// flattening makes of them and the closed outline that stroking makes of the polyline. Both lists are
// runs of subpath records [n, closed, x0, y0, x1, y1, ...], n counting every double of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace restrel::LineTrace {

struct Point {
    double x = 0.0, y = 0.0;
    bool operator==(const Point&) const = default;
};

// (a, b, c, d, tx, ty) maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
using Matrix = std::array<double, 6>;
inline constexpr Matrix kIdentity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

enum PathOperation : int32_t {
    kMoveTo = 1,
    kRelativeMoveTo = 2,
    kLineTo = 3,
    kRelativeLineTo = 4,
    kCurveTo = 5,
    kRelativeCurveTo = 6,
    kArc = 7,
    kArcAlias = 8,
    kTangentArc = 9,
    kClosePath = 10,
};

enum EndCap : int32_t { kButtCap = 0, kRoundCap = 1, kSquareCap = 2 };
enum LineJoin : int32_t { kMiterJoin = 0, kRoundJoin = 1, kBevelJoin = 2 };

// Calls visit(offset, n) for each subpath record of a list, in order, while the record's length is at
// least its header and fits the list.
template <typename Visit> void ForEachRecord(const std::vector<double>& list, Visit&& visit) {
    size_t at = 0;
    while (at + 2 <= list.size()) {
        const double length = list[at];
        if (!(length >= 2.0) || length > double(list.size() - at)) return;
        const size_t n = size_t(length);
        visit(at, n);
        at += n;
    }
}

// The chords that approximate an arc of sweep s and radius r: n chords of length L, the first turned by
// phi0 from the tangent and each next one by delta. n is 0 when no chords could be solved.
struct ChordSteps {
    uint32_t n = 0;
    double length = 0.0;
    double delta = 0.0;
    double phi0 = 0.0;
};
ChordSteps SolveChordSteps(double radius, double sweep, double sagittaTolerance, double endTolerance);

// Appends the arc about centre from angle a0 to a1 (always towards increasing angle) to a point list.
void AppendArc(std::vector<double>& points, Point centre, double radius, double a0, double a1, bool withStart,
               bool longArcAsChord);

// (min x, min y, max x, max y) over every point of a subpath list; zeros for a list without points.
std::array<double, 4> ListBounds(const std::vector<double>& list);

// The point at a length along the records of a flattened list, one after another, and the path's unit
// left normal there (the tangent turned a quarter towards increasing angle); at a vertex between two
// segments the normal halves their turn. False when the length is not on the path.
bool PointAtLength(const std::vector<double>& list, double length, Point& point, Point& normal);

class Pathv {
public:
    Pathv();
    Pathv(const Pathv&) = default;
    Pathv& operator=(const Pathv&) = default;
    virtual ~Pathv();

    void MoveTo(Point p);
    void CurveTo(Point p1, Point p2, Point p3);
    void ClosePath();
    void SetLineWidth(double width);
    void SetEndCap(int32_t cap);
    void SetLineJoin(int32_t join);
    // Stores max(limit, 1.0): the miter limit is a distance, never below 1.
    void SetMiterLimit(double limit);
    // Takes a subpath list as the flattened list; flattening is then skipped. An empty list changes nothing.
    void SetFlattened(const std::vector<double>& list);
    // Splits the k-th cubic (1-based, absolute or relative) at t into two absolute cubics.
    void SplitCurve(uint32_t k, double t);

    void Flatten(const Matrix* matrix = nullptr);
    void Stroke();
    void FlattenAndStroke(const Matrix* matrix = nullptr);
    // Strokes, then takes the outline as the flattened list, so a later stroke strokes the outline.
    void StrokeToPath(const Matrix* matrix = nullptr);
    void FlattenOnly(const Matrix* matrix = nullptr);
    // The one-sided offset curves (half the line width to side A) over a length window of every record.
    void OffsetWindow(double start, double end);
    // (min x, min y, max x, max y) of every outline point; zeros when the outline holds 4 doubles or fewer.
    std::array<double, 4> GetOutlineBounds() const;

    std::vector<int32_t> operations;
    std::vector<double> coordinates;
    std::vector<double> flattened;
    Matrix lastMatrix = kIdentity;
    Matrix identity = kIdentity;
    uint8_t pathChanged = 1;
    std::vector<double> outline;
    uint8_t flattenedChanged = 1;
    uint8_t flattenedGiven = 0;
    double lineWidth = 2.0;
    int32_t endCap = kRoundCap;
    int32_t lineJoin = kRoundJoin;
    double miterLimit = 10.0;
    uint8_t fillRule = 0;
};

// A band along a path: the path's flattened list offset by offsetWidth / 2 over [start, end], stroked with
// butt ends at bandWidth. Returns the outline and its bounds.
struct OffsetBand {
    std::vector<double> outline;
    std::array<double, 4> bounds{};
};
OffsetBand BuildOffsetBand(const Pathv& source, double offsetWidth, double bandWidth, double start,
                           double end);

} // namespace restrel::LineTrace
