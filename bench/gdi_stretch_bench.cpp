// Speed of the GDI stand-in's StretchDIBits at the sizes video is shot at: one frame of ffmpeg's test
// picture from 1280 x 720, 1920 x 1080 and 3840 x 2160 (32-bit, or 24-bit as frame grabbers hand them)
// onto a 32-bit section of 720 x 480 or 720 x 576, beside libswscale's point scale of the same frame in
// the same run.
#include "outside/gdi/Gdi.h"

#include "bench/SwscaleBgra.h"

#include <cstring>

namespace {

// Arguments: source (0 720p, 1 1080p, 2 4K), target (0 720 x 480, 1 720 x 576), source bits (32, 24).
void StretchDIBitsFrame(benchmark::State& state) {
    const swscale_bgra::FrameSize from = swscale_bgra::kSources[state.range(0)],
                                  to = swscale_bgra::kTargets[state.range(1)];
    const std::vector<uint8_t>& frame = swscale_bgra::TestFrame(from.width, from.height);
    if (frame.empty()) return state.SkipWithError("ffmpeg made no test picture");
    const auto bits = uint16_t(state.range(2));
    // The frame as a top-down DIB of the benchmark's depth.
    std::vector<uint8_t> pixels = frame;
    if (bits == 24) {
        const size_t stride = (size_t(from.width) * 3 + 3) & ~size_t(3);
        pixels.assign(stride * size_t(from.height), 0);
        for (size_t y = 0; y < size_t(from.height); ++y)
            for (size_t x = 0; x < size_t(from.width); ++x)
                std::memcpy(&pixels[y * stride + x * 3], &frame[(y * size_t(from.width) + x) * 4], 3);
    }
    auto header = [](int32_t width, int32_t height, uint16_t bitCount) {
        gdi::BitmapInfoHeader h;
        h.size = sizeof h;
        h.width = width;
        h.height = -height;
        h.planes = 1;
        h.bitCount = bitCount;
        h.compression = gdi::kBiRgb;
        return h;
    };
    const gdi::BitmapInfoHeader source = header(from.width, from.height, bits);
    const gdi::BitmapInfoHeader target = header(to.width, to.height, 32);
    void* targetBits = nullptr;
    const gdi::HBITMAP section =
        gdi::CreateDIBSection(nullptr, &target, gdi::kDibRgbColors, &targetBits, nullptr, 0);
    const gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, section);
    for (auto _ : state)
        if (gdi::StretchDIBits(dc, 0, 0, to.width, to.height, 0, 0, from.width, from.height, pixels.data(),
                               &source, gdi::kDibRgbColors, gdi::kSrcCopy) != from.height) {
            state.SkipWithError("StretchDIBits failed");
            break;
        }
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(section);
}
BENCHMARK(StretchDIBitsFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {32, 24}})
    ->ArgNames({"source", "target", "bits"})
    ->Unit(benchmark::kMillisecond);

// The same 32-bit frames and sizes through libswscale's point scale.
void SwscaleStretchDIBitsReference(benchmark::State& state) {
    swscale_bgra::Run(state, swscale_bgra::kSources[state.range(0)], swscale_bgra::kTargets[state.range(1)],
                      SWS_POINT);
}
BENCHMARK(SwscaleStretchDIBitsReference)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"source", "target"})
    ->Unit(benchmark::kMillisecond);

} // namespace
