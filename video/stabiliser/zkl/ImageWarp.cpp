// The warps: the transform is inverted once by QR; positions then step along each destination row by
// the inverse's single-precision column increments (accumulated in double), never recomputed per
// pixel, and one loop body per packing keeps format tests out of the inner loop.
#include "video/stabiliser/zkl/ImageWarp.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "outside/vxl/vnl/algo/vnl_qr.h"

namespace {

// Both handles of one of the warped formats, with pixels and strides that hold their rows.
bool Warpable(const zkl_image_handle& src, const zkl_image_handle& dst) {
    const bool format = (src.packing == zkl_packing_rgb && src.bpp == 24) ||
                        (src.packing == zkl_packing_argb && src.bpp == 32) ||
                        (src.packing == zkl_packing_bgra && src.bpp == 32);
    const auto holds = [](const zkl_image_handle& handle) {
        return handle.data != nullptr && handle.width > 0 && handle.height > 0 &&
               int64_t(handle.stride) >= int64_t(handle.width) * (handle.bpp / 8);
    };
    return format && zkl_image_same_format(src, dst) && holds(src) && holds(dst);
}

// The channels of one bilinear sample. Whole: the weighted sum truncated once (packing 1); separate:
// each weighted pixel truncated, the four summed (packings 4 and 9). Either keeps the low byte, so a
// position just left of or above the source (weights outside 0..1) wraps as the accumulator does.
template <int Channels, bool Separate>
inline void Bilinear(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11,
                     double fx, double fy, uint8_t* out) {
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    for (int c = 0; c < Channels; ++c) {
        int32_t value;
        if constexpr (Separate)
            value =
                int32_t(p00[c] * w00) + int32_t(p10[c] * w10) + int32_t(p01[c] * w01) + int32_t(p11[c] * w11);
        else
            value = int32_t(p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11);
        out[c] = uint8_t(value);
    }
}

// The same for a four-byte pixel, two channels per SSE2 double lane pair (x86-64 always has SSE2).
// Each channel's sums and truncations are the scalar ones, in the same order, so both give the same
// bytes.
struct FourChannelWeights {
    __m128d w00, w10, w01, w11;
};
inline FourChannelWeights WeightsOf(double fx, double fy) {
    return {_mm_set1_pd((1 - fx) * (1 - fy)), _mm_set1_pd(fx * (1 - fy)), _mm_set1_pd((1 - fx) * fy),
            _mm_set1_pd(fx * fy)};
}
// Channels 0 and 1 (low) and 2 and 3 (high) of a pixel as doubles.
inline void Widen(const uint8_t* pixel, __m128d* low, __m128d* high) {
    int32_t bytes;
    std::memcpy(&bytes, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    *low = _mm_cvtepi32_pd(words);
    *high = _mm_cvtepi32_pd(_mm_shuffle_epi32(words, 0xEE));
}
// Stores the low byte of each of four 32-bit values.
inline void StoreLowBytes(__m128i values, uint8_t* out) {
    const __m128i bytes = _mm_and_si128(values, _mm_set1_epi32(0xFF));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), _mm_setzero_si128());
    const int32_t pixel = _mm_cvtsi128_si32(packed);
    std::memcpy(out, &pixel, 4);
}
template <bool Separate>
inline void Bilinear4(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11,
                      const FourChannelWeights& w, uint8_t* out) {
    __m128d a0, a1, b0, b1, c0, c1, d0, d1;
    Widen(p00, &a0, &a1);
    Widen(p10, &b0, &b1);
    Widen(p01, &c0, &c1);
    Widen(p11, &d0, &d1);
    __m128i low, high;
    if constexpr (Separate) {
        const auto parts = [&](__m128d a, __m128d b, __m128d c, __m128d d) {
            __m128i sum = _mm_cvttpd_epi32(_mm_mul_pd(a, w.w00));
            sum = _mm_add_epi32(sum, _mm_cvttpd_epi32(_mm_mul_pd(b, w.w10)));
            sum = _mm_add_epi32(sum, _mm_cvttpd_epi32(_mm_mul_pd(c, w.w01)));
            return _mm_add_epi32(sum, _mm_cvttpd_epi32(_mm_mul_pd(d, w.w11)));
        };
        low = parts(a0, b0, c0, d0);
        high = parts(a1, b1, c1, d1);
    } else {
        const auto whole = [&](__m128d a, __m128d b, __m128d c, __m128d d) {
            __m128d sum = _mm_add_pd(_mm_mul_pd(a, w.w00), _mm_mul_pd(b, w.w10));
            sum = _mm_add_pd(sum, _mm_mul_pd(c, w.w01));
            return _mm_cvttpd_epi32(_mm_add_pd(sum, _mm_mul_pd(d, w.w11)));
        };
        low = whole(a0, b0, c0, d0);
        high = whole(a1, b1, c1, d1);
    }
    StoreLowBytes(_mm_unpacklo_epi64(low, high), out);
}

