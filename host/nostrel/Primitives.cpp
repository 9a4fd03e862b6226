// The simple pixel operations: own loops for the alpha rules, the performance library for the rest,
// with SSE2 variants of CompositeToBlack and Dissolve chosen by the set-up's flag.
#include "host/nostrel/Primitives.h"

#include <emmintrin.h>

#include <cstring>

#include "host/nostrel/Lanes.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Setup.h"
#include "outside/ipp/Ipp.h"

namespace nostrel {
namespace {

using ConstantOperation = int32_t (*)(const uint8_t*, int32_t, const uint8_t[4], uint8_t*, int32_t, ipp::Size,
                                      int32_t);

// Shared body of the three constant operations, which differ only in the library function they
// pass. A null constant goes on as null, not as four zero bytes, so the library's answer to it
// becomes the returned status.
int32_t WithConstant(ConstantOperation operation, int32_t width, int32_t height, const uint8_t* source,
                     int32_t sourceRowBytes, uint8_t* destination, int32_t destinationRowBytes,
                     const uint8_t* constant, int32_t scaleFactor) {
    // With height 3 and row bytes -16 the pointer moves by 2 × -16 = -32 and the row bytes become
    // 16. When both pictures run upward, the row pairs stay the same and are just visited from the
    // other end.
    NormaliseRows(source, sourceRowBytes, height);
    NormaliseRows(destination, destinationRowBytes, height);
    // The constant is copied before the operation starts, so writes to the destination cannot
    // change it halfway, even if the caller's four bytes lie inside that picture.
    uint8_t local[4] = {};
    if (constant != nullptr) std::memcpy(local, constant, 4);
    return operation(source, sourceRowBytes, constant != nullptr ? local : nullptr, destination,
                     destinationRowBytes, {width, height}, scaleFactor);
}

// Visits each pixel pair of two normalised pictures, rows stepped by the loop row bytes.
template <typename Pixel>
void EachPixel(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
               uint8_t* destination, int32_t destinationRowBytes, Pixel pixel) {
    // Both parameters are taken by value, so the rewrite stays local and the caller's pointers and
    // row bytes do not change.
    NormaliseRows(source, sourceRowBytes, height);
    NormaliseRows(destination, destinationRowBytes, height);
    for (int32_t y = 0; y < height; ++y) {
        // Row bytes of 18 step by 16 here. The step is 64-bit, so the product with y does not
        // overflow on large pictures.
        const uint8_t* in = source + y * LoopRowBytes(sourceRowBytes);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        for (int32_t x = 0; x < width; ++x) pixel(in + 4 * x, out + 4 * x);
    }
}

// Alpha is read before any byte is written, so in and out may be the same pixel. A colour of 200
// at alpha 128 gives 25600 + 128 = 25728, then (25728 + 100) >> 8 = 100.
void BlackBgra(const uint8_t* in, uint8_t* out) {
    const uint32_t alpha = in[3];
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(Mul255(in[c], alpha));
    out[3] = 255;
}

// Scales each channel's distance from its black level, not the byte itself: V and U are centred on
// 128, Y starts at 16. Y 235 at alpha 128 gives 128 × 219 + 128 = 28160, then (28160 + 110) / 256
// = 110, stored as 126.
void BlackVuyaPlain(const uint8_t* in, uint8_t* out) {
    const int32_t alpha = in[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t offset = c == 2 ? 16 : 128;
        // The difference can be negative, hence the signed type. Division truncates toward zero
        // where a right shift would round down, so replacing the divisions by shifts would change
        // results for values below the offset.
        int32_t e = alpha * (in[c] - offset) + 128;
        e = e + e / 256;
        out[c] = uint8_t(e / 256 + offset);
    }
    out[3] = 255;
}

// Alpha is the last byte in memory and therefore the top byte of each little-endian 32-bit lane.
const __m128i kAlphaMask = _mm_set1_epi32(int32_t(0xFF000000u));

// x × y / 255 rounded, on 16-bit lanes whose products stay below 65281.
__m128i Mul255Lanes(__m128i x, __m128i y) {
    // The largest byte product, 65025, becomes 65153 and then 65407, which still fits 16 unsigned
    // bits. The shifts must be logical, because an arithmetic shift would take values above 32767
    // for negative ones.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four 'bgra' pixels multiplied by their own alpha, alpha set to 255.
__m128i BlackBgraFour(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128();
    // Widens the bytes to 16-bit lanes, two pixels in each half, to make room for the products.
    __m128i low = _mm_unpacklo_epi8(pixels, zero);
    __m128i high = _mm_unpackhi_epi8(pixels, zero);
    // Selector 0xFF repeats word 3 of each group of four, which is that pixel's alpha, across all
    // its channels.
    const __m128i lowAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF);
    const __m128i highAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF);
    low = Mul255Lanes(low, lowAlpha);
    high = Mul255Lanes(high, highAlpha);
    // The alpha lanes were multiplied by themselves above; that does not matter, since the OR sets
    // all their bits to 255.
    return _mm_or_si128(_mm_packus_epi16(low, high), kAlphaMask);
}

// Float counterpart of BlackVuyaPlain for one pixel, left as four 32-bit integers for the caller
// to pack. Adding 127.5 before the division by 255 adds one half, so the truncation that follows
// rounds positive values to nearest: Y 235 at alpha 128 gives 28159.5 / 255 = 110.4, then 110 + 16
// = 126.
__m128i BlackVuyaVector(const uint8_t* pixel) {
    // _mm_set_ps takes the highest lane first, so the offsets are 128, 128, 16 and 0 for V, U, Y
    // and A.
    const __m128 offset = _mm_set_ps(0, 16, 128, 128);
    const __m128 value = PixelToLanes(pixel);
    const __m128 alpha = _mm_shuffle_ps(value, value, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(value, offset), alpha), _mm_set1_ps(127.5f)),
                                _mm_set1_ps(1.0f / 255.0f));
    const __m128i result = _mm_add_epi32(_mm_cvttps_epi32(t), _mm_cvttps_epi32(offset));
    // Drops the computed alpha lane and puts 255 in its place.
    return _mm_or_si128(_mm_and_si128(result, _mm_set_epi32(0, -1, -1, -1)), _mm_set_epi32(255, 0, 0, 0));
}

