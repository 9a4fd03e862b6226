// The parts a span kernel is made of, for the kernel sets' own sources: a walker that turns each
// destination pixel of a span into a clamped source position in 16.16 units, a footprint (the box
// the slot averages, its weights and its division) and a pixel format (how the box is read and the
// result written). A kernel is Span<walker, footprint, pixel>; each set's source instantiates its own.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// The depth row of a depth-tested span (one float a destination pixel, in `extra`), read and written
// bytewise: it is a row of the caller's depth plane.
inline float StoredDepth(const SpanArgs& s, int32_t x) {
    float depth;
    std::memcpy(&depth, reinterpret_cast<const uint8_t*>(s.extra) + 4 * intptr_t(x), 4);
    return depth;
}
inline void StoreDepth(const SpanArgs& s, int32_t x, float depth) {
    std::memcpy(reinterpret_cast<uint8_t*>(s.extra) + 4 * intptr_t(x), &depth, 4);
}

// The plain members' position of x: the numerators recomputed from x in double precision (times w,
// the reciprocal of the denominator, in perspective), u rounded to single, v kept in double.
template <bool Perspective> Position ExactAt(const SpanArgs& s, int32_t x, double w) {
    const double X = x;
    double u, v;
    if constexpr (Perspective) {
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

// One running position of the members of levels 3 and 4: numerators (and for perspective the
// denominator) seeded at a column in single precision and advanced by one addition a pixel; the
// division is the processor's reciprocal estimate. The sums u, v, w sit in one SSE register, so that a
// pixel's three additions, and its two products and clamps, are one instruction each; every lane is
// the single-precision operation it stands for.
template <bool Perspective> struct RunningLane {
    RunningLane(const SpanArgs& span, int32_t x) {
        const float X = float(x);
        sums = _mm_setr_ps(span.u_start + X * span.du, span.v_start + X * span.dv, span.w_start + X * span.dw,
                           0);
        steps = _mm_setr_ps(span.du, span.dv, Perspective ? span.dw : 0.0f, 0);
        offsets = _mm_setr_ps(span.u_off, span.v_off, 0, 0);
        limits = _mm_setr_ps(span.u_max, span.v_max, 0, 0);
    }
    Position At() const {
        __m128 uv = sums;
        if constexpr (Perspective) {
            const __m128 d = _mm_shuffle_ps(sums, sums, _MM_SHUFFLE(2, 2, 2, 2));
            const __m128 r = _mm_rcp_ss(d);
            uv = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(r, r, 0), sums), offsets);
        }
        // A maximum against 0 (which takes 0 for a lane that is not a number), then a minimum: maxps
        // and minps take their second operand unless the comparison holds.
        uv = _mm_min_ps(_mm_max_ps(uv, _mm_setzero_ps()), limits);
        return {Converted(_mm_cvtss_f32(uv)), Converted(_mm_cvtss_f32(_mm_shuffle_ps(uv, uv, 1)))};
    }
    // The running denominator, the perspective weight W of the pixel in hand.
    float Denominator() const { return _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, _MM_SHUFFLE(2, 2, 2, 2))); }
    void Advance() { sums = _mm_add_ps(sums, steps); }
    __m128 sums, steps, offsets, limits;
};

// How a set's positions come about: affine (constant steps), perspective (divided by a per-pixel
// denominator) or perspective with a depth test against the row in `extra`.
enum class Walk : uint8_t { Affine, Perspective, Depth };

// A walker hands out the positions of x_first, x_first + 1, ... in turn; Next gives false for a pixel
// the depth test turns away, which is then not drawn.
template <Walk K> struct PlainWalker {
    explicit PlainWalker(const SpanArgs& span)
        : s(span), w(double(span.x_first) * double(span.dw) + double(span.w_start)) {}
    bool Next(int32_t x, Position& p) {
        if constexpr (K == Walk::Affine) {
            p = ExactAt<false>(s, x, 1.0);
        } else if constexpr (K == Walk::Perspective) {
            p = ExactAt<true>(s, x, 1.0 / (double(x) * double(s.dw) + double(s.w_start)));
        } else {
            // W is carried along the run in double precision, drawn or not, and must pass the stored
            // depth strictly (a comparison with a value that is not a number fails).
            const bool drawn = w > double(StoredDepth(s, x));
            if (drawn) {
                StoreDepth(s, x, float(w));
                p = ExactAt<true>(s, x, 1.0 / w);
            }
            w += double(s.dw);
            return drawn;
        }
        return true;
    }
    const SpanArgs& s;
    double w; // the depth walk's running W
};

