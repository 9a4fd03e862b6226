// The rasteriser's matrices, vertex transform, perspective, strip and triangle assembly, the scan rule
// and the grid fill routines.
#include "title/glyphs/raster/GlyphRasterizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace glyphs {

namespace {

constexpr int32_t kFractionBits = 11;
// Coordinates beyond this many sub-samples are held there: no grid comes near it, and the fixed-point
// values of every row stay within 64 bits.
constexpr float kCoordinateLimit = 1099511627776.0f; // 2^40

// Vertices within this many sub-samples of the grid's origin are drawn in 64-bit arithmetic.
constexpr float kNearGrid = 1048576.0f; // 2^20

// Truncation toward zero of a float into 64 bits (the values are bounded by kCoordinateLimit × 2048).
int64_t Trunc(float v) {
    return int64_t(v);
}

float Held(float v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

#if defined(__SSE2__)
// Held on four floats, as std::clamp holds each, and 0 where one is not a number (the maximum gives
// its second operand for that, which the mask then clears).
__m128 HeldOrZeroFour(__m128 v) {
    const __m128 low = _mm_set1_ps(-kCoordinateLimit), high = _mm_set1_ps(kCoordinateLimit);
    return _mm_and_ps(_mm_min_ps(_mm_max_ps(v, low), high), _mm_cmpord_ps(v, v));
}
#endif

// One edge of a triangle: x (fixed point) at its first row, its step a row, and the fixed-point
// position of the vertex it starts from (the top one for the long and upper edges, the middle one for
// the lower edge), from which an image pass's values follow the edge.
struct Edge {
    int64_t firstRow = 0;
    __int128 x = 0;
    int64_t step = 0;
    int32_t start = 0; // 0 the top vertex, 1 the middle one
    int64_t startX = 0, startY = 0;
    __int128 At(int64_t row) const { return x + __int128(row - firstRow) * step; }
};

// The step of an edge whose slope is q sub-samples a row: steps beyond 2^40 a row leave the grid
// within one row either way, so they are held there.
int64_t Step(float q) {
    const float scaled = 2048.0f * q;
    if (!(scaled == scaled)) return 0;
    return Trunc(std::clamp(scaled, -kCoordinateLimit, kCoordinateLimit));
}

// The x an edge of slope q moves over rowsDown fixed-point rows; 0 when that is not a number (only for
// an edge without rows, whose x is never used).
int64_t Offset(int64_t rowsDown, float q) {
    const float moved = float(rowsDown) * q;
    if (!(moved == moved)) return 0;
    return Trunc(std::clamp(moved, -kCoordinateLimit, kCoordinateLimit));
}

// The vertices top, middle, bottom by y; ties keep the order the scan rule has always given them.
template <typename V> void OrderByY(const V v[3], int order[3]) {
    const float y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
    if (y0 <= y1) {
        if (y1 <= y2) {
            order[0] = 0, order[1] = 1, order[2] = 2;
        } else if (y2 > y0) {
            order[0] = 0, order[1] = 2, order[2] = 1;
        } else {
            order[0] = 2, order[1] = 0, order[2] = 1;
        }
    } else if (y0 <= y2) {
        order[0] = 1, order[1] = 0, order[2] = 2;
    } else if (y2 <= y1) {
        order[0] = 2, order[1] = 1, order[2] = 0;
    } else {
        order[0] = 1, order[1] = 2, order[2] = 0;
    }
}

// The cross product that orients a triangle and, below 0.05 in magnitude, drops it.
float Orientation(float lx, float ly, float ux, float uy) {
    return float(uy * lx) - float(ux * ly);
}

// Whether every coordinate lies within ±2^20 sub-samples: edges between such vertices keep x within
// 64 bits over every row of the grid (x below 2^51 at its first row, at most 2^20 + 2^15 rows of at
// most 2^40), so their rows need neither 128 bits nor the hold at ±2^62.
template <typename V> bool NearGrid(const V v[3]) {
    const float reach = std::max({std::fabs(v[0].x), std::fabs(v[0].y), std::fabs(v[1].x), std::fabs(v[1].y),
                                  std::fabs(v[2].x), std::fabs(v[2].y)});
    return reach <= kNearGrid;
}

// The lowest and highest of count (at least 1) indices: a loop without branches, which the compiler
// widens; eight at a time where the processor has AVX2 (SSE2 has no 32-bit minimum), four otherwise.
inline void IndexRangeOf(const int32_t* indices, ptrdiff_t count, int32_t& lowest, int32_t& highest) {
    int32_t low = indices[0], high = indices[0];
    for (ptrdiff_t k = 1; k < count; ++k) {
        low = std::min(low, indices[k]);
        high = std::max(high, indices[k]);
    }
    lowest = low;
    highest = high;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void IndexRangeWide(const int32_t* indices, ptrdiff_t count, int32_t& lowest,
                                                    int32_t& highest) {
    IndexRangeOf(indices, count, lowest, highest);
}
#endif

void IndexRange(const int32_t* indices, ptrdiff_t count, int32_t& lowest, int32_t& highest) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        IndexRangeWide(indices, count, lowest, highest);
        return;
    }
#endif
    IndexRangeOf(indices, count, lowest, highest);
}

#if defined(__x86_64__) || defined(__i386__)
// DrawTrianglesOffset's steps of a vertex without perspective, for two vertices at a time from k while
// both land within ±2^20 sub-samples: vertex j's x and y go to out[2j] and out[2j + 1]. The vertex
// where it stops (the last one, or the first of a pair beyond) is returned.
__attribute__((target("avx2"))) int32_t PrepareNearPairs(const double* vertices, ptrdiff_t step, int32_t k,
                                                         int32_t highest, double dx, double dy,
                                                         const double* m, const double* p,
                                                         const float* mapping, float* out) {
    const __m256d offset = _mm256_set_pd(dy, dx, dy, dx), byX = _mm256_set_pd(m[1], m[0], m[1], m[0]);
    const __m256d byY = _mm256_set_pd(m[5], m[4], m[5], m[4]),
                  projectionScale = _mm256_set_pd(p[5], p[0], p[5], p[0]);
    const __m128 moved = _mm_set_ps(float(m[13]), float(m[12]), float(m[13]), float(m[12]));
    const __m128 projected = _mm_set_ps(float(p[13]), float(p[12]), float(p[13]), float(p[12]));
    const __m128 scale = _mm_set_ps(mapping[2], mapping[0], mapping[2], mapping[0]);
    const __m128 shift = _mm_set_ps(mapping[3], mapping[1], mapping[3], mapping[1]);
    const __m128 near = _mm_set1_ps(kNearGrid), magnitude = _mm_set1_ps(-0.0f);
    for (; k < highest; k += 2) {
        const __m256d at = _mm256_add_pd(_mm256_set_m128d(_mm_loadu_pd(vertices + ptrdiff_t(k + 1) * step),
                                                          _mm_loadu_pd(vertices + ptrdiff_t(k) * step)),
                                         offset);
        const __m128 fromX = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_unpacklo_pd(at, at), byX));
        const __m128 fromY = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_unpackhi_pd(at, at), byY));
        const __m128 eye = _mm_add_ps(_mm_add_ps(fromX, fromY), moved);
        const __m128 clip =
            _mm_add_ps(_mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(eye), projectionScale)), projected);
        const __m128 window = _mm_add_ps(_mm_mul_ps(clip, scale), shift);
        if (_mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(magnitude, window), near)) != 15) break;
        _mm_storeu_ps(out + 2 * ptrdiff_t(k), window);
    }
    return k;
}
#endif

} // namespace

