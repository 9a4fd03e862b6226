// Speed of the whole author_dvd example (through the C interface: import, the menu, the VIDEO_TS folder and
// its recording to the simulated recorder, written out as the bridge image) on a program stream of about
// 95 MB (80 s at the DVD rate) made by ffmpeg once per run, beside dvdauthor building a VIDEO_TS folder of
// one title with the same two chapters from the same stream. Each run writes into a fresh folder.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/NoisyDvdStream.h"

namespace {

const NoisyDvdStream& Input() {
    static NoisyDvdStream input;
    static const bool made = (MakeNoisyDvdStream(input, "/tmp/author_dvd_bench_XXXXXX", 80), true);
    (void)made;
    return input;
}

// Runs the command once per iteration after emptying the output folder (not timed).
void RunEach(benchmark::State& state, const std::string& out, const std::string& command) {
    const NoisyDvdStream& in = Input();
    if (in.bytes == 0) {
        state.SkipWithError("ffmpeg made no program stream");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + out + "'").c_str());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.bytes));
}

void BM_AuthorDvdExample(benchmark::State& state) {
    const NoisyDvdStream& in = Input();
    const std::string out = in.folder + "/ours";
    RunEach(state, out,
            std::string(AUTHOR_DVD_BENCH_EXAMPLE) + " '" + in.source + "' '" + out + "' >/dev/null 2>&1");
}
BENCHMARK(BM_AuthorDvdExample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// dvdauthor: the title with chapters at 0 and 5 s, then the manager's tables (no image).
void BM_DvdauthorVideoTS(benchmark::State& state) {
    const NoisyDvdStream& in = Input();
    if (access("/usr/bin/dvdauthor", X_OK) != 0) {
        state.SkipWithError("dvdauthor is missing");
        return;
    }
    const std::string out = in.folder + "/dvdauthor";
    RunEach(state, out,
            "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -t -c 0,5 '" + in.source + "' >/dev/null 2>&1 && " +
                "VIDEO_FORMAT=NTSC dvdauthor -o '" + out + "' -T >/dev/null 2>&1");
}
BENCHMARK(BM_DvdauthorVideoTS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
