// Copy with scaling and conversion: same-format copies, flips and resizes through the performance
// library, the own row resampler (linear enlarging, seven-tap reduction) and colour matrices, and the
// outside scaler for every other case.
#include "host/nostrel/CopyScale.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "host/nostrel/Lanes.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Setup.h"
#include "outside/ipp/Ipp.h"
#include "outside/tembrel/Tembrel.h"

namespace nostrel {
namespace {

bool Accepted(uint32_t format) {
    return format == kFormatBgra || format == kFormatYuy2 || format == kFormatVuya || format == kFormatArgb;
}

int32_t PixelBytes(uint32_t format) {
    return format == kFormatYuy2 ? 2 : 4;
}

uint8_t SaturateTruncated(long double value) {
    return uint8_t(std::clamp<long double>(std::trunc(value), 0.0L, 255.0L));
}

// One row, enlarged by linear interpolation: the last output pixel repeats the source pixel at the
// final position. The right neighbour of the row's last pixel is that pixel itself (a ratio above
// two would otherwise read past the row).
void EnlargeRowPlain(const uint8_t* in, int32_t sourceWidth, uint8_t* out, int32_t destinationWidth) {
    const long double step = (long double)sourceWidth / destinationWidth;
    long double x = 0;
    for (int32_t j = 0; j < destinationWidth - 1; ++j, x += step) {
        const int32_t i = std::min(int32_t(std::floor(x)), sourceWidth - 1);
        const long double f = x - i;
        const uint8_t* left = in + 4 * i;
        const uint8_t* right = in + 4 * std::min(i + 1, sourceWidth - 1);
        for (int c = 0; c < 4; ++c) out[4 * j + c] = uint8_t(std::trunc((1 - f) * left[c] + f * right[c]));
    }
    const int32_t last = std::min(int32_t(std::floor(x)), sourceWidth - 1);
    std::copy_n(in + 4 * last, 4, out + 4 * (destinationWidth - 1));
}

void EnlargeRowVector(const uint8_t* in, int32_t sourceWidth, uint8_t* out, int32_t destinationWidth) {
    const float step = float(sourceWidth) / float(destinationWidth);
    float x = 0;
    for (int32_t j = 0; j < destinationWidth - 1; ++j, x += step) {
        const int32_t i = std::min(int32_t(x), sourceWidth - 1);
        const __m128 f = _mm_set1_ps(x - float(i));
        const __m128 left = PixelToLanes(in + 4 * i);
        const __m128 right = PixelToLanes(in + 4 * std::min(i + 1, sourceWidth - 1));
        StoreLanesTruncated(
            _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), f), left), _mm_mul_ps(f, right)),
            out + 4 * j);
    }
    const int32_t last = std::min(int32_t(x), sourceWidth - 1);
    std::copy_n(in + 4 * last, 4, out + 4 * (destinationWidth - 1));
}

// One output pixel of the seven-tap reduction at source position i + f, with the edge rules: samples
// before the row count 0 and their taps add to the numerator only; a tap that starts on the row's
// last sample takes it alone; taps that start beyond the row are left out.
void ReducePixelPlain(const uint8_t* in, int32_t sourceWidth, int32_t i, long double f, uint8_t* out) {
    const LibraryState& state = State();
    const bool middle = i >= 3 && i < sourceWidth - 4;
    long double sums[4] = {};
    long double weightSum = 0;
    for (int k = -3; k <= 3; ++k) {
        const int32_t first = i + k;
        const long double weight = state.weights[k + 3];
        if (first > sourceWidth - 1) continue;
        for (int c = 0; c < 4; ++c) {
            long double tap;
            if (first < 0)
                tap = first == -1 ? f * in[c] : 0;
            else if (first == sourceWidth - 1)
                tap = in[4 * first + c];
            else
                tap = (1 - f) * in[4 * first + c] + f * in[4 * (first + 1) + c];
            sums[c] += weight * tap;
        }
        if (first >= 0) weightSum += weight;
    }
    for (int c = 0; c < 4; ++c)
        out[c] = SaturateTruncated(middle ? sums[c] * state.reciprocalWeightSum : sums[c] / weightSum);
}

void ReducePixelVector(const uint8_t* in, int32_t i, float f, uint8_t* out) {
    const LibraryState& state = State();
    const __m128 fraction = _mm_set1_ps(f);
    const __m128 rest = _mm_set1_ps(1.0f - f);
    __m128 sum = _mm_setzero_ps();
    __m128 next = PixelToLanes(in + 4 * (i - 3));
    for (int k = -3; k <= 3; ++k) {
        const __m128 current = next;
        next = PixelToLanes(in + 4 * (i + k + 1));
        const __m128 tap = _mm_add_ps(_mm_mul_ps(rest, current), _mm_mul_ps(fraction, next));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(state.weightLanes[k + 3]), tap));
    }
    StoreLanesTruncated(_mm_mul_ps(sum, _mm_set1_ps(state.reciprocalWeightSum)), out);
}

