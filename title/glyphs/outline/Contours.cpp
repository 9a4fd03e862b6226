// Contour clean-up, orientation, the inside test, grouping into shapes and edge angles.
#include "title/glyphs/outline/Contours.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace glyphs {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kShortSide = 4.0;
// Edges after an edge that the first crossing search compares it with.
constexpr size_t kCrossingReach = 10;

bool SamePlace(const OutlinePoint& a, const OutlinePoint& b) {
    return a.x == b.x && a.y == b.y;
}

// Segments a→b and c→d cross strictly inside both.
bool SegmentsCross(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& c,
                   const OutlinePoint& d) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0.0) return false;
    const double t = (sx * (a.y - c.y) - sy * (a.x - c.x)) / denominator;
    const double u = (rx * (a.y - c.y) - ry * (a.x - c.x)) / denominator;
    return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

// Distance of p from the line through s and e; not a number when s and e coincide.
double DistanceToLine(const OutlinePoint& s, const OutlinePoint& e, const OutlinePoint& p) {
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double t = (dx * (p.x - s.x) + dy * (p.y - s.y)) / (dx * dx + dy * dy);
    return std::hypot(s.x + t * dx - p.x, s.y + t * dy - p.y);
}

// The largest distance of the points strictly between s and e from their chord; results that are not
// numbers never replace the running value.
double MaxDeviation(std::list<OutlinePoint>::const_iterator s, std::list<OutlinePoint>::const_iterator e) {
    double largest = 0.0;
    for (auto p = std::next(s); p != e; ++p) {
        const double d = DistanceToLine(*s, *e, *p);
        if (d > largest) largest = d;
    }
    return largest;
}

double Side(const OutlinePoint& a, const OutlinePoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Where p lies against c: 1 inside, -1 outside (by the half-open rule of ContainsPoint), 0 on an edge of c
// (a corner or a side the two contours share), within a millionth of a unit.
int32_t Place(const CContour& c, const OutlinePoint& p) {
    constexpr double kOnEdge = 1e-6;
    bool inside = false;
    const OutlinePoint* previous = &c.points.back();
    for (const OutlinePoint& r : c.points) {
        const OutlinePoint& q = *previous;
        previous = &r;
        const double low = std::min(q.y, r.y), high = std::max(q.y, r.y);
        if (p.y < low - kOnEdge || p.y > high + kOnEdge) continue;
        if (p.x >= std::min(q.x, r.x) - kOnEdge && p.x <= std::max(q.x, r.x) + kOnEdge) {
            const double dx = r.x - q.x, dy = r.y - q.y;
            if (std::fabs(dx * (p.y - q.y) - dy * (p.x - q.x)) <= kOnEdge * std::hypot(dx, dy)) return 0;
        }
        if (p.y >= low && p.y < high && p.x < r.x + (q.x - r.x) * (p.y - r.y) / (q.y - r.y)) inside = !inside;
    }
    return inside ? 1 : -1;
}

} // namespace

void CContour::AppendPoint(double x, double y, double z) {
    points.push_back({x, y, z});
}

void CContour::Reverse() {
    points.reverse();
    orientation = orientation ? 0 : 1;
}

void CContour::UpdateOrientation() {
    if (points.empty()) return;
    const std::vector<OutlinePoint> p(points.begin(), points.end());
    const size_t n = p.size();
    size_t low = 0;
    for (size_t i = 1; i < n; ++i)
        if (p[i].y < p[low].y || (p[i].y == p[low].y && p[i].x > p[low].x)) low = i;
    size_t c = (low + n - 1) % n;
    size_t next = (low + 1) % n;
    auto sum = [&] {
        const OutlinePoint &a = p[low], &b = p[c], &d = p[next];
        return (a.y + b.y) * (a.x - b.x) + (b.x - d.x) * (b.y + d.y) + (d.x - a.x) * (d.y + a.y);
    };
    double s = sum();
    while (std::fabs(s) <= 0.00001) {
        c = (c + n - 1) % n;
        next = (next + 1) % n;
        if (next == low || c == low || c == next) break;
        s = sum();
    }
    orientation = s < 0.0 ? 0 : 1;
}

