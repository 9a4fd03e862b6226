// The stabiliser's per-frame corner work on a 360 x 288 grey frame of a testsrc2 clip (made by ffmpeg,
// one thread): the Gaussian gradient with the smoothing of the three gradient products, and the whole
// corner detection with the effect's settings, beside vid.stab's motion detection (one thread) of a
// frame of the same clip against the frame before it.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/VidstabDetection.h"
#include "video/stabiliser/zqp/GaussianFilters.h"
#include "video/stabiliser/zqp/HarrisDetector.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 288;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight;

std::vector<uint8_t> ClipFrames() {
    return vidstab_bench::ClipFrames(kWidth, kHeight);
}

zqp_byte_buffer Grey(const std::vector<uint8_t>& frames, int index) {
    zqp_byte_buffer image(kWidth, kHeight);
    std::copy(frames.begin() + index * kFrameBytes, frames.begin() + (index + 1) * kFrameBytes,
              image.get_buffer());
    return image;
}

// The feature library's settings, with the engine's 500 wanted corners.
zqp_harris_params EffectParams() {
    zqp_harris_params params;
    params.verbose = false;
    params.num_corners = 500;
    params.use_relative_threshold = false;
    params.absolute_threshold = 1e-5f;
    params.tile_size = 64;
    params.corners_per_tile = 40;
    return params;
}

void BM_ZqpGradientAndSmoothing(benchmark::State& state) {
    const std::vector<uint8_t> frames = ClipFrames();
    if (frames.empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const zqp_byte_buffer grey = Grey(frames, 1);
    zqp_float_buffer image(kWidth, kHeight), gx(kWidth, kHeight), gy(kWidth, kHeight), gxy(kWidth, kHeight);
    zqp_float_buffer temp(kWidth, kHeight);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) image[r][c] = grey[r][c] / 255.0f;
    zqp_half_kernel<double> kernel;
    zqp_gaussian_half_kernel(1.0, kernel, zqp_kernel_smoothing);
    for (auto _ : state) {
        const zqp_region region = zqp_gaussian_gradient({kWidth, 0, kHeight, 0}, image, gx, gy, temp, 1.0f);
        zqp_smooth_separable(region, kernel, gx, temp);
        zqp_smooth_separable(region, kernel, gy, temp);
        zqp_smooth_separable(region, kernel, gxy, temp);
        benchmark::DoNotOptimize(gx.get_buffer());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes * sizeof(float)));
}
BENCHMARK(BM_ZqpGradientAndSmoothing)->Unit(benchmark::kMillisecond);

void BM_ZqpDetect(benchmark::State& state) {
    const std::vector<uint8_t> frames = ClipFrames();
    if (frames.empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const zqp_byte_buffer grey = Grey(frames, 1);
    std::vector<vgl_point_2d<float>> corners;
    for (auto _ : state) {
        zqp_harris_detector detector(EffectParams()); // one detector per frame, as the stabiliser builds it
        detector.detect(grey);
        detector.get_corners(corners);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["corners"] = double(corners.size());
}
BENCHMARK(BM_ZqpDetect)->Unit(benchmark::kMillisecond);

void BM_VidstabMotionDetection(benchmark::State& state) {
    vidstab_bench::MotionDetection(state, ClipFrames(), kWidth, kHeight);
}
BENCHMARK(BM_VidstabMotionDetection)->Unit(benchmark::kMillisecond);

} // namespace
