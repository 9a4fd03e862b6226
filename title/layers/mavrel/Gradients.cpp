// Mavrel's multi-stop gradients: per-segment tables made once at Begin, then per pixel a search over
// the stops, one interpolation, the colour curve and one generator step.
#include "title/layers/mavrel/Gradients.h"

#include "title/layers/mavrel/Noise.h"
#include "title/layers/mavrel/SoleAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace mavrel {

namespace {

using Rgba = std::array<double, 4>; // R, G, B, A

// The state callers hold: the common fields first, in the order its users read them.
struct GradientState {
    int32_t more = 1; // 1 while rows remain
    int32_t reserved = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t row = 0;
    int32_t firstColumn = 0;
    int32_t columnCount = 0;
    PrngState prng{};
    int32_t count = 0;
    GradientKind kind = GradientKind::Linear;
    double noise = 1;
    double slope = 0;          // linear: rows to columns along the lookup lines
    int32_t cx = 0, cy = 0;    // radial and spherical centre
    std::vector<double> marks; // linear: count + 1 lookup positions; else the count stop radii
    std::vector<Rgba> stops;
    std::vector<Rgba> low, high; // index j: over stops j − 1 and j (index 0 unused)
    std::vector<int32_t> px, py; // linear stop points
    struct Segment {
        double dx, dy, length2;
        Rgba difference;
    };
    std::vector<Segment> segments; // linear: stop j to j + 1
};

Rgba ToRgba(uint32_t colour) {
    return {double(colour >> 16 & 0xFF), double(colour >> 8 & 0xFF), double(colour & 0xFF),
            double(colour >> 24)};
}

// Truncated and held to 0..255; NaN gives 0.
int32_t HeldByte(double v) {
    return std::isnan(v) ? 0 : int32_t(std::clamp(v, 0.0, 255.0));
}

const std::array<double, 256> kCurve = [] {
    std::array<double, 256> curve{};
    for (int i = 0; i < 256; ++i)
        curve[size_t(i)] = std::round(255 * std::sin(i * 3.14159 / 510) * 1e6) / 1e6;
    return curve;
}();

// The curve on the colours, then each channel pulled toward a random point between its segment's
// limits by 1/noise of the span; stored B, G, R, A.
uint32_t Finish(Rgba v, int32_t n, const Rgba& lo, const Rgba& hi, double u) {
    for (int c = 0; c < 3; ++c) v[size_t(c)] = kCurve[size_t(HeldByte(v[size_t(c)]))];
    const double t = n * 3.051850947599719e-05;
    for (size_t c = 0; c < 4; ++c)
        if (hi[c] != lo[c]) v[c] += (t - (v[c] - lo[c]) / (hi[c] - lo[c])) * ((hi[c] - lo[c]) / u);
    return uint32_t(HeldByte(v[2])) | uint32_t(HeldByte(v[1])) << 8 | uint32_t(HeldByte(v[0])) << 16 |
           uint32_t(HeldByte(v[3])) << 24;
}

Rgba Interpolate(const Rgba& from, const Rgba& to, double t) {
    Rgba v;
    for (size_t c = 0; c < 4; ++c) v[c] = from[c] + t * (to[c] - from[c]);
    return v;
}

void FillLimits(GradientState& s) {
    s.low.assign(size_t(s.count), Rgba{});
    s.high.assign(size_t(s.count), Rgba{});
    for (size_t j = 1; j < size_t(s.count); ++j)
        for (size_t c = 0; c < 4; ++c) {
            s.low[j][c] = std::min(s.stops[j - 1][c], s.stops[j][c]);
            s.high[j][c] = std::max(s.stops[j - 1][c], s.stops[j][c]);
        }
}

void BeginLinear(GradientState& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const double* positions) {
    const size_t n = size_t(s.count);
    s.px.resize(n);
    s.py.resize(n);
    for (size_t i = 0; i < n; ++i) {
        s.px[i] = TruncateToInt32(x0 + (double(x1) - x0) * positions[i]);
        s.py[i] = TruncateToInt32(y0 + (double(y1) - y0) * positions[i]);
    }
    if (x1 < x0) {
        std::reverse(s.px.begin(), s.px.end());
        std::reverse(s.py.begin(), s.py.end());
        std::reverse(s.stops.begin(), s.stops.end());
    }
    double dx = double(s.px[1]) - s.px[0];
    if (dx == 0) dx = 1e-9;
    s.slope = (double(s.py[1]) - s.py[0]) / dx;
    s.marks.resize(n + 1);
    for (size_t i = 0; i < n; ++i) s.marks[i] = s.px[i] + s.py[i] * s.slope;
    s.marks[n] = s.width;
    s.segments.resize(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        GradientState::Segment& g = s.segments[j];
        g.dx = double(s.px[j + 1]) - s.px[j];
        g.dy = double(s.py[j + 1]) - s.py[j];
        g.length2 = g.dx * g.dx + g.dy * g.dy;
        for (size_t c = 0; c < 4; ++c) g.difference[c] = s.stops[j + 1][c] - s.stops[j][c];
    }
}

void RenderLinear(GradientState& s, uint32_t* pixels, int32_t end) {
    const size_t n = size_t(s.count);
    const double r = s.row;
    for (int32_t k = std::max(s.firstColumn, 0); k < end; ++k) {
        size_t j = 0;
        while (j <= n && !(s.marks[j] > k)) ++j;
        Rgba v;
        size_t limits;
        if (j == 0) {
            v = s.stops[0];
            limits = 1;
        } else if (j >= n) {
            v = s.stops[n - 1];
            limits = n - 1;
        } else {
            const GradientState::Segment& g = s.segments[j - 1];
            const double t = ((r - s.py[j - 1]) * g.dy + g.dx * (double(k) - s.px[j - 1])) / g.length2;
            for (size_t c = 0; c < 4; ++c) v[c] = s.stops[j - 1][c] + t * g.difference[c];
            limits = j;
        }
        pixels[k] = Finish(v, NextPrng(&s.prng), s.low[limits], s.high[limits], s.noise);
    }
    // The lookup lines move one row's worth per rendered row, whatever the row field holds.
    for (size_t i = 0; i < n; ++i) s.marks[i] -= s.slope;
}

void RenderRound(GradientState& s, uint32_t* pixels, int32_t end) {
    const size_t n = size_t(s.count);
    const double dy = double(s.row) - s.cy;
    for (int32_t k = std::max(s.firstColumn, 0); k < end; ++k) {
        const double dx = double(k) - s.cx;
        double d = dx * dx + dy * dy;
        if (s.kind == GradientKind::Radial) d = std::sqrt(d);
        size_t j = 1;
        while (j < n && !(d < s.marks[j])) ++j;
        Rgba v;
        size_t limits;
        if (j >= n) {
            v = s.stops[n - 1];
            limits = n - 1;
        } else {
            // Below the first stop's radius this extrapolates; Finish holds the result to 0..255.
            v = Interpolate(s.stops[j - 1], s.stops[j], (d - s.marks[j - 1]) / (s.marks[j] - s.marks[j - 1]));
            limits = j;
        }
        pixels[k] = Finish(v, NextPrng(&s.prng), s.low[limits], s.high[limits], s.noise);
    }
}

} // namespace

