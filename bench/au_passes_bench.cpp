// Both access-unit passes of a domain over a 2-hour NTSC title VOB: 215,784 pictures (GOPs of 15) and
// 225,000 AC-3 frames, read from readers that make their units on the fly, with 14,400 VOBUs of 0.5 s
// for the navigation list. Counter "units" is the number of pictures and frames planned per pass pair.
// The smoke run (bench/BenchSmoke.h) plans 5 minutes: 8,991 pictures and 9,375 frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/BenchSmoke.h"
#include "dvd/build/BlockLists.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUPasses.h"
#include "dvd/planning/AUPlanners.h"
#include "dvd/streams/VideoAccessUnit.h"

namespace {

// In 27 MHz ticks. Named apart from the shared title's constants (bench/BenchTitle.h, in other units),
// which the row's other sources reach through a using-directive: in a unity batch with them, these
// would be the ones found.
constexpr int64_t kPassesField = 450450;
constexpr int64_t kPassesFrame = 2 * kPassesField;
const uint32_t kPassesPictures = BenchSmokeOr<uint32_t>(215784, 8991); // 2 hours at 29.97 frames per second
const uint32_t kPassesAC3Frames = BenchSmokeOr<uint32_t>(225000, 9375);
constexpr int64_t kPassesAC3Period = 864000;
const int64_t kPassesTitle = int64_t(kPassesPictures) * kPassesFrame;
constexpr int64_t kPassesVobu = 15 * kPassesFrame;

// Unit i of a stream: a frame picture (I at each GOP start, else P) or an AC-3 frame of 1536 bytes.
class SyntheticReader : public TrackAUReader {
public:
    SyntheticReader(bool video, uint32_t count) : video_(video), count_(count) { Make(); }
    std::unique_ptr<TrackAUReader> Clone() const override { return std::make_unique<SyntheticReader>(*this); }
    uint32_t SourceID() const override { return 1; }
    uint16_t GetStreamNumber() const override { return 0; }
    const TrackAccessUnit* GetCurrentAccessUnit() override {
        unit_.picture = video_ ? &picture_ : nullptr;
        return index_ < count_ ? &unit_ : nullptr;
    }
    int32_t NextAccessUnit() override {
        if (++index_ >= count_) return -19901;
        Make();
        return 0;
    }
    bool GetVideoParams(VideoStreamParams& out) override {
        out.tvSystem = 2;
        out.width = 720;
        out.height = 480;
        out.aspectRatio = 2;
        out.compression = 1;
        return video_;
    }
    bool GetAudioParams(AudioStreamParams& out) override {
        out.coding = 1;
        out.sampleRate = 48000;
        out.channels = 6;
        return !video_;
    }

private:
    void Make() {
        if (video_) {
            const bool gop = index_ % 15 == 0;
            unit_ = TrackAccessUnit{0x10001, int64_t(index_) * kPassesFrame, kPassesFrame,
                                    gop ? 60000u : 20000u, nullptr};
            picture_.codingType = gop ? 1 : 2;
            picture_.hasGOPHeader = gop ? 1 : 0;
            picture_.pictureStructure = 2;
            picture_.topFieldFirst = 1;
        } else {
            unit_ =
                TrackAccessUnit{0x30004, int64_t(index_) * kPassesAC3Period, kPassesAC3Period, 1536, nullptr};
        }
    }

    bool video_;
    uint32_t count_;
    uint32_t index_ = 0;
    TrackAccessUnit unit_;
    VideoAccessUnit picture_;
};

class SyntheticFactory : public TrackAUReaderFactory {
public:
    std::unique_ptr<TrackAUReader> Open(const ESTrack& track, CVNode&) const override {
        if (track.format == 0x10001) return std::make_unique<SyntheticReader>(true, kPassesPictures);
        return std::make_unique<SyntheticReader>(false, kPassesAC3Frames);
    }
};

// A title domain of one VOB with a video and an AC-3 track and its VOBUs.
std::unique_ptr<DomainContent> MakeDomain() {
    auto domain = std::make_unique<DomainContent>();
    CVNode& vob = domain->vobs.AppendBlock().AppendVNode();
    vob.PlayTime = kPassesTitle;
    CCellNode& cell = vob.AppendCell();
    cell.ID = 1;
    cell.PlayTime = kPassesTitle;
    cell.VOBUs().reserve(size_t(kPassesTitle / kPassesVobu) + 1);
    for (int64_t t = 0; t < kPassesTitle; t += kPassesVobu) {
        CVobuNode& vobu = cell.AppendVOBU();
        vobu.StartTime = t;
        vobu.PlayTime = kPassesTitle - t < kPassesVobu ? kPassesTitle - t : kPassesVobu;
    }
    auto plan = std::make_shared<ESPlan>(0, 0);
    for (uint32_t format : {0x10001u, 0x30004u}) {
        ESTrack& track = plan->AppendTrack();
        track.format = format;
        ESSegment segment;
        segment.duration = kPassesTitle;
        track.segments.push_back(segment);
    }
    vob.SetStreamPlan(plan);
    return domain;
}

void BM_BothAccessUnitPasses(benchmark::State& state) {
    const SyntheticFactory readers;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DomainContent> domain = MakeDomain();
        state.ResumeTiming();
        FirstPassAUPlanner(*domain, readers, Tickler());
        SecondPassAUPlanner(*domain, readers, Tickler());
        benchmark::DoNotOptimize(domain->vobs.Blocks().front().VOB(0).AULists().Size());
        state.PauseTiming();
        domain.reset();
        state.ResumeTiming();
    }
    state.counters["units"] = double(kPassesPictures + kPassesAC3Frames);
    state.SetItemsProcessed(int64_t(state.iterations()) * (kPassesPictures + kPassesAC3Frames));
}
BENCHMARK(BM_BothAccessUnitPasses)->Unit(benchmark::kMillisecond);

} // namespace
