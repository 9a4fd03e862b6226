// The parts a span kernel is made of, for the kernel sets' own sources: a walker that turns each
// destination pixel of a span into a clamped source position in 16.16 units, a footprint (the box
// the slot averages, its weights and its division) and a pixel format (how the box is read and the
// result written). A kernel is Span<walker, footprint, pixel>; each set's source instantiates its own.
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "video/bitmap/SpanTables.h"
#include "video/bitmap/kernels/SpanKernels.h"

namespace zephrel::kernels {

// The slot table as data, from Slots.def.
inline constexpr SlotRow kSlotRows[kSpanSlotCount] = {
#define SLOT(slot, width, height, total, rows) {slot, width, height, total, rows},
#include "video/bitmap/kernels/Slots.def"
#undef SLOT
};

// --- Walkers -------------------------------------------------------------------------------------

struct Position {
    int64_t ui, vi;
};

// Clamping as every member does it: below 0 or not a number becomes 0, above the limit the limit.
template <typename Real> Real Clamped(Real value, Real limit) {
    if (!(value >= 0)) value = 0;
    if (value > limit) value = limit;
    return value;
}

// Truncation toward zero of a clamped position. The limits the caller gives keep it within the
// source; a limit beyond 64 bits is held there.
inline int64_t Converted(double value) {
    return int64_t(std::min(value, 9.2e18));
}

// Plain members: each position recomputed from x in double precision, u rounded to single, v kept.
template <bool Perspective> struct ExactWalk {
    explicit ExactWalk(const SpanArgs& span) : s(span) {}
    Position At(int32_t x) const {
        const double X = x;
        double u, v;
        if constexpr (Perspective) {
            const double w = 1.0 / (X * double(s.dw) + double(s.w_start));
            u = double(float((X * double(s.du) + double(s.u_start)) * w + double(s.u_off)));
            v = (X * double(s.dv) + double(s.v_start)) * w + double(s.v_off);
        } else {
            u = double(float(X * double(s.du) + double(s.u_start)));
            v = X * double(s.dv) + double(s.v_start);
        }
        u = Clamped<double>(u, double(s.u_max));
        v = Clamped<double>(v, double(s.v_max));
        return {Converted(u), Converted(v)};
    }
    const SpanArgs& s;
};

// One running position of the members of levels 3 and 4: numerators (and for perspective the
// denominator) seeded at a column in single precision and advanced by one addition a pixel; the
// division is the processor's reciprocal estimate.
template <bool Perspective> struct RunningLane {
    RunningLane(const SpanArgs& span, int32_t x) : s(span) {
        const float X = float(x);
        nu = s.u_start + X * s.du;
        nv = s.v_start + X * s.dv;
        d = s.w_start + X * s.dw;
    }
    Position At() const {
        float u = nu, v = nv;
        if constexpr (Perspective) {
            const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(d)));
            u = r * nu + s.u_off;
            v = r * nv + s.v_off;
        }
        // A maximum against 0 (which takes 0 for a lane that is not a number), then a minimum.
        u = u > 0.0f ? u : 0.0f;
        v = v > 0.0f ? v : 0.0f;
        u = u < s.u_max ? u : s.u_max;
        v = v < s.v_max ? v : s.v_max;
        return {Converted(u), Converted(v)};
    }
    void Advance() {
        nu += s.du;
        nv += s.dv;
        if constexpr (Perspective) d += s.dw;
    }
    const SpanArgs& s;
    float nu, nv, d;
};

// A walker hands out the positions of x_first, x_first + 1, ... in turn.
template <bool Perspective> struct PlainWalker {
    explicit PlainWalker(const SpanArgs& span) : walk(span) {}
    Position Next(int32_t x) { return walk.At(x); }
    ExactWalk<Perspective> walk;
};

template <bool Perspective> struct OneLaneWalker {
    explicit OneLaneWalker(const SpanArgs& span) : a(span, span.x_first) {}
    Position Next(int32_t) {
        const Position p = a.At();
        a.Advance();
        return p;
    }
    RunningLane<Perspective> a;
};

