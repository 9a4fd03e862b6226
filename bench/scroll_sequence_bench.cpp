// The roll and crawl frame assembly (RenderScrollFrame) at 720 × 480 and 720 × 576 with both pages
// resident: frames per second ("fps", real time is 29.97 or 25) and the time of a frame over a memcpy
// of its bytes ("x_memcpy"). Opaque pages blend every pixel; pages with transparent areas take the
// copy of identical pixels (roll) or the zero of an empty pair.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "title/layout/ScrollSequence.h"

namespace {

struct Pages {
    bool transparentAreas;
};

// Noise, opaque; or with the lower half of every page fully transparent.
void NoiseFill(int32_t page, uint8_t* buffer, int32_t width, int32_t height, int32_t stride, void* user) {
    const bool holes = static_cast<const Pages*>(user)->transparentAreas;
    std::mt19937 random(uint32_t(page + 1));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = holes && y >= height / 2 ? 0u : 0xFF000000u | (random() & 0xFFFFFFu);
            std::memcpy(buffer + size_t(y) * size_t(stride) + size_t(x) * 4, &p, 4);
        }
}

void BM_RenderScrollFrame(benchmark::State& state) {
    const int32_t w = 720, h = int32_t(state.range(0));
    const bool crawl = state.range(1) != 0;
    Pages pages{state.range(2) != 0};
    // Positions within the first page pair only (distance one page): no page is rendered while timed.
    ScrollSequence* const sequence =
        CreateScrollSequence(w, h, 0, crawl, (crawl ? w : h) - 1, 0, 0, &NoiseFill, &pages);
    std::vector<uint8_t> frame(size_t(w) * size_t(h) * 4);
    constexpr int kFrames = 250;
    int n = 0;
    RunAgainstMemcpy(state, frame.size(), [&] {
        RenderScrollFrame(sequence, frame.data(), w, h, w * 4, double(n++ % kFrames), kFrames);
        benchmark::DoNotOptimize(frame.data());
    });
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DestroyScrollSequence(sequence);
}

} // namespace

// Arguments: height, crawl, transparent areas.
BENCHMARK(BM_RenderScrollFrame)
    ->ArgNames({"height", "crawl", "holes"})
    ->Args({480, 0, 0})
    ->Args({576, 0, 0})
    ->Args({480, 1, 0})
    ->Args({576, 1, 0})
    ->Args({576, 0, 1})
    ->Args({576, 1, 1})
    ->Unit(benchmark::kMillisecond);
