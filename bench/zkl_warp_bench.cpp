// The stabiliser's per-frame pixel work on a 720 x 576 ARGB frame: the bilinear affine warp by a small
// correcting rotation and shift beside one memcpy of the frame and beside pixman's affine bilinear
// composite of the same frame through the same transform; and the grey conversion followed by a
// 2 x 2 downsampling beside the same memcpy.
#include <pixman.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "outside/vxl/vnl/algo/vnl_qr.h"
#include "video/stabiliser/zkl/ImageHandle.h"
#include "video/stabiliser/zkl/ImageWarp.h"

namespace {

constexpr int32_t kWarpWidth = 720;
constexpr int32_t kWarpHeight = 576;
constexpr size_t kWarpFrameBytes = size_t(kWarpWidth) * kWarpHeight * 4;

std::vector<uint8_t> NoiseFrame() {
    std::vector<uint8_t> frame(kWarpFrameBytes);
    std::mt19937 random(7);
    for (uint8_t& byte : frame) byte = uint8_t(random());
    return frame;
}

zkl_transform Translation(double x, double y) {
    zkl_transform t;
    t.set_identity();
    t(0, 2) = x;
    t(1, 2) = y;
    return t;
}

// A rotation of 0.86 degrees about the frame's centre and a shift of a few pixels.
zkl_transform Correction() {
    const double angle = 0.015;
    zkl_transform rotation;
    rotation.set_identity();
    rotation(0, 0) = rotation(1, 1) = std::cos(angle);
    rotation(0, 1) = std::sin(angle);
    rotation(1, 0) = -std::sin(angle);
    return Translation(3.3, -2.7) * Translation(kWarpWidth / 2.0, kWarpHeight / 2.0) * rotation *
           Translation(-kWarpWidth / 2.0, -kWarpHeight / 2.0);
}

zkl_image_handle ArgbHandle(std::vector<uint8_t>& pixels) {
    zkl_image_handle handle;
    zkl_image_init_for_packing(handle, kWarpWidth, kWarpHeight, zkl_packing_argb);
    handle.data = pixels.data();
    return handle;
}

void BM_ZklWarpAffineBilinear(benchmark::State& state) {
    std::vector<uint8_t> frame = NoiseFrame(), out(kWarpFrameBytes, 0);
    const zkl_image_handle source = ArgbHandle(frame), target = ArgbHandle(out);
    const zkl_transform motion = Correction();
    RunAgainstMemcpy(state, kWarpFrameBytes, [&] {
        zkl_warp_affine(source, target, motion, zkl_warp_bilinear);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_ZklWarpAffineBilinear)->Unit(benchmark::kMillisecond);

// The same resampling by pixman: it samples at pixel centres, so it takes T(0.5) N T(-0.5), N the
// inverse of the motion, in 16.16 fixed point.
void BM_PixmanAffineBilinear(benchmark::State& state) {
    std::vector<uint8_t> frame = NoiseFrame();
    std::vector<uint32_t> out(size_t(kWarpWidth) * kWarpHeight, 0);
    const zkl_transform inverse(vnl_qr<double>(Correction().as_ref()).inverse());
    const zkl_transform centred = Translation(0.5, 0.5) * inverse * Translation(-0.5, -0.5);
    pixman_transform_t fixed;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) fixed.matrix[r][k] = pixman_double_to_fixed(centred(r, k));
    pixman_image_t* from = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWarpWidth, kWarpHeight, reinterpret_cast<uint32_t*>(frame.data()), kWarpWidth * 4);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWarpWidth, kWarpHeight, out.data(), kWarpWidth * 4);
    pixman_image_set_transform(from, &fixed);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    RunAgainstMemcpy(state, kWarpFrameBytes, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWarpWidth, kWarpHeight);
        benchmark::DoNotOptimize(out.data());
    });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanAffineBilinear)->Unit(benchmark::kMillisecond);

// The working image of a frame as the engine makes it: grey at full size, then halved both ways.
void BM_ZklGreyAndHalve(benchmark::State& state) {
    std::vector<uint8_t> frame = NoiseFrame();
    const zkl_image_handle source = ArgbHandle(frame);
    zkl_image_handle grey;
    zkl_image_init_for_packing(grey, kWarpWidth, kWarpHeight, zkl_packing_grey);
    std::vector<uint8_t> greyPixels(size_t(grey.stride) * kWarpHeight);
    grey.data = greyPixels.data();
    zkl_image_handle half;
    zkl_image_downsampled_handle(half, grey, 1, 1);
    std::vector<uint8_t> halfPixels(size_t(half.stride) * size_t(half.height));
    half.data = halfPixels.data();
    RunAgainstMemcpy(state, kWarpFrameBytes, [&] {
        zkl_image_convert(source, grey);
        if (!zkl_image_reduce(grey, half, 1, 1)) state.SkipWithError("not reduced");
        benchmark::DoNotOptimize(halfPixels.data());
    });
}
BENCHMARK(BM_ZklGreyAndHalve)->Unit(benchmark::kMillisecond);

} // namespace
