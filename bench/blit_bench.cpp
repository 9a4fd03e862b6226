// Speed of the blitter on PAL frames, each case next to memcpy of the bytes it writes ("x_memcpy"):
// same-size copies and format conversions, a flip, and 2x blow-ups with nearest, bilinear and bicubic
// interpolation. The "General" cases turn the drawing fast paths off, for comparison.
#include "dvd/platform/streams/pixmaps/Blitter.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "outside/gdiplus/Raster.h"

#include "bench/MemcpyRatio.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

std::unique_ptr<TesmarSurface::WinSurface> Frame(int32_t width, int32_t height, SurfaceFormat format) {
    auto surface = std::make_unique<TesmarSurface::WinSurface>(width, height, format, nullptr, 0,
                                                               TesmarSurface::kSurfaceNew);
    // The size is read once: asked per byte, the call cost more than the fill.
    uint8_t* bytes = surface->GetBufferStart();
    const uint32_t size = surface->GetBufferSize();
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + (i >> 11));
    if (format == SurfaceFormat::Bgra32)
        for (uint32_t i = 3; i < size; i += 4) bytes[i] = 255; // opaque
    return surface;
}

// Fast paths on or off for one benchmark, and back on afterwards.
class FastPaths {
public:
    explicit FastPaths(bool on) { gdiplus::detail::SetDrawFastPaths(on); }
    ~FastPaths() { gdiplus::detail::SetDrawFastPaths(true); }
    FastPaths(const FastPaths&) = delete;
    FastPaths& operator=(const FastPaths&) = delete;
};

// A whole frame of `from` blitted into a frame of `to` `scale` times as wide and high.
void Blit(benchmark::State& state, SurfaceFormat from, SurfaceFormat to, int32_t scale, int32_t transform,
          int32_t quality, bool fast) {
    const FastPaths paths(fast);
    auto source = Frame(kWidth, kHeight, from);
    auto target = Frame(scale * kWidth, scale * kHeight, to);
    TesmarSurface::WinBlitter blitter;
    RunAgainstMemcpy(state, target->GetBufferSize(), [&] {
        blitter.BlitWith(target.get(), source.get(), PixelRect{0, 0, scale * kWidth, scale * kHeight},
                         PixelRect{0, 0, kWidth, kHeight}, transform, quality);
        benchmark::DoNotOptimize(target->GetRowPointer(0));
    });
}

using TesmarSurface::kBlitFlipVertical;
using TesmarSurface::kBlitNone;

// Quality 1 (the blitter's default), 4 bilinear, 5 bicubic, 6 nearest.
void BM_BlitConvert24To32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgr24, SurfaceFormat::Bgrx32, 1, kBlitNone, 1, true);
}
void BM_BlitConvert24To32General(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgr24, SurfaceFormat::Bgrx32, 1, kBlitNone, 1, false);
}
void BM_BlitFlip24To32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgr24, SurfaceFormat::Bgra32, 1, kBlitFlipVertical, 1, true);
}
void BM_BlitCopyOpaque32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 1, kBlitNone, 1, true);
}
void BM_BlitCopyOpaque32General(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 1, kBlitNone, 1, false);
}
void BM_BlitConvert32To24(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgr24, 1, kBlitNone, 6, true);
}
void BM_BlitCopy24(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgr24, SurfaceFormat::Bgr24, 1, kBlitNone, 1, true);
}
void BM_BlitNearestDoubleSize24(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgr24, SurfaceFormat::Bgr24, 2, kBlitNone, 6, true);
}
void BM_BlitNearestDoubleSizeOpaque32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 2, kBlitNone, 6, true);
}
void BM_BlitBilinearDoubleSize32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 2, kBlitNone, 4, true);
}
void BM_BlitBilinearDoubleSize32General(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 2, kBlitNone, 4, false);
}
void BM_BlitBicubicDoubleSize32(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 2, kBlitNone, 5, true);
}
void BM_BlitBicubicDoubleSize32General(benchmark::State& state) {
    Blit(state, SurfaceFormat::Bgra32, SurfaceFormat::Bgra32, 2, kBlitNone, 5, false);
}

BENCHMARK(BM_BlitConvert24To32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitConvert24To32General)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitFlip24To32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitCopyOpaque32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitCopyOpaque32General)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitConvert32To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitCopy24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitNearestDoubleSize24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitNearestDoubleSizeOpaque32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitBilinearDoubleSize32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitBilinearDoubleSize32General)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitBicubicDoubleSize32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitBicubicDoubleSize32General)->Unit(benchmark::kMillisecond);

} // namespace