bool CGlyphRasterizer::BeginGrid(uint16_t* grid, int32_t, int32_t width, int32_t height, int32_t) {
    constexpr int32_t kMaxSide = kMaxGridPixels * 4;
    grid_ = nullptr;
    gridWidth_ = gridHeight_ = 0;
    current_ = modelView_;
    stripCount_ = 0;
    perspective_[0] = perspective_[1] = 0.0f;
    constant_ = -1;
    if (grid == nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    grid_ = grid;
    gridWidth_ = width;
    gridHeight_ = height;
    pixelsPerRow_ = width / 4;
    std::memset(grid, 0, size_t(width) * size_t(height) / 2);
    return true;
}

void CGlyphRasterizer::MultMatrix(const double m[16]) {
    double* c = current_;
    for (int r = 0; r < 4; ++r) {
        const double row[4] = {c[r], c[4 + r], c[8 + r], c[12 + r]};
        for (int col = 0; col < 4; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += row[k] * m[4 * col + k];
            c[4 * col + r] = sum;
        }
    }
}

void CGlyphRasterizer::SetViewport(float x, float y, float width, float height) {
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
    mapping_[0] = width * 0.5f;
    mapping_[1] = width * 0.5f + x;
    mapping_[2] = height * 0.5f;
    mapping_[3] = height * 0.5f + y;
}

void CGlyphRasterizer::SetMatrixMode(int32_t mode) {
    current_ = mode == kModelViewMode ? modelView_ : projection_;
}

void CGlyphRasterizer::LoadIdentity() {
    static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(current_, kIdentity, sizeof kIdentity);
}

void CGlyphRasterizer::Translate(double x, double y, double z) {
    double* c = current_;
    for (int r = 0; r < 4; ++r) c[12 + r] += x * c[r] + y * c[4 + r] + z * c[8 + r];
}

void CGlyphRasterizer::Scale(double x, double y, double z) {
    double* c = current_;
    for (int r = 0; r < 4; ++r) {
        c[r] *= x;
        c[4 + r] *= y;
        c[8 + r] *= z;
    }
}

void CGlyphRasterizer::SetVertexArray(int32_t coordinates, int32_t, int32_t stride, const double* points) {
    vertexCoordinates_ = coordinates;
    vertexStride_ = stride;
    vertices_ = points;
}

CGlyphRasterizer::Vertex CGlyphRasterizer::Transform(double x, double y) const {
    const double* m = modelView_;
    const double* p = projection_;
    // Every step rounds to single precision, as the finishing's precision setting makes it.
    const float ex = float(float(float(x * m[0]) + float(y * m[4])) + float(m[12]));
    const float ey = float(float(float(x * m[1]) + float(y * m[5])) + float(m[13]));
    const float px = float(float(ex * p[0]) + float(p[12]));
    const float py = float(float(ey * p[5]) + float(p[13]));
    return {px * mapping_[0] + mapping_[1], py * mapping_[2] + mapping_[3]};
}

void CGlyphRasterizer::DrawTriangles(int32_t mode, int32_t count, int32_t type, const int32_t* indices) {
    DrawTrianglesOffset(mode, count, type, indices, 0.0, 0.0);
}

void CGlyphRasterizer::DrawTrianglesOffset(int32_t, int32_t count, int32_t, const int32_t* indices, double dx,
                                           double dy) {
    DrawNumberedTriangles(count, indices, nullptr, 0, dx, dy);
}

void CGlyphRasterizer::DrawNumberedTriangles(int32_t count, const int32_t* indices,
                                             const int32_t* edgeNumbers, int32_t numbers, double dx,
                                             double dy) {
    if (indices == nullptr || vertices_ == nullptr || grid_ == nullptr) return;
    const int32_t triangles = count / 3;
    if (triangles <= 0) return;
    const ptrdiff_t step = vertexStride_ / 8;
    auto vertex = [&](int32_t k) {
        const double* v = vertices_ + ptrdiff_t(k) * step;
        return Transform(v[0] + dx, v[1] + dy);
    };
    int32_t lowest = 0, highest = 0;
    IndexRange(indices, 3 * ptrdiff_t(triangles), lowest, highest);
    // Vertices are prepared ahead only when the indices span few more vertices than they name.
    const int64_t span = int64_t(highest) - int64_t(lowest);
    if (span >= kPreparedVertices || span > 3 * int64_t(triangles)) {
        for (int32_t t = 0; t < triangles; ++t)
            FillTriangle(vertex(indices[3 * t]), vertex(indices[3 * t + 1]), vertex(indices[3 * t + 2]));
        return;
    }
    // The transform and the perspective move each vertex on its own, so each vertex the indices span
    // is prepared once rather than once for every triangle that uses it. A vertex that is not finite
    // is kept as NaN, which skips every triangle that uses it.
    Vertex prepared[kPreparedVertices];
    const int32_t first = lowest;
    bool allNear = true;
    // As PrepareVertex does, the coordinates kept in registers (a store of each float read back as
    // one vertex would stall every vertex).
    const bool distort = perspective_[0] != 0.0f || perspective_[1] != 0.0f;
    auto prepare = [&](int32_t k, float x, float y) {
        if (distort) DistortPoint(&x, &y);
        if (std::isfinite(x) && std::isfinite(y)) {
            x = Held(x);
            y = Held(y);
        } else {
            x = std::numeric_limits<float>::quiet_NaN();
        }
        allNear = allNear && std::fabs(x) <= kNearGrid && std::fabs(y) <= kNearGrid;
        prepared[k - first] = {x, y};
    };
    int32_t k = first;
#if defined(__SSE2__)
    // Without perspective, x and y go through Transform's steps side by side, each rounded as there;
    // a vertex not held whole within ±2^20 sub-samples (or not finite) takes the steps above.
    if (!distort) {
        const double* m = modelView_;
        const double* p = projection_;
#if defined(__x86_64__) || defined(__i386__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            k = PrepareNearPairs(vertices_, step, k, highest, dx, dy, m, p, mapping_,
                                 &prepared[0].x - 2 * ptrdiff_t(first));
#endif
        const __m128d offset = _mm_set_pd(dy, dx), byX = _mm_set_pd(m[1], m[0]), byY = _mm_set_pd(m[5], m[4]);
        const __m128d projectionScale = _mm_set_pd(p[5], p[0]);
        const __m128 moved = _mm_set_ps(0.0f, 0.0f, float(m[13]), float(m[12]));
        const __m128 projected = _mm_set_ps(0.0f, 0.0f, float(p[13]), float(p[12]));
        const __m128 scale = _mm_set_ps(0.0f, 0.0f, mapping_[2], mapping_[0]);
        const __m128 shift = _mm_set_ps(0.0f, 0.0f, mapping_[3], mapping_[1]);
        const __m128 near = _mm_set1_ps(kNearGrid), magnitude = _mm_set1_ps(-0.0f);
        for (; k <= highest; ++k) {
            const __m128d at = _mm_add_pd(_mm_loadu_pd(vertices_ + ptrdiff_t(k) * step), offset);
            const __m128 fromX = _mm_cvtpd_ps(_mm_mul_pd(_mm_unpacklo_pd(at, at), byX));
            const __m128 fromY = _mm_cvtpd_ps(_mm_mul_pd(_mm_unpackhi_pd(at, at), byY));
            const __m128 eye = _mm_add_ps(_mm_add_ps(fromX, fromY), moved);
            const __m128 clip =
                _mm_add_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(eye), projectionScale)), projected);
            const __m128 window = _mm_add_ps(_mm_mul_ps(clip, scale), shift);
            // Both within ±2^20 (NaN is not): held already, and near the grid.
            if ((_mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(magnitude, window), near)) & 3) != 3) {
                alignas(16) float xy[4];
                _mm_store_ps(xy, window);
                prepare(k, xy[0], xy[1]);
                continue;
            }
            _mm_storel_pi(reinterpret_cast<__m64*>(prepared + (k - first)), window);
        }
    }
#endif
    for (; k <= highest; ++k) {
        const Vertex t = vertex(k);
        prepare(k, t.x, t.y);
    }
    if (constant_ >= 0 && gridWidth_ % 4 == 0 && gridHeight_ % 4 == 0) {
        UniteTriangles(prepared, first, highest - first + 1, indices, triangles, allNear,
                       numbers > 0 ? edgeNumbers : nullptr, numbers);
        return;
    }
    for (int32_t t = 0; t < triangles; ++t) {
        const int32_t* i = indices + 3 * t;
        const Vertex v[3] = {prepared[i[0] - first], prepared[i[1] - first], prepared[i[2] - first]};
        if (std::isnan(v[0].x) || std::isnan(v[1].x) || std::isnan(v[2].x)) continue;
        FillPrepared(v);
    }
}

void CGlyphRasterizer::StripVertex(double x, double y) {
    const Vertex v = Transform(x, y);
    stripX_[stripCount_] = v.x;
    stripY_[stripCount_] = v.y;
    if (++stripCount_ < 4) return;
    stripCount_ = 2;
    auto reg = [&](int k) { return Vertex{stripX_[k], stripY_[k]}; };
    if (stripX_[0] != stripX_[2] || stripY_[0] != stripY_[2]) FillTriangle(reg(0), reg(1), reg(2));
    stripX_[0] = stripX_[3];
    stripY_[0] = stripY_[3];
    FillTriangle(reg(3), reg(1), reg(2));
    const Vertex p2 = reg(2), p3 = reg(3);
    stripX_[0] = p2.x;
    stripY_[0] = p2.y;
    stripX_[1] = p3.x;
    stripY_[1] = p3.y;
}

void CGlyphRasterizer::SetPainterIds(const uint8_t ids[16]) {
    if (std::all_of(ids, ids + 16, [&](uint8_t id) { return id == ids[0]; })) {
        if (ids[0] <= 15) constant_ = ids[0];
    } else {
        constant_ = -1;
    }
    for (int k = 0; k < 16; ++k) {
        map_[0][k] = uint16_t(ids[k] << 12);
        map_[1][k] = uint16_t(ids[k] << 8);
        map_[2][k] = uint16_t(ids[k] << 4);
        map_[3][k] = uint16_t(ids[k]);
    }
}

void CGlyphRasterizer::SetPerspective(float a, float b) {
    const float w = float(gridWidth_), h = float(gridHeight_);
    perspective_[0] = a;
    perspective_[1] = b;
    perspectiveConstants_[0] = w * 0.5f;
    perspectiveConstants_[3] = h * 0.5f;
    if (a != 0.0f) {
        perspectiveConstants_[2] = 100.0f * h / std::fabs(a);
        perspectiveConstants_[1] = perspectiveConstants_[2] - h;
    }
    if (b != 0.0f) {
        perspectiveConstants_[5] = 100.0f * w / std::fabs(b);
        perspectiveConstants_[4] = perspectiveConstants_[5] - w;
    }
    perspectiveConstants_[6] = w;
    perspectiveConstants_[7] = h;
}

void CGlyphRasterizer::DistortPoint(float* x, float* y) const {
    const float a = perspective_[0], b = perspective_[1];
    const float cx = perspectiveConstants_[0], da = perspectiveConstants_[2];
    const float cy = perspectiveConstants_[3], db = perspectiveConstants_[5];
    const float w = perspectiveConstants_[6], h = perspectiveConstants_[7];
    if (a != 0.0f) {
        const float s = a > 0.0f ? (da - *y) / da : (*y + da - h) / da;
        *x = cx + (*x - cx) * s;
    }
    if (b != 0.0f) {
        const float t = b > 0.0f ? (db - *x) / db : (*x + db - w) / db;
        *y = cy + (*y - cy) * t;
    }
}

int32_t CGlyphRasterizer::Project(double x, double y, double z, const double* modelView,
                                  const double* projection, const float* viewport, double* winX, double* winY,
                                  double* winZ) const {
    if (modelView == nullptr) {
        modelView = modelView_;
        projection = projection_;
        viewport = viewport_;
    }
    double win[3];
    if (!Projected<true>(x, y, z, modelView, projection, viewport, win)) return 0;
    *winX = win[0];
    *winY = win[1];
    *winZ = win[2];
    return 1;
}

namespace {

// Samples from .. to − 1 (from below to) of a row whose units start at units, set to the id repeated
// in whole: the first and last units take slots from .. 3 and 0 .. to − 1 (the leftmost in the most
// significant nibble); the units between are written whole.
[[gnu::always_inline]] inline void FillConstant(uint16_t* units, int32_t from, int32_t to, uint32_t whole) {
    const int32_t base = from & ~3, last = (to - 1) & ~3;
    const uint32_t head = 0xFFFFu >> (4 * (from - base)), tail = ~(0xFFFFu >> (4 * (to - last))) & 0xFFFFu;
    if (base == last) {
        const uint32_t mask = head & tail;
        units[base] = uint16_t((units[base] & ~mask) | (whole & mask));
        return;
    }
    units[base] = uint16_t((units[base] & ~head) | (whole & head));
    for (int32_t c = base + 4; c < last; c += 4) units[c] = uint16_t(whole);
    units[last] = uint16_t((units[last] & ~tail) | (whole & tail));
}

} // namespace

void CGlyphRasterizer::FillSpan(int32_t row, int64_t left, int64_t right) {
    int32_t c = int32_t(left);
    const int32_t end = int32_t(right);
    uint16_t* units = grid_ + size_t(row >> 2) * size_t(gridWidth_) + size_t(row & 3);
    // Unit by unit: each is read and written once, its nibbles changed in a register.
    if (constant_ < 0) {
        while (c < end) {
            uint16_t& at = units[c & ~3];
            uint32_t unit = at;
            for (const int32_t stop = std::min(end, (c & ~3) + 4); c < stop; ++c) {
                const int32_t slot = c & 3;
                const int32_t shift = 12 - 4 * slot;
                unit = (unit & ~(0xFu << shift)) | map_[slot][(unit >> shift) & 0xF];
            }
            at = uint16_t(unit);
        }
        return;
    }
    if (c >= end) return;
    FillConstant(units, c, end, uint32_t(constant_) * 0x1111u);
}

bool CGlyphRasterizer::PrepareVertex(Vertex& v) const {
    if (perspective_[0] != 0.0f || perspective_[1] != 0.0f) DistortPoint(&v.x, &v.y);
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    v.x = Held(v.x);
    v.y = Held(v.y);
    return true;
}

bool CGlyphRasterizer::PrepareVertices(Vertex v[3]) const {
    bool finite = true;
    for (int k = 0; k < 3; ++k) finite = PrepareVertex(v[k]) && finite;
    return finite;
}

