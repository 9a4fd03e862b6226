// The vector over of the layer libraries: the reciprocal table, the one-pixel form and the SSE2 run.
#include "title/layers/common/VectorOver.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace title_layers {

namespace {

constexpr std::array<std::array<int16_t, 4>, 256> MakeReciprocal() {
    std::array<std::array<int16_t, 4>, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const int q = i == 0 ? 0 : (131325 / i > 32767 ? 32767 : 131325 / i);
        table[i] = {int16_t(q), int16_t(q), int16_t(q), int16_t(515)};
    }
    return table;
}

} // namespace

// Made by the compiler: ready before any code of the process runs.
constexpr std::array<std::array<int16_t, 4>, 256> kVectorReciprocal = MakeReciprocal();

uint32_t VectorOverPixel(uint32_t top, uint32_t bottom) {
    const uint32_t ta = top >> 24;
    const uint32_t ba = bottom >> 24;
    const uint32_t x = (ta * ba + 255) >> 8;
    const uint32_t bp = ba - x;
    const uint32_t a = ta + bp;
    const auto& recip = kVectorReciprocal[a];
    uint32_t result = 0;
    for (int lane = 0; lane < 3; ++lane) {
        const uint32_t s = (((top >> (8 * lane)) & 0xFF) * ta + ((bottom >> (8 * lane)) & 0xFF) * bp) >> 1;
        const uint32_t c = (s * uint32_t(recip[lane])) >> 16;
        result |= (c > 255 ? 255 : c) << (8 * lane);
    }
    const uint32_t alpha = (((255 * a) >> 1) * uint32_t(recip[3])) >> 16;
    return result | (alpha > 255 ? 255 : alpha) << 24;
}

#if defined(__SSE2__)
namespace {

// Four pixels at a time. The alphas are worked out once per pixel in 32-bit lanes and spread over
// the pixel's four 16-bit lanes; the alpha bytes of both sources are set to 255 before the
// products, so that the alpha lane's sum 255 × ta + 255 × b' is 255 × A.
inline __m128i OverFour(__m128i t, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));

    const __m128i ta = _mm_srli_epi32(t, 24);
    const __m128i ba = _mm_srli_epi32(b, 24);
    // ta × ba < 65536: the 16-bit product of each lane's low half is the whole product.
    const __m128i x = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(ta, ba), _mm_set1_epi32(255)), 8);
    const __m128i bp = _mm_sub_epi32(ba, x);
    const __m128i a = _mm_add_epi32(ta, bp);
    // The reciprocal rows (q, q, q, 515) of the four result alphas, from the table.
    const auto row = [](int index) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kVectorReciprocal[size_t(index)].data()));
    };
    const __m128i recipLow = _mm_unpacklo_epi64(row(_mm_cvtsi128_si32(a)), row(_mm_extract_epi16(a, 2)));
    const __m128i recipHigh = _mm_unpacklo_epi64(row(_mm_extract_epi16(a, 4)), row(_mm_extract_epi16(a, 6)));

    // Per-pixel alphas spread to 16-bit lanes: pixels 0 and 1 in the low register, 2 and 3 in the high.
    const __m128i taBp = _mm_packs_epi32(ta, bp);
    const __m128i taPairs = _mm_unpacklo_epi16(taBp, taBp);
    const __m128i bpPairs = _mm_unpackhi_epi16(taBp, taBp);

    const __m128i to = _mm_or_si128(t, opaque);
    const __m128i bo = _mm_or_si128(b, opaque);
    // Sums stay <= 65025 in each unsigned 16-bit lane; halved, they and the reciprocals lie in
    // 0..32767, so the signed high half of their product is the unsigned one.
    const __m128i low = _mm_mulhi_epi16(
        _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(to, zero), _mm_unpacklo_epi32(taPairs, taPairs)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(bo, zero), _mm_unpacklo_epi32(bpPairs, bpPairs))),
            1),
        recipLow);
    const __m128i high = _mm_mulhi_epi16(
        _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(to, zero), _mm_unpackhi_epi32(taPairs, taPairs)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(bo, zero), _mm_unpackhi_epi32(bpPairs, bpPairs))),
            1),
        recipHigh);
    // Unsigned saturation of the pack is the clamp to 255.
    return _mm_packus_epi16(low, high);
}

} // namespace
#endif

void VectorOverRun(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight pixels a step: two independent chains keep the multipliers busy.
    for (; i + 8 <= count; i += 8) {
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + 4));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i + 4));
        const __m128i r0 = OverFour(t0, b0);
        const __m128i r1 = OverFour(t1, b1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), r0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i + 4), r1);
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), OverFour(t, b));
    }
#endif
    for (; i < count; ++i) destination[i] = VectorOverPixel(top[i], bottom[i]);
}

} // namespace title_layers
