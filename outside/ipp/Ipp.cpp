// The performance library's image and signal primitives, written plainly over the caller's buffers.
#include "outside/ipp/Ipp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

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
    auto pixel = [&](int32_t x, int32_t y) { return src + int64_t{y} * srcStep + int64_t{x} * 4; };
    for (int32_t y = 0; y < dstRoi.height; ++y) {
        uint8_t* out = dst + int64_t{y} * dstStep;
        // Pixel centres map to pixel centres.
        const double sy = (y + 0.5) / yFactor + srcRoi.y - 0.5;
        for (int32_t x = 0; x < dstRoi.width; ++x, out += 4) {
            const double sx = (x + 0.5) / xFactor + srcRoi.x - 0.5;
            if (interpolation == kInterNearest) {
                const int32_t ix = std::clamp(int32_t(std::floor(sx + 0.5)), left, right - 1);
                const int32_t iy = std::clamp(int32_t(std::floor(sy + 0.5)), top, bottom - 1);
                std::copy_n(pixel(ix, iy), 4, out);
                continue;
            }
            const double cx = std::clamp(sx, double(left), double(right - 1));
            const double cy = std::clamp(sy, double(top), double(bottom - 1));
            const int32_t x0 = int32_t(cx);
            const int32_t y0 = int32_t(cy);
            const int32_t x1 = std::min(x0 + 1, right - 1);
            const int32_t y1 = std::min(y0 + 1, bottom - 1);
            const double fx = cx - x0;
            const double fy = cy - y0;
            for (int c = 0; c < 4; ++c) {
                const double upper = pixel(x0, y0)[c] + fx * (pixel(x1, y0)[c] - pixel(x0, y0)[c]);
                const double lower = pixel(x0, y1)[c] + fx * (pixel(x1, y1)[c] - pixel(x0, y1)[c]);
                out[c] = Saturate(std::lround(upper + fy * (lower - upper)));
            }
        }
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
