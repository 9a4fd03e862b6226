// Mux planning speed: pack planning, multiplexing and address passes of a 111 MB title (120 s of 7.2 Mbit/s
// video and 192 kbit/s AC-3 in one-second VOBUs), in bytes of planned material per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/streams/Tickler.h"

namespace {

// 20 s in the smoke run (bench/BenchSmoke.h).
const int kBenchSeconds = BenchSmokeOr(120, 20);

std::unique_ptr<plannertest::PlannerVOB> MakeTitle() {
    using plannertest::HandUnit;
    auto p = std::make_unique<plannertest::PlannerVOB>(kBenchSeconds, 27000000);
    p->AddStream(kStreamNAV, 0, plannertest::EvenUnits(kBenchSeconds, kNavAccessUnitBytes, 27000000));
    std::vector<HandUnit> video;
    for (int i = 0; i < kBenchSeconds * 25; ++i)
        video.push_back(HandUnit{i % 25 == 0 ? 60000u : 35000u, i * plannertest::kFrameTicks,
                                 i * plannertest::kFrameTicks, plannertest::kFrameTicks, false, 0,
                                 i % 25 == 0 ? 1u : 2u, 3});
    p->AddStream(kStreamVideo, 0, video);
    p->AddStream(kStreamAC3, 0,
                 plannertest::EvenUnits(static_cast<int>(int64_t{kBenchSeconds} * 27000000 / 864000) - 1, 768,
                                        864000));
    return p;
}

void BM_MultiplexTitleSet(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<plannertest::PlannerVOB> title = MakeTitle();
        state.ResumeTiming();
        MultiplexTitleSet(title->set, Tickler(), true);
        state.PauseTiming();
        bytes += int64_t(title->vob.PackCount()) * 2048;
        title.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MultiplexTitleSet)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

} // namespace