// One bilinear sample of the pixel type: the four-byte pixels take the SSE2 form.
template <class Pixel, bool Separate>
inline void Sample(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, double fx,
                   double fy, uint8_t* out) {
    if constexpr (sizeof(Pixel) == 4)
        Bilinear4<Separate>(p00, p10, p01, p11, WeightsOf(fx, fy), out);
    else
        Bilinear<Pixel::channels, Separate>(p00, p10, p01, p11, fx, fy, out);
}

// The position of a clamped sample along one axis: the pixel at or left of the position held inside
// 0 .. last, the next pixel (the same one at the last) and the fraction between them. A position that
// is not a number samples pixel 0.
struct ClampedAxis {
    int32_t index, next;
    double fraction;
};
inline ClampedAxis ClampAxis(double position, int32_t last) {
    const double held = position > 0 ? (position < last ? position : double(last)) : 0.0;
    const int32_t index = int32_t(held);
    return {index, index < last ? index + 1 : index, held - index};
}

// Edges: Leave keeps what a destination pixel held where its bilinear position lies outside the
// source less its last column and row; Clamp samples the nearest position of the source there (edge
// pixels repeated), so every destination pixel is written.
enum class Edges { Leave, Clamp };

template <class Pixel, bool Separate, Edges kEdges = Edges::Leave>
void AffineLoop(const zkl_image_handle& source, const zkl_image_handle& target, const zkl_transform& n,
                int32_t mode) {
    constexpr int kChannels = Pixel::channels;
    constexpr ptrdiff_t kBytes = sizeof(Pixel);
    const zkl_image_view<Pixel> src(source);
    const zkl_image_view<Pixel> dst(target);
    const float stepX = float(n(0, 0)), stepY = float(n(1, 0));
    const double lastX = src.width - 1, lastY = src.height - 1;
    for (int32_t y = 0; y < dst.height; ++y) {
        double sx = y * n(0, 1) + n(0, 2);
        double sy = y * n(1, 1) + n(1, 2);
        uint8_t* out = dst.row(y);
        if (mode == zkl_warp_nearest) {
            for (int32_t x = 0; x < dst.width; ++x, out += kBytes, sx += stepX, sy += stepY) {
                const double rx = sx + 0.5, ry = sy + 0.5;
                // trunc(r) lies in 0 .. last - 1 exactly when -1 < r < last (a NaN is outside too).
                if (rx > -1 && rx < lastX && ry > -1 && ry < lastY) {
                    const uint8_t* in = src.at(int32_t(rx), int32_t(ry));
                    for (int c = 0; c < kChannels; ++c) out[c] = in[c];
                } else {
                    for (int c = 0; c < kChannels; ++c) out[c] = 0;
                }
            }
        } else {
            for (int32_t x = 0; x < dst.width; ++x, out += kBytes, sx += stepX, sy += stepY) {
                // Leave takes the positions whose truncation lies in 0 .. last - 1 (-1 < s < last, a
                // position just left of or above the source weighting outside 0 .. 1); Clamp
                // interpolates from 0 on and clamps the rest.
                const bool inside = kEdges == Edges::Clamp ? sx >= 0 && sx < lastX && sy >= 0 && sy < lastY
                                                           : sx > -1 && sx < lastX && sy > -1 && sy < lastY;
                if (inside) {
                    const int32_t ix = int32_t(sx), iy = int32_t(sy);
                    const uint8_t* p00 = src.at(ix, iy);
                    const uint8_t* p01 = p00 + src.row_step;
                    Sample<Pixel, Separate>(p00, p00 + kBytes, p01, p01 + kBytes, sx - ix, sy - iy, out);
                } else if constexpr (kEdges == Edges::Clamp) {
                    const ClampedAxis ax = ClampAxis(sx, src.width - 1), ay = ClampAxis(sy, src.height - 1);
                    Sample<Pixel, Separate>(src.at(ax.index, ay.index), src.at(ax.next, ay.index),
                                            src.at(ax.index, ay.next), src.at(ax.next, ay.next), ax.fraction,
                                            ay.fraction, out);
                }
            }
        }
    }
}