void ReduceRow(const uint8_t* in, int32_t sourceWidth, uint8_t* out, int32_t destinationWidth, bool vector) {
    if (vector) {
        const float step = float(sourceWidth) / float(destinationWidth);
        float x = 0;
        for (int32_t j = 0; j < destinationWidth; ++j, x += step) {
            const int32_t i = int32_t(x);
            if (i >= 3 && i < sourceWidth - 4)
                ReducePixelVector(in, i, x - float(i), out + 4 * j);
            else
                ReducePixelPlain(in, sourceWidth, std::min(i, sourceWidth - 1), x - float(i), out + 4 * j);
        }
        return;
    }
    const long double step = (long double)sourceWidth / destinationWidth;
    long double x = 0;
    for (int32_t j = 0; j < destinationWidth; ++j, x += step) {
        const int32_t i = int32_t(std::floor(x));
        ReducePixelPlain(in, sourceWidth, std::min(i, sourceWidth - 1), x - i, out + 4 * j);
    }
}

void ResampleRows(const uint8_t* source, int32_t sourceRowBytes, int32_t sourceWidth, uint8_t* destination,
                  int32_t destinationRowBytes, int32_t destinationWidth, int32_t height) {
    if (sourceWidth < 1 || destinationWidth < 1) return;
    const bool vector = State().sse2;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + y * LoopRowBytes(sourceRowBytes);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        if (sourceWidth < destinationWidth)
            (vector ? EnlargeRowVector : EnlargeRowPlain)(in, sourceWidth, out, destinationWidth);
        else
            ReduceRow(in, sourceWidth, out, destinationWidth, vector);
    }
}

// A colour matrix over the four bytes t0..t3 (memory order) after the offsets o:
// out[i] = e[i] t2 + f[i] t1 + g[i] t0 + h[i] for i < 3, out[3] = (e[3] + f[3] + g[3]) t3 + h[3].
struct ColourMatrix {
    float o[4];
    float e[4];
    float f[4];
    float g[4];
    float h[4];
};

constexpr ColourMatrix kVuyaToBgra = {{-128, -128, -16, 0},
                                      {1.164f, 1.164f, 1.164f, 1},
                                      {2.017f, -0.392f, 0, 0},
                                      {0, -0.813f, 1.596f, 0},
                                      {0.5f, 0.5f, 0.5f, 0.5f}};
constexpr ColourMatrix kBgraToVuya = {{0, 0, 0, 0},
                                      {0.439f, -0.148f, 0.257f, 1},
                                      {-0.368f, -0.291f, 0.504f, 0},
                                      {-0.071f, 0.439f, 0.098f, 0},
                                      {128.5f, 128.5f, 16.5f, 0.5f}};

// The plain variant rounds each value to nearest (ties to even) before saturating.
void ConvertPixelPlain(const ColourMatrix& m, const uint8_t* in, uint8_t* out) {
    const float t0 = in[0] + m.o[0], t1 = in[1] + m.o[1], t2 = in[2] + m.o[2], t3 = in[3] + m.o[3];
    float value[4];
    for (int i = 0; i < 3; ++i) value[i] = m.e[i] * t2 + m.f[i] * t1 + m.g[i] * t0 + m.h[i];
    value[3] = (m.e[3] + m.f[3] + m.g[3]) * t3 + m.h[3];
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::clamp(std::nearbyint(value[i]), 0.0f, 255.0f));
}

// The SSE2 variant truncates (the + 0.5 of h makes it round half up).
void ConvertPixelVector(const ColourMatrix& m, const uint8_t* in, uint8_t* out) {
    const __m128 t = _mm_add_ps(PixelToLanes(in), _mm_loadu_ps(m.o));
    const __m128 t0 = _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 t1 = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 t2 = _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 2, 2, 2)); // lane 3 takes t3
    const __m128 noAlpha = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const float alphaFactor = m.e[3] + m.f[3] + m.g[3];
    const __m128 e = _mm_set_ps(alphaFactor, m.e[2], m.e[1], m.e[0]);
    const __m128 f = _mm_and_ps(_mm_loadu_ps(m.f), noAlpha);
    const __m128 g = _mm_and_ps(_mm_loadu_ps(m.g), noAlpha);
    __m128 value = _mm_add_ps(_mm_mul_ps(e, t2), _mm_mul_ps(f, t1));
    value = _mm_add_ps(_mm_add_ps(value, _mm_mul_ps(g, t0)), _mm_loadu_ps(m.h));
    StoreLanesTruncated(value, out);
}

