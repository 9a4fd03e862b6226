// The composition row operations in their plain, MMX and SSE2 variants, and the level table that
// picks one per processor level. The variants are arithmetic forms, written once in portable code:
// the MMX forms take every product as the high 16 bits of a pre-shifted byte times a weight (a
// signed high-half multiply), so each term is rounded down on its own; the SSE2 forms compute what
// the MMX ones do, in wider steps.
#include "video/bitmap/ComposeRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zephrel {

namespace {

// Row r of a plane, on addresses (a plane that is not used is null with pitch 0).
uint8_t* RowOf(const RowPlane& plane, int32_t row) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(plane.first) +
                                      uintptr_t(intptr_t(row) * plane.pitch));
}

// Runs row(destination, first, second, key1, key2) for every processed row.
template <typename Row> void EachRow(const ComposeRows& rows, Row&& row) {
    for (int32_t y = 0; y < rows.rows; ++y)
        row(RowOf(rows.destination, y), RowOf(rows.first, y), RowOf(rows.second, y), RowOf(rows.key1, y),
            RowOf(rows.key2, y));
}

// A 16-bit weight of a key row (the platform's little-endian words; rows may be unaligned).
int32_t Key16(const uint8_t* key, int32_t pixel) {
    return int32_t(key[2 * pixel]) | int32_t(key[2 * pixel + 1]) << 8;
}

uint8_t Saturate(int32_t value) {
    return uint8_t(std::clamp(value, 0, 255));
}

// The high half of (byte << shift) x weight: the MMX forms' product, rounded down.
template <int Shift> int32_t High(int32_t byte, int32_t weight) {
    return (int32_t(byte << Shift) * weight) >> 16;
}

// Exact mixes of the plain forms: b weighs w, a the rest of full.
int32_t Mix16(int32_t a, int32_t b, int32_t w) {
    return (b * w + a * (4096 - w)) / 4096;
}
int32_t Mix8(int32_t a, int32_t b, int32_t w) {
    return (b * w + a * (128 - w)) / 128;
}
// The MMX mix of a 16-bit weight: each product rounded down.
int32_t MmxMix16(int32_t a, int32_t b, int32_t w) {
    return High<4>(b, w) + High<4>(a, 4096 - w);
}

#if defined(__SSE2__)
// The MMX mix of sixteen bytes: each byte of y weighs its weight, of x the rest of 4096, each product
// the high half of (16 x byte) x weight; low gives the weights of bytes 0-7, high of bytes 8-15.
__m128i MixSixteen(__m128i x, __m128i y, __m128i low, __m128i high) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(4096);
    const auto half = [&](__m128i x16, __m128i y16, __m128i w) {
        return _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(y16, 4), w),
                             _mm_mulhi_epi16(_mm_slli_epi16(x16, 4), _mm_sub_epi16(full, w)));
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), low),
                            half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), high));
}

__m128i Load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
__m128i LoadAligned(const uint8_t* at) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

// Colour channel k (byte k of a 32-bit pixel, or 0 V, 1 U, 2 Y of a YUY2 colour).
int32_t Channel(uint32_t colour, int k) {
    return int32_t(colour >> (8 * k) & 0xFF);
}

// ---- operation 0: 32-bit colour under a 16-bit key

void PlainRgbqKey16(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* key, const uint8_t*) {
        for (int32_t i = 0; i < r.count; ++i) {
            const int32_t w = Key16(key, i);
            for (int c = 0; c < 3; ++c) d[4 * i + c] = uint8_t(Mix16(a[4 * i + c], b[4 * i + c], w));
        }
    });
}

// Two pixels a step, an odd last one alone: the same arithmetic per pixel, the fourth byte mixed too.
// (Here four pixels a step in the 16-byte registers, then the rest one by one.)
void MmxRgbqKey16(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* key, const uint8_t*) {
        int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= r.count; i += 4) {
            const __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(key + 2 * i));
            const __m128i pairs = _mm_unpacklo_epi16(k, k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i),
                             MixSixteen(Load(a + 4 * i), Load(b + 4 * i), _mm_unpacklo_epi32(pairs, pairs),
                                        _mm_unpackhi_epi32(pairs, pairs)));
        }
#endif
        for (; i < r.count; ++i) {
            const int32_t w = Key16(key, i);
            for (int c = 0; c < 4; ++c) d[4 * i + c] = Saturate(MmxMix16(a[4 * i + c], b[4 * i + c], w));
        }
    });
}

