// Speed of GDI+ pixmap drawing: a 720 x 576 picture drawn at twice its size with nearest, bilinear
// and bicubic interpolation.
#include "dvd/platform/pixmaps/GdiPlusPixmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

// A 32-bit source with a colour ramp, and a target twice as wide and high.
struct Pictures {
    std::vector<uint8_t> pixels;
    WinGDIPIPixmap source;
    WinGDIPIPixmap target;

    Pictures() : pixels(size_t(kWidth) * kHeight * 4) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = pixels.data() + (size_t(y) * kWidth + x) * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x + y);
                p[3] = 255;
            }
        source.Allocate(kWidth, kHeight, 32, pixels.data(), false, false);
        target.Allocate(2 * kWidth, 2 * kHeight, 32, nullptr, false, false);
    }
};

// Quality 6 nearest neighbour, 4 bilinear, 5 bicubic.
void DrawDoubled(benchmark::State& state) {
    Pictures pictures;
    const int32_t quality = int32_t(state.range(0));
    for (auto _ : state) {
        pictures.target.DrawWithQuality(&pictures.source, PixelRect{0, 0, 2 * kWidth, 2 * kHeight},
                                        PixelRect{0, 0, kWidth, kHeight}, 0, quality);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(4) * kWidth * kHeight);
}

BENCHMARK(DrawDoubled)->Arg(6)->Arg(4)->Arg(5)->ArgNames({"quality"})->Unit(benchmark::kMillisecond);

} // namespace