void ConvertColours(const ColourMatrix& matrix, const uint8_t* source, int32_t sourceRowBytes,
                    uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t height) {
    const auto convert = State().sse2 ? ConvertPixelVector : ConvertPixelPlain;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + y * LoopRowBytes(sourceRowBytes);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        for (int32_t x = 0; x < width; ++x) convert(matrix, in + 4 * x, out + 4 * x);
    }
}

} // namespace

int32_t CopyScaleConvert(const uint8_t* source, int32_t sourceRowBytes, uint32_t sourceFormat,
                         int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                         uint8_t* destination, int32_t destinationRowBytes, uint32_t destinationFormat,
                         int32_t destinationLeft, int32_t destinationTop, int32_t destinationRight,
                         int32_t destinationBottom, int32_t smooth) {
    if (source == nullptr || destination == nullptr) return kNullPointer;
    if (sourceRowBytes == 0 || destinationRowBytes == 0) return kZeroRowBytes;
    if (!Accepted(sourceFormat) || !Accepted(destinationFormat)) return kUnsupportedFormat;
    const int32_t sourceWidth = sourceRight - sourceLeft;
    const int32_t sourceHeight = sourceBottom - sourceTop;
    const int32_t destinationWidth = destinationRight - destinationLeft;
    const int32_t destinationHeight = destinationBottom - destinationTop;
    const bool same4 = sourceFormat == destinationFormat && sourceFormat != kFormatYuy2;
    const bool sameSign = (sourceRowBytes >= 0) == (destinationRowBytes >= 0);
    const bool sameSize = sourceWidth == destinationWidth && sourceHeight == destinationHeight;
    auto firstPixel = [](auto* pixels, int32_t rowBytes, int32_t left, int32_t top, uint32_t format) {
        return pixels + int64_t{top} * rowBytes + int64_t{left} * PixelBytes(format);
    };
    const uint8_t* from = firstPixel(source, sourceRowBytes, sourceLeft, sourceTop, sourceFormat);
    uint8_t* to =
        firstPixel(destination, destinationRowBytes, destinationLeft, destinationTop, destinationFormat);
    if (same4 && (sameSize || sameSign)) {
        // Each rectangle is normalised as a picture of its own rows. (Normalising the whole picture with
        // the rectangle's height and then stepping down to its top would address rows past a bottom-up
        // picture whenever the top is not 0; for top 0 both are the same.)
        int32_t fromRows = sourceRowBytes;
        int32_t toRows = destinationRowBytes;
        NormaliseRows(from, fromRows, sourceHeight);
        NormaliseRows(to, toRows, destinationHeight);
        if (sameSize && sameSign)
            return ipp::Copy_8u_C4R(from, fromRows, to, toRows, {sourceWidth, sourceHeight});
        if (sameSize) {
            (void)ipp::MirrorRows_8u_C4R(from, fromRows, to, toRows, {sourceWidth, sourceHeight});
            return kOk;
        }
        if (sameSign) {
            if (sourceHeight == destinationHeight) {
                ResampleRows(from, fromRows, sourceWidth, to, toRows, destinationWidth, sourceHeight);
                return kOk;
            }
            return ipp::Resize_8u_C4R(
                from, {sourceWidth, sourceHeight}, fromRows, {0, 0, sourceWidth, sourceHeight}, to, toRows,
                {destinationWidth, destinationHeight}, double(destinationWidth) / sourceWidth,
                double(destinationHeight) / sourceHeight,
                smooth == 0 ? ipp::kInterNearest : ipp::kInterLinear);
        }
    }
    if (!same4 && sameSize) {
        if (sourceFormat == kFormatBgra && destinationFormat == kFormatVuya) {
            ConvertColours(kBgraToVuya, from, sourceRowBytes, to, destinationRowBytes, sourceWidth,
                           sourceHeight);
            return kOk;
        }
        if (sourceFormat == kFormatVuya && destinationFormat == kFormatBgra) {
            ConvertColours(kVuyaToBgra, from, sourceRowBytes, to, destinationRowBytes, sourceWidth,
                           sourceHeight);
            return kOk;
        }
    }
    (void)Tembrel(0, OutsideCode(sourceFormat), from, sourceRowBytes, sourceWidth, sourceHeight,
                  OutsideCode(destinationFormat), to, destinationRowBytes, destinationWidth,
                  destinationHeight, 0, 1);
    return kOk;
}

} // namespace nostrel