// Handles one row in three stages: single pixels until the output is aligned, then vector groups,
// then the leftover pixels singly. The caller needs no particular alignment or width.
void CompositeToBlackVector(int32_t width, const uint8_t* in, uint8_t* out, uint32_t format) {
    int32_t x = 0;
    if (format == kFormatBgra) {
        // If the output address is not a multiple of 4, no pixel ever reaches a 16-byte boundary,
        // and this loop then does the whole row.
        for (; x < width && (reinterpret_cast<uintptr_t>(out + 4 * x) & 15) != 0; ++x)
            BlackBgra(in + 4 * x, out + 4 * x);
        for (; x + 4 <= width; x += 4) {
            // Only the output was brought to a boundary, so the source needs an unaligned load
            // while the store can be the aligned one.
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * x), BlackBgraFour(pixels));
        }
        for (; x < width; ++x) BlackBgra(in + 4 * x, out + 4 * x);
        return;
    }
    // The 8-byte store below has no alignment requirement of its own, but this lead-in decides
    // which pixels take the plain path, and the two paths can round differently.
    for (; x < width && (reinterpret_cast<uintptr_t>(out + 4 * x) & 7) != 0; ++x)
        BlackVuyaPlain(in + 4 * x, out + 4 * x);
    for (; x + 2 <= width; x += 2) {
        // Both pixels are read before the store, so a row may be flattened in place.
        const __m128i first = BlackVuyaVector(in + 4 * x);
        const __m128i second = BlackVuyaVector(in + 4 * x + 4);
        const __m128i words = _mm_packs_epi32(first, second);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(words, words));
    }
    for (; x < width; ++x) BlackVuyaPlain(in + 4 * x, out + 4 * x);
}

