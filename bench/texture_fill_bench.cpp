// Picture fills and logo outlines: TextureSourcePixel over a 720 x 576 area, unturned and turned,
// beside a plain copy of the same bytes (a fill should cost a few ns per pixel, against FreeType's
// 4.7-5.3 µs per 48-pixel glyph in font_handler_bench); and tracing a 512 x 512 logo and a 512 x 512
// checkerboard, the worst case of the tracer's open-contour searches (128 x 128 in the smoke run,
// bench/BenchSmoke.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "title/document/model/References.h"
#include "title/document/rendering/LogoOutlines.h"
#include "title/document/rendering/RenderContext.h"
#include "title/document/rendering/TextureSources.h"
#include "title/imagecache/Lathen.h"

namespace {

constexpr int32_t kAreaWidth = 720, kAreaHeight = 576;

int32_t LoadSmooth(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                   int32_t height, void*) {
    // Rows are addressed through the caller's stride, which need not be width * 4, and memcpy
    // avoids assuming that the byte pointer is aligned for 32-bit writes.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = uint32_t(x * 3) | uint32_t(y * 5) << 8 | 0x80u << 16 | 0xFFu << 24;
            std::memcpy(pixels + y * stride + x * 4, &p, 4);
        }
    return 0;
}

void FillArea(benchmark::State& state, double degrees) {
    static_cast<void>(IMComeback());
    // The benchmark library calls a benchmark function several times while it settles the
    // iteration count, and two benchmarks share this one, so the picture is registered only when
    // its name is not yet known.
    if (!IMImageIsRegistered("bench-texture-64"))
        static_cast<void>(IMRegisterImage("bench-texture-64", &LoadSmooth, 64, 64, nullptr));
    restrel::LayoutRecord layout;
    layout.pSCREENAR = 1.0;
    layout.pXPIXELS = kAreaWidth;
    layout.pYLINES = kAreaHeight;
    restrel::TextureRecord* t = layout.tables.textures.Insert(1);
    t->id = 1;
    t->textureOn = 1;
    t->pixelAspect = 1.0;
    t->tileX = t->tileY = 1;
    // The name must match the registered one, as it is what ties the texture record to the
    // LoadSmooth picture.
    t->textureNameRef = restrel::AddFileReference(&layout, u"bench-texture-64", 2);
    restrel::GlyphRenderContext pass;
    restrel::PainterContext painter(&layout, &pass, nullptr, nullptr, restrel::GlyphLineParameters{});
    restrel::ComputeFragmentMargins(painter, 0, 0, kAreaWidth, kAreaHeight);
    // The angle enters only here and must be set before PrepareTextureSource is handed the
    // painter.
    painter.textureAngle = degrees;
    const std::unique_ptr<restrel::TextureSource> source = restrel::PrepareTextureSource(painter, 1, 0);
    if (!source || !source->layer) {
        state.SkipWithError("no texture picture");
        return;
    }
    std::vector<uint32_t> out(size_t(kAreaWidth) * kAreaHeight);
    // A borrowed pointer: source keeps ownership and has to outlive the timed loop.
    void* context = source.get();
    // One round is 720 * 576 = 414,720 pixels, so the copy it is compared with moves 1,658,880
    // bytes.
    RunAgainstMemcpy(state, out.size() * 4, [&] {
        uint32_t* to = out.data();
        for (int32_t y = 0; y < kAreaHeight; ++y)
            for (int32_t x = 0; x < kAreaWidth; ++x) *to++ = restrel::TextureSourcePixel(x, y, context);
        benchmark::DoNotOptimize(out.data());
    });
    // The inverted rate is elapsed time divided by pixels drawn, in seconds. A round of 2.07 ms
    // gives about 5 ns. It is computed after the run, when the iteration count is final.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(out.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextureFillUnturned(benchmark::State& state) {
    FillArea(state, 0.0);
}
BENCHMARK(BM_TextureFillUnturned)->Unit(benchmark::kMillisecond);

void BM_TextureFillTurned(benchmark::State& state) {
    // At 30 degrees a row of the area runs obliquely across the picture instead of along one of
    // its rows.
    FillArea(state, 30.0);
}
BENCHMARK(BM_TextureFillTurned)->Unit(benchmark::kMillisecond);

void Trace(benchmark::State& state, bool checkerboard) {
    const int32_t size = checkerboard ? BenchSmokeOr(512, 128) : 512;
    restrel::GrayBitmap* b = restrel::CreateGrayBitmap(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // 255.5 is the middle of pixels 0 to 511, so the logo is symmetric at size 512 only;
            // the checkerboard ignores r.
            const double r = std::hypot(x - 255.5, y - 255.5);
            // The logo is a ring between radii 120 and 240 around a disc of radius 60, which makes
            // three separate edges. On the checkerboard (1, 0) is set while (0, 0) and (1, 1) are
            // not, so set pixels meet only at their corners.
            const bool inside = checkerboard ? ((x ^ y) & 1) != 0 : (r < 240 && r > 120) || r < 60;
            b->data[y * size + x] = inside ? 255 : 0;
        }
    for (auto _ : state) {
        // Each round frees its own outline, so memory does not grow with the iteration count; the
        // time of freeing is measured too.
        restrel::TracedOutline* outline = restrel::TraceOutline(b, 250.9);
        benchmark::DoNotOptimize(outline);
        restrel::FreeOutline(outline);
    }
    restrel::FreeGrayBitmap(b);
}

void BM_TraceLogo512(benchmark::State& state) {
    Trace(state, false);
}
BENCHMARK(BM_TraceLogo512)->Unit(benchmark::kMillisecond);

// The name keeps 512 in the smoke run as well, so its times do not compare with those of a full
// run.
void BM_TraceCheckerboard512(benchmark::State& state) {
    Trace(state, true);
}
BENCHMARK(BM_TraceCheckerboard512)->Unit(benchmark::kMillisecond);

} // namespace
