// The performance library's image and signal primitives, written plainly over the caller's buffers.
#include "outside/ipp/Ipp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include "outside/win32/Cpuid.h"

namespace ipp {
namespace {

std::atomic<const win32::CpuidSource*> g_cpuidSource{nullptr};

int32_t CheckPicture(const void* pointer, int32_t step, Size roi) {
    if (pointer == nullptr) return kStsNullPtrErr;
    if (roi.width < 1 || roi.height < 1) return kStsSizeErr;
    if (step <= 0) return kStsStepErr;
    return kStsNoErr;
}

// The first failure of three pictures' checks, in order.
int32_t CheckPictures(const void* first, int32_t firstStep, const void* second, int32_t secondStep,
                      const void* third, int32_t thirdStep, Size roi) {
    for (const auto& [pointer, step] :
         {std::pair{first, firstStep}, std::pair{second, secondStep}, std::pair{third, thirdStep}})
        if (int32_t status = CheckPicture(pointer, step, roi); status != kStsNoErr) return status;
    return kStsNoErr;
}

uint8_t Saturate(int64_t value) {
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// value × 2^−scale, rounded to nearest with ties to even.
int64_t ScaleRound(int64_t value, int32_t scale) {
    if (scale <= 0) return value * (int64_t{1} << std::min(-scale, 31));
    if (scale > 40) return 0;
    int64_t quotient = value >> scale; // floor
    const int64_t remainder = value - (quotient << scale);
    const int64_t half = int64_t{1} << (scale - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

// x × y / 255 rounded to nearest, exact for bytes.
uint8_t Div255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

template <typename Op>
int32_t EachChannel(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi, Op op) {
    if (int32_t status = CheckPicture(src, srcStep, roi); status != kStsNoErr) return status;
    if (int32_t status = CheckPicture(dst, dstStep, roi); status != kStsNoErr) return status;
    for (int32_t y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + int64_t{y} * srcStep;
        uint8_t* out = dst + int64_t{y} * dstStep;
        for (int32_t i = 0; i < roi.width * 4; ++i) out[i] = op(in[i], i & 3);
    }
    return kStsNoErr;
}

} // namespace

int32_t MulC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale) {
    if (value == nullptr) return kStsNullPtrErr;
    return EachChannel(src, srcStep, dst, dstStep, roi, [&](uint8_t x, int channel) {
        return Saturate(ScaleRound(int64_t{x} * value[channel], scale));
    });
}

int32_t AddC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale) {
    if (value == nullptr) return kStsNullPtrErr;
    return EachChannel(src, srcStep, dst, dstStep, roi, [&](uint8_t x, int channel) {
        return Saturate(ScaleRound(int64_t{x} + value[channel], scale));
    });
}

int32_t SubC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale) {
    if (value == nullptr) return kStsNullPtrErr;
    return EachChannel(src, srcStep, dst, dstStep, roi, [&](uint8_t x, int channel) {
        return Saturate(ScaleRound(int64_t{x} - value[channel], scale));
    });
}

int32_t Add_8u_C4RSfs(const uint8_t* src1, int32_t src1Step, const uint8_t* src2, int32_t src2Step,
                      uint8_t* dst, int32_t dstStep, Size roi, int32_t scale) {
    if (int32_t status = CheckPictures(src1, src1Step, src2, src2Step, dst, dstStep, roi);
        status != kStsNoErr)
        return status;
    for (int32_t y = 0; y < roi.height; ++y) {
        const uint8_t* p = src1 + int64_t{y} * src1Step;
        const uint8_t* q = src2 + int64_t{y} * src2Step;
        uint8_t* out = dst + int64_t{y} * dstStep;
        for (int32_t i = 0; i < roi.width * 4; ++i)
            out[i] = Saturate(ScaleRound(int64_t{p[i]} + q[i], scale));
    }
    return kStsNoErr;
}

int32_t AlphaCompC_8u_C4R(const uint8_t* src1, int32_t src1Step, uint8_t alpha1, const uint8_t* src2,
                          int32_t src2Step, uint8_t alpha2, uint8_t* dst, int32_t dstStep, Size roi,
                          int32_t type) {
    if (int32_t status = CheckPictures(src1, src1Step, src2, src2Step, dst, dstStep, roi);
        status != kStsNoErr)
        return status;
    if (type < 0 || type > 11) return kStsBadArgErr;
    const double a = alpha1 / 255.0;
    const double b = alpha2 / 255.0;
    const bool premultiplied = type >= 6;
    for (int32_t y = 0; y < roi.height; ++y) {
        const uint8_t* p = src1 + int64_t{y} * src1Step;
        const uint8_t* q = src2 + int64_t{y} * src2Step;
        uint8_t* out = dst + int64_t{y} * dstStep;
        for (int32_t i = 0; i < roi.width * 4; ++i) {
            // Straight pictures carry their alpha in the constant; premultiplied ones already hold it.
            const double x = premultiplied ? p[i] : a * p[i];
            const double z = premultiplied ? q[i] : b * q[i];
            double value = 0;
            switch (type % 6) {
            case 0:
                value = x + (1 - a) * z;
                break; // over
            case 1:
                value = x * b;
                break; // in
            case 2:
                value = x * (1 - b);
                break; // out
            case 3:
                value = x * b + (1 - a) * z;
                break;
            case 4:
                value = x * (1 - b) + (1 - a) * z;
                break;
            default:
                value = x + z;
                break; // plus
            }
            out[i] = Saturate(std::llround(value));
        }
    }
    return kStsNoErr;
}

int32_t AlphaPremul_8u_AC4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi) {
    if (int32_t status = CheckPicture(src, srcStep, roi); status != kStsNoErr) return status;
    if (int32_t status = CheckPicture(dst, dstStep, roi); status != kStsNoErr) return status;
    for (int32_t y = 0; y < roi.height; ++y) {
        const uint8_t* in = src + int64_t{y} * srcStep;
        uint8_t* out = dst + int64_t{y} * dstStep;
        for (int32_t x = 0; x < roi.width; ++x, in += 4, out += 4) {
            const uint8_t alpha = in[3];
            for (int c = 0; c < 3; ++c) out[c] = Div255(in[c], alpha);
            out[3] = alpha;
        }
    }
    return kStsNoErr;
}

