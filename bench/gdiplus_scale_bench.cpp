// Speed of smooth scaling in the 2-D graphics stand-in at the sizes video is shot and authored at: one
// frame of ffmpeg's test picture from 1280 x 720, 1920 x 1080 and 3840 x 2160 to 720 x 480 and 720 x 576
// in high-quality bicubic (the mode the engine draws video frames with), 32-bit and 24-bit RGB, beside
// libswscale's bicubic scale of the same frame from and to BGRA and BGR24 ("SwscaleBicubic"; full:1 asks it
// for every pixel's colour, full:0 lets its RGB input read colour from pairs of pixels when the frame narrows
// by half or more, its default), in the same run.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ScaleSize {
    int32_t width, height;
};
constexpr ScaleSize kScaleSources[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
constexpr ScaleSize kScaleTargets[] = {{720, 480}, {720, 576}};

// The first picture of ffmpeg's testsrc2 at the size, as rows of 3 or 4 bytes (blue, green, red and for
// 4 an unused fourth) padded to 4 bytes; empty when ffmpeg failed. Made once per size and depth.
const std::vector<uint8_t>& ScaleFrame(ScaleSize size, int32_t bytesPerPixel) {
    static std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[{size.width * 8 + bytesPerPixel, size.height}];
    if (!frame.empty()) return frame;
    const std::string command =
        "ffmpeg -nostdin -v error -threads 1 -f lavfi -i testsrc2=size=" + std::to_string(size.width) + "x" +
        std::to_string(size.height) + ":rate=1:duration=1 -frames:v 1 -f rawvideo -pix_fmt " +
        (bytesPerPixel == 4 ? "bgr0" : "bgr24") + " -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return frame;
    const size_t row = size_t(size.width) * size_t(bytesPerPixel);
    const size_t stride = (row + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(stride * size_t(size.height), 0);
    bool whole = true;
    for (int32_t y = 0; y < size.height && whole; ++y)
        whole = std::fread(bytes.data() + size_t(y) * stride, 1, row, pipe) == row;
    if (pclose(pipe) == 0 && whole) frame = std::move(bytes);
    return frame;
}

int32_t Stride(ScaleSize size, int32_t bytesPerPixel) {
    return (size.width * bytesPerPixel + 3) & ~3;
}

// Arguments: source (0 720p, 1 1080p, 2 4K), target (0 720 x 480, 1 720 x 576), bits per pixel (24, 32).
void DrawImageScale(benchmark::State& state) {
    const ScaleSize from = kScaleSources[state.range(0)], to = kScaleTargets[state.range(1)];
    const int32_t bytes = int32_t(state.range(2)) / 8;
    std::vector<uint8_t> pixels = ScaleFrame(from, bytes);
    if (pixels.empty()) return state.SkipWithError("ffmpeg made no test picture");
    const gdiplus::PixelFormat format =
        bytes == 4 ? gdiplus::PixelFormat32bppRGB : gdiplus::PixelFormat24bppRGB;
    auto source =
        gdiplus::Bitmap::FromScan0(from.width, from.height, Stride(from, bytes), format, pixels.data());
    std::vector<uint8_t> out(size_t(Stride(to, bytes)) * size_t(to.height));
    auto target = gdiplus::Bitmap::FromScan0(to.width, to.height, Stride(to, bytes), format, out.data());
    auto graphics = gdiplus::Graphics::FromImage(target.get());
    graphics->SetInterpolationMode(gdiplus::InterpolationModeHighQualityBicubic);
    for (auto _ : state) {
        if (graphics->DrawImage(source.get(), gdiplus::Rect{0, 0, to.width, to.height}, 0, 0, from.width,
                                from.height, gdiplus::UnitPixel) != gdiplus::Ok)
            return state.SkipWithError("the draw failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["source_Mpx/s"] = benchmark::Counter(
        double(from.width) * from.height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DrawImageScale)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {32, 24}})
    ->ArgNames({"source", "target", "bits"})
    ->Unit(benchmark::kMillisecond);

// The same frames and sizes through libswscale's bicubic; full as described at the top.
void SwscaleBicubic(benchmark::State& state) {
    const ScaleSize from = kScaleSources[state.range(0)], to = kScaleTargets[state.range(1)];
    const int32_t bytes = int32_t(state.range(2)) / 8;
    const std::vector<uint8_t>& pixels = ScaleFrame(from, bytes);
    if (pixels.empty()) return state.SkipWithError("ffmpeg made no test picture");
    const AVPixelFormat format = bytes == 4 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    const int flags = SWS_BICUBIC | (state.range(3) != 0 ? SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT : 0);
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> context(
        sws_getContext(from.width, from.height, format, to.width, to.height, format, flags, nullptr, nullptr,
                       nullptr),
        sws_freeContext);
    if (!context) return state.SkipWithError("libswscale made no scaler");
    std::vector<uint8_t> out(size_t(Stride(to, bytes)) * size_t(to.height));
    const uint8_t* in[1] = {pixels.data()};
    const int inStrides[1] = {Stride(from, bytes)};
    uint8_t* planes[1] = {out.data()};
    const int outStrides[1] = {Stride(to, bytes)};
    for (auto _ : state) {
        if (sws_scale(context.get(), in, inStrides, 0, from.height, planes, outStrides) != to.height)
            return state.SkipWithError("libswscale failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["source_Mpx/s"] = benchmark::Counter(
        double(from.width) * from.height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SwscaleBicubic)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {32, 24}, {0, 1}})
    ->ArgNames({"source", "target", "bits", "full"})
    ->Unit(benchmark::kMillisecond);

} // namespace
