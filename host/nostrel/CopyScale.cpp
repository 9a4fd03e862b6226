// Copy with scaling and conversion: same-format copies, flips and resizes through the performance
// library, the own row resampler (linear enlarging, seven-tap reduction) and colour matrices, and the
// outside scaler for every other case.
#include "host/nostrel/CopyScale.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

uint8_t SaturateTruncated(double value) {
    return uint8_t(std::clamp(std::trunc(value), 0.0, 255.0));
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
// last sample takes it alone; taps that start beyond the row are left out. In double precision.
void ReducePixelEdge(const uint8_t* in, int32_t sourceWidth, int32_t i, double f, uint8_t* out) {
    const LibraryState& state = State();
    double sums[4] = {};
    double weightSum = 0;
    for (int k = -3; k <= 3; ++k) {
        const int32_t first = i + k;
        const double weight = state.weights[k + 3];
        if (first > sourceWidth - 1 || first < -1) continue;
        if (first == -1) {
            for (int c = 0; c < 4; ++c) sums[c] += weight * (f * in[c]);
        } else if (first == sourceWidth - 1) {
            for (int c = 0; c < 4; ++c) sums[c] += weight * double(in[4 * first + c]);
        } else {
            const uint8_t* at = in + 4 * first;
            for (int c = 0; c < 4; ++c) sums[c] += weight * ((1 - f) * at[c] + f * at[4 + c]);
        }
        if (first >= 0) weightSum += weight;
    }
    for (int c = 0; c < 4; ++c) out[c] = SaturateTruncated(sums[c] / weightSum);
}

bool MiddleOfRow(int32_t i, int32_t sourceWidth) {
    return i >= 3 && i < sourceWidth - 4;
}

// The middle of the row, plain: all seven taps, the stored reciprocal of the weights' sum.
void ReducePixelPlain(const uint8_t* in, int32_t i, double f, uint8_t* out) {
    const LibraryState& state = State();
    const double rest = 1 - f;
    double sums[4] = {};
    const uint8_t* a = in + 4 * (i - 3);
    if (f == 0) {
        // Each tap is its sample exactly ((1 − 0) s + 0 s' = s): the same sums without the interpolation.
        for (int k = 0; k < 7; ++k, a += 4) {
            const double weight = state.weights[k];
            for (int c = 0; c < 4; ++c) sums[c] += weight * a[c];
        }
    } else {
        for (int k = 0; k < 7; ++k, a += 4) {
            const double weight = state.weights[k];
            for (int c = 0; c < 4; ++c) sums[c] += weight * (rest * a[c] + f * a[4 + c]);
        }
    }
    for (int c = 0; c < 4; ++c) out[c] = SaturateTruncated(sums[c] * double(state.reciprocalWeightSum));
}

// The middle of the row, SSE2, from the row's pixels as float lanes (four a pixel): taps (1 − f) × s(k)
// + f × s(k + 1) in single precision, or the single pixels themselves where f is 0. The weights are
// held in registers.
class VectorReduction {
public:
    VectorReduction() {
        const LibraryState& state = State();
        for (int k = 0; k < 7; ++k) weights_[k] = _mm_load_ps(state.weightLanes[k]);
        reciprocal_ = _mm_set1_ps(state.reciprocalWeightSum);
    }

    __m128 Sum(const float* lanes, int32_t i, float f) const {
        const float* at = lanes + 4 * (i - 3);
        __m128 sum = _mm_setzero_ps();
        if (f == 0) return SingleTaps(at);
        const __m128 fraction = _mm_set1_ps(f);
        const __m128 rest = _mm_set1_ps(1.0f - f);
        __m128 next = _mm_load_ps(at);
        for (int k = 0; k < 7; ++k) {
            const __m128 current = next;
            next = _mm_load_ps(at + 4 * (k + 1));
            const __m128 tap = _mm_add_ps(_mm_mul_ps(rest, current), _mm_mul_ps(fraction, next));
            sum = _mm_add_ps(sum, _mm_mul_ps(weights_[k], tap));
        }
        return sum;
    }

    // Where f is 0 each tap is one sample. The weights are symmetric (w(−k) = w(k), w(0) = 1), so
    // each pair of samples at the same distance is added first and weighed once.
    __m128 SingleTaps(const float* at) const {
        __m128 sum = _mm_load_ps(at + 12);
        for (int k = 2; k >= 0; --k)
            sum = _mm_add_ps(sum, _mm_mul_ps(weights_[k], _mm_add_ps(_mm_load_ps(at + 4 * k),
                                                                     _mm_load_ps(at + 4 * (6 - k)))));
        return sum;
    }

    // The sums of four pixels whose fractions are all 0, side by side (each as SingleTaps makes it).
    void SumsOfFour(const float* lanes, const int32_t* index, __m128 sums[4]) const {
        const float* at[4];
        for (int n = 0; n < 4; ++n) {
            at[n] = lanes + 4 * (index[n] - 3);
            sums[n] = _mm_load_ps(at[n] + 12);
        }
        for (int k = 2; k >= 0; --k)
            for (int n = 0; n < 4; ++n)
                sums[n] = _mm_add_ps(sums[n],
                                     _mm_mul_ps(weights_[k], _mm_add_ps(_mm_load_ps(at[n] + 4 * k),
                                                                        _mm_load_ps(at[n] + 4 * (6 - k)))));
    }

    void Store(__m128 sum, uint8_t* out) const { StoreLanesTruncated(_mm_mul_ps(sum, reciprocal_), out); }
    // Four pixels side by side, as Store does each: truncated and saturated.
    void StoreFour(const __m128 sums[4], uint8_t* out) const {
        __m128i words[4];
        for (int n = 0; n < 4; ++n) words[n] = _mm_cvttps_epi32(_mm_mul_ps(sums[n], reciprocal_));
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    }

private:
    __m128 weights_[7];
    __m128 reciprocal_;
};

// A row's pixels as float lanes, four pixels a step.
void RowToLanes(const uint8_t* in, int32_t width, float* lanes) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
        const __m128i low = _mm_unpacklo_epi8(pixels, zero), high = _mm_unpackhi_epi8(pixels, zero);
        _mm_store_ps(lanes + 4 * x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_store_ps(lanes + 4 * x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_store_ps(lanes + 4 * x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_store_ps(lanes + 4 * x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
    for (; x < width; ++x) _mm_store_ps(lanes + 4 * x, PixelToLanes(in + 4 * x));
}

// Where each output pixel of a reduced row samples: i = ⌊x⌋ and f = x − i, x stepped by source width /
// destination width from 0; the same for every row. The plain variant steps in extended precision,
// the SSE2 variant in single precision.
struct ReductionTaps {
    std::vector<int32_t> index;
    std::vector<double> plainFraction;
    std::vector<float> vectorFraction;
    // SSE2: each edge pixel (in column order) as the samples it weighs, by the edge rules: up to nine
    // consecutive samples from `first`, each with its coefficient, and the reciprocal of the sum of
    // the weights of the taps that count.
    struct Edge {
        int32_t first = 0;
        int32_t count = 0;
        alignas(16) float coefficients[9][4] = {};
        float reciprocal = 0;
    };
    std::vector<Edge> edges;
    // The middle columns (every tap inside the row), and whether every one of them has f = 0.
    int32_t middleBegin = 0, middleEnd = 0;
    bool wholeSteps = false;
};

// The samples and coefficients of an edge pixel at i + f: samples before the row count 0 and their
// taps add to the numerator only (f × s(0) for the tap that starts just before it); a tap that starts
// on the row's last sample takes it alone; taps that start beyond the row are left out.
ReductionTaps::Edge EdgeOf(int32_t sourceWidth, int32_t i, double f) {
    const LibraryState& state = State();
    double coefficient[9] = {}; // samples i − 3 … i + 5 clamped below at 0
    const int32_t first = std::max(i - 3, 0);
    double weightSum = 0;
    auto add = [&](int32_t sample, double c) { coefficient[sample - first] += c; };
    for (int k = -3; k <= 3; ++k) {
        const int32_t at = i + k;
        const double weight = state.weights[k + 3];
        if (at > sourceWidth - 1 || at < -1) continue;
        if (at == -1) {
            add(0, weight * f);
        } else if (at == sourceWidth - 1) {
            add(at, weight);
        } else {
            add(at, weight * (1 - f));
            add(at + 1, weight * f);
        }
        if (at >= 0) weightSum += weight;
    }
    ReductionTaps::Edge edge;
    edge.first = first;
    edge.count = std::min(i + 5, sourceWidth) - first;
    for (int32_t m = 0; m < edge.count; ++m)
        for (float& lane : edge.coefficients[m]) lane = float(coefficient[m]);
    edge.reciprocal = float(1 / weightSum);
    return edge;
}

ReductionTaps TapsOf(int32_t sourceWidth, int32_t destinationWidth, bool vector) {
    ReductionTaps taps;
    taps.index.resize(size_t(destinationWidth));
    if (vector) {
        taps.vectorFraction.resize(size_t(destinationWidth));
        const float step = float(sourceWidth) / float(destinationWidth);
        float x = 0;
        taps.middleBegin = destinationWidth;
        taps.wholeSteps = true;
        for (int32_t j = 0; j < destinationWidth; ++j, x += step) {
            const int32_t i = int32_t(x);
            const float f = x - float(i);
            taps.index[size_t(j)] = i;
            taps.vectorFraction[size_t(j)] = f;
            if (!MiddleOfRow(i, sourceWidth)) {
                taps.edges.push_back(EdgeOf(sourceWidth, std::min(i, sourceWidth - 1), f));
                continue;
            }
            // The positions grow: the middle columns are one run.
            taps.middleBegin = std::min(taps.middleBegin, j);
            taps.middleEnd = j + 1;
            taps.wholeSteps = taps.wholeSteps && f == 0;
        }
        if (taps.middleEnd == 0) taps.middleBegin = 0;
        return taps;
    }
    taps.plainFraction.resize(size_t(destinationWidth));
    const long double step = (long double)sourceWidth / destinationWidth;
    long double x = 0;
    for (int32_t j = 0; j < destinationWidth; ++j, x += step) {
        const int32_t i = int32_t(std::floor(x));
        taps.index[size_t(j)] = i;
        taps.plainFraction[size_t(j)] = double(x - i);
    }
    return taps;
}

// One reduced row, plain.
void ReduceRowPlain(const uint8_t* in, int32_t sourceWidth, uint8_t* out, int32_t destinationWidth,
                    const ReductionTaps& taps) {
    for (int32_t j = 0; j < destinationWidth; ++j) {
        const int32_t i = taps.index[size_t(j)];
        const double f = taps.plainFraction[size_t(j)];
        if (MiddleOfRow(i, sourceWidth))
            ReducePixelPlain(in, i, f, out + 4 * j);
        else
            ReducePixelEdge(in, sourceWidth, std::min(i, sourceWidth - 1), f, out + 4 * j);
    }
}

// One reduced row, SSE2; `lanes` holds room for the source row as float lanes. The middle columns
// [middleBegin, middleEnd) go four at a time, so that their sums (each in its own order) run side by
// side; the edge pixels before and after them take the edge rules.
void ReduceRowVector(const uint8_t* in, int32_t sourceWidth, uint8_t* out, int32_t destinationWidth,
                     const ReductionTaps& taps, const VectorReduction& reduction, float* lanes) {
    RowToLanes(in, sourceWidth, lanes);
    const int32_t* index = taps.index.data();
    const float* fraction = taps.vectorFraction.data();
    const ReductionTaps::Edge* edge = taps.edges.data();
    auto edgePixel = [&](int32_t j) {
        // The edge rules in single precision, four channels at a time.
        __m128 sum = _mm_setzero_ps();
        for (int32_t m = 0; m < edge->count; ++m)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(edge->coefficients[m]),
                                             _mm_load_ps(lanes + 4 * (edge->first + m))));
        StoreLanesTruncated(_mm_mul_ps(sum, _mm_set1_ps(edge->reciprocal)), out + 4 * j);
        ++edge;
    };
    int32_t j = 0;
    for (; j < taps.middleBegin; ++j) edgePixel(j);
    for (; j + 4 <= taps.middleEnd; j += 4) {
        __m128 sums[4];
        if (taps.wholeSteps)
            reduction.SumsOfFour(lanes, index + j, sums);
        else
            for (int n = 0; n < 4; ++n) sums[n] = reduction.Sum(lanes, index[j + n], fraction[j + n]);
        reduction.StoreFour(sums, out + 4 * j);
    }
    for (; j < taps.middleEnd; ++j) reduction.Store(reduction.Sum(lanes, index[j], fraction[j]), out + 4 * j);
    for (; j < destinationWidth; ++j) edgePixel(j);
}

void ResampleRows(const uint8_t* source, int32_t sourceRowBytes, int32_t sourceWidth, uint8_t* destination,
                  int32_t destinationRowBytes, int32_t destinationWidth, int32_t height) {
    if (sourceWidth < 1 || destinationWidth < 1) return;
    const bool vector = State().sse2;
    const bool enlarging = sourceWidth < destinationWidth;
    const ReductionTaps taps = enlarging ? ReductionTaps{} : TapsOf(sourceWidth, destinationWidth, vector);
    // Four floats a source pixel, 16-byte aligned.
    struct alignas(16) PixelLanes {
        float lane[4];
    };
    std::vector<PixelLanes> lanes(vector && !enlarging ? size_t(sourceWidth) : 0);
    const VectorReduction reduction;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + y * LoopRowBytes(sourceRowBytes);
        uint8_t* out = destination + y * LoopRowBytes(destinationRowBytes);
        if (enlarging)
            (vector ? EnlargeRowVector : EnlargeRowPlain)(in, sourceWidth, out, destinationWidth);
        else if (vector)
            ReduceRowVector(in, sourceWidth, out, destinationWidth, taps, reduction, lanes.data()->lane);
        else
            ReduceRowPlain(in, sourceWidth, out, destinationWidth, taps);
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
