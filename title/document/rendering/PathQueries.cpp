// Path queries over subpath lists and cubic operations.
#include "title/document/rendering/PathQueries.h"

#include <algorithm>
#include <cmath>

namespace restrel::LineTrace {

namespace {

// Twice the signed area of a, b, r: positive when r lies left of a → b with y upwards, zero on the
// line. For a (0, 0), b (1, 0), r (0, 1) it is 1. The crossing and side tests below rely on this
// sign.
double Cross(Point a, Point b, Point r) {
    return (b.x - a.x) * (r.y - a.y) - (b.y - a.y) * (r.x - a.x);
}

Point ListPoint(const std::vector<double>& list, size_t at) {
    return {list[at], list[at + 1]};
}

// Visits every segment between consecutive points of every record with at least two points.
template <typename Visit> void ForEachListSegment(const std::vector<double>& list, Visit&& visit) {
    ForEachRecord(list, [&](size_t offset, size_t n) {
        // The first two numbers of a record are its length and closed flag, so points start at
        // offset + 2. A record of length 8 has three points and gives two segments. The side from
        // the last point back to the first is not visited, even when the flag is set.
        for (size_t i = offset + 2; i + 3 < offset + n; i += 2)
            visit(ListPoint(list, i), ListPoint(list, i + 2));
    });
}

// Gives 2 on the boundary, 1 for an upward crossing, -1 for a downward one and 0 for none, so
// callers must take out the 2 before summing.
int32_t CrossingNumber(Point p, Point a, Point b) {
    if (p == a || p == b) return 2;
    // A point on the segment is on the boundary, horizontal segments included (they cross no ray).
    if (Cross(a, b, p) == 0.0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
        p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y))
        return 2;
    // One end must be strictly above p and the other level or below. A vertex exactly at the ray's
    // height is thereby counted once where the path passes through it, not once for each of its
    // two segments.
    const bool straddles = (a.y > p.y && b.y <= p.y) || (b.y > p.y && a.y <= p.y);
    if (!straddles) return 0;
    const double side = Cross(a, b, p);
    if (side == 0.0) return 2;
    // An upward segment crosses the ray (right of p) when p lies left of it, a downward one when right.
    if ((b.y > a.y) != (side > 0.0)) return 0;
    return b.y <= a.y ? -1 : 1;
}

// Squared distance from q to the segment and the nearest point on it.
double SegmentDistance(Point q, Point a, Point b, Point& nearest) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // A segment of no length takes f = 0, which avoids the division by zero and measures the
    // distance to a. The clamp keeps the nearest point within the segment when the foot of the
    // perpendicular falls beyond an end.
    double f = length2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2 : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    nearest = {a.x + f * dx, a.y + f * dy};
    return (q.x - nearest.x) * (q.x - nearest.x) + (q.y - nearest.y) * (q.y - nearest.y);
}

int32_t SideOf(Point a, Point b, Point r) {
    const double c = Cross(a, b, r);
    return c > 0.0 ? kLeftSide : c < 0.0 ? kRightSide : kOnPath;
}

Point Lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double Coordinate(Point p, bool x) {
    return x ? p.x : p.y;
}

// The cubic's coordinate along one axis at t and its derivative.
double CubicValue(const Cubic& c, double t, bool x) {
    return Coordinate(EvaluateCubic(c, t), x);
}

double CubicDerivative(const Cubic& c, double t, bool x) {
    const double s = 1.0 - t;
    const double p0 = Coordinate(c[0], x), p1 = Coordinate(c[1], x), p2 = Coordinate(c[2], x),
                 p3 = Coordinate(c[3], x);
    // The derivative weighs the three differences between neighbouring control values. For evenly
    // spaced values 0, 1, 2, 3 it is 3 at every t.
    return 3.0 * s * s * (p1 - p0) + 6.0 * s * t * (p2 - p1) + 3.0 * t * t * (p3 - p2);
}

} // namespace

double ListLength(const std::vector<double>& list) {
    double length = 0.0;
    ForEachListSegment(list, [&](Point a, Point b) { length += std::hypot(b.x - a.x, b.y - a.y); });
    return length;
}

