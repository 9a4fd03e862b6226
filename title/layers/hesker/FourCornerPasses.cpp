// Hesker's two-pass four-corner mapping: preparation, variant choice and fold test, and the run
// resampler (a quadratic per segment stepped by fixed-point forward differences, table products).
#include "title/layers/hesker/FourCornerPasses.h"

#include "title/layers/hesker/Compositing.h"
#include "title/layers/hesker/Layers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace hesker {

namespace {

IntermediateCounts intermediateCounts;

// The intermediate layer, deleted on every path.
class Intermediate {
public:
    // Creation can fail and leave a null layer, so get() has to be tested before use.
    Intermediate(int32_t w, int32_t h) : layer_(CreateLayer(w, h, 1)) {
        if (layer_ != nullptr) ++intermediateCounts.made;
    }
    ~Intermediate() {
        if (layer_ != nullptr) {
            DeleteLayer(layer_);
            ++intermediateCounts.released;
        }
    }
    Intermediate(const Intermediate&) = delete;
    Intermediate& operator=(const Intermediate&) = delete;
    CompositLayer* get() const { return layer_; }

private:
    CompositLayer* layer_;
};

// Runs of a layer through one access: run k, pixel i at first + k × runStep + i × pixelStep.
struct Runs {
    uint8_t* first = nullptr;
    std::ptrdiff_t pixelStep = 0, runStep = 0;
    int32_t length = 0, count = 0;
};

// Expressing rows and columns as two steps lets one resampler serve both. A rectangle 10 wide and
// 6 high is 10 runs of 6 pixels as columns.
Runs RunsOf(const CompositLayerAccess& a, bool columns) {
    Runs r;
    r.first = a.firstA;
    if (columns) {
        r.pixelStep = a.strideA;
        r.runStep = 4;
        r.length = a.height;
        r.count = a.width;
    } else {
        r.pixelStep = 4;
        r.runStep = a.strideA;
        r.length = a.width;
        r.count = a.height;
    }
    return r;
}

// Converting a double beyond the range of int64_t is undefined, hence the clamp; NaN would pass
// through it and is answered first.
int64_t FloorToInt(double v) {
    if (std::isnan(v)) return 0;
    return int64_t(std::clamp(std::floor(v), -4e18, 4e18));
}

// Sums of one output pixel.
struct PixelSums {
    uint32_t alpha = 0;
    uint64_t colour[3] = {0, 0, 0};
    // The weight w is in 255ths of an output pixel. Colours are weighted by the alpha share, so
    // opaque pixels at w = 128 and 127 count 128 and 127.
    void Add(uint32_t p, int64_t w) {
        if (p == 0 || w <= 0) return;
        const uint32_t P = kProductTable[size_t((p >> 24) * 256 + uint32_t(std::min<int64_t>(w, 255)))];
        alpha += P;
        for (int k = 0; k < 3; ++k) colour[k] += uint64_t(P / 256) * (p >> (8 * k) & 0xFF);
    }
    // Dividing by the uncapped alpha sum brings the colours back to straight alpha, even when more
    // than 255 units were gathered.
    uint32_t Value() const {
        const uint32_t a = alpha / 256;
        if (a == 0) return 0;
        uint32_t out = std::min<uint32_t>(a, 255) << 24;
        for (int k = 0; k < 3; ++k) out |= uint32_t(std::min<uint64_t>(colour[k] / a, 255)) << (8 * k);
        return out;
    }
};

double Split(double a, double b, double alpha, double beta, double gamma, double delta) {
    const double mid = (a + b) / 2;
    if (std::fabs(gamma) <= 1e-7) return mid;
    auto f = [&](double s) { return (alpha * s + beta) / (gamma * s + delta); };
    const double m = (f(b) - f(a)) / (b - a);
    const double r = std::sqrt((alpha * delta - beta * gamma) / m);
    double s = (r - delta) / gamma;
    if (!(a < s && s <= b)) s = (-r - delta) / gamma;
    // A degenerate run (no slope, or a root outside the piece) splits in the middle.
    return std::isfinite(s) && s >= a && s <= b ? s : mid;
}

// Resamples one run of n input pixels into an output run of L pixels.
void ResampleRun(const uint8_t* in, std::ptrdiff_t inStep, int32_t n, uint8_t* out, std::ptrdiff_t outStep,
                 int32_t L, double alpha, double beta, double gamma, double delta) {
    // Lengths are in 255ths of an output pixel. An input pixel with an extent of up to 255 is
    // added to the open output pixel by area; a longer one is interpolated with its neighbour.
    if (n <= 0 || L <= 0) return;
    auto f = [&](double s) { return (alpha * s + beta) / (gamma * s + delta); };
    // The loop below moves upward, so a descending map is mirrored here and mirrored back in emit.
    // With L = 100 and f falling from 80 to 20, output pixel 20 is stored at 79.
    const bool reversed = f(1) < f(0);
    // Positions along the run, measured from its far end when reversed.
    auto g = [&](double s) { return reversed ? double(L) - f(s) : f(s); };
    auto input = [&](int64_t i) -> uint32_t {
        if (i < 0 || i >= n) return 0;
        uint32_t p;
        std::memcpy(&p, in + i * inStep, 4);
        return p;
    };
    int64_t o = 0; // the output pixel being made
    // A zero value is counted but not stored unless it is the last, so the output keeps what it
    // held there.
    auto emit = [&](uint32_t value, bool last) {
        if (o >= 0 && o < L && (value != 0 || last)) {
            const int64_t at = reversed ? L - 1 - o : o;
            std::memcpy(out + at * outStep, &value, 4);
        }
        ++o;
    };
    const double g0 = g(0);
    if (!std::isfinite(g0)) return;
    o = FloorToInt(g0);
    if (o >= L) return;
    int64_t pos = FloorToInt((g0 - double(o)) * 255); // units of the current output pixel passed
    pos = std::clamp<int64_t>(pos, 0, 254);
    PixelSums sums;
    int64_t q = pos;        // the enlarging position within the current input pixel
    bool enlarging = false; // whether q is live
    const std::vector<double> ends = SegmentEnds(n, alpha, beta, gamma, delta);
    int64_t start = 0;
    int64_t carry = 0; // fraction bits of the extents, carried from pixel to pixel
    for (double end : ends) {
        if (o >= L) break;
        // In a short run two splits can fall on the same input pixel; the empty segment is skipped
        // before anything is divided by d.
        const int64_t stop = std::clamp<int64_t>(FloorToInt(end * n), start, n);
        const int64_t d = stop - start;
        if (d <= 0) continue;
        const double fs = g(double(start) / n), fm = g(double(start + stop) / (2.0 * n)),
                     fe = g(double(stop) / n);
        // The quadratic passes through fs, fm and fe at 0, d / 2 and d. The first extent is a2 +
        // b1 and each next one grows by 2 × a2: for d = 4 and positions 0, 3, 8 the extents are
        // 1.25, 1.75, 2.25 and 2.75, which sum to 8.
        const double a2 = 2 * (fs - 2 * fm + fe) / double(d * d);
        const double b1 = (-3 * fs + 4 * fm - fe) / double(d);
        const double scale = 255.0 * 65536.0;
        int64_t step = FloorToInt((a2 + b1) * scale);
        const int64_t second = FloorToInt(2 * a2 * scale);
        for (int64_t i = start; i < stop && o < L; ++i) {
            // The low 16 bits are a fraction of a unit. Carrying them on keeps rounding from
            // adding up: extents of 76.5 units come out as 76, 77, 76, 77.
            const int64_t units = step + carry;
            int64_t e = units >> 16;
            carry = units & 0xFFFF;
            step += second;
            const uint32_t pixel = input(i);
            if (e <= 255) {
                if (enlarging) {
                    // The next output pixel starts q units into this input pixel; what comes before
                    // belongs to the pixel already made.
                    const int64_t skip = std::clamp<int64_t>(q, 0, std::max<int64_t>(e, 0));
                    e -= skip;
                    q -= skip;
                    if (q > 0) continue;
                    enlarging = false;
                    pos = 0;
                }
                while (e > 0 && o < L) {
                    const int64_t take = std::min<int64_t>(e, 255 - pos);
                    sums.Add(pixel, take);
                    pos += take;
                    e -= take;
                    if (pos >= 255) {
                        emit(sums.Value(), false);
                        sums = PixelSums{};
                        pos = 0;
                    }
                }
                q = pos;
            } else {
                if (!enlarging) q = pos;
                enlarging = true;
                const uint32_t next = input(i + 1);
                while (q < e && o < L) {
                    // For e = 600 and q = 100 two output pixels start in this input pixel, at 100
                    // and 355, with frac 42 and 150. Then q = 610 − 600 = 10 is the next start,
                    // within the following input pixel.
                    const int64_t frac = q * 255 / e;
                    sums.Add(pixel, 255 - frac);
                    sums.Add(next, frac);
                    emit(sums.Value(), false);
                    sums = PixelSums{};
                    q += 255;
                }
                q -= e;
                pos = 0;
            }
        }
        start = stop;
    }
    // The last output pixel of the run, still open, is written even when it is 0.
    if (pos > 0 && o < L) emit(sums.Value(), true);
}

// Run k of the input feeds run k of the output, mapped at its centre: with N = 4 the first has t =
// 0.125. N stays the input's count even when the output has fewer runs, or the map would be
// rescaled.
void RunPass(const CompositLayerAccess& from, bool readColumns, const CompositLayerAccess& to,
             bool writeColumns, const double k[8]) {
    const Runs in = RunsOf(from, readColumns), out = RunsOf(to, writeColumns);
    if (in.first == nullptr || out.first == nullptr) return;
    const int32_t N = in.count;
    for (int32_t run = 0; run < std::min(N, out.count); ++run) {
        const double t = (run + 0.5) / N;
        ResampleRun(in.first + run * in.runStep, in.pixelStep, in.length, out.first + run * out.runStep,
                    out.pixelStep, out.length, k[0] * t + k[1], k[2] * t + k[3], k[4] * t + k[5],
                    k[6] * t + k[7]);
    }
}

// Which runs each variant's passes read and write: columns or rows.
struct PassRuns {
    bool oneReadsColumns, oneWritesColumns, twoReadsColumns, twoWritesColumns;
};
// Entry 0 is unused. Variants 3 and 4 swap rows and columns in pass 1, so their intermediate is
// transposed.
constexpr PassRuns kPassRuns[5] = {
    {false, false, false, false}, {false, false, true, true}, {true, true, false, false},
    {false, true, false, false},  {true, false, true, true},
};

} // namespace

