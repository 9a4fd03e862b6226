// Speed of EMUL_SetGWorld32PixmapFormat on a 3840 x 2160 world at 32 bits beside a plain loop that
// byte-swaps the same number of 32-bit words, in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"

namespace {

constexpr int16_t kGWorldWidth = 3840;
constexpr int16_t kGWorldHeight = 2160;

// Each iteration turns the world to the other byte order, so every one reverses all pixels.
void BM_SetGWorld32PixmapFormat(benchmark::State& state) {
    EMUL_InitializeMemorySubsystem();
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, kGWorldHeight, kGWorldWidth};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0) {
        state.SkipWithError("no world of that size");
        return;
    }
    int32_t format = 0;
    for (auto _ : state) {
        format ^= 1;
        benchmark::DoNotOptimize(EMUL_SetGWorld32PixmapFormat(world, format));
        benchmark::ClobberMemory();
    }
    DisposeGWorld(world);
    state.SetBytesProcessed(int64_t(state.iterations()) * kGWorldWidth * kGWorldHeight * 4);
}
BENCHMARK(BM_SetGWorld32PixmapFormat)->Unit(benchmark::kMillisecond);

// The reference: one bswap per pixel over a contiguous buffer of the same size.
void BM_BswapLoop(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kGWorldWidth) * kGWorldHeight, 0x11223344u);
    for (auto _ : state) {
        for (uint32_t& pixel : pixels) pixel = __builtin_bswap32(pixel);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kGWorldWidth * kGWorldHeight * 4);
}
BENCHMARK(BM_BswapLoop)->Unit(benchmark::kMillisecond);

} // namespace