// Blends by weights alpha × share, with k the share of p1 and mix that of p2, so a transparent
// pixel's colour does not bleed into the result. The branch order matters: two transparent pixels
// take the first branch, and the last branch, with both alphas at least 1, divides by a sum of at
// least 255.
void DissolvePixel(const uint8_t* p1, const uint8_t* p2, uint8_t* out, uint32_t mix) {
    const uint32_t k = 255 - mix;
    const uint32_t a1 = p1[3];
    const uint32_t a2 = p2[3];
    if (a2 == 0) {
        std::memcpy(out, p1, 3);
        out[3] = uint8_t(Mul255(a1, k));
    } else if (a1 == 0) {
        std::memcpy(out, p2, 3);
        out[3] = uint8_t(Mul255(a2, mix));
    } else if (a1 == a2) {
        // With equal alphas the alpha cancels out and the weights add up to 255. Colours 100 and
        // 200 at mix 64 give 19100 + 12800 + 128 = 32028, then (32028 + 125) >> 8 = 125.
        for (int c = 0; c < 3; ++c) {
            const uint32_t t = k * p1[c] + mix * p2[c] + 128;
            out[c] = uint8_t((t + (t >> 8)) >> 8);
        }
        out[3] = uint8_t(a1);
    } else {
        // Alphas 255 and 51 at mix 51 give u1 = 52020 and u2 = 2601. Colours 200 and 100 then
        // yield 10664100 / 54621 = 195, truncated, while alpha is rounded: 54621 / 255 = 214. The
        // largest numerator, 255 × 65025, fits 32 bits.
        const uint32_t u1 = a1 * k;
        const uint32_t u2 = a2 * mix;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t((p1[c] * u1 + p2[c] * u2) / (u1 + u2));
        const uint32_t t = u1 + u2 + 128;
        out[3] = uint8_t((t + (t >> 8)) >> 8);
    }
}

// The colour of `pixels` with the alpha bytes Mul255(alpha, factor).
__m128i KeepColourScaleAlpha(__m128i pixels, __m128i factor) {
    // The factor must come as 32-bit lanes. Its upper 16 bits are then zero, that half of each
    // product rounds to 0, and the shift back by 24 carries nothing but the new alpha.
    const __m128i alpha = Mul255Lanes(_mm_srli_epi32(pixels, 24), factor);
    return _mm_or_si128(_mm_andnot_si128(kAlphaMask, pixels), _mm_slli_epi32(alpha, 24));
}

// Alpha goes through the same sum as the colours: a × k + a × mix is a × 255, which divides back
// to exactly a. The sum of both products stays at or below 65025, so 16 bits suffice.
__m128i MixEqualAlpha(__m128i p1, __m128i p2, uint32_t mix) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(int16_t(255 - mix));
    const __m128i m = _mm_set1_epi16(int16_t(mix));
    auto half = [&](__m128i a, __m128i b) {
        const __m128i t =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, k), _mm_mullo_epi16(b, m)), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(p1, zero), _mm_unpacklo_epi8(p2, zero)),
                            half(_mm_unpackhi_epi8(p1, zero), _mm_unpackhi_epi8(p2, zero)));
}

// Same weights as the last branch of DissolvePixel, but colours are rounded to nearest under the
// default rounding mode instead of truncated: a quotient of 195.7 becomes 196 here and 195 there.
__m128i MixOnePixel(const uint8_t* p1, const uint8_t* p2, uint32_t mix) {
    const __m128 c1 = PixelToLanes(p1);
    const __m128 c2 = PixelToLanes(p2);
    const __m128 u1 = _mm_set1_ps(float(p1[3] * (255 - mix)));
    const __m128 u2 = _mm_set1_ps(float(p2[3] * mix));
    const __m128 sum = _mm_add_ps(u1, u2);
    // _mm_rcp_ps is an approximation, good to about 12 bits. If both alphas are 0 the sum is 0 and
    // the product is NaN; that converts to the lowest integer, which the caller's saturating packs
    // turn into 0, so such a pixel comes out with all bytes 0.
    const __m128 colour = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(c1, u1), _mm_mul_ps(c2, u2)), _mm_rcp_ps(sum));
    const __m128 alpha = _mm_mul_ps(sum, _mm_set1_ps(1.0f / 255.0f));
    const __m128 lanes = _mm_or_ps(_mm_and_ps(colour, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))),
                                   _mm_and_ps(alpha, _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0))));
    return _mm_cvtps_epi32(lanes);
}

