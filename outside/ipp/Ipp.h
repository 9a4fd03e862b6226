// Image and signal primitives of the outside performance library that the image renderer calls:
// plain C++ with the library's calling shape (regions of interest, steps in bytes, status codes).
#pragma once

#include <cstdint>

namespace win32 {
class CpuidSource;
}

namespace ipp {

// Status codes. 0 is success; every failure leaves the destination untouched.
inline constexpr int32_t kStsNoErr = 0;
inline constexpr int32_t kStsBadArgErr = -5;  // an argument out of its range (an unknown compositing type)
inline constexpr int32_t kStsSizeErr = -6;    // a width or height below 1
inline constexpr int32_t kStsNullPtrErr = -8; // a null picture or sample pointer
inline constexpr int32_t kStsStepErr = -14;   // a row step of 0 or less

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Pictures of four 8-bit channels a pixel; steps are the positive distance in bytes between rows.
// The scaled ("Sfs") forms divide each result by 2^scale (a negative scale multiplies), round to
// nearest with ties to even, and saturate to 0..255.
int32_t MulC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale);
int32_t AddC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale);
// src − value per channel.
int32_t SubC_8u_C4RSfs(const uint8_t* src, int32_t srcStep, const uint8_t value[4], uint8_t* dst,
                       int32_t dstStep, Size roi, int32_t scale);
int32_t Add_8u_C4RSfs(const uint8_t* src1, int32_t src1Step, const uint8_t* src2, int32_t src2Step,
                      uint8_t* dst, int32_t dstStep, Size roi, int32_t scale);

// Compositing of two pictures that each carry one constant alpha (all four channels are treated as
// colour): types 0..5 over, in, out, atop, xor, plus for straight pictures and 6..11 the same for
// premultiplied ones; kStsBadArgErr for any other type.
int32_t AlphaCompC_8u_C4R(const uint8_t* src1, int32_t src1Step, uint8_t alpha1, const uint8_t* src2,
                          int32_t src2Step, uint8_t alpha2, uint8_t* dst, int32_t dstStep, Size roi,
                          int32_t type);

// The three colour channels multiplied by the pixel's fourth byte (x × a / 255 rounded to nearest),
// the fourth kept; the in-place form works on one picture.
int32_t AlphaPremul_8u_AC4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi);
int32_t AlphaPremul_8u_AC4IR(uint8_t* srcDst, int32_t step, Size roi);
// All four channels multiplied by one constant alpha.
int32_t AlphaPremulC_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t alpha, uint8_t* dst, int32_t dstStep,
                            Size roi);
int32_t AlphaPremulC_8u_C4IR(uint8_t alpha, uint8_t* srcDst, int32_t step, Size roi);

// Every pixel set to the four bytes of value, in their order.
int32_t Set_8u_C4R(const uint8_t value[4], uint8_t* dst, int32_t dstStep, Size roi);
int32_t Copy_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi);
// Rows in reverse order (mirror about the horizontal axis); source and destination must not overlap.
int32_t MirrorRows_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size roi);

inline constexpr int32_t kInterNearest = 1;
inline constexpr int32_t kInterLinear = 2;
// The source region of a picture of srcSize scaled by the factors into the destination region of
// dstRoi (starting at the destination pointer); samples outside the source region are never read.
int32_t Resize_8u_C4R(const uint8_t* src, Size srcSize, int32_t srcStep, Rect srcRoi, uint8_t* dst,
                      int32_t dstStep, Size dstRoi, double xFactor, double yFactor, int32_t interpolation);

// Rounding modes of the sample conversions.
inline constexpr int32_t kRndZero = 0;
inline constexpr int32_t kRndNear = 1;
// Each sample × 2^−scale, rounded as mode says (to nearest with ties to even, or toward zero) and
// saturated to the destination type. kStsSizeErr for a count below 1.
int32_t Convert_32f32s_Sfs(const float* src, int32_t* dst, int32_t count, int32_t roundMode, int32_t scale);
int32_t Convert_32f16s_Sfs(const float* src, int16_t* dst, int32_t count, int32_t roundMode, int32_t scale);
int32_t Max_32f(const float* src, int32_t count, float* max);
int32_t Min_32f(const float* src, int32_t count, float* min);

// The library's start-up: chooses processor-specific code (here there is only one kind; success).
int32_t StaticInit();
// The processor type: 6 for SSE2, 7 for SSE3, 8 for SSSE3 and later, 5 for SSE without SSE2, 0 for
// a processor without CPUID or SSE. Read from the kernel stand-in's processor identification.
int32_t GetCpuType();
// Tests: the identification GetCpuType reads from (null: the host's). The source must outlive its use.
void SetCpuidSourceForTesting(const win32::CpuidSource* source);

} // namespace ipp