template <typename Visitor>
void CGlyphRasterizer::ScanTriangle(const Vertex v[3], int64_t rowFirst, int64_t rowEnd, Visitor& visit) {
    int order[3];
    OrderByY(v, order);
    for (int k = 0; k < 3; ++k) {
        workingX_[k] = v[k].x;
        workingY_[k] = v[k].y;
    }
    const Vertex top = v[order[0]], mid = v[order[1]], bottom = v[order[2]];
    const float lx = bottom.x - top.x, ly = bottom.y - top.y;
    const float ux = mid.x - top.x, uy = mid.y - top.y;
    const float dx = bottom.x - mid.x, dy = bottom.y - mid.y;
    const float w = Orientation(lx, ly, ux, uy);
    if (w > -0.05f && w < 0.05f) return;
    const int64_t y0f = Trunc((top.y - 0.5f) * 2048.0f);
    const int64_t ymf = Trunc((mid.y - 0.5f) * 2048.0f);
    const int64_t ybf = Trunc((bottom.y - 0.5f) * 2048.0f);
    const int64_t x0f = Trunc((top.x + 0.5f) * 2048.0f);
    const int64_t r0 = (y0f + 2047) & ~int64_t(2047);
    const int64_t nL = (ybf - r0 + 2047) >> kFractionBits;
    if (nL <= 0) return;
    if (!visit.Begin(v, order, w)) return;
    const int64_t firstRow = r0 >> kFractionBits;
    float q = lx / ly;
    const Edge longEdge{firstRow, __int128(x0f) + Offset(r0 - y0f, q), Step(q), 0, x0f, y0f};
    const int64_t nU = (ymf - r0 + 2047) >> kFractionBits;
    Edge upper;
    if (nU > 0) {
        q = ux / uy;
        upper = {firstRow, __int128(x0f) + Offset(r0 - y0f, q), Step(q), 0, x0f, y0f};
    }
    const int64_t r1 = (ymf + 2047) & ~int64_t(2047);
    const int64_t nD = (ybf - r1 + 2047) >> kFractionBits;
    Edge lower;
    if (nD > 0) {
        q = dx / dy;
        const int64_t xmf = Trunc((mid.x + 0.5f) * 2048.0f);
        lower = {r1 >> kFractionBits, __int128(xmf) + Offset(r1 - ymf, q), Step(q), 1, xmf, ymf};
    }
    // Rows of one part: from `from`, `rows` of them, clipped to [rowFirst, rowEnd) and the grid.
    // The edges' x at the first visible row is held within ±2^62: one held there lies so far out that
    // the steps of the grid's rows (at most 2^55 together) never bring it back inside.
    auto part = [&](int64_t from, int64_t rows, const Edge& left, const Edge& right) {
        const int64_t first = std::max<int64_t>(from, rowFirst);
        const int64_t end = std::min<int64_t>(from + rows, rowEnd);
        if (first >= end) return;
        if constexpr (requires { visit.Rows(first, end, left, right); }) {
            if (visit.Rows(first, end, left, right)) return;
        }
        visit.Left(left, first);
        constexpr __int128 kHold = __int128(1) << 62;
        int64_t xl = int64_t(std::clamp(left.At(first), -kHold, kHold));
        int64_t xr = int64_t(std::clamp(right.At(first), -kHold, kHold));
        for (int64_t row = first; row < end; ++row, xl += left.step, xr += right.step) {
            const int64_t c0 = std::max<int64_t>((xl - 1) >> kFractionBits, 0);
            const int64_t c1 = std::min<int64_t>((xr - 1) >> kFractionBits, gridWidth_);
            if (c1 > c0) visit.Row(int32_t(row), c0, c1, xl, xr);
            visit.Next();
        }
    };
    if (nU > 0) {
        if (w < 0.0f)
            part(firstRow, nU, longEdge, upper);
        else
            part(firstRow, nU, upper, longEdge);
    }
    if (nD <= 0) return;
    if (w < 0.0f)
        part(r1 >> kFractionBits, nD, longEdge, lower);
    else
        part(r1 >> kFractionBits, nD, lower, longEdge);
}

void CGlyphRasterizer::FillTriangle(Vertex a, Vertex b, Vertex c) {
    if (grid_ == nullptr) return;
    Vertex v[3] = {a, b, c};
    if (!PrepareVertices(v)) return;
    FillPrepared(v);
}

void CGlyphRasterizer::FillPrepared(const Vertex v[3]) {
    // Near the grid the rows run in 64 bits; the whole-unit stores need whole tiles.
    const bool near = NearGrid(v) && gridWidth_ % 4 == 0 && gridHeight_ % 4 == 0;
    // The grid routines write whole spans; nothing follows the edges.
    struct Grid {
        CGlyphRasterizer* r;
        bool near;
        bool Begin(const Vertex*, const int*, float) { return true; }
        // Rows first .. end - 1 of one part; false leaves them to the rows below.
        bool Rows(int64_t first, int64_t end, const Edge& left, const Edge& right) {
            if (!near) return false;
            const int64_t xl = int64_t(left.x) + (first - left.firstRow) * left.step;
            const int64_t xr = int64_t(right.x) + (first - right.firstRow) * right.step;
            if (r->constant_ >= 0)
                r->ConstantRows(first, end, xl, left.step, xr, right.step);
            else
                r->MappedRows(first, end, xl, left.step, xr, right.step);
            return true;
        }
        void Left(const Edge&, int64_t) {}
        void Row(int32_t row, int64_t c0, int64_t c1, int64_t, int64_t) { r->FillSpan(row, c0, c1); }
        void Next() {}
    } grid{this, near};
    ScanTriangle(v, 0, gridHeight_, grid);
}

// The constant routine writes one id wherever any triangle covers a sample, so a draw's result is the
// union of its triangles, in any order. Each triangle's row is the columns from its left edge's to its
// right edge's; an edge's columns follow from its two vertices alone, so a row of a triangle counts +1
// from its left edge's column and −1 from its right edge's, and where two triangles share an edge on
// opposite sides the two cancel. The rows are then filled where the count of the remaining edges is
// above 0, giving the very samples the triangles give one by one. Rows where a sliver's edges cross
// (the left column past the right one) cover nothing and get corrections that cancel their edges'
// counts there. Triangles not near the grid take the general rule.
//
// The scratch of the united draws: the edge hash and its generation, the fixed-point vertices, the
// batch's edges, the parts waiting for their edges' x, those edges whose weights remain, the
// corrections, the live edges, and their crossings of the rows by row.
struct CGlyphRasterizer::UnionScratch {
    std::vector<uint64_t> edgeSlots;
    uint32_t edgeGeneration = 0;
    size_t edgeMask = 0;                    // the slots in use, less 1
    std::vector<FixedVertex> fixedVertices; // by relative index
    std::vector<UnitedEdge> edges;          // room for every edge of a batch and one more
    std::vector<int32_t> liveEdges;         // indices of the edges kept
    size_t edgeCount = 0;                   // the batch's edges
    size_t resolvedEdges = 0;               // the edges whose x and step are worked out
    std::vector<PartCheck> checks;          // room for two parts a triangle of a batch
    size_t checkCount = 0;                  // the parts waiting
    std::vector<RowEvent> rowEvents;
    std::vector<int32_t> rowEnds;
    std::vector<uint64_t> crossings;
    std::vector<uint64_t> spans;     // FillUnited's spans of each row, where the row's crossings are
    std::vector<int32_t> spanCounts; // and how many each row has
};