template <Walk K> struct OneLaneWalker {
    explicit OneLaneWalker(const SpanArgs& span) : s(span), a(span, span.x_first) {}
    bool Next(int32_t x, Position& p) {
        bool drawn = true;
        if constexpr (K == Walk::Depth) {
            // The single-precision W passes an equal stored depth too; it is stored as it is.
            const float w = a.Denominator();
            drawn = w >= StoredDepth(s, x);
            if (drawn) StoreDepth(s, x, w);
        }
        if (drawn) p = a.At();
        a.Advance();
        return drawn;
    }
    const SpanArgs& s;
    RunningLane<K != Walk::Affine> a;
};

// Lane A serves the even pixel of each pair and B the odd one; an odd first pixel is A's alone.
template <Walk K> struct PairWalker {
    static_assert(K != Walk::Depth, "depth-tested spans walk one pixel at a time");
    explicit PairWalker(const SpanArgs& span)
        : first(span.x_first), a(span, span.x_first), b(span, span.x_first + 1) {}
    bool Next(int32_t x, Position& p) {
        if ((x & 1) == 0) {
            p = a.At();
            return true;
        }
        p = x == first ? a.At() : b.At();
        const int steps = x == first ? 1 : 2;
        for (int k = 0; k < steps; ++k) {
            a.Advance();
            b.Advance();
        }
        return true;
    }
    int32_t first;
    RunningLane<K != Walk::Affine> a, b;
};

template <Member M, Walk K> struct WalkerOf;
template <Walk K> struct WalkerOf<Member::Plain, K> { using Type = PlainWalker<K>; };
template <Walk K> struct WalkerOf<Member::OneLane, K> { using Type = OneLaneWalker<K>; };
template <Walk K> struct WalkerOf<Member::Pairs, K> { using Type = PairWalker<K>; };

// Source rows are addressed at full width, so that no source size wraps an address.
inline const uint8_t* SourceRow(const SpanArgs& s, int64_t r) {
    return s.src_base + intptr_t(r) * s.src_step;
}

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

