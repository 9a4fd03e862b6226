// The backward multiplexer on a 2-hour title VOB (video of about 5.7 Mbit/s, two AC-3 streams of 448
// kbit/s, a subpicture stream, optionally a NAV pack per 0.5 s VOBU): packs given an SCR per second by
// the simple and by the advanced muxer. Counter "packs" is the number of packs of the plan. Anchors for
// whole multiplexers of the same kind of material: about 153,000 packs/s (116 MB in 0.37 s) and 71,000
// packs/s (114 MB in 0.78 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "bench/BenchMux.h"
#include "bench/BenchTitle.h"
#include "dvd/build/MuxScheduler.h"
#include "dvd/build/PackList.h"
#include "dvd/build/StreamMuxer.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/ChunkPlan.h"
#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using namespace benchtitle;

const int64_t kTitleEnd = int64_t(kPictures + 4) * kFrame;
// That makes 900,900 ticks a frame; at 27,000,000 ticks a second a VOBU lasts 0.5005 s.
constexpr int64_t kVobuLength = 13513500; // 15 frames

class BenchMuxer : public StreamMuxer {
public:
    BenchMuxer(PackList& list, MuxScheduler& scheduler, CVNode* vob, int32_t bufferSize,
               int32_t arrivalOffset)
        : StreamMuxer(list, scheduler, {vob}, bufferSize, arrivalOffset) {}
    BenchMuxer(const BenchMuxer&) = default;
    // Copies through the defaulted copy constructor, so a clone made through the base class is
    // again a BenchMuxer.
    std::unique_ptr<StreamMuxer> Clone() const override { return std::make_unique<BenchMuxer>(*this); }
};

// The title VOB with its access-unit lists and planned packs; built once.
class BenchTitle : public StreamMuxerSource {
public:
    explicit BenchTitle(bool withNav) {
        CCellNode& cell = vob_.AppendCell();
        cell.ID = 1;
        // Rounds up so that a partial last VOBU still counts: a title of 31 frames would get (31 +
        // 14) / 15 = 3.
        const int64_t vobus = (kTitleEnd + kVobuLength - 1) / kVobuLength;
        cell.VOBUs().reserve(size_t(vobus));
        for (int64_t i = 0; i < vobus; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = i * kVobuLength;
            vobu.PlayTime = kVobuLength;
        }
        vob_.PlayTime = vobus * kVobuLength;

        auto video = std::make_unique<VideoAUList>(kField);
        video->Reserve(kPictures);
        for (uint32_t i = 0; i < kPictures; ++i) video->AddAU(TitlePicture(i));
        // Needs all pictures in the list, and must come before Plan, which takes the list over and
        // picks each pack's VOBU from the decoding times.
        video->ComputeDTS(vob_.PlayTime);
        Plan(std::move(video), 0, 23, 0, 0);
        for (uint32_t n = 0; n < 2; ++n) {
            auto ac3 = std::make_unique<AudioAUList48K>(kStreamAC3);
            // 1792 bytes are 14,336 bits, which at 448 kbit/s is one AC-3 frame of 32 ms.
            for (uint32_t i = 0; i < kAC3Frames; ++i) ac3->AddAU(1792, int64_t(i) * kAC3Period);
            Plan(std::move(ac3), n, 28, 4, 0);
        }
        auto spu = std::make_unique<SPUAUList>(kField);
        // One unit every 120 frames, each lasting 90, leaves gaps of 30; the limit of 100 frames
        // makes the last one finish more than 10 frames before the title's end.
        for (int64_t t = kFrame * 30; t + 100 * kFrame < kTitleEnd; t += 120 * kFrame)
            spu->AddAU(SPUAURecord{8000, t, 90 * kFrame});
        Plan(std::move(spu), 0, 24, 1, 0);
        if (withNav) {
            auto nav = std::make_unique<PCIAUList>(kField);
            for (int64_t i = 0; i < vobus; ++i) nav->AddAU(PCIAURecord{i * kVobuLength, kVobuLength});
            // A nonzero last argument replaces the payload that Plan would otherwise derive from
            // the pack size.
            Plan(std::move(nav), 0, 45, 0, int32_t(kNavAccessUnitBytes));
        }
    }

    void MakeStreamMuxers(MuxScheduler& scheduler) override {
        for (auto& [key, list] : vob_.PackLists()) {
            // These defaults serve the AC-3 lists; the tests below replace them for the other
            // kinds. The NAV case occurs only in a title built with NAV.
            int32_t size = 4096, offset = 18;
            if (key.kind == kStreamVideo) size = 237568, offset = 0;
            if (key.kind == kStreamSPU) size = 53248, offset = 1;
            if (key.kind == kStreamNAV) size = 2940, offset = 1;
            scheduler.AddMuxer(std::make_unique<BenchMuxer>(*list, scheduler, &vob_, size, offset));
        }
    }