namespace {

// The first n elements of a scratch vector, which only grows: what a draw uses it writes before it
// reads, so the elements past the last draw's need no clearing (a resize down and up again clears them).
template <typename T> T* Room(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

} // namespace

// The scratch of the draws that have ended, for the next ones: a scan converter is made for every
// character, and its draws reuse the memory of those before. Shared by the threads, so guarded; freed
// with the library.
struct CGlyphRasterizer::ScratchPool {
    std::mutex guard;
    std::vector<std::unique_ptr<UnionScratch>> unused;
};

CGlyphRasterizer::ScratchPool& CGlyphRasterizer::Pool() {
    static ScratchPool pool;
    return pool;
}

std::unique_ptr<CGlyphRasterizer::UnionScratch> CGlyphRasterizer::TakeScratch() {
    {
        const std::lock_guard<std::mutex> held(Pool().guard);
        std::vector<std::unique_ptr<UnionScratch>>& unused = Pool().unused;
        if (!unused.empty()) {
            std::unique_ptr<UnionScratch> scratch = std::move(unused.back());
            unused.pop_back();
            return scratch;
        }
    }
    return std::make_unique<UnionScratch>();
}

void CGlyphRasterizer::GiveScratch(std::unique_ptr<UnionScratch> scratch) noexcept {
    if (scratch == nullptr) return;
    try {
        const std::lock_guard<std::mutex> held(Pool().guard);
        Pool().unused.push_back(std::move(scratch));
    } catch (...) {
        // Without room to keep it, the scratch is freed here.
    }
}

void CGlyphRasterizer::UniteTriangles(const Vertex* prepared, int32_t first, int32_t vertices,
                                      const int32_t* indices, int32_t triangles, bool allNear,
                                      const int32_t* edgeNumbers, int32_t numbers) {
    // Triangles are united in batches of whole triangles, so that the scratch stays small: at most
    // kBatch triangles, and a batch ends once its edges and corrections span kEventBudget rows.
    constexpr int32_t kBatch = 1024;
    constexpr size_t kEdgeSlots = 8192; // at most 3 × kBatch edges: kept under 3/8 full
    constexpr size_t kEventBudget = size_t(1) << 18;
    // The scratch is lent for the draw and given back at its end (also when it throws).
    struct Lent {
        std::unique_ptr<UnionScratch> scratch = TakeScratch();
        ~Lent() { GiveScratch(std::move(scratch)); }
    } lent;
    UnionScratch& s = *lent.scratch;
    scratch_ = &s;
    int32_t batch = 0;
    // Each vertex's fixed-point position as the scan rule rounds it (y half a sample up, x half a
    // sample down) and its first row, once for every triangle and edge that uses it; a vertex that is
    // not finite keeps 0 (its triangles are skipped).
    FixedVertex* fixed = Room(s.fixedVertices, size_t(vertices));
    for (int32_t k = 0; k < vertices; ++k) {
        const Vertex v = prepared[k];
        if (std::isnan(v.x)) {
            fixed[k] = FixedVertex{};
            continue;
        }
        const int64_t y = Trunc((v.y - 0.5f) * 2048.0f);
        const int64_t row = FirstRow(y);
        fixed[k] =
            FixedVertex{Trunc((v.x + 0.5f) * 2048.0f), y, row, std::clamp<int64_t>(row, 0, gridHeight_)};
    }
    // The batch's state is kept in locals while its triangles are added, and in the scratch for
    // ResolveEdges and FillUnited.
    UnitedEdge* edges = nullptr;
    uint64_t* slots = nullptr;
    PartCheck* checks = nullptr;
    size_t mask = 0, edgeCount = 0, checkCount = 0;
    uint64_t generation = 0;
    // The room of a batch's edges and parts, without either yet, and the start of a batch. Inlined, so
    // that the batch's locals they set stay out of memory (a call would take their addresses and keep
    // every update of them in the triangle loop a store).
    auto room = [&]() __attribute__((always_inline)) {
        s.edges.resize(size_t(3) * kBatch + 1);
        s.checks.resize(size_t(2) * kBatch);
        s.rowEvents.clear();
        s.resolvedEdges = 0;
        edges = s.edges.data();
        checks = s.checks.data();
        checkCount = 0;
    };
    auto begin = [&]() __attribute__((always_inline)) {
        batch = 0;
        // The edge hash is emptied by moving to the next generation (30 bits), cleared on a wrap.
        if (s.edgeSlots.size() != kEdgeSlots || ++s.edgeGeneration == uint32_t(1) << 30) {
            s.edgeSlots.assign(kEdgeSlots, 0);
            s.edgeGeneration = 1;
        }
        // A small draw hashes into the table's start only, which stays in a near cache: 16 slots a
        // triangle, so that few look-ups (a glyph's triangles have about 1.7 edges each) meet another
        // edge's slot, each of which costs a mispredicted branch.
        mask = std::min(kEdgeSlots, std::bit_ceil(size_t(16) * size_t(std::min(kBatch, triangles)))) - 1;
        room();
        slots = s.edgeSlots.data();
        generation = s.edgeGeneration;
        edgeCount = 0;
    };
    auto resolve = [&] {
        s.edgeCount = edgeCount;
        s.checkCount = checkCount;
        ResolveEdges(prepared);
        checkCount = 0;
    };
    // Whether the batch's edges (their rows within the grid) and corrections reach the budget. The
    // corrections of the waiting parts (at most checkEvents) are added first when they might: the
    // batch ends where adding each part's corrections at once would end it.
    size_t unitedRows = 0, checkEvents = 0, corrections = 0;
    auto full = [&] {
        if (unitedRows + corrections + checkEvents < kEventBudget) [[likely]]
            return false;
        resolve();
        checkEvents = 0;
        corrections = s.rowEvents.size();
        return unitedRows + corrections >= kEventBudget;
    };
    // A part's check, with its rows held within the grid's: kept only where some remain.
    auto check = [&](size_t left, size_t right, int64_t from, int64_t end) {
        checks[checkCount] = {int32_t(from), int32_t(end), int32_t(left), int32_t(right)};
        checkCount += end > from ? 1 : 0;
        checkEvents += 2 * size_t(end - from);
    };
    // The index of the edge from vertex top down to vertex bottom (relative indices), made on first
    // use without its rows, x and step; within is the count of its rows inside the grid. A slot of
    // the hash holds the batch's generation (bits 34 up), the key (bits 12..33) and the edge's index;
    // a slot of an older generation is free. The slot comes from the high bits of a multiplicative
    // hash (the low ones follow the low index alone). Found or made, the slot and the next edge are
    // written alike, so that only a collision branches.
    auto edgeOf = [&](int32_t top, int32_t bottom, int64_t within) __attribute__((always_inline)) {
        const uint64_t key = uint64_t(top) * uint64_t(kPreparedVertices) + uint64_t(bottom);
        const uint64_t tag = generation << 22 | key;
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (slots[slot] >> 12 != tag && slots[slot] >> 34 == generation) slot = (slot + 1) & mask;
        const uint64_t entry = slots[slot];
        const bool found = entry >> 12 == tag;
        const size_t index = found ? size_t(entry & 0xFFF) : edgeCount;
        slots[slot] = tag << 12 | index;
        UnitedEdge& e = edges[edgeCount];
        e.weight = 0;
        e.top = top;
        e.bottom = bottom;
        edgeCount += found ? 0 : 1;
        unitedRows += found ? 0 : size_t(within);
        return index;
    };
    // A numbered draw whose edges and parts fit the scratch's room is first taken as one batch whose
    // edges are its numbered ones, edge n at index n: every edge starts without weight and at vertex 0
    // (so that one no triangle sets has no weight and no rows), each triangle adds its weights and sets
    // its edges' vertices, and the batch is never full. Its edges' rows and corrections within the grid
    // are at most four times the sum of its triangles' long edges' rows within (the upper and lower
    // edges' rows are the long edge's, and a part's corrections two a row): a draw whose sum reaches a
    // quarter of the budget is drawn again in batches (the first pass has drawn only the triangles not
    // near the grid, whose samples the second draws again alike). Larger numbered draws find their
    // edges by the hash, as other draws do.
    const bool whole = edgeNumbers != nullptr && numbers <= 3 * kBatch && triangles <= 2 * kBatch;
    // The triangles, with their edges found by the hash in batches, or named by number in a whole
    // batch (kWhole) (the loop made for each, so that neither keeps the other's state in registers).
    // False when a whole batch would pass the budget, its edges drawn nothing.
    auto unite = [&]<bool kWhole>() __attribute__((always_inline)) {
        if constexpr (kWhole) {
            room();
            edgeCount = size_t(numbers);
            for (size_t k = 0; k < edgeCount; ++k) {
                edges[k].weight = 0;
                edges[k].top = edges[k].bottom = 0;
            }
            unitedRows = 0;
        } else {
            begin();
        }
        for (int32_t t = 0; t < triangles; ++t) {
            if (!kWhole && (batch == kBatch || full())) [[unlikely]] {
                resolve();
                FillUnited();
                begin();
                unitedRows = checkEvents = corrections = 0;
            }
            const int32_t* i = indices + 3 * t;
            const int32_t k0 = i[0] - first, k1 = i[1] - first, k2 = i[2] - first;
            const Vertex v0 = prepared[k0], v1 = prepared[k1], v2 = prepared[k2];
            if (!allNear) {
                const Vertex v[3] = {v0, v1, v2};
                if (std::isnan(v0.x) || std::isnan(v1.x) || std::isnan(v2.x)) continue;
                if (!NearGrid(v)) {
                    FillPrepared(v);
                    continue;
                }
            }
            // The vertices top, middle and bottom as OrderByY orders them, kept in registers, and the
            // numbers of the edges opposite them (the lower, long and upper edges).
            Vertex top = v0, mid = v1, bottom = v2;
            int32_t kt = k0, km = k1, kb = k2;
            // The numbers of the edges from vertex 0 to 1, 1 to 2 and 2 to 0.
            const int32_t* numbers3 = kWhole ? edgeNumbers + 3 * ptrdiff_t(t) : nullptr;
            const int32_t n0 = kWhole ? numbers3[1] : 0, n1 = kWhole ? numbers3[2] : 0,
                          n2 = kWhole ? numbers3[0] : 0;
            int32_t nt = n0, nm = n1, nb = n2;
            if (v0.y <= v1.y) {
                if (v1.y <= v2.y) {
                } else if (v2.y > v0.y) {
                    mid = v2, bottom = v1, km = k2, kb = k1, nm = n2, nb = n1;
                } else {
                    top = v2, mid = v0, bottom = v1, kt = k2, km = k0, kb = k1, nt = n2, nm = n0, nb = n1;
                }
            } else if (v0.y <= v2.y) {
                top = v1, mid = v0, kt = k1, km = k0, nt = n1, nm = n0;
            } else if (v2.y <= v1.y) {
                top = v2, bottom = v0, kt = k2, kb = k0, nt = n2, nb = n0;
            } else {
                top = v1, mid = v2, bottom = v0, kt = k1, km = k2, kb = k0, nt = n1, nm = n2, nb = n0;
            }
            const float lx = bottom.x - top.x, ly = bottom.y - top.y, ux = mid.x - top.x, uy = mid.y - top.y;
            const float w = Orientation(lx, ly, ux, uy);
            if (w > -0.05f && w < 0.05f) continue;
            ++batch;
            // An edge has rows only where its lower vertex's first row is below its upper one's.
            const int64_t rowTop = fixed[kt].row, rowMid = fixed[km].row, rowBottom = fixed[kb].row;
            if constexpr (kWhole) {
                // Every edge's weight and vertices, without branches: the weights of edges without rows
                // stay unused, as FillUnited keeps only edges with rows, and an edge with rows has the
                // same upper vertex in every triangle (the one of lower y). The lower part waits for its
                // edges' x where it has rows.
                const int32_t side = w < 0.0f ? 1 : -1;
                edges[nm].weight += side;
                edges[nm].top = kt;
                edges[nm].bottom = kb;
                edges[nb].weight -= side;
                edges[nb].top = kt;
                edges[nb].bottom = km;
                edges[nt].weight -= side;
                edges[nt].top = km;
                edges[nt].bottom = kb;
                const int64_t midWithin = fixed[km].within, bottomWithin = fixed[kb].within;
                checks[checkCount] = {int32_t(midWithin), int32_t(bottomWithin), side > 0 ? nm : nt,
                                      side > 0 ? nt : nm};
                checkCount += bottomWithin > midWithin ? 1 : 0;
                unitedRows += size_t(bottomWithin - fixed[kt].within);
                continue;
            }
            // Edges without rows add nothing and are not looked up.
            const int64_t topWithin = fixed[kt].within, midWithin = fixed[km].within,
                          bottomWithin = fixed[kb].within;
            if (rowBottom <= rowTop) continue;
            const size_t longEdge = edgeOf(kt, kb, bottomWithin - topWithin);
            const int32_t side = w < 0.0f ? 1 : -1; // the long edge is the left one for w below 0
            edges[longEdge].weight += side;
            if (rowMid > rowTop) {
                const size_t upper = edgeOf(kt, km, midWithin - topWithin);
                edges[upper].weight -= side;
                // The upper part's edges need no corrections: they leave the top vertex from the same
                // row and x, and the cross product's sign orders their slopes (the rounding of its two
                // products keeps the order of the exact ones, those of the quotients, the offsets and
                // the steps keep it too), so the left edge's x never passes the right one's.
            }
            if (rowBottom > rowMid) {
                const size_t lower = edgeOf(km, kb, bottomWithin - midWithin);
                edges[lower].weight -= side;
                check(side > 0 ? longEdge : lower, side > 0 ? lower : longEdge, midWithin, bottomWithin);
            }
        }
        if (kWhole && unitedRows >= kEventBudget / 4) return false;
        resolve();
        FillUnited();
        return true;
    };
    if (whole && unite.template operator()<true>()) return;
    unite.template operator()<false>();
}

void CGlyphRasterizer::ResolveEdges(const Vertex* prepared) {
    UnionScratch& s = *scratch_;
    const FixedVertex* fixed = s.fixedVertices.data();
    // The edge's rows (from its upper vertex's first row to its lower one's) and its x as the scan rule
    // sets it from its upper vertex, at that vertex's first row.
    size_t k = s.resolvedEdges;
#if defined(__SSE2__)
    // Four edges at a time up to their single-precision quotients, offsets and steps, each rounded as
    // Offset and Step round it one at a time (a vertex's rows down to its first row, 0 .. 2047, are
    // exact as floats); the truncations into 64 bits, which SSE2 has only one at a time, follow.
    const __m128 fixedOne = _mm_set1_ps(2048.0f);
    auto pair = [&](int32_t i, int32_t j) {
        return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(prepared + i))),
                            reinterpret_cast<const __m64*>(prepared + j));
    };
    for (; k + 4 <= s.edgeCount; k += 4) {
        UnitedEdge* e = s.edges.data() + k;
        const __m128 a01 = pair(e[0].top, e[1].top), a23 = pair(e[2].top, e[3].top);
        const __m128 b01 = pair(e[0].bottom, e[1].bottom), b23 = pair(e[2].bottom, e[3].bottom);
        const __m128 ax = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ay = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 bx = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 by = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 q = _mm_div_ps(_mm_sub_ps(bx, ax), _mm_sub_ps(by, ay));
        auto down = [&](int32_t top) {
            const FixedVertex& f = fixed[top];
            return int32_t((f.row << kFractionBits) - f.y);
        };
        const __m128 rowsDown =
            _mm_cvtepi32_ps(_mm_set_epi32(down(e[3].top), down(e[2].top), down(e[1].top), down(e[0].top)));
        const __m128 scaled = _mm_mul_ps(fixedOne, q);
        // A step or offset that is not a number is 0 (only that of an edge without rows, in a whole
        // batch, whose x and step are never used).
        const __m128 steps = HeldOrZeroFour(scaled);
        const __m128 offsets = _mm_mul_ps(rowsDown, q);
        alignas(16) float offset[4], step[4];
        _mm_store_ps(offset, HeldOrZeroFour(offsets));
        _mm_store_ps(step, steps);
        for (int j = 0; j < 4; ++j) {
            e[j].first = fixed[e[j].top].row;
            e[j].end = fixed[e[j].bottom].row;
            e[j].x = fixed[e[j].top].x + Trunc(offset[j]);
            e[j].step = Trunc(step[j]);
        }
    }
