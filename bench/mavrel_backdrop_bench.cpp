// Mavrel's backdrops per 720 × 576 frame: a turned, dithered background gradient and a relief
// pattern, beside memset of the same frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Backdrops.h"

namespace {

constexpr int32_t kFrameWidth = 720;
constexpr int32_t kFrameHeight = 576;

void BM_BackgroundGradient(benchmark::State& state) {
    CompositLayer* frame = CreateLayer(kFrameWidth, kFrameHeight, 1);
    const uint8_t first[4] = {200, 120, 40, 255};
    const uint8_t second[4] = {20, 40, 160, 255};
    const int32_t dither = int32_t(state.range(0));
    for (auto _ : state) {
        mavrel::BackgroundGradient(frame, first, second, nullptr, 230, 20, 60, kFrameWidth, kFrameHeight, 0,
                                   0, dither);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameWidth) * kFrameHeight * 4);
    DeleteLayer(frame);
}
BENCHMARK(BM_BackgroundGradient)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_BackdropPattern(benchmark::State& state) {
    CompositLayer* frame = CreateLayer(kFrameWidth, kFrameHeight, 1);
    const int32_t type = int32_t(state.range(0));
    for (auto _ : state) {
        mavrel::BackdropPattern(frame, type, 2, 0x806040u, 0x204060u, 1.0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameWidth) * kFrameHeight * 4);
    DeleteLayer(frame);
}
BENCHMARK(BM_BackdropPattern)->Arg(5)->Arg(11)->Arg(23)->Unit(benchmark::kMicrosecond);

void BM_MemsetFrame(benchmark::State& state) {
    CompositLayer* frame = CreateLayer(kFrameWidth, kFrameHeight, 1);
    for (auto _ : state) {
        std::memset(frame->pixels, 0x5A, size_t(frame->stride) * kFrameHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameWidth) * kFrameHeight * 4);
    DeleteLayer(frame);
}
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond);

} // namespace