bool PlanFourCorner(const double* xs, const double* ys, int32_t w, int32_t h, uint32_t rejected,
                    FourCornerPlan& plan) {
    plan = FourCornerPlan{};
    if (xs == nullptr || ys == nullptr) return false;
    // The limit of 1e9 keeps the truncated offsets below within int32_t.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || std::fabs(xs[i]) > 1e9 ||
            std::fabs(ys[i]) > 1e9)
            return false;
    const double minX = *std::min_element(xs, xs + 4), minY = *std::min_element(ys, ys + 4);
    plan.tx = int32_t(std::trunc(minX));
    plan.ty = int32_t(std::trunc(minY));
    for (int i = 0; i < 4; ++i) {
        plan.x[i] = xs[i] - plan.tx;
        plan.y[i] = ys[i] - plan.ty;
    }
    const double boxW = std::trunc(*std::max_element(plan.x, plan.x + 4) + 1);
    const double boxH = std::trunc(*std::max_element(plan.y, plan.y + 4) + 1);
    if (boxW > std::numeric_limits<int32_t>::max() || boxH > std::numeric_limits<int32_t>::max())
        return false;
    plan.boxWidth = int32_t(boxW);
    plan.boxHeight = int32_t(boxH);
    const double* x = plan.x;
    const double* y = plan.y;
    // Both sums are 0 for a parallelogram, which needs no perspective, so G and H stay 0. The unit
    // square maps by x = (Au + Bv + C) / (Gu + Hv + 1) and y = (Du + Ev + F) / (Gu + Hv + 1).
    const double Sx = x[0] - x[1] + x[2] - x[3], Sy = y[0] - y[1] + y[2] - y[3];
    if (Sx == 0 && Sy == 0) {
        plan.A = x[1] - x[0];
        plan.B = x[3] - x[0];
        plan.D = y[1] - y[0];
        plan.E = y[3] - y[0];
    } else {
        const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
        const double den = dx1 * dy2 - dx2 * dy1;
        if (den == 0) return false;
        plan.G = (Sx * dy2 - Sy * dx2) / den;
        plan.H = (Sy * dx1 - Sx * dy1) / den;
        // The divisor at the corners is 1, 1 + G, 1 + H and 1 + G + H; when all are positive it
        // can't reach 0 inside the square. The negated form refuses NaN too.
        if (!(plan.G > -1 && plan.H > -1 && plan.G + plan.H > -1)) return false;
        plan.A = x[1] - x[0] + plan.G * x[1];
        plan.B = x[3] - x[0] + plan.H * x[3];
        plan.D = y[1] - y[0] + plan.G * y[1];
        plan.E = y[3] - y[0] + plan.H * y[3];
    }
    plan.C = x[0];
    plan.F = y[0];
    plan.accepted = true;
    // Each measure is the extent two opposite edges keep in pass 1 times the number of runs. A 100
    // × 50 source on an upright 200 × 80 rectangle gives 20000, 16000, 0 and 0.
    const double measures[5] = {0, (std::fabs(x[1] - x[0]) + std::fabs(x[3] - x[2])) * h,
                                (std::fabs(y[3] - y[0]) + std::fabs(y[2] - y[1])) * w,
                                (std::fabs(y[1] - y[0]) + std::fabs(y[3] - y[2])) * h,
                                (std::fabs(x[3] - x[0]) + std::fabs(x[2] - x[1])) * w};
    for (int v = 1; v <= 4; ++v) {
        plan.measure[v] = (rejected >> (v - 1) & 1) != 0 ? 0 : FloorToInt(measures[v]);
        // The first variant not refused is taken even at measure 0, and a tie stays with the lower
        // number.
        if ((rejected >> (v - 1) & 1) == 0 &&
            (plan.variant == 0 || plan.measure[v] > plan.measure[plan.variant]))
            plan.variant = v;
    }
    const int32_t sizes[5][2] = {
        {0, 0}, {plan.boxWidth, h}, {w, plan.boxHeight}, {h, plan.boxHeight}, {plan.boxWidth, w}};
    plan.intermediateWidth = sizes[plan.variant][0];
    plan.intermediateHeight = sizes[plan.variant][1];
    return true;
}

