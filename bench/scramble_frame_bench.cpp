// The DVD data-frame scrambler over one 2048-byte frame, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "dvd/image/targets/DataFrameScrambler.h"

namespace {

void BM_ScrambleDataFrame(benchmark::State& state) {
    std::vector<uint8_t> frame(kScrambledFrameBytes, 0x5A);
    uint32_t preset = 0x0001;
    RunAgainstMemcpy(state, kScrambledFrameBytes, [&] {
        ScrambleDataFrame(preset, frame.data());
        preset = (preset + 0x0100) & 0x7FFF; // the presets of successive frames differ
        benchmark::DoNotOptimize(frame.data());
    });
}
BENCHMARK(BM_ScrambleDataFrame);

} // namespace
