// The warps: the transform is inverted once by QR; positions then step along each destination row by
// the inverse's single-precision column increments (accumulated in double), never recomputed per
// pixel, and one loop body per packing keeps format tests out of the inner loop.
#include "video/stabiliser/zkl/ImageWarp.h"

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

zkl_transform Inverse(const zkl_transform& transform) {
    return zkl_transform(vnl_qr<double>(transform.as_ref()).inverse());
}

// The channels of one bilinear sample. Whole: the weighted sum truncated once (packing 1); separate:
// each weighted pixel truncated, the four summed (packings 4 and 9). Either keeps the low byte, so a
// position just left of or above the source (weights outside 0..1) wraps as the accumulator does.
template <int Channels, bool Separate>
inline void Bilinear(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, double fx,
                     double fy, uint8_t* out) {
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    for (int c = 0; c < Channels; ++c) {
        int32_t value;
        if constexpr (Separate)
            value = int32_t(p00[c] * w00) + int32_t(p10[c] * w10) + int32_t(p01[c] * w01) + int32_t(p11[c] * w11);
        else
            value = int32_t(p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11);
        out[c] = uint8_t(value);
    }
}

template <class Pixel, bool Separate>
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
                if (!(sx > -1 && sx < lastX && sy > -1 && sy < lastY)) continue;
                const int32_t ix = int32_t(sx), iy = int32_t(sy);
                const uint8_t* p00 = src.at(ix, iy);
                const uint8_t* p01 = p00 + src.row_step;
                Bilinear<kChannels, Separate>(p00, p00 + kBytes, p01, p01 + kBytes, sx - ix, sy - iy, out);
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
            Bilinear<kChannels, true>(p00, p00 + kBytes, p01, p01 + kBytes, sx - ix, sy - iy, out);
        }
    }
}

} // namespace

void zkl_warp_affine(const zkl_image_handle& src, const zkl_image_handle& dst, const zkl_transform& transform,
                     int32_t mode) {
    if ((mode != zkl_warp_nearest && mode != zkl_warp_bilinear) || !Warpable(src, dst)) return;
    const zkl_transform n = Inverse(transform);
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

void zkl_warp_projective(const zkl_image_handle& src, const zkl_image_handle& dst, const zkl_transform& transform) {
    if (!Warpable(src, dst)) return;
    const zkl_transform n = Inverse(transform);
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

zkl_transform zkl_frame_to_field_transform(const zkl_transform& transform) {
    zkl_transform halve, doubling;
    halve.set_identity();
    halve(1, 1) = 0.5;
    doubling.set_identity();
    doubling(1, 1) = 2;
    return halve * transform * doubling;
}