// Lane A serves the even pixel of each pair and B the odd one; an odd first pixel is A's alone.
template <bool Perspective> struct PairWalker {
    explicit PairWalker(const SpanArgs& span)
        : first(span.x_first), a(span, span.x_first), b(span, span.x_first + 1) {}
    Position Next(int32_t x) {
        if ((x & 1) == 0) return a.At();
        const Position p = x == first ? a.At() : b.At();
        const int steps = x == first ? 1 : 2;
        for (int k = 0; k < steps; ++k) {
            a.Advance();
            b.Advance();
        }
        return p;
    }
    int32_t first;
    RunningLane<Perspective> a, b;
};

template <Member M, bool Perspective> struct WalkerOf;
template <bool P> struct WalkerOf<Member::Plain, P> { using Type = PlainWalker<P>; };
template <bool P> struct WalkerOf<Member::OneLane, P> { using Type = OneLaneWalker<P>; };
template <bool P> struct WalkerOf<Member::Pairs, P> { using Type = PairWalker<P>; };

// --- Footprints ----------------------------------------------------------------------------------

// The box of slot `Slot` as the plain members (Simd false) or those of levels 3 and 4 (true) read
// it: the members of levels 3 and 4 weigh 1.5-row boxes by an 8-bit row fraction and divide by a
// multiply where the divisor is not a power of two.
template <int Slot, bool Simd> struct Box {
    static constexpr int32_t kWidth = kSlotRows[Slot].width;
    static constexpr int32_t kHeight = kSlotRows[Slot].heightClass;
    static constexpr bool kFine = Simd && kHeight == 1;
    static constexpr uint32_t kRowSum = kHeight == 0   ? 128
                                        : kHeight == 1 ? (kFine ? 384 : 192)
                                        : kHeight == 2 ? 256
                                                       : 512;
    static constexpr uint32_t kTotal = 128u * uint32_t(kWidth) * kRowSum;
    static_assert(Slot == 0 || kFine || kTotal == kSlotRows[Slot].total);

    // Column weights of columns c .. c + W.
    static void Columns(int32_t fu, int32_t (&h)[9]) {
        h[0] = 128 - fu;
        for (int32_t j = 1; j < kWidth; ++j) h[j] = 128;
        h[kWidth] = fu;
    }
    // Row weights of rows r, r + 1, ...; the count of rows read.
    static int32_t Rows(int64_t vi, int32_t (&v)[5]) {
        const int32_t fv = int32_t(vi >> 9) & 127;
        if constexpr (kHeight == 0) {
            v[0] = 128 - fv, v[1] = fv;
            return 2;
        } else if constexpr (kFine) {
            const int32_t f8 = int32_t(vi >> 8) & 255;
            v[0] = 256 - f8, v[1] = std::min(128 + f8, 256), v[2] = std::max(f8 - 128, 0);
            return f8 >= 128 ? 3 : 2;
        } else if constexpr (kHeight == 1) {
            v[0] = 128 - fv, v[1] = std::min(fv + 64, 128), v[2] = std::max(fv - 64, 0);
            return fv > 64 ? 3 : 2;
        } else if constexpr (kHeight == 2) {
            v[0] = 128 - fv, v[1] = 128, v[2] = fv;
            return 3;
        } else {
            v[0] = 128 - fv, v[1] = v[2] = v[3] = 128, v[4] = fv;
            return 5;
        }
    }
};

// floor((S + T / 2) / T): a shift for a power of two; otherwise, in the plain members, a multiply by
// a reciprocal that is exact for every sum a footprint produces, and in the members of levels 3 and
// 4 a shift and a 16-bit multiply by 1365 (division by 48) or 3641 (by 18). A box no member of its
// kind uses divides plainly.
template <uint32_t T, bool Simd> constexpr uint32_t Divide(uint32_t sum) {
    const uint64_t n = uint64_t(sum) + T / 2;
    if constexpr ((T & (T - 1)) == 0) {
        return uint32_t(n >> __builtin_ctz(T));
    } else if constexpr (Simd && T == 147456) {
        return uint32_t(((n >> 13) * 3641) >> 16);
    } else if constexpr (Simd && (T == 49152 || T == 98304 || T == 196608)) {
        constexpr int k = T == 49152 ? 10 : T == 98304 ? 11 : 12;
        return uint32_t(((n >> k) * 1365) >> 16);
    } else if constexpr (T == 73728) {
        return uint32_t((n * 954437177u) >> 46);
    } else if constexpr (T == 24576 || T == 49152 || T == 98304 || T == 196608) {
        constexpr int k = T == 24576 ? 44 : T == 49152 ? 45 : T == 98304 ? 46 : 47;
        return uint32_t((n * 715827883u) >> k);
    } else {
        return uint32_t(n / T);
    }
}