// ---- operation 1: 32-bit colour under an 8-bit key

template <int Bytes> void RgbqKey8(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* key, const uint8_t*) {
        for (int32_t i = 0; i < r.count; ++i)
            for (int c = 0; c < Bytes; ++c) d[4 * i + c] = uint8_t(Mix8(a[4 * i + c], b[4 * i + c], key[i]));
    });
}
void PlainRgbqKey8(const ComposeRows& r) {
    RgbqKey8<3>(r);
}
void MmxRgbqKey8(const ComposeRows& r) {
    RgbqKey8<4>(r);
}

// ---- operations 2 to 5: YUY2 under a key; the chroma takes the even pixel's weight

// Pixels `group` at a time (a pair for the plain forms, four for MMX, eight for SSE2); the pixels
// of an incomplete last group stay as they are.
template <int Group, typename Weight, typename Mix>
void Yuy2Keyed(const ComposeRows& r, Weight weight, Mix mix) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* key, const uint8_t*) {
        const int32_t pairs = r.count / Group * Group / 2;
        for (int32_t j = 0; j < pairs; ++j) {
            const int32_t w0 = weight(key, 2 * j), w1 = weight(key, 2 * j + 1);
            uint8_t* out = d + 4 * j;
            const uint8_t* x = a + 4 * j;
            const uint8_t* y = b + 4 * j;
            const int32_t y0 = mix(x[0], y[0], w0), u = mix(x[1], y[1], w0);
            const int32_t y1 = mix(x[2], y[2], w1), v = mix(x[3], y[3], w0);
            out[0] = Saturate(y0);
            out[1] = Saturate(u);
            out[2] = Saturate(y1);
            out[3] = Saturate(v);
        }
    });
}

int32_t Key8(const uint8_t* key, int32_t pixel) {
    return key[pixel];
}

void PlainYuy2Key16(const ComposeRows& r) {
    Yuy2Keyed<2>(r, Key16, Mix16);
}
#if defined(__SSE2__)
// The weights of the 16 bytes of four YUY2 pixel pairs from the eight 16-bit weights of their
// pixels: luma bytes take their pixel's, chroma bytes their pair's even pixel's. low: bytes 0-7.
__m128i PairWeights(__m128i weights, bool high) {
    if (!high)
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(weights, _MM_SHUFFLE(0, 1, 0, 0)),
                                  _mm_shufflelo_epi16(weights, _MM_SHUFFLE(2, 3, 2, 2)));
    return _mm_unpackhi_epi64(_mm_shufflehi_epi16(weights, _MM_SHUFFLE(0, 1, 0, 0)),
                              _mm_shufflehi_epi16(weights, _MM_SHUFFLE(2, 3, 2, 2)));
}

// Eight pixels a step in the 16-byte registers, with aligned loads and stores where every row and
// stride is a multiple of 16; whole groups of four pixels left over go through the portable form.
template <bool Aligned> void Sse2Yuy2Key16Rows(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* key, const uint8_t*) {
        int32_t i = 0;
        for (; i + 8 <= r.count; i += 8) {
            const __m128i k = Aligned ? LoadAligned(key + 2 * i) : Load(key + 2 * i);
            const __m128i x = Aligned ? LoadAligned(a + 2 * i) : Load(a + 2 * i);
            const __m128i y = Aligned ? LoadAligned(b + 2 * i) : Load(b + 2 * i);
            const __m128i mixed = MixSixteen(x, y, PairWeights(k, false), PairWeights(k, true));
            if (Aligned)
                _mm_store_si128(reinterpret_cast<__m128i*>(d + 2 * i), mixed);
            else
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), mixed);
        }
        for (; i + 4 <= r.count; i += 4)
            for (int32_t j = i / 2; j < i / 2 + 2; ++j) {
                const int32_t w0 = Key16(key, 2 * j), w1 = Key16(key, 2 * j + 1);
                for (int c = 0; c < 4; ++c)
                    d[4 * j + c] = Saturate(MmxMix16(a[4 * j + c], b[4 * j + c], c == 2 ? w1 : w0));
            }
    });
}

