// The VOB node's pack planners and stream muxers on a 2-hour title VOB (video of about 5.7 Mbit/s, two
// AC-3 streams of 448 kbit/s, a subpicture stream, a NAV pack per 0.5 s VOBU): every stream cut into
// packs by the planners of its kind, then given SCRs by the simple muxer over the muxers of the kinds.
// Counter "packs" is the number of packs of the plan. Anchor: a whole multiplexer of the same kind of
// material handles about 71,000 packs/s (114 MB in 0.78 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>

#include "bench/BenchMux.h"
#include "bench/BenchTitle.h"
#include "dvd/build/MuxScheduler.h"
#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/StreamMuxers.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"

namespace {

using namespace benchtitle;

const int64_t kPlannerTitleEnd = int64_t(kPictures + 4) * kFrame;
constexpr int64_t kPlannerVobuLength = 13513500; // 15 frames

// The title VOB with its access-unit lists registered as the planning leaves them; built once.
class PlannerTitle {
public:
    PlannerTitle() {
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        const int64_t vobus = (kPlannerTitleEnd + kPlannerVobuLength - 1) / kPlannerVobuLength;
        cell.VOBUs().reserve(size_t(vobus));
        for (int64_t i = 0; i < vobus; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = i * kPlannerVobuLength;
            vobu.PlayTime = kPlannerVobuLength;
        }
        vob.PlayTime = vobus * kPlannerVobuLength;

        auto& video = AUListAs<VideoAUList>(Register(std::make_unique<VideoAUList>(kField), 0));
        video.Reserve(kPictures);
        for (uint32_t i = 0; i < kPictures; ++i) video.AddAU(TitlePicture(i));
        video.ComputeDTS(vob.PlayTime);
        for (uint32_t n = 0; n < 2; ++n) {
            auto& ac3 = AUListAs<AudioAUList48K>(Register(std::make_unique<AudioAUList48K>(kStreamAC3), n));
            for (uint32_t i = 0; i < kAC3Frames; ++i) ac3.AddAU(1792, int64_t(i) * kAC3Period);
        }
        auto& spu = AUListAs<SPUAUList>(Register(std::make_unique<SPUAUList>(kField), 0));
        for (int64_t t = kFrame * 30; t + 100 * kFrame < kPlannerTitleEnd; t += 120 * kFrame)
            spu.AddAU(SPUAURecord{8000, t, 90 * kFrame});
        auto& nav = AUListAs<PCIAUList>(Register(std::make_unique<PCIAUList>(kField), 0));
        for (int64_t i = 0; i < vobus; ++i)
            nav.AddAU(PCIAURecord{i * kPlannerVobuLength, kPlannerVobuLength});
    }

    // Drops the pack lists and VOBU sizes of an earlier plan, then plans every stream.
    void PlanPacks() {
        vob.PackLists().clear();
        for (CVobuNode& vobu : vob.Cells()[0].VOBUs()) vobu.PackCount = 0;
        PackPlannerSet planners;
        vob.MakePackPlanners(planners);
        for (auto& [key, planner] : planners) RunPackPlanner(*planner);
    }

    int64_t Packs() const {
        int64_t total = 0;
        for (const auto& entry : vob.PackLists()) total += entry.second->PackCount();
        return total;
    }

    CVNode vob;

private:
    AUList* Register(std::unique_ptr<AUList> list, uint32_t number) {
        vob.Streams().insert(KeyIndexPair{list->StreamType(), number});
        return vob.AULists().Register(std::move(list), number);
    }
};

PlannerTitle& Title() {
    static PlannerTitle* title = new PlannerTitle();
    return *title;
}

void BM_PackPlanners2HourTitle(benchmark::State& state) {
    PlannerTitle& title = Title();
    for (auto _ : state) {
        title.PlanPacks();
        benchmark::DoNotOptimize(title.vob.PackLists().size());
    }
    state.SetItemsProcessed(state.iterations() * title.Packs());
    state.counters["packs"] = double(title.Packs());
}
BENCHMARK(BM_PackPlanners2HourTitle)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StreamMuxers2HourTitle(benchmark::State& state) {
    PlannerTitle& title = Title();
    title.PlanPacks();
    std::ostringstream report;
    VOBMuxerSource source(title.vob);
    for (auto _ : state) {
        MuxScheduler scheduler(source, kMuxStartLead, title.vob.EndTime(), 0, report);
        benchmark::DoNotOptimize(benchmux::RunSimpleMux(scheduler, state));
    }
    state.SetItemsProcessed(state.iterations() * title.Packs());
    state.counters["packs"] = double(title.Packs());
}
BENCHMARK(BM_StreamMuxers2HourTitle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
