// SSE2 helpers of the image renderer's vector variants: one four-byte pixel as four float lanes.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace nostrel {

// The pixel's four bytes, in memory order, as floats.
inline __m128 PixelToLanes(const uint8_t* pixel) {
    int32_t word;
    std::memcpy(&word, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}

// Four lanes truncated toward zero and saturated to 0..255, stored as one pixel.
inline void StoreLanesTruncated(__m128 value, uint8_t* pixel) {
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(value), _mm_setzero_si128());
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(pixel, &packed, 4);
}

} // namespace nostrel