#endif
    for (; k < s.edgeCount; ++k) {
        UnitedEdge& e = s.edges[k];
        const Vertex a = prepared[e.top], b = prepared[e.bottom];
        const FixedVertex fa = fixed[e.top];
        const float q = (b.x - a.x) / (b.y - a.y);
        e.first = fa.row;
        e.end = fixed[e.bottom].row;
        e.x = fa.x + Offset((fa.row << kFractionBits) - fa.y, q);
        e.step = Step(q);
    }
    s.resolvedEdges = s.edgeCount;
    // In locals: the corrections' stores might otherwise be taken to change them.
    const PartCheck* checks = s.checks.data();
    const UnitedEdge* edges = s.edges.data();
    for (size_t k = 0, n = s.checkCount; k < n; ++k) {
        const PartCheck& c = checks[k];
        CrossedRows(edges[size_t(c.left)], edges[size_t(c.right)], c.from, c.end);
    }
    s.checkCount = 0;
}

void CGlyphRasterizer::CrossedRowsFrom(const UnitedEdge& left, const UnitedEdge& right, int64_t from,
                                       int64_t end) {
    auto at = [](const UnitedEdge& e, int64_t row) { return e.x + (row - e.first) * e.step; };
    // Only rows where the left edge's x passes the right one's can cross. Where the edges close in
    // (the distance falls by -ds a row) and start in order, those rows are the last ones: their first
    // is found by division, less a row; the walk below decides each row.
    const int64_t d0 = at(right, from) - at(left, from), ds = right.step - left.step;
    if (ds < 0 && d0 >= 0) from = std::max(from, from + d0 / (-ds) - 1);
    const int64_t width = gridWidth_;
    std::vector<RowEvent>& events = scratch_->rowEvents;
    for (int64_t row = from; row < end; ++row) {
        const int64_t c0 = std::clamp<int64_t>((at(left, row) - 1) >> kFractionBits, 0, width);
        const int64_t c1 = std::clamp<int64_t>((at(right, row) - 1) >> kFractionBits, 0, width);
        if (c0 <= c1) continue;
        events.push_back({int32_t(row), int32_t(c1), 1});
        if (c0 < width) events.push_back({int32_t(row), int32_t(c0), -1});
    }
}

namespace {

// A row's crossings in column order: up to four by compare-exchanges without branches (a row's
// crossings come in any order), more by insertion.
[[gnu::always_inline]] inline void SortCrossings(uint64_t* c, size_t n) {
    auto exchange = [c](size_t i, size_t j) {
        const uint64_t a = c[i], b = c[j];
        c[i] = std::min(a, b);
        c[j] = std::max(a, b);
    };
    if (n == 2) {
        exchange(0, 1);
    } else if (n == 3) {
        exchange(0, 1);
        exchange(1, 2);
        exchange(0, 1);
    } else if (n == 4) {
        exchange(0, 1);
        exchange(2, 3);
        exchange(0, 2);
        exchange(1, 3);
        exchange(1, 2);
    } else {
        for (size_t a = 1; a < n; ++a) {
            const uint64_t moved = c[a];
            size_t b = a;
            for (; b > 0 && c[b - 1] > moved; --b) c[b] = c[b - 1];
            c[b] = moved;
        }
    }
}

// The spans of the rows firstRow .. endRow − 1: row r's spans (from in the low 32 bits, to in the
// high ones, never empty) are at spans + at[r − firstRow], counts[r − firstRow] of them.
struct RowSpans {
    const uint64_t* spans;
    const int32_t* at; // or, where null, row r's at r × room
    size_t room;
    const int32_t* counts;
    int64_t firstRow, endRow;
    const uint64_t* Of(size_t r) const { return spans + (at != nullptr ? size_t(at[r]) : r * room); }
};

// The room for crossings a row that FillUnited tries first (a power of 2).
constexpr size_t kRowRoom = 8;

#if defined(__x86_64__)
// The rows' spans written with one id (whole, the id in each nibble of a unit) into a grid width
// sub-samples wide (16 .. 32000): the four sub-rows of a tile row together, span j of each at once, four
// tiles (32 bytes) at a time. A byte holds two samples of one sub-row; its nibbles are set where the
// sample's column lies in that sub-row's span j, and kept elsewhere.
__attribute__((target("avx2"))) void FillTileRowsWide(uint16_t* grid, int64_t width, const RowSpans& rows,
                                                      uint32_t whole) {
    const int64_t tiles = width / 4;
    // The high nibble's column of each byte of four tiles (sub-row k's unit at bytes 2k and 2k + 1 of a
    // tile, the leftmost sample in the second byte's high nibble); the low nibble's is one more.
    const __m256i highColumn = _mm256_setr_epi8(2, 0, 2, 0, 2, 0, 2, 0, 6, 4, 6, 4, 6, 4, 6, 4, 10, 8, 10, 8,
                                                10, 8, 10, 8, 14, 12, 14, 12, 14, 12, 14, 12);
    const __m256i lowColumn = _mm256_add_epi8(highColumn, _mm256_set1_epi8(1));
    const __m256i highNibbles = _mm256_set1_epi8(char(0xF0)), lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i wholeUnits = _mm256_set1_epi16(short(whole)), sixteen = _mm256_set1_epi16(16);
    for (int64_t tileRow = rows.firstRow >> 2; tileRow <= (rows.endRow - 1) >> 2; ++tileRow) {
        const uint64_t* spans[4] = {};
        int32_t counts[4];
        for (int k = 0; k < 4; ++k) {
            const int64_t row = 4 * tileRow + k;
            const bool within = row >= rows.firstRow && row < rows.endRow;
            const size_t r = within ? size_t(row - rows.firstRow) : 0;
            counts[k] = within ? rows.counts[r] : 0;
            spans[k] = rows.Of(r);
        }
        const int32_t most = std::max({counts[0], counts[1], counts[2], counts[3]});
        uint16_t* units = grid + size_t(tileRow) * size_t(width);
        for (int32_t j = 0; j < most; ++j) {
            // Span j of each sub-row (empty for a sub-row with fewer) and the tiles they reach.
            uint64_t froms = 0, tos = 0;
            int64_t low = width, high = 0;
            for (int k = 0; k < 4; ++k) {
                const uint64_t span = j < counts[k] ? spans[k][j] : 0;
                const int64_t from = int64_t(uint32_t(span)), to = int64_t(span >> 32);
                froms |= uint64_t(from) << (16 * k);
                tos |= uint64_t(to) << (16 * k);
                low = std::min(low, j < counts[k] ? from : width);
                high = std::max(high, to);
            }
            const int64_t first = low >> 2, last = (high - 1) >> 2;
            // Columns relative to the first of the four tiles, moved on by 16 each time.
            const __m256i origin = _mm256_set1_epi16(short(4 * first));
            __m256i from16 = _mm256_sub_epi16(_mm256_set1_epi64x(int64_t(froms)), origin);
            __m256i to16 = _mm256_sub_epi16(_mm256_set1_epi64x(int64_t(tos)), origin);
            for (int64_t x = first; x <= last; x += 4) {
                int64_t tile = x;
                __m256i f = from16, t = to16;
                from16 = _mm256_sub_epi16(from16, sixteen);
                to16 = _mm256_sub_epi16(to16, sixteen);
                if (x + 3 >= tiles) [[unlikely]] {
                    // The last four of a tile row end at its last tile (tiles written before are
                    // harmless: the same id is written again).
                    tile = tiles - 4;
                    const __m256i back = _mm256_set1_epi16(short(4 * (x - tile)));
                    f = _mm256_add_epi16(f, back);
                    t = _mm256_add_epi16(t, back);
                }
                // Held within a byte (−128 .. 127 keeps every comparison with 0 .. 15 as it is), each
                // in both bytes of its sub-row's unit.
                f = _mm256_packs_epi16(f, f);
                t = _mm256_packs_epi16(t, t);
                f = _mm256_unpacklo_epi8(f, f);
                t = _mm256_unpacklo_epi8(t, t);
                const __m256i high4 =
                    _mm256_andnot_si256(_mm256_cmpgt_epi8(f, highColumn), _mm256_cmpgt_epi8(t, highColumn));
                const __m256i low4 =
                    _mm256_andnot_si256(_mm256_cmpgt_epi8(f, lowColumn), _mm256_cmpgt_epi8(t, lowColumn));
                const __m256i mask =
                    _mm256_or_si256(_mm256_and_si256(high4, highNibbles), _mm256_and_si256(low4, lowNibbles));
                __m256i* at = reinterpret_cast<__m256i*>(units + 4 * tile);
                const __m256i old = _mm256_loadu_si256(at);
                _mm256_storeu_si256(
                    at, _mm256_xor_si256(old, _mm256_and_si256(_mm256_xor_si256(old, wholeUnits), mask)));
            }
        }
    }
}

// The places of the lanes kept of four by their mask (bit j lane j): byte i is the i-th kept lane.
constexpr std::array<uint32_t, 16> kKeptLanes = [] {
    std::array<uint32_t, 16> lanes{};
    for (uint32_t mask = 0; mask < 16; ++mask)
        for (uint32_t j = 0, i = 0; j < 4; ++j)
            if ((mask >> j & 1) != 0) lanes[mask] |= j << (8 * i++);
    return lanes;
}();

// FillUnited's choice of live edges four at a time, over edges[0 .. n) with n a multiple of 4: the
// indices of those whose weight is not 0 and that have rows within the grid (0 .. height) are written
// to live (room for 3 more past the last one kept) and counted; their least first row (held to 0) and
// greatest end (held to height) are folded into firstRow and endRow. E is the united edge (first, end
// side by side, then x, step and weight).
template <typename E>
__attribute__((target("avx2"))) size_t LiveEdgesWide(const E* edges, size_t n, int64_t height, int32_t* live,
                                                     int64_t& firstRow, int64_t& endRow) {
    static_assert(offsetof(E, end) == offsetof(E, first) + sizeof(int64_t));
    const __m256i zero = _mm256_setzero_si256(), rows = _mm256_set1_epi64x(height);
    __m256i least = rows, most = zero;
    size_t count = 0;
    for (size_t k = 0; k < n; k += 4) {
        const E* e = edges + k;
        auto firstEnd = [](const E& edge) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&edge.first));
        };
        // Lanes (first, end) of edges 0 and 1, and of 2 and 3, parted into the firsts and the ends.
        const __m256i low =
            _mm256_inserti128_si256(_mm256_castsi128_si256(firstEnd(e[0])), firstEnd(e[1]), 1);
        const __m256i high =
            _mm256_inserti128_si256(_mm256_castsi128_si256(firstEnd(e[2])), firstEnd(e[3]), 1);
        const __m256i firsts =
            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i ends =
            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i from = _mm256_and_si256(firsts, _mm256_cmpgt_epi64(firsts, zero));
        const __m256i end = _mm256_blendv_epi8(ends, rows, _mm256_cmpgt_epi64(ends, rows));
        const __m128i weights = _mm_setr_epi32(e[0].weight, e[1].weight, e[2].weight, e[3].weight);
        const __m256i none = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(weights, _mm_setzero_si128()));
        const __m256i kept = _mm256_andnot_si256(none, _mm256_cmpgt_epi64(end, from));
        // An edge not kept stands in as rows height .. 0.
        const __m256i keptFrom = _mm256_blendv_epi8(rows, from, kept);
        least = _mm256_blendv_epi8(least, keptFrom, _mm256_cmpgt_epi64(least, keptFrom));
        const __m256i keptEnd = _mm256_and_si256(end, kept);
        most = _mm256_blendv_epi8(most, keptEnd, _mm256_cmpgt_epi64(keptEnd, most));
        const uint32_t mask = uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(kept)));
        const __m128i lanes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int32_t(kKeptLanes[mask])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(live + count),
                         _mm_add_epi32(lanes, _mm_set1_epi32(int32_t(k))));
        count += size_t(std::popcount(mask));
    }
    alignas(32) int64_t leastOf[4], mostOf[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(leastOf), least);
    _mm256_store_si256(reinterpret_cast<__m256i*>(mostOf), most);
    for (int j = 0; j < 4; ++j) {
        firstRow = std::min(firstRow, leastOf[j]);
        endRow = std::max(endRow, mostOf[j]);
    }
    return count;
}
#endif

} // namespace

