// Speed of the blitter: a 2x nearest-pixel blow-up of a PAL frame, and a same-size format conversion next to
// a plain copy of the same bytes.
#include "dvd/platform/pixmaps/Blitter.h"
#include "dvd/platform/pixmaps/Surfaces.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

std::unique_ptr<TesmarSurface::WinSurface> Frame(int32_t width, int32_t height, SurfaceFormat format) {
    auto surface = std::make_unique<TesmarSurface::WinSurface>(width, height, format, nullptr, 0,
                                                               TesmarSurface::kSurfaceNew);
    uint8_t* bytes = surface->GetBufferStart();
    for (uint32_t i = 0; i < surface->GetBufferSize(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 11));
    if (format == SurfaceFormat::Bgra32)
        for (uint32_t i = 3; i < surface->GetBufferSize(); i += 4) bytes[i] = 255; // opaque
    return surface;
}

void BlowUp(benchmark::State& state, SurfaceFormat format) {
    auto source = Frame(kWidth, kHeight, format);
    auto target = Frame(2 * kWidth, 2 * kHeight, format);
    TesmarSurface::WinBlitter blitter;
    for (auto _ : state) {
        blitter.BlitWith(target.get(), source.get(), PixelRect{0, 0, 2 * kWidth, 2 * kHeight},
                         PixelRect{0, 0, kWidth, kHeight}, TesmarSurface::kBlitNone, 6);
        benchmark::DoNotOptimize(target->GetRowPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(4) * kWidth * kHeight);
}

void BM_BlitNearestDoubleSize24(benchmark::State& state) {
    BlowUp(state, SurfaceFormat::Bgr24);
}
BENCHMARK(BM_BlitNearestDoubleSize24)->Unit(benchmark::kMillisecond);

void BM_BlitNearestDoubleSizeOpaque32(benchmark::State& state) {
    BlowUp(state, SurfaceFormat::Bgra32);
}
BENCHMARK(BM_BlitNearestDoubleSizeOpaque32)->Unit(benchmark::kMillisecond);

void BM_BlitConvert24To32(benchmark::State& state) {
    auto source = Frame(kWidth, kHeight, SurfaceFormat::Bgr24);
    auto target = Frame(kWidth, kHeight, SurfaceFormat::Bgrx32);
    TesmarSurface::WinBlitter blitter;
    for (auto _ : state) {
        blitter.Blit(target.get(), source.get(), PixelRect{0, 0, kWidth, kHeight},
                     PixelRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(target->GetRowPointer(0));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(target->GetBufferSize()));
}
BENCHMARK(BM_BlitConvert24To32)->Unit(benchmark::kMillisecond);

// The floor for the conversion: copying as many bytes as the target holds.
void BM_MemcpyFrame32(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_MemcpyFrame32)->Unit(benchmark::kMillisecond);

} // namespace