// The weights of box B at a position, worked out once for every channel the pixel sums over it.
template <typename B> struct BoxWeights {
    explicit BoxWeights(Position p) : first(p.vi >> 16) {
        B::Columns(int32_t(p.ui >> 9) & 127, h);
        rows = B::Rows(p.vi, v);
    }
    // S of one channel: tap(row, j) is the channel's value in column c + j of the source row that
    // starts at `row`.
    template <typename Tap> uint32_t Sum(const SpanArgs& s, Tap tap) const {
        uint32_t sum = 0;
        for (int32_t k = 0; k < rows; ++k) {
            const uint8_t* row = SourceRow(s, first + k);
            uint32_t across = 0;
            for (int32_t j = 0; j <= B::kWidth; ++j) across += uint32_t(h[j]) * uint32_t(tap(row, j));
            sum += uint32_t(v[k]) * across;
        }
        return sum;
    }
    int64_t first;
    int32_t h[9], v[5], rows;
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

// The members of levels 3 and 4 divide four channel sums at once, as Divide<T, true> does each: the
// quotients by 48 and 18 take the 16-bit multiply's high half, each sum's shifted value being below
// 2^16 in the low half of its 32-bit lane.
template <uint32_t T> __m128i DivideLanes(__m128i sum) {
    const __m128i n = _mm_add_epi32(sum, _mm_set1_epi32(int32_t(T / 2)));
    if constexpr ((T & (T - 1)) == 0) {
        return _mm_srli_epi32(n, __builtin_ctz(T));
    } else if constexpr (T == 147456) {
        return _mm_mulhi_epu16(_mm_srli_epi32(n, 13), _mm_set1_epi32(3641));
    } else if constexpr (T == 49152 || T == 98304 || T == 196608) {
        constexpr int k = T == 49152 ? 10 : T == 98304 ? 11 : 12;
        return _mm_mulhi_epu16(_mm_srli_epi32(n, k), _mm_set1_epi32(1365));
    } else {
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
        for (uint32_t& lane : lanes) lane = Divide<T, true>(lane);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
}

// --- Pixels --------------------------------------------------------------------------------------

// SSE2 reads of 32-bit colour pixels for the members of levels 3 and 4: the four channel sums of one
// or two neighbouring pixels, each weighed by a weight below 2^15, as 32-bit lanes (blue first).
inline __m128i WeighedPair(const uint8_t* pixels, int32_t w0, int32_t w1) {
    const __m128i both = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels));
    // b0 b1 g0 g1 r0 r1 a0 a1 as 16-bit values, so that one multiply-add weighs and adds the pair.
    const __m128i mixed = _mm_unpacklo_epi8(both, _mm_srli_epi64(both, 32));
    return _mm_madd_epi16(_mm_unpacklo_epi8(mixed, _mm_setzero_si128()), _mm_set1_epi32(w0 | (w1 << 16)));
}
inline __m128i WeighedPixel(const uint8_t* pixel, int32_t w) {
    int32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return _mm_madd_epi16(wide, _mm_set1_epi32(w));
}
// Each 32-bit lane (below 2^24) times k (at most 256): SSE2 multiplies only the even lanes at a time.
inline __m128i LanesTimes(__m128i lanes, uint32_t k) {
    const __m128i factor = _mm_set1_epi32(int32_t(k));
    const __m128i even = _mm_mul_epu32(lanes, factor), odd = _mm_mul_epu32(_mm_srli_epi64(lanes, 32), factor);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// The box at p as the members of levels 3 and 4 sum it in SSE2: rowSum(row, w) gives a source row's
// four channel sums for column weights w (already times the row's weight, so at most 128 x 128, where
// the rows weigh in 1/128; the 8-bit row fraction's weights, up to 256, multiply the row's sum
// instead). Returns the four quotients as bytes, the first lowest.
template <int Slot, typename RowSum> int32_t BoxLanes(const SpanArgs& s, Position p, RowSum rowSum) {
    using B = Box<Slot, true>;
    const int64_t r = p.vi >> 16;
    int32_t h[9], v[5];
    B::Columns(int32_t(p.ui >> 9) & 127, h);
    const int32_t rows = B::Rows(p.vi, v);
    __m128i sum = _mm_setzero_si128();
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t scale = B::kFine ? 1 : v[k];
        int32_t w[9];
        for (int32_t j = 0; j <= B::kWidth; ++j) w[j] = h[j] * scale;
        const __m128i across = rowSum(SourceRow(s, r + k), w);
        sum = _mm_add_epi32(sum, B::kFine ? LanesTimes(across, uint32_t(v[k])) : across);
    }
    const __m128i words = _mm_packs_epi32(DivideLanes<B::kTotal>(sum), _mm_setzero_si128());
    return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

// 32-bit colour: four independent byte channels, the fourth included. The members of levels 3 and 4
// sum the four channels in one SSE2 register; their sums are the portable ones, term for term.
struct Rgbq {
    template <int Slot> static void FilterLanes(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16;
        const int32_t packed = BoxLanes<Slot>(s, p, [c](const uint8_t* sourceRow, const int32_t(&w)[9]) {
            constexpr int32_t W = kSlotRows[Slot].width;
            const uint8_t* row = sourceRow + 4 * intptr_t(c);
            __m128i across = _mm_setzero_si128();
            int32_t j = 0;
            for (; j + 1 <= W; j += 2)
                across = _mm_add_epi32(across, WeighedPair(row + 4 * j, w[j], w[j + 1]));
            if (j == W) across = _mm_add_epi32(across, WeighedPixel(row + 4 * j, w[j]));
            return across;
        });
        std::memcpy(s.dst_row + 4 * intptr_t(x), &packed, 4);
    }

    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16, r = p.vi >> 16;
        uint8_t* out = s.dst_row + 4 * intptr_t(x);
        if constexpr (Slot != 0 && Simd) {
            FilterLanes<Slot>(s, x, p);
        } else if constexpr (Slot == 0) {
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
// The members of levels 3 and 4 take luma and chroma of two columns of a row in one SSE2 register.
struct Yuy2 {
    // Y, U and V of columns c and c + 1 as 16-bit values Y Y U U V V, from the row's bytes at the pair
    // holding c: one pair for an even c, two for an odd one (its second column starts the next pair).
    static __m128i ColumnPair(const uint8_t* pair, bool odd) {
        const __m128i zero = _mm_setzero_si128();
        if (!odd) {
            int32_t bytes;
            std::memcpy(&bytes, pair, 4);
            const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero); // Y0 U0 Y1 V0
            return _mm_unpacklo_epi64(_mm_shufflelo_epi16(words, _MM_SHUFFLE(1, 1, 2, 0)),
                                      _mm_shufflelo_epi16(words, _MM_SHUFFLE(3, 3, 3, 3)));
        }
        // Y0 U0 Y1 V0 Y2 U1 Y3 V1: Y1 U0 V0 from the first pair, Y2 U1 V1 from the second, interleaved.
        const __m128i words =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), zero);
        const __m128i first = _mm_shufflelo_epi16(words, _MM_SHUFFLE(3, 3, 1, 2));
        const __m128i second = _mm_shufflehi_epi16(words, _MM_SHUFFLE(3, 3, 1, 0));
        return _mm_unpacklo_epi16(first, _mm_srli_si128(second, 8));
    }

    template <int Slot> static void FilterLanes(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16;
        const uint32_t yuv =
            uint32_t(BoxLanes<Slot>(s, p, [c](const uint8_t* sourceRow, const int32_t(&w)[9]) {
                constexpr int32_t W = kSlotRows[Slot].width;
                const uint8_t* pairs = sourceRow + 4 * (c >> 1);
                const auto weighed = [](__m128i columns, int32_t w0, int32_t w1) {
                    const int32_t pair = w0 | (w1 << 16);
                    return _mm_madd_epi16(columns, _mm_setr_epi32(pair, pair, pair, 0));
                };
                // Columns c + j and c + j + 1 for even j start at pair j / 2 from c's, with c's parity.
                __m128i across = _mm_setzero_si128();
                int32_t j = 0;
                for (; j + 1 <= W; j += 2)
                    across = _mm_add_epi32(across,
                                           weighed(ColumnPair(pairs + 2 * j, (c & 1) != 0), w[j], w[j + 1]));
                // A last column alone: its own pair read as the even case, the column's weight on its
                // half, so that nothing past its pair is read.
                if (j == W) {
                    const bool odd = ((c + W) & 1) != 0;
                    const __m128i columns = ColumnPair(sourceRow + 4 * ((c + W) >> 1), false);
                    across =
                        _mm_add_epi32(across, odd ? weighed(columns, 0, w[W]) : weighed(columns, w[W], 0));
                }
                return across;
            }));
        uint8_t* out = s.dst_row + 2 * intptr_t(x);
        out[0] = uint8_t(yuv);
        if ((x & 1) == 0) {
            out[1] = uint8_t(yuv >> 8);
            out[3] = uint8_t(yuv >> 16);
        }
    }

    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16, r = p.vi >> 16;
        uint8_t* out = s.dst_row + 2 * intptr_t(x);
        const bool even = (x & 1) == 0;
        if constexpr (Slot != 0 && Simd) {
            FilterLanes<Slot>(s, x, p);
        } else if constexpr (Slot == 0) {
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
            const BoxWeights<B> box(p);
            out[0] = uint8_t(Divide<B::kTotal, Simd>(
                box.Sum(s, [c](const uint8_t* row, int32_t j) { return row[2 * (c + j)]; })));
            if (!even) return;
            constexpr bool kHalved = !Simd && (W == 2 || W == 4 || W == 8);
            if constexpr (kHalved) {
                const int32_t cf = (fu + 128 * int32_t(c & 1)) >> 1;
                int32_t g[5];
                g[0] = 128 - cf;
                for (int32_t m = 1; m < W / 2; ++m) g[m] = 128;
                g[W / 2] = cf;
                uint32_t chroma[2] = {};
                for (int32_t k = 0; k < box.rows; ++k) {
                    const uint8_t* pairs = SourceRow(s, r + k) + 4 * (c >> 1);
                    for (int q = 0; q < 2; ++q) {
                        uint32_t across = 0;
                        for (int32_t m = 0; m <= W / 2; ++m)
                            across += uint32_t(g[m]) * pairs[4 * m + 1 + 2 * q];
                        chroma[q] += uint32_t(box.v[k]) * across;
                    }
                }
                constexpr uint32_t kChromaTotal = B::kTotal / 2;
                out[1] = uint8_t(Divide<kChromaTotal, Simd>(chroma[0]));
                out[3] = uint8_t(Divide<kChromaTotal, Simd>(chroma[1]));
            } else {
                // Each column brings its own pair's U (byte 1) and V (byte 3).
                for (int q = 0; q < 2; ++q)
                    out[1 + 2 * q] =
                        uint8_t(Divide<B::kTotal, Simd>(box.Sum(s, [c, q](const uint8_t* row, int32_t j) {
                            return row[4 * ((c + j) >> 1) + 1 + 2 * q];
                        })));
            }
        }
    }
};

