// VOBU search information of a 2-hour cell (7,200 VOBUs of 1 s, every tenth without video): the search
// indices of every VOBU, and the 42 values of every navigation pack from them. Counter "vobus_per_s" is
// the rate of VOBUs handled.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSmoke.h"
#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/VobuSearch.h"

namespace {

// A tenth in the smoke run (bench/BenchSmoke.h).
const int kVobus = BenchSmokeOr(7200, 720);
constexpr int64_t kVobuTicks = 27000000;

void MakeCell(VOBSNode& vobs) {
    CCellNode& cell = vobs.AppendBlock().AppendVNode().AppendCell();
    cell.ID = 1;
    for (int k = 0; k < kVobus; ++k) {
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.StartTime = int64_t(k) * kVobuTicks;
        vobu.PlayTime = kVobuTicks;
        vobu.VidPlayTime = k % 10 == 9 ? 0 : kVobuTicks;
        vobu.LBNumber = uint32_t(k) * 300;
    }
    cell.PlayTime = int64_t(kVobus) * kVobuTicks;
}

void BM_ComputeSearchIndices(benchmark::State& state) {
    VOBSNode vobs;
    MakeCell(vobs);
    for (auto _ : state) {
        ComputeSearchIndices(vobs);
        benchmark::ClobberMemory();
    }
    state.counters["vobus_per_s"] =
        benchmark::Counter(double(state.iterations()) * kVobus, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeSearchIndices)->Unit(benchmark::kMillisecond);

void BM_ComputeSearchInformation(benchmark::State& state) {
    VOBSNode vobs;
    MakeCell(vobs);
    ComputeSearchIndices(vobs);
    const CCellNode& cell = vobs.Blocks()[0].VOB(0).Cells()[0];
    SearchInformation values{};
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const CVobuNode& vobu : cell.VOBUs()) sum += ComputeSearchInformation(vobu, values) + values[1];
        benchmark::DoNotOptimize(sum);
    }
    state.counters["vobus_per_s"] =
        benchmark::Counter(double(state.iterations()) * kVobus, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeSearchInformation)->Unit(benchmark::kMillisecond);

} // namespace
