// Times a benchmark's loop against memcpy of the same number of bytes in the same run, reported as
// the counter "x_memcpy" (1.0 means as fast as copying the bytes).
#pragma once

#include "bench/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// Mean seconds of one memcpy of `bytes` bytes between two buffers of their own: of 50 copies, of one
// in the smoke run (bench/BenchSmoke.h), whose ratios nobody reads.
inline double MemcpySeconds(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    std::memcpy(to.data(), from.data(), bytes); // both buffers touched before timing
    const int copies = BenchSmokeOr(50, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / copies;
}

// Runs `body` once per benchmark iteration and sets "x_memcpy" to its mean time over the time of a
// memcpy of `bytes` bytes, and the bytes processed to `bytes` per iteration.
template <typename Body> void RunAgainstMemcpy(benchmark::State& state, size_t bytes, Body&& body) {
    const double copy = MemcpySeconds(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0 && copy > 0)
        state.counters["x_memcpy"] = seconds / double(state.iterations()) / copy;
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
