// Benchmark of the block planner over one title chain of 99 chapters and 10 tracks (one video, eight
// AC-3, one subpicture), each track with one segment per chapter: cutting, VOB assignment and summary.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/BlockPlanner.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kChapters = 99;
constexpr uint32_t kAudioTracks = 8;
constexpr double kChapterLength = 60.06; // 1800 NTSC frames

struct BlockTitle {
    NodePtr tree{new AVTree(InternName("DR"))};
    DREditor root;
    std::string name;

    BlockTitle() : root(tree->AsMultiNode(), AVUndoAccessor()) {
        RegisterProjectEditorPrototypes();
        root.BindSchema(10);
        PGCEditor pgc = root.AppendPGC();
        name = pgc.GetName();
        pgc.SetDomainType(2); // a manager menu chain: one angle, no title-set lookup
        AddTrack(pgc, 1, 1, 0x10001);
        for (uint32_t a = 1; a <= kAudioTracks; ++a) AddTrack(pgc, 2, a, 0x30004);
        AddTrack(pgc, 3, 1, 0x40000);
        for (uint32_t c = 0; c < kChapters; ++c) {
            EntryPointEditor entry = pgc.InsertEntryPointAtTime(c * kChapterLength);
            entry.SetBPointType("PGENTRY");
            entry.SetIsPTT(true);
        }
    }

    static void AddTrack(PGCEditor& pgc, int32_t type, uint32_t sequence, uint32_t streamClass) {
        TrackEditor track = pgc.AppendTrack();
        track.SetTrackTypeCode(type);
        track.SetLogicalSequence(sequence);
        for (uint32_t c = 0; c < kChapters; ++c) {
            SegmentEditor segment = track.AppendSegment();
            segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(streamClass));
            segment.SetPgcRelativeStartTime(c * kChapterLength);
            segment.SetPgcRelativePlayTime(type == 3 ? 2.002 : kChapterLength);
            segment.GetStreamRef().SetSFRef("sf");
        }
    }
};

void BM_BlockPlanner99x10(benchmark::State& state) {
    BlockTitle title;
    std::size_t pieces = 0;
    for (auto _ : state) {
        DomainContent domain;
        domain.nav.AppendPGCToFirstLU().Ref = title.name;
        BlockPlanCollection collection;
        BlockPlanner planner;
        planner.Run(title.root, domain, domain.vobs, collection, Tickler());
        pieces = 0;
        for (const VOBPlan& vob : collection.VOBs)
            for (const CellPlan& cell : vob.cells)
                for (const auto& entry : cell.pieces) pieces += entry.second.size();
        benchmark::DoNotOptimize(collection);
    }
    if (pieces < kChapters * (2 + kAudioTracks)) state.SkipWithError("too few pieces planned");
    state.SetItemsProcessed(state.iterations() * kChapters);
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_BlockPlanner99x10)->Unit(benchmark::kMillisecond);

} // namespace