template <class Pixel>
void ProjectiveLoop(const zkl_image_handle& source, const zkl_image_handle& target, const zkl_transform& n) {
    constexpr int kChannels = Pixel::channels;
    constexpr ptrdiff_t kBytes = sizeof(Pixel);
    const zkl_image_view<Pixel> src(source);
    const zkl_image_view<Pixel> dst(target);
    const float stepU = float(n(0, 0)), stepV = float(n(1, 0)), stepW = float(n(2, 0));
    const double lastX = src.width - 1, lastY = src.height - 1;
    for (int32_t y = 0; y < dst.height; ++y) {
        double u = float(y * n(0, 1) + n(0, 2));
        double v = float(y * n(1, 1) + n(1, 2));
        double w = y * n(2, 1) + n(2, 2);
        uint8_t* out = dst.row(y);
        for (int32_t x = 0; x < dst.width; ++x, out += kBytes, u += stepU, v += stepV, w += stepW) {
            const double sx = u / w, sy = v / w;
            // trunc(s) lies in 1 .. last - 1 exactly when 1 <= s < last.
            if (!(sx >= 1 && sx < lastX && sy >= 1 && sy < lastY)) {
                for (int c = 0; c < kChannels; ++c) out[c] = 0;
                continue;
            }
            const int32_t ix = int32_t(sx), iy = int32_t(sy);
            const uint8_t* p00 = src.at(ix, iy);
            const uint8_t* p01 = p00 + src.row_step;
            Sample<Pixel, true>(p00, p00 + kBytes, p01, p01 + kBytes, sx - ix, sy - iy, out);
        }
    }
}

} // namespace

void zkl_warp_affine(const zkl_image_handle& src, const zkl_image_handle& dst, const zkl_transform& transform,
                     int32_t mode) {
    if ((mode != zkl_warp_nearest && mode != zkl_warp_bilinear) || !Warpable(src, dst)) return;
    const zkl_transform n = zkl_invert_transform(transform);
    switch (src.packing) {
    case zkl_packing_argb:
        AffineLoop<zkl_argb_pixel, false>(src, dst, n, mode);
        break;
    case zkl_packing_bgra:
        AffineLoop<zkl_bgra_pixel, true>(src, dst, n, mode);
        break;
    case zkl_packing_rgb:
        AffineLoop<zkl_rgb_pixel, true>(src, dst, n, mode);
        break;
    default:
        break;
    }
}

void zkl_warp_affine_clamped(const zkl_image_handle& src, const zkl_image_handle& dst,
                             const zkl_transform& transform) {
    if (!Warpable(src, dst)) return;
    const zkl_transform n = zkl_invert_transform(transform);
    switch (src.packing) {
    case zkl_packing_argb:
        AffineLoop<zkl_argb_pixel, false, Edges::Clamp>(src, dst, n, zkl_warp_bilinear);
        break;
    case zkl_packing_bgra:
        AffineLoop<zkl_bgra_pixel, true, Edges::Clamp>(src, dst, n, zkl_warp_bilinear);
        break;
    case zkl_packing_rgb:
        AffineLoop<zkl_rgb_pixel, true, Edges::Clamp>(src, dst, n, zkl_warp_bilinear);
        break;
    default:
        break;
    }
}

void zkl_warp_projective(const zkl_image_handle& src, const zkl_image_handle& dst,
                         const zkl_transform& transform) {
    if (!Warpable(src, dst)) return;
    const zkl_transform n = zkl_invert_transform(transform);
    switch (src.packing) {
    case zkl_packing_argb:
        ProjectiveLoop<zkl_argb_pixel>(src, dst, n);
        break;
    case zkl_packing_bgra:
        ProjectiveLoop<zkl_bgra_pixel>(src, dst, n);
        break;
    case zkl_packing_rgb:
        ProjectiveLoop<zkl_rgb_pixel>(src, dst, n);
        break;
    default:
        break;
    }
}

bool zkl_transform_finite(const zkl_transform& transform) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            if (!std::isfinite(transform(r, c))) return false;
    return true;
}

zkl_transform zkl_invert_transform(const zkl_transform& transform) {
    return zkl_transform(vnl_qr<double>(transform.as_ref()).inverse());
}

zkl_transform zkl_frame_to_field_transform(const zkl_transform& transform) {
    zkl_transform halve, doubling;
    halve.set_identity();
    halve(1, 1) = 0.5;
    doubling.set_identity();
    doubling(1, 1) = 2;
    return halve * transform * doubling;
}
