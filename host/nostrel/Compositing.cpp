// Straight-alpha compositing: the over rule, the scaled rectangle with its SSE2 variant (copy-only
// paths for groups of four whose alphas are all 0 or all 255), and the whole-picture export.
#include "host/nostrel/Compositing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/nostrel/Lanes.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Setup.h"

namespace nostrel {
namespace {

uint32_t EffectiveAlpha(const uint8_t* source, bool useSourceAlpha, uint32_t globalAlpha) {
    if (!useSourceAlpha) return globalAlpha;
    return globalAlpha == 255 ? source[3] : Mul255(source[3], globalAlpha);
}

int32_t ColourOffset(int channel) {
    return channel == 2 ? 16 : 128;
}

// The over rule after the effective alpha a is known. The output alpha takes the rounded byte
// product, so the weights fs + fd can pass div by a little: each colour saturates at the ends of its
// range instead of wrapping round (white over white would otherwise turn black).
void Over(const uint8_t* source, uint8_t* destination, uint32_t a, uint32_t format) {
    if (a == 0) return;
    const uint32_t da = destination[3];
    if (a == 255 || da == 0) {
        std::memcpy(destination, source, 3);
        destination[3] = uint8_t(a);
        return;
    }
    if (format != kFormatBgra && format != kFormatVuya) return;
    const uint32_t outA = da + a - Mul255(a, da);
    if (format == kFormatBgra) {
        const uint32_t fs = a * 255;
        const uint32_t fd = (255 - a) * da;
        const uint32_t div = outA * 255;
        for (int c = 0; c < 3; ++c)
            destination[c] = uint8_t(std::min<uint32_t>((source[c] * fs + destination[c] * fd) / div, 255));
    } else {
        const int32_t fs = int32_t(a * 255);
        const int32_t fd = int32_t((255 - a) * da);
        const int32_t div = int32_t(outA * 255);
        for (int c = 0; c < 3; ++c) {
            const int32_t offset = ColourOffset(c);
            const int32_t value = ((source[c] - offset) * fs + (destination[c] - offset) * fd) / div + offset;
            destination[c] = uint8_t(std::clamp(value, 0, 255));
        }
    }
    destination[3] = uint8_t(outA);
}

// A position stepped in single precision as a sample index within first … last.
int32_t SampleIndex(float position, int32_t first, int32_t last) {
    if (!(position > float(first))) return first; // NaN too
    if (position >= float(last)) return last;
    return std::max(first, std::min(last, int32_t(position)));
}

// A mixed group of four pixels of the SSE2 variant at once, each channel of the four in the lanes of
// one vector: single precision with a true division; results saturate; the destination is kept where
// the effective alpha is 0. Both formats weigh the destination by (255 − a) × Da / 255 (1 − a / 255
// over an opaque group). The destination colour is not rounded to a byte after that product: rounded,
// a nearly transparent destination (Da = 1) would lose its colour entirely, far from the plain rule.
__m128i OverFour(__m128i source, __m128i destination, __m128i alphas, __m128i destinationAlphas,
                 uint32_t format, bool opaqueGroup) {
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128 alpha = _mm_cvtepi32_ps(alphas);
    const __m128 rest = _mm_sub_ps(_mm_set1_ps(255.0f), alpha);
    __m128i outA;
    __m128 weight;
    if (opaqueGroup) {
        outA = _mm_set1_epi32(255);
        weight = rest;
    } else {
        // outA = Da + a − Mul255(a, Da); the weight (255 − a) × (Da × (1 / 255)).
        const __m128i t = _mm_add_epi32(_mm_mullo_epi16(alphas, destinationAlphas), _mm_set1_epi32(128));
        const __m128i product = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        outA = _mm_sub_epi32(_mm_add_epi32(destinationAlphas, alphas), product);
        weight = _mm_mul_ps(rest, _mm_mul_ps(_mm_cvtepi32_ps(destinationAlphas), _mm_set1_ps(1.0f / 255.0f)));
    }
    const __m128 divisor = _mm_cvtepi32_ps(outA);
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t offset = format == kFormatBgra ? 0 : ColourOffset(c);
        const __m128 offsetLanes = _mm_set1_ps(float(offset));
        const __m128 s = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(source, 8 * c), byteMask));
        const __m128 d = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(destination, 8 * c), byteMask));
        const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(s, offsetLanes), alpha),
                                      _mm_mul_ps(_mm_sub_ps(d, offsetLanes), weight));
        channel[c] = _mm_add_epi32(_mm_cvttps_epi32(_mm_div_ps(sum, divisor)), _mm_set1_epi32(offset));
    }
    // Saturated to bytes, the four pixels' channels one after the other, then turned back into pixels:
    // [c0 × 4, c1 × 4, c2 × 4, A × 4] interleaved twice gives c0 c1 c2 A for each pixel.
    const __m128i planar =
        _mm_packus_epi16(_mm_packs_epi32(channel[0], channel[1]), _mm_packs_epi32(channel[2], outA));
    const __m128i half = _mm_unpacklo_epi8(planar, _mm_srli_si128(planar, 8));
    const __m128i result = _mm_unpacklo_epi8(half, _mm_srli_si128(half, 8));
    const __m128i keep = _mm_cmpeq_epi32(alphas, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keep, destination), _mm_andnot_si128(keep, result));
}

