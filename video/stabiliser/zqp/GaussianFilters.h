// The image library's Gaussian filters: sampled kernels (smoothing, first and second derivative),
// separable convolution of views over working rectangles, and the corner detector's gradient and
// in-place smoothing of float buffers over regions with half kernels.
#pragma once

#include <array>
#include <vector>

#include "video/stabiliser/zqp/ImagePrimitives.h"

inline constexpr int zqp_kernel_smoothing = 0;
inline constexpr int zqp_kernel_derivative = 1;
inline constexpr int zqp_kernel_second_derivative = 2;

// A full kernel of 2n - 1 taps; element m holds the tap of offset (n - 1) - m, so the first belongs to
// offset +(n - 1). Empty when it could not be built.
struct zqp_kernel {
    int type = zqp_kernel_smoothing;
    std::vector<float> taps;
};

// Taps of offsets 0 to count - 1 in fixed storage; slot k also serves offset -k. count 0: not built.
template <class T> struct zqp_half_kernel {
    static constexpr int capacity = 40;
    int count = 0;
    std::array<T, capacity> taps{};
};

// 3 sigma + 1, truncated toward zero.
int zqp_gaussian_half_length(float sigma);
int zqp_gaussian_half_length(double sigma);

// The Gaussian (type 0) or its first or second derivative (types 1, 2) averaged over five sub-samples
// around offset k; the float form rounds the sub-sample positions to float in the squares and
// derivative factors.
double zqp_gaussian_tap(int type, double sigma, int k);
float zqp_gaussian_tap(int type, float sigma, int k);

// Half kernel of the half length of sigma, scaled so that a smoothing kernel sums to 1 and a
// derivative kernel gives 1 on a unit ramp. False (count 0) when sigma is not positive or its half
// length does not fit the 40 slots (sigma of 40/3 or more).
bool zqp_gaussian_half_kernel(float sigma, zqp_half_kernel<float>& kernel, int type);
bool zqp_gaussian_half_kernel(double sigma, zqp_half_kernel<double>& kernel, int type);

// Full kernel of 2n - 1 taps scaled the same way (by the magnitude of the scale); empty for n < 1.
zqp_kernel zqp_gaussian_kernel(int type, float sigma, int n);

// Convolution of every row's stretch of the rectangle (the whole source when empty) with the kernel
// centred on its middle tap; the h = (taps - 1) / 2 pixels at each end of a stretch are not written.
// Returns (i0 + h, i1 - h, j0, j1); the empty rectangle after a failed check, for an unsupported
// format, an empty kernel or a stretch shorter than the kernel.
zqp_rectangle zqp_convolve_i(const vil2_image_view_base& src, vil2_image_view_base& dst,
                             const zqp_kernel& kernel, const zqp_rectangle& region);
// The same along the columns; returns (i0, i1, j0 + h, j1 - h).
zqp_rectangle zqp_convolve_j(const vil2_image_view_base& src, vil2_image_view_base& dst,
                             const zqp_kernel& kernel, const zqp_rectangle& region);

zqp_rectangle zqp_gaussian_derivative_i(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                        float sigma, const zqp_rectangle& region);
zqp_rectangle zqp_gaussian_derivative_j(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                        float sigma, const zqp_rectangle& region);
zqp_rectangle zqp_smooth_gaussian_i(const vil2_image_view_base& src, vil2_image_view_base& dst, float sigma,
                                    const zqp_rectangle& region);
zqp_rectangle zqp_smooth_gaussian_j(const vil2_image_view_base& src, vil2_image_view_base& dst, float sigma,
                                    const zqp_rectangle& region);
// Smoothing along i with sigma_i, then along j with sigma_j over the first pass's rectangle.
zqp_rectangle zqp_smooth_gaussian_2d(const vil2_image_view_base& src, vil2_image_view_base& dst,
                                     float sigma_i, float sigma_j, const zqp_rectangle& region);

// Gaussian gradient of a float buffer: gradx along columns, grady along rows, temp as scratch. Returns
// the region where both are valid (the region shrunk by half length - 1 on every side), or the empty
// region when sigma gives no kernel. Region bounds beyond the buffers are held to them.
zqp_region zqp_gaussian_gradient(const zqp_region& region, const vil_memory_image_of<float>& image,
                                 vil_memory_image_of<float>& gradx, vil_memory_image_of<float>& grady,
                                 vil_memory_image_of<float>& temp, float sigma);
// Smooths the buffer in place over the region shrunk by count - 1 on every side (the caller shrinks
// its region by as much); pixels outside keep their values.
void zqp_smooth_separable(const zqp_region& region, const zqp_half_kernel<double>& kernel,
                          vil_memory_image_of<float>& image, vil_memory_image_of<float>& temp);
