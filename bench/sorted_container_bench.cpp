// Speed of the sorted header containers' key search: Find on a picture container of 100,000 units (keys
// two fields apart, plus the sentinel) against std::lower_bound over a plain vector of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dvd/streams/mpeg/SortedContainers.h"

namespace {

constexpr uint32_t kUnits = 100000;

const MPVNav::PicHeaderContainer& Pictures() {
    static const MPVNav::PicHeaderContainer* made = [] {
        auto* c = new MPVNav::PicHeaderContainer();
        for (uint32_t i = 0; i < kUnits; ++i)
            c->Add(MPVNav::PictureHeader{0, uint16_t(i % 15), 2, 0x62}, {i * 4096ull, i * 2});
        c->CompleteEdits({kUnits * 4096ull, kUnits * 2});
        return c;
    }();
    return *made;
}

// Query keys spread over the whole range, odd and even, in random order.
const std::vector<uint32_t>& Queries() {
    static const std::vector<uint32_t> queries = [] {
        std::mt19937 random(42);
        std::vector<uint32_t> q(4096);
        for (uint32_t& k : q) k = uint32_t(random() % (kUnits * 2));
        return q;
    }();
    return queries;
}

void BM_ContainerFindBefore(benchmark::State& state) {
    const auto& c = Pictures();
    const auto& q = Queries();
    size_t i = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        int32_t found = 0;
        sum += c.Find({0, q[i++ & 4095]}, true, true, &found)->sort.offset;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerFindBefore);

void BM_ContainerFindAfter(benchmark::State& state) {
    const auto& c = Pictures();
    const auto& q = Queries();
    size_t i = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        int32_t found = 0;
        sum += c.Find({0, q[i++ & 4095]}, false, true, &found).Index();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerFindAfter);

void BM_StdLowerBound(benchmark::State& state) {
    std::vector<uint32_t> keys(kUnits + 1);
    for (uint32_t i = 0; i <= kUnits; ++i) keys[i] = i * 2;
    const auto& q = Queries();
    size_t i = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        sum += size_t(std::lower_bound(keys.begin(), keys.end(), q[i++ & 4095]) - keys.begin());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdLowerBound);

} // namespace
