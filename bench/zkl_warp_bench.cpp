// The stabiliser's per-frame pixel work on ARGB frames of 720 x 576 and 1920 x 1080: the bilinear
// affine warp by a small correcting rotation and shift (the plain one, and the one the render uses,
// which writes every pixel and repeats the source's edge), each beside one memcpy of the frame and
// beside pixman's affine bilinear composite of the same frame through the same transform (without
// repeat, and with the edge repeated); and the grey conversion followed by a 2 x 2 reduction beside the
// same memcpy.
#include <pixman.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "outside/vxl/vnl/algo/vnl_qr.h"
#include "video/stabiliser/zkl/ImageHandle.h"
#include "video/stabiliser/zkl/ImageWarp.h"

namespace {

// The frame size of a benchmark: its two arguments.
struct FrameSize {
    explicit FrameSize(const benchmark::State& state)
        : width(int32_t(state.range(0))), height(int32_t(state.range(1))) {}
    size_t Bytes() const { return size_t(width) * size_t(height) * 4; }
    int32_t width, height;
};

std::vector<uint8_t> NoiseFrame(const FrameSize& size) {
    std::vector<uint8_t> frame(size.Bytes());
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
zkl_transform Correction(const FrameSize& size) {
    const double angle = 0.015;
    zkl_transform rotation;
    rotation.set_identity();
    rotation(0, 0) = rotation(1, 1) = std::cos(angle);
    rotation(0, 1) = std::sin(angle);
    rotation(1, 0) = -std::sin(angle);
    return Translation(3.3, -2.7) * Translation(size.width / 2.0, size.height / 2.0) * rotation *
           Translation(-size.width / 2.0, -size.height / 2.0);
}

zkl_image_handle ArgbHandle(std::vector<uint8_t>& pixels, const FrameSize& size) {
    zkl_image_handle handle;
    zkl_image_init_for_packing(handle, size.width, size.height, zkl_packing_argb);
    handle.data = pixels.data();
    return handle;
}

// The warps' cases: each frame size with the third argument 0 and 1.
void WarpCases(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [width, height] : {std::pair{720, 576}, std::pair{1920, 1080}})
        for (const int variant : {0, 1}) benchmark->Args({width, height, variant});
    benchmark->Unit(benchmark::kMillisecond);
}

// state.range(2): 0 the plain warp, 1 the render's (every pixel written).
void BM_ZklWarpAffineBilinear(benchmark::State& state) {
    const FrameSize size(state);
    std::vector<uint8_t> frame = NoiseFrame(size), out(size.Bytes(), 0);
    const zkl_image_handle source = ArgbHandle(frame, size), target = ArgbHandle(out, size);
    const zkl_transform motion = Correction(size);
    const bool clamped = state.range(2) != 0;
    RunAgainstMemcpy(state, size.Bytes(), [&] {
        if (clamped)
            zkl_warp_affine_clamped(source, target, motion);
        else
            zkl_warp_affine(source, target, motion, zkl_warp_bilinear);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_ZklWarpAffineBilinear)->ArgNames({"w", "h", "clamped"})->Apply(WarpCases);

// The same resampling by pixman: it samples at pixel centres, so it takes T(0.5) N T(-0.5), N the
// inverse of the motion, in 16.16 fixed point. state.range(2): 0 no repeat, 1 the edge repeated.
void BM_PixmanAffineBilinear(benchmark::State& state) {
    const FrameSize size(state);
    std::vector<uint8_t> frame = NoiseFrame(size);
    std::vector<uint32_t> out(size_t(size.width) * size.height, 0);
    const zkl_transform inverse(vnl_qr<double>(Correction(size).as_ref()).inverse());
    const zkl_transform centred = Translation(0.5, 0.5) * inverse * Translation(-0.5, -0.5);
    pixman_transform_t fixed;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) fixed.matrix[r][k] = pixman_double_to_fixed(centred(r, k));
    pixman_image_t* from = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, size.width, size.height, reinterpret_cast<uint32_t*>(frame.data()), size.width * 4);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height, out.data(), size.width * 4);
    pixman_image_set_transform(from, &fixed);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    if (state.range(2) != 0) pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    RunAgainstMemcpy(state, size.Bytes(), [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, size.width, size.height);
        benchmark::DoNotOptimize(out.data());
    });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanAffineBilinear)->ArgNames({"w", "h", "pad"})->Apply(WarpCases);

// The working image of a frame as the engine makes it: grey at full size, then halved both ways.
void BM_ZklGreyAndHalve(benchmark::State& state) {
    const FrameSize size(state);
    std::vector<uint8_t> frame = NoiseFrame(size);
    const zkl_image_handle source = ArgbHandle(frame, size);
    zkl_image_handle grey;
    zkl_image_init_for_packing(grey, size.width, size.height, zkl_packing_grey);
    std::vector<uint8_t> greyPixels(size_t(grey.stride) * size_t(size.height));
    grey.data = greyPixels.data();
    zkl_image_handle half;
    zkl_image_downsampled_handle(half, grey, 1, 1);
    std::vector<uint8_t> halfPixels(size_t(half.stride) * size_t(half.height));
    half.data = halfPixels.data();
    RunAgainstMemcpy(state, size.Bytes(), [&] {
        zkl_image_convert(source, grey);
        if (!zkl_image_reduce(grey, half, 1, 1)) state.SkipWithError("not reduced");
        benchmark::DoNotOptimize(halfPixels.data());
    });
}
BENCHMARK(BM_ZklGreyAndHalve)->ArgNames({"w", "h"})->Args({720, 576})->Unit(benchmark::kMillisecond);

} // namespace
