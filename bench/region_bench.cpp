// Speed of BitMapToRegion on a 1920 x 1080 mask beside its references in one run: a pixel-by-pixel
// run scan into the same region, and pixman's own conversion of the mask.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Regions.h"

namespace {

constexpr int32_t kRegionWidth = 1920;
constexpr int32_t kRegionHeight = 1080;
// 1920 / 8 gives 240 bytes with no padding bits. It is also a multiple of 4, as pixman requires of
// a row stride.
constexpr int32_t kRowBytes = kRegionWidth / 8;

// Blobs and stripes of a typical matte: runs of 1 to 64 pixels, the same every run.
const std::vector<uint8_t>& MaskBytes() {
    // Built on the first call and then shared, so all three benchmarks convert the same pixels.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> mask(size_t(kRowBytes) * kRegionHeight);
        std::mt19937 random(1080);
        for (int32_t y = 0; y < kRegionHeight; ++y) {
            bool on = false;
            for (int32_t x = 0; x < kRegionWidth;) {
                const int32_t run = 1 + int32_t(random() % 64);
                // The last run of a row is cut at the right edge, and each row starts again with
                // an unset run. The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1 of
                // its row.
                for (int32_t i = x; i < x + run && i < kRegionWidth; ++i)
                    if (on) mask[size_t(y) * kRowBytes + size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
                x += run;
                on = !on;
            }
        }
        return mask;
    }();
    return bytes;
}

void BM_BitMapToRegion(benchmark::State& state) {
    EMUL_InitializeMemorySubsystem();
    RgnHandle region = NewRgn();
    // Rect takes top, left, bottom, right, so the height comes before the width.
    const BitMap bitmap{reinterpret_cast<Ptr>(const_cast<uint8_t*>(MaskBytes().data())), kRowBytes,
                        Rect{0, 0, kRegionHeight, kRegionWidth}};
    for (auto _ : state) benchmark::DoNotOptimize(BitMapToRegion(region, &bitmap));
    DisposeRgn(region);
    // Counts packed mask bytes, 240 * 1080 = 259,200 a pass, not pixels.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MaskBytes().size()));
}
BENCHMARK(BM_BitMapToRegion)->Unit(benchmark::kMillisecond);

// The plain reference: every pixel tested, runs collected, the region made of them.
void BM_PixelLoopRegion(benchmark::State& state) {
    const std::vector<uint8_t>& mask = MaskBytes();
    std::vector<pixman_box32_t> boxes;
    for (auto _ : state) {
        boxes.clear();
        for (int32_t y = 0; y < kRegionHeight; ++y) {
            int32_t start = -1;
            // Goes one step past the last pixel, where set is false without reading the mask, so a
            // run touching the right edge is closed too.
            for (int32_t x = 0; x <= kRegionWidth; ++x) {
                const bool set =
                    x < kRegionWidth && ((mask[size_t(y) * kRowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1);
                if (set && start < 0) start = x;
                if (!set && start >= 0) {
                    // Right and bottom are exclusive: pixels 5 to 9 of row 3 become {5, 3, 10, 4}.
                    boxes.push_back({start, y, x, y + 1});
                    start = -1;
                }
            }
        }
        pixman_region32_t region;
        pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mask.size()));
}
BENCHMARK(BM_PixelLoopRegion)->Unit(benchmark::kMillisecond);

// Pixman's conversion of the same mask in its a1 format (least significant bit leftmost).
void BM_PixmanFromImage(benchmark::State& state) {
    const std::vector<uint8_t>& mask = MaskBytes();
    // 60 words a row; uint32_t elements give the alignment pixman expects of image bits.
    std::vector<uint32_t> bits(size_t(kRowBytes / 4) * kRegionHeight);
    auto* out = reinterpret_cast<uint8_t*>(bits.data());
    for (size_t i = 0; i < mask.size(); ++i) {
        uint8_t b = mask[i], r = 0;
        // Mirrors the bits of each byte, so 0xD0 becomes 0x0B. This happens before the timed loop
        // and does not count in the result.
        for (int k = 0; k < 8; ++k) r |= uint8_t(((b >> k) & 1) << (7 - k));
        out[i] = r;
    }
    // The image uses the memory of bits without copying it, so bits must outlive the image.
    pixman_image_t* image =
        pixman_image_create_bits(PIXMAN_a1, kRegionWidth, kRegionHeight, bits.data(), kRowBytes);
    for (auto _ : state) {
        pixman_region32_t region;
        // Initialises a new region each pass, so the fini below has to release it before the next
        // one.
        pixman_region32_init_from_image(&region, image);
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
    }
    pixman_image_unref(image);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mask.size()));
}
BENCHMARK(BM_PixmanFromImage)->Unit(benchmark::kMillisecond);

} // namespace