// 16-bit weight planes: one unsigned sample (0 to 4096) a pixel, whose box sums stay within 32 bits
// unsigned. The members of levels 3 and 4 weigh the 1 x 1.5 box by the 8-bit row fraction and divide
// its sum by 49152 as a shift by 13, a saturation to 16 bits signed and a 16-bit multiply by 10923 (a
// sixth).
struct Weight16 {
    static uint16_t Sample(const uint8_t* row, int64_t column) {
        uint16_t value;
        std::memcpy(&value, row + 2 * intptr_t(column), 2);
        return value;
    }

    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        const int64_t c = p.ui >> 16;
        uint16_t value;
        if constexpr (Slot == 0) {
            value = Sample(SourceRow(s, p.vi >> 16), c);
        } else {
            using B = Box<Slot, Simd>;
            const uint32_t sum =
                BoxWeights<B>(p).Sum(s, [c](const uint8_t* row, int32_t j) { return Sample(row, c + j); });
            if constexpr (B::kFine)
                value = uint16_t(SixthOfShifted(sum));
            else
                value = uint16_t(Divide<B::kTotal, false>(sum));
        }
        std::memcpy(s.dst_row + 2 * intptr_t(x), &value, 2);
    }

    // ((sum + 24576) >> 13) held to the signed 16-bit range, times 10923, the high 16 bits.
    static constexpr uint32_t SixthOfShifted(uint32_t sum) {
        const uint32_t shifted = std::min<uint32_t>(uint32_t((uint64_t(sum) + 24576) >> 13), 32767);
        return (shifted * 10923u) >> 16;
    }
};