void CContour::RemoveRepeatedPoints() {
    if (points.size() < 2) return;
    auto kept = points.begin();
    for (auto it = std::next(kept); it != points.end();) {
        if (it->x == kept->x && it->y == kept->y && it->z == kept->z) {
            it = points.erase(it);
        } else {
            kept = it++;
        }
    }
}

void CContour::RemoveClosingPoint() {
    if (!points.empty() && SamePlace(points.front(), points.back())) points.pop_front();
}

void CContour::CutLoop(size_t q, size_t p, bool pIsEnd) {
    const size_t count = points.size();
    const size_t end = pIsEnd ? count : p;
    const size_t loop = end - q;
    auto at = [&](size_t i) { return std::next(points.begin(), std::ptrdiff_t(i)); };
    if (loop <= count / 2) {
        points.erase(at(q), at(end));
        return;
    }
    // The loop is the larger part: it stays, without its ends.
    if (!pIsEnd) points.erase(at(p - 1), points.end());
    points.erase(points.begin(), at(q + 1));
}

void CContour::RemoveSelfIntersections() {
    while (points.size() > 3) {
        const std::vector<OutlinePoint> p(points.begin(), points.end());
        const size_t n = p.size();
        bool cut = false;
        for (size_t i = 0; i + 3 <= n && !cut; ++i) {
            for (size_t j = i + 2; j < i + 2 + kCrossingReach && j + 1 < n; ++j) {
                if (SegmentsCross(p[i], p[i + 1], p[j], p[j + 1])) {
                    CutLoop(i + 1, j + 1, false);
                    cut = true;
                    break;
                }
            }
        }
        if (!cut) {
            for (size_t k = 1; k + 3 <= n; ++k) {
                if (SegmentsCross(p[k], p[k + 1], p[n - 1], p[0])) {
                    CutLoop(k + 1, 0, true);
                    cut = true;
                    break;
                }
            }
        }
        if (!cut) return;
    }
}

void CContour::Simplify(double tolerance) {
    if (points.size() < 3 || tolerance == 0.0) return;
    const auto last = std::prev(points.end());
    for (auto anchor = points.begin();;) {
        auto e = std::next(anchor);
        if (e == points.end() || e == last) return; // fewer than two points after the anchor
        ++e;
        if (MaxDeviation(anchor, e) < tolerance) {
            auto passed = e;
            while (e != last) {
                ++e;
                if (!(MaxDeviation(anchor, e) < tolerance)) break;
                passed = e;
            }
            points.erase(std::next(anchor), passed);
        }
        ++anchor;
    }
}

bool CContour::IsTiny() const {
    const size_t n = points.size();
    if (n < 3) return true;
    if (n > 5) return false;
    const std::vector<OutlinePoint> p(points.begin(), points.end());
    auto isShort = [&](size_t a, size_t b) { return Side(p[a], p[b]) < kShortSide; };
    if (n == 3) return isShort(0, 1) || isShort(1, 2) || isShort(2, 0);
    if (n == 4) return (isShort(0, 1) && isShort(2, 3)) || (isShort(1, 2) && isShort(3, 0));
    const bool ab = isShort(0, 1), bc = isShort(1, 2), cd = isShort(2, 3), de = isShort(3, 4),
               ea = isShort(4, 0);
    return (ab && cd && (ea || de)) || (bc && de && ea);
}

bool CContour::ContainsPoint(double x, double y) const {
    if (points.empty()) return false;
    bool inside = false;
    const OutlinePoint* previous = &points.back();
    for (const OutlinePoint& current : points) {
        const OutlinePoint& q = *previous;
        const OutlinePoint& r = current;
        const double low = std::min(q.y, r.y), high = std::max(q.y, r.y);
        if (y >= low && y < high) {
            const double xi = r.x + (q.x - r.x) * (y - r.y) / (q.y - r.y);
            if (x < xi) inside = !inside;
        }
        previous = &current;
    }
    return inside;
}

