// Benchmarks of outside programs: runs a shell command per iteration, timed by hand, with a frames per
// second counter for a given number of frames per run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

// Use with UseManualTime(). A failing command ends the benchmark with an error.
inline void RunShellTimed(benchmark::State& state, const std::string& command, int framesPerRun) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("command failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * framesPerRun, benchmark::Counter::kIsRate);
}
