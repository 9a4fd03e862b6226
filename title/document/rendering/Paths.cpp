// Building and flattening paths: cubics by halving to a flatness of one unit, arcs by equal chords
// whose directions are solved so that the chords span the arc exactly.
#include "title/document/rendering/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace restrel::LineTrace {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCurveTolerance = 1.0;
// AppendCubic splits once itself and then allows each half five more splits, 32 points a half,
// which gives its limit of 64.
constexpr int kCurveDepth = 5;
// The greatest gap allowed between an arc and one of its chords, in path units; SolveChordSteps
// doubles the number of chords until the gap fits.
constexpr double kArcSagitta = 0.02;
constexpr double kArcEnd = 0.01;
// Bad radii (a stored line width of 1e300) would double the chord count without end.
constexpr uint32_t kMostChords = 1u << 14;
constexpr int kMostSecantSteps = 64;

Point Mid(Point a, Point b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

double Squared(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// Distance of p from the line through a and b.
double LineDistance(Point p, Point a, Point b, double length) {
    return std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / length;
}

bool CubicIsFlat(Point p0, Point p1, Point p2, Point p3) {
    const double chord2 = Squared(p0, p3);
    const double chord = std::sqrt(chord2);
    double d1 = 0.0, d2 = 0.0;
    // Ends closer than 0.001 give no usable line direction. Both distances then stay zero, and the
    // comparisons of squared lengths below decide, so a loop that returns to its start is still
    // split.
    if (!(chord < 0.001)) {
        d1 = LineDistance(p1, p0, p3, chord);
        d2 = LineDistance(p2, p0, p3, chord);
    }
    // The squared lengths catch inner points that lie on the chord's line but beyond its ends. For
    // x values 0, 30, -20, 10 on one line both distances are 0, yet 400 - 100 exceeds 1 and the
    // cubic is split.
    return d1 < kCurveTolerance && d2 < kCurveTolerance && Squared(p0, p2) - chord2 <= kCurveTolerance &&
           Squared(p3, p1) - chord2 <= kCurveTolerance;
}

void AppendPoint(std::vector<double>& list, size_t header, Point p) {
    list.push_back(p.x);
    list.push_back(p.y);
    // The record's length counts its own two header numbers and every coordinate, and readers step
    // through the list by it. Code that appends points another way must add to it afterwards, as
    // the arcs in Flatten do.
    list[header] += 2.0;
}

// Appends only the end of each flat piece, since its start is the end of the piece before. The
// first half must go before the second to keep the points in path order. At depth 0 the piece is
// taken as flat whatever its shape.
void CubicHalf(std::vector<double>& list, size_t header, Point p0, Point p1, Point p2, Point p3, int depth) {
    if (depth == 0 || CubicIsFlat(p0, p1, p2, p3)) {
        AppendPoint(list, header, p3);
        return;
    }
    const Point p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
    const Point p012 = Mid(p01, p12), p123 = Mid(p12, p23), p0123 = Mid(p012, p123);
    CubicHalf(list, header, p0, p01, p012, p0123, depth - 1);
    CubicHalf(list, header, p0123, p123, p23, p3, depth - 1);
}

// Between 1 and 64 points, the start point never among them.
void AppendCubic(std::vector<double>& list, size_t header, Point p0, Point p1, Point p2, Point p3) {
    if (CubicIsFlat(p0, p1, p2, p3)) {
        AppendPoint(list, header, p3);
        return;
    }
    const Point p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
    const Point p012 = Mid(p01, p12), p123 = Mid(p12, p23), p0123 = Mid(p012, p123);
    CubicHalf(list, header, p0, p01, p012, p0123, kCurveDepth);
    CubicHalf(list, header, p0123, p123, p23, p3, kCurveDepth);
}

// Measures how far n equal chords, each turned by delta from the last, overshoot the straight span
// of the arc. phi0 places their directions evenly about the arc's middle direction, so the
// sideways parts cancel and only the cosines along the span need summing.
double ChordResidual(double sweep, uint32_t n, double length, double span, double delta, double& phi0) {
    phi0 = (sweep - double(n - 1) * delta) / 2.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) sum += std::cos(sweep / 2.0 - phi0 - double(i) * delta);
    return length * sum - span;
}

// The intersection of the lines through a0, a1 and b0, b1; false when they are parallel.
bool LineCrossing(Point a0, Point a1, Point b0, Point b1, Point& at) {
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const double cross = dax * dby - day * dbx;
    if (std::fabs(cross) <= 1e-12) return false;
    // The crossing as a fraction along a0 → a1; it may fall outside 0 to 1, because the lines are
    // taken as endless.
    const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / cross;
    at = {a0.x + t * dax, a0.y + t * day};
    return true;
}

// The signed distance of p from the line through a and b; 0 for a line shorter than 0.001.
double SignedDistance(Point p, Point a, Point b) {
    const double length = std::sqrt(Squared(a, b));
    if (length < 0.001) return 0.0;
    return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
}

// The line through a and b moved by r towards the side of p.
void MoveLineTowards(Point& a, Point& b, Point p, double r) {
    const double d = SignedDistance(p, a, b);
    const double length = std::sqrt(Squared(a, b));
    // A point on the line itself would count as on the right. AppendTangentArc rules that case out
    // first, along with lines too short to divide by their length.
    const double side = d > 0.0 ? r : -r;
    // The left normal of a → b, matching the sign of SignedDistance.
    const double nx = -(b.y - a.y) / length * side, ny = (b.x - a.x) / length * side;
    a = {a.x + nx, a.y + ny};
    b = {b.x + nx, b.y + ny};
}

Point Foot(Point c, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The foot of the perpendicular from c, not limited to the segment; a and b must differ.
    const double t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / (dx * dx + dy * dy);
    return {a.x + t * dx, a.y + t * dy};
}

void AppendTangentArc(std::vector<double>& points, Point p0, Point p1, Point p2, double r) {
    const Point m01 = Mid(p0, p1), m12 = Mid(p1, p2);
    // Points on one line, or a leg shorter than 0.001, leave no corner to round, and nothing is
    // appended.
    if (SignedDistance(m12, p0, p1) == 0.0 || SignedDistance(m01, p1, p2) == 0.0) return;
    Point a0 = p0, a1 = p1, b0 = p1, b1 = p2;
    // Each line is moved by r towards the middle of the other leg, so their crossing is at
    // distance r from both and serves as the centre. For (0, 0), (10, 0), (10, 10) and r = 2 it is
    // (8, 2), with feet (8, 0) and (10, 2).
    MoveLineTowards(a0, a1, m12, r);
    MoveLineTowards(b0, b1, m01, r);
    Point centre;
    if (!LineCrossing(a0, a1, b0, b1, centre)) return;
    const Point f0 = Foot(centre, p0, p1), f1 = Foot(centre, p1, p2);
    AppendArc(points, centre, r, std::atan2(f0.y - centre.y, f0.x - centre.x),
              std::atan2(f1.y - centre.y, f1.x - centre.x), true, false);
}

Point ReadPoint(const std::vector<double>& c, size_t at) {
    return {c[at], c[at + 1]};
}

// Flatten and SplitCurve step through the coordinates by these counts, and PathCubics keeps a
// matching switch of its own; a new operation needs its count in both. Closing and unknown codes
// take no coordinates.
size_t CoordinateCount(int32_t code) {
    switch (code) {
    case kMoveTo:
    case kRelativeMoveTo:
    case kLineTo:
    case kRelativeLineTo:
        return 2;
    case kCurveTo:
    case kRelativeCurveTo:
        return 6;
    case kArc:
    case kArcAlias:
    case kTangentArc:
        return 5;
    default:
        return 0;
    }
}

} // namespace