__m128i MixMixedAlpha(const uint8_t* p1, const uint8_t* p2, uint32_t mix) {
    const __m128i first = _mm_packs_epi32(MixOnePixel(p1, p2, mix), MixOnePixel(p1 + 4, p2 + 4, mix));
    const __m128i second =
        _mm_packs_epi32(MixOnePixel(p1 + 8, p2 + 8, mix), MixOnePixel(p1 + 12, p2 + 12, mix));
    return _mm_packus_epi16(first, second);
}

// Relies on the checks in Dissolve: all three rows 16-byte aligned and the width a multiple of 4.
// There is no tail loop, so another width would read and write past the row's end.
void DissolveVectorRow(int32_t width, const uint8_t* in1, const uint8_t* in2, uint8_t* out, uint32_t mix) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t x = 0; x < width; x += 4) {
        const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(in1 + 4 * x));
        const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(in2 + 4 * x));
        const __m128i a1 = _mm_srli_epi32(p1, 24);
        const __m128i a2 = _mm_srli_epi32(p2, 24);
        __m128i result;
        // The mask is 0xFFFF only if all four pixels pass the test. The tests follow the order of
        // DissolvePixel, and one differing pixel sends the whole group to MixMixedAlpha.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a2, zero)) == 0xFFFF)
            result = KeepColourScaleAlpha(p1, _mm_set1_epi32(int32_t(255 - mix)));
        else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a1, zero)) == 0xFFFF)
            result = KeepColourScaleAlpha(p2, _mm_set1_epi32(int32_t(mix)));
        else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a1, a2)) == 0xFFFF)
            result = MixEqualAlpha(p1, p2, mix);
        else
            result = MixMixedAlpha(in1 + 4 * x, in2 + 4 * x, mix);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * x), result);
    }
}

bool Aligned16(const void* pointer) {
    return (reinterpret_cast<uintptr_t>(pointer) & 15) == 0;
}

} // namespace

// The library multiplies, divides by 2 to the power scaleFactor and saturates to a byte: 200 × 3 =
// 600 becomes 150 at factor 2 and 255 at factor 0. The alpha byte is treated like the other three.
int32_t MultiplyByConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                           uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                           int32_t scaleFactor) {
    return WithConstant(&ipp::MulC_8u_C4RSfs, width, height, source, sourceRowBytes, destination,
                        destinationRowBytes, constant, scaleFactor);
}

// The sum is scaled before it is saturated, so 200 + 100 gives 255 at factor 0 but 150 at factor
// 1.
int32_t AddConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                    uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                    int32_t scaleFactor) {
    return WithConstant(&ipp::AddC_8u_C4RSfs, width, height, source, sourceRowBytes, destination,
                        destinationRowBytes, constant, scaleFactor);
}

// The constant is taken from the source, not the reverse; a negative difference such as 10 - 30
// saturates to 0.
int32_t SubtractConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                         int32_t scaleFactor) {
    return WithConstant(&ipp::SubC_8u_C4RSfs, width, height, source, sourceRowBytes, destination,
                        destinationRowBytes, constant, scaleFactor);
}

// The library receives the full row bytes here, not the value rounded to a multiple of 4 that the
// loops of this code step by.
int32_t Add(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1, const uint8_t* source2,
            int32_t rowBytes2, uint8_t* destination, int32_t destinationRowBytes, int32_t scaleFactor) {
    NormaliseRows(source1, rowBytes1, height);
    NormaliseRows(source2, rowBytes2, height);
    NormaliseRows(destination, destinationRowBytes, height);
    return ipp::Add_8u_C4RSfs(source1, rowBytes1, source2, rowBytes2, destination, destinationRowBytes,
                              {width, height}, scaleFactor);
}

// Each picture gets one opacity for all its pixels, and type picks the compositing rule. A refusal
// reaches the caller as the returned status.
int32_t CompositeWithConstantAlpha(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1,
                                   uint8_t alpha1, const uint8_t* source2, int32_t rowBytes2, uint8_t alpha2,
                                   uint8_t* destination, int32_t destinationRowBytes, int32_t type) {
    NormaliseRows(source1, rowBytes1, height);
    NormaliseRows(source2, rowBytes2, height);
    NormaliseRows(destination, destinationRowBytes, height);
    return ipp::AlphaCompC_8u_C4R(source1, rowBytes1, alpha1, source2, rowBytes2, alpha2, destination,
                                  destinationRowBytes, {width, height}, type);
}

