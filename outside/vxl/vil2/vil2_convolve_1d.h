// One-dimensional convolution of a stepped row of pixels: dest[i] = sum over k from k_lo to k_hi of
// kernel[k] x src[i - k], with kernel pointing at the kernel's centre tap.
#pragma once

#include <cstddef>

// Pixels within reach of the kernel's ends are not written (the only edge rule the stabiliser uses).
enum vil2_convolve_boundary_option { vil2_convolve_ignore_edge };

// Writes dest[i] for every i of [k_hi, n + k_lo), where every read src[i - k] lies in [0, n); rows
// shorter than the kernel write nothing. The sum is accumulated in AccumT and then converted by
// `store` to the destination's pixel.
template <class SrcT, class DestT, class KernelT, class AccumT, class Store>
void vil2_convolve_1d(const SrcT* src, unsigned n, std::ptrdiff_t s_step, DestT* dest, std::ptrdiff_t d_step,
                      const KernelT* kernel, int k_lo, int k_hi, AccumT, vil2_convolve_boundary_option,
                      Store store) {
    if (k_lo > k_hi || k_hi < 0 || k_lo > 0) return;
    const std::ptrdiff_t first = k_hi, end = std::ptrdiff_t(n) + k_lo;
    for (std::ptrdiff_t i = first; i < end; ++i) {
        AccumT sum = 0;
        for (int k = k_lo; k <= k_hi; ++k) sum += AccumT(kernel[k]) * AccumT(src[(i - k) * s_step]);
        dest[i * d_step] = store(sum);
    }
}