// Opacity masks painting a colour: the box of the one-byte source (0 to 255) is the opacity a, and each
// destination byte written moves from its old value toward the colour's byte by a / 255. The plain
// members divide by 255 exactly (32-bit colour) or shift by 8 (YUY2); those of levels 3 and 4 round
// to nearest as ((n + 128) x 257) >> 16. Slot 0 runs the 1 x 1 box.
enum class MixRule : uint8_t { Exact, Shift, Rounded };
template <MixRule R> constexpr uint8_t Mixed(uint32_t old, uint32_t colour, uint32_t a) {
    const uint32_t n = old * (255 - a) + colour * a;
    if constexpr (R == MixRule::Exact) return uint8_t((uint64_t(n) * 0x80808081u) >> 39);
    if constexpr (R == MixRule::Shift) return uint8_t(n >> 8);
    return uint8_t(((n + 128) * 257) >> 16);
}

template <bool ToYuy2> struct Mask {
    template <int Slot, bool Simd> static void Filter(const SpanArgs& s, int32_t x, Position p) {
        using B = Box<Slot == 0 ? 1 : Slot, false>;
        const int64_t c = p.ui >> 16;
        const uint32_t a = Divide<B::kTotal, false>(
            BoxWeights<B>(p).Sum(s, [c](const uint8_t* row, int32_t j) { return row[c + j]; }));
        const uint32_t colour = uint32_t(s.extra);
        constexpr MixRule kRule = Simd ? MixRule::Rounded : ToYuy2 ? MixRule::Shift : MixRule::Exact;
        if constexpr (ToYuy2) {
            // Y from bits 16-23 for every pixel; the pair's U (bits 8-15) and V (bits 0-7) by the
            // opacity of its even pixel.
            uint8_t* out = s.dst_row + 2 * intptr_t(x);
            out[0] = Mixed<kRule>(out[0], (colour >> 16) & 255, a);
            if ((x & 1) == 0) {
                out[1] = Mixed<kRule>(out[1], (colour >> 8) & 255, a);
                out[3] = Mixed<kRule>(out[3], colour & 255, a);
            }
        } else {
            // Bytes 0-2 from bits 0-23; byte 3 only in the members of levels 3 and 4, from bits 24-31.
            uint8_t* out = s.dst_row + 4 * intptr_t(x);
            for (int k = 0; k < (Simd ? 4 : 3); ++k)
                out[k] = Mixed<kRule>(out[k], (colour >> (8 * k)) & 255, a);
        }
    }
};

