// Benchmarks of the time lookups of a track's segment list (FindByTime in both modes, GetSegmentAtTime)
// on 10 000 segments, against std::lower_bound over a vector of the same start times.
//
// The track is bound to its key table, as a project read from a file is. Every query visits the
// segments from the first, so the cost grows with the position of the answer; the queries cycle
// through times spread over the whole time line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kSegmentCount = 10000;
constexpr double kSegmentLength = 2.0; // seconds; segment i covers [2i, 2i + 2)
constexpr uint32_t kQueryCount = 64;

// A program chain (bound with its children) with one video track of kSegmentCount back-to-back
// segments, and the query times.
struct SegmentTimeLine {
    NodePtr root{new AVTree(InternName("Project"))};
    PGCEditor pgc;
    TrackEditor track;
    SegmentArray segments;
    std::vector<double> starts;
    std::vector<double> queries;

    SegmentTimeLine() {
        AVTree* node = root->AsTree()->NewChildArray("PGC")->NewChildTree("Apgc");
        DravelCore::PGCEditorBase::kSchema.BindSchema(node, 8);
        pgc = PGCEditor(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
        track = pgc.GetTrackArray().AddTrack(1, false);
        segments = track.GetStreamArray();
        for (uint32_t i = 0; i < kSegmentCount; ++i) {
            SegmentEditor segment = segments.InsertNewAt(i);
            segment.SetPgcRelativeStartTime(i * kSegmentLength);
            segment.SetPgcRelativePlayTime(kSegmentLength);
            starts.push_back(i * kSegmentLength);
        }
        // Spread over the time line by a stride coprime with the count; each falls inside a
        // segment, a quarter into it.
        for (uint32_t q = 0; q < kQueryCount; ++q) {
            const uint32_t index = (q * 7919u + 13u) % kSegmentCount;
            queries.push_back(index * kSegmentLength + kSegmentLength / 4);
        }
    }
};

SegmentTimeLine& TimeLine() {
    static SegmentTimeLine timeLine;
    return timeLine;
}

void BM_FindByTimeContaining(benchmark::State& state) {
    SegmentTimeLine& line = TimeLine();
    uint32_t q = 0;
    for (auto _ : state) {
        SegmentEditor found = line.segments.FindByTime(line.queries[q], 0.0, 0.0);
        benchmark::DoNotOptimize(found.GetNode());
        q = (q + 1) % kQueryCount;
    }
}
BENCHMARK(BM_FindByTimeContaining)->Unit(benchmark::kMicrosecond);

void BM_FindByTimeExact(benchmark::State& state) {
    SegmentTimeLine& line = TimeLine();
    uint32_t q = 0;
    for (auto _ : state) {
        // The segment's own start and play time within the tolerance of 1/3000 s.
        const double start = line.queries[q] - kSegmentLength / 4;
        SegmentEditor found = line.segments.FindByTime(start, kSegmentLength, 1.0 / 3000.0);
        benchmark::DoNotOptimize(found.GetNode());
        q = (q + 1) % kQueryCount;
    }
}
BENCHMARK(BM_FindByTimeExact)->Unit(benchmark::kMicrosecond);

void BM_GetSegmentAtTime(benchmark::State& state) {
    SegmentTimeLine& line = TimeLine();
    uint32_t q = 0;
    for (auto _ : state) {
        SegmentEditor found = line.segments.GetSegmentAtTime(line.queries[q]);
        benchmark::DoNotOptimize(found.GetNode());
        q = (q + 1) % kQueryCount;
    }
}
BENCHMARK(BM_GetSegmentAtTime)->Unit(benchmark::kMicrosecond);

// The reference: the first start not before the time, by binary search
// over the start times held in a vector.
void BM_LowerBoundOverStarts(benchmark::State& state) {
    SegmentTimeLine& line = TimeLine();
    uint32_t q = 0;
    for (auto _ : state) {
        const auto it = std::lower_bound(line.starts.begin(), line.starts.end(), line.queries[q]);
        benchmark::DoNotOptimize(it);
        q = (q + 1) % kQueryCount;
    }
}
BENCHMARK(BM_LowerBoundOverStarts)->Unit(benchmark::kMicrosecond);

} // namespace