// One row of the SSE2 variant over output pixels that already hold the background.
void CompositeRowVector(const uint8_t* sourceRow, float x0, float stepX, int32_t firstColumn,
                        int32_t lastColumn, uint8_t* outputRow, int32_t c0, int32_t right, uint32_t format,
                        uint32_t g, bool useSourceAlpha) {
    float sx = x0;
    int32_t column = c0;
    auto plain = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i, ++column, sx += stepX) {
            const uint8_t* s = sourceRow + 4 * SampleIndex(sx, firstColumn, lastColumn);
            Over(s, outputRow + 4 * column, EffectiveAlpha(s, useSourceAlpha, g), format);
        }
    };
    while (column < right && (reinterpret_cast<uintptr_t>(outputRow + 4 * column) & 15) != 0) plain(1);
    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128 steps = _mm_setr_ps(0, 1, 2, 3);
    const __m128 firstLane = _mm_set1_ps(float(firstColumn));
    const __m128 lastLane = _mm_set1_ps(float(lastColumn));
    // Equal widths step by exactly 1 from a whole column: the four samples are consecutive.
    const bool unitSteps = stepX == 1.0f && x0 == std::trunc(x0);
    for (; column + 4 <= right; column += 4, sx += 4 * stepX) {
        __m128i pixels;
        const int32_t firstSample = unitSteps ? int32_t(sx) : 0;
        if (unitSteps && firstSample >= firstColumn && firstSample + 3 <= lastColumn) {
            pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sourceRow + 4 * firstSample));
        } else {
            // The four sample columns, clamped to the rectangle (a NaN position takes the first column).
            const __m128 positions = _mm_add_ps(_mm_set1_ps(sx), _mm_mul_ps(steps, _mm_set1_ps(stepX)));
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index),
                            _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(positions, firstLane), lastLane)));
            int32_t words[4];
            for (int k = 0; k < 4; ++k) std::memcpy(&words[k], sourceRow + 4 * index[k], 4);
            pixels = _mm_setr_epi32(words[0], words[1], words[2], words[3]);
        }
        // The four effective alphas, one a 32-bit lane.
        __m128i alphas = useSourceAlpha ? _mm_srli_epi32(pixels, 24) : _mm_set1_epi32(int32_t(g));
        if (useSourceAlpha && g != 255) {
            const __m128i t =
                _mm_add_epi32(_mm_mullo_epi16(alphas, _mm_set1_epi32(int32_t(g))), _mm_set1_epi32(128));
            alphas = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        }
        uint8_t* d = outputRow + 4 * column;
        const __m128i destination = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i destinationAlphas = _mm_srli_epi32(destination, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
        const bool allOpaque =
            g == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_set1_epi32(255))) == 0xFFFF;
        if (allOpaque || _mm_movemask_epi8(_mm_cmpeq_epi32(destinationAlphas, zero)) == 0xFFFF) {
            _mm_store_si128(reinterpret_cast<__m128i*>(d),
                            _mm_or_si128(_mm_andnot_si128(alphaMask, pixels), _mm_slli_epi32(alphas, 24)));
            continue;
        }
        const bool destinationOpaque =
            _mm_movemask_epi8(_mm_cmpeq_epi32(destinationAlphas, _mm_set1_epi32(255))) == 0xFFFF;
        _mm_store_si128(reinterpret_cast<__m128i*>(d),
                        OverFour(pixels, destination, alphas, destinationAlphas, format, destinationOpaque));
    }
    plain(right - column);
}

} // namespace

void CompositePixelOver(const uint8_t* source, uint8_t* destination, bool useSourceAlpha,
                        uint32_t globalAlpha, uint32_t format) {
    Over(source, destination, EffectiveAlpha(source, useSourceAlpha, globalAlpha), format);
}