// --- Kernels -------------------------------------------------------------------------------------

// What a kernel set is: its pixel format, how it walks, and whether it has a point-sampling slot 0
// (the masks run their 1 x 1 box there).
template <typename PixelT, Walk WalkT, bool PointSampleT = true> struct SetKind {
    using Pixel = PixelT;
    static constexpr Walk kWalk = WalkT;
    static constexpr bool kPointSample = PointSampleT;
    // The slot whose routine serves `slot`.
    static constexpr int Routed(int slot) { return slot == 0 && !PointSampleT ? 1 : slot; }
};

// Writes pixels x_first .. x_last of the span's destination row (those that pass the depth test).
template <typename Kind, int Slot, Member M> void Span(const SpanArgs& span) {
    typename WalkerOf<M, Kind::kWalk>::Type walker(span);
    Position p{};
    for (int32_t x = span.x_first; x <= span.x_last; ++x)
        if (walker.Next(x, p)) Kind::Pixel::template Filter<Slot, M != Member::Plain>(span, x, p);
}

// One kernel set: the plain member of every slot, and the members SseMembers.def names for the set at
// processor levels 3 and 4. Each set's source instantiates its KernelSet explicitly.
template <typename Kind, int Set> struct KernelSet {
    template <size_t... Slots> static constexpr SpanSlotTable PlainSlots(std::index_sequence<Slots...>) {
        return {{&Span<Kind, Kind::Routed(int(Slots)), Member::Plain>...}};
    }
    template <bool Mine, int Slot, Member M> static constexpr void Put(SpanSlotTable& table) {
        if constexpr (Mine) table.slots[Slot] = &Span<Kind, Kind::Routed(Slot), M>;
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

// The kind of each kernel set 0 to 9, and the set itself.
template <int Set> struct KindOfSet;
template <> struct KindOfSet<0> { using Type = SetKind<Yuy2, Walk::Affine>; };
template <> struct KindOfSet<1> { using Type = SetKind<Yuy2, Walk::Perspective>; };
template <> struct KindOfSet<2> { using Type = SetKind<Rgbq, Walk::Affine>; };
template <> struct KindOfSet<3> { using Type = SetKind<Rgbq, Walk::Perspective>; };
template <> struct KindOfSet<4> { using Type = SetKind<Weight16, Walk::Affine>; };
template <> struct KindOfSet<5> { using Type = SetKind<Weight16, Walk::Perspective>; };
template <> struct KindOfSet<6> { using Type = SetKind<Yuy2, Walk::Depth>; };
template <> struct KindOfSet<7> { using Type = SetKind<Rgbq, Walk::Depth>; };
template <> struct KindOfSet<8> { using Type = SetKind<Mask<true>, Walk::Perspective, false>; };
template <> struct KindOfSet<9> { using Type = SetKind<Mask<false>, Walk::Perspective, false>; };
template <int Set> using SetOf = KernelSet<typename KindOfSet<Set>::Type, Set>;

// A set's source instantiates the set and defines its two slot tables k<Name>Plain and k<Name>Sse.
#define ZEPHREL_KERNEL_SET(set, name)                                                                        \
    template struct KernelSet<KindOfSet<set>::Type, set>;                                                    \
    constexpr SpanSlotTable k##name##Plain = SetOf<set>::Plain();                                            \
    constexpr SpanSlotTable k##name##Sse = SetOf<set>::Sse();

} // namespace zephrel::kernels
