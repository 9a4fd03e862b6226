// Filling an MPEG map's picture starts through the entry editor, without and with an undo log.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSmoke.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/tree/AVTree.h"

namespace {

// A tenth in the smoke run (bench/BenchSmoke.h).
const uint32_t kSchemaEntries = BenchSmokeOr<uint32_t>(10000, 1000);
constexpr uint32_t kPicturesPerEntry = 15;

// 10,000 entries with 15 "PictureStart" values each, in a map bound to its key table.
void FillMap(benchmark::State& state, bool withLog) {
    for (auto _ : state) {
        NodePtr root(new AVTree(InternName("MPEGMap")));
        NodePtr undoRoot(new AVTree(InternName("Undo")));
        const AVUndoAccessor accessor = withLog ? AVUndoAccessor(undoRoot.Get()) : AVUndoAccessor();
        Stream::MPEGMapEditor map(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
        map.BindSchema(0);
        Stream::EntryArray entries = map.GetEntryPoints();
        for (uint32_t e = 0; e < kSchemaEntries; ++e) {
            Stream::EntryEditor entry = entries.InsertNamedNew(e, "");
            for (uint32_t p = 0; p < kPicturesPerEntry; ++p) entry.SetPictureStart(p, p * 1024);
        }
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSchemaEntries * kPicturesPerEntry);
}

void BM_PictureStartsWithoutLog(benchmark::State& state) {
    FillMap(state, false);
}
void BM_PictureStartsWithLog(benchmark::State& state) {
    FillMap(state, true);
}

} // namespace

BENCHMARK(BM_PictureStartsWithoutLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureStartsWithLog)->Unit(benchmark::kMillisecond);
