// Rectangle-list operations of the adornment damage pass.
#include "title/editing/tools/AdornmentGeometry.h"

#include <algorithm>

namespace Lumaret::Implementation {

// Supplies rectangle arithmetic on doubles for damage tracking: snapping, bounding, shifting,
// sorting, span merging and a disjoint union. The list operations work in place on vectors the
// caller owns. DisjointUnion is the centre of it: it cuts the plane into a grid along the input's
// edges, which MergeEdges thins out, marks the covered columns band by band through EdgeIndex, and
// turns covered runs into rectangles. Its band scan needs the order that SortRectsByTop produces.
Rect SnapRectOutward(const Rect& r) {
    if (IsDegenerateSize(r)) return r;
    const double left = std::floor(r.x);
    const double top = std::floor(r.y);
    // The far edge is rounded, not the width: x 0.5 with width 1 gives left 0 and right 2, so
    // width 2. Rounding the width alone would give 1 and lose the part beyond pixel 1.
    const double right = std::ceil(r.x + r.width);
    const double bottom = std::ceil(r.y + r.height);
    return {left, top, right - left, bottom - top};
}

Rect BoundingRect(const Rect* first, const Rect* last) {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Rect* r = first; r != last; ++r) {
        if (IsDegenerateSize(*r)) continue;
        // The first usable member sets all four edges; starting from the zeros would stretch the
        // box to the origin.
        if (!any) {
            left = r->x;
            top = r->y;
            right = r->x + r->width;
            bottom = r->y + r->height;
            any = true;
            continue;
        }
        left = std::min(left, r->x);
        top = std::min(top, r->y);
        right = std::max(right, r->x + r->width);
        bottom = std::max(bottom, r->y + r->height);
    }
    const Rect result{left, top, right - left, bottom - top};
    // The second test also catches a NaN size, which arises when infinite edges are subtracted.
    if (!any || IsDegenerateSize(result)) return {};
    return result;
}

void OffsetRects(std::vector<Rect>& rects, double dx, double dy) {
    for (Rect& r : rects) {
        r.x += dx;
        r.y += dy;
    }
}

void SortRectsByTop(Rect* first, Rect* last) {
    std::sort(first, last, [](const Rect& a, const Rect& b) { return a.y < b.y; });
}

void SortAndMergeSpans(std::vector<Rect>& spans) {
    if (spans.size() < 2) return;
    std::sort(spans.begin(), spans.end(),
              [](const Rect& a, const Rect& b) { return a.x != b.x ? a.x < b.x : a.width > b.width; });
    size_t current = 0;
    for (size_t i = 1; i < spans.size(); ++i) {
        Rect& c = spans[current];
        const double right = c.x + c.width;
        if (spans[i].x < right) {
            // The maximum keeps a span that contains the next one. Spans 0 to 5, 3 to 7 and 7 to 9
            // become 0 to 7 and 7 to 9, since 7 is not below the right edge 7.
            c.width = std::max(right, spans[i].x + spans[i].width) - c.x;
        } else {
            spans[++current] = spans[i];
        }
    }
    spans.resize(current + 1);
}

namespace {

// Sorts the edges and keeps one per cluster of edges closer than the tolerance to the cluster's first.
void MergeEdges(std::vector<double>& edges, double tolerance) {
    std::sort(edges.begin(), edges.end());
    size_t kept = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        // The distance is taken to the kept edge, not to the previous one, so a chain of close
        // edges cannot collapse into one. With tolerance 1, edges 0, 0.6 and 1.2 leave 0 and 1.2.
        if (kept > 0 && edges[i] - edges[kept - 1] < tolerance) continue;
        edges[kept++] = edges[i];
    }
    edges.resize(kept);
}

// The index of the kept edge that stands for value (the last edge not above value + tolerance).
size_t EdgeIndex(const std::vector<double>& edges, double value, double tolerance) {
    const auto it = std::upper_bound(edges.begin(), edges.end(), value + tolerance);
    // With edges 0, 5, 9, value 5 and tolerance 0.5, the first edge above 5.5 is at index 2, so
    // the result is 1. The test for begin keeps the unsigned subtraction from wrapping.
    return it == edges.begin() ? 0 : static_cast<size_t>(it - edges.begin()) - 1;
}

} // namespace

// in and out must be different vectors, because out is emptied before in is read.
void DisjointUnion(std::vector<Rect>& out, std::vector<Rect>& in, std::vector<double>& scratch,
                   double tolerance) {
    out.clear();
    // Only non-empty, finite members take part.
    in.erase(std::remove_if(in.begin(), in.end(),
                            [](const Rect& r) { return IsDegenerateSize(r) || !IsFinite(r); }),
             in.end());
    if (in.empty()) return;
    if (in.size() == 1) {
        out.push_back(in.front());
        return;
    }
    std::vector<double>& xs = scratch;
    xs.clear();
    for (const Rect& r : in) {
        xs.push_back(r.x);
        xs.push_back(r.x + r.width);
    }
    MergeEdges(xs, tolerance);
    // The rows of the grid: each band between two successive top or bottom edges.
    SortRectsByTop(in.data(), in.data() + in.size());
    std::vector<double> ys;
    ys.reserve(in.size() * 2);
    for (const Rect& r : in) {
        ys.push_back(r.y);
        ys.push_back(r.y + r.height);
    }
    MergeEdges(ys, tolerance);
    const size_t columns = xs.size() > 0 ? xs.size() - 1 : 0;
    std::vector<uint8_t> covered(columns);
    // Rectangles of the band above that may still grow downwards: (index in out).
    std::vector<size_t> open, nextOpen;
    // Rectangles {0,0,10,10} and {5,5,10,10} give the edges 0, 5, 10, 15 both ways and three
    // bands, with the results {0,0,10,5}, {0,5,15,5} and {5,10,10,5}.
    for (size_t band = 0; band + 1 < ys.size(); ++band) {
        std::fill(covered.begin(), covered.end(), uint8_t{0});
        const double top = ys[band];
        const double bottom = ys[band + 1];
        for (const Rect& r : in) {
            if (r.y >= bottom - tolerance) break; // sorted by top: none further reaches this band
            if (r.y + r.height <= top + tolerance) continue;
            const size_t from = EdgeIndex(xs, r.x, tolerance);
            const size_t to = EdgeIndex(xs, r.x + r.width, tolerance);
            // Columns run from one edge to the next, so the range is half open; a rectangle whose
            // two sides map to the same edge covers none.
            for (size_t c = from; c < to && c < columns; ++c) covered[c] = 1;
        }
        nextOpen.clear();
        size_t c = 0;
        while (c < columns) {
            if (!covered[c]) {
                ++c;
                continue;
            }
            size_t end = c;
            while (end < columns && covered[end]) ++end;
            const double left = xs[c];
            const double right = xs[end];
            // Continue a rectangle of the band above with the same columns, else start a new one.
            bool grown = false;
            for (size_t index : open) {
                Rect& above = out[index];
                if (above.x == left && above.x + above.width == right) {
                    // Members {0,0,4,4} and {0,2,4,4} make bands ending at 2, 4 and 6; the one
                    // output rectangle grows to height 6 instead of being split in three.
                    above.height = bottom - above.y;
                    nextOpen.push_back(index);
                    grown = true;
                    break;
                }
            }
            if (!grown) {
                out.push_back({left, top, right - left, bottom - top});
                nextOpen.push_back(out.size() - 1);
            }
            c = end;
        }
        // Only rectangles that reach this band's bottom stay open, so nothing is extended across
        // an uncovered band.
        open.swap(nextOpen);
    }
}

} // namespace Lumaret::Implementation
