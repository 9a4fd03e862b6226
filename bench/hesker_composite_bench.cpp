// Hesker's pixel compositing on a 720 × 576 frame against memcpy of the frame: the table formulation
// (alphas mostly 0 or 255, and random) and the vector formulation, which must beat the table 3x.
#include "bench/CompositeFrames.h"
#include "bench/MemcpyRatio.h"
#include "title/layers/hesker/Compositing.h"

namespace {

constexpr size_t kFrameBytes = size_t(kCompositeFramePixels) * 4;

void BM_CompositPels(benchmark::State& state) {
    CompositeAgainstMemcpy(state, hesker::CompositeRuns);
}
BENCHMARK(BM_CompositPels)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CompositPelsMMXOnly(benchmark::State& state) {
    const auto top = CompositeFrame(1, false), bottom = CompositeFrame(2, false);
    std::vector<uint32_t> out(kCompositeFramePixels);
    auto vector = [&] {
        hesker::CompositeRunsVector(out.data(), top.data(), bottom.data(), kCompositeFramePixels);
        benchmark::DoNotOptimize(out.data());
    };
    RunAgainstMemcpy(state, kFrameBytes, vector);
    RequireThreeTimesPlain(
        state,
        [&] {
            hesker::CompositeRuns(out.data(), top.data(), bottom.data(), kCompositeFramePixels);
            benchmark::DoNotOptimize(out.data());
        },
        vector);
    state.SetLabel("random alpha");
}
BENCHMARK(BM_CompositPelsMMXOnly)->Unit(benchmark::kMicrosecond);

} // namespace
