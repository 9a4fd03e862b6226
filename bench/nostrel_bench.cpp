// The image renderer on 720 × 576 frames: DV compress and decompress of 250 PAL frames beside
// libavcodec's encoder and libdv's decoder, and the 'bgra' ↔ 'vuya' conversion, the 720 → 360
// resampler, Composite, Dissolve and the motion renderer's fast path against memcpy of the frame,
// each plain (0) and SSE2 (1); and one frame of ffmpeg's test picture from 720p, 1080p and 4K to
// 720 × 480 and 720 × 576 through the resize, nearest and linear, beside libswscale's point and
// bilinear scales of the same frame.
#include <benchmark/benchmark.h>
#include <libdv/dv.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "bench/AvcodecDvEncode.h"
#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "bench/SwscaleBgra.h"
#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/tests/NostrelTesting.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
// 25 in the smoke run (bench/BenchSmoke.h), each frame the same work.
const int kDvFrames = BenchSmokeOr(250, 25);
constexpr int32_t kDvBytes = 144000;

// A picture with gradients, edges and some noise (what a video frame holds); alpha 255, 0 or random
// in runs of 32 columns.
std::vector<uint8_t> Frame(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> frame(kFrameBytes + 16);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &frame[(size_t(y) * kWidth + size_t(x)) * 4];
            p[0] = uint8_t(x / 3 + (random() % 8));
            p[1] = uint8_t(y / 3 + ((x / 64) % 2) * 90);
            p[2] = uint8_t((x + y) / 5);
            p[3] = uint8_t((x / 32) % 3 == 0 ? 255 : (x / 32) % 3 == 1 ? 0 : random());
        }
    return frame;
}

// Runs the rest of a benchmark with the plain (range 0) or SSE2 (range 1) variants.
struct Variant {
    explicit Variant(const benchmark::State& state)
        : processor(state.range(0) != 0 ? nostrel_testing::kSse2Type : nostrel_testing::kPlainType) {}
    nostrel_testing::ScopedProcessor processor;
};

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) != 0 ? "SSE2" : "plain");
}