void CContour::UpdateEdgeAngles() {
    if (points.size() < 3) return;
    const OutlinePoint* previous = &points.back();
    // The first point's angle needs the last point as it was: compute every angle from the old
    // coordinates (x and y do not change, only z).
    for (OutlinePoint& p : points) {
        double angle = std::atan2(p.y - previous->y, p.x - previous->x);
        if (angle < 0.0) angle += kTwoPi;
        p.z = angle;
        previous = &p;
    }
}

void AppendContour(ContourList& list) {
    list.emplace_back();
}

void ClearTinyContours(ContourList& list) {
    for (CContour& contour : list)
        if (contour.IsTiny()) contour.points.clear();
}

int32_t Relation(const CContour& a, const CContour& b) {
    if (b.points.empty()) return 0;
    // A point on the other contour's edge (contours of a glyph that share a corner or a side) is neither
    // inside nor outside it.
    size_t inside = 0, outside = 0;
    for (const OutlinePoint& p : a.points) {
        const int32_t place = Place(b, p);
        inside += place > 0 ? 1 : 0;
        outside += place < 0 ? 1 : 0;
    }
    if (inside > 0) return outside == 0 ? 1 : 3;
    // b lies inside a only when no point of b lies outside it: a contour that starts inside a and leaves it
    // (two strokes of a glyph crossing at a junction) overlaps a and must not become a's hole.
    if (a.points.empty()) return 0;
    size_t holds = 0;
    for (const OutlinePoint& p : b.points) {
        const int32_t place = Place(a, p);
        if (place < 0) return holds > 0 ? 3 : 0;
        holds += place > 0 ? 1 : 0;
    }
    return holds > 0 ? 2 : 0;
}

