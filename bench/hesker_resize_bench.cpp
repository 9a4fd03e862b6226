// Hesker resizing a 1920 × 1080 layer to 720 × 576: ResizeLayerCorrect (the row-streaming area
// scaler) beside ResizeLayer (the renderer's copy with scaling).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "title/layers/hesker/Layers.h"
#include "title/layers/hesker/Resize.h"

namespace {

// A source and destination pair, freed at the end of the run.
struct ResizePair {
    CompositLayer* source = hesker::CreateLayer(1920, 1080, 1);
    CompositLayer* destination = hesker::CreateLayer(720, 576, 1);
    ResizePair() {
        std::mt19937 random(3);
        for (int32_t y = 0; y < 1080; ++y)
            for (int32_t x = 0; x < 1920; ++x) {
                const uint32_t p = random() | 0xFF000000u;
                std::memcpy(source->pixels + ptrdiff_t(y) * source->stride + 4 * x, &p, 4);
            }
    }
    ~ResizePair() {
        hesker::DeleteLayer(destination);
        hesker::DeleteLayer(source);
    }
};

void BM_ResizeLayerCorrect(benchmark::State& state) {
    ResizePair pair;
    for (auto _ : state) benchmark::DoNotOptimize(hesker::ResizeLayerCorrect(pair.destination, pair.source));
}
BENCHMARK(BM_ResizeLayerCorrect)->Unit(benchmark::kMillisecond);

void BM_ResizeLayerThroughRenderer(benchmark::State& state) {
    ResizePair pair;
    for (auto _ : state) benchmark::DoNotOptimize(hesker::ResizeLayer(pair.destination, pair.source));
}
BENCHMARK(BM_ResizeLayerThroughRenderer)->Unit(benchmark::kMillisecond);

} // namespace