void CGlyphRasterizer::FillUnited() {
    UnionScratch& s = *scratch_;
    const int64_t width = gridWidth_, height = gridHeight_;
    // The edges whose weights did not cancel and that have rows within the grid, by index: every
    // edge's index is written and only those kept are counted (about half of them cancel, in no
    // order), four at a time where the processor has AVX2. The corrections are crossings of one row
    // whose column stays put.
    int32_t* live = Room(s.liveEdges, s.edgeCount + 3);
    const UnitedEdge* edges = s.edges.data();
    size_t count = 0, k = 0;
    int64_t firstRow = height, endRow = 0;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        k = s.edgeCount & ~size_t(3);
        count = LiveEdgesWide(edges, k, height, live, firstRow, endRow);
    }
#endif
    for (; k < s.edgeCount; ++k) {
        const UnitedEdge& e = edges[k];
        const int64_t from = std::max<int64_t>(e.first, 0), end = std::min(e.end, height);
        // Kept or not by masks rather than branches, which would miss for about every other edge. An
        // edge kept has rows from 0 on, so one not kept stands in as rows height .. 0.
        const int64_t kept = int64_t(e.weight != 0) & int64_t(from < end), mask = -kept;
        live[count] = int32_t(k);
        count += size_t(kept);
        firstRow = std::min(firstRow, (from & mask) | (height & ~mask));
        endRow = std::max(endRow, end & mask);
    }
    for (const RowEvent& e : s.rowEvents) {
        firstRow = std::min<int64_t>(firstRow, e.row);
        endRow = std::max<int64_t>(endRow, e.row + 1);
    }
    if (firstRow >= endRow) return;
    const size_t rows = size_t(endRow - firstRow);
    auto column = [width](int64_t x) {
        return uint64_t(std::clamp<int64_t>((x - 1) >> kFractionBits, 0, width));
    };
    const uint32_t whole = uint32_t(constant_) * 0x1111u;
    auto spansOf = [width](uint64_t * c, size_t n, uint64_t * out) __attribute__((always_inline)) {
        SortCrossings(c, n);
        auto weightOf = [](uint64_t crossing) { return int32_t(uint32_t(crossing)); };
        auto columnOf = [](uint64_t crossing) { return uint32_t(crossing >> 32); };
        // Most of a glyph's rows are crossed by edges in and out by turns (+1, −1, +1, ...): the count
        // is 1 between the columns of each pair and 0 elsewhere, so the pairs are the spans. They are
        // written as if so; a row found otherwise is counted in full.
        bool pairs = n % 2 == 0;
        size_t m = 0;
        for (size_t a = 0; a + 1 < n; a += 2) {
            const uint64_t in = c[a], off = c[a + 1];
            pairs &= (uint32_t(in) == 1u) & (uint32_t(off) == 0xFFFFFFFFu);
            const uint32_t from = columnOf(in), to = columnOf(off);
            out[m] = uint64_t(to) << 32 | from;
            m += from < to ? 1 : 0;
        }
        if (pairs) [[likely]]
            return m;
        // Every triangle adds 1 over its covered columns and nothing elsewhere, so the count is never
        // below 0; where it is above 0 some triangle covers the sample.
        m = 0;
        int32_t sum = 0;
        uint32_t start = 0;
        for (size_t b = 0; b < n;) {
            const uint32_t here = columnOf(c[b]);
            const int32_t before = sum;
            for (; b < n && columnOf(c[b]) == here; ++b) sum += weightOf(c[b]);
            if (before <= 0 && sum > 0) start = here;
            if (before > 0 && sum <= 0) out[m++] = uint64_t(here) << 32 | start;
        }
        if (sum > 0 && start < uint32_t(width)) out[m++] = uint64_t(width) << 32 | start;
        return m;
    };
    // Every row's spans (from in the low 32 bits, to in the high ones, never empty), at the place of
    // its crossings (row r's at crossings + place(r), n(r) of them) in spanned: a row has no more
    // spans than crossings. False at the first row with more than most crossings (the rows before it
    // then have their spans, the rest none).
    int32_t* spanCounts = Room(s.spanCounts, rows);
    auto spanRows = [&](uint64_t * crossings, uint64_t * spanned, auto place, auto n, size_t most)
        __attribute__((always_inline)) {
        for (size_t r = 0; r < rows; ++r) {
            const size_t here = n(r), p = place(r);
            if (here > most) [[unlikely]]
                return false;
            uint64_t* c = crossings + p;
            if (here == 2) [[likely]] {
                // Most rows: one edge in and one out.
                const uint64_t in = std::min(c[0], c[1]), off = std::max(c[0], c[1]);
                if (uint32_t(in) == 1u && uint32_t(off) == 0xFFFFFFFFu) [[likely]] {
                    const uint32_t from = uint32_t(in >> 32), to = uint32_t(off >> 32);
                    spanned[p] = uint64_t(to) << 32 | from;
                    spanCounts[r] = from < to ? 1 : 0;
                    continue;
                }
            }
            spanCounts[r] = here == 0 ? 0 : int32_t(spansOf(c, here, spanned + p));
        }
        return true;
    };
    // Each edge's crossing of each of its rows, bucketed by row: its column in bits 32 up and its
    // weight in the low 32 bits, so that a row's crossings sort by column as plain numbers. First in
    // room for kRowRoom crossings a row, row r's from r × kRowRoom on, filled[r] of them (the rows of
    // a glyph seldom have more); a row with more is written over within its own room, and then the
    // crossings are bucketed again, counted.
    int32_t* filled = Room(s.rowEnds, rows + 1);
    std::fill_n(filled, rows, 0);
    uint64_t* crossings = Room(s.crossings, rows * kRowRoom);
    for (size_t k = 0; k < count; ++k) {
        // The edge's fields in locals: the crossings' stores might otherwise be taken to change them.
        const UnitedEdge& e = edges[live[k]];
        const int64_t from = std::max<int64_t>(e.first, 0), end = std::min(e.end, height), step = e.step;
        const uint64_t weight = uint32_t(e.weight);
        int32_t* n = filled + (from - firstRow);
        uint64_t* room = crossings + size_t(from - firstRow) * kRowRoom;
        int64_t x = e.x + (from - e.first) * step;
        for (int64_t row = from; row < end; ++row, ++n, room += kRowRoom, x += step) {
            const int32_t i = *n;
            *n = i + 1;
            room[i & int32_t(kRowRoom - 1)] = column(x) << 32 | weight;
        }
    }
    for (const RowEvent& e : s.rowEvents) {
        const size_t r = size_t(e.row - firstRow);
        const int32_t i = filled[r]++;
        crossings[r * kRowRoom + size_t(i & int32_t(kRowRoom - 1))] =
            uint64_t(e.column) << 32 | uint32_t(e.weight);
    }
    uint64_t* spanned = Room(s.spans, rows * kRowRoom);
    RowSpans spans{spanned, nullptr, kRowRoom, spanCounts, firstRow, endRow};
    if (!spanRows(
            crossings, spanned, [](size_t r) { return r * kRowRoom; },
            [filled](size_t r) { return size_t(filled[r]); }, kRowRoom)) {
        // Counted: the buckets are sized by the edges over each row (their starts and ends counted,
        // then summed), and filled from their ends down, so that s.rowEnds[r] .. s.rowEnds[r + 1] − 1
        // are row r's at the end.
        std::vector<int32_t>& at = s.rowEnds;
        at.assign(rows + 1, 0);
        for (size_t k = 0; k < count; ++k) {
            const UnitedEdge& e = edges[live[k]];
            ++at[size_t(std::max<int64_t>(e.first, 0) - firstRow)];
            --at[size_t(std::min(e.end, height) - firstRow)];
        }
        for (const RowEvent& e : s.rowEvents) {
            ++at[size_t(e.row - firstRow)];
            --at[size_t(e.row + 1 - firstRow)];
        }
        int32_t over = 0, total = 0;
        for (size_t r = 0; r < rows; ++r) {
            over += at[r];
            total += over;
            at[r] = total;
        }
        at[rows] = total;
        crossings = Room(s.crossings, size_t(total));
        for (size_t k = 0; k < count; ++k) {
            const UnitedEdge& e = edges[live[k]];
            const int64_t from = std::max<int64_t>(e.first, 0), end = std::min(e.end, height), step = e.step;
            const uint64_t weight = uint32_t(e.weight);
            int32_t* slot = at.data() + (from - firstRow);
            int64_t x = e.x + (from - e.first) * step;
            for (int64_t row = from; row < end; ++row, ++slot, x += step)
                crossings[--*slot] = column(x) << 32 | weight;
        }
        for (const RowEvent& e : s.rowEvents)
            crossings[--at[size_t(e.row - firstRow)]] = uint64_t(e.column) << 32 | uint32_t(e.weight);
        spanned = Room(s.spans, size_t(total));
        const int32_t* places = at.data();
        spanRows(
            crossings, spanned, [places](size_t r) { return size_t(places[r]); },
            [places](size_t r) { return size_t(places[r + 1] - places[r]); }, SIZE_MAX);
        spans = RowSpans{spanned, places, 0, spanCounts, firstRow, endRow};
    }