int32_t AlphaPremul_8u_AC4IR(uint8_t* srcDst, int32_t step, Size roi) {
    return AlphaPremul_8u_AC4R(srcDst, step, srcDst, step, roi);
}

int32_t AlphaPremulC_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t alpha, uint8_t* dst, int32_t dstStep,
                            Size roi) {
    return EachChannel(src, srcStep, dst, dstStep, roi, [&](uint8_t x, int) { return Div255(x, alpha); });
}

int32_t AlphaPremulC_8u_C4IR(uint8_t alpha, uint8_t* srcDst, int32_t step, Size roi) {
    return AlphaPremulC_8u_C4R(srcDst, step, alpha, srcDst, step, roi);
}

int32_t Set_8u_C4R(const uint8_t value[4], uint8_t* dst, int32_t dstStep, Size roi) {
    if (value == nullptr) return kStsNullPtrErr;
    return EachChannel(dst, dstStep, dst, dstStep, roi, [&](uint8_t, int channel) { return value[channel]; });
}

int32_t Copy_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi) {
    return EachChannel(src, srcStep, dst, dstStep, roi, [](uint8_t x, int) { return x; });
}

int32_t MirrorRows_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi) {
    if (int32_t status = CheckPicture(src, srcStep, roi); status != kStsNoErr) return status;
    if (int32_t status = CheckPicture(dst, dstStep, roi); status != kStsNoErr) return status;
    for (int32_t y = 0; y < roi.height; ++y)
        std::copy_n(src + int64_t{roi.height - 1 - y} * srcStep, size_t(roi.width) * 4,
                    dst + int64_t{y} * dstStep);
    return kStsNoErr;
}

