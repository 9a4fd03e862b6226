// Benchmark of FindEntryPointOfSegment over all segments of 99 chapters: duration per call or computed once.
//
// Both forms must find the same entry points. The duration is computed within a call only when its walk
// reaches the last entry point; the eager row computes it at the start of every call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kChapters = 99;
constexpr double kChapterSeconds = 10.0;

// A bound project with one title set "V" whose title search pointer names the program chain "P":
// 99 chapters of 10 s (entry points at 0, 10, ... s), a video track and an audio track of one
// segment per chapter. The video's stream is PAL 16:9 (the installed loader's answer).
struct ChapterProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor editor{root->AsMultiNode(), AVUndoAccessor()};
    PGCEditor pgc;
    std::vector<SegmentEditor> segments;

    ChapterProject() {
        RegisterProjectEditorPrototypes();
        BuildHooks hooks;
        hooks.loadStreamVideo = [](DREditor&, const std::string&,
                                   uint32_t) -> std::optional<StreamVideoFacts> {
            return StreamVideoFacts{static_cast<eAspectRatioType>(2), static_cast<eVideoFormatType>(1)};
        };
        InstallBuildHooks(hooks);

        editor.BindSchema(8);
        VTSEditor vts = editor.AppendVTS();
        pgc = editor.AppendPGC();
        pgc.SetDomainType(4);
        pgc.SetVtsIDReference(vts.GetName());
        SRPEditor srp = vts.GetVTS_PGCI_SRPArray().Append();
        srp.SetBpIDReference(pgc.GetName());

        TrackEditor video = pgc.InsertTrackOfType(1, false);
        TrackEditor audio = pgc.InsertTrackOfType(2, false);
        for (uint32_t i = 0; i < kChapters; ++i) {
            const double start = i * kChapterSeconds;
            EntryPointEditor entryPoint = pgc.InsertEntryPointAtTime(start);
            entryPoint.SetIsPTT(true);
            video.AddSegment("Asf", 1, "video", Stream::eStreamClassType{}, start, kChapterSeconds);
            audio.AddSegment("Asf", 2, "audio", Stream::eStreamClassType{}, start, kChapterSeconds);
        }
        for (uint32_t t = 0; t < pgc.GetTrackCount(); ++t) {
            TrackEditor track = pgc.GetTrackAt(t);
            for (uint32_t s = 0; s < track.GetSegmentCount(); ++s) segments.push_back(track.GetSegmentAt(s));
        }
    }
};

ChapterProject& Project() {
    static ChapterProject project;
    return project;
}

// The entry point names found for every segment, by either form; a segment without one, or a
// difference between the forms, stops the benchmark.
std::vector<std::string> EntryPointsOf(bool durationOnce) {
    ChapterProject& project = Project();
    std::vector<std::string> names;
    const double duration = PGCStreamInfo::GetPGCDuration(project.pgc);
    for (SegmentEditor& segment : project.segments) {
        EntryPointEditor entryPoint;
        const bool found =
            durationOnce ? PGCStreamInfo::FindEntryPointOfSegment(project.pgc, duration, segment, entryPoint)
                         : PGCStreamInfo::FindEntryPointOfSegment(project.pgc, segment, entryPoint);
        if (!found) throw std::logic_error("segment without entry point");
        names.push_back(entryPoint.GetName());
    }
    return names;
}

void CheckSameEntryPoints() {
    static const bool checked = [] {
        if (EntryPointsOf(false) != EntryPointsOf(true)) throw std::logic_error("the two forms disagree");
        return true;
    }();
    (void)checked;
}

// Each call finds its own way to the last range's end (GetPGCDuration when it gets there).
void BM_EntryPointPerCall(benchmark::State& state) {
    CheckSameEntryPoints();
    ChapterProject& project = Project();
    for (auto _ : state) {
        for (SegmentEditor& segment : project.segments) {
            EntryPointEditor entryPoint;
            bool endsWith = false;
            bool reaches = false;
            benchmark::DoNotOptimize(PGCStreamInfo::FindEntryPointOfSegment(project.pgc, segment, entryPoint,
                                                                            &endsWith, &reaches));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(project.segments.size()));
}
BENCHMARK(BM_EntryPointPerCall)->Unit(benchmark::kMicrosecond);

// The duration computed once per walk over all segments.
void BM_EntryPointDurationOnce(benchmark::State& state) {
    CheckSameEntryPoints();
    ChapterProject& project = Project();
    for (auto _ : state) {
        const double duration = PGCStreamInfo::GetPGCDuration(project.pgc);
        for (SegmentEditor& segment : project.segments) {
            EntryPointEditor entryPoint;
            bool endsWith = false;
            bool reaches = false;
            benchmark::DoNotOptimize(PGCStreamInfo::FindEntryPointOfSegment(project.pgc, duration, segment,
                                                                            entryPoint, &endsWith, &reaches));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(project.segments.size()));
}
BENCHMARK(BM_EntryPointDurationOnce)->Unit(benchmark::kMicrosecond);

// The duration computed at the start of every call, whether the walk needs it or not (the form
// the look-up would have if it did not wait for the last entry point).
void BM_EntryPointEagerDuration(benchmark::State& state) {
    CheckSameEntryPoints();
    ChapterProject& project = Project();
    for (auto _ : state) {
        for (SegmentEditor& segment : project.segments) {
            EntryPointEditor entryPoint;
            bool endsWith = false;
            bool reaches = false;
            const double duration = PGCStreamInfo::GetPGCDuration(project.pgc);
            benchmark::DoNotOptimize(PGCStreamInfo::FindEntryPointOfSegment(project.pgc, duration, segment,
                                                                            entryPoint, &endsWith, &reaches));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(project.segments.size()));
}
BENCHMARK(BM_EntryPointEagerDuration)->Unit(benchmark::kMicrosecond);

// One GetPGCDuration: what a call pays when its walk reaches the last entry point.
void BM_PGCDuration(benchmark::State& state) {
    ChapterProject& project = Project();
    for (auto _ : state) benchmark::DoNotOptimize(PGCStreamInfo::GetPGCDuration(project.pgc));
}
BENCHMARK(BM_PGCDuration)->Unit(benchmark::kMicrosecond);

} // namespace