int32_t AlphaGain(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                  uint8_t* destination, int32_t destinationRowBytes, uint8_t gain) {
    EachPixel(width, height, source, sourceRowBytes, destination, destinationRowBytes,
              [gain](const uint8_t* in, uint8_t* out) {
                  // memmove allows the destination to be the source. It leaves byte 3 alone, so
                  // the next line still reads the original alpha.
                  std::memmove(out, in, 3);
                  out[3] = uint8_t(Mul255(in[3], gain));
              });
    return kOk;
}

int32_t CopyAndSetAlpha(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                        uint8_t* destination, int32_t destinationRowBytes, uint8_t alpha) {
    EachPixel(width, height, source, sourceRowBytes, destination, destinationRowBytes,
              [alpha](const uint8_t* in, uint8_t* out) {
                  std::memmove(out, in, 3);
                  out[3] = alpha;
              });
    return kOk;
}

int32_t CompositeToBlack(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes, uint32_t format) {
    // The status is kOk here too, so a caller cannot tell from it that nothing was written.
    if (format != kFormatBgra && format != kFormatVuya) return kOk;
    if (State().sse2) {
        NormaliseRows(source, sourceRowBytes, height);
        NormaliseRows(destination, destinationRowBytes, height);
        for (int32_t y = 0; y < height; ++y)
            CompositeToBlackVector(width, source + y * LoopRowBytes(sourceRowBytes),
                                   destination + y * LoopRowBytes(destinationRowBytes), format);
        return kOk;
    }
    // Both functions have the same signature, so the choice is made once for the picture rather
    // than for each pixel.
    EachPixel(width, height, source, sourceRowBytes, destination, destinationRowBytes,
              format == kFormatBgra ? &BlackBgra : &BlackVuyaPlain);
    return kOk;
}

int32_t Dissolve(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1,
                 const uint8_t* source2, int32_t rowBytes2, uint8_t* destination, int32_t destinationRowBytes,
                 uint8_t mix) {
    // These checks must precede NormaliseRows, which moves the pointers and would turn a null into
    // some other address.
    if (source1 == nullptr || source2 == nullptr || destination == nullptr) return kNullPointer;
    if (rowBytes1 == 0 || rowBytes2 == 0 || destinationRowBytes == 0) return kZeroRowBytes;
    NormaliseRows(source1, rowBytes1, height);
    NormaliseRows(source2, rowBytes2, height);
    NormaliseRows(destination, destinationRowBytes, height);
    // At either end the chosen picture is copied byte for byte. The blend would not do that: at
    // mix 0 a transparent pixel of source 1 over a visible one of source 2 would take source 2's
    // colour.
    if (mix == 0)
        return ipp::Copy_8u_C4R(source1, rowBytes1, destination, destinationRowBytes, {width, height});
    if (mix == 255)
        return ipp::Copy_8u_C4R(source2, rowBytes2, destination, destinationRowBytes, {width, height});
    // Tested after the rewrite, because that may have moved the pointers. Row bytes divisible by
    // 16 keep each later row aligned and are unchanged by LoopRowBytes. One failed condition sends
    // the whole picture down the plain path.
    const bool vector = State().sse2 && Aligned16(source1) && Aligned16(source2) && Aligned16(destination) &&
                        rowBytes1 % 16 == 0 && rowBytes2 % 16 == 0 && destinationRowBytes % 16 == 0 &&
                        width % 4 == 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in1 = source1 + y * LoopRowBytes(rowBytes1);
        const uint8_t* in2 = source2 + y * LoopRowBytes(rowBytes2);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        if (vector) {
            DissolveVectorRow(width, in1, in2, out, mix);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) DissolvePixel(in1 + 4 * x, in2 + 4 * x, out + 4 * x, mix);
    }
    return kOk;
}

