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

// Two pixels unpacked to eight 16-bit lanes: their vector over, still in lanes.
inline __m128i OverLanes(__m128i top, __m128i bottom) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i ta = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, 0xFF), 0xFF);
    const __m128i ba = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bottom, 0xFF), 0xFF);
    // ta × ba + 255 <= 65280: no 16-bit lane wraps; shifts are logical.
    const __m128i x = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(ta, ba), _mm_set1_epi16(255)), 8);
    const __m128i bp = _mm_sub_epi16(ba, x);
    const __m128i a = _mm_add_epi16(ta, bp);
    const __m128i colour =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, ta), _mm_mullo_epi16(bottom, bp)), 1);
    const __m128i alpha = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(255)), 1);
    const __m128i s = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour), _mm_and_si128(alphaLanes, alpha));
    const __m128i recip = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kVectorReciprocal[_mm_extract_epi16(a, 0)].data())),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kVectorReciprocal[_mm_extract_epi16(a, 4)].data())));
    // Both factors lie in 0..32767, so the signed high half is the unsigned one.
    return _mm_mulhi_epi16(s, recip);
}

} // namespace
#endif

void VectorOverRun(uint32_t* destination, const uint32_t* top, const uint32_t* bottom, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i low = OverLanes(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = OverLanes(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        // Unsigned saturation of the packs is the clamp to 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) destination[i] = VectorOverPixel(top[i], bottom[i]);
}

} // namespace title_layers