int32_t InsideTest(Point p, const std::vector<double>& list, bool evenOdd) {
    int32_t sum = 0;
    bool boundary = false;
    ForEachListSegment(list, [&](Point a, Point b) {
        const int32_t crossing = CrossingNumber(p, a, b);
        if (crossing == 2)
            boundary = true;
        else
            sum += crossing;
    });
    // Touching any segment decides the answer before the sum is looked at, whatever the fill rule.
    if (boundary) return kOnBoundary;
    // Each crossing adds 1 or -1, so the sum is odd exactly when the number of crossings is. A
    // negative odd sum leaves -1 as remainder, hence the comparison with zero instead of 1.
    const bool inside = evenOdd ? (sum % 2) != 0 : sum != 0;
    return inside ? kInside : kOutside;
}

NearestOnPath NearestPoint(const Pathv& path, Point q, double sx, double sy) {
    const std::vector<double>& list = path.flattened;
    const Point scaledQ{q.x * sx, q.y * sy};
    // A squared distance, so the limit is 1000 scaled units. If no segment beats it, the distance
    // comes out as 1000 and the slope keeps its default.
    double best = 1000000.0;
    NearestOnPath result;
    result.point = {};
    auto consider = [&](Point a, Point b) {
        Point nearest;
        const double d = SegmentDistance(scaledQ, {a.x * sx, a.y * sy}, {b.x * sx, b.y * sy}, nearest);
        // Written as a negated comparison so that a not-a-number distance is refused too. On a tie
        // the earlier segment stays.
        if (!(d < best)) return;
        best = d;
        // The point is scaled back to path units, so sx and sy must not be zero. The slope is
        // taken from the unscaled ends, while the distance remains scaled.
        result.point = {nearest.x / sx, nearest.y / sy};
        result.slope = b.x == a.x ? 100000.0 : (b.y - a.y) / (b.x - a.x);
    };
    ForEachRecord(list, [&](size_t offset, size_t n) {
        for (size_t i = offset + 2; i + 3 < offset + n; i += 2)
            consider(ListPoint(list, i), ListPoint(list, i + 2));
        const size_t points = (n - 2) / 2;
        // A closed record also has the side from its last point to its first. With two points that
        // side would only retrace the single segment.
        if (list[offset + 1] != 0.0 && points >= 3)
            consider(ListPoint(list, offset + n - 2), ListPoint(list, offset + 2));
    });
    result.distance = std::sqrt(best);
    return result;
}

int32_t SideOfPath(const std::vector<double>& list, Point q) {
    double best = 1000000.0;
    Point a, b, nearest;
    size_t at = 0, recordOffset = 0, recordLength = 0;
    bool found = false;
    ForEachRecord(list, [&](size_t offset, size_t n) {
        for (size_t i = offset + 2; i + 3 < offset + n; i += 2) {
            Point candidate;
            const double d = SegmentDistance(q, ListPoint(list, i), ListPoint(list, i + 2), candidate);
            if (!(d < best)) continue;
            best = d;
            a = ListPoint(list, i);
            b = ListPoint(list, i + 2);
            nearest = candidate;
            at = i;
            recordOffset = offset;
            recordLength = n;
            found = true;
        }
    });
    if (!found) return SideOf(a, b, q);
    // From here on q is off the path. If its nearest point is an end of the segment, the segment
    // alone can give the wrong side, so the neighbouring segment is consulted too.
    if (nearest == q) return kOnPath;
    const size_t first = recordOffset + 2, last = recordOffset + recordLength - 2;
    const bool closed = list[recordOffset + 1] != 0.0 || ListPoint(list, first) == ListPoint(list, last);
    if (nearest == a) {
        const bool hasPrevious = at > first || (closed && last >= first + 4);
        if (hasPrevious) {
            // In a record that ends on its first point, the neighbour before that corner is the
            // point before the last one, so the first segment looks there.
            const Point p = at > first ? ListPoint(list, at - 2) : ListPoint(list, last - 2);
            const int32_t turn = SideOf(p, a, b);
            if (turn == kLeftSide) return kRightSide;
            if (turn == kRightSide) return kLeftSide;
            // With no turn at a, the side is read from the segment that arrives there.
            return SideOf(p, a, q);
        }
    } else if (nearest == b) {
        bool hasNext = true;
        Point next;
        if (at + 2 < last) {
            next = ListPoint(list, at + 4);
        } else {
            // After the record's last point: the first point of the following record, or the second
            // point of a closed record.
            const size_t following = recordOffset + recordLength;
            // A record length of 4 is the header and one point, the least that has a first point
            // to read.
            if (following + 4 <= list.size() && list[following] >= 4.0)
                next = ListPoint(list, following + 2);
            else if (closed && last >= first + 2)
                next = ListPoint(list, first + 2);
            else
                hasNext = false;
        }
        if (hasNext) {
            // Take a (0, 0), b (10, 0), next (0, 1) and q (11, 0.5). Against a → b alone q is on
            // the left, but the path turns left at b and q lies outside the corner, so the answer
            // is right.
            const int32_t turn = SideOf(a, b, next);
            if (turn == kLeftSide) return kRightSide;
            if (turn == kRightSide) return kLeftSide;
        }
    }
    return SideOf(a, b, q);
}