// k holds f(s) = ((k0 t + k1) s + k2 t + k3) / ((k4 t + k5) s + k6 t + k7), s along the run and t
// across the runs. Variants 1 and 4 compute x here, 2 and 3 compute y.
void PassOneCoefficients(const FourCornerPlan& p, double k[8]) {
    const double rows[5][8] = {{},
                               {0, p.A, p.B, p.C, 0, p.G, p.H, 1},
                               {0, p.E, p.D, p.F, 0, p.H, p.G, 1},
                               {0, p.D, p.E, p.F, 0, p.G, p.H, 1},
                               {0, p.B, p.A, p.C, 0, p.H, p.G, 1}};
    std::copy(rows[p.variant], rows[p.variant] + 8, k);
}

// The source coordinate used up by pass 1 is eliminated: variant 1 solves x = N t for u and puts
// that into the formula for y. N turns t into pixels, so run 0 has N t = 0.5.
void PassTwoCoefficients(const FourCornerPlan& p, double N, double k[8]) {
    const double A = p.A, B = p.B, C = p.C, D = p.D, E = p.E, F = p.F, G = p.G, H = p.H;
    const double rows[5][8] = {
        {},
        {(E * G - D * H) * N, D * B - A * E, (F * G - D) * N, D * C - A * F, 0, G * B - A * H, 0, G * C - A},
        {(A * H - B * G) * N, B * D - A * E, (C * H - B) * N, B * F - C * E, 0, H * D - E * G, 0, H * F - E},
        {(B * G - A * H) * N, A * E - B * D, (C * G - A) * N, A * F - C * D, 0, E * G - D * H, 0, F * G - D},
        {(D * H - E * G) * N, E * A - D * B, (F * H - E) * N, E * C - F * B, 0, H * A - G * B, 0, H * C - B}};
    std::copy(rows[p.variant], rows[p.variant] + 8, k);
}