namespace {

// Where one target position of the linear resize reads along an axis: the pixel at or below the held
// coordinate, the next one (the same at the far edge) and the fraction between them.
struct LinearTap {
    int32_t first = 0;
    int32_t second = 0;
    double fraction = 0;
};

// Target position i of an axis samples the source at (i + 0.5) / factor + origin - 0.5 (pixel
// centres map to pixel centres), held to the clipped region's low .. high - 1.
LinearTap LinearAt(int32_t i, double factor, int32_t origin, int32_t low, int32_t high) {
    const double position = std::clamp((i + 0.5) / factor + origin - 0.5, double(low), double(high - 1));
    const auto first = int32_t(position);
    return {first, std::min(first + 1, high - 1), position - first};
}

int32_t NearestAt(int32_t i, double factor, int32_t origin, int32_t low, int32_t high) {
    return std::clamp(int32_t(std::floor((i + 0.5) / factor + origin - 0.5 + 0.5)), low, high - 1);
}

// A pixel's four channels as two pairs of doubles (channels 0 and 1, then 2 and 3).
void PixelToDoubles(const uint8_t* p, __m128d& low, __m128d& high) {
    int32_t packed = 0;
    std::memcpy(&packed, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
    const __m128i ints = _mm_unpacklo_epi16(words, zero);
    low = _mm_cvtepi32_pd(ints);
    high = _mm_cvtepi32_pd(_mm_shuffle_epi32(ints, 0x0E));
}

// One source row interpolated across for every target column: a + fraction × (b − a) per channel,
// in double precision with the very operations of the two-dimensional form, so that the later weighing
// down gives the same bits. `line` holds four doubles a column.
void LinearAcross(const uint8_t* row, const std::vector<LinearTap>& columns, double* line) {
    for (const LinearTap& tap : columns) {
        __m128d a0, a1, b0, b1;
        PixelToDoubles(row + int64_t{tap.first} * 4, a0, a1);
        PixelToDoubles(row + int64_t{tap.second} * 4, b0, b1);
        const __m128d f = _mm_set1_pd(tap.fraction);
        _mm_storeu_pd(line, _mm_add_pd(a0, _mm_mul_pd(f, _mm_sub_pd(b0, a0))));
        _mm_storeu_pd(line + 2, _mm_add_pd(a1, _mm_mul_pd(f, _mm_sub_pd(b1, a1))));
        line += 4;
    }
}

// Rounds two non-negative values half away from zero, as lround does, to 32-bit integers (the low
// two lanes); values below zero come out at zero or below, which the saturation after takes to 0.
__m128i RoundHalfAway(__m128d value) {
    const __m128i whole = _mm_cvttpd_epi32(value);
    const __m128d rest = _mm_sub_pd(value, _mm_cvtepi32_pd(whole));
    const __m128i up = _mm_castpd_si128(_mm_cmpge_pd(rest, _mm_set1_pd(0.5)));
    // The comparison's all-ones lanes are -1 in each 32-bit half; the low half of each 64-bit lane
    // is taken along with the whole values.
    return _mm_sub_epi32(whole, _mm_shuffle_epi32(up, 0x08));
}

// A target row from the interpolated lines above and below: upper + fraction × (lower − upper), rounded
// and saturated to bytes, four channels a column.
void LinearDown(const double* upper, const double* lower, double fraction, int32_t columns, uint8_t* out) {
    const __m128d f = _mm_set1_pd(fraction);
    for (int32_t x = 0; x < columns; ++x, upper += 4, lower += 4, out += 4) {
        const __m128d u0 = _mm_loadu_pd(upper), u1 = _mm_loadu_pd(upper + 2);
        const __m128d l0 = _mm_loadu_pd(lower), l1 = _mm_loadu_pd(lower + 2);
        const __m128i r0 = RoundHalfAway(_mm_add_pd(u0, _mm_mul_pd(f, _mm_sub_pd(l0, u0))));
        const __m128i r1 = RoundHalfAway(_mm_add_pd(u1, _mm_mul_pd(f, _mm_sub_pd(l1, u1))));
        const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(r0, r1), _mm_setzero_si128());
        const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out, &packed, 4);
    }
}

// The interpolated lines of the last two source rows asked for, so that target rows sharing source
// rows (every enlargement) interpolate them across once. Kept per thread from call to call.
struct LinearLines {
    std::vector<double> line[2];
    int32_t row[2] = {-1, -1};
    int32_t next = 0; // the slot to fill next

    void Start(size_t values) {
        for (std::vector<double>& l : line) l.resize(values);
        row[0] = row[1] = -1;
        next = 0;
    }
    // The line of source row r; `keep` (the other row a target row needs) is never overwritten.
    const double* Get(int32_t r, int32_t keep, const uint8_t* src, int32_t srcStep,
                      const std::vector<LinearTap>& columns) {
        for (int slot = 0; slot < 2; ++slot)
            if (row[slot] == r) return line[slot].data();
        int slot = next;
        if (row[slot] == keep && keep >= 0) slot = 1 - slot;
        next = 1 - slot;
        row[slot] = r;
        LinearAcross(src + int64_t{r} * srcStep, columns, line[slot].data());
        return line[slot].data();
    }
};

} // namespace

