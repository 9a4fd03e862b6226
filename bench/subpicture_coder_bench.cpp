// Speed of run-length coding a 720 x 576 subpicture pixmap: a blank picture and one of subtitle-like
// runs of 3 to 12 pixels on every line; and of decoding the coded runs back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"

namespace {

constexpr int32_t kSubpictureWidth = 720;
constexpr int32_t kSubpictureHeight = 576;

std::unique_ptr<WinPIPixmap> MakePicture(bool blank) {
    auto pixmap = std::make_unique<WinPIPixmap>(kSubpictureWidth, -kSubpictureHeight, 8);
    std::mt19937 random(576);
    for (int32_t y = 0; y < kSubpictureHeight; ++y) {
        uint8_t* row = pixmap->GetRowAddress(uint16_t(y));
        int32_t x = 0;
        uint8_t value = 0;
        while (x < kSubpictureWidth) {
            const int32_t run = blank ? kSubpictureWidth : 3 + int32_t(random() % 10);
            for (int32_t i = 0; i < run && x < kSubpictureWidth; ++i) row[x++] = value;
            value = uint8_t((value + 1 + random() % 3) & 3);
        }
    }
    return pixmap;
}

void BM_EncodeSubpicture(benchmark::State& state) {
    auto pixmap = MakePicture(state.range(0) == 0);
    std::vector<uint8_t> buffer(kMaxSubpictureUnitSize * 4);
    std::vector<uint32_t> table;
    uint32_t size = 0;
    for (auto _ : state) {
        size = 0;
        EncodeSubpicturePixels(pixmap.get(), 0, 0, 0, 0, buffer.data(), uint32_t(buffer.size()), size, table);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["coded_bytes"] = size;
    state.SetItemsProcessed(state.iterations() * kSubpictureWidth * kSubpictureHeight);
}
BENCHMARK(BM_EncodeSubpicture)->Arg(0)->Arg(1)->ArgNames({"runs"})->Unit(benchmark::kMicrosecond);

void BM_DecodeSubpicture(benchmark::State& state) {
    auto pixmap = MakePicture(false);
    std::vector<uint8_t> unit(kMaxSubpictureUnitSize * 4);
    std::vector<uint32_t> table;
    uint32_t size = 0;
    EncodeSubpicturePixels(pixmap.get(), 0, 0, 0, 0, unit.data() + 4, uint32_t(unit.size() - 4), size, table);
    unit.resize(size + 4);
    WinPIPixmap target(kSubpictureWidth, -kSubpictureHeight, 8);
    for (auto _ : state) {
        DecodeSubpicturePixels(&target, unit.data(), uint32_t(unit.size()), 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSubpictureWidth * kSubpictureHeight);
}
BENCHMARK(BM_DecodeSubpicture)->Unit(benchmark::kMicrosecond);

} // namespace