ChordSteps SolveChordSteps(double radius, double sweep, double sagittaTolerance, double endTolerance) {
    ChordSteps steps;
    const bool negative = sweep <= 0.0;
    // The work is done for a positive sweep; the sign is put back on delta and phi0 at the end.
    const double s = std::fabs(sweep);
    if (!std::isfinite(radius) || !std::isfinite(s)) return steps;
    uint32_t n = 2;
    double h = s / 4.0;
    // h is half the angle of one chord, and radius × (1 - cos h) its gap to the arc. For radius
    // 100, a quarter turn and a tolerance of 0.02, the gap falls from 7.6 to 0.0075 in five
    // halvings, giving 64 chords.
    while (radius * (1.0 - std::cos(h)) > sagittaTolerance && n < kMostChords) {
        h /= 2.0;
        n *= 2;
    }
    // Each chord is as long as its share of the arc, slightly more than a true chord. Placed with
    // their corners on the circle they would overshoot, so the turn between them has to be solved
    // for.
    const double length = radius * s / double(n);
    const double span = 2.0 * radius * std::sin(s / 2.0);
    double phi0 = 0.0;
    double previousDelta = 0.0;
    // With delta 0 all chords point the same way and reach as far as they can. If even that is
    // within tolerance of the span, the arc is nearly straight and delta stays 0.
    double previous = ChordResidual(s, n, length, span, previousDelta, phi0);
    double delta = previousDelta;
    if (std::fabs(previous) > endTolerance) {
        // The second guess lays the first chord along the tangent at the start and the last along
        // the tangent at the end, since phi0 becomes 0.
        delta = s / double(n - 1);
        double residual = ChordResidual(s, n, length, span, delta, phi0);
        // The secant steps stop on a small residual or on two equal ones; a bound keeps a residual that
        // never settles (not-a-number) from running on.
        for (int step = 0; !(std::fabs(residual) <= endTolerance); ++step) {
            // Equal residuals would make the next division zero. Giving up returns default steps,
            // so callers must check n before relying on the chords.
            if (residual == previous || step == kMostSecantSteps) return ChordSteps{};
            const double next = delta - (delta - previousDelta) * residual / (residual - previous);
            previousDelta = delta;
            previous = residual;
            delta = next;
            residual = ChordResidual(s, n, length, span, delta, phi0);
        }
    }
    steps.n = n;
    steps.length = length;
    steps.delta = negative ? -delta : delta;
    steps.phi0 = negative ? -phi0 : phi0;
    return steps;
}

