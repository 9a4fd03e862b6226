// The span kernels through polygon mapping: a 720 x 576 frame warped in perspective from a still at
// about 1:1 (slot 1) and from a still four times as large (4:1, slot 19), 32-bit colour and YUY2,
// with a weight plane, by the plain tables (level 0) and those of level 4, and the same quad with
// equal weights (affine, 32-bit colour and YUY2); a depth-tested 32-bit colour warp onto an empty
// depth plane and over a nearer one that turns every pixel away; a mask painting a colour into a
// YUY2 frame; beside memcpy of the frame, pixman's projective bilinear composite of the same size,
// and a scalar double-precision bilinear loop over the frame.
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "outside/win32/Cpuid.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/PolygonMap.h"

namespace {

constexpr int32_t kWidth = 720, kHeight = 576;
constexpr float kCleared = 0.0f;

struct ImageDeleter {
    void operator()(bmp_image* image) const { zephrel::DestroyImage(image); }
};
using Image = std::unique_ptr<bmp_image, ImageDeleter>;

void FillWaves(bmp_image* image) {
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->stride; ++x)
            image->pixels[intptr_t(y) * image->stride + x] =
                uint8_t(128 + 60 * std::sin(x * 0.05 + y * 0.03));
}

// The waves of that size and format, made once per program: the warps only read them, and the
// filling of the largest cost more than the warps.
const bmp_image* WaveStill(int32_t width, int32_t height, int32_t format) {
    static std::map<std::tuple<int32_t, int32_t, int32_t>, Image> stills;
    Image& still = stills[{width, height, format}];
    if (!still) {
        still.reset(zephrel::CreateImage(width, height, format, 4));
        FillWaves(still.get());
    }
    return still.get();
}

// Arguments: format (0 YUY2, 1 32-bit colour), shrink (1 or 4), level (0 or 4), affine (0 or 1).
void BM_Warp(benchmark::State& state) {
    const int32_t format = int32_t(state.range(0)), shrink = int32_t(state.range(1));
    const bool affine = state.range(3) != 0;
    Image frame(zephrel::CreateImage(kWidth, kHeight, format, 4));
    Image weight(zephrel::CreateImage(kWidth, kHeight, zephrel::kFormatWeight16, 4));
    const bmp_image* still = WaveStill(kWidth * shrink, kHeight * shrink, format);
    // Slightly less source than frame across and down: slot 1 at 1:1, slot 19 at 4:1.
    const float u = 0.96f * float(kWidth * shrink), v = 0.96f * float(kHeight * shrink),
                far = affine ? 1.0f : 0.95f;
    map_vertex quad[4] = {{0, 0, 1.0f, 10.5f, 6.25f},
                          {u, 0, far, 709.5f, 14.75f},
                          {u, v, far, 700.25f, 569.5f},
                          {0, v, 1.0f, 18.75f, 572.25f}};
    zephrel::select_kernels(int32_t(state.range(2)));
    RunAgainstMemcpy(state, size_t(frame->stride) * kHeight, [&] {
        zephrel::MapPolygon(frame.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(still), 0, quad,
                            4, 0);
        benchmark::DoNotOptimize(frame->pixels);
    });
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}
BENCHMARK(BM_Warp)
    ->ArgNames({"format", "shrink", "level", "affine"})
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 4}, {0}})
    ->Args({1, 1, 0, 1})
    ->Args({1, 1, 4, 1})
    ->Args({0, 1, 0, 1})
    ->Args({0, 1, 4, 1})
    ->Unit(benchmark::kMicrosecond);

// The quad of BM_Warp at 1:1 in perspective.
std::vector<map_vertex> WarpQuad(float far) {
    const float u = 0.96f * float(kWidth), v = 0.96f * float(kHeight);
    return {{0, 0, 1.0f, 10.5f, 6.25f},
            {u, 0, far, 709.5f, 14.75f},
            {u, v, far, 700.25f, 569.5f},
            {0, v, 1.0f, 18.75f, 572.25f}};
}