void CShapeSet::GroupByNesting(ContourList& list, Fill fill) {
    ClearShapes();
    const size_t n = list.size();
    if (n == 0) return;
    std::vector<CContour*> contour;
    contour.reserve(n);
    for (CContour& c : list) contour.push_back(&c);
    // relation[i * n + j] = Relation(contour i, contour j).
    std::vector<uint8_t> relation(n * n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const int32_t code = Relation(*contour[i], *contour[j]);
            relation[i * n + j] = uint8_t(code);
            relation[j * n + i] = uint8_t(code == 1 ? 2 : code == 2 ? 1 : code);
        }
    }
    std::vector<size_t> depth(n, 0);
    for (size_t x = 0; x < n; ++x)
        for (size_t k = 0; k < n; ++k)
            if (relation[x * n + k] == 1) ++depth[x];
    std::vector<bool> grouped(n, false);
    auto depthInside = [&](size_t c, size_t x) -> size_t {
        if (x == c || grouped[x] || relation[x * n + c] != 1) return 0;
        return depth[x];
    };
    std::vector<std::vector<size_t>> groups;
    auto startGroup = [&](size_t outer) {
        groups.push_back({outer});
        grouped[outer] = true;
        return groups.size() - 1;
    };
    // The collection walk, depth first without recursion: a frame scans the contours inside `owner`
    // at `level` from `next` on; odd levels add holes to `group`, even levels start groups.
    struct Frame {
        size_t owner;
        size_t level;
        size_t group;
        size_t next;
    };
    // The way the outermost contours run, when they all run one way (2: the fill is not by winding or
    // no outermost contour has points; 3: they disagree).
    uint8_t outerWay = 2;
    if (fill == Fill::kByWinding) {
        for (size_t x = 0; x < n && outerWay != 3; ++x) {
            if (depth[x] != 0 || contour[x]->points.empty()) continue;
            if (outerWay == 2)
                outerWay = contour[x]->orientation;
            else if (outerWay != contour[x]->orientation)
                outerWay = 3;
        }
    }
    if (outerWay < 2) {
        std::vector<size_t> groupOf(n, n);
        for (size_t x = 0; x < n; ++x)
            if (!contour[x]->points.empty() && (depth[x] == 0 || contour[x]->orientation == outerWay))
                groupOf[x] = startGroup(x);
        for (size_t x = 0; x < n; ++x) {
            if (contour[x]->points.empty() || groupOf[x] != n || grouped[x]) continue;
            // The innermost outline holding it: overlapping holes of other outlines may hold it too.
            size_t holder = n;
            for (size_t k = 0; k < n; ++k)
                if (relation[x * n + k] == 1 && groupOf[k] != n && (holder == n || depth[k] > depth[holder]))
                    holder = k;
            if (holder != n) {
                groups[groupOf[holder]].push_back(x);
                grouped[x] = true;
            } else {
                startGroup(x);
            }
        }
    }
    std::vector<Frame> stack;
    for (size_t x = 0; x < n && outerWay >= 2; ++x) {
        if (grouped[x] || depth[x] != 0) continue;
        stack.push_back({x, 1, startGroup(x), 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            size_t found = n;
            for (size_t i = frame.next; i < n; ++i) {
                if (depthInside(frame.owner, i) == frame.level) {
                    found = i;
                    break;
                }
            }
            if (found == n) {
                stack.pop_back();
                continue;
            }
            frame.next = found + 1;
            const Frame inner = frame;
            if (inner.level % 2 == 1) {
                groups[inner.group].push_back(found);
                grouped[found] = true;
                stack.push_back({found, inner.level + 1, inner.group, 0});
            } else {
                stack.push_back({found, inner.level + 1, startGroup(found), 0});
            }
        }
    }
    for (const std::vector<size_t>& group : groups) {
        CShape shape;
        CContour& outer = *contour[group[0]];
        if (outer.orientation == 0) outer.Reverse();
        shape.outline.points.splice(shape.outline.points.end(), outer.points);
        for (size_t m = 1; m < group.size(); ++m) {
            CContour& member = *contour[group[m]];
            if (member.orientation == 1) member.Reverse();
            shape.holes.emplace_back();
            shape.holes.back().points.splice(shape.holes.back().points.end(), member.points);
        }
        if (shape.outline.points.empty()) continue;
        shapes.push_back(std::move(shape));
    }
}

void CShapeSet::GroupByOrientation(const ContourList& list) {
    ClearShapes();
    for (const CContour& contour : list) {
        if (contour.orientation != 0 || contour.points.empty()) continue;
        shapes.emplace_back();
        shapes.back().outline.points = contour.points;
    }
    if (!shapes.empty()) {
        CShape& first = shapes.front();
        for (const CContour& contour : list) {
            if (contour.orientation != 1 || contour.points.empty()) continue;
            first.holes.emplace_back();
            first.holes.back().points = contour.points;
        }
        return;
    }
    for (const CContour& contour : list) {
        if (contour.points.empty()) continue;
        shapes.emplace_back();
        shapes.back().outline.points = contour.points;
    }
}

void CShapeSet::UpdateAllEdgeAngles() {
    for (CShape& shape : shapes) {
        shape.outline.UpdateEdgeAngles();
        for (CContour& hole : shape.holes) hole.UpdateEdgeAngles();
    }
}

bool IsSafeCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= kCoordinateLimit;
}

bool IsSafeContour(const CContour& contour) {
    return std::all_of(contour.points.begin(), contour.points.end(), [](const OutlinePoint& p) {
        return IsSafeCoordinate(p.x) && IsSafeCoordinate(p.y) && IsSafeCoordinate(p.z);
    });
}

bool ClearUnsafeContours(ContourList& list) {
    bool cleared = false;
    for (CContour& contour : list) {
        if (!IsSafeContour(contour)) {
            contour.points.clear();
            cleared = true;
        }
    }
    return cleared;
}

} // namespace glyphs