// Run directions are compared at t = 0 and t = 1. Differences of −5 and 3 mean that some run
// between them shrinks to a point, losing detail pass 2 can't restore. PlanFourCorner's corner
// test keeps the divisors positive.
bool PassFolds(const double k[8]) {
    const double d0 = k[3] / k[7] - (k[1] + k[3]) / (k[5] + k[7]);
    const double d1 =
        (k[2] + k[3]) / (k[6] + k[7]) - (k[0] + k[1] + k[2] + k[3]) / (k[4] + k[5] + k[6] + k[7]);
    return std::signbit(d0) != std::signbit(d1);
}

std::vector<double> SegmentEnds(int32_t n, double alpha, double beta, double gamma, double delta) {
    double s[9];
    s[0] = 0;
    s[8] = 1;
    auto split = [&](double a, double b) { return Split(a, b, alpha, beta, gamma, delta); };
    s[4] = split(s[0], s[8]);
    s[2] = split(s[0], s[4]);
    s[6] = split(s[4], s[8]);
    s[1] = split(s[0], s[2]);
    s[3] = split(s[2], s[4]);
    s[5] = split(s[4], s[6]);
    s[7] = split(s[6], s[8]);
    // A run of 12 pixels uses s[2], s[4], s[6] and s[8]. Each stride divides 8, so the last end is
    // 1 and the whole run is covered.
    const int stride = n > 16 ? 1 : n >= 9 ? 2 : n >= 5 ? 4 : 8;
    std::vector<double> ends;
    for (int i = stride; i <= 8; i += stride) ends.push_back(s[i]);
    return ends;
}

