// Speed of GDI+ pixmap drawing: a 720 x 576 picture drawn at twice its size with nearest, bilinear
// and bicubic interpolation, and at its own size, next to memcpy of the bytes written ("x_memcpy");
// fast:0 runs the general resampler for comparison; the same-size draw again with a clip rectangle
// (the whole target, or a part) and a world scale in place.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Raster.h"

#include "bench/MemcpyRatio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kBlitWidth = 720;
constexpr int32_t kBlitHeight = 576;

// A 32-bit source with a colour ramp, and a target `scale` times as wide and high.
struct Pictures {
    std::vector<uint8_t> pixels;
    WinGDIPIPixmap source;
    WinGDIPIPixmap target;

    explicit Pictures(int32_t scale) : pixels(size_t(kBlitWidth) * kBlitHeight * 4) {
        for (int32_t y = 0; y < kBlitHeight; ++y)
            for (int32_t x = 0; x < kBlitWidth; ++x) {
                uint8_t* p = pixels.data() + (size_t(y) * kBlitWidth + x) * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x + y);
                p[3] = 255;
            }
        source.Allocate(kBlitWidth, kBlitHeight, 32, pixels.data(), false, false);
        target.Allocate(scale * kBlitWidth, scale * kBlitHeight, 32, nullptr, false, false);
    }
};

// Quality 6 nearest neighbour, 4 bilinear, 5 bicubic; scale 1 or 2; fast paths on or off.
void Draw(benchmark::State& state) {
    const int32_t quality = int32_t(state.range(0));
    const int32_t scale = int32_t(state.range(1));
    gdiplus::detail::SetDrawFastPaths(state.range(2) != 0);
    Pictures pictures(scale);
    RunAgainstMemcpy(state, size_t(scale * kBlitWidth) * size_t(scale * kBlitHeight) * 4, [&] {
        pictures.target.DrawWithQuality(&pictures.source,
                                        PixelRect{0, 0, scale * kBlitWidth, scale * kBlitHeight},
                                        PixelRect{0, 0, kBlitWidth, kBlitHeight}, 0, quality);
    });
    gdiplus::detail::SetDrawFastPaths(true);
}

BENCHMARK(Draw)
    ->ArgsProduct({{6, 4, 5}, {1, 2}, {1, 0}})
    ->ArgNames({"quality", "scale", "fast"})
    ->Unit(benchmark::kMillisecond);

// The same-size draw with a clip in place: clip 0 is the whole target, clip 1 its middle half.
void DrawClipped(benchmark::State& state) {
    Pictures pictures(1);
    gdiplus::Graphics* graphics = pictures.target.AcquireGraphics();
    if (state.range(0) == 0)
        graphics->SetClipRectI(0, 0, kBlitWidth, kBlitHeight);
    else
        graphics->SetClipRectI(kBlitWidth / 4, kBlitHeight / 4, kBlitWidth / 2, kBlitHeight / 2);
    graphics->ScaleTransform(2.0f, 2.0f);
    RunAgainstMemcpy(state, size_t(kBlitWidth) * size_t(kBlitHeight) * 4, [&] {
        pictures.target.DrawWithQuality(&pictures.source, PixelRect{0, 0, kBlitWidth, kBlitHeight},
                                        PixelRect{0, 0, kBlitWidth, kBlitHeight}, 0, 6);
    });
    pictures.target.ReleaseGraphics();
}

BENCHMARK(DrawClipped)->Arg(0)->Arg(1)->ArgName("clip")->Unit(benchmark::kMillisecond);

} // namespace