int32_t Resize_8u_C4R(const uint8_t* src, Size srcSize, int32_t srcStep, Rect srcRoi, uint8_t* dst,
                      int32_t dstStep, Size dstRoi, double xFactor, double yFactor, int32_t interpolation) {
    if (int32_t status = CheckPicture(src, srcStep, srcSize); status != kStsNoErr) return status;
    if (int32_t status = CheckPicture(dst, dstStep, dstRoi); status != kStsNoErr) return status;
    // The region actually read: the source region clipped to the picture.
    const int32_t left = std::max(srcRoi.x, 0);
    const int32_t top = std::max(srcRoi.y, 0);
    const int32_t right = std::min(srcRoi.x + srcRoi.width, srcSize.width);
    const int32_t bottom = std::min(srcRoi.y + srcRoi.height, srcSize.height);
    if (right <= left || bottom <= top) return kStsSizeErr;
    if (!(xFactor > 0) || !(yFactor > 0)) return kStsBadArgErr;
    if (interpolation != kInterNearest && interpolation != kInterLinear) return kStsBadArgErr;
    // Each axis is worked out once a call (positions and fractions as the per-pixel form has them);
    // nearest copies the pixel under each target centre, linear weighs the four around it: across
    // (a + fx (b - a)) on each source row it needs, then down between the two rows, rounded to nearest
    // with halves away from zero. The tables and lines are kept per thread.
    if (interpolation == kInterNearest) {
        thread_local std::vector<int32_t> columns;
        columns.resize(size_t(dstRoi.width));
        for (int32_t x = 0; x < dstRoi.width; ++x)
            columns[size_t(x)] = NearestAt(x, xFactor, srcRoi.x, left, right);
        for (int32_t y = 0; y < dstRoi.height; ++y) {
            const uint8_t* row = src + int64_t{NearestAt(y, yFactor, srcRoi.y, top, bottom)} * srcStep;
            uint8_t* out = dst + int64_t{y} * dstStep;
            for (const int32_t column : columns) {
                std::memcpy(out, row + int64_t{column} * 4, 4);
                out += 4;
            }
        }
        return kStsNoErr;
    }
    thread_local std::vector<LinearTap> columns;
    thread_local LinearLines lines;
    columns.resize(size_t(dstRoi.width));
    for (int32_t x = 0; x < dstRoi.width; ++x)
        columns[size_t(x)] = LinearAt(x, xFactor, srcRoi.x, left, right);
    lines.Start(size_t(dstRoi.width) * 4);
    for (int32_t y = 0; y < dstRoi.height; ++y) {
        const LinearTap tap = LinearAt(y, yFactor, srcRoi.y, top, bottom);
        const double* upper = lines.Get(tap.first, tap.second, src, srcStep, columns);
        const double* lower = lines.Get(tap.second, tap.first, src, srcStep, columns);
        LinearDown(upper, lower, tap.fraction, dstRoi.width, dst + int64_t{y} * dstStep);
    }
    return kStsNoErr;
}

namespace {

template <typename Integer>
int32_t ConvertSamples(const float* src, Integer* dst, int32_t count, int32_t roundMode, int32_t scale) {
    if (src == nullptr || dst == nullptr) return kStsNullPtrErr;
    if (count < 1) return kStsSizeErr;
    constexpr double kLow = std::numeric_limits<Integer>::min();
    constexpr double kHigh = std::numeric_limits<Integer>::max();
    for (int32_t i = 0; i < count; ++i) {
        const double scaled = std::ldexp(double(src[i]), -scale);
        double rounded = roundMode == kRndNear ? std::nearbyint(scaled) : std::trunc(scaled);
        if (std::isnan(rounded)) rounded = 0;
        dst[i] = static_cast<Integer>(std::clamp(rounded, kLow, kHigh));
    }
    return kStsNoErr;
}

} // namespace

int32_t Convert_32f32s_Sfs(const float* src, int32_t* dst, int32_t count, int32_t roundMode, int32_t scale) {
    return ConvertSamples(src, dst, count, roundMode, scale);
}

int32_t Convert_32f16s_Sfs(const float* src, int16_t* dst, int32_t count, int32_t roundMode, int32_t scale) {
    return ConvertSamples(src, dst, count, roundMode, scale);
}

int32_t Max_32f(const float* src, int32_t count, float* max) {
    if (src == nullptr || max == nullptr) return kStsNullPtrErr;
    if (count < 1) return kStsSizeErr;
    *max = *std::max_element(src, src + count);
    return kStsNoErr;
}

int32_t Min_32f(const float* src, int32_t count, float* min) {
    if (src == nullptr || min == nullptr) return kStsNullPtrErr;
    if (count < 1) return kStsSizeErr;
    *min = *std::min_element(src, src + count);
    return kStsNoErr;
}

int32_t StaticInit() {
    return kStsNoErr;
}

int32_t GetCpuType() {
    const win32::CpuidSource* source = g_cpuidSource.load();
    if (source == nullptr) source = &win32::HostCpuidSource();
    if (!source->HasCpuid() || source->Query(0).eax < 1) return 0;
    const win32::CpuidRegisters features = source->Query(1);
    const bool sse = (features.edx >> 25) & 1;
    const bool sse2 = (features.edx >> 26) & 1;
    const bool sse3 = features.ecx & 1;
    const bool ssse3 = (features.ecx >> 9) & 1;
    if (!sse) return 0;
    if (!sse2) return 5;
    if (ssse3) return 8;
    return sse3 ? 7 : 6;
}

void SetCpuidSourceForTesting(const win32::CpuidSource* source) {
    g_cpuidSource.store(source);
}

} // namespace ipp
