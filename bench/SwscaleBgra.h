// Frames and the reference scale for the benchmarks of 32-bit picture scaling: ffmpeg's test picture
// as BGRA rows and libswscale's scale of it from BGRA to BGRA with the benchmark's flags.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace swscale_bgra {

// The sizes video is shot at (720p, 1080p, 4K) and the DVD frame sizes they are scaled to; benchmark
// arguments index them.
struct FrameSize {
    int32_t width, height;
};
inline constexpr FrameSize kSources[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
inline constexpr FrameSize kTargets[] = {{720, 480}, {720, 576}};

// The first picture of ffmpeg's testsrc2 at width x height as tight rows of blue, green, red and an
// opaque alpha; empty when ffmpeg failed. Made once per size.
inline const std::vector<uint8_t>& TestFrame(int32_t width, int32_t height) {
    static std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[{width, height}];
    if (!frame.empty()) return frame;
    const std::string command =
        "ffmpeg -nostdin -v error -threads 1 -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
        std::to_string(height) + ":rate=1:duration=1 -frames:v 1 -f rawvideo -pix_fmt bgra -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return frame;
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), pipe) == bytes.size();
    if (pclose(pipe) == 0 && whole) frame = std::move(bytes);
    return frame;
}

// Times libswscale's scale of the test frame from `from` to `to` (BGRA both ends) with `flags`
// (SWS_POINT, SWS_BILINEAR ...), one frame an iteration.
inline void Run(benchmark::State& state, FrameSize from, FrameSize to, int flags) {
    const int32_t fromWidth = from.width, fromHeight = from.height, toWidth = to.width, toHeight = to.height;
    const std::vector<uint8_t>& pixels = TestFrame(fromWidth, fromHeight);
    if (pixels.empty()) return state.SkipWithError("ffmpeg made no test picture");
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> context(
        sws_getContext(fromWidth, fromHeight, AV_PIX_FMT_BGRA, toWidth, toHeight, AV_PIX_FMT_BGRA, flags,
                       nullptr, nullptr, nullptr),
        sws_freeContext);
    if (!context) return state.SkipWithError("libswscale made no scaler");
    std::vector<uint8_t> out(size_t(toWidth) * size_t(toHeight) * 4);
    const uint8_t* in[1] = {pixels.data()};
    const int inStrides[1] = {fromWidth * 4};
    uint8_t* planes[1] = {out.data()};
    const int outStrides[1] = {toWidth * 4};
    for (auto _ : state) {
        if (sws_scale(context.get(), in, inStrides, 0, fromHeight, planes, outStrides) != toHeight)
            return state.SkipWithError("libswscale failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

} // namespace swscale_bgra