std::vector<PathCubic> PathCubics(const Pathv& path) {
    std::vector<PathCubic> cubics;
    Point current;
    size_t at = 0;
    for (const int32_t code : path.operations) {
        size_t count = 0;
        switch (code) {
        case kMoveTo:
        case kRelativeMoveTo:
        case kLineTo:
        case kRelativeLineTo:
            count = 2;
            break;
        case kCurveTo:
        case kRelativeCurveTo:
            count = 6;
            break;
        case kArc:
        case kArcAlias:
        case kTangentArc:
            count = 5;
            break;
        default:
            break;
        }
        // An operation whose coordinates are incomplete ends the walk; the cubics found before it
        // are still returned.
        if (at + count > path.coordinates.size()) break;
        const bool relative = code == kRelativeMoveTo || code == kRelativeLineTo || code == kRelativeCurveTo;
        // All three points of a relative cubic are offsets from its start, not from one another.
        // From (10, 10) the stored 1 0 2 0 3 0 gives (11, 10), (12, 10), (13, 10).
        const Point base = relative ? current : Point{};
        auto read = [&](size_t offset) {
            return Point{path.coordinates[at + offset] + base.x, path.coordinates[at + offset + 1] + base.y};
        };
        if (code == kCurveTo || code == kRelativeCurveTo) {
            cubics.push_back({Cubic{current, read(0), read(2), read(4)}, at, base});
            current = read(4);
        } else if (count == 2) {
            current = read(0);
        }
        at += count;
    }
    return cubics;
}

Point EvaluateCubic(const Cubic& c, double t) {
    // Repeated interpolation between neighbouring points: four points become three, then two, then
    // the point on the curve.
    const Point a = Lerp(c[0], c[1], t), b = Lerp(c[1], c[2], t), d = Lerp(c[2], c[3], t);
    return Lerp(Lerp(a, b, t), Lerp(b, d, t), t);
}

Point CurvePoint(const Pathv& path, uint32_t n, double t) {
    const std::vector<PathCubic> cubics = PathCubics(path);
    if (n == 0 || n > cubics.size()) return {};
    return EvaluateCubic(cubics[n - 1].points, t);
}

bool DragCurve(Pathv& path, uint32_t n, double t, Point target, Point& p1, Point& p2) {
    // At t = 0 or 1 the inner points have no weight and b12 would be zero, so no choice of them
    // could move the curve. A not-a-number t is refused as well.
    if (!(t > 0.0 && t < 1.0)) return false;
    const std::vector<PathCubic> cubics = PathCubics(path);
    if (n == 0 || n > cubics.size()) return false;
    const Cubic& c = cubics[n - 1].points;
    const double u = 1.0 - t, b0 = u * u * u, b3 = t * t * t, b12 = 3.0 * u * t * t + 3.0 * t * u * u;
    // The inner points act on the curve only through m = u × p1 + t × p2, so the target fixes m.
    // With ends (0, 0) and (3, 0), t = 0.5 and target (1.5, 3), m is (1.5, 4).
    const Point m{(target.x - b0 * c[0].x - b3 * c[3].x) / b12, (target.y - b0 * c[0].y - b3 * c[3].y) / b12};
    const double k = 1.0 / (u * u + t * t);
    // Any d keeps the curve on the target; this one moves the two inner points least in the sum of
    // squares. Continuing with inner points (0, 3) and (3, 3), d is (-3, 0), giving p1 (0, 4) and
    // p2 (3, 4).
    const Point d{k * (t * (c[1].x - m.x) - u * (c[2].x - m.x)),
                  k * (t * (c[1].y - m.y) - u * (c[2].y - m.y))};
    p1 = {m.x + t * d.x, m.y + t * d.y};
    p2 = {m.x - u * d.x, m.y - u * d.y};
    // A relative cubic stores its points as offsets from its start.
    const size_t at = cubics[n - 1].coordinate;
    const Point base = cubics[n - 1].base;
    path.coordinates[at] = p1.x - base.x;
    path.coordinates[at + 1] = p1.y - base.y;
    path.coordinates[at + 2] = p2.x - base.x;
    path.coordinates[at + 3] = p2.y - base.y;
    // Without this flag Flatten would keep the list made from the old coordinates.
    path.pathChanged = 1;
    return true;
}

