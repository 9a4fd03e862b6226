// The value in force on a continuous time line at increasing times: one editor (search position)
// against a fresh editor per query and against std::upper_bound on a plain vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/schemas/stream/TimelineParams.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kTimelineEntries = 100000;
constexpr uint32_t kQueries = 100000;
constexpr double kStart = 30.0;
constexpr double kStep = 0.04;                         // seconds between entries
constexpr double kDuration = kTimelineEntries * kStep; // the last entry holds to the end

// A bound time line of kTimelineEntries entries made without an undo log, kept for the whole program.
struct TimeLineFixture {
    NodePtr root{new AVTree(InternName("TLCONTPARAMS"))};
    std::vector<double> times; // relative, as stored
    std::vector<uint32_t> values;

    TimeLineFixture() {
        Stream::RegisterTimelinePrototypes();
        Stream::TLCONTPARAMSEditor line(Locator());
        line.BindSchema(0);
        line.SetTLSTART(kStart);
        line.SetTLDURATION(kDuration);
        Stream::TLPARAMArray list = line.GetParamArray();
        for (uint32_t i = 0; i < kTimelineEntries; ++i) {
            list.InsertEntry(i, i * kStep, i);
            times.push_back(i * kStep);
            values.push_back(i);
        }
    }
    EditorLocator Locator() const {
        return EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr};
    }
};

const TimeLineFixture& Fixture() {
    static const TimeLineFixture* const fixture = new TimeLineFixture();
    return *fixture;
}

// The i-th of kQueries increasing query times, spread over the whole line.
double QueryTime(uint32_t i) {
    return kStart + (i + 0.5) * (kDuration / kQueries);
}

void BM_GetValueAtOneEditor(benchmark::State& state) {
    const TimeLineFixture& fixture = Fixture();
    for (auto _ : state) {
        Stream::TLCONTPARAMSEditor line(fixture.Locator());
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kQueries; ++i) {
            uint32_t value = 0;
            line.GetValueAt(value, QueryTime(i));
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQueries);
}

void BM_GetValueAtFreshEditorPerQuery(benchmark::State& state) {
    const TimeLineFixture& fixture = Fixture();
    const uint32_t queries = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < queries; ++i) {
            Stream::TLCONTPARAMSEditor line(fixture.Locator());
            uint32_t value = 0;
            line.GetValueAt(value, QueryTime(i * (kQueries / queries)));
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * queries);
}

void BM_UpperBoundOnAVector(benchmark::State& state) {
    const TimeLineFixture& fixture = Fixture();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kQueries; ++i) {
            const double relative = QueryTime(i) - kStart;
            const auto it = std::upper_bound(fixture.times.begin(), fixture.times.end(), relative);
            if (it != fixture.times.begin())
                sum += fixture.values[static_cast<size_t>(it - fixture.times.begin()) - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQueries);
}

} // namespace

BENCHMARK(BM_GetValueAtOneEditor)->Unit(benchmark::kMillisecond);
// A fresh editor scans from the first entry: 100,000 queries would take minutes, so a sample of
// queries spread over the same times is timed; compare the time per item.
// The smoke run (bench/BenchSmoke.h) times 50.
BENCHMARK(BM_GetValueAtFreshEditorPerQuery)
    ->Arg(BenchSmokeOr<int64_t>(500, 50))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpperBoundOnAVector)->Unit(benchmark::kMillisecond);