// --- Pixels --------------------------------------------------------------------------------------

// Source rows are addressed at full width, so that no source size wraps an address.
inline const uint8_t* SourceRow(const SpanArgs& s, int64_t r) {
    return s.src_base + intptr_t(r) * s.src_step;
}

// 32-bit colour: four independent byte channels, the fourth included.
struct Rgbq {
    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16, r = p.vi >> 16;
        uint8_t* out = s.dst_row + 4 * intptr_t(x);
        if constexpr (Slot == 0) {
            std::copy_n(SourceRow(s, r) + 4 * intptr_t(c), 4, out);
        } else {
            using B = Box<Slot, Simd>;
            int32_t h[9], v[5];
            B::Columns(int32_t(p.ui >> 9) & 127, h);
            const int32_t rows = B::Rows(p.vi, v);
            // The four channels' sums as locals of their own, so that they stay in registers.
            uint32_t b = 0, g = 0, red = 0, a = 0;
            for (int32_t k = 0; k < rows; ++k) {
                const uint8_t* row = SourceRow(s, r + k) + 4 * intptr_t(c);
                uint32_t b1 = 0, g1 = 0, r1 = 0, a1 = 0;
                for (int32_t j = 0; j <= B::kWidth; ++j) {
                    const uint32_t weight = uint32_t(h[j]);
                    const uint8_t* p = row + 4 * j;
                    b1 += weight * p[0], g1 += weight * p[1], r1 += weight * p[2], a1 += weight * p[3];
                }
                const uint32_t weight = uint32_t(v[k]);
                b += weight * b1, g += weight * g1, red += weight * r1, a += weight * a1;
            }
            out[0] = uint8_t(Divide<B::kTotal, Simd>(b));
            out[1] = uint8_t(Divide<B::kTotal, Simd>(g));
            out[2] = uint8_t(Divide<B::kTotal, Simd>(red));
            out[3] = uint8_t(Divide<B::kTotal, Simd>(a));
        }
    }
};

// YUY2: luma per pixel; the chroma of a destination pair from the footprint of its even pixel. Each
// footprint column brings the chroma of the pair that holds it, except in the plain members of widths
// 2, 4 and 8, which filter the chroma at pair spacing with a halved fraction.
struct Yuy2 {
    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16, r = p.vi >> 16;
        uint8_t* out = s.dst_row + 2 * intptr_t(x);
        const bool even = (x & 1) == 0;
        if constexpr (Slot == 0) {
            const uint8_t* row = SourceRow(s, r);
            out[0] = row[2 * c];
            if (even) {
                const uint8_t* pair = row + 4 * (c >> 1);
                out[1] = pair[1];
                out[3] = pair[3];
            }
        } else {
            using B = Box<Slot, Simd>;
            constexpr int32_t W = B::kWidth;
            const int32_t fu = int32_t(p.ui >> 9) & 127;
            int32_t h[9], v[5];
            B::Columns(fu, h);
            const int32_t rows = B::Rows(p.vi, v);
            uint32_t luma = 0;
            for (int32_t k = 0; k < rows; ++k) {
                const uint8_t* row = SourceRow(s, r + k);
                uint32_t across = 0;
                for (int32_t j = 0; j <= W; ++j) across += uint32_t(h[j]) * row[2 * (c + j)];
                luma += uint32_t(v[k]) * across;
            }
            out[0] = uint8_t(Divide<B::kTotal, Simd>(luma));
            if (!even) return;
            constexpr bool kHalved = !Simd && (W == 2 || W == 4 || W == 8);
            uint32_t chroma[2] = {};
            if constexpr (kHalved) {
                const int32_t cf = (fu + 128 * int32_t(c & 1)) >> 1;
                int32_t g[5];
                g[0] = 128 - cf;
                for (int32_t m = 1; m < W / 2; ++m) g[m] = 128;
                g[W / 2] = cf;
                for (int32_t k = 0; k < rows; ++k) {
                    const uint8_t* pairs = SourceRow(s, r + k) + 4 * (c >> 1);
                    for (int q = 0; q < 2; ++q) {
                        uint32_t across = 0;
                        for (int32_t m = 0; m <= W / 2; ++m)
                            across += uint32_t(g[m]) * pairs[4 * m + 1 + 2 * q];
                        chroma[q] += uint32_t(v[k]) * across;
                    }
                }
                constexpr uint32_t kChromaTotal = B::kTotal / 2;
                out[1] = uint8_t(Divide<kChromaTotal, Simd>(chroma[0]));
                out[3] = uint8_t(Divide<kChromaTotal, Simd>(chroma[1]));
            } else {
                for (int32_t k = 0; k < rows; ++k) {
                    const uint8_t* row = SourceRow(s, r + k);
                    for (int q = 0; q < 2; ++q) {
                        uint32_t across = 0;
                        for (int32_t j = 0; j <= W; ++j)
                            across += uint32_t(h[j]) * row[4 * ((c + j) >> 1) + 1 + 2 * q];
                        chroma[q] += uint32_t(v[k]) * across;
                    }
                }
                out[1] = uint8_t(Divide<B::kTotal, Simd>(chroma[0]));
                out[3] = uint8_t(Divide<B::kTotal, Simd>(chroma[1]));
            }
        }
    }
};

