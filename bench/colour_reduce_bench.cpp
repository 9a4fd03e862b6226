// Speed of turning a 720x576 32-bit picture into a 16-colour indexed one (ConvertPixmapColorFormat:
// collect the colours, reduce them to a palette, draw, repair), for pictures of few and of many
// distinct colours, as rendered menu art has, and for photo-like frames; and the reduction of a
// photo-like frame's colour list alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench/BenchSmoke.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

namespace {

// The smoke run (bench/BenchSmoke.h) paints a quarter as wide and high, which holds the same colours.
const int32_t kReduceWidth = BenchSmokeOr(720, 180), kReduceHeight = BenchSmokeOr(576, 144);

// Smooth gradients quantised to `levels` steps across and down: levels x levels distinct colours.
void Paint(WinPIPixmap& picture, int32_t levels) {
    uint8_t* bits = picture.GetBits();
    for (int32_t row = 0; row < kReduceHeight; ++row) {
        uint8_t* pixel = bits + static_cast<size_t>(row) * kReduceWidth * 4;
        const int32_t down = row * levels / kReduceHeight;
        for (int32_t column = 0; column < kReduceWidth; ++column, pixel += 4) {
            const int32_t across = column * levels / kReduceWidth;
            pixel[0] = static_cast<uint8_t>(255 * across / levels);
            pixel[1] = static_cast<uint8_t>(255 * down / levels);
            pixel[2] = static_cast<uint8_t>(128 + 127 * (across + down) / (2 * levels));
            pixel[3] = 255;
        }
    }
}

void BM_ConvertTo16Colours(benchmark::State& state) {
    WinPIPixmap source(kReduceWidth, kReduceHeight, 32);
    Paint(source, static_cast<int32_t>(state.range(0)));
    WinPIPixmapUtils utils;
    for (auto _ : state) {
        WinPIPixmap destination;
        utils.ConvertPixmapColorFormat(&source, &destination, 4, 16, nullptr);
        benchmark::DoNotOptimize(destination.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kReduceWidth * kReduceHeight);
    state.counters["colours"] = static_cast<double>(state.range(0) * state.range(0));
}
// 16, 1,024 and 4,096 distinct colours.
BENCHMARK(BM_ConvertTo16Colours)->Arg(4)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// A photo-like frame: smooth gradients in all three channels with seeded noise of +-12 on each,
// so that most pixels differ (about 370,000 distinct colours at 720x576, 99,000 at 360x288).
void PaintPhoto(WinPIPixmap& picture, int32_t width, int32_t height) {
    uint8_t* bits = picture.GetBits();
    uint32_t seed = 12345;
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>(seed >> 24) % 25 - 12;
    };
    auto clamp = [](int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); };
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* pixel = bits + static_cast<size_t>(row) * static_cast<size_t>(picture.GetRowBytes());
        for (int32_t column = 0; column < width; ++column, pixel += 4) {
            const int32_t across = column * 255 / width, down = row * 255 / height;
            pixel[0] = clamp(across + noise());
            pixel[1] = clamp(down + noise());
            pixel[2] = clamp((across + down) / 2 + 64 * ((column / 90 + row / 72) % 2) + noise());
            pixel[3] = 255;
        }
    }
}

// Photo-like frames of width x height reduced to 16 colours; the counter gives the distinct colours.
void BM_ConvertPhotoTo16Colours(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    WinPIPixmap source(width, height, 32);
    PaintPhoto(source, width, height);
    WinPIPixmapUtils utils;
    PixmapColourList colours;
    utils.CollectColours(&source, &colours, 1u << 24);
    for (auto _ : state) {
        WinPIPixmap destination;
        utils.ConvertPixmapColorFormat(&source, &destination, 4, 16, nullptr);
        benchmark::DoNotOptimize(destination.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["colours"] = static_cast<double>(colours.size());
}
// The photo sizes, the smallest only in the smoke run (bench/BenchSmoke.h).
void PhotoSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({180, 144});
    if (!BenchSmoke()) benchmark->Args({360, 288})->Args({720, 576});
}
BENCHMARK(BM_ConvertPhotoTo16Colours)->Apply(PhotoSizes)->Unit(benchmark::kMillisecond);

// The reduction alone: a photo-like frame's colour list (in order of appearance) down to 16 entries.
void BM_ReducePhotoColoursTo16(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    WinPIPixmap source(width, height, 32);
    PaintPhoto(source, width, height);
    WinPIPixmapUtils utils;
    PixmapColourList colours;
    utils.CollectColours(&source, &colours, 1u << 24);
    for (auto _ : state) {
        state.PauseTiming();
        PixmapColourList list = colours;
        state.ResumeTiming();
        utils.ReduceColours(&list, 16);
        benchmark::DoNotOptimize(list.front().count);
    }
    state.counters["colours"] = static_cast<double>(colours.size());
}
BENCHMARK(BM_ReducePhotoColoursTo16)->Apply(PhotoSizes)->Unit(benchmark::kMillisecond);

} // namespace