void CompositeScaledRect(const uint8_t* source, int32_t, int32_t, int32_t sourceRowBytes, int32_t sourceRectX,
                         int32_t sourceRectY, int32_t sourceRectWidth, int32_t sourceRectHeight,
                         int32_t destRectX, int32_t destRectY, int32_t destRectWidth, int32_t destRectHeight,
                         const uint8_t* background, int32_t, int32_t, int32_t backgroundRowBytes,
                         uint8_t* output, int32_t outputWidth, int32_t outputHeight, int32_t outputRowBytes,
                         uint32_t format, uint32_t globalAlpha, bool useSourceAlpha) {
    const bool inPlace = background == output;
    const int64_t inStep = LoopRowBytes(backgroundRowBytes);
    const int64_t outStep = LoopRowBytes(outputRowBytes);
    auto copyPixels = [&](int32_t row, int32_t from, int32_t to) {
        if (inPlace || to <= from) return;
        std::memmove(output + row * outStep + 4 * from, background + row * inStep + 4 * from,
                     size_t(to - from) * 4);
    };
    auto copyRows = [&](int32_t from, int32_t to) {
        for (int32_t row = std::max(from, 0); row < to; ++row) copyPixels(row, 0, outputWidth);
    };
    const int64_t bottom64 = int64_t{destRectY} + destRectHeight;
    const int64_t right64 = int64_t{destRectX} + destRectWidth;
    if (bottom64 <= 0 || destRectY >= outputHeight || destRectX >= outputWidth || right64 <= 0 ||
        sourceRectWidth < 1 || sourceRectHeight < 1) {
        copyRows(0, outputHeight);
        return;
    }
    const int32_t bottom = int32_t(std::min<int64_t>(bottom64, outputHeight));
    const int32_t right = int32_t(std::min<int64_t>(right64, outputWidth));
    const int32_t r0 = std::max(destRectY, 0);
    const int32_t c0 = std::max(destRectX, 0);
    copyRows(0, r0);
    const float stepX = float(sourceRectWidth) / float(destRectWidth);
    const float stepY = float(sourceRectHeight) / float(destRectHeight);
    const int32_t lastColumn = sourceRectX + sourceRectWidth - 1;
    const int32_t lastRow = sourceRectY + sourceRectHeight - 1;
    const float x0 = destRectX <= 0
                         ? float(std::max(sourceRectX, SampleIndex(-float(destRectX) * stepX, 0, lastColumn)))
                         : float(sourceRectX);
    float y = destRectY <= 0
                  ? float(std::max(sourceRectY, SampleIndex(-float(destRectY) * stepY, 0, lastRow)))
                  : float(sourceRectY);
    const bool vector = State().sse2;
    for (int32_t row = r0; row < bottom; ++row) {
        const uint8_t* sourceRow =
            source + int64_t{SampleIndex(y, sourceRectY, lastRow)} * LoopRowBytes(sourceRowBytes);
        uint8_t* outputRow = output + row * outStep;
        copyPixels(row, 0, c0);
        copyPixels(row, c0, right); // the background under the rectangle, composited onto below
        if (vector) {
            CompositeRowVector(sourceRow, x0, stepX, sourceRectX, lastColumn, outputRow, c0, right, format,
                               globalAlpha, useSourceAlpha);
        } else {
            float sx = x0;
            for (int32_t column = c0; column < right; ++column, sx += stepX)
                CompositePixelOver(sourceRow + 4 * SampleIndex(sx, sourceRectX, lastColumn),
                                   outputRow + 4 * column, useSourceAlpha, globalAlpha, format);
        }
        copyPixels(row, right, outputWidth);
        y += stepY;
    }
    copyRows(bottom, outputHeight);
}

int32_t Composite(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                  uint8_t* destination, int32_t destinationRowBytes, int32_t reserved, uint32_t format,
                  uint8_t alpha, uint8_t useSourceAlpha) {
    if (reserved != 0) return kReservedNotZero;
    if (alpha == 0) return kOk;
    NormaliseRows(source, sourceRowBytes, height);
    NormaliseRows(destination, destinationRowBytes, height);
    if (State().sse2) {
        CompositeScaledRect(source, width, height, sourceRowBytes, 0, 0, width, height, 0, 0, width, height,
                            destination, width, height, destinationRowBytes, destination, width, height,
                            destinationRowBytes, format, alpha, useSourceAlpha != 0);
        return kOk;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + y * LoopRowBytes(sourceRowBytes);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        for (int32_t x = 0; x < width; ++x)
            CompositePixelOver(in + 4 * x, out + 4 * x, useSourceAlpha != 0, alpha, format);
    }
    return kOk;
}

} // namespace nostrel
