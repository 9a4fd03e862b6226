// Stroking a flattened path into closed outlines (both sides offset by half the line width, joined at
// the vertices and capped at the ends) and the one-sided offset curves over a length window.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "title/document/rendering/Paths.h"

namespace restrel::LineTrace {

namespace {

constexpr double kParallel = 0.001;
constexpr double kRoundJoinGap = 5.0;

struct Segment {
    Point a, b;
};

Point Midpoint(Point a, Point b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

double Distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double AngleOf(Point p, Point centre) {
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

// Appends points to a record whose header sits at a known place.
class RecordWriter {
public:
    RecordWriter(std::vector<double>& list, double closed) : list_(list), header_(list.size()) {
        list_.insert(list_.end(), {2.0, closed});
    }
    void Push(Point p) {
        list_.push_back(p.x);
        list_.push_back(p.y);
    }
    // Points appended to the list directly (arcs) are counted when the record is finished.
    std::vector<double>& List() { return list_; }
    Point Last() const { return {list_[list_.size() - 2], list_.back()}; }
    Point First() const { return {list_[header_ + 2], list_[header_ + 3]}; }
    // The segment of the last two points appended.
    Segment LastSegment() const {
        const size_t n = list_.size();
        return {{list_[n - 4], list_[n - 3]}, {list_[n - 2], list_[n - 1]}};
    }
    bool Empty() const { return list_.size() == header_ + 2; }
    void Finish() { list_[header_] = double(list_.size() - header_); }

private:
    std::vector<double>& list_;
    size_t header_;
};

bool InsideSegment(Point x, Point s, Point e) {
    const double py = (x.y - s.y) * (x.y - e.y);
    return py < 0.0 || (std::fabs(py) <= 1e-5 && (x.x - s.x) * (x.x - e.x) <= 0.0);
}

// The signed turn in degrees from direction u to direction v.
double TurnDegrees(Point u, Point v) {
    if ((u.x == 0.0 && u.y == 0.0) || (v.x == 0.0 && v.y == 0.0)) return 180.0;
    return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y) * 180.0 / std::numbers::pi;
}

void Join(RecordWriter& out, Segment A, Segment B, double h, int32_t kind, double miterLimit) {
    const Point a0 = A.a, a1 = A.b, b0 = B.a, b1 = B.b;
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const double cross = dax * dby - day * dbx;
    const double r = std::fabs(h);
    Point x;
    if (std::fabs(cross) <= kParallel) {
        const double lengthA = std::hypot(dax, day);
        const double offLine =
            lengthA > 0.0 ? std::fabs(dax * (b0.y - a0.y) - day * (b0.x - a0.x)) / lengthA : Distance(a1, b0);
        if (!(offLine <= 1e-9)) {
            // Parallel, distinct lines: the ends meet straight or by a half circle.
            out.Push(a1);
            if (kind == kRoundJoin && Distance(a1, b0) >= kRoundJoinGap) {
                const Point m = Midpoint(a1, b0);
                const double from = AngleOf(a1, m);
                AppendArc(out.List(), m, r, from, from + std::numbers::pi, true, true);
            }
            out.Push(b0);
            return;
        }
        // Collinear lines meet where the segments continue each other.
        x = a1;
    } else {
        const double t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / cross;
        x = {a0.x + t * dax, a0.y + t * day};
    }
    if (InsideSegment(x, a0, a1) && InsideSegment(x, b0, b1)) {
        out.Push(x); // inner corner
        return;
    }
    const Point m = Midpoint(a1, b0);
    if ((x.x - a0.x) * (x.x - a1.x) > 0.0 && std::fabs(x.x - a0.x) < std::fabs(x.x - a1.x))
        x = {2.0 * m.x - x.x, 2.0 * m.y - x.y};
    out.Push(a1);
    if (kind == kMiterJoin) {
        // The limit is a distance from the middle of the bevel, not a ratio to the width.
        const double turn = TurnDegrees({a0.x - a1.x, a0.y - a1.y}, {x.x - a1.x, x.y - a1.y});
        if (Distance(x, m) <= miterLimit && std::fabs(turn) > 90.0) out.Push(x);
    } else if (kind == kRoundJoin) {
        const double gap = Distance(a1, b0);
        if (gap >= kRoundJoinGap) {
            const double d = std::sqrt(std::max(0.0, h * h - gap * gap / 4.0));
            const double toX = Distance(m, x);
            const Point c = toX > 0.0 ? Point{m.x - d * (x.x - m.x) / toX, m.y - d * (x.y - m.y) / toX} : m;
            AppendArc(out.List(), c, r, AngleOf(a1, c), AngleOf(b0, c), false, true);
        }
    }
    out.Push(b0);
}

Point MovedAway(Point k, Point from, double by) {
    const double length = Distance(from, k);
    if (!(length > 0.0)) return k;
    return {k.x + by * (k.x - from.x) / length, k.y + by * (k.y - from.y) / length};
}

// The cap from corner k1 (reached from p) to corner k2 (left towards q).
void Cap(RecordWriter& out, Point k1, Point p, Point k2, Point q, double h, int32_t kind) {
    const double r = std::fabs(h);
    if (kind == kRoundCap) {
        const Point c = Midpoint(k1, k2);
        const double from = AngleOf(k1, c);
        AppendArc(out.List(), c, r, from, from + std::numbers::pi, false, false);
    } else if (kind == kSquareCap) {
        out.Push(MovedAway(k1, p, r));
        out.Push(MovedAway(k2, q, r));
    }
}

// The points of a record without repeats; a closed record of three or more points runs from the middle
// of its closing segment round to it. Answers false when the record yields nothing or a circle (written).
bool PreparePoints(const std::vector<double>& list, size_t offset, size_t n, double h, int32_t cap,
                   std::vector<Point>& points, bool& closed, std::vector<double>& out) {
    points.clear();
    for (size_t i = offset + 2; i + 1 < offset + n; i += 2) {
        const Point p{list[i], list[i + 1]};
        if (points.empty() || !(p == points.back())) points.push_back(p);
    }
    closed = list[offset + 1] != 0.0;
    if (closed) {
        if (points.size() >= 2 && points.back() == points.front()) points.pop_back();
        if (points.size() == 1) {
            if (cap != kRoundCap) return false;
            // A dot: the circle of half the width, from angle 0.
            const double r = std::fabs(h);
            const ChordSteps steps = SolveChordSteps(r, 2.0 * std::numbers::pi, 0.02, 0.01);
            RecordWriter circle(out, 1.0);
            Point p{points[0].x + r, points[0].y};
            circle.Push(p);
            for (uint32_t i = 0; i + 1 < steps.n; ++i) {
                const double theta = std::numbers::pi / 2.0 + steps.phi0 + double(i) * steps.delta;
                p = {p.x + steps.length * std::cos(theta), p.y + steps.length * std::sin(theta)};
                circle.Push(p);
            }
            circle.Finish();
            return false;
        }
        if (points.size() == 2) {
            closed = false; // a closed two-point record is stroked as an open line
        } else if (points.size() >= 3) {
            const Point m = Midpoint(points.back(), points.front());
            points.insert(points.begin(), m);
            points.push_back(m);
        }
    }
    return points.size() >= 2;
}

Point Normal(Point p, Point q, double h) {
    const double length = Distance(p, q);
    return {h * (p.y - q.y) / length, h * (q.x - p.x) / length};
}

void EmitSide(RecordWriter& out, const std::vector<Segment>& side, double h, int32_t join, double limit) {
    out.Push(side.front().a);
    for (size_t i = 0; i + 1 < side.size(); ++i) Join(out, side[i], side[i + 1], h, join, limit);
    out.Push(side.back().b);
}

double SquaredDistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

double SquaredDistance(Point a, Point b) {
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

// The turn from the direction towards e to the direction towards k, seen from p, in (-180, 180].
double TurnAt(Point p, Point e, Point k) {
    const double turn = TurnDegrees({e.x - p.x, e.y - p.y}, {k.x - p.x, k.y - p.y});
    return turn <= -180.0 ? 180.0 : turn;
}

// Where two segments meet (with a tolerance of 0.001 along each); false for parallel segments.
bool SegmentCrossing(Segment s, Segment t, Point& x) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, ex = t.b.x - t.a.x, ey = t.b.y - t.a.y;
    const double cross = dx * ey - dy * ex;
    if (std::fabs(cross) <= kParallel) return false;
    const double u = ((t.a.x - s.a.x) * ey - (t.a.y - s.a.y) * ex) / cross;
    const double v = ((t.a.x - s.a.x) * dy - (t.a.y - s.a.y) * dx) / cross;
    constexpr double kSlack = 0.001;
    if (u < -kSlack || u > 1.0 + kSlack || v < -kSlack || v > 1.0 + kSlack) return false;
    x = {s.a.x + u * dx, s.a.y + u * dy};
    return true;
}

// Both segments touch or cross: neither has both its ends strictly on one side of the other's line.
bool SegmentsTouch(Segment s, Segment t) {
    auto side = [](Segment line, Point p) {
        return (line.b.x - line.a.x) * (p.y - line.a.y) - (line.b.y - line.a.y) * (p.x - line.a.x);
    };
    auto apart = [&side](Segment line, Segment other) {
        const double first = side(line, other.a), second = side(line, other.b);
        return (first > 0.0 && second > 0.0) || (first < 0.0 && second < 0.0);
    };
    return !apart(s, t) && !apart(t, s);
}

// The kept stretch [first, end) of one offset side.
struct SideRange {
    size_t first = 0, end = 0;
};

// Where a side folded back over a short end is cut: at its end (walking its segment ends backwards) or,
// mirrored, at its start (walking its segment starts forwards). e is the path's end point there, k the
// corner of the butt that lies within the stroke. False when the side keeps every segment.
bool TrimSide(const std::vector<Segment>& side, SideRange& range, bool atSideEnd, Point e, Point k,
              double h2) {
    const size_t n = side.size();
    if (n < 2) return false;
    // Points in walking order: segment ends from the second-to-last back, or segment starts from the
    // second on.
    auto point = [&](size_t step) { return atSideEnd ? side[n - 2 - step].b : side[1 + step].a; };
    const size_t steps = n - 1;
    const double sign = atSideEnd ? 1.0 : -1.0;
    size_t first = 0;
    while (first < steps && sign * TurnAt(point(first), e, k) >= 0.0) ++first;
    if (first == steps) first = 0;
    size_t stop = first;
    bool found = false;
    for (size_t step = first + 1; step < steps && !found; ++step) {
        const double turn = TurnAt(point(step), e, k), before = TurnAt(point(step - 1), e, k);
        if (sign * turn <= 0.0 && std::fabs(turn) >= std::fabs(before)) {
            found = true;
            stop = step;
        }
    }
    if (!found || SquaredDistance(point(stop), e) > 4.0 * h2) stop = first;
    // A side cut at both ends keeps at least one segment.
    if (atSideEnd && n - 1 - stop > range.first) {
        range.end = n - 1 - stop;
        return true;
    }
    if (!atSideEnd && 1 + stop < range.end) {
        range.first = 1 + stop;
        return true;
    }
    return false;
}

// How one end of an open butt-capped record is finished: which side was cut, and whether the cut was
// undone for a round cap.
struct FoldedEnd {
    bool sideA = false, sideB = false;
    bool round = false;
};

// A butt end on a last (or first) segment shorter than half the width folds back over the stroke: the
// side whose corner lies within the stroke of the segments near the end is cut back. Where those
// segments cross each other the cut is undone and the end is rounded instead.
FoldedEnd FoldButtEnd(const std::vector<Point>& points, const std::vector<Segment>& a,
                      const std::vector<Segment>& b, SideRange& ra, SideRange& rb, bool atPathEnd,
                      double h2) {
    FoldedEnd fold;
    const size_t k = points.size() - 1;
    auto segment = [&](size_t j) { return Segment{points[j], points[j + 1]}; };
    const size_t nearest = atPathEnd ? k - 1 : 0;
    const Segment end = segment(nearest);
    if (!(SquaredDistance(end.a, end.b) < h2)) return fold;
    const Point e = atPathEnd ? points.back() : points.front();
    std::vector<size_t> walked;
    for (size_t step = 0; step < k; ++step) {
        const size_t j = atPathEnd ? k - 1 - step : step;
        const Segment s = segment(j);
        if (!(SquaredDistanceToSegment(e, s.a, s.b) < h2)) break;
        walked.push_back(j);
    }
    const Point cornerA = atPathEnd ? a.back().b : a.front().a;
    const Point cornerB = atPathEnd ? b.front().a : b.back().b;
    const SideRange keptA = ra, keptB = rb;
    // A corner lies half the width from its own segment: only a corner clearly within counts, not one
    // that rounding brings a hair inside.
    const double within = h2 * (1.0 - 1e-9);
    for (size_t j : walked) {
        const Segment s = segment(j);
        if (SquaredDistanceToSegment(cornerA, s.a, s.b) < within) {
            fold.sideA = TrimSide(a, ra, atPathEnd, e, cornerA, h2);
            break;
        }
        if (SquaredDistanceToSegment(cornerB, s.a, s.b) < within) {
            fold.sideB = TrimSide(b, rb, !atPathEnd, e, cornerB, h2);
            break;
        }
    }
    if (!fold.sideA && !fold.sideB) return fold;
    for (size_t i = 0; i < walked.size(); ++i)
        for (size_t j = i + 2; j < walked.size(); ++j)
            if (SegmentsTouch(segment(walked[i]), segment(walked[j]))) {
                ra = keptA;
                rb = keptB;
                return FoldedEnd{false, false, true};
            }
    return fold;
}

// Bridges a cut side to the butt line of its end: where the line crosses the segment, else the path's
// end point when it lies within half the width of near.
void Bridge(RecordWriter& out, Segment buttLine, Segment segment, Point pathEnd, Point near, double h2) {
    Point x;
    if (SegmentCrossing(buttLine, segment, x))
        out.Push(x);
    else if (SquaredDistance(pathEnd, near) < h2)
        out.Push(pathEnd);
}

void EmitRange(RecordWriter& out, const std::vector<Segment>& side, SideRange range, double h, int32_t join,
               double limit) {
    out.Push(side[range.first].a);
    for (size_t i = range.first; i + 1 < range.end; ++i) Join(out, side[i], side[i + 1], h, join, limit);
    out.Push(side[range.end - 1].b);
}

// An open record with butt ends whose short end segments may fold back over the stroke.
void StrokeButtRecord(RecordWriter& record, const std::vector<Point>& points, const std::vector<Segment>& a,
                      const std::vector<Segment>& b, double h, int32_t join, double limit) {
    const double h2 = h * h;
    SideRange ra{0, a.size()}, rb{0, b.size()};
    const FoldedEnd end = FoldButtEnd(points, a, b, ra, rb, true, h2);
    const FoldedEnd start = FoldButtEnd(points, a, b, ra, rb, false, h2);
    const Point first = points.front(), last = points.back();
    // The butt lines across the start (side B's last point to side A's first) and the end.
    const Segment startButt{b.back().b, a.front().a}, endButt{a.back().b, b.front().a};
    if (start.sideA) Bridge(record, startButt, a[ra.first], first, a[ra.first].a, h2);
    EmitRange(record, a, ra, h, join, limit);
    if (end.sideA) {
        const Segment appended = record.LastSegment();
        Bridge(record, endButt, appended, last, appended.a, h2);
    }
    Cap(record, record.Last(), a[ra.end - 1].a, b[rb.first].a, b[rb.first].b, h,
        end.round ? kRoundCap : kButtCap);
    if (end.sideB) Bridge(record, endButt, b[rb.first], last, b[rb.first].a, h2);
    EmitRange(record, b, rb, h, join, limit);
    if (start.sideB) {
        const Segment appended = record.LastSegment();
        Bridge(record, startButt, appended, first, appended.a, h2);
    }
    if (start.round) Cap(record, record.Last(), b[rb.end - 1].a, a[ra.first].a, a[ra.first].b, h, kRoundCap);
    record.Push(record.First());
    record.Finish();
}

void StrokeRecord(const Pathv& path, size_t offset, size_t n, std::vector<Point>& points,
                  std::vector<double>& out) {
    const double h = path.lineWidth / 2.0;
    bool closed = false;
    if (!PreparePoints(path.flattened, offset, n, h, path.endCap, points, closed, out)) return;
    std::vector<Segment> a, b;
    a.reserve(points.size());
    b.reserve(points.size());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point p = points[i], q = points[i + 1];
        const Point m = Normal(p, q, h);
        a.push_back({{p.x - m.x, p.y - m.y}, {q.x - m.x, q.y - m.y}});
        b.push_back({{q.x + m.x, q.y + m.y}, {p.x + m.x, p.y + m.y}});
    }
    std::reverse(b.begin(), b.end());
    RecordWriter record(out, 1.0);
    if (!closed && path.endCap == kButtCap) {
        StrokeButtRecord(record, points, a, b, h, path.lineJoin, path.miterLimit);
        return;
    }
    EmitSide(record, a, h, path.lineJoin, path.miterLimit);
    if (closed) {
        Join(record, a.back(), a.front(), h, path.lineJoin, path.miterLimit);
        Cap(record, record.Last(), a.front().a, b.front().a, b.front().b, h, path.endCap);
    } else {
        Cap(record, record.Last(), a.back().a, b.front().a, b.front().b, h, path.endCap);
    }
    EmitSide(record, b, h, path.lineJoin, path.miterLimit);
    if (closed) {
        Join(record, b.back(), b.front(), h, path.lineJoin, path.miterLimit);
        Cap(record, record.Last(), b.front().a, a.front().a, a.front().b, h, path.endCap);
    } else if (path.endCap == kRoundCap || path.endCap == kSquareCap) {
        Cap(record, record.Last(), b.back().a, a.front().a, a.front().b, h, path.endCap);
    }
    record.Push(record.First());
    record.Finish();
}

void OffsetRecord(const Pathv& path, size_t offset, size_t n, double start, double end,
                  std::vector<Point>& points, std::vector<double>& out) {
    const double h = path.lineWidth / 2.0;
    bool closed = false;
    if (!PreparePoints(path.flattened, offset, n, h, path.endCap, points, closed, out)) return;
    std::vector<Segment> kept;
    double walked = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Point p = points[i], q = points[i + 1];
        const double length = Distance(p, q);
        const double before = walked;
        walked += length;
        if (walked <= start) continue; // the window begins at or after this segment's end
        if (before >= end) break;
        const Point whole = {q.x - p.x, q.y - p.y};
        if (before < start) {
            const double f = (walked - start) / length;
            if (f > 0.0 && f < 1.0) p = {q.x - f * whole.x, q.y - f * whole.y};
        }
        const bool last = walked > end;
        if (last) {
            const double f = (walked - end) / length;
            if (f > 0.0 && f < 1.0) q = {points[i + 1].x - f * whole.x, points[i + 1].y - f * whole.y};
        }
        const Point m = Normal(p, q, h);
        kept.push_back({{p.x - m.x, p.y - m.y}, {q.x - m.x, q.y - m.y}});
        if (last) break;
    }
    RecordWriter record(out, 0.0);
    if (!kept.empty()) EmitSide(record, kept, h, path.lineJoin, path.miterLimit);
    record.Finish();
}

} // namespace

void Pathv::Stroke() {
    if (!flattenedChanged || flattened.empty()) return;
    outline.clear();
    std::vector<Point> points;
    ForEachRecord(flattened,
                  [&](size_t offset, size_t n) { StrokeRecord(*this, offset, n, points, outline); });
    flattenedChanged = 0;
}

void Pathv::OffsetWindow(double start, double end) {
    if (flattened.empty() || !(end > 0.0)) return;
    outline.clear();
    std::vector<Point> points;
    ForEachRecord(flattened, [&](size_t offset, size_t n) {
        OffsetRecord(*this, offset, n, start, end, points, outline);
    });
}

OffsetBand BuildOffsetBand(const Pathv& source, double offsetWidth, double bandWidth, double start,
                           double end) {
    Pathv band;
    band.SetFlattened(source.flattened);
    band.SetLineWidth(offsetWidth);
    band.OffsetWindow(start, end);
    const std::vector<double> centre = band.outline;
    band.SetFlattened(centre);
    band.SetLineWidth(bandWidth);
    if (band.endCap != kButtCap) band.SetEndCap(kButtCap);
    band.Stroke();
    return {band.outline, band.GetOutlineBounds()};
}

} // namespace restrel::LineTrace
