// The one-line stage both four-corner maps share: a line of source pixels resampled along its own
// map x(s) = (P s² + Q s + R) / (S s + T) onto a line of destination pixels, area averaging where the
// map shrinks and interpolating where it grows, in 16.16 weights, composited with straight alpha.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mavrel::stage {

// A line of pixels: count pixels from base, step bytes apart.
struct PixelLine {
    uint8_t* base;
    std::ptrdiff_t step;
    int32_t count;
    uint32_t Get(int64_t i) const {
        uint32_t p;
        std::memcpy(&p, base + i * step, 4);
        return p;
    }
    void Set(int64_t i, uint32_t p) const { std::memcpy(base + i * step, &p, 4); }
};

// A grid of lines: line l, pixel i at base + l × lineStep + i × pixelStep.
struct PixelGrid {
    uint8_t* base;
    std::ptrdiff_t pixelStep;
    std::ptrdiff_t lineStep;
    int32_t length; // pixels per line
    int32_t lines;
    PixelLine Line(int64_t l) const { return {base + l * lineStep, pixelStep, length}; }
    PixelGrid Transposed() const { return {base, lineStep, pixelStep, lines, length}; }
};

// x(s) = (P s² + Q s + R) / (S s + T); P is 0 for a projective line.
struct LineMap {
    double Q, R, S, T;
    double P = 0;
    double At(double s) const { return ((P * s + Q) * s + R) / (S * s + T); }
    // The source position whose image is x; for P ≠ 0 the root nearest [lo, hi], or the turning point
    // where x lies beyond the line's reach.
    double Inverse(double x, double lo, double hi) const {
        if (P == 0) return (R - x * T) / (x * S - Q);
        const double b = Q - x * S, c = R - x * T;
        const double disc = b * b - 4 * P * c;
        if (disc < 0) return -b / (2 * P);
        const double root = std::sqrt(disc);
        const double r1 = (-b - root) / (2 * P), r2 = (-b + root) / (2 * P);
        auto away = [lo, hi](double s) { return s < lo ? lo - s : s > hi ? s - hi : 0.0; };
        return away(r1) <= away(r2) ? r1 : r2;
    }
    double Slope(double s) const {
        const double d = S * s + T;
        if (P == 0) return (Q * T - R * S) / (d * d);
        return ((2 * P * s + Q) * d - ((P * s + Q) * s + R) * S) / (d * d);
    }
};

// Straight-alpha sums of the weighted samples of one destination pixel.
struct Sums {
    uint64_t a = 0;
    uint64_t c[3] = {0, 0, 0}; // blue, green, red
    void Add(uint32_t p, int64_t w) {
        const uint64_t alpha = p >> 24;
        a += uint64_t(w) * alpha;
        for (int k = 0; k < 3; ++k) c[k] += uint64_t(w) * alpha * (p >> (8 * k) & 0xFF);
    }
};

// The weighted sum over the destination pixel (the weights' unit is 65536).
inline uint32_t CompositeSums(const Sums& s, uint32_t destination) {
    const uint64_t ad = destination >> 24;
    const uint64_t tm = s.a * ad / 255;
    const uint64_t fo = ad * 65536 + s.a - tm;
    if (fo == 0) return destination & 0x00FFFFFFu;
    uint32_t out = uint32_t(std::min<uint64_t>((fo + 32768) >> 16, 255)) << 24;
    for (int k = 0; k < 3; ++k) {
        const uint64_t cd = destination >> (8 * k) & 0xFF;
        const uint64_t base = cd * ad * 65536;
        const uint64_t value = (base - ((s.a * (base / 255)) >> 16) + fo / 2 + s.c[k]) / fo;
        out |= uint32_t(std::min<uint64_t>(value, 255)) << (8 * k);
    }
    return out;
}

inline int64_t Weight(double fraction) {
    return int64_t(std::nearbyint(65536 * fraction));
}

// Held to [lo, hi] and truncated toward zero, or ceiled; NaN gives lo.
inline int64_t Trunc(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return lo;
    return int64_t(std::clamp(std::trunc(v), double(lo), double(hi)));
}
inline int64_t Ceil(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return lo;
    return int64_t(std::clamp(std::ceil(v), double(lo), double(hi)));
}