    int64_t EndTime() const { return vob_.EndTime(); }
    int64_t Packs() const {
        int64_t total = 0;
        for (const auto& entry : vob_.PackLists()) total += entry.second->PackCount();
        return total;
    }

private:
    // Cuts the list into packs, each in the VOBU of its first unit's decoding time.
    void Plan(std::unique_ptr<AUList> au, uint32_t number, int32_t header, int32_t privateHeader,
              int32_t maxPayload) {
        // The list is stored first because the PackList is built on a reference to it. Holding it
        // by unique_ptr keeps its address fixed when lists_ grows.
        lists_.push_back(std::move(au));
        const AUList& list = *lists_.back();
        auto packs = std::make_shared<PackList>(
            list, &vob_, std::make_unique<packtest::FixedChunkPlan>(header, privateHeader, INT64_MAX));
        packs->SetStreamNumber(int32_t(number));
        std::vector<CVobuNode>& vobus = vob_.Cells()[0].VOBUs();
        // Takes the same arguments as the plan handed to the PackList above, so the cuts made here
        // follow the same header sizes; change both together.
        packtest::FixedChunkPlan plan(header, privateHeader, INT64_MAX);
        AUByteCursor cursor(list.Begin());
        while (!cursor.Iterator().AtEnd()) {
            // Times below zero go to the first VOBU and times past the end to the last. For
            // example, t = 30,000,000 gives index 2, the third VOBU. The pointers stay valid
            // because the constructor appends all VOBUs before its first call of Plan.
            const int64_t t = std::max<int64_t>(0, cursor.Iterator().DecodingTime());
            CVobuNode* vobu = &vobus[std::min<size_t>(size_t(t / kVobuLength), vobus.size() - 1)];
            // With 2048-byte packs this leaves 2025 bytes for video, 2016 for AC-3 and 2023 for
            // the subpicture.
            plan.Plan(vobu, cursor, maxPayload != 0 ? maxPayload : kPackBytes - header - privateHeader);
            packs->AppendPack(plan.auBytes, vobu);
            // Moves on by exactly what the pack took, so a unit may continue in the next pack. The
            // loop ends only if each plan takes at least one byte.
            cursor.Advance(plan.auBytes);
        }
        packs->ResizeSCRs(uint32_t(packs->PackCount()));
        // The stream number is set before the key is read here; a second list with an equal key
        // would replace the first.
        vob_.PackLists()[packs->Key()] = packs;
    }

    std::vector<std::unique_ptr<AUList>> lists_;
    CVNode vob_;
};

BenchTitle& Title(bool withNav) {
    static BenchTitle* plain = nullptr;
    static BenchTitle* navigated = nullptr;
    // A reference to the chosen static pointer, so the assignment below fills that variant's slot
    // and later calls find it. The titles are never deleted and live until the process ends.
    BenchTitle*& title = withNav ? navigated : plain;
    if (title == nullptr) title = new BenchTitle(withNav);
    return *title;
}

void BM_SimpleMuxer2HourTitle(benchmark::State& state) {
    BenchTitle& title = Title(state.range(0) != 0);
    std::ostringstream report;
    for (auto _ : state) {
        MuxScheduler scheduler(title, kMuxStartLead, title.EndTime(), 0, report);
        benchmark::DoNotOptimize(benchmux::RunSimpleMux(scheduler, state));
    }
    // Items are packs, so the reported items per second can be compared directly with the packs/s
    // anchors above.
    state.SetItemsProcessed(state.iterations() * title.Packs());
    state.counters["packs"] = double(title.Packs());
}
BENCHMARK(BM_SimpleMuxer2HourTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AdvancedMuxer2HourTitle(benchmark::State& state) {
    BenchTitle& title = Title(state.range(0) != 0);
    std::ostringstream report;
    for (auto _ : state) {
        AdvancedMuxScheduler scheduler(title, kMuxStartLead, title.EndTime(), report);
        // Steps until the scheduler reports the end by returning true. A mux key coming back from
        // a step counts as an overflow: the error is recorded, and the break leaves only this
        // inner loop.
        for (;;) {
            KeyIndexPair key;
            bool continued = false;
            if (scheduler.Step(true, key, continued)) break;
            if (IsMuxKey(key)) {
                state.SkipWithError("the advanced muxer overflowed");
                break;
            }
        }
        benchmark::DoNotOptimize(scheduler.SCR());
    }
    state.SetItemsProcessed(state.iterations() * title.Packs());
    state.counters["packs"] = double(title.Packs());
}
// Argument 0 runs the title without NAV packs and 1 the one with them, as for the simple muxer, so
// the results pair up.
BENCHMARK(BM_AdvancedMuxer2HourTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
