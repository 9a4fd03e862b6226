// The (S)VCD multiplex planner on a 74-minute VCD track (about 133,000 pictures and 170,000 audio
// frames, some 333,000 sectors), against a plain loop that only walks the same access units.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

namespace {

constexpr int64_t kMuxBenchFrame = 900900;
constexpr uint32_t kMuxBenchPictures = 133067; // 74 minutes at 29.97 pictures per second
constexpr uint32_t kMuxBenchAudioFrames = 169958;
constexpr uint32_t kMuxBenchGOP = 18;

// A VCD track: closed GOPs of 18 pictures I P B B P B B ... of about 0.95 Mbit/s, and 224 kbit/s audio.
struct MuxBenchTrack {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    SVCDTrackEditor track;
    AUListRegistry lists;

    MuxBenchTrack() : project(root->AsMultiNode(), AVUndoAccessor()) {
        RegisterProjectEditorPrototypes();
        project.BindSchema(8);
        project.SetProjectType(static_cast<eProjectType>(2));
        track = project.GetSVCD().GetSVCDTracks().Append();
        VideoAUList& video =
            AUListAs<VideoAUList>(lists.Register(std::make_unique<VideoAUList>(kMuxBenchFrame / 2), 0));
        video.Reserve(kMuxBenchPictures);
        for (uint32_t i = 0; i < kMuxBenchPictures; ++i) {
            const uint32_t k = i % kMuxBenchGOP;
            const uint32_t gop = i / kMuxBenchGOP;
            // Decode order I P B B P B B ...: an anchor shows after the two B-pictures behind it.
            const uint32_t display = k == 0 ? 0 : (k % 3 == 1 ? k + 2 : k - 1);
            VideoAURecord r;
            r.pictureType = k == 0 ? 1 : (k % 3 == 1 ? 2 : 3);
            r.size = r.pictureType == 1   ? 13000
                     : r.pictureType == 2 ? 5000 + (i % 5) * 100
                                          : 2500 + (i % 7) * 50;
            r.pts = (int64_t(gop) * kMuxBenchGOP + display) * kMuxBenchFrame;
            r.duration = kMuxBenchFrame;
            r.gopStart = k == 0;
            video.AddAU(r);
        }
        video.SetTotalDuration(int64_t(kMuxBenchPictures) * kMuxBenchFrame);
        MP2AUList44K& audio = AUListAs<MP2AUList44K>(lists.Register(std::make_unique<MP2AUList44K>(), 0));
        audio.Reserve(kMuxBenchAudioFrames);
        for (uint32_t i = 0; i < kMuxBenchAudioFrames; ++i)
            audio.AddAU(uint16_t(731 + (i % 3 == 0)), int64_t(i) * kSVCDAudioFrameTicks);
    }
};

MuxBenchTrack& Track() {
    static MuxBenchTrack track;
    return track;
}

void BM_SVCDMuxPlan(benchmark::State& state) {
    MuxBenchTrack& t = Track();
    size_t sectors = 0;
    for (auto _ : state) {
        std::vector<SVCDPackInfo> plan;
        std::vector<uint32_t> entries, half, iPictures, five;
        SVCDMuxPlanner planner(t.track, t.lists, plan, entries, half, iPictures, five);
        planner.SetSourceBitRate(1150000);
        if (planner.Plan(Tickler()) != 0) state.SkipWithError("planning failed");
        sectors = plan.size();
        benchmark::DoNotOptimize(plan.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sectors));
    state.counters["sectors"] = double(sectors);
}
BENCHMARK(BM_SVCDMuxPlan)->Unit(benchmark::kMillisecond);

// The least any planner must do: step through every unit of both lists reading size and times.
void BM_PlainWalkOfTheSameUnits(benchmark::State& state) {
    MuxBenchTrack& t = Track();
    for (auto _ : state) {
        uint64_t bytes = 0;
        int64_t times = 0;
        for (const int32_t kind : {int32_t(kStreamVideo), int32_t(kStreamMPA)}) {
            const AUList& list = *t.lists.Find(kind, 0);
            for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it) {
                bytes += it->Size();
                times += it->PTS() + it->Duration() + it->PictureType();
            }
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kMuxBenchPictures + kMuxBenchAudioFrames));
}
BENCHMARK(BM_PlainWalkOfTheSameUnits)->Unit(benchmark::kMillisecond);

} // namespace