// Roots of a s² + b s + c = 0 (one for a linear equation); count 0 when none.
struct Roots {
    double r[2];
    int count;
};
inline Roots SolveQuadratic(double a, double b, double c) {
    if (a == 0) return b != 0 ? Roots{{-c / b, 0}, 1} : Roots{{0, 0}, 0};
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return {{0, 0}, 0};
    const double r1 = (-b - std::sqrt(disc)) / (2 * a), r2 = (-b + std::sqrt(disc)) / (2 * a);
    return {{std::min(r1, r2), std::max(r1, r2)}, 2};
}

// Where dx/ds = sign (+1 or −1): (P S ∓ S²) s² + 2 (P T ∓ S T) s + (Q T − R S ∓ T²) = 0.
inline Roots UnitSlopeRoots(const LineMap& m, double sign) {
    return SolveQuadratic(m.P * m.S - sign * m.S * m.S, 2 * (m.P * m.T - sign * m.S * m.T),
                          m.Q * m.T - m.R * m.S - sign * m.T * m.T);
}

// Where |dx/ds| = 1 (sign +1 or −1), as the root on the source's side of the pole; NaN for none.
inline double UnitSlopeRoot(const LineMap& m, double sign) {
    const Roots roots = UnitSlopeRoots(m, sign);
    if (roots.count == 0) return std::nan("");
    if (roots.count == 1) return roots.r[0];
    const double pole = m.S != 0 ? -m.T / m.S : -std::numeric_limits<double>::infinity();
    return pole <= 0 ? roots.r[1] : roots.r[0];
}

// Every destination pixel the monotonic piece [s0, s1) covers, filtered by `visit`.
template <typename Visit>
void MapPiece(const PixelLine& in, const PixelLine& out, const LineMap& m, double s0, double s1,
              Visit visit) {
    const double x0 = m.At(s0), x1 = m.At(s1);
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    const int64_t first = Trunc(std::max(lo, 0.0), 0, out.count);
    const int64_t end = Ceil(std::min(hi, double(out.count)), 0, out.count);
    const bool averaging = std::fabs(m.Slope((s0 + s1) / 2)) <= 1;
    for (int64_t n = first; n < end; ++n) {
        if (!visit(n)) continue;
        Sums sums;
        if (averaging) {
            const double a = m.Inverse(double(n), s0, s1), b = m.Inverse(double(n) + 1, s0, s1);
            if (!std::isfinite(a) || !std::isfinite(b)) continue;
            const int64_t k0 = Trunc(std::floor(std::min(a, b)), 0, in.count - 1);
            const int64_t k1 = Trunc(std::floor(std::max(a, b)), 0, in.count - 1);
            for (int64_t k = k0; k <= k1; ++k) {
                const double e0 = m.At(double(k)), e1 = m.At(double(k) + 1);
                const double overlap =
                    std::min(std::max(e0, e1), double(n) + 1) - std::max(std::min(e0, e1), double(n));
                if (!(overlap > 0)) continue;
                const int64_t w = Weight(overlap);
                if (w > 255) sums.Add(in.Get(k), w);
            }
        } else {
            const double s = m.Inverse(double(n) + 0.5, s0, s1) - 0.5;
            if (!std::isfinite(s) || s < -2 || s > double(in.count) + 1) continue;
            const double k = std::floor(s);
            const double f = s - k;
            const auto ki = int64_t(k);
            if (ki >= 0 && ki < in.count) sums.Add(in.Get(ki), Weight(1 - f));
            if (ki + 1 >= 0 && ki + 1 < in.count) sums.Add(in.Get(ki + 1), Weight(f));
        }
        if (sums.a != 0) out.Set(n, CompositeSums(sums, out.Get(n)));
    }
}

// One line without a pole or turning point inside the source: split once where the scale passes 1,
// each piece by its own method.
template <typename Visit>
void MapLine(const PixelLine& in, const PixelLine& out, const LineMap& m, Visit visit) {
    if (in.count <= 0 || out.count <= 0) return;
    const double s0 = 0, s1 = in.count;
    double split = UnitSlopeRoot(m, 1);
    if (!(split >= s0 && split < s1)) split = UnitSlopeRoot(m, -1);
    if (split > s0 && split < s1) {
        MapPiece(in, out, m, s0, split, visit);
        MapPiece(in, out, m, split, s1, visit);
    } else {
        MapPiece(in, out, m, s0, s1, visit);
    }
}

} // namespace mavrel::stage