int32_t PremultiplyAlpha(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes) {
    NormaliseRows(source, sourceRowBytes, height);
    NormaliseRows(destination, destinationRowBytes, height);
    // The in-place call takes a single step, the source's, so the destination's row bytes go
    // unused and both should be equal when the pictures coincide.
    if (source == destination) return ipp::AlphaPremul_8u_AC4IR(destination, sourceRowBytes, {width, height});
    return ipp::AlphaPremul_8u_AC4R(source, sourceRowBytes, destination, destinationRowBytes,
                                    {width, height});
}

// The multiplier is the given alpha, not the one stored in each pixel. As in PremultiplyAlpha, the
// normalised starts decide between the in-place and the two-picture call.
int32_t PremultiplyAlphaWithConstantAlpha(int32_t width, int32_t height, const uint8_t* source,
                                          int32_t sourceRowBytes, uint8_t* destination,
                                          int32_t destinationRowBytes, uint8_t alpha) {
    NormaliseRows(source, sourceRowBytes, height);
    NormaliseRows(destination, destinationRowBytes, height);
    if (source == destination)
        return ipp::AlphaPremulC_8u_C4IR(alpha, destination, sourceRowBytes, {width, height});
    return ipp::AlphaPremulC_8u_C4R(source, sourceRowBytes, alpha, destination, destinationRowBytes,
                                    {width, height});
}

int32_t Fill(uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t height,
             uint32_t colour) {
    NormaliseRows(destination, destinationRowBytes, height);
    // Shifting fixes the byte order whatever the host's: 0x80FF4020 is stored as 20 40 FF 80,
    // which in 'bgra' is blue 0x20, green 0x40, red 0xFF, alpha 0x80.
    const uint8_t bytes[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                              uint8_t(colour >> 24)};
    return ipp::Set_8u_C4R(bytes, destination, destinationRowBytes, {width, height});
}

// With scaleFactor 0, a sample of 2.7 becomes 3 with rounding 1 and 2 with any other value.
int32_t Convert32f32s(const float* source, int32_t* destination, int32_t count, int32_t rounding,
                      int32_t scaleFactor) {
    return ipp::Convert_32f32s_Sfs(source, destination, count, rounding == 1 ? ipp::kRndNear : ipp::kRndZero,
                                   scaleFactor);
}

// Values are divided by 2 to the power scaleFactor and then saturated: 40000 becomes 32767 at
// factor 0 and 20000 at factor 1.
int32_t Convert32f16s(const float* source, int16_t* destination, int32_t count, int32_t rounding,
                      int32_t scaleFactor) {
    return ipp::Convert_32f16s_Sfs(source, destination, count, rounding == 1 ? ipp::kRndNear : ipp::kRndZero,
                                   scaleFactor);
}

float MinMaxRectified(const float* source, int32_t count) {
    // Both start at 0 because the statuses below are ignored; a call that writes nothing then
    // contributes 0.
    float maximum = 0;
    float minimum = 0;
    (void)ipp::Max_32f(source, count, &maximum);
    (void)ipp::Min_32f(source, count, &minimum);
    // Comparing with the negated minimum also covers runs of one sign: samples from -5 to -3 give
    // a maximum of -3 and a result of 5, samples from 2 to 7 give 7.
    return maximum < -minimum ? -minimum : maximum;
}

void Fast16ByteBlockCopy(uint8_t* destination, const uint8_t* source, int32_t byteCount) {
    if (byteCount <= 0) return;
    // For 100 bytes this is 3 blocks, or 96 bytes.
    const int32_t blocks = byteCount / 32;
    for (int32_t i = 0; i < blocks; ++i) {
        const uint8_t* from = source + 32 * int64_t{i};
        // Asks for the data 32 blocks ahead. Near the end this points past the source, which is
        // harmless because a prefetch does not fault.
        _mm_prefetch(reinterpret_cast<const char*>(from + 1024), _MM_HINT_NTA);
        // The aligned load and the streaming stores below fault on an address that is not a
        // multiple of 16.
        const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(from + 16));
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + 32 * int64_t{i}), first);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + 32 * int64_t{i} + 16), second);
    }
    // Streaming stores are weakly ordered. The fence makes them visible before any later store,
    // such as a flag telling another thread that the copy is ready.
    _mm_sfence();
}

} // namespace nostrel