#if defined(__x86_64__)
    if (wide && width >= 16 && width <= 32000) {
        FillTileRowsWide(grid_, width, spans, whole);
        return;
    }
#endif
    for (int64_t row = firstRow; row < endRow; ++row) {
        const size_t r = size_t(row - firstRow);
        const uint64_t* c = spans.Of(r);
        uint16_t* units = grid_ + size_t(row >> 2) * size_t(width) + size_t(row & 3);
        for (int32_t j = 0; j < spanCounts[r]; ++j)
            FillConstant(units, int32_t(uint32_t(c[j])), int32_t(c[j] >> 32), whole);
    }
}

void CGlyphRasterizer::MappedRows(int64_t first, int64_t end, int64_t xl, int64_t sl, int64_t xr,
                                  int64_t sr) {
    for (int64_t row = first; row < end; ++row, xl += sl, xr += sr) {
        const int64_t c0 = std::max<int64_t>((xl - 1) >> kFractionBits, 0);
        const int64_t c1 = std::min<int64_t>((xr - 1) >> kFractionBits, gridWidth_);
        if (c1 > c0) FillSpan(int32_t(row), c0, c1);
    }
}

void CGlyphRasterizer::ConstantRows(int64_t first, int64_t end, int64_t xl, int64_t sl, int64_t xr,
                                    int64_t sr) {
    const int64_t width = gridWidth_;
    const uint32_t whole = uint32_t(constant_) * 0x1111u;
    // The first unit of the row's sub-row: rows step one unit within a tile row, and from sub-row 3 to
    // sub-row 0 of the next tile row.
    uint16_t* units = grid_ + size_t(first >> 2) * size_t(width) + size_t(first & 3);
    for (int64_t row = first; row < end; ++row, xl += sl, xr += sr) {
        int64_t c0 = std::max<int64_t>((xl - 1) >> kFractionBits, 0);
        int64_t c1 = std::min<int64_t>((xr - 1) >> kFractionBits, width);
        // Slender triangles cover no sample in most of their rows.
        if (c1 <= c0) {
            units += (row & 3) == 3 ? width - 3 : 1;
            continue;
        }
        const int64_t base = c0 & ~int64_t(3);
        const int64_t from = c0 - base, to = c1 - base;
        uint16_t* at = units + base;
        if (to <= 8) {
            // Slots from .. to − 1 of the eight in the span's first two units, leftmost in bit 31.
            const uint64_t mask = (0xFFFFFFFFull >> (4 * from)) & ~(0xFFFFFFFFull >> (4 * to));
            const uint32_t first16 = uint32_t(mask >> 16), second16 = uint32_t(mask) & 0xFFFFu;
            uint16_t* next = base + 4 < width ? at + 4 : at;
            *at = uint16_t((*at & ~first16) | (whole & first16));
            *next = uint16_t((*next & ~second16) | (whole & second16));
        } else {
            const uint32_t head = 0xFFFFu >> (4 * from);
            *at = uint16_t((*at & ~head) | (whole & head));
            int64_t c = base + 4;
            for (; c + 4 <= c1; c += 4) units[c] = uint16_t(whole);
            if (c < c1) {
                const uint32_t tail = ~(0xFFFFu >> (4 * (c1 - c))) & 0xFFFFu;
                units[c] = uint16_t((units[c] & ~tail) | (whole & tail));
            }
        }
        units += (row & 3) == 3 ? width - 3 : 1;
    }
}

// Image passes.

namespace {

constexpr uint16_t kFullRamp = 64770; // 254 × 255: the outline side, the fill
constexpr uint16_t kEdgeRamp = 255;
constexpr double kTurn = 6.2831852; // the constant the angles are reduced by, not 2π

// The ramp values of the strip quads' two triangles, by family.
constexpr float kOuterFirst[3] = {kFullRamp, kEdgeRamp, kFullRamp};
constexpr float kOuterSecond[3] = {kEdgeRamp, kEdgeRamp, kFullRamp};
constexpr float kInnerFirst[3] = {kEdgeRamp, kFullRamp, kEdgeRamp};
constexpr float kInnerSecond[3] = {kFullRamp, kFullRamp, kEdgeRamp};
constexpr float kFullValues[3] = {kFullRamp, kFullRamp, kFullRamp};
constexpr float kNoShade[3] = {0, 0, 0};

// v reduced into [0, period]: the loops "add while below 0, subtract while above" in one step.
double Reduced(double v, double period) {
    if (!std::isfinite(v)) return 0.0;
    if (v >= 0 && v <= period) return v;
    v = std::fmod(v, period);
    return v < 0 ? v + period : v;
}

// The filter window of a pixel whose top row in the buffers is R and left column c: (row, first column,
// column count) by rows.
struct WindowRow {
    int32_t row, column, count;
};
constexpr WindowRow kWindow[8] = {{-2, -4, 4}, {-1, -4, 4}, {0, -2, 8}, {1, -4, 12},
                                  {2, -4, 12}, {3, -2, 8},  {4, 0, 4},  {5, 0, 4}};

uint32_t Counted(uint16_t v, bool fold) {
    return fold && v == 65535 ? kFullRamp : v;
}

// Truncation toward zero held within ±2^62, so that sums of a few such values over the rows and columns
// of any grid stay within 128 bits; NaN gives 0.
int64_t HeldTrunc(float v) {
    constexpr float kLimit = 4611686018427387904.0f; // 2^62
    if (!(v == v)) return 0;
    return int64_t(std::clamp(v, -kLimit, kLimit));
}

// The ramp and the shade of an image fill over one triangle, in 11-bit fixed point. Each is the plane
// through its three vertex values; it starts at the centre of the first sample the left edge covers
// in the edge's first row, follows that edge from row to row with an error term (the first covered
// sample moves by a whole number of samples a row, or one more), and steps by a fixed amount a sample.
class Interpolants {
public:
    // The plane of value k over the ordered vertices top, middle, bottom (w their cross product).
    void Plane(int k, const float t[2], const float m[2], const float b[2], float w, float at, float am,
               float ab) {
        const float lx = b[0] - t[0], ly = b[1] - t[1];
        const float ux = m[0] - t[0], uy = m[1] - t[1];
        const float inverse = 1.0f / w;
        const float toBottom = ab - at, toMiddle = am - at;
        dx_[k] = float(float(toBottom * uy) - float(toMiddle * ly)) * inverse;
        dy_[k] = float(float(toMiddle * lx) - float(toBottom * ux)) * inverse;
        step_[k] = HeldTrunc(2048.0f * dx_[k]);
    }

    // Follows the left edge `edge` (x its fixed-point x at its first row, s its step a row, starting at
    // the fixed-point vertex (vx, vy) whose values are start[0..1]) and stands at `row` of it.
    void Follow(const void* edge, int64_t firstRow, __int128 x, int64_t s, int64_t vx, int64_t vy,
                const float start[2], int64_t row) {
        if (edge == edge_ && row == row_) return;
        edge_ = edge;
        s_ = s;
        sf_ = (s - 1) & ~int64_t(2047);
        const __int128 centre = (x + 2047) & ~__int128(2047);
        const int64_t down = (firstRow << kFractionBits) - vy;
        for (int k = 0; k < 2; ++k) {
            const float across = float(centre - vx) * dx_[k];
            a_[k] =
                __int128(HeldTrunc(float(float(start[k] * 2048.0f) + across) + float(float(down) * dy_[k]))) +
                1024;
            inc_[k] = HeldTrunc(float(float(float(float(sf_) / 2048.0f) * dx_[k]) + dy_[k]) * 2048.0f);
        }
        err_ = int64_t(centre - x) - 2048;
        row_ = firstRow;
        if (row == firstRow) return;
        // The rows above the first drawn one (a band below the edge's start): the first covered sample
        // moved by sf a row, and by one sample more in `extra` of those rows, exactly as the error term
        // counts them.
        const int64_t rows = row - firstRow;
        const __int128 xl = x + __int128(rows) * s;
        const __int128 centreThere = (xl + 2047) & ~__int128(2047);
        const __int128 extra = (centreThere - centre - __int128(rows) * sf_) / 2048;
        for (int k = 0; k < 2; ++k) a_[k] += __int128(rows) * inc_[k] + extra * step_[k];
        err_ = int64_t(centreThere - xl) - 2048;
        row_ = row;
    }

    // Value k at the first sample of a span of n samples, moved on by `skip` samples: a span whose last
    // sample would fall below 0 is raised so that it ends at 0, and a start below 0 becomes 0.
    __int128 SpanStart(int k, int64_t n, int64_t skip) const {
        __int128 a = a_[k];
        const __int128 last = a + __int128(n - 1) * step_[k];
        if (last < 0) a -= last;
        if (a < 0) a = 0;
        return a + __int128(skip) * step_[k];
    }

    int64_t Step(int k) const { return step_[k]; }

    // One row down the left edge.
    void Next() {
        err_ += sf_ - s_ + 2048;
        const bool extra = err_ < 0;
        if (!extra) err_ -= 2048;
        for (int k = 0; k < 2; ++k) a_[k] += inc_[k] + (extra ? step_[k] : 0);
        ++row_;
    }

private:
    float dx_[2] = {}, dy_[2] = {};
    int64_t step_[2] = {}, inc_[2] = {};
    __int128 a_[2] = {};
    int64_t s_ = 0, sf_ = 0, err_ = 0, row_ = 0;
    const void* edge_ = nullptr;
};

} // namespace

uint8_t CGlyphRasterizer::ShadeOf(double angle) const {
    const double e = Reduced(angle - lightAngle_, kTurn);
    return uint8_t(int32_t((std::sin(e) + 1.0) * 125.0 + 1.0));
}

int32_t CGlyphRasterizer::BeginBandedPass(uint8_t* image, double length, PassKind kind, double lightDegrees,
                                          int32_t pass) {
    if (image == nullptr) return FinishBand();
    image_ = image;
    spokeLength_ = length;
    if (kind == PassKind::kLit) lightAngle_ = Reduced(lightDegrees, 360.0) * 0.002777777777777778 * kTurn;
    const int32_t W = gridWidth_, H = gridHeight_;
    if (pass == 0) {
        // Bands of about 20 MB of buffers: 3 bytes a sub-sample.
        const int64_t b = 3 * int64_t(W) * int64_t(H) / 20971520 + 1;
        const int64_t P = H / 4, e = (P + b - 1) / b;
        bandsLeft_ = int32_t(b);
        firstRow_ = 0;
        endRow_ = int32_t(P - (b - 1) * e + b - 1);
        bandStep_ = int32_t(e + 1);
        if (bandStep_ < 3 || endRow_ < 3) {
            bandsLeft_ = 1;
            endRow_ = int32_t(P);
        }
    }
    bandTop_ = 4 * firstRow_;
    bandBottom_ = std::min(4 * endRow_, H);
    pass_ = kind;
    passRowLength_ = 4 * (W / 4);
    const size_t samples = size_t(std::max(bandBottom_ - bandTop_, 0)) * size_t(W);
    rampBuffer_.assign(samples, 0);
    if (kind == PassKind::kLit)
        shadeBuffer_.assign(samples, 0);
    else
        shadeBuffer_.clear();
    return 0;
}

