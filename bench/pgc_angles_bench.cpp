// Benchmark of the program chain's angle-boundary test: every entry point of a program chain with
// 99 chapters and three angle tracks, on a plain and on a bound program chain, against the same walk
// over vectors of times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kAngleChapters = 99;
constexpr uint32_t kAngles = 3;
constexpr double kChapterLength = 60.0;

// A title program chain: a main video track and kAngles angle tracks, each cut into kAngleChapters
// segments of kChapterLength seconds, and an entry point at every cut. The last angle track lacks
// the segment of chapter 50, so that the entry points at both ends of the gap are misaligned.
struct AngleTitle {
    NodePtr root{new AVTree(InternName("DR"))};
    PGCEditor pgc;
    std::vector<double> entryTimes;

    explicit AngleTitle(bool bound) {
        AVTree* node = root->AsTree()->NewChildArray("PGC")->NewChildTree("Apgc");
        if (bound) DravelCore::PGCEditorBase::kSchema.BindSchema(node, 8);
        pgc = PGCEditor(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
        pgc.SetDomainType(4);
        TrackArray tracks = pgc.GetTrackArray();
        for (uint32_t t = 0; t <= kAngles; ++t) {
            SegmentArray segments = tracks.InsertTrackAt(t, 1, false).GetStreamArray();
            for (uint32_t c = 0; c < kAngleChapters; ++c) {
                if (t == kAngles && c == 50) continue;
                SegmentEditor segment = segments.Append();
                segment.SetPgcRelativeStartTime(c * kChapterLength);
                segment.SetPgcRelativePlayTime(kChapterLength);
            }
        }
        for (uint32_t c = 0; c < kAngleChapters; ++c) {
            pgc.InsertEntryPointAtTime(c * kChapterLength);
            entryTimes.push_back(c * kChapterLength);
        }
    }
};

void BM_AreAnglesMisalignedAt(benchmark::State& state) {
    AngleTitle title(state.range(0) != 0);
    for (auto _ : state) {
        uint32_t misaligned = 0;
        const uint32_t count = title.pgc.GetEntryPointCount();
        for (uint32_t i = 0; i < count; ++i) {
            misaligned += title.pgc.AreAnglesMisalignedAt(title.pgc.GetEntryPointAt(i).GetPgcRelativeTime());
        }
        benchmark::DoNotOptimize(misaligned);
        if (misaligned != 2) state.SkipWithError("expected two misaligned entry points");
    }
    state.SetItemsProcessed(state.iterations() * kAngleChapters);
    state.SetLabel(state.range(0) != 0 ? "bound" : "plain");
}
BENCHMARK(BM_AreAnglesMisalignedAt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same walk over the start and end times held in vectors: the floor of what the test costs.
void BM_AnglesOverVectors(benchmark::State& state) {
    std::vector<std::vector<std::pair<double, double>>> angles(kAngles);
    for (uint32_t t = 0; t < kAngles; ++t) {
        for (uint32_t c = 0; c < kAngleChapters; ++c) {
            if (t + 1 == kAngles && c == 50) continue;
            angles[t].emplace_back(c * kChapterLength, (c + 1) * kChapterLength);
        }
    }
    const double tolerance = PGCEditor::kTimeTolerance;
    for (auto _ : state) {
        uint32_t misaligned = 0;
        for (uint32_t c = 0; c < kAngleChapters; ++c) {
            const double t = c * kChapterLength;
            uint32_t starts = 0, ends = 0, both = 0;
            for (const auto& segments : angles) {
                bool s = false, e = false;
                for (const auto& [start, end] : segments) {
                    const bool sn = std::fabs(start - t) < tolerance, en = std::fabs(end - t) < tolerance;
                    if (sn) {
                        (en ? e : s) = true;
                        break;
                    }
                    if (en) {
                        e = true;
                    } else if (start < t && t < end) {
                        s = e = true;
                    }
                    if (start > t) break;
                }
                both += s && e;
                starts += s && !e;
                ends += e && !s;
            }
            misaligned += (starts > 0 && ends > 0) || (both > 0 && (starts > 0 || ends > 0));
        }
        benchmark::DoNotOptimize(misaligned);
        if (misaligned != 2) state.SkipWithError("expected two misaligned entry points");
    }
    state.SetItemsProcessed(state.iterations() * kAngleChapters);
}
BENCHMARK(BM_AnglesOverVectors)->Unit(benchmark::kMicrosecond);

} // namespace
