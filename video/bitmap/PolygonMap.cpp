// Polygon mapping: the entry's dispatch, the source and filter set-up, the edge lists of the plain
// and the smoothed scan, the scans themselves and the coverage of smoothed edge pixels. Everything a
// call needs lives in its own frame; rows wider than the stack buffers take heap rows of the
// destination's width.
#include "video/bitmap/PolygonMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "video/bitmap/FillSpans.h"
#include "video/bitmap/Kernels.h"

namespace zephrel {

namespace {

// Stands for the first row of a next edge once WalkEdges has used up its list, so that the length
// of a run is then set by the remaining rows of the active edges.
constexpr int32_t kListEnd = 100000000;

// trunc(value x scale) when it is finite and fits 32 bits.
bool ToFixed(double value, double scale, int32_t& out) {
    const double scaled = value * scale;
    // The range is tested on the double, because converting a value that does not fit int32_t is
    // undefined. Both bounds are exclusive: 2147483647.9 still truncates to 2147483647, while
    // -2147483648.0 itself is refused.
    if (!std::isfinite(scaled) || scaled <= -2147483648.0 || scaled >= 2147483648.0) return false;
    out = int32_t(scaled);
    return true;
}
// trunc(value x 4096) of a position the scan has stepped to, kept within 32 bits.
int32_t StepFixed(float value) {
    const double scaled = double(value) * 4096.0;
    // Written as a negated comparison so that NaN lands here as well and becomes INT32_MIN. Unlike
    // ToFixed this saturates instead of failing, since the x of a nearly horizontal edge can step
    // far outside the image in the middle of a scan.
    if (!(scaled > -2147483648.0)) return INT32_MIN;
    if (scaled >= 2147483647.0) return INT32_MAX;
    return int32_t(scaled);
}
// An int64 limit as a float no larger than it.
float FloorToFloat(int64_t value) {
    float f = float(value);
    // A float holds 24 significant bits, so large limits round. 327679984 (5000 x 65536 - 16)
    // becomes 327680000, which is too large, and nextafter takes it down to 327679968. The test is
    // made in integers because comparing in float would round the limit again.
    if (int64_t(double(f)) > value) f = std::nextafter(f, -INFINITY);
    return f;
}

// A buffer of n elements on the stack up to N, on the heap beyond.
template <class T, size_t N> class RowBuffer {
public:
    explicit RowBuffer(size_t n) {
        if (n > N) heap_.assign(n, T{});
        data_ = n > N ? heap_.data() : local_.data();
        // The elements start at zero in both cases: the vector by assign, the local array here,
        // and there for the first n only. For a heap buffer this repeats the zeroes of its first N
        // elements.
        std::fill(data_, data_ + std::min(n, N), T{});
    }
    // data_ points into the object itself while the local array is in use, so a copied buffer
    // would go on writing to the one it came from.
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    T* data() { return data_; }

private:
    std::array<T, N> local_;
    std::vector<T> heap_;
    T* data_;
};

// One polygon edge, active on the rows (or sub-rows) [firstRow, endRow). x is its position in
// pixels at the centre of firstRow and dxdy its step per row. Its source terms are straight lines
// in y: at height yc, u is du * yc + uBase, and likewise v and w. Both scans use the same record,
// so yc must be in the unit the edge was built with.
struct Edge {
    int32_t firstRow = 0, endRow = 0;
    float dxdy = 0, x = 0;
    float du = 0, uBase = 0, dv = 0, vBase = 0, dw = 0, wBase = 1;
};

// An edge while the scan crosses it. x belongs to the current row and is moved by the visitor,
// remaining is counted down by WalkEdges. edge points into the EdgeList, which has to outlive the
// walk and stay unchanged during it.
struct Active {
    int32_t remaining;
    float x, dxdy;
    const Edge* edge;
};

// Records sorted by first row, the newest first among equal ones.
struct EdgeList {
    std::array<Edge, kMapMaxVertices> edges;
    int count = 0;
    void insert(const Edge& edge) {
        int at = 0;
        while (at < count && edges[size_t(at)].firstRow < edge.firstRow) ++at;
        // Makes room without a capacity test. Both edge builders add at most one edge per vertex,
        // and MapPolygon refuses more than kMapMaxVertices vertices, so the array suffices.
        for (int i = count; i > at; --i) edges[size_t(i)] = edges[size_t(i - 1)];
        edges[size_t(at)] = edge;
        ++count;
    }
};

// Source terms of a vertex: (u, v) scaled, or (u w, v w) for a perspective polygon.
struct Terms {
    float u, v, w;
};

// h and t are the edge's height and top in 1/4096 row, and 268435456 is 65536 x 4096, so du comes
// out in 1/65536 source pixel per whole row. For u from 0 to 8 between y = 2 and y = 6, h is 16384
// and t 8192: du = 131072, two source pixels per row, and uBase = -262144, which gives 0 at y = 2
// and 8 x 65536 at y = 6. The w terms stay unscaled.
void Gradients(Edge& edge, const Terms& top, const Terms& bottom, float h, float t, float vscale,
               bool perspective) {
    edge.du = (bottom.u - top.u) * 268435456.0f / h;
    edge.uBase = top.u * 65536.0f - t * edge.du / 4096.0f;
    edge.dv = (bottom.v - top.v) * 268435456.0f / h * vscale;
    edge.vBase = vscale * top.v * 65536.0f - t * edge.dv / 4096.0f;
    if (perspective) {
        edge.dw = (bottom.w - top.w) / h * 4096.0f;
        edge.wBase = top.w - t * edge.dw / 4096.0f;
    } else {
        edge.dw = 0;
        edge.wBase = 1.0f;
    }
}

// The polygon in fixed point, with its longest edge for the filter choice.
struct Polygon {
    const map_vertex* vertices;
    int32_t count;
    std::array<int32_t, kMapMaxVertices> x{}, y{}, sub{};
    float longDx = 0, longDy = 0, longDu = 0, longDv = 0;
};

// Fills in the fixed-point vertices and the longest edge. It answers false, and the callers then
// draw nothing, as soon as a vertex has a term that is not finite or a position too large for
// fixed point.
bool FixPolygon(Polygon& polygon) {
    float longest = 0;
    for (int32_t i = 0; i < polygon.count; ++i) {
        const map_vertex& vertex = polygon.vertices[i];
        const map_vertex& previous = polygon.vertices[(i + polygon.count - 1) % polygon.count];
        if (!std::isfinite(vertex.u) || !std::isfinite(vertex.v) || !std::isfinite(vertex.w)) return false;
        // Holds y in negated 1/4096 sub-rows, three sub-rows to the row, hence -12288. Subtracting
        // it from 2047 and masking then rounds to the nearest boundary: y = 1.5 is 18432, or 4.5
        // sub-rows; 18432 + 2047 = 20479 masks to 16384, sub-row 4.
        int32_t sub = 0;
        if (!ToFixed(vertex.x, 4096, polygon.x[size_t(i)]) ||
            !ToFixed(vertex.y, 4096, polygon.y[size_t(i)]) || !ToFixed(vertex.y, -12288, sub))
            return false;
        // The vertex's y on the nearest sub-row boundary (halves down), in 1/4096 sub-row.
        polygon.sub[size_t(i)] = int32_t((int64_t(2047) - sub) & ~int64_t(4095));
        const float dx = vertex.x - previous.x, dy = vertex.y - previous.y;
        // Strictly greater, so the first of several equally long edges is kept. If the vertices
        // all coincide, the long terms stay zero.
        if (dx * dx + dy * dy > longest) {
            longest = dx * dx + dy * dy;
            polygon.longDx = dx, polygon.longDy = dy;
            polygon.longDu = vertex.u - previous.u, polygon.longDv = vertex.v - previous.v;
        }
    }
    return true;
}

// The edges of the plain scan: rows whose centre lies in [Y_top, Y_bottom) to 1/4096.
EdgeList PlainEdges(const Polygon& polygon, int32_t height, float vscale, bool perspective, bool gradients) {
    EdgeList list;
    for (int32_t i = 0; i < polygon.count; ++i) {
        const int32_t p = (i + polygon.count - 1) % polygon.count;
        // Orders the two ends by height, so the winding direction of the polygon does not matter.
        const bool previousTop = polygon.y[size_t(p)] <= polygon.y[size_t(i)];
        const int32_t t = previousTop ? p : i, b = previousTop ? i : p;
        // The centre of the first row at or below the vertex. y = 2.5 is 10240, which rounds to
        // 8192 + 2048 = 10240, row 2; y = 2.6 is 10649 and gives 14336, row 3. The bottom end uses
        // the same formula as an exclusive limit, so polygons meeting at a vertex height neither
        // share a row nor leave one out.
        const int64_t topRow = ((int64_t(polygon.y[size_t(t)]) + 2047) & ~int64_t(4095)) + 2048;
        const int64_t bottomRow = ((int64_t(polygon.y[size_t(b)]) + 2047) & ~int64_t(4095)) + 2048;
        // The edge passes no row centre. Horizontal edges leave here too, ahead of the division by
        // the height.
        if (topRow == bottomRow) continue;
        Edge edge;
        edge.firstRow = int32_t(topRow >> 12);
        // Edges that start below the image are dropped, but one that starts above it keeps its
        // negative first row. Its x is stepped down from there, and DrawsRow holds back the rows
        // above the image.
        if (edge.firstRow >= height) continue;
        edge.endRow = int32_t(std::min<int64_t>(bottomRow >> 12, height));
        const float xt = float(polygon.x[size_t(t)]), xb = float(polygon.x[size_t(b)]);
        const float yt = float(polygon.y[size_t(t)]), yb = float(polygon.y[size_t(b)]);
        edge.dxdy = (xb - xt) / (yb - yt);
        // Moves x from the vertex to the first row centre. For a top at (1, 2.25) and a slope of
        // 1, the centre is at 10240 and the vertex at 9216, so x = (1024 + 4096) / 4096 = 1.25.
        edge.x = (float(topRow - polygon.y[size_t(t)]) * edge.dxdy + xt) / 4096.0f;
        if (gradients) {
            const map_vertex& top = polygon.vertices[t];
            const map_vertex& bottom = polygon.vertices[b];
            const Terms tt =
                perspective ? Terms{top.u * top.w, top.v * top.w, top.w} : Terms{top.u, top.v, 1};
            const Terms tb = perspective ? Terms{bottom.u * bottom.w, bottom.v * bottom.w, bottom.w}
                                         : Terms{bottom.u, bottom.v, 1};
            Gradients(edge, tt, tb, yb - yt, yt, vscale, perspective);
        }
        list.insert(edge);
    }
    return list;
}

// The edges of the smoothed scan, per sub-row: vertex y snapped to whole sub-rows.
EdgeList SubRowEdges(const Polygon& polygon, int32_t height, float vscale, bool perspective, bool gradients) {
    EdgeList list;
    const int64_t subRows = 3 * int64_t(height);
    for (int32_t i = 0; i < polygon.count; ++i) {
        const int32_t p = (i + polygon.count - 1) % polygon.count;
        const bool previousTop = polygon.sub[size_t(p)] <= polygon.sub[size_t(i)];
        const int32_t t = previousTop ? p : i, b = previousTop ? i : p;
        const int32_t top = polygon.sub[size_t(t)], bottom = polygon.sub[size_t(b)];
        if (top == bottom) continue;
        Edge edge;
        // The snapped y is a whole number of sub-rows, so the shift is exact and no centre
        // rounding is needed as in PlainEdges.
        edge.firstRow = top >> 12;
        if (edge.firstRow >= subRows) continue;
        edge.endRow = int32_t(std::min<int64_t>(bottom >> 12, subRows));
        const float xt = float(polygon.x[size_t(t)]), xb = float(polygon.x[size_t(b)]);
        // Both ends fit 32 bits, their distance need not (an edge from far above to far below).
        edge.dxdy = (xb - xt) / float(int64_t(bottom) - top);
        // Half a step takes x from the top of the first sub-row to its middle. The vertex keeps
        // its own x although its y was snapped; edges meeting there use the same snapped y and
        // therefore still meet.
        edge.x = xt / 4096.0f + edge.dxdy * 0.5f;
        if (gradients) {
            const map_vertex& vt = polygon.vertices[t];
            const map_vertex& vb = polygon.vertices[b];
            const Terms tt = perspective ? Terms{vt.u * vt.w, vt.v * vt.w, vt.w} : Terms{vt.u, vt.v, 1};
            const Terms tb = perspective ? Terms{vb.u * vb.w, vb.v * vb.w, vb.w} : Terms{vb.u, vb.v, 1};
            // Height and top are in sub-rows here, so the gradients are per sub-row and the
            // smoothed scan has to pass yc in sub-rows.
            Gradients(edge, tt, tb, float(int64_t(bottom) - top), float(top), vscale, perspective);
        }
        list.insert(edge);
    }
    return list;
}

// Walks rows (or sub-rows) of an edge list as runs between changes of the active edges, calling
// visit(row, entries, run) with the active entries at the run's first row; visit advances the
// entries' x over the run itself and answers how far it went.
template <class Visit> void WalkEdges(const EdgeList& list, Visit visit) {
    if (list.count == 0) return;
    std::vector<Active> active;
    active.reserve(kMapMaxVertices);
    int next = 0;
    int64_t row = list.edges[0].firstRow;
    for (;;) {
        // Edges join only on an exact match of their first row. This works because the list is
        // sorted and a run is cut off at nextFirst, so the walk stops at each first row in turn.
        while (next < list.count && list.edges[size_t(next)].firstRow == row) {
            const Edge& edge = list.edges[size_t(next++)];
            active.push_back({edge.endRow - edge.firstRow, edge.x, edge.dxdy, &edge});
        }
        const int64_t nextFirst = next < list.count ? list.edges[size_t(next)].firstRow : kListEnd;
        if (active.empty()) {
            if (next >= list.count) return;
            // No edge is active, so the gap up to the next one is skipped without calling visit.
            row = nextFirst;
            continue;
        }
        // A run ends where the next edge begins or the first active one ends, whichever comes
        // sooner, so the set of edges is constant within it. With edges of 10 and 4 rows left and
        // the next starting 6 rows on, the run is 4.
        int64_t run = nextFirst - row;
        for (const Active& entry : active) run = std::min<int64_t>(run, entry.remaining);
        if (run <= 0) run = 1;
        // The row moves on by run itself, so the visitor has to deal with the whole run, including
        // the x of entries on rows it does not draw.
        visit(row, active, run);
        row += run;
        for (Active& entry : active) entry.remaining -= int32_t(run);
        active.erase(
            std::remove_if(active.begin(), active.end(), [](const Active& e) { return e.remaining <= 0; }),
            active.end());
    }
}

// The first pixel whose centre lies at or right of x (to 1/4096 pixel).
int64_t FirstCentre(float x) {
    // x = 2.5 gives (2047 + 10240) >> 12 = 2, the pixel whose centre is exactly there, and x = 2.6
    // gives (2047 + 10649) >> 12 = 3. Both ends of a span use it, the right one as an exclusive
    // end, so neighbouring spans split at the same x share no pixel. The subtraction is in 64 bits
    // because StepFixed can return INT32_MIN.
    return (2047 - int64_t(StepFixed(-x))) >> 12;
}

// ---- what one call draws with ----

struct Setup {
    bmp_image* dst;
    bmp_image* weight; // null, format 7 or format 2
    bmp_image* depth;
    int32_t flags;
    // A row is drawn when (row & fieldMask) equals parity. Without MAP_FIELD_ONLY both are 0 and
    // the test passes for any row.
    int32_t fieldMask, parity;
    // Mapping mode.
    SpanArgs span; // src_base, src_step, u_off, v_off, u_max, v_max filled once
    bool perspective = false;
    // CallKernel chooses among these: kernelA for spans without perspective, kernelB for
    // perspective, kernelC for plain-scan perspective that also takes a depth row or the extra
    // value.
    SpanRoutine kernelA = nullptr, kernelB = nullptr, kernelC = nullptr;
    EdgeBlend blend = nullptr;
    bool colourExtra = false;
    uintptr_t extraValue = 0;
    // Flat-colour mode.
    bool flat = false;
    uint32_t colour = 0;
    int32_t opacity = 0;
    FlatEdge flatEdge = nullptr;
    FlatInterior flatInterior = nullptr;
};

uint8_t* Row(const bmp_image* image, int64_t y) {
    return image->pixels + y * image->stride;
}

// Records full weight for [first, end), pixels that are overwritten rather than blended. A format
// other than the 8-bit one is written as 16 bits, low byte first; WeightPlaneFits has already
// limited the plane to these two.
void MarkFull(const Setup& setup, int64_t y, int64_t first, int64_t end) {
    if (setup.weight == nullptr) return;
    uint8_t* row = Row(setup.weight, y);
    for (int64_t x = first; x < end; ++x) {
        if (setup.weight->format == kFormatWeight8) {
            row[x] = kFullWeight8;
        } else {
            row[2 * x] = uint8_t(kFullWeight16);
            row[2 * x + 1] = uint8_t(kFullWeight16 >> 8);
        }
    }
}

// The span arguments between the left and right records at yc, carried back to pixel 0 at centres.
void SpanTerms(SpanArgs& span, const Edge& left, const Edge& right, float xl, float yc, float inverseWidth,
               bool perspective) {
    // The difference between the edges at yc over the span's width is the step per pixel. The
    // start is then moved from xl to the centre of pixel 0, which is at 0.5. With u = 4 at xl = 2
    // and 12 at xr = 10, du is 1 and u_start 2.5, so pixel 2, centre 2.5, gets 4.5. As the start
    // does not depend on the first pixel drawn, one set of terms serves several partial spans of
    // the row.
    const float du = ((right.du - left.du) * yc + (right.uBase - left.uBase)) * inverseWidth;
    const float dv = ((right.dv - left.dv) * yc + (right.vBase - left.vBase)) * inverseWidth;
    const float dw = ((right.dw - left.dw) * yc + (right.wBase - left.wBase)) * inverseWidth;
    span.du = du;
    span.dv = dv;
    span.u_start = (left.du * yc + left.uBase) - du * (xl - 0.5f);
    span.v_start = (left.dv * yc + left.vBase) - dv * (xl - 0.5f);
    span.dw = perspective ? dw : 0;
    span.w_start = perspective ? (left.dw * yc + left.wBase) - dw * (xl - 0.5f) : 1.0f;
}

// Calls the span kernel of the polygon over [first, last] of dstRow; smoothed spans take only the
// affine or plain perspective kernel.
void CallKernel(const Setup& setup, SpanArgs span, uint8_t* dstRow, int64_t y, int64_t first, int64_t last,
                bool smoothed) {
    span.dst_row = dstRow;
    span.x_first = int32_t(first);
    span.x_last = int32_t(last);
    SpanRoutine kernel = nullptr;
    if (!setup.perspective) {
        kernel = setup.kernelA;
        // The offset goes straight into the start because u is linear here. With perspective
        // u_start holds u times w, where a source offset cannot simply be added, so it stays in
        // u_off. span is a copy, so the addition does not build up when the same terms are used
        // for another call.
        span.u_start += span.u_off;
        span.v_start += span.v_off;
    } else if (!smoothed && setup.depth != nullptr) {
        kernel = setup.kernelC;
        span.extra = reinterpret_cast<uintptr_t>(Row(setup.depth, y));
    } else if (!smoothed && setup.colourExtra) {
        kernel = setup.kernelC;
        span.extra = setup.extraValue;
    } else {
        kernel = setup.kernelB;
    }
    if (kernel != nullptr) kernel(span);
}

bool DrawsRow(const Setup& setup, int64_t row) {
    // Row 0 is tested here because edges may start above the image. There is no test against the
    // height, as the edge lists are already cut to it.
    return row >= 0 && (row & setup.fieldMask) == setup.parity;
}

// ---- plain scan ----

void PlainScan(const Setup& setup, const EdgeList& list) {
    const int32_t width = setup.dst->width;
    std::vector<std::pair<float, const Edge*>> spans;
    spans.reserve(kMapMaxVertices);
    WalkEdges(list, [&](int64_t firstRow, std::vector<Active>& active, int64_t run) {
        for (int64_t row = firstRow; row < firstRow + run; ++row) {
            if (!DrawsRow(setup, row)) {
                // Rows of the other field still have to move the edges, or the next drawn row
                // would use a stale x.
                for (Active& entry : active) entry.x += entry.dxdy;
                continue;
            }
            spans.clear();
            for (Active& entry : active) {
                spans.emplace_back(entry.x, entry.edge);
                entry.x += entry.dxdy;
            }
            std::stable_sort(spans.begin(), spans.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            // Crossings sorted by x are taken in pairs, the polygon lying between 0 and 1, 2 and 3
            // and so on, which also covers concave outlines. A last crossing without a partner is
            // ignored.
            for (size_t i = 0; i + 1 < spans.size(); i += 2) {
                const float xl = spans[i].first, xr = spans[i + 1].first;
                const int64_t first = std::max<int64_t>(0, FirstCentre(xl));
                const int64_t end = std::min<int64_t>(width, FirstCentre(xr));
                // Besides clipped spans this drops those without width, before 1 / (xr - xl) is
                // computed.
                if (first >= end) continue;
                MarkFull(setup, row, first, end);
                SpanArgs span = setup.span;
                // Takes the unclipped xl, so cutting the span at the left border does not shift
                // the source.
                SpanTerms(span, *spans[i].second, *spans[i + 1].second, xl, float(row) + 0.5f,
                          1.0f / (xr - xl), setup.perspective);
                CallKernel(setup, span, Row(setup.dst, row), row, first, end - 1, false);
            }
        }
        return run;
    });
}

// ---- smoothed scan ----

// One edge's crossing of a strip: its ends in 1/4096 pixel, ordered.
struct Crossing {
    int64_t low, high;
};
Crossing CrossingOf(float top, float bottom) {
    const int64_t a = StepFixed(top), b = StepFixed(bottom);
    return {std::min(a, b), std::max(a, b)};
}

// Coverage of pixels [p0, p1) right of (inside = right) or left of an edge crossing the strip; each
// value goes to put(p, value).
template <class Put> void RightOf(const Crossing& edge, int64_t p0, int64_t p1, Put put) {
    // The band is worked in up to three parts: the pixel the edge enters, those it crosses from
    // side to side, and the one it leaves by. For an edge from 0.5 to 2.5 (2048 to 10240) k is 0.5
    // and the pixels get 256, 2048 and 3840, together 1.5 pixels. Here 4096 is a full pixel.
    const int64_t xa = edge.low, xb = edge.high;
    if (p0 >= p1) return;
    // The edge stays inside one pixel, and the area is a trapezoid: from 3.25 to 3.75 in pixel 3
    // it is (32768 - 13312 - 15360) / 2 = 2048, half. A vertical edge ends here or has an empty
    // band, so the division below does not see xb equal to xa.
    if (xa >= 4096 * p0 && xb <= 4096 * (p0 + 1)) {
        put(p0, int32_t(((p0 + 1) * 8192 - xa - xb) >> 1));
        return;
    }
    const float k = 4096.0f / float(xb - xa);
    int64_t p = p0;
    // Skipped when the band was clamped at the left border and the edge entered further left;
    // pixel p0 is then handled by the loop.
    if (xa >= 4096 * p0 && xa < 4096 * (p0 + 1)) {
        const float e = float(4096 * (p0 + 1) - xa);
        put(p0, int32_t(int64_t(e * e * k) >> 13));
        ++p;
    }
    for (; p < p1; ++p) {
        if (4096 * (p + 1) < xb) {
            put(p, int32_t(int64_t(float(4096 * p + 2048 - xa) * k)));
        } else {
            const float f = float(xb - 4096 * p);
            // The last pixel lacks only the triangle left of the edge, so that is taken from the
            // full value. An edge ending exactly on a pixel border also comes here, and the loop
            // stops.
            put(p, int32_t(4096 - (int64_t(f * f * k) >> 13)));
            return;
        }
    }
}
// The counterpart of RightOf with the same cases. The edge from 0.5 to 2.5 gives 3840, 2048 and
// 256, which add up to 4096 with RightOf's values pixel by pixel; elsewhere truncation can make
// the sum differ slightly.
template <class Put> void LeftOf(const Crossing& edge, int64_t p0, int64_t p1, Put put) {
    const int64_t xa = edge.low, xb = edge.high;
    if (p0 >= p1) return;
    if (xa >= 4096 * p0 && xb <= 4096 * (p0 + 1)) {
        put(p0, int32_t((xa + xb - 8192 * p0) >> 1));
        return;
    }
    const float k = 4096.0f / float(xb - xa);
    int64_t p = p0;
    if (xa >= 4096 * p0 && xa < 4096 * (p0 + 1)) {
        const float e = float(4096 * (p0 + 1) - xa);
        put(p0, int32_t(4096 - (int64_t(e * e * k) >> 13)));
        ++p;
    }
    for (; p < p1; ++p) {
        if (4096 * (p + 1) < xb) {
            put(p, int32_t(int64_t(float(xb - 4096 * p - 2048) * k)));
        } else {
            const float f = float(xb - 4096 * p);
            put(p, int32_t(int64_t(f * f * k) >> 13));
            return;
        }
    }
}

// The pixels an edge band reaches: [floor(low), ceil(high)) clamped to the row.
struct Band {
    int64_t begin, end;
};
Band BandOf(const Crossing& edge, int32_t width) {
    // An edge from 5000 to 9000 reaches pixels 1 and 2, the band [1, 3). One beyond the row gives
    // an empty band at the border, and so does a vertical edge exactly on a pixel border.
    return {std::clamp<int64_t>(edge.low >> 12, 0, width),
            std::clamp<int64_t>((edge.high + 4095) >> 12, 0, width)};
}

// Coverage of one strip between a left and a right edge over [begin, end): 0 outside the bands, the
// area right of the left edge in its band, full between, left of the right edge in its band.
void StripCoverage(int32_t* coverage, int64_t begin, int64_t end, const Crossing& left, const Crossing& right,
                   int32_t width) {
    const Band l = BandOf(left, width), r = BandOf(right, width);
    // Writes the whole of [begin, end) first, so values left from an earlier strip do not survive
    // in the reused buffer.
    for (int64_t x = begin; x < end; ++x) coverage[x] = (x >= l.end && x < r.begin) ? 4096 : 0;
    RightOf(left, l.begin, l.end, [&](int64_t p, int32_t v) {
        if (p >= begin && p < end) coverage[p] = v;
    });
    LeftOf(right, r.begin, r.end, [&](int64_t p, int32_t v) {
        // Pixels before l.end already hold the area right of the left edge, which must not be
        // overwritten; they are dealt with below.
        if (p >= begin && p < end && p >= l.end) coverage[p] = v;
    });
    // Where the bands overlap: right of the left edge minus right of the right edge.
    RightOf(right, r.begin, r.end, [&](int64_t p, int32_t v) {
        // With 3000 right of the left edge and 1000 right of the right one, 2000 lies between
        // them. Where the edges cross, the result can be negative; flushRecords and coverageRow
        // bring it up to zero.
        if (p >= begin && p < end && p < l.end) coverage[p] -= v;
    });
}

// Draws a polygon with partly covered edge pixels, at three sub-rows per row. run takes rows whose
// edges do not change in one piece through wholeRow, and gathers other sub-rows with record until
// flushRecords draws their row. Both end in threeBands or band, which read the coverage left in
// coverage_. The object keeps a reference to its Setup, which must outlive it.
class SmoothScan {
public:
    SmoothScan(const Setup& setup)
        : setup_(setup), width_(setup.dst->width), temp_(size_t(width_) * 4 + 16),
          coverage_(size_t(width_) + 8), strips_(3 * (size_t(width_) + 8)), rowCoverage_(size_t(width_) + 8),
          coverage16_(size_t(width_) + 8) {}

    void run(const EdgeList& list) {
        WalkEdges(list, [&](int64_t s, std::vector<Active>& active, int64_t run) {
            int64_t done = 0;
            // Whole rows can be taken only from a row boundary. A run of 8 from sub-row 3 draws 3
            // to 5 and 6 to 8 as rows and records 9 and 10 singly; one starting at sub-row 4 is
            // recorded throughout.
            if (run >= 3 && s % 3 == 0) {
                flushRecords();
                for (; done + 3 <= run; done += 3) {
                    if (active.size() >= 2) wholeRow(s + done, active);
                    for (Active& entry : active) entry.x += 3 * entry.dxdy;
                }
            }
            for (; done < run; ++done) {
                const int64_t sub = s + done;
                // Division rounds toward zero, so sub-rows -1 and -2 would count as row 0; the
                // test on sub keeps them out.
                if (active.size() >= 2 && DrawsRow(setup_, sub / 3) && sub >= 0) record(sub, active);
                for (Active& entry : active) entry.x += entry.dxdy;
                if (sub % 3 == 2) flushRecords();
            }
            return run;
        });
        // Draws what is left when the polygon ends inside a row.
        flushRecords();
    }

private:
    struct EdgeAt {
        float centre, top, dxdy;
        const Edge* edge;
        Crossing crossing() const { return CrossingOf(top, top + dxdy); }
    };
    struct SubRow {
        int64_t s;
        EdgeAt left, right;
    };

    // Orders the first two active entries by x, so a strip holds a single span and further entries
    // are not looked at. The pointers lead into active and are to be used before its x values are
    // stepped.
    static std::pair<const Active*, const Active*> Pair(const std::vector<Active>& active) {
        const Active* a = &active[0];
        const Active* b = &active[1];
        return b->x < a->x ? std::pair{b, a} : std::pair{a, b};
    }

    void wholeRow(int64_t s, const std::vector<Active>& active) {
        const int64_t y = s / 3;
        if (!DrawsRow(setup_, y) || s < 0) return;
        const auto [l, r] = Pair(active);
        // x is at the middle of the first sub-row, so the row runs from half a step before it to
        // two and a half after, and its centre is one step on. With x = 10 and dxdy = 2 that is 9
        // to 15, with the middle at 12, matching yc = s + 1.5.
        const Crossing left = CrossingOf(l->x - l->dxdy * 0.5f, l->x + l->dxdy * 2.5f);
        const Crossing right = CrossingOf(r->x - r->dxdy * 0.5f, r->x + r->dxdy * 2.5f);
        const Band lb = BandOf(left, width_), rb = BandOf(right, width_);
        const float yc = float(s) + 1.5f, xl = l->x + l->dxdy, xr = r->x + r->dxdy;
        int32_t* coverage = coverage_.data();
        // Bands that are apart have at least one fully covered pixel between them, which is drawn
        // without blending. Bands that touch or overlap are computed and drawn as one piece.
        if (lb.end < rb.begin) {
            std::fill(coverage + lb.begin, coverage + lb.end, 0);
            RightOf(left, lb.begin, lb.end, [&](int64_t p, int32_t v) { coverage[p] = v; });
            std::fill(coverage + rb.begin, coverage + rb.end, 0);
            LeftOf(right, rb.begin, rb.end, [&](int64_t p, int32_t v) { coverage[p] = v; });
            threeBands(y, lb.begin, lb.end, rb.begin, rb.end, *l->edge, *r->edge, xl, xr, yc);
        } else if (lb.begin < rb.end) {
            StripCoverage(coverage, lb.begin, rb.end, left, right, width_);
            band(y, lb.begin, rb.end, *l->edge, *r->edge, xl, xr, yc, lb.end);
        }
    }

    void record(int64_t s, const std::vector<Active>& active) {
        // Keeps the stored sub-rows within one row, so the three places of subRows_ are enough.
        if (records_ > 0 && subRows_[0].s / 3 != s / 3) flushRecords();
        const auto [l, r] = Pair(active);
        subRows_[size_t(records_++)] = {s,
                                        {l->x, l->x - l->dxdy * 0.5f, l->dxdy, l->edge},
                                        {r->x, r->x - r->dxdy * 0.5f, r->dxdy, r->edge}};
    }

    void flushRecords() {
        if (records_ == 0) return;
        const int count = records_;
        // Reset before the early returns below, so that a row without visible pixels leaves
        // nothing behind for the next one.
        records_ = 0;
        const int64_t y = subRows_[0].s / 3;
        // The outer range starts out empty and grows to the union of the bands; the interior
        // starts out as the whole row and shrinks to the pixels lying between the bands in each
        // recorded sub-row.
        int64_t begin = width_, end = 0, interiorBegin = 0, interiorEnd = width_;
        for (int i = 0; i < count; ++i) {
            const Band lb = BandOf(subRows_[size_t(i)].left.crossing(), width_);
            const Band rb = BandOf(subRows_[size_t(i)].right.crossing(), width_);
            begin = std::min(begin, lb.begin);
            end = std::max(end, rb.end);
            interiorBegin = std::max(interiorBegin, lb.end);
            interiorEnd = std::min(interiorEnd, rb.begin);
        }
        if (begin >= end) return;
        // Each sub-row's coverage over the band; the pixel's is the floored mean over three.
        for (int64_t x = begin; x < end; ++x) rowCoverage_.data()[x] = 0;
        for (int i = 0; i < count; ++i) {
            int32_t* strip = strips_.data() + size_t(i) * (size_t(width_) + 8);
            StripCoverage(strip, begin, end, subRows_[size_t(i)].left.crossing(),
                          subRows_[size_t(i)].right.crossing(), width_);
            for (int64_t x = begin; x < end; ++x) rowCoverage_.data()[x] += strip[x];
        }
        int32_t* coverage = coverage_.data();
        // The sum is divided by three even when fewer sub-rows were recorded, since the missing
        // ones cover nothing: one full sub-row gives 4096 / 3 = 1365.
        for (int64_t x = begin; x < end; ++x) coverage[x] = std::max(rowCoverage_.data()[x], 0) / 3;
        const float first = float(subRows_[0].s);
        // Only three sub-rows can cover a pixel completely, so a shorter row goes to band as a
        // whole. The middle sub-row's centre is the centre of the row.
        if (count == 3 && interiorBegin < interiorEnd) {
            const SubRow& middle = subRows_[1];
            threeBands(y, begin, interiorBegin, interiorEnd, end, *middle.left.edge, *middle.right.edge,
                       middle.left.centre, middle.right.centre, first + 1.5f);
            return;
        }
        const SubRow& chosen = subRows_[size_t(count / 2)];
        const bool odd = count % 2 != 0;
        // The x positions have to belong to the yc passed below. One or three sub-rows have their
        // middle at the centre of the chosen one; with two it is the top of the second, first + 1.
        const float xl = odd ? chosen.left.centre : chosen.left.top;
        const float xr = odd ? chosen.right.centre : chosen.right.top;
        band(y, begin, end, *chosen.left.edge, *chosen.right.edge, xl, xr, first + float(count) * 0.5f, end);
    }

    // A left band [a, b), the interior [b, c) and a right band [c, d), the bands by coverage_.
    void threeBands(int64_t y, int64_t a, int64_t b, int64_t c, int64_t d, const Edge& left,
                    const Edge& right, float xl, float xr, float yc) {
        SpanArgs span = setup_.span;
        // Flat colour has no source, and its edges were built without gradients, so the terms are
        // left as they are.
        if (!setup_.flat) SpanTerms(span, left, right, xl, yc, 1.0f / (xr - xl), setup_.perspective);
        if (a < b) edgeBand(y, a, b, span, b);
        if (b < c) {
            uint8_t* weight = setup_.weight != nullptr ? Row(setup_.weight, y) : nullptr;
            if (setup_.flat) {
                setup_.flatInterior(Row(setup_.dst, y), weight, setup_.colour, setup_.opacity, int32_t(b),
                                    int32_t(c - 1));
            } else {
                // The flat interior routine is handed the weight row; for a mapped interior the
                // weights are set here. The kernel then writes directly into the destination,
                // without temp_.
                MarkFull(setup_, y, b, c);
                CallKernel(setup_, span, Row(setup_.dst, y), y, b, c - 1, true);
            }
        }
        if (c < d) edgeBand(y, c, d, span, d);
    }

    // One band [a, d) by coverage_, rendered in two kernel calls split at `split`.
    void band(int64_t y, int64_t a, int64_t d, const Edge& left, const Edge& right, float xl, float xr,
              float yc, int64_t split) {
        SpanArgs span = setup_.span;
        if (!setup_.flat) SpanTerms(span, left, right, xl, yc, 1.0f / (xr - xl), setup_.perspective);
        edgeBand(y, a, d, span, std::clamp(split, a, d));
    }

    void edgeBand(int64_t y, int64_t a, int64_t d, const SpanArgs& span, int64_t split) {
        uint16_t* coverage = coverageRow(a, d);
        uint8_t* weight = setup_.weight != nullptr ? Row(setup_.weight, y) : nullptr;
        if (setup_.flat) {
            setup_.flatEdge(Row(setup_.dst, y), weight, setup_.colour, setup_.opacity, int32_t(a),
                            int32_t(d - 1), coverage);
            return;
        }
        // The kernels render into temp_ at the same pixel positions as in the destination, and the
        // blend then mixes that row in by coverage. The blend must come after both calls, as it
        // covers the whole of [a, d).
        if (a < split) CallKernel(setup_, span, temp_.data(), y, a, split - 1, true);
        if (split < d) CallKernel(setup_, span, temp_.data(), y, split, d - 1, true);
        if (setup_.blend != nullptr)
            setup_.blend(Row(setup_.dst, y), weight, temp_.data(), coverage, int32_t(a), int32_t(d - 1));
    }

    // Converts coverage_ to the 16-bit row the blend and flat routines take, limited to 0 to 4096.
    // It is indexed by pixel position, not from a, and is overwritten by the next band.
    uint16_t* coverageRow(int64_t a, int64_t d) {
        for (int64_t x = a; x < d; ++x)
            coverage16_.data()[x] = uint16_t(std::clamp(coverage_.data()[x], 0, 4096));
        return coverage16_.data();
    }

    const Setup& setup_;
    // Declared ahead of the buffers because their sizes are computed from it in the initialiser
    // list, and members are initialised in declaration order.
    const int32_t width_;
    // Rows of destinations up to 1024 pixels wide live in the frame; wider ones on the heap.
    RowBuffer<uint8_t, 4 * 1024 + 16> temp_;
    RowBuffer<int32_t, 1024 + 8> coverage_;
    // One strip for each recorded sub-row, width_ + 8 elements apart, as flushRecords addresses
    // them.
    RowBuffer<int32_t, 3 * (1024 + 8)> strips_;
    RowBuffer<int32_t, 1024 + 8> rowCoverage_;
    RowBuffer<uint16_t, 1024 + 8> coverage16_;
    std::array<SubRow, 3> subRows_{};
    int records_ = 0;
};

// ---- set-up ----

bool WeightPlaneFits(const bmp_image* weight, const bmp_image* dst) {
    // The plane is addressed with destination rows and pixels, so it has to be at least as large
    // in both directions.
    if (weight == nullptr) return true;
    const bool format = (weight->format == kFormatWeight8 && weight->bytes_per_pixel == 1) ||
                        (weight->format == kFormatWeight16 && weight->bytes_per_pixel == 2);
    return format && weight->width >= dst->width && weight->height >= dst->height;
}

int32_t WeightFormat(const bmp_image* weight) {
    return weight == nullptr ? -1 : weight->format;
}

// Filter class thresholds: a ratio strictly below an entry's bound falls in that class.
struct ClassRow {
    // limit is what the filter's footprint takes off the last usable source position and offset is
    // the shift of its start, both in 1/65536 source pixel: 0x10010 is one pixel and 16/65536. The
    // INFINITY bound makes the last class take whatever remains.
    float below;
    int32_t limit;
    float offset;
};
constexpr ClassRow kVertical[] = {{1.005f, 0x10, 32768.0f},
                                  {1.34f, 0x8010, 49152.0f},
                                  {2.68f, 0x10010, 65536.0f},
                                  {INFINITY, 0x30010, 131072.0f}};
// These offsets are negative because ChooseFilter assigns them to uOff, while it subtracts those
// of kVertical from vOff, which already holds the field term.
constexpr ClassRow kHorizontal[] = {{1.34f, 0x10, -32768.0f},
                                    {2.01f, 0x10010, -65536.0f},
                                    {2.68f, 0x20010, -98304.0f},
                                    {5.36f, 0x30010, -131072.0f},
                                    {INFINITY, 0x70010, -262144.0f}};

template <size_t N> int ClassOf(const ClassRow (&rows)[N], float ratio) {
    // NaN, which comes from a polygon without extent in the source, takes the first class.
    if (!(ratio == ratio)) return 0;
    int index = 0;
    while (index + 1 < int(N) && !(ratio < rows[index].below)) ++index;
    return index;
}

// The slot, offsets and limits of the filter the polygon's scale asks for.
int ChooseFilter(const Polygon& polygon, float vscale, int64_t& uMax, int64_t& vMax, float& uOff, float& vOff,
                 bool nearest) {
    if (nearest) {
        uOff = 0;
        return 0;
    }
    // The longest edge, made a unit vector in the destination and in the source, shows how the
    // source is turned. If that edge has no length in the source, the product is zero times
    // infinity, and the NaN goes through to class 0.
    const float dLength = 1.0f / std::sqrt(polygon.longDx * polygon.longDx + polygon.longDy * polygon.longDy);
    const float sLength = 1.0f / std::sqrt(polygon.longDu * polygon.longDu + polygon.longDv * polygon.longDv);
    const float dx = polygon.longDx * dLength, dy = polygon.longDy * dLength;
    const float du = polygon.longDu * sLength, dv = polygon.longDv * sLength;
    // Cosine and sine of the turn from the source direction to the destination direction. Applied
    // to the vertices, they line the source up with the destination axes, so a source turned by 90
    // degrees is measured along the right ones: with c = 0 and s = -1, ru is v.
    const float c = du * dx + dv * dy, s = du * dy - dv * dx;
    float xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    float uLow = INFINITY, uHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (int32_t i = 0; i < polygon.count; ++i) {
        const map_vertex& vertex = polygon.vertices[i];
        const float ru = c * vertex.u - s * vertex.v, rv = s * vertex.u + c * vertex.v;
        xLow = std::min(xLow, vertex.x), xHigh = std::max(xHigh, vertex.x);
        yLow = std::min(yLow, vertex.y), yHigh = std::max(yHigh, vertex.y);
        // NaN rotations keep the ranges NaN, which fall in class 0.
        uLow = ru < uLow ? ru : (ru != ru ? ru : uLow), uHigh = ru > uHigh ? ru : (ru != ru ? ru : uHigh);
        vLow = rv < vLow ? rv : (rv != rv ? rv : vLow), vHigh = rv > vHigh ? rv : (rv != rv ? rv : vHigh);
    }
    // Source pixels per destination pixel along each axis; above 1 the source is shrunk. vscale
    // turns frame rows into field rows for an interlaced source.
    const float hRatio = (uHigh - uLow) / (xHigh - xLow);
    const float vRatio = (vHigh - vLow) / (yHigh - yLow) * vscale;
    int v = ClassOf(kVertical, vRatio), h = ClassOf(kHorizontal, hRatio);
    // A source too small for the class's footprint takes a smaller class, or point sampling.
    while (h > 0 && uMax - kHorizontal[h].limit < 0) --h;
    while (v > 0 && vMax - kVertical[v].limit < 0) --v;
    // Not even the smallest class fits, so the polygon is point sampled. The limits are still
    // unreduced and vOff holds just the field term, as point sampling needs.
    if (uMax - kHorizontal[h].limit < 0 || vMax - kVertical[v].limit < 0) {
        uOff = 0;
        return 0;
    }
    uMax -= kHorizontal[h].limit;
    vMax -= kVertical[v].limit;
    vOff -= kVertical[v].offset;
    uOff = kHorizontal[h].offset;
    // Slot 0 is point sampling; the filters follow with five horizontal classes to each vertical
    // one, so v = 2 and h = 3 give slot 14. The kernel tables have to keep this order.
    return 1 + 5 * v + h;
}

void MapScan(bmp_image* dst, bmp_image* weight, bmp_image* depth, const bmp_image* src,
             const map_vertex* vertices, int32_t count, int32_t flags, uintptr_t extra) {
    if (src == nullptr || src->pixels == nullptr || src->width <= 0 || src->height <= 0) return;
    const bool colourArg = (flags & MAP_COLOR_ARG) != 0;
    // Point sampling and a depth plane both rule out smoothing; such calls go to the plain scan.
    const bool smoothing = (flags & MAP_ANTIALIAS) != 0 && (flags & MAP_NEAREST) == 0 && depth == nullptr;
    // The combinations of source, destination and planes the kernels are made for.
    switch (src->format) {
    case kFormatYuy2:
    case kFormatRgbq:
        if (dst->format != src->format) return;
        if (colourArg && depth == nullptr) return; // the colour would stand in for a depth row
        break;
    case kFormatWeight16:
        if (dst->format != kFormatWeight16 || depth != nullptr) return;
        break;
    case kFormatWeight8:
        if ((dst->format != kFormatYuy2 && dst->format != kFormatRgbq) || depth != nullptr || !colourArg ||
            smoothing)
            return;
        break;
    default:
        return;
    }
    if (depth != nullptr &&
        (depth->bytes_per_pixel != 4 || depth->width < dst->width || depth->height < dst->height))
        return;
    Setup setup{};
    setup.dst = dst;
    setup.weight = weight;
    setup.depth = depth;
    setup.flags = flags;
    setup.fieldMask = (flags & MAP_FIELD_ONLY) != 0 ? 1 : 0;
    setup.parity = (flags & MAP_FIELD_ONLY) != 0 ? (flags & MAP_ODD_FIELD) : 0;
    setup.colourExtra = colourArg;
    setup.extraValue = extra;

    // The source, whole or (interlaced) the field of MAP_ODD_FIELD.
    const bool interlaced = (src->field_flags & 2) != 0;
    const bool odd = (flags & MAP_ODD_FIELD) != 0;
    const int64_t sourceRows = interlaced ? src->height / 2 : src->height;
    if (sourceRows <= 0) return;
    // A field is read by starting at its first row and stepping two rows at a time.
    setup.span.src_base = src->pixels + (interlaced && odd ? src->stride : 0);
    setup.span.src_step = interlaced ? 2 * intptr_t(src->stride) : src->stride;
    const float vscale = interlaced ? 0.5f : 1.0f;
    // A quarter of a field row, 16384/65536, lines frame positions up with the field's rows. The
    // centre of frame row 2 is v = 2.5, halved 1.25, plus 0.25 is 1.5, the centre of field row 1.
    // For the odd field, frame row 3 gives 1.75 - 0.25 = 1.5.
    const float fieldTerm = interlaced ? (odd ? -16384.0f : 16384.0f) : 0.0f;
    int64_t uMax = (int64_t(src->width) - 1) * 65536, vMax = (sourceRows - 1) * 65536;
    float uOff = 0, vOff = fieldTerm;

    bool sameW = true;
    for (int32_t i = 1; i < count; ++i) sameW = sameW && vertices[i].w == vertices[0].w;
    // With equal w at the vertices the mapping is affine and the kernel without perspective will
    // do. Depth and masks need kernelC, which CallKernel reaches only with perspective set.
    setup.perspective = depth != nullptr || src->format == kFormatWeight8 || !sameW;

    Polygon polygon{vertices, count};
    if (!FixPolygon(polygon)) return;
    const EdgeList list = smoothing ? SubRowEdges(polygon, dst->height, vscale, setup.perspective, true)
                                    : PlainEdges(polygon, dst->height, vscale, setup.perspective, true);
    if (list.count == 0) return;

    // Also lowers uMax and vMax and sets the offsets through its reference arguments, so the span
    // fields below have to be filled after it.
    const int slot = ChooseFilter(polygon, vscale, uMax, vMax, uOff, vOff, (flags & MAP_NEAREST) != 0);
    // A mask has no point sampling: its slot 0 runs the 1 x 1 box, which reads the next column and row
    // too, so it takes that box's limits; a mask one pixel wide or high has no room for it.
    if (src->format == kFormatWeight8 && slot == 0) {
        if (uMax < kHorizontal[0].limit || vMax < kVertical[0].limit) return;
        uMax -= kHorizontal[0].limit;
        vMax -= kVertical[0].limit;
    }
    setup.span.u_off = uOff;
    setup.span.v_off = vOff;
    // Converted toward zero: a limit rounded up would let the last tap read past the source.
    setup.span.u_max = FloorToFloat(uMax);
    setup.span.v_max = FloorToFloat(vMax);

    const int32_t weightFormat = WeightFormat(weight);
    switch (src->format) {
    case kFormatYuy2:
        setup.kernelA = SpanKernels(0).slots[slot], setup.kernelB = SpanKernels(1).slots[slot];
        setup.kernelC = SpanKernels(6).slots[slot];
        break;
    case kFormatRgbq:
        setup.kernelA = SpanKernels(2).slots[slot], setup.kernelB = SpanKernels(3).slots[slot];
        setup.kernelC = SpanKernels(7).slots[slot];
        break;
    case kFormatWeight16:
        setup.kernelA = SpanKernels(4).slots[slot], setup.kernelB = SpanKernels(5).slots[slot];
        break;
    default:
        setup.kernelC = SpanKernels(dst->format == kFormatYuy2 ? 8 : 9).slots[slot];
        break;
    }
    // An empty kernel slot ends the call here, before a scan starts marking weights.
    if (setup.perspective && depth == nullptr && !colourArg && setup.kernelB == nullptr) return;
    if (setup.perspective && (depth != nullptr || colourArg) && !smoothing && setup.kernelC == nullptr)
        return;
    if (smoothing) {
        // The blend follows the destination's format, except that a 16-bit weight source has its
        // own, whose format the destination shares by the check above.
        setup.blend =
            ChooseEdgeBlend(src->format == kFormatWeight16 ? kFormatWeight16 : dst->format, weightFormat);
        SmoothScan(setup).run(list);
    } else {
        PlainScan(setup, list);
    }
}

void FlatScan(bmp_image* dst, bmp_image* weight, uint32_t colour, int32_t opacity, const map_vertex* vertices,
              int32_t count, int32_t flags) {
    // Opacity runs from 0 to 4096, the scale coverage uses; other values draw nothing.
    if (opacity < 0 || opacity > 4096) return;
    Setup setup{};
    setup.dst = dst;
    setup.weight = weight;
    setup.flags = flags;
    setup.fieldMask = (flags & MAP_FIELD_ONLY) != 0 ? 1 : 0;
    setup.parity = (flags & MAP_FIELD_ONLY) != 0 ? (flags & MAP_ODD_FIELD) : 0;
    setup.flat = true;
    setup.colour = colour;
    setup.opacity = opacity;
    setup.flatEdge = ChooseFlatEdge(dst->format, WeightFormat(weight));
    setup.flatInterior = ChooseFlatInterior(dst->format, WeightFormat(weight), opacity);
    if (setup.flatEdge == nullptr || setup.flatInterior == nullptr) return;
    Polygon polygon{vertices, count};
    if (!FixPolygon(polygon)) return;
    // The fill goes through the smoothed scan whatever MAP_ANTIALIAS says. It has no source, so
    // the gradients are left out and vscale has no effect.
    const EdgeList list = SubRowEdges(polygon, dst->height, 1.0f, false, false);
    SmoothScan(setup).run(list);
}

} // namespace

void MapPolygon(bmp_image* dst, bmp_image* weight, bmp_image* depth, uintptr_t arg4, uintptr_t arg5,
                const map_vertex* vertices, int32_t count, int32_t flags) {
    // Without a destination the weight plane itself is drawn on, and no second plane is kept.
    if (dst == nullptr) {
        dst = weight;
        weight = nullptr;
    }
    if (dst == nullptr || dst->pixels == nullptr || dst->width <= 0 || dst->height <= 0) return;
    // The upper limit guards the fixed-size vertex and edge arrays.
    if (vertices == nullptr || count < 1 || count > kMapMaxVertices) return;
    if (!WeightPlaneFits(weight, dst)) return;
    // Has to be decided before the source is looked up: for a flat fill arg4 is the colour and
    // arg5 the opacity, not image pointers.
    if ((flags & MAP_COLOR_ARG) != 0 && (flags & MAP_FLAT_FILL) != 0) {
        FlatScan(dst, weight, uint32_t(arg4), int32_t(uint32_t(arg5)), vertices, count, flags);
        return;
    }
    // The source is normally arg4. It is arg5 when arg4 is zero, or when MAP_COLOR_ARG makes arg4
    // the extra value for the kernel.
    const bool fromArg5 = arg4 == 0 || (flags & MAP_COLOR_ARG) != 0;
    const bmp_image* src = reinterpret_cast<const bmp_image*>(fromArg5 ? arg5 : arg4);
    MapScan(dst, weight, depth, src, vertices, count, flags, arg4);
}

} // namespace zephrel