int32_t FourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* xs,
                           const double* ys) {
    if (source == nullptr) return 0;
    RefreshLayerEx(source);
    uint32_t rejected = 0;
    bool mapped = false;
    // Each fold bars one variant and plans again, so there are at most four rounds, each deleting
    // its own intermediate.
    while (!mapped && rejected != 0xF) {
        FourCornerPlan plan;
        if (!PlanFourCorner(xs, ys, source->width, source->height, rejected, plan) || plan.variant == 0)
            return 0;
        const Intermediate intermediate(plan.intermediateWidth, plan.intermediateHeight);
        if (intermediate.get() == nullptr) return 0;
        double k[8];
        PassOneCoefficients(plan, k);
        if (PassFolds(k)) {
            rejected |= 1u << (plan.variant - 1);
            continue;
        }
        const PassRuns& runs = kPassRuns[plan.variant];
        {
            CompositLayerAccess from, to;
            const bool haveFrom = BeginLayerAccess(&from, source, nullptr) != 0;
            // Both accesses are begun before either result is tested, since both are ended below
            // and the end needs a record that a begin has filled.
            const bool haveTo = BeginLayerAccess(&to, intermediate.get(), nullptr) != 0;
            if (haveFrom && haveTo) RunPass(from, runs.oneReadsColumns, to, runs.oneWritesColumns, k);
            EndLayerAccess(&to);
            EndLayerAccess(&from);
        }
        // Must equal the run count RunPass sees in pass 2: variants 1 and 4 read columns there,
        // the others rows.
        const double N =
            plan.variant == 1 || plan.variant == 4 ? intermediate.get()->width : intermediate.get()->height;
        PassTwoCoefficients(plan, N, k);
        // Without a destination pass 2 is skipped and the answer is still 1.
        if (destination != nullptr) {
            CompositLayerAccess from, to;
            const bool haveFrom = BeginLayerAccess(&from, intermediate.get(), nullptr) != 0;
            const bool haveTo = BeginLayerAccess(&to, destination, nullptr) != 0;
            if (haveFrom && haveTo) RunPass(from, runs.twoReadsColumns, to, runs.twoWritesColumns, k);
            EndLayerAccess(&to);
            EndLayerAccess(&from);
        }
        mapped = true;
    }
    if (destination != nullptr) UpdateLayerEx(destination);
    return mapped ? 1 : 0;
}

int32_t TestFourCorner(const double* xs, const double* ys, CompositRect* rect) {
    if (rect == nullptr) return 0;
    FourCornerPlan plan;
    // The size feeds just the measures and the intermediate's size, so it doesn't affect
    // acceptance.
    const bool accepted = PlanFourCorner(xs, ys, 8, 256, 0, plan);
    *rect = CompositRect{plan.tx, plan.ty,
                         int32_t(std::min<int64_t>(int64_t(plan.tx) + plan.boxWidth, INT32_MAX)),
                         int32_t(std::min<int64_t>(int64_t(plan.ty) + plan.boxHeight, INT32_MAX))};
    return accepted ? 1 : 0;
}

IntermediateCounts IntermediateCountsForTesting() {
    return intermediateCounts;
}

} // namespace hesker