// Arguments: level (0 or 4), nearer (0: an empty depth plane, cleared before every warp and drawn
// throughout; 1: a plane nearer than the quad everywhere, so that every pixel fails the test).
void BM_DepthWarp(benchmark::State& state) {
    const bool nearer = state.range(1) != 0;
    Image frame(zephrel::CreateImage(kWidth, kHeight, zephrel::kFormatRgbq, 4));
    Image depth(zephrel::CreateImage(kWidth, kHeight, 3, 4));
    const bmp_image* still = WaveStill(kWidth, kHeight, zephrel::kFormatRgbq);
    const float nearest = 1e30f;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            std::memcpy(depth->pixels + intptr_t(y) * depth->stride + 4 * x, nearer ? &nearest : &kCleared,
                        4);
    const std::vector<map_vertex> quad = WarpQuad(0.95f);
    zephrel::select_kernels(int32_t(state.range(0)));
    RunAgainstMemcpy(state, size_t(frame->stride) * kHeight, [&] {
        if (!nearer) std::memset(depth->pixels, 0, size_t(depth->stride) * kHeight);
        zephrel::MapPolygon(frame.get(), nullptr, depth.get(), reinterpret_cast<uintptr_t>(still), 0,
                            quad.data(), 4, 0);
        benchmark::DoNotOptimize(frame->pixels);
    });
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}
BENCHMARK(BM_DepthWarp)
    ->ArgNames({"level", "nearer"})
    ->ArgsProduct({{0, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A mask of the frame's size painting a colour into a YUY2 frame at about 1:1 (slot 1), by the plain
// tables (level 0) and those of level 4.
void BM_MaskedColour(benchmark::State& state) {
    Image frame(zephrel::CreateImage(kWidth, kHeight, zephrel::kFormatYuy2, 4));
    Image mask(zephrel::CreateImage(kWidth, kHeight, 7, 4));
    FillWaves(mask.get());
    const std::vector<map_vertex> quad = WarpQuad(0.95f);
    zephrel::select_kernels(int32_t(state.range(0)));
    RunAgainstMemcpy(state, size_t(frame->stride) * kHeight, [&] {
        zephrel::MapPolygon(frame.get(), nullptr, nullptr, 0x00EB8080,
                            reinterpret_cast<uintptr_t>(mask.get()), quad.data(), 4, zephrel::MAP_COLOR_ARG);
        benchmark::DoNotOptimize(frame->pixels);
    });
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}
BENCHMARK(BM_MaskedColour)->ArgNames({"level"})->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// pixman's projective bilinear composite of a still of the frame's size onto the frame.
void BM_PixmanProjectiveBilinear(benchmark::State& state) {
    std::vector<uint32_t> source(size_t(kWidth) * kHeight), frame(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint32_t(0xFF000000u | (i * 2654435761u >> 8));
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[2][0] = pixman_double_to_fixed(1e-4);
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    RunAgainstMemcpy(state, frame.size() * 4, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(frame.data());
    });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanProjectiveBilinear)->Unit(benchmark::kMicrosecond);

// A scalar bilinear loop in double precision over the frame, each pixel's position divided anew.
void BM_DoubleBilinear(benchmark::State& state) {
    const bmp_image* still = WaveStill(kWidth, kHeight, zephrel::kFormatRgbq);
    Image frame(zephrel::CreateImage(kWidth, kHeight, zephrel::kFormatRgbq, 4));
    RunAgainstMemcpy(state, size_t(frame->stride) * kHeight, [&] {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const double w = 1.0 + 1e-4 * x;
                const double u = std::fmin(std::fmax((x + 0.5) / w - 0.5, 0.0), kWidth - 1.001);
                const double v = std::fmin(std::fmax((y + 0.5) / w - 0.5, 0.0), kHeight - 1.001);
                const int32_t c = int32_t(u), r = int32_t(v);
                const double fu = u - c, fv = v - r;
                const uint8_t* p = still->pixels + intptr_t(r) * still->stride + 4 * c;
                uint8_t* out = frame->pixels + intptr_t(y) * frame->stride + 4 * x;
                for (int ch = 0; ch < 4; ++ch) {
                    const double top = p[ch] * (1 - fu) + p[4 + ch] * fu;
                    const double bottom = p[still->stride + ch] * (1 - fu) + p[still->stride + 4 + ch] * fu;
                    out[ch] = uint8_t(top * (1 - fv) + bottom * fv + 0.5);
                }
            }
        benchmark::DoNotOptimize(frame->pixels);
    });
}
BENCHMARK(BM_DoubleBilinear)->Unit(benchmark::kMicrosecond);

} // namespace