// Four pixels a step (the 16-byte registers take eight at a time here).
void MmxYuy2Key16(const ComposeRows& r) {
    Sse2Yuy2Key16Rows<false>(r);
}
// Eight pixels a step with 16-byte aligned loads and stores.
void Sse2Yuy2Key16(const ComposeRows& r) {
    Sse2Yuy2Key16Rows<true>(r);
}
#else
void MmxYuy2Key16(const ComposeRows& r) {
    Yuy2Keyed<4>(r, Key16, MmxMix16);
}
void Sse2Yuy2Key16(const ComposeRows& r) {
    Yuy2Keyed<8>(r, Key16, MmxMix16);
}
#endif
void PlainYuy2Key8(const ComposeRows& r) {
    Yuy2Keyed<2>(r, Key8, Mix8);
}
void MmxYuy2Key8(const ComposeRows& r) {
    Yuy2Keyed<4>(r, Key8, Mix8);
}
void Sse2Yuy2Key8(const ComposeRows& r) {
    Yuy2Keyed<8>(r, Key8, Mix8);
}

// ---- operations 6 and 7: bytes under two constant weights

void PlainBytesWeight(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t*, const uint8_t*) {
        for (int32_t i = 0; i < r.count; ++i) d[i] = uint8_t((a[i] * r.weight1 + b[i] * r.weight2) / 4096);
    });
}

// Bytes `Group` at a time; each product is the high half of (64 x byte) x weight, the sum rounded.
template <int Group> void MmxBytes(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t*, const uint8_t*) {
        const int32_t count = r.count / Group * Group;
        for (int32_t i = 0; i < count; ++i)
            d[i] = Saturate((High<6>(a[i], r.weight1) + High<6>(b[i], r.weight2) + 2) >> 2);
    });
}
void MmxBytesWeight(const ComposeRows& r) {
    MmxBytes<4>(r);
}
#if defined(__SSE2__)
// Sixteen bytes a step with aligned loads and stores, as the MMX form computes them.
void Sse2BytesWeight(const ComposeRows& r) {
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i w1 = _mm_set1_epi16(int16_t(r.weight1)), w2 = _mm_set1_epi16(int16_t(r.weight2));
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t*, const uint8_t*) {
        for (int32_t i = 0; i + 16 <= r.count; i += 16) {
            const __m128i x = LoadAligned(a + i);
            const __m128i y = LoadAligned(b + i);
            __m128i halves[2];
            for (int half = 0; half < 2; ++half) {
                const __m128i x16 = half == 0 ? _mm_unpacklo_epi8(x, zero) : _mm_unpackhi_epi8(x, zero);
                const __m128i y16 = half == 0 ? _mm_unpacklo_epi8(y, zero) : _mm_unpackhi_epi8(y, zero);
                const __m128i sum = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(x16, 6), w1),
                                                  _mm_mulhi_epi16(_mm_slli_epi16(y16, 6), w2));
                halves[half] = _mm_srai_epi16(_mm_add_epi16(sum, two), 2);
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(halves[0], halves[1]));
        }
    });
}
#else
void Sse2BytesWeight(const ComposeRows& r) {
    MmxBytes<16>(r);
}
#endif

// ---- operations 8 and 10: 32-bit colour with a constant colour

// The image weighs 4096 - q, the second image p (key 1), the colour q - p (key 2 over key 1).
void PlainColorRgbqTwoKeys(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* k1, const uint8_t* k2) {
        for (int32_t i = 0; i < r.count; ++i) {
            const int32_t p = Key16(k1, i), q = Key16(k2, i);
            for (int c = 0; c < 3; ++c)
                d[4 * i + c] = uint8_t(
                    ((q - p) * Channel(r.colour, c) + b[4 * i + c] * p + a[4 * i + c] * (4096 - q) + 2048) >>
                    12);
        }
    });
}

// One pixel a step; the fourth byte takes the colour's bits 24 to 31.
void MmxColorRgbqTwoKeys(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* k1, const uint8_t* k2) {
        for (int32_t i = 0; i < r.count; ++i) {
            const int32_t p = Key16(k1, i), q = Key16(k2, i);
            for (int c = 0; c < 4; ++c)
                d[4 * i + c] = Saturate(High<4>(a[4 * i + c], 4096 - q) + High<4>(b[4 * i + c], p) +
                                        High<4>(Channel(r.colour, c), q - p));
        }
    });
}

// The key weighs the image, the rest of full the colour.
void PlainColorRgbqKey(const ComposeRows& r) {
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t*, const uint8_t* key, const uint8_t*) {
        for (int32_t i = 0; i < r.count; ++i) {
            const int32_t w = Key16(key, i);
            for (int c = 0; c < 3; ++c)
                d[4 * i + c] = uint8_t((a[4 * i + c] * w + (4096 - w) * Channel(r.colour, c)) / 4096);
        }
    });
}

