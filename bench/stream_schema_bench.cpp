// Filling an MPEG map's picture starts through the entry editor, without and with an undo log.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSmoke.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kPicturesPerEntry = 15;

// The benchmark's argument in entries, each with 15 "PictureStart" values, in a map bound to its key
// table; an edit's cost must not grow with the entries already present, with the log or without.
void FillMap(benchmark::State& state, bool withLog) {
    const auto entryCount = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        NodePtr root(new AVTree(InternName("MPEGMap")));
        NodePtr undoRoot(new AVTree(InternName("Undo")));
        const AVUndoAccessor accessor = withLog ? AVUndoAccessor(undoRoot.Get()) : AVUndoAccessor();
        Stream::MPEGMapEditor map(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
        map.BindSchema(0);
        Stream::EntryArray entries = map.GetEntryPoints();
        for (uint32_t e = 0; e < entryCount; ++e) {
            Stream::EntryEditor entry = entries.InsertNamedNew(e, "");
            for (uint32_t p = 0; p < kPicturesPerEntry; ++p) entry.SetPictureStart(p, p * 1024);
        }
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entryCount * kPicturesPerEntry);
}

void BM_PictureStartsWithoutLog(benchmark::State& state) {
    FillMap(state, false);
}
void BM_PictureStartsWithLog(benchmark::State& state) {
    FillMap(state, true);
}

} // namespace

// The smoke run keeps the smallest size (bench/BenchSmoke.h).
BENCHMARK(BM_PictureStartsWithoutLog)
    ->Arg(1000)
    ->Apply(BenchLargerArgs<10000>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureStartsWithLog)->Arg(1000)->Apply(BenchLargerArgs<10000>)->Unit(benchmark::kMillisecond);