// --- Kernels -------------------------------------------------------------------------------------

// What a kernel set is: its pixel format and whether it divides by a per-pixel denominator.
template <typename PixelT, bool PerspectiveT> struct SetKind {
    using Pixel = PixelT;
    static constexpr bool kPerspective = PerspectiveT;
};

// Writes pixels x_first .. x_last of the span's destination row.
template <typename Kind, int Slot, Member M> void Span(const SpanArgs& span) {
    typename WalkerOf<M, Kind::kPerspective>::Type walker(span);
    for (int32_t x = span.x_first; x <= span.x_last; ++x)
        Kind::Pixel::template Filter<Slot, M != Member::Plain>(span, x, walker.Next(x));
}

// One kernel set: the plain member of every slot, and the members SseMembers.def names for the set at
// processor levels 3 and 4. Each set's source instantiates its KernelSet explicitly.
template <typename Kind, int Set> struct KernelSet {
    template <size_t... Slots> static constexpr SpanSlotTable PlainSlots(std::index_sequence<Slots...>) {
        return {{&Span<Kind, int(Slots), Member::Plain>...}};
    }
    template <bool Mine, int Slot, Member M> static constexpr void Put(SpanSlotTable& table) {
        if constexpr (Mine) table.slots[Slot] = &Span<Kind, Slot, M>;
    }
    static constexpr SpanSlotTable Plain() { return PlainSlots(std::make_index_sequence<kSpanSlotCount>{}); }
    static constexpr SpanSlotTable Sse() {
        SpanSlotTable table = Plain();
#define MEMBER(set, slot, kind) Put<set == Set, slot, Member::kind>(table);
#include "video/bitmap/kernels/SseMembers.def"
#undef MEMBER
        return table;
    }
    // The member of `slot` walking as `member`, or null.
    static SpanRoutine Find(int slot, Member member) {
        if (slot < 0 || slot >= kSpanSlotCount) return nullptr;
        static constexpr SpanSlotTable kPlain = Plain(), kSse = Sse();
        if (member == Member::Plain) return kPlain.slots[slot];
        const bool named = kSse.slots[slot] != kPlain.slots[slot];
        if (!named) return nullptr;
        return MemberKind(slot) == member ? kSse.slots[slot] : nullptr;
    }
    // The kind SseMembers.def gives `slot` of this set (Plain when it names none).
    static constexpr Member MemberKind(int slot) {
        Member kind = Member::Plain;
#define MEMBER(set, row, member)                                                                             \
    if (set == Set && row == slot) kind = Member::member;
#include "video/bitmap/kernels/SseMembers.def"
#undef MEMBER
        return kind;
    }
};

} // namespace zephrel::kernels
