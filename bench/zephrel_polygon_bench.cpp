// Polygon mapping of a 720 x 576 frame beside memcpy of the frame: the scan's own cost on a
// perspective quadrilateral covering most of the frame, its spans handed to kernels that do nothing
// (the weight plane is still marked), and a smoothed flat-colour fill of the same quadrilateral into
// a YUY2 frame with a 16-bit weight plane.
#include <memory>

#include "bench/MemcpyRatio.h"
#include "outside/win32/Cpuid.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/PolygonMap.h"

namespace {

constexpr int32_t kPolygonWidth = 720, kPolygonHeight = 576;

struct PolygonImageDeleter {
    void operator()(bmp_image* image) const { zephrel::DestroyImage(image); }
};
using PolygonImage = std::unique_ptr<bmp_image, PolygonImageDeleter>;

void DoNothing(const zephrel::SpanArgs&) {}

map_vertex kQuad[4] = {{0, 0, 1.0f, 12.3f, 8.6f},
                       {1023, 0, 0.8f, 705.1f, 20.2f},
                       {1023, 767, 0.8f, 698.7f, 560.4f},
                       {0, 767, 1.0f, 20.9f, 570.1f}};

void BM_ScanQuad(benchmark::State& state) {
    PolygonImage frame(zephrel::CreateImage(kPolygonWidth, kPolygonHeight, zephrel::kFormatRgbq, 4));
    PolygonImage weight(zephrel::CreateImage(kPolygonWidth, kPolygonHeight, zephrel::kFormatWeight16, 4));
    PolygonImage still(zephrel::CreateImage(1024, 768, zephrel::kFormatRgbq, 4));
    for (int set = 0; set < zephrel::kSpanSetCount; ++set)
        for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot)
            zephrel::set_span_kernel(set, slot, &DoNothing);
    RunAgainstMemcpy(state, size_t(kPolygonWidth) * kPolygonHeight * 4, [&] {
        zephrel::MapPolygon(frame.get(), weight.get(), nullptr, reinterpret_cast<uintptr_t>(still.get()), 0,
                            kQuad, 4, 0);
        benchmark::DoNotOptimize(weight->pixels);
    });
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}
BENCHMARK(BM_ScanQuad)->Unit(benchmark::kMicrosecond);

void BM_SmoothedFlatFill(benchmark::State& state) {
    PolygonImage frame(zephrel::CreateImage(kPolygonWidth, kPolygonHeight, zephrel::kFormatYuy2, 4));
    PolygonImage weight(zephrel::CreateImage(kPolygonWidth, kPolygonHeight, zephrel::kFormatWeight16, 4));
    RunAgainstMemcpy(state, size_t(kPolygonWidth) * kPolygonHeight * 2, [&] {
        zephrel::ClearImage(weight.get(), 0);
        zephrel::MapPolygon(frame.get(), weight.get(), nullptr, 0x00EB8080, 4096, kQuad, 4,
                            zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL);
        benchmark::DoNotOptimize(frame->pixels);
    });
}
BENCHMARK(BM_SmoothedFlatFill)->Unit(benchmark::kMicrosecond);

} // namespace
