// The smoke run of the benchmark programs: scripts/bench-smoke.sh sets CORVANE_BENCH_SMOKE=1 and runs
// every program once, interleaved with two repetitions, to show that each benchmark runs to its end,
// not to measure it. There a benchmark whose one iteration is long takes the least it offers: the first
// (smallest) of its sizes, one iteration where it fixes several, and the shortest signal, media or tree
// its set-up makes, so that every code path of the benchmark still runs. Without the variable (or with
// any other value) every benchmark measures what it always did. The variable is read once, at the
// benchmarks' registration (static initialisation) or their set-up, whichever comes first.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline bool BenchSmoke() {
    static const bool smoke = [] {
        const char* value = std::getenv("CORVANE_BENCH_SMOKE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return smoke;
}

// `measured` in a benchmark run, `smoke` in the smoke run.
template <typename T> T BenchSmokeOr(T measured, T smoke) {
    return BenchSmoke() ? smoke : measured;
}

// A benchmark's fixed iteration count: one in the smoke run.
inline benchmark::IterationCount BenchIterations(benchmark::IterationCount measured) {
    return BenchSmoke() ? 1 : measured;
}

// The sizes after a benchmark's first (smallest) one, registered only outside the smoke run:
// BENCHMARK(f)->Arg(500)->Apply(BenchLargerArgs<1000, 2000>).
template <int64_t... Sizes> void BenchLargerArgs(benchmark::internal::Benchmark* benchmark) {
    if (!BenchSmoke()) (benchmark->Arg(Sizes), ...);
}