int32_t CGlyphRasterizer::FinishBand() {
    const int32_t columns = gridWidth_ / 4;
    const bool lit = pass_ == PassKind::kLit, fold = pass_ != PassKind::kOffset;
    const size_t rowLength = size_t(gridWidth_);
    if (image_ != nullptr && pass_ != PassKind::kNone)
        for (int32_t i = firstRow_ + 1; i <= endRow_ - 2; ++i) {
            const int32_t R = 4 * (i - firstRow_);
            if (R + 5 >= bandBottom_ - bandTop_) break;
            for (int32_t j = 1; j <= columns - 2; ++j) {
                const int32_t c = 4 * j;
                uint32_t n = 0, shades = 0, ramps = 0;
                for (const WindowRow& w : kWindow) {
                    const size_t at = size_t(R + w.row) * rowLength + size_t(c + w.column);
                    for (int32_t k = 0; k < w.count; ++k) {
                        const uint16_t ramp = rampBuffer_[at + size_t(k)];
                        if (lit) {
                            const uint8_t shade = shadeBuffer_[at + size_t(k)];
                            if (shade == 0) continue;
                            ++n;
                            shades += shade;
                            ramps += Counted(ramp, true);
                        } else {
                            if (ramp != 0) ++n;
                            ramps += Counted(ramp, fold);
                        }
                    }
                }
                const size_t pixel = size_t(i) * size_t(columns) + size_t(j);
                if (lit) {
                    image_[2 * pixel] = n > 0 ? uint8_t(shades / n) : 128;
                    image_[2 * pixel + 1] = n > 0 ? uint8_t((ramps / n) >> 8) : 10;
                } else {
                    image_[pixel] = n > 0 ? uint8_t((ramps / n) >> 8) : 10;
                }
            }
        }
    rampBuffer_ = {};
    shadeBuffer_ = {};
    image_ = nullptr;
    const PassKind finished = pass_;
    pass_ = PassKind::kNone;
    if (finished == PassKind::kOffset) return 0;
    firstRow_ = endRow_ - 2;
    endRow_ = endRow_ + bandStep_ - 2;
    bandsLeft_ = std::max(bandsLeft_ - 1, 0);
    return bandsLeft_;
}

int32_t CGlyphRasterizer::BeginInnerBevelPass(uint8_t* image, double length, double lightDegrees,
                                              int32_t pass) {
    return BeginBandedPass(image, length, PassKind::kLit, lightDegrees, pass);
}

int32_t CGlyphRasterizer::BeginOuterBevelPass(uint8_t* image, double length, double lightDegrees,
                                              int32_t pass) {
    return BeginBandedPass(image, length, PassKind::kLit, lightDegrees, pass);
}

int32_t CGlyphRasterizer::BeginRampPass(uint8_t* image, double length, int32_t pass) {
    return BeginBandedPass(image, length, PassKind::kRamp, 0.0, pass);
}

void CGlyphRasterizer::BeginOffsetRamp(uint8_t* image, double dx, double dy) {
    if (image == nullptr) {
        static_cast<void>(FinishBand());
        return;
    }
    image_ = image;
    offset_[0] = dx;
    offset_[1] = dy;
    spokeLength_ = 0.0;
    pass_ = PassKind::kOffset;
    passRowLength_ = 4 * (gridWidth_ / 4);
    firstRow_ = 0;
    endRow_ = gridHeight_ / 4;
    bandTop_ = 0;
    bandBottom_ = gridHeight_;
    rampBuffer_.assign(size_t(gridWidth_) * size_t(gridHeight_), 0);
    shadeBuffer_.clear();
}

void CGlyphRasterizer::RampTriangle(Vertex a, Vertex b, Vertex c, const float ramp[3], const float shade[3],
                                    RampRule rule) {
    if (pass_ == PassKind::kNone || rampBuffer_.empty()) return;
    const bool lit = rule == RampRule::kOuterLit || rule == RampRule::kInnerLit;
    if (lit && pass_ != PassKind::kLit) return;
    if ((rule == RampRule::kOffset) != (pass_ == PassKind::kOffset) && rule != RampRule::kFull) return;
    Vertex v[3] = {a, b, c};
    if (!PrepareVertices(v)) return;
    const float top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
    if (float(bandTop_) > bottom || float(bandBottom_) <= top) return;
    // The values follow the left edge from row to row and step along each span in 11-bit fixed point.
    struct Values {
        CGlyphRasterizer& r;
        const float* table[2];
        RampRule rule;
        bool lit;
        float starts[2][2] = {}; // the values at the top and the middle vertex
        Interpolants values;
        bool Begin(const Vertex v[3], const int order[3], float w) {
            const float t[2] = {v[order[0]].x, v[order[0]].y}, m[2] = {v[order[1]].x, v[order[1]].y},
                        b[2] = {v[order[2]].x, v[order[2]].y};
            for (int k = 0; k < 2; ++k) {
                const float* value = table[k];
                values.Plane(k, t, m, b, w, value[order[0]], value[order[1]], value[order[2]]);
                starts[0][k] = value[order[0]];
                starts[1][k] = value[order[1]];
            }
            return true;
        }
        void Left(const Edge& e, int64_t row) {
            values.Follow(&e, e.firstRow, e.x, e.step, e.startX, e.startY, starts[e.start], row);
        }
        void Row(int32_t row, int64_t c0, int64_t c1, int64_t xl, int64_t xr) {
            c1 = std::min<int64_t>(c1, r.passRowLength_);
            if (c1 <= c0) return;
            const size_t rowStart = size_t(row - r.bandTop_) * size_t(r.gridWidth_);
            uint16_t* ramps = r.rampBuffer_.data() + rowStart;
            uint8_t* shades = lit ? r.shadeBuffer_.data() + rowStart : nullptr;
            const int64_t first = (xl - 1) >> kFractionBits, count = ((xr - 1) >> kFractionBits) - first;
            __int128 a = values.SpanStart(0, count, c0 - first), s = values.SpanStart(1, count, c0 - first);
            const int64_t rampStep = values.Step(0), shadeStep = values.Step(1);
            for (int64_t col = c0; col < c1; ++col, a += rampStep, s += shadeStep) {
                // A ramp keeps the low 16 bits of its value, a shade the low byte.
                const uint16_t value =
                    rule == RampRule::kFull ? kFullRamp : uint16_t(uint64_t(a >> kFractionBits));
                uint16_t& stored = ramps[col];
                if (rule == RampRule::kOuter || rule == RampRule::kOuterLit || rule == RampRule::kOffset) {
                    if (value <= stored) continue;
                } else if (rule == RampRule::kInner || rule == RampRule::kInnerLit) {
                    if (value >= stored) continue;
                }
                stored = value;
                if (lit) shades[col] = uint8_t(uint64_t(s >> kFractionBits));
            }
        }
        void Next() { values.Next(); }
    } visit{*this, {ramp, shade}, rule, lit, {}, {}};
    ScanTriangle(v, bandTop_, bandBottom_, visit);
}

void CGlyphRasterizer::DrawRampTriangles(int32_t count, const int32_t* indices) {
    if (indices == nullptr || vertices_ == nullptr) return;
    const ptrdiff_t step = vertexStride_ / 8;
    auto vertex = [&](int32_t k) {
        const double* v = vertices_ + ptrdiff_t(k) * step;
        return Transform(v[0], v[1]);
    };
    for (int32_t t = 0; t < count / 3; ++t)
        RampTriangle(vertex(indices[3 * t]), vertex(indices[3 * t + 1]), vertex(indices[3 * t + 2]),
                     kFullValues, kNoShade, RampRule::kFull);
}

void CGlyphRasterizer::RampStripVertex(double x, double y, RampRule rule) {
    const Vertex v = Transform(x, y);
    stripX_[stripCount_] = v.x;
    stripY_[stripCount_] = v.y;
    if (++stripCount_ < 4) return;
    stripCount_ = 2;
    auto reg = [&](int k) { return Vertex{stripX_[k], stripY_[k]}; };
    const bool inner = rule == RampRule::kInner || rule == RampRule::kInnerLit;
    const float* first = rule == RampRule::kFull ? kFullValues : inner ? kInnerFirst : kOuterFirst;
    const float* second = rule == RampRule::kFull ? kFullValues : inner ? kInnerSecond : kOuterSecond;
    const float previous = previousShade_, current = currentShade_;
    const float firstShades[3] = {previous, previous, current},
                secondShades[3] = {current, previous, current};
    if (stripX_[0] != stripX_[2] || stripY_[0] != stripY_[2])
        RampTriangle(reg(0), reg(1), reg(2), first, firstShades, rule);
    RampTriangle(reg(3), reg(1), reg(2), second, secondShades, rule);
    stripX_[0] = stripX_[2];
    stripY_[0] = stripY_[2];
    stripX_[1] = stripX_[3];
    stripY_[1] = stripY_[3];
}

// litKind: 0 a ramp spoke, 1 lit (shade taken before the pair), 2 lit of a given length (after), 3 flat.
void CGlyphRasterizer::Spoke(double x, double y, double angle, double length, RampRule rule,
                             int32_t litKind) {
    if (litKind == 1) {
        previousShade_ = currentShade_;
        currentShade_ = ShadeOf(angle);
    } else if (litKind == 2) {
        previousShade_ = currentShade_;
    } else if (litKind == 3) {
        previousShade_ = currentShade_ = ShadeOf(angle);
    }
    RampStripVertex(x, y, rule);
    RampStripVertex(x + length * std::cos(angle), y + length * std::sin(angle), rule);
    if (litKind == 2) currentShade_ = ShadeOf(angle);
}

void CGlyphRasterizer::InnerLitSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kInnerLit, 1);
}
void CGlyphRasterizer::InnerLitSpokeLength(double x, double y, double angle, double length) {
    Spoke(x, y, angle, length, RampRule::kInnerLit, 2);
}
void CGlyphRasterizer::InnerFlatLitSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kInnerLit, 3);
}
void CGlyphRasterizer::InnerSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kInner, 0);
}
void CGlyphRasterizer::InnerSpokeLength(double x, double y, double angle, double length) {
    Spoke(x, y, angle, length, RampRule::kInner, 0);
}
void CGlyphRasterizer::OuterLitSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kOuterLit, 1);
}
void CGlyphRasterizer::OuterLitSpokeLength(double x, double y, double angle, double length) {
    Spoke(x, y, angle, length, RampRule::kOuterLit, 2);
}
void CGlyphRasterizer::OuterFlatLitSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kOuterLit, 3);
}
void CGlyphRasterizer::OuterSpoke(double x, double y, double angle) {
    Spoke(x, y, angle, spokeLength_, RampRule::kOuter, 0);
}
void CGlyphRasterizer::OuterSpokeLength(double x, double y, double angle, double length) {
    Spoke(x, y, angle, length, RampRule::kOuter, 0);
}

void CGlyphRasterizer::OffsetPolygonVertex(double x, double y) {
    RampStripVertex(x, y, RampRule::kOffset);
    RampStripVertex(x + offset_[0], y + offset_[1], RampRule::kOffset);
}

void CGlyphRasterizer::OffsetStripVertex(double x, double y) {
    RampStripVertex(x, y, RampRule::kFull);
}

} // namespace glyphs