// range(1): 0 'bgra' → 'vuya', 1 'vuya' → 'bgra'.
void BM_ConvertColours(benchmark::State& state) {
    Variant variant(state);
    const bool toBgra = state.range(1) != 0;
    const uint32_t from = toBgra ? nostrel::kFormatVuya : nostrel::kFormatBgra;
    const uint32_t to = toBgra ? nostrel::kFormatBgra : nostrel::kFormatVuya;
    const std::vector<uint8_t> in = Frame(1);
    std::vector<uint8_t> out(kFrameBytes);
    RunAgainstMemcpy(state, kFrameBytes, [&] {
        (void)ExportedIR_CopyScaleConvert(in.data(), kWidth * 4, from, 0, 0, kWidth, kHeight, out.data(),
                                          kWidth * 4, to, 0, 0, kWidth, kHeight, 0);
        benchmark::DoNotOptimize(out.data());
    });
    state.SetLabel(std::string(state.range(0) != 0 ? "SSE2 " : "plain ") +
                   (toBgra ? "vuya to bgra" : "bgra to vuya"));
}
BENCHMARK(BM_ConvertColours)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Resample720To360(benchmark::State& state) {
    Variant variant(state);
    const std::vector<uint8_t> in = Frame(3);
    std::vector<uint8_t> out(kFrameBytes / 2);
    RunAgainstMemcpy(state, kFrameBytes, [&] {
        (void)ExportedIR_CopyScaleConvert(in.data(), kWidth * 4, nostrel::kFormatBgra, 0, 0, kWidth, kHeight,
                                          out.data(), kWidth * 2, nostrel::kFormatBgra, 0, 0, kWidth / 2,
                                          kHeight, 0);
        benchmark::DoNotOptimize(out.data());
    });
    Label(state);
}
BENCHMARK(BM_Resample720To360)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: source (0 720p, 1 1080p, 2 4K), target (0 720 × 480, 1 720 × 576), smooth (0 nearest, 1
// linear): 'bgra' to 'bgra' of another height, which the library resizes.
void BM_ResizeFrame(benchmark::State& state) {
    const swscale_bgra::FrameSize from = swscale_bgra::kSources[state.range(0)],
                                  to = swscale_bgra::kTargets[state.range(1)];
    const std::vector<uint8_t>& in = swscale_bgra::TestFrame(from.width, from.height);
    if (in.empty()) return state.SkipWithError("ffmpeg made no test picture");
    std::vector<uint8_t> out(size_t(to.width) * size_t(to.height) * 4);
    for (auto _ : state) {
        if (ExportedIR_CopyScaleConvert(in.data(), from.width * 4, nostrel::kFormatBgra, 0, 0, from.width,
                                        from.height, out.data(), to.width * 4, nostrel::kFormatBgra, 0, 0,
                                        to.width, to.height, uint32_t(state.range(2))) != 0)
            return state.SkipWithError("the resize failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ResizeFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"source", "target", "smooth"})
    ->Unit(benchmark::kMillisecond);

// The same frames and sizes through libswscale: smooth 0 point, 1 bilinear.
void BM_SwscaleResizeReference(benchmark::State& state) {
    const swscale_bgra::FrameSize from = swscale_bgra::kSources[state.range(0)],
                                  to = swscale_bgra::kTargets[state.range(1)];
    swscale_bgra::Run(state, from, to, state.range(2) != 0 ? SWS_BILINEAR : SWS_POINT);
}
BENCHMARK(BM_SwscaleResizeReference)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"source", "target", "smooth"})
    ->Unit(benchmark::kMillisecond);

void BM_Composite(benchmark::State& state) {
    Variant variant(state);
    const std::vector<uint8_t> in = Frame(4);
    const std::vector<uint8_t> background = Frame(5);
    std::vector<uint8_t> out(background);
    RunAgainstMemcpy(state, kFrameBytes, [&] {
        std::memcpy(out.data(), background.data(), kFrameBytes);
        (void)ExportedIR_Composite(kWidth, kHeight, in.data(), kWidth * 4, 0, 0, out.data(), kWidth * 4, 0,
                                   nostrel::kFormatBgra, 255, 1);
        benchmark::DoNotOptimize(out.data());
    });
    state.SetLabel(state.range(0) != 0 ? "SSE2 (includes one memcpy)" : "plain (includes one memcpy)");
}
BENCHMARK(BM_Composite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Dissolve(benchmark::State& state) {
    Variant variant(state);
    // 16-byte aligned pictures, so that the SSE2 variant runs.
    std::vector<uint8_t> one = Frame(6), two = Frame(7), out(kFrameBytes + 16);
    auto aligned = [](std::vector<uint8_t>& v) {
        return v.data() + (16 - reinterpret_cast<uintptr_t>(v.data()) % 16) % 16;
    };
    uint8_t* a = aligned(one);
    uint8_t* b = aligned(two);
    uint8_t* c = aligned(out);
    RunAgainstMemcpy(state, kFrameBytes, [&] {
        (void)ExportedIR_Dissolve(kWidth, kHeight, a, kWidth * 4, b, kWidth * 4, c, kWidth * 4, 100);
        benchmark::DoNotOptimize(c);
    });
    Label(state);
}
BENCHMARK(BM_Dissolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The motion renderer's fast path: an identity motion at quality 2 composites the frame over the
// destination in place through the scaled rectangle composite.
void BM_MotionFastPath(benchmark::State& state) {
    Variant variant(state);
    std::vector<uint8_t> in = Frame(8), out = Frame(9);
    void* renderer = ExportedNewMotionRenderer();
    ExportedMotionSetupFilter(renderer, kWidth, kHeight, nostrel::kFormatBgra);
    ExportedMotionSetTranslate(renderer, 0.5, 0.5);
    ExportedMotionSetSrcHasAlpha(renderer, 1);
    RunAgainstMemcpy(state, kFrameBytes, [&] {
        (void)ExportedMotionRenderOneInput(renderer, kWidth * 4, kWidth, kHeight, in.data(), 0, 0, 0,
                                           kWidth * 4, kWidth, kHeight, out.data(), 0, 1, 1, 2);
        benchmark::DoNotOptimize(out.data());
    });
    ExportedDisposeMotionRenderer(renderer);
    Label(state);
}
BENCHMARK(BM_MotionFastPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CompressDv250(benchmark::State& state) {
    const std::vector<uint8_t> picture = Frame(8);
    std::vector<uint8_t> dv(kDvBytes);
    for (auto _ : state) {
        for (int i = 0; i < kDvFrames; ++i)
            (void)ExportedIR_CompressDV(dv.data(), kDvBytes, picture.data(), kWidth * 4, kWidth, kHeight,
                                        nostrel::kFormatBgra, 0);
        benchmark::DoNotOptimize(dv.data());
    }
    state.counters["ffmpeg_encode_s"] = benchdv::FfmpegDvEncodeSeconds(picture, kWidth, kHeight, kDvFrames);
    state.SetLabel("250 PAL frames from 'bgra'");
}
BENCHMARK(BM_CompressDv250)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecompressDv250(benchmark::State& state) {
    const std::vector<uint8_t> picture = Frame(9);
    std::vector<uint8_t> dv(kDvBytes), out(kFrameBytes);
    (void)ExportedIR_CompressDV(dv.data(), kDvBytes, picture.data(), kWidth * 4, kWidth, kHeight,
                                nostrel::kFormatBgra, 0);
    for (auto _ : state) {
        for (int i = 0; i < kDvFrames; ++i)
            (void)ExportedIR_DecompressDV(dv.data(), kDvBytes, out.data(), kWidth * 4, kWidth, kHeight,
                                          nostrel::kFormatBgra, 0);
        benchmark::DoNotOptimize(out.data());
    }
    // libdv's decode of the same frame to RGB, 250 times.
    dv_decoder_t* decoder = dv_decoder_new(FALSE, FALSE, FALSE);
    decoder->quality = DV_QUALITY_BEST;
    (void)dv_parse_header(decoder, dv.data());
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint8_t* pixels[3] = {rgb.data(), nullptr, nullptr};
    int pitches[3] = {kWidth * 3, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDvFrames; ++i)
        dv_decode_full_frame(decoder, dv.data(), e_dv_color_rgb, pixels, pitches);
    state.counters["libdv_decode_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dv_decoder_free(decoder);
    state.SetLabel("250 PAL frames to 'bgra'");
}
BENCHMARK(BM_DecompressDv250)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
