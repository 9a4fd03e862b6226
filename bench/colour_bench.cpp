// Speed of colour conversion over one 720x576 frame: the decoder's per-pixel YCrCb to RGB channels,
// and RGB to YCrCb through the palette conversion applied to every pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dvd/platform/base/pixmaps/ColourConversion.h"

namespace {

// Both benchmarks build a Frame and an output buffer before the timed loop, so random generation
// and allocation are not measured, then convert each pixel once per iteration. The first reads the
// three planes and writes interleaved RGB bytes; the second reads the frame's RGB bytes, which are
// drawn separately and are no conversion of those planes.
constexpr std::size_t kWidth = 720, kHeight = 576, kPixels = kWidth * kHeight;

// Seeded pseudo-random planes, so every run converts the same picture.
struct Frame {
    std::vector<int16_t> y, cb, cr;
    std::vector<uint8_t> rgb;
    Frame() : y(kPixels), cb(kPixels), cr(kPixels), rgb(kPixels * 3) {
        std::mt19937 random(20240611u);
        // Luma and chroma keep to the 8-bit video ranges. The draws are int because the standard
        // does not allow uint8_t here, hence the casts below.
        std::uniform_int_distribution<int> luma(16, 235), chroma(16, 240), byte(0, 255);
        for (std::size_t i = 0; i < kPixels; ++i) {
            y[i] = static_cast<int16_t>(luma(random));
            cb[i] = static_cast<int16_t>(chroma(random));
            cr[i] = static_cast<int16_t>(chroma(random));
        }
        for (auto& value : rgb) value = static_cast<uint8_t>(byte(random));
    }
};

void BM_DecoderChannelsFrame(benchmark::State& state) {
    Frame frame;
    std::vector<uint8_t> out(kPixels * 3);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPixels; ++i) {
            // Pixel i fills bytes 3i to 3i + 2: pixel 2 writes 6, 7 and 8.
            out[3 * i] = YCrToRed(frame.y[i], frame.cr[i]);
            out[3 * i + 1] = YCbCrToGreen(frame.y[i], frame.cb[i], frame.cr[i]);
            out[3 * i + 2] = YCbToBlue(frame.y[i], frame.cb[i]);
        }
        // Nothing reads the output, so without these two calls the compiler could drop the
        // conversion.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}
BENCHMARK(BM_DecoderChannelsFrame)->Unit(benchmark::kMillisecond);

void BM_RGBBytesToYCrCbFrame(benchmark::State& state) {
    Frame frame;
    std::vector<int32_t> out(kPixels * 3);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPixels; ++i)
            RGBBytesToYCrCb(frame.rgb[3 * i], frame.rgb[3 * i + 1], frame.rgb[3 * i + 2], out[3 * i],
                            out[3 * i + 1], out[3 * i + 2]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Items are pixels, 414,720 per iteration, as in the other benchmark.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}
BENCHMARK(BM_RGBBytesToYCrCbFrame)->Unit(benchmark::kMillisecond);

} // namespace
