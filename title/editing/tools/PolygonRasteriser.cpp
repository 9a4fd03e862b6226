// The polygon adornments' scan converter and four-edge clip.
#include "title/editing/tools/PolygonRasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lumaret::Implementation {

namespace {

// Rows are kept in 32 bits: a row beyond them is clamped before the conversion.
int32_t ClampRow(double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // The negated comparison also catches NaN. Casting a value outside the 32-bit range would be
    // undefined, so both ends are handled before the cast.
    if (!(value > kLow)) return std::numeric_limits<int32_t>::min();
    if (!(value < kHigh)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value); // toward zero
}

// Quarter columns of a crossing, truncated toward zero; crossings far outside any span are clamped
// to a range that no 32-bit column reaches, so that the conversion stays defined.
int64_t QuarterColumn(double crossing) {
    // The furthest 32-bit column is about 8.6e9 quarter columns from zero, well inside this limit,
    // so clamping does not change which side of a span a crossing lies on.
    constexpr double kLimit = 1e12;
    if (!(crossing > -kLimit)) return static_cast<int64_t>(-kLimit);
    if (!(crossing < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(crossing);
}

// RasteriseSpan reads each list from the front and needs it in ascending order. MoveList does not
// keep that order: it fills gaps from the back, appends new edges, and sides may cross each other
// between rows.
void SortByCrossing(std::vector<RasteriserEdge>& edges) {
    std::sort(edges.begin(), edges.end(),
              [](const RasteriserEdge& a, const RasteriserEdge& b) { return a.crossing < b.crossing; });
}

// Moves a list from sample line y0 to y1 (quarter pixels): drops ended edges, moves the crossings and
// adds the edges of the vertices passed.
void MoveList(RasteriserState& state, std::vector<RasteriserEdge>& edges, double y0, double y1) {
    for (size_t i = 0; i < edges.size();) {
        // An edge ending exactly on the sample line is dropped, while a side starting there is
        // added below. A vertex on the line thus passes from one side to the next without being
        // counted twice.
        if (edges[i].endY <= y1) {
            // The last edge fills the gap, so i stays put to test the edge just moved in.
            edges[i] = edges.back();
            edges.pop_back();
        } else {
            ++i;
        }
    }
    // Done before new edges are added, as those get their crossing at y1 directly.
    for (RasteriserEdge& edge : edges) edge.crossing += (y1 - y0) * edge.slope;
    const size_t count = static_cast<size_t>(state.last - state.first);
    // nextVertex is shared by all four lists and only moves forward, so the sample lines must be
    // visited from top to bottom.
    while (state.nextVertex < state.sortedVertices.size() &&
           4 * state.sortedVertices[state.nextVertex]->y <= y1) {
        const Point* u = state.sortedVertices[state.nextVertex];
        const size_t index = static_cast<size_t>(u - state.first);
        // The indices wrap round, which makes the side from the last point to the first part of
        // the polygon.
        const Point* neighbours[2] = {state.first + (index + count - 1) % count,
                                      state.first + (index + 1) % count};
        for (const Point* w : neighbours) {
            // Only sides that reach below the sample line are added, each from its upper end. This
            // leaves out horizontal sides, and since u is at or above y1 and w below it, the
            // slope's divisor cannot be zero.
            if (!(4 * w->y > y1)) continue;
            RasteriserEdge edge;
            edge.slope = (u->x - w->x) / (u->y - w->y);
            // With u at (2, 1), slope 0.5 and y1 = 4.5 the crossing is 8 + 0.5 * 0.5 = 8.25
            // quarter columns.
            edge.crossing = 4 * u->x + (y1 - 4 * u->y) * edge.slope;
            edge.endY = 4 * w->y;
            edges.push_back(edge);
        }
        ++state.nextVertex;
    }
}

} // namespace

void BuildRasteriser(RasteriserState& state, const Point* first, const Point* last) {
    // The pointers are kept, not the points: the array must stay in place and unchanged until the
    // next build.
    state.first = first;
    state.last = last;
    for (auto& list : state.subRowEdges) list.clear();
    state.sortedVertices.clear();
    state.nextVertex = 0;
    // NaN would break the ordering std::sort relies on, so all points are checked before any is
    // sorted.
    bool finite = first != nullptr && last > first;
    for (const Point* p = first; finite && p != last; ++p) finite = IsFinite(*p);
    if (!finite) {
        // No points (or one that cannot be sorted or scanned): nothing is ever painted.
        state.first = state.last = nullptr;
        state.currentRow = 0;
        return;
    }
    for (const Point* p = first; p != last; ++p) state.sortedVertices.push_back(p);
    std::sort(state.sortedVertices.begin(), state.sortedVertices.end(),
              [](const Point* a, const Point* b) { return a->y < b->y; });
    // Starting at row -10000 or higher up lets rows be reached by moving forward. The distance
    // costs nothing extra, because MoveList crosses any gap in one step.
    state.currentRow = std::min(-10000, ClampRow(state.sortedVertices.front()->y - 1));
}

void AdvanceToRow(RasteriserState& state, int32_t row) {
    if (row == state.currentRow) return;
    if (state.first == state.last) {
        state.currentRow = row;
        return;
    }
    // Edges already dropped cannot be recovered, so going up means starting again from the top.
    // Painting rows in ascending order avoids the rebuild.
    if (row < state.currentRow) {
        BuildRasteriser(state, state.first, state.last);
        // The row is at or above the starting row, and the lists stay empty.
        if (!(row > state.currentRow)) {
            state.currentRow = row;
            return;
        }
    }
    const double r4 = 4.0 * row;
    auto& lists = state.subRowEdges;
    // Sub-row 3 of the old row is the lowest line scanned so far, so the new row carries on from
    // it. Each further sub-row then starts from a copy of the one before, a quarter pixel higher
    // up.
    lists[0] = lists[3];
    MoveList(state, lists[0], 4.0 * state.currentRow + 3.5, r4 + 0.5);
    for (int k = 1; k < 4; ++k) {
        lists[k] = lists[k - 1];
        MoveList(state, lists[k], r4 + k - 0.5, r4 + k + 0.5);
    }
    // Sorted only once all four are final, since each list is copied from its predecessor and
    // moving does not depend on order.
    for (auto& list : lists) SortByCrossing(list);
    state.currentRow = row;
}

namespace {

// The running state of one span: the pixel being finished and its coverage so far.
struct SpanPainter {
    uint32_t* pixel;
    uint32_t colour;
    uint32_t alpha;
    uint32_t counter = 0;

    // Paints the run of quarter columns a to b with n sub-rows covered.
    void Run(int64_t a, int64_t b, uint32_t n) {
        // A crossing left of the span ends before the run starts: nothing is painted, but the
        // caller still toggles its mask.
        if (b < a) return;
        // Quarter columns left in the pixel that holds a. The double remainder keeps this within 1
        // to 4 for negative columns as well.
        const int64_t r = 4 - (((a % 4) + 4) % 4);
        if (b - a < r) {
            counter += static_cast<uint32_t>(b - a) * n;
            return;
        }
        // A run from 5 to 14 with n = 3 and alpha 255 adds 3 * 3 = 9 and writes alpha 2295 >> 4 =
        // 143, fills one whole pixel with 765 >> 2 = 191, and carries 2 * 3 = 6 into the next
        // pixel.
        counter += static_cast<uint32_t>(r) * n;
        *pixel++ = (colour & 0x00FFFFFFu) | (((alpha * counter) >> 4) << 24);
        counter = 0;
        a += r;
        const int64_t q = ((b % 4) + 4) % 4;
        const int64_t full = (b - q - a) / 4;
        const uint32_t fullAlpha = (alpha * n) >> 2;
        // Whole pixels without coverage are passed over and keep what the buffer held.
        if (fullAlpha != 0) {
            std::fill(pixel, pixel + full, (colour & 0x00FFFFFFu) | (fullAlpha << 24));
        }
        pixel += full;
        counter = static_cast<uint32_t>(q) * n;
    }
};

} // namespace

void RasteriseSpan(const RasteriserState& state, uint32_t* pixels, uint32_t colour, int32_t x0, int32_t x1) {
    const int64_t X0 = 4 * static_cast<int64_t>(x0);
    const int64_t X1 = 4 * static_cast<int64_t>(x1);
    SpanPainter painter{pixels, colour, colour >> 24};
    uint32_t mask = 0;
    std::array<size_t, 4> read{0, 0, 0, 0};
    int64_t previous = X0;
    for (;;) {
        const int64_t e = std::max(previous, X0);
        // X1 is a multiple of 4, so a run that reaches it has already written the last pixel and
        // nothing is left in the counter.
        if (X1 < e) return;
        int best = -1;
        int64_t d = 0;
        for (int k = 3; k >= 0; --k) { // the higher sub-row wins on equal crossings
            const auto& list = state.subRowEdges[k];
            if (read[k] >= list.size()) continue;
            const int64_t crossing = QuarterColumn(list[read[k]].crossing);
            // This merges the four sorted lists: each round takes the leftmost crossing not yet
            // read.
            if (best < 0 || crossing < d) {
                best = k;
                d = crossing;
            }
        }
        if (best < 0) {
            painter.Run(e, X1, kCoverageTable[mask]);
            return;
        }
        painter.Run(e, std::min(X1, d), kCoverageTable[mask]);
        ++read[best];
        // Each crossing turns its sub-row from outside to inside or back, which is the even-odd
        // rule. Mask 0b0101 means sub-rows 0 and 2 are inside, a coverage of 2.
        mask ^= 1u << best;
        previous = d;
    }
}

std::vector<Point> ClipToRect(const std::vector<Point>& polygon, const Rect& rect) {
    struct Bound {
        bool horizontal; // the bound limits y (else x)
        bool upper;
        double value;
    };
    const Bound bounds[4] = {{false, false, rect.x},
                             {false, true, rect.x + rect.width},
                             {true, false, rect.y},
                             {true, true, rect.y + rect.height}};
    std::vector<Point> current = polygon;
    std::vector<Point> next;
    for (const Bound& bound : bounds) {
        next.clear();
        const auto coordinate = [&](const Point& p) { return bound.horizontal ? p.y : p.x; };
        const auto inside = [&](const Point& p) {
            const double c = coordinate(p);
            return bound.upper ? c <= bound.value - kGeometryTolerance : c > bound.value - kGeometryTolerance;
        };
        for (size_t i = 0; i < current.size(); ++i) {
            // The first point is paired with the last, so the closing side is clipped too.
            const Point& p = current[i == 0 ? current.size() - 1 : i - 1];
            const Point& q = current[i];
            const double extent = coordinate(q) - coordinate(p);
            // A side running along the bound has no usable cut, and dividing by its tiny extent
            // would blow up t.
            if (std::fabs(extent) >= kGeometryTolerance) {
                // From x = -2 to x = 6 against a bound at 0, t is 2 / 8 = 0.25. Cuts within the
                // tolerance of either end are left out, so they do not double a vertex.
                const double t = (bound.value - coordinate(p)) / extent;
                if (t > kGeometryTolerance && t < 1 - kGeometryTolerance) {
                    Point cut{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
                    (bound.horizontal ? cut.y : cut.x) = bound.value;
                    // The cut goes in before q, which keeps the points in order around the
                    // polygon.
                    next.push_back(cut);
                }
            }
            if (inside(q)) next.push_back(q);
        }
        current.swap(next);
    }
    return current;
}

} // namespace Lumaret::Implementation
