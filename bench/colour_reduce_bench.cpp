// Speed of turning a 720x576 32-bit picture into a 16-colour indexed one (ConvertPixmapColorFormat:
// collect the colours, reduce them to a palette, draw, repair), for pictures of few and of many
// distinct colours, as rendered menu art has.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "dvd/platform/pixmaps/Pixmap.h"
#include "dvd/platform/pixmaps/PixmapUtilities.h"

namespace {

constexpr int32_t kWidth = 720, kHeight = 576;

// Smooth gradients quantised to `levels` steps across and down: levels x levels distinct colours.
void Paint(WinPIPixmap& picture, int32_t levels) {
    uint8_t* bits = picture.GetBits();
    for (int32_t row = 0; row < kHeight; ++row) {
        uint8_t* pixel = bits + static_cast<size_t>(row) * kWidth * 4;
        const int32_t down = row * levels / kHeight;
        for (int32_t column = 0; column < kWidth; ++column, pixel += 4) {
            const int32_t across = column * levels / kWidth;
            pixel[0] = static_cast<uint8_t>(255 * across / levels);
            pixel[1] = static_cast<uint8_t>(255 * down / levels);
            pixel[2] = static_cast<uint8_t>(128 + 127 * (across + down) / (2 * levels));
            pixel[3] = 255;
        }
    }
}

void BM_ConvertTo16Colours(benchmark::State& state) {
    WinPIPixmap source(kWidth, kHeight, 32);
    Paint(source, static_cast<int32_t>(state.range(0)));
    WinPIPixmapUtils utils;
    for (auto _ : state) {
        WinPIPixmap destination;
        utils.ConvertPixmapColorFormat(&source, &destination, 4, 16, nullptr);
        benchmark::DoNotOptimize(destination.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["colours"] = static_cast<double>(state.range(0) * state.range(0));
}
// 16, 1,024 and 4,096 distinct colours.
BENCHMARK(BM_ConvertTo16Colours)->Arg(4)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