double GradientCurve(int32_t index) {
    return kCurve[size_t(std::clamp(index, 0, 255))];
}

void* BeginGradient(GradientKind kind, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c,
                    int32_t d, const double* positions, const uint32_t* colours, int32_t count,
                    double noise) {
    // Fewer than two stops would read stops that do not exist; a divisor of 0 would divide by zero, and
    // a NaN divisor or stop position would turn every pixel it reaches into NaN (drawn black). An
    // infinite divisor is a valid one: no noise.
    if (count < 2 || noise == 0 || std::isnan(noise) || positions == nullptr || colours == nullptr ||
        !std::all_of(positions, positions + count, [](double p) { return std::isfinite(p); }))
        return nullptr;
    try {
        auto* s = new GradientState;
        s->width = width;
        s->height = height;
        s->columnCount = width;
        s->count = count;
        s->kind = kind;
        s->noise = noise;
        InitializePrng(&s->prng);
        s->stops.resize(size_t(count));
        for (size_t i = 0; i < size_t(count); ++i) s->stops[i] = ToRgba(colours[i]);
        if (kind == GradientKind::Linear) {
            BeginLinear(*s, a, b, c, d, positions);
        } else {
            s->cx = a;
            s->cy = b;
            const double ex = double(c) - a, ey = double(d) - b;
            double full = ex * ex + ey * ey;
            if (kind == GradientKind::Radial) full = std::sqrt(full);
            s->marks.resize(size_t(count));
            for (size_t i = 0; i < size_t(count); ++i) s->marks[i] = positions[i] * full;
        }
        FillLimits(*s);
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void OffsetGradient(void* state, int32_t firstColumn, int32_t row, int32_t columnCount) {
    if (state == nullptr) return;
    auto* s = static_cast<GradientState*>(state);
    s->firstColumn = firstColumn;
    s->row = row;
    s->columnCount = columnCount;
    s->more = 0;
}

int32_t RenderGradient(void* state, uint32_t* pixels) {
    if (state == nullptr) return 0;
    auto* s = static_cast<GradientState*>(state);
    const int32_t end = int32_t(std::min<int64_t>(s->width, int64_t(s->firstColumn) + s->columnCount));
    if (pixels != nullptr) {
        if (s->kind == GradientKind::Linear)
            RenderLinear(*s, pixels, end);
        else
            RenderRound(*s, pixels, end);
    }
    if (s->row < INT32_MAX) ++s->row;
    s->more = s->row < s->height ? 1 : 0;
    return s->row;
}

void EndGradient(void* state) {
    delete static_cast<GradientState*>(state);
}

int32_t GradientScanline(GradientKind kind, CompositLayer* layer, int32_t a, int32_t b, int32_t c, int32_t d,
                         const double* positions, const uint32_t* colours, int32_t count, double noise) {
    const SoleAccess access(layer);
    if (!access.granted || access.record.width <= 0 || access.record.height <= 0 ||
        access.record.firstA == nullptr)
        return 0;
    void* state = BeginGradient(kind, access.record.width, access.record.height, a, b, c, d, positions,
                                colours, count, noise);
    if (state == nullptr) return 0;
    for (int32_t row = 0; row < access.record.height; ++row)
        RenderGradient(state, reinterpret_cast<uint32_t*>(access.record.firstA +
                                                          std::ptrdiff_t(row) * access.record.strideA));
    EndGradient(state);
    return 0;
}

} // namespace mavrel
