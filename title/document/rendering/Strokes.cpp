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