// ---- operations 9 and 11: YUY2 with a constant colour (0x00YYUUVV); chroma by both pixels' weights

// Pixels `Group` at a time; the pixels beyond the last whole group stay as they are. With one key
// p is its weight and q 0. luma(a, b, p, q, colour) mixes a luma byte by its pixel's weights,
// chroma(a, b, p0 + p1, q0 + q1, colour) a chroma byte by the sums of the pair's.
template <int Group, typename Luma, typename Chroma>
void Yuy2Colour(const ComposeRows& r, bool twoKeys, Luma&& luma, Chroma&& chroma) {
    const int32_t yc = Channel(r.colour, 2), uc = Channel(r.colour, 1), vc = Channel(r.colour, 0);
    EachRow(r, [&](uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* k1, const uint8_t* k2) {
        const int32_t pairs = r.count / Group * Group / 2;
        for (int32_t j = 0; j < pairs; ++j) {
            const int32_t p0 = Key16(k1, 2 * j), p1 = Key16(k1, 2 * j + 1);
            const int32_t q0 = twoKeys ? Key16(k2, 2 * j) : 0, q1 = twoKeys ? Key16(k2, 2 * j + 1) : 0;
            const uint8_t* x = a + 4 * j;
            uint8_t y[4] = {};
            if (twoKeys) std::copy_n(b + 4 * j, 4, y);
            const uint8_t y0 = Saturate(luma(x[0], y[0], p0, q0, yc));
            const uint8_t u = Saturate(chroma(x[1], y[1], p0 + p1, q0 + q1, uc));
            const uint8_t y1 = Saturate(luma(x[2], y[2], p1, q1, yc));
            const uint8_t v = Saturate(chroma(x[3], y[3], p0 + p1, q0 + q1, vc));
            uint8_t* out = d + 4 * j;
            out[0] = y0, out[1] = u, out[2] = y1, out[3] = v;
        }
    });
}

// The image weighs 4096 - q, the second image p, the colour q - p; chroma by the pair's sums.
void PlainColorYuy2TwoKeys(const ComposeRows& r) {
    Yuy2Colour<2>(
        r, true,
        [](int32_t a, int32_t b, int32_t p, int32_t q, int32_t c) {
            return ((4096 - q) * a + (q - p) * c + p * b + 2048) >> 12;
        },
        [](int32_t a, int32_t b, int32_t ps, int32_t qs, int32_t c) {
            return ((8192 - qs) * a + ps * b + (qs - ps) * c + 4096) >> 13;
        });
}

void MmxColorYuy2TwoKeys(const ComposeRows& r) {
    Yuy2Colour<4>(
        r, true,
        [](int32_t a, int32_t b, int32_t p, int32_t q, int32_t c) {
            return (High<5>(a, 4096 - q) + High<5>(b, p) + High<5>(c, q - p) + 1) >> 1;
        },
        [](int32_t a, int32_t b, int32_t ps, int32_t qs, int32_t c) {
            return (High<4>(a, 8192 - qs) + High<4>(b, ps) + High<4>(c, qs - ps) + 1) >> 1;
        });
}

// The key weighs the image, the rest of full the colour.
void PlainColorYuy2Key(const ComposeRows& r) {
    Yuy2Colour<2>(
        r, false,
        [](int32_t a, int32_t, int32_t w, int32_t, int32_t c) {
            return ((4096 - w) * c + a * w + 2048) / 4096;
        },
        [](int32_t a, int32_t, int32_t ws, int32_t, int32_t c) {
            return ((8192 - ws) * c + a * ws + 4096) / 8192;
        });
}

void MmxColorYuy2Key(const ComposeRows& r) {
    Yuy2Colour<4>(
        r, false,
        [](int32_t a, int32_t, int32_t w, int32_t, int32_t c) {
            return (High<5>(a, w) + High<5>(c, 4096 - w) + 1) >> 1;
        },
        [](int32_t a, int32_t, int32_t ws, int32_t, int32_t c) {
            return (High<4>(a, ws) + High<4>(c, 8192 - ws) + 1) >> 1;
        });
}

