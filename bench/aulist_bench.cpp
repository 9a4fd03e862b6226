// Access-unit lists of a 2-hour title: filling (with decoding times for video) and walking about
// 216,000 pictures and 225,000 AC-3 frames, against a plain vector of structs doing the same work.
// Counter "bytes_per_unit" is the storage each unit costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchTitle.h"
#include "dvd/planning/AUList.h"

namespace {

using namespace benchtitle;

// What a plain list would keep per picture.
struct PlainPicture {
    // The order of the fields costs padding: with the usual 8-byte alignment of int64_t, 4 bytes
    // follow size and 3 follow flags, so the struct takes 40 bytes where its fields add up to 33.
    uint32_t size;
    int64_t pts;
    int64_t dts;
    int64_t duration;
    // Filled with the picture type alone; the walk reads it back through the mask 3.
    uint8_t flags;
    uint32_t frameStartOffset;
};

// The list is built and destroyed inside the timed loop, so each iteration pays for its allocation
// and release as well as for the filling.
void BM_VideoAUListFillAndComputeDTS(benchmark::State& state) {
    for (auto _ : state) {
        VideoAUList list(kField);
        list.Reserve(kPictures);
        for (uint32_t i = 0; i < kPictures; ++i) list.AddAU(TitlePicture(i));
        // Decoding times need the finished list, hence a single call after the last AddAU. The
        // cast comes before the multiplication so that the title's length is computed in 64 bits.
        list.ComputeDTS(int64_t(kPictures) * kFrame);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    // Five 32-bit or 8-bit columns per picture: size, PTS, DTS and end indexes, flags.
    state.counters["bytes_per_unit"] = 4 * 4 + 1;
}
BENCHMARK(BM_VideoAUListFillAndComputeDTS)->Unit(benchmark::kMillisecond);

void BM_VideoPlainVectorFillAndDTS(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<PlainPicture> list;
        list.reserve(kPictures);
        for (uint32_t i = 0; i < kPictures; ++i) {
            const VideoAURecord r = TitlePicture(i);
            // The decoding time stays 0 here, because its starting value depends on the second
            // picture, which is not in the list yet.
            list.push_back(PlainPicture{r.size, r.pts, 0, r.duration, uint8_t(r.pictureType), 0});
        }
        // One clock, a frame per picture, from two field periods before the first B picture.
        int64_t dts = list.size() > 1 ? list[1].pts - kFrame : 0;
        // Picture n gets list[1].pts + (n - 1) * kFrame: picture 0 lies one frame before the
        // second picture's PTS, picture 1 exactly on it, picture 2 one frame after.
        for (PlainPicture& p : list) {
            p.dts = dts;
            dts += kFrame;
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["bytes_per_unit"] = double(sizeof(PlainPicture));
}
BENCHMARK(BM_VideoPlainVectorFillAndDTS)->Unit(benchmark::kMillisecond);

// Built on the first call and kept until the process ends; the list is never deleted. Callers must
// fetch it before their timed loop, or the first iteration would include the filling.
const VideoAUList& TitleVideoList() {
    static const VideoAUList* list = [] {
        auto* made = new VideoAUList(kField);
        made->Reserve(kPictures);
        for (uint32_t i = 0; i < kPictures; ++i) made->AddAU(TitlePicture(i));
        made->ComputeDTS(int64_t(kPictures) * kFrame);
        return made;
    }();
    return *list;
}

void BM_VideoAUListWalk(benchmark::State& state) {
    const VideoAUList& list = TitleVideoList();
    for (auto _ : state) {
        int64_t sum = 0;
        // Times come from the iterator itself, the other values from the unit it points at. Adding
        // them all into one sum makes each of them needed, so the compiler can't drop the reads.
        for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it)
            sum += it.AbsolutePTS() + it.DecodingTime() + it->Duration() + it->Size() + it->PictureType();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_VideoAUListWalk)->Unit(benchmark::kMillisecond);

// Filling happens before the timed loop, so the vector's growth without a reserve does not count.
void BM_VideoPlainVectorWalk(benchmark::State& state) {
    std::vector<PlainPicture> list;
    for (uint32_t i = 0; i < kPictures; ++i) {
        const VideoAURecord r = TitlePicture(i);
        // The walk only adds the decoding time up, so a simple PTS minus one frame serves here
        // instead of the running clock of the fill benchmark.
        list.push_back(PlainPicture{r.size, r.pts, r.pts - kFrame, r.duration, uint8_t(r.pictureType), 0});
    }
    for (auto _ : state) {
        int64_t sum = 0;
        // The mask keeps the low two bits, the counterpart of PictureType() in the list's walk.
        for (const PlainPicture& p : list) sum += p.pts + p.dts + p.duration + p.size + (p.flags & 3);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_VideoPlainVectorWalk)->Unit(benchmark::kMillisecond);

struct PlainAudioFrame {
    uint32_t size;
    int64_t pts;
    int64_t dts;
    int64_t duration;
};

void BM_AC3AUListFill(benchmark::State& state) {
    for (auto _ : state) {
        AudioAUList48K list(kStreamAC3);
        // The time is passed undivided, in a unit 49 times finer than the one the plain vector
        // stores.
        for (uint32_t i = 0; i < kAC3Frames; ++i) list.AddAU(1536, int64_t(i) * kAC3Period);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kAC3Frames);
    state.counters["bytes_per_unit"] = 0; // one grid run for the whole title
}
BENCHMARK(BM_AC3AUListFill)->Unit(benchmark::kMillisecond);

void BM_AC3PlainVectorFill(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<PlainAudioFrame> list;
        list.reserve(kAC3Frames);
        for (uint32_t i = 0; i < kAC3Frames; ++i) {
            // Multiplying before dividing by 49 rounds each frame on its own, so the error stays
            // below one tick instead of adding up over the title.
            const int64_t pts = int64_t(i) * kAC3Period / 49;
            // Integer division rounds the decoding time down to a multiple of 300: a PTS of 1000
            // gives 3 * 300 = 900.
            list.push_back(PlainAudioFrame{1536, pts, pts / 300 * 300, 864000});
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kAC3Frames);
    state.counters["bytes_per_unit"] = double(sizeof(PlainAudioFrame));
}
BENCHMARK(BM_AC3PlainVectorFill)->Unit(benchmark::kMillisecond);

void BM_AC3AUListWalk(benchmark::State& state) {
    AudioAUList48K list(kStreamAC3);
    // Runs again whenever the library calls the function anew to settle its iteration count, but
    // always outside the timed loop.
    for (uint32_t i = 0; i < kAC3Frames; ++i) list.AddAU(1536, int64_t(i) * kAC3Period);
    for (auto _ : state) {
        int64_t sum = 0;
        for (AUList::Iterator it = list.Begin(); !it.AtEnd(); ++it)
            sum += it.AbsolutePTS() + it.DecodingTime() + it->Duration() + it->Size();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAC3Frames);
}
BENCHMARK(BM_AC3AUListWalk)->Unit(benchmark::kMillisecond);

void BM_AC3PlainVectorWalk(benchmark::State& state) {
    std::vector<PlainAudioFrame> list;
    for (uint32_t i = 0; i < kAC3Frames; ++i) {
        const int64_t pts = int64_t(i) * kAC3Period / 49;
        list.push_back(PlainAudioFrame{1536, pts, pts / 300 * 300, 864000});
    }
    for (auto _ : state) {
        int64_t sum = 0;
        // Sums the same four values as the list's walk, so that both loops do equal work per
        // frame.
        for (const PlainAudioFrame& f : list) sum += f.pts + f.dts + f.duration + f.size;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAC3Frames);
}
BENCHMARK(BM_AC3PlainVectorWalk)->Unit(benchmark::kMillisecond);

} // namespace
