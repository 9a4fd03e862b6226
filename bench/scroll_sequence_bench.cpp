// The roll and crawl frame assembly (RenderScrollFrame) at 720 × 480 and 720 × 576 with both pages
// resident: frames per second ("fps", real time is 29.97 or 25) and the time of a frame over a memcpy
// of its bytes ("x_memcpy"). Opaque pages blend every pixel; pages with transparent areas take the
// copy of identical pixels (roll) or the zero of an empty pair. And a whole three-page roll of 250
// frames with its page renders, to set beside the DV encode of 250 frames (bench_host_nostrel's
// BM_CompressDv250).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "title/document/Restrel.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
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

namespace {

using Lumaret::Implementation::CreateLayoutRec;
using Lumaret::Implementation::LayoutRecInterface;

// 250 frames of a roll three pages of 720 × 576 tall, drawn by the document library (rectangles of the
// default look), its page renders included: one iteration makes the sequence and draws every frame.
// The smoke run (bench/BenchSmoke.h) rolls the three pages by in 50 frames.
void BM_RollOfThreePagesWithPageRenders(benchmark::State& state) {
    const uint32_t frames = BenchSmokeOr(250u, 50u);
    LDInitialize();
    LayoutRecInterface* const layout = CreateLayoutRec(720, 576, 1.0, 1);
    for (int n = 0; n < 9; ++n) {
        const uint16_t id = LDCreateObject(layout->GetLayoutRec(), 0, 40.0 + 70 * n, 40.0 + 170 * n, 1);
        LDSetObjectWidth(layout->GetLayoutRec(), id, 200);
        LDSetObjectHeight(layout->GetLayoutRec(), id, 120);
    }
    LDUpdateContentExtent(layout->GetLayoutRec());
    Lumaret::Implementation::LayoutRecRenderer renderer;
    Lumaret::RenderRoll& roll = renderer;
    std::vector<uint8_t> frame(720 * 576 * 4);
    for (auto _ : state) {
        Lumaret::SequenceRenderState* const sequence =
            roll.CreateSequenceEx(layout, 10, frames, 15, 15, false, false);
        for (uint32_t f = 0; f < frames; ++f) sequence->RenderFrame(frame.data(), 720, 576, 720 * 4, f);
        benchmark::DoNotOptimize(frame.data());
        sequence->Release();
    }
    state.counters["pages"] = double(roll.GetPageCount(layout));
    layout->Release();
    LDTerminate();
}

} // namespace

BENCHMARK(BM_RollOfThreePagesWithPageRenders)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