// Plain, MMX and SSE2 routine of each operation (null: none of its own).
struct ComposeVariants {
    ComposeOp plain, mmx, sse2;
};
constexpr ComposeVariants kVariants[kComposeOpCount] = {
    {&PlainRgbqKey16, &MmxRgbqKey16, nullptr},
    {&PlainRgbqKey8, &MmxRgbqKey8, nullptr},
    {&PlainYuy2Key16, &MmxYuy2Key16, nullptr},
    {&PlainYuy2Key16, &MmxYuy2Key16, &Sse2Yuy2Key16},
    {&PlainYuy2Key8, &MmxYuy2Key8, nullptr},
    {&PlainYuy2Key8, &MmxYuy2Key8, &Sse2Yuy2Key8},
    {&PlainBytesWeight, &MmxBytesWeight, nullptr},
    {&PlainBytesWeight, &MmxBytesWeight, &Sse2BytesWeight},
    {&PlainColorRgbqTwoKeys, &MmxColorRgbqTwoKeys, nullptr},
    {&PlainColorYuy2TwoKeys, &MmxColorYuy2TwoKeys, nullptr},
    {&PlainColorRgbqKey, nullptr, nullptr},
    {&PlainColorYuy2Key, &MmxColorYuy2Key, nullptr},
};

// Levels 0 to 4: plain; MMX; MMX with shuffle (the MMX routine); SSE (as level 2); SSE2.
constexpr ComposeLevelRow kComposeLevels[kComposeOpCount] = {
    {"compose_rgbq_key16", {&PlainRgbqKey16, &MmxRgbqKey16, &MmxRgbqKey16, &MmxRgbqKey16, &MmxRgbqKey16}},
    {"compose_rgbq_key8", {&PlainRgbqKey8, &MmxRgbqKey8, &MmxRgbqKey8, &MmxRgbqKey8, &MmxRgbqKey8}},
    {"compose_yuy2_key16", {&PlainYuy2Key16, &MmxYuy2Key16, &MmxYuy2Key16, &MmxYuy2Key16, &MmxYuy2Key16}},
    {"compose_yuy2_key16_aligned",
     {&PlainYuy2Key16, &MmxYuy2Key16, &MmxYuy2Key16, &MmxYuy2Key16, &Sse2Yuy2Key16}},
    {"compose_yuy2_key8", {&PlainYuy2Key8, &MmxYuy2Key8, &MmxYuy2Key8, &MmxYuy2Key8, &MmxYuy2Key8}},
    {"compose_yuy2_key8_aligned", {&PlainYuy2Key8, &MmxYuy2Key8, &MmxYuy2Key8, &MmxYuy2Key8, &Sse2Yuy2Key8}},
    {"compose_bytes_weight",
     {&PlainBytesWeight, &MmxBytesWeight, &MmxBytesWeight, &MmxBytesWeight, &MmxBytesWeight}},
    {"compose_bytes_weight_aligned",
     {&PlainBytesWeight, &MmxBytesWeight, &MmxBytesWeight, &MmxBytesWeight, &Sse2BytesWeight}},
    {"compose_color_rgbq_two_keys",
     {&PlainColorRgbqTwoKeys, &MmxColorRgbqTwoKeys, &MmxColorRgbqTwoKeys, &MmxColorRgbqTwoKeys,
      &MmxColorRgbqTwoKeys}},
    {"compose_color_yuy2_two_keys",
     {&PlainColorYuy2TwoKeys, &MmxColorYuy2TwoKeys, &MmxColorYuy2TwoKeys, &MmxColorYuy2TwoKeys,
      &MmxColorYuy2TwoKeys}},
    {"compose_color_rgbq_key",
     {&PlainColorRgbqKey, &PlainColorRgbqKey, &PlainColorRgbqKey, &PlainColorRgbqKey, &PlainColorRgbqKey}},
    {"compose_color_yuy2_key",
     {&PlainColorYuy2Key, &MmxColorYuy2Key, &MmxColorYuy2Key, &MmxColorYuy2Key, &MmxColorYuy2Key}},
};

} // namespace

ComposeOp ComposeRoutine(int op, ComposeVariant variant) {
    if (op < 0 || op >= kComposeOpCount) return nullptr;
    switch (variant) {
    case ComposeVariant::Plain:
        return kVariants[op].plain;
    case ComposeVariant::Mmx:
        return kVariants[op].mmx;
    case ComposeVariant::Sse2:
        return kVariants[op].sse2;
    }
    return nullptr;
}

const ComposeLevelRow& ComposeLevels(int op) {
    return kComposeLevels[op];
}

} // namespace zephrel
