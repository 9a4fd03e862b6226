// Pack planning of a 2-hour title: filling every pack of an AC-3 stream (225,000 frames of 768 bytes)
// into a pack list, walking the list with a cursor that re-plans every pack, and walking the packs of a
// 2-hour title (video at 5 Mbit/s, two AC-3 streams, a subpicture stream, NAV packs) in SCR order.
// Counter "packs_per_s" is the rate of packs planned or delivered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/build/BlockLists.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"

namespace {

// 2 hours of 32 ms frames; 2 minutes in the smoke run (bench/BenchSmoke.h).
const uint32_t kChunkAC3Frames = BenchSmokeOr<uint32_t>(225000, 3750);
constexpr int64_t kChunkAC3Period = 42336000; // 1/1,323,000,000 s
constexpr uint32_t kAC3FrameBytes = 768;      // 192 kbit/s

// An AC-3 pack: 28 header bytes and a 4-byte substream header; no unit starts 1.2 s after the first.
class BenchAC3ChunkPlan : public AudioChunkPlan {
public:
    std::unique_ptr<ChunkPlan> Clone() const override { return std::make_unique<BenchAC3ChunkPlan>(*this); }
    void Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t maxPayload) override {
        const int64_t limit = cursor.Iterator().AtEnd() ? 0 : cursor.Iterator().AbsolutePTS() + 32400000;
        ChunkRequest request{cursor, 28, PrivateHeaderSize(), maxPayload, limit};
        Fill(request);
    }
    int32_t PrivateHeaderSize() const override { return 4; }
};

std::unique_ptr<AudioAUList48K> MakeAC3List() {
    auto list = std::make_unique<AudioAUList48K>(kStreamAC3);
    for (uint32_t i = 0; i < kChunkAC3Frames; ++i) list->AddAU(kAC3FrameBytes, int64_t(i) * kChunkAC3Period);
    return list;
}

// Plans every pack of the list as a pack planner does (all in one VOBU here).
void PlanAllPacks(PackList& list, ProgramStreamEntry* vobu) {
    std::unique_ptr<ChunkPlan> plan = list.Prototype().Clone();
    AUByteCursor cursor(list.AUs().Begin());
    while (!cursor.Iterator().AtEnd()) {
        plan->Plan(vobu, cursor, 2048 - 28 - 4);
        list.AppendPack(plan->auBytes, vobu);
        cursor.Advance(plan->auBytes);
    }
    list.ResizeSCRs(uint32_t(list.PackCount()));
}

void BM_FillEveryPack(benchmark::State& state) {
    const std::unique_ptr<AudioAUList48K> aus = MakeAC3List();
    ProgramStreamEntry vobu;
    int64_t packs = 0;
    for (auto _ : state) {
        PackList list(*aus, nullptr, std::make_unique<BenchAC3ChunkPlan>());
        PlanAllPacks(list, &vobu);
        packs += list.PackCount();
        benchmark::DoNotOptimize(list.PackCount());
    }
    state.counters["packs_per_s"] = benchmark::Counter(double(packs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillEveryPack)->Unit(benchmark::kMillisecond);

void BM_CursorReplansEveryPack(benchmark::State& state) {
    const std::unique_ptr<AudioAUList48K> aus = MakeAC3List();
    ProgramStreamEntry vobu;
    PackList list(*aus, nullptr, std::make_unique<BenchAC3ChunkPlan>());
    PlanAllPacks(list, &vobu);
    int64_t packs = 0;
    for (auto _ : state) {
        int64_t bytes = 0;
        for (PackCursor c = list.Begin(); !c.AtEnd(); c.Next()) bytes += c.Plan().auBytes;
        packs += list.PackCount();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["packs_per_s"] = benchmark::Counter(double(packs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursorReplansEveryPack)->Unit(benchmark::kMillisecond);

// The title's length in seconds: 2 hours, 2 minutes in the smoke run (bench/BenchSmoke.h).
const int64_t kPackTitleSeconds = BenchSmokeOr<int64_t>(7200, 120);

// Packs of one stream of the title, with SCRs spread evenly over its length.
void AddTitleStream(CVNode& vob, const AUList& aus, uint32_t number, int64_t packCount,
                    ProgramStreamEntry* vobu) {
    auto list = std::make_unique<PackList>(aus, &vob, std::make_unique<BenchAC3ChunkPlan>());
    list->SetStreamNumber(int32_t(number));
    PackList& stored = PackList::AddList(vob.PackLists(), std::move(list));
    const int64_t span = kPackTitleSeconds * 27000000;
    for (int64_t i = 0; i < packCount; ++i) stored.AppendPack(2000, vobu);
    stored.ResizeSCRs(uint32_t(packCount));
    for (int64_t i = 0; i < packCount; ++i) stored.SCRs()[size_t(i)] = i * (span / packCount);
}

void BM_TitlePackIterator(benchmark::State& state) {
    VOBSNode title;
    CVNode& vob = title.AppendBlock().AppendVNode();
    CVobuNode& vobu = vob.AppendCell().AppendVOBU();
    VideoAUList video(450450);
    VideoAURecord picture;
    picture.size = 20000;
    picture.duration = 900900;
    picture.gopStart = 1;
    video.AddAU(picture);
    AudioAUList48K ac3(kStreamAC3);
    ac3.AddAU(kAC3FrameBytes, 0);
    SPUAUList spu(450450);
    spu.AddAU({2000, 0, 900900});
    PCIAUList nav(450450);
    nav.AddAU({0, 900900, 0, 0, 0, 0});
    // The packs of 2 hours of each stream, in proportion to the title's length.
    const auto packsOf = [](int64_t twoHours) { return twoHours * kPackTitleSeconds / 7200; };
    AddTitleStream(vob, video, 0, packsOf(int64_t(7200) * 5000000 / 8 / 2028), &vobu);
    AddTitleStream(vob, ac3, 0, packsOf(84375), &vobu);
    AddTitleStream(vob, ac3, 1, packsOf(84375), &vobu);
    AddTitleStream(vob, spu, 0, packsOf(3600), &vobu);
    AddTitleStream(vob, nav, 0, packsOf(14400), &vobu);
    int64_t packs = 0;
    for (auto _ : state) {
        TitlePackIterator it(title);
        int64_t sum = 0;
        for (; !it.Done(); it.Next()) sum += it.Current().Index();
        packs += it.PackCount();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["packs_per_s"] = benchmark::Counter(double(packs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TitlePackIterator)->Unit(benchmark::kMillisecond);

} // namespace