bool SearchCurveParameter(const Cubic& c, Point q, double tolerance, bool alongX, double& t) {
    if (q == c[0]) {
        t = 0.0;
        return true;
    }
    if (q == c[3]) {
        t = 1.0;
        return true;
    }
    const double goal = Coordinate(q, alongX), other = Coordinate(q, !alongX);
    double s = 0.75;
    // Newton's step divides by the derivative, so a flat start is left behind: 0.75, 0.55, 0.35
    // and 0.15 are tried before giving up.
    while (std::fabs(CubicDerivative(c, s, alongX)) < tolerance) {
        s -= 0.2;
        if (s < 0.0) return false;
    }
    int steps = 0;
    while (std::fabs(CubicValue(c, s, alongX) - goal) > tolerance) {
        const double slope = CubicDerivative(c, s, alongX);
        if (slope != 0.0) s -= (CubicValue(c, s, alongX) - goal) / slope;
        ++steps;
        // One nudge after 100 steps breaks a cycle between the same values; 50 further steps are
        // allowed before the search fails.
        if (steps == 100) s += 0.1;
        if (steps >= 150 || !std::isfinite(s)) return false;
    }
    // Several parameters can share one coordinate along the searched axis, so the other coordinate
    // must agree within 5 units.
    if (s >= 0.0 && s <= 1.0 && std::fabs(CubicValue(c, s, !alongX) - other) < 5.0) {
        t = s;
        return true;
    }
    // The roots of the derivative's quadratic: where the curve turns along the axis.
    const double p0 = Coordinate(c[0], alongX), p1 = Coordinate(c[1], alongX), p2 = Coordinate(c[2], alongX),
                 p3 = Coordinate(c[3], alongX);
    const double qa = 3.0 * (-p0 + 3.0 * p1 - 3.0 * p2 + p3), qb = 6.0 * (p0 - 2.0 * p1 + p2),
                 qc = 3.0 * (p1 - p0);
    const double discriminant = qb * qb - 4.0 * qa * qc;
    // A zero or negative discriminant gives no two distinct turns, and qa = 0 would divide by
    // zero. For axis values 0, 2, -1, 1 the terms are 30, -30 and 6, with roots near 0.724 and
    // 0.276.
    if (!(discriminant > 0.0) || qa == 0.0) return false;
    for (const double root :
         {(-qb + std::sqrt(discriminant)) / (2.0 * qa), (-qb - std::sqrt(discriminant)) / (2.0 * qa)}) {
        if (root >= 0.0 && root <= 1.0 && std::fabs(CubicValue(c, root, !alongX) - other) < 5.0) {
            t = root;
            return true;
        }
    }
    return false;
}

CurveHit HitTestPathCurve(const Pathv& path, Point q, double limit, double sx, double sy) {
    CurveHit result;
    // The path must have been flattened without a matrix beforehand, because the nearest point is
    // compared below with the cubics' own coordinates. The limit is in scaled units, and the
    // distance is reported even on a miss.
    const NearestOnPath nearest = NearestPoint(path, q, sx, sy);
    result.distance = nearest.distance;
    if (nearest.distance > limit) return result;
    const std::vector<PathCubic> cubics = PathCubics(path);
    for (size_t i = 0; i < cubics.size(); ++i) {
        const Cubic& c = cubics[i].points;
        double left = c[0].x, right = c[0].x, top = c[0].y, bottom = c[0].y;
        // A cubic lies within the box around its four control points, so one whose box leaves out
        // the nearest point is passed over without a search.
        for (const Point& p : c) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        const Point n = nearest.point;
        if (n.x < left || n.x > right || n.y < top || n.y > bottom) continue;
        double t = 0.0;
        // Searching along the axis on which the path advances faster keeps the derivative away
        // from zero. A slope of 0.5 searches x, a slope of 3 searches y.
        const bool alongX = nearest.slope > -1.0 && nearest.slope < 1.0;
        if (SearchCurveParameter(c, n, 0.001, alongX, t)) {
            result.hit = true;
            result.curve = uint32_t(i + 1);
            result.t = t;
            return result;
        }
    }
    return result;
}

} // namespace restrel::LineTrace