void AppendArc(std::vector<double>& points, Point c, double r, double a0, double a1, bool withStart,
               bool longArcAsChord) {
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(r)) return;
    a0 = std::fmod(a0, kTwoPi);
    if (a0 < 0.0) a0 += kTwoPi;
    double s = std::fmod(a1 - a0, kTwoPi);
    if (s < 0.0) s += kTwoPi;
    // Adding a full turn to a tiny negative sweep can round to exactly a full turn, which is
    // brought back to 0 here. The sweep thus runs counter-clockwise in the range from 0 up to, but
    // not including, a full turn.
    if (s >= kTwoPi) s -= kTwoPi;
    // Equal angles append nothing, and neither does a0 = 0 with a1 a whole turn, as its remainder
    // is 0. Callers must allow for an unchanged list.
    if (s == 0.0) return;
    auto push = [&points](Point p) {
        points.push_back(p.x);
        points.push_back(p.y);
    };
    const Point end{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    // Within 0.02 radians of no turn or of a full turn the arc shrinks to its end point, and
    // without withStart nothing is appended.
    if (s < 0.02 || s > kTwoPi - 0.02) {
        if (withStart) push(end);
        return;
    }
    const ChordSteps steps = SolveChordSteps(r, s, kArcSagitta, kArcEnd);
    Point p{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    if (longArcAsChord && s > std::numbers::pi) {
        if (withStart) {
            push(p);
            push(end);
        }
        return;
    }
    if (withStart) {
        push(p);
        // Below two steps the loop further down appends nothing, so the arc becomes a straight
        // line between its ends.
        if (steps.n < 2) push(end);
    }
    const uint32_t first = withStart ? 1 : 0;
    for (uint32_t i = 0; i + first < steps.n; ++i) {
        // A quarter turn from the radius at a0 gives the tangent at the start; phi0 and the
        // repeated delta turn each chord from there. Every point builds on the one before, so the
        // chords must be walked in order.
        const double theta = a0 + std::numbers::pi / 2.0 + steps.phi0 + double(i) * steps.delta;
        p = {p.x + steps.length * std::cos(theta), p.y + steps.length * std::sin(theta)};
        push(p);
    }
}

// The lists start empty and grow as the path is built: every graphic object holds a path, and rooms
// reserved ahead would cost some 22 KB an object whatever its shape.
Pathv::Pathv() = default;

Pathv::~Pathv() = default;

void Pathv::MoveTo(Point p) {
    operations.push_back(kMoveTo);
    coordinates.insert(coordinates.end(), {p.x, p.y});
    // Every change to the operations or coordinates must set this flag, or Flatten returns early
    // with the earlier list.
    pathChanged = 1;
}

void Pathv::CurveTo(Point p1, Point p2, Point p3) {
    operations.push_back(kCurveTo);
    coordinates.insert(coordinates.end(), {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y});
    pathChanged = 1;
}

void Pathv::ClosePath() {
    operations.push_back(kClosePath);
    pathChanged = 1;
}

void Pathv::SetLineWidth(double width) {
    if (width == lineWidth) return;
    lineWidth = width;
    // Stroke settings leave the flattened points valid, so only flattenedChanged is raised and the
    // curves need not be flattened again.
    flattenedChanged = 1;
}

void Pathv::SetEndCap(int32_t cap) {
    if (cap == endCap) return;
    endCap = cap;
    flattenedChanged = 1;
}

void Pathv::SetLineJoin(int32_t join) {
    if (join == lineJoin) return;
    lineJoin = join;
    flattenedChanged = 1;
}

void Pathv::SetMiterLimit(double limit) {
    if (limit == miterLimit) return;
    // Limits of 1 or less, and a not-a-number, are stored as 1.
    miterLimit = limit > 1.0 ? limit : 1.0;
    flattenedChanged = 1;
}

void Pathv::SetFlattened(const std::vector<double>& list) {
    if (list.empty()) return;
    // From now on FlattenAndStroke, StrokeToPath and FlattenOnly take this list as it is and skip
    // Flatten, so operations and matrix no longer matter to them. An empty list is ignored and
    // does not set the flag.
    flattenedGiven = 1;
    flattened = list;
    flattenedChanged = 1;
}

// Curves are counted from 1 over absolute and relative cubics together. With k = 0, k beyond the
// last curve, or coordinates that run out first, the path stays as it is.
void Pathv::SplitCurve(uint32_t k, double t) {
    size_t at = 0;
    uint32_t curves = 0;
    Point current;
    for (size_t i = 0; i < operations.size(); ++i) {
        const int32_t code = operations[i];
        const size_t count = CoordinateCount(code);
        if (at + count > coordinates.size()) return;
        if (code == kCurveTo || code == kRelativeCurveTo) {
            if (++curves == k) {
                // An absolute cubic starts at the last point before its coordinates, a relative one at
                // the current point, to which its coordinates are added.
                const Point base = code == kRelativeCurveTo ? current : Point{};
                const Point start = code == kRelativeCurveTo ? current
                                    : at >= 2                ? ReadPoint(coordinates, at - 2)
                                                             : Point{};
                auto absolute = [&](size_t offset) {
                    const Point p = ReadPoint(coordinates, at + offset);
                    return Point{p.x + base.x, p.y + base.y};
                };
                const Point p1 = absolute(0), p2 = absolute(2), p3 = absolute(4);
                auto lerp = [t](Point a, Point b) {
                    return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                };
                // Interpolating three times yields the control points of both parts, which
                // together trace the same curve. For x values 0, 2, 4, 6 at t = 0.5 the stored 2,
                // 4, 6 become 1, 2, 3, 4, 5, 6, with the parts meeting at 3.
                const Point p01 = lerp(start, p1), p12 = lerp(p1, p2), p23 = lerp(p2, p3);
                const Point p012 = lerp(p01, p12), p123 = lerp(p12, p23), p0123 = lerp(p012, p123);
                const std::vector<double> twelve{p01.x,  p01.y,  p012.x, p012.y, p0123.x, p0123.y,
                                                 p123.x, p123.y, p23.x,  p23.y,  p3.x,    p3.y};
                coordinates.erase(coordinates.begin() + ptrdiff_t(at),
                                  coordinates.begin() + ptrdiff_t(at + 6));
                coordinates.insert(coordinates.begin() + ptrdiff_t(at), twelve.begin(), twelve.end());
                // The twelve numbers are absolute, so a relative cubic has to change its code as
                // well. Both parts still end where the curve ended, and later relative operations
                // keep their place.
                operations[i] = kCurveTo;
                operations.insert(operations.begin() + ptrdiff_t(i), kCurveTo);
                pathChanged = 1;
                return;
            }
        }
        if (count >= 2) {
            const Point last = ReadPoint(coordinates, at + count - 2);
            const bool relative =
                code == kRelativeMoveTo || code == kRelativeLineTo || code == kRelativeCurveTo;
            current = relative ? Point{current.x + last.x, current.y + last.y} : last;
        }
        at += count;
    }
}

void Pathv::Flatten(const Matrix* matrix) {
    if (operations.empty() || coordinates.empty()) {
        flattened.clear();
        flattenedChanged = 1;
        return;
    }
    const Matrix& m = matrix ? *matrix : identity;
    // Nothing is rebuilt while the path is unchanged and the matrix has the same bytes as last
    // time. A null matrix counts as the identity.
    if (!pathChanged && std::memcmp(m.data(), lastMatrix.data(), sizeof(Matrix)) == 0) return;
    flattened.clear();

    Point current;
    bool hasCurrent = false;
    bool hasRecord = false;
    size_t header = 0;
    size_t at = 0;
    auto open = [&] {
        // The header is kept as an index because the list may move in memory as it grows.
        header = flattened.size();
        flattened.insert(flattened.end(), {2.0, 0.0});
        hasRecord = true;
    };
    auto closed = [&] { return hasRecord && flattened[header + 1] != 0.0; };
    auto restartAfterClose = [&] {
        // A closed record takes no more points; drawing on after a close opens a new record that
        // starts at the current point.
        if (!hasRecord || closed()) {
            open();
            AppendPoint(flattened, header, current);
        }
    };
    auto lastAppended = [&] {
        return Point{flattened[flattened.size() - 2], flattened[flattened.size() - 1]};
    };
    for (const int32_t code : operations) {
        const size_t count = CoordinateCount(code);
        if (at + count > coordinates.size()) break; // the coordinates ran out: the rest is not drawn
        const size_t from = at;
        at += count;
        switch (code) {
        case kMoveTo:
        case kRelativeMoveTo: {
            const Point p = ReadPoint(coordinates, from);
            // A relative move has nothing to be relative to before the first point, so it is
            // passed over, though its coordinates have been consumed.
            if (code == kRelativeMoveTo && !hasCurrent) break;
            open();
            current = code == kMoveTo ? p : Point{current.x + p.x, current.y + p.y};
            hasCurrent = true;
            AppendPoint(flattened, header, current);
            break;
        }
        case kLineTo:
        case kRelativeLineTo: {
            if (!hasCurrent) break;
            restartAfterClose();
            const Point p = ReadPoint(coordinates, from);
            current = code == kLineTo ? p : Point{current.x + p.x, current.y + p.y};
            AppendPoint(flattened, header, current);
            break;
        }
        case kCurveTo:
        case kRelativeCurveTo: {
            if (!hasCurrent) break;
            restartAfterClose();
            const Point base = code == kRelativeCurveTo ? current : Point{};
            auto control = [&](size_t offset) {
                const Point p = ReadPoint(coordinates, from + offset);
                return Point{p.x + base.x, p.y + base.y};
            };
            AppendCubic(flattened, header, current, control(0), control(2), control(4));
            current = lastAppended();
            break;
        }
        case kArc:
        case kArcAlias: {
            // An arc needs no current point. In an open record its first point follows the last
            // one, and the two are thereby joined by a straight segment.
            if (!hasCurrent || !hasRecord || closed()) open();
            const size_t before = flattened.size();
            AppendArc(flattened, ReadPoint(coordinates, from), coordinates[from + 2], coordinates[from + 3],
                      coordinates[from + 4], true, false);
            // AppendArc pushes bare coordinates, so the record's length is corrected here by the
            // amount the list grew. An arc that added nothing leaves the current point alone.
            flattened[header] += double(flattened.size() - before);
            if (flattened.size() > before) {
                current = lastAppended();
                hasCurrent = true;
            }
            break;
        }
        case kTangentArc: {
            if (!hasCurrent) break;
            restartAfterClose();
            const size_t before = flattened.size();
            AppendTangentArc(flattened, current, ReadPoint(coordinates, from),
                             ReadPoint(coordinates, from + 2), coordinates[from + 4]);
            flattened[header] += double(flattened.size() - before);
            if (flattened.size() > before) current = lastAppended();
            break;
        }
        case kClosePath:
            // Closing only sets the flag and repeats no point; readers that need the closing side,
            // such as NearestPoint, add it themselves.
            if (hasRecord) flattened[header + 1] = 1.0;
            break;
        default:
            break;
        }
    }
    // The matrix is applied last because the current point is read back from the list while it is
    // being built and must stay in path units. The flatness tolerance is therefore also measured
    // before scaling.
    if (std::memcmp(m.data(), identity.data(), sizeof(Matrix)) != 0) {
        ForEachRecord(flattened, [&](size_t offset, size_t n) {
            for (size_t i = offset + 2; i + 1 < offset + n; i += 2) {
                // Both coordinates are read before either is written, as each result needs both.
                // The matrix 2, 0, 0, 2, 5, 7 takes (1, 1) to (7, 9).
                const double x = flattened[i], y = flattened[i + 1];
                flattened[i] = m[0] * x + m[2] * y + m[4];
                flattened[i + 1] = m[1] * x + m[3] * y + m[5];
            }
        });
    }
    lastMatrix = m;
    pathChanged = 0;
    flattenedChanged = 1;
}

void Pathv::FlattenAndStroke(const Matrix* matrix) {
    if (!flattenedGiven) Flatten(matrix);
    Stroke();
}

void Pathv::StrokeToPath(const Matrix* matrix) {
    if (!flattenedGiven) Flatten(matrix);
    Stroke();
    // The outline takes the place of the flattened list, so Stroke has to run first. The flag set
    // below keeps later calls from flattening the operations over it.
    flattened = outline;
    flattenedChanged = 1;
    flattenedGiven = 1;
}

void Pathv::FlattenOnly(const Matrix* matrix) {
    if (!flattenedGiven) Flatten(matrix);
}

namespace {

// The unit left normal of a segment with the given steps; zero for a segment of no length.
Point LeftNormal(double dx, double dy) {
    const double length = std::hypot(dx, dy);
    return length > 0.0 ? Point{-dy / length, dx / length} : Point{};
}

} // namespace

bool PointAtLength(const std::vector<double>& list, double length, Point& point, Point& normal) {
    // Refuses a negative length and a not-a-number. A length beyond the end of the list also gives
    // false, with point and normal left untouched.
    if (!(length >= 0.0)) return false;
    double walked = 0.0;
    bool found = false;
    ForEachRecord(list, [&](size_t offset, size_t n) {
        const size_t end = offset + n;
        // Lengths run on from record to record, without the gaps between them. ForEachRecord keeps
        // calling after a hit, so found makes the remaining records do nothing.
        for (size_t i = offset + 2; !found && i + 3 < end; i += 2) {
            const Point p{list[i], list[i + 1]}, q{list[i + 2], list[i + 3]};
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double step = dx == 0.0 ? std::fabs(dy) : dy == 0.0 ? std::fabs(dx) : std::hypot(dx, dy);
            // Segments of no length are skipped because they have no normal. A length that ends
            // exactly on a vertex stops at the end of the incoming segment, with t = 1.
            if (step <= 0.0 || walked + step < length) {
                walked += step;
                continue;
            }
            found = true;
            const double t = length == 0.0 ? 0.0 : (length - walked) / step;
            point = {p.x + t * dx, p.y + t * dy};
            normal = LeftNormal(dx, dy);
            if (t < 1.0) return;
            // At the vertex where the next segment of the record begins, the normal halves the turn
            // between the two segments; a turn straight back keeps the incoming one.
            for (size_t j = i + 2; j + 3 < end; j += 2) {
                const Point out = LeftNormal(list[j + 2] - list[j], list[j + 3] - list[j + 1]);
                if (out.x == 0.0 && out.y == 0.0) continue;
                // For (0, 0), (3, 4), (3, 10) at length 5 the normals (-0.8, 0.6) and (-1, 0) add
                // to (-1.8, 0.6), which scales to about (-0.949, 0.316).
                const Point sum{normal.x + out.x, normal.y + out.y};
                const double size = std::hypot(sum.x, sum.y);
                if (size > 1e-12) normal = {sum.x / size, sum.y / size};
                return;
            }
        }
    });
    return found;
}

std::array<double, 4> ListBounds(const std::vector<double>& list) {
    std::array<double, 4> bounds{};
    bool first = true;
    ForEachRecord(list, [&](size_t offset, size_t n) {
        for (size_t i = offset + 2; i + 1 < offset + n; i += 2) {
            const double x = list[i], y = list[i + 1];
            // The first point seeds the box; otherwise the initial zeros would always be inside
            // it. The order is least x, least y, greatest x, greatest y, all zero for a list
            // without points.
            if (first) {
                bounds = {x, y, x, y};
                first = false;
                continue;
            }
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
        }
    });
    return bounds;
}

std::array<double, 4> Pathv::GetOutlineBounds() const {
    // Four numbers are a header and a single point, which enclose nothing, so the bounds are zero
    // instead of that point's position.
    return outline.size() <= 4 ? std::array<double, 4>{} : ListBounds(outline);
}

} // namespace restrel::LineTrace
