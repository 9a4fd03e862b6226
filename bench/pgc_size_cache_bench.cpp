// 100 segment edits over a project of 20 title chains, each edit followed by a read of every chain's
// sector estimate: through the PGC size cache (the edited chain recomputed once when the change is
// delivered, the others read from their caches) beside the same reads recomputing every chain's
// estimate after each edit, as a caller without the cache must.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/PGCSizeEstimate.h"
#include "dvd/operations/engine/BitBudgetCalculator.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

constexpr uint32_t kChains = 20;
constexpr uint32_t kSegmentsPerChain = 8;
constexpr uint32_t kEdits = 100;
constexpr double kFrame = 1001.0 / 30000.0;

// A project of kChains title chains in one title set, each with one video track of
// kSegmentsPerChain segments of about 10 s (no streams: the estimate is the navigation of the play
// time).
struct CacheBenchProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor editor;
    std::vector<PGCEditor> chains;

    explicit CacheBenchProject(bool cached) : editor(root->AsMultiNode(), AVUndoAccessor()) {
        static const bool registered = [] {
            RegisterProjectEditorPrototypes();
            return true;
        }();
        (void)registered;
        editor.BindSchema(8);
        const std::string vts = editor.AppendVTS().GetName();
        for (uint32_t c = 0; c < kChains; ++c) {
            PGCEditor pgc = editor.GetPGCArray().Append();
            pgc.SetDomainType(4);
            pgc.SetVtsIDReference(vts);
            TrackEditor video = pgc.InsertTrackOfType(1, true);
            for (uint32_t s = 0; s < kSegmentsPerChain; ++s) {
                SegmentEditor segment = video.AppendSegment();
                segment.SetPgcRelativePlayTime(300 * kFrame);
                segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10001));
            }
            chains.push_back(pgc);
        }
        if (cached) {
            InstallBitBudgetCalculator(editor);
            editor.NotifySubtree();
        }
    }
    // Edit `i` lengthens or shortens one segment of one chain by a frame.
    void Edit(uint32_t i) {
        PGCEditor& pgc = chains[i % kChains];
        SegmentEditor segment = pgc.GetTrackArray().GetAt(0).GetStreamArray().GetAt(i % kSegmentsPerChain);
        segment.SetPgcRelativePlayTime((300 + (i & 1)) * kFrame);
    }
};

// kEdits edits, each followed by a read of every chain's estimate: from the caches after the change
// is delivered, or recomputed.
void RunEdits(benchmark::State& state, bool cached) {
    CacheBenchProject project(cached);
    uint64_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kEdits; ++i) {
            project.Edit(i);
            if (cached) project.editor.NotifySubtree();
            for (PGCEditor& pgc : project.chains)
                sum += cached ? pgc.GetPGCCache().GetBudget() : PGCSizeEstimate::EstimatePGCSectors(pgc);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["edits/s"] =
        benchmark::Counter(double(state.iterations()) * kEdits, benchmark::Counter::kIsRate);
}

void BM_SegmentEditsThroughTheCache(benchmark::State& state) {
    RunEdits(state, true);
}
BENCHMARK(BM_SegmentEditsThroughTheCache)->Unit(benchmark::kMillisecond);

void BM_SegmentEditsRecomputingEveryChain(benchmark::State& state) {
    RunEdits(state, false);
}
BENCHMARK(BM_SegmentEditsRecomputingEveryChain)->Unit(benchmark::kMillisecond);

} // namespace
