// Rectangle resampling, alpha shapes and copies on PAL frames beside memcpy of the frame: a 2:1
// area-averaging reduction of a 1440 x 1152 frame in YUY2 (the pair step) and 32-bit colour, with
// pixman's 2:1 box resample of the same 32-bit frame as the outside reference; a full-frame shaped
// rectangle and a soft circle into a 16-bit weight plane; a block transfer and a field interpolation.
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "video/bitmap/Drawing.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/MapRect.h"
#include "video/bitmap/Shapes.h"

namespace {

constexpr int32_t kDrawingWidth = 720, kDrawingHeight = 576;

struct ImageDeleter {
    void operator()(bmp_image* image) const { zephrel::DestroyImage(image); }
};
using Image = std::unique_ptr<bmp_image, ImageDeleter>;

// A new image of seeded random bytes. The bytes of each size and format are drawn once per program and
// copied into every image asked for: drawing them cost more than most of the benchmarks.
Image Seeded(int32_t width, int32_t height, int32_t format, int32_t flags = 4) {
    Image image(zephrel::CreateImage(width, height, format, flags));
    const size_t size = size_t(image->stride) * size_t(height);
    static std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, std::vector<uint8_t>> drawn;
    std::vector<uint8_t>& bytes = drawn[{width, height, format, flags}];
    if (bytes.size() != size) {
        bytes.resize(size);
        std::mt19937 random(uint32_t(width + format));
        std::uniform_int_distribution<int> byte(0, 255);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(byte(random));
    }
    std::memcpy(image->pixels, bytes.data(), size);
    return image;
}

size_t FrameBytes(int32_t format) {
    return size_t(kDrawingWidth) * kDrawingHeight * size_t(zephrel::BytesPerPixel(format));
}

// state.range(0): the format, YUY2 or 32-bit colour.
void BM_MapRectHalving(benchmark::State& state) {
    const int32_t format = int32_t(state.range(0));
    Image source = Seeded(2 * kDrawingWidth, 2 * kDrawingHeight, format);
    Image destination = Seeded(kDrawingWidth, kDrawingHeight, format);
    Image coverage(zephrel::CreateImage(kDrawingWidth, kDrawingHeight, zephrel::kFormatWeight16, 4));
    RunAgainstMemcpy(state, FrameBytes(format), [&] {
        zephrel::ClearImage(coverage.get(), 0);
        zephrel::MapRect(destination.get(), coverage.get(), 0, 0, kDrawingWidth, kDrawingHeight, source.get(),
                         nullptr, 0, 0, 2 * kDrawingWidth, 2 * kDrawingHeight, 0);
        benchmark::DoNotOptimize(destination->pixels);
    });
}
BENCHMARK(BM_MapRectHalving)
    ->Arg(zephrel::kFormatYuy2)
    ->Arg(zephrel::kFormatRgbq)
    ->Unit(benchmark::kMillisecond);

// pixman's separable convolution with an impulse reconstruction and a box sample, 2:1 both ways.
void BM_PixmanBoxHalving(benchmark::State& state) {
    Image source = Seeded(2 * kDrawingWidth, 2 * kDrawingHeight, zephrel::kFormatRgbq);
    Image destination = Seeded(kDrawingWidth, kDrawingHeight, zephrel::kFormatRgbq);
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 2 * kDrawingWidth, 2 * kDrawingHeight,
                                 reinterpret_cast<uint32_t*>(source->pixels), source->stride);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kDrawingWidth, kDrawingHeight,
                                 reinterpret_cast<uint32_t*>(destination->pixels), destination->stride);
    pixman_transform_t halve;
    pixman_transform_init_scale(&halve, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
    pixman_image_set_transform(from, &halve);
    int count = 0;
    pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
        &count, pixman_int_to_fixed(2), pixman_int_to_fixed(2), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
    std::free(parameters);
    RunAgainstMemcpy(state, FrameBytes(zephrel::kFormatRgbq), [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kDrawingWidth,
                                 kDrawingHeight);
        benchmark::DoNotOptimize(destination->pixels);
    });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanBoxHalving)->Unit(benchmark::kMillisecond);

void BM_ShapedRect(benchmark::State& state) {
    Image plane(zephrel::CreateImage(kDrawingWidth, kDrawingHeight, zephrel::kFormatWeight16, 4));
    RunAgainstMemcpy(state, FrameBytes(zephrel::kFormatWeight16), [&] {
        zephrel::ClearImage(plane.get(), 0);
        zephrel::AlphaRect(plane.get(), 0, 0, kDrawingWidth, kDrawingHeight, 48, 40,
                           zephrel::ALPHA_SHAPED | zephrel::ALPHA_SOFT | zephrel::ALPHA_ROUND_CORNERS);
        benchmark::DoNotOptimize(plane->pixels);
    });
}
BENCHMARK(BM_ShapedRect)->Unit(benchmark::kMicrosecond);

void BM_SoftCircle(benchmark::State& state) {
    Image plane(zephrel::CreateImage(kDrawingWidth, kDrawingHeight, zephrel::kFormatWeight16, 4));
    RunAgainstMemcpy(state, FrameBytes(zephrel::kFormatWeight16), [&] {
        zephrel::AlphaCircle(plane.get(), kDrawingWidth / 2.0f, kDrawingHeight / 2.0f, 250, 60, 1,
                             zephrel::ALPHA_COSINE);
        benchmark::DoNotOptimize(plane->pixels);
    });
}
BENCHMARK(BM_SoftCircle)->Unit(benchmark::kMicrosecond);

void BM_BlockTransfer(benchmark::State& state) {
    Image source = Seeded(kDrawingWidth, kDrawingHeight, zephrel::kFormatRgbq);
    Image destination = Seeded(kDrawingWidth, kDrawingHeight, zephrel::kFormatRgbq);
    RunAgainstMemcpy(state, FrameBytes(zephrel::kFormatRgbq), [&] {
        zephrel::BlockTransfer(destination.get(), 0, 0, kDrawingWidth, kDrawingHeight, source.get(), 0, 0, 0);
        benchmark::DoNotOptimize(destination->pixels);
    });
}
BENCHMARK(BM_BlockTransfer)->Unit(benchmark::kMicrosecond);

void BM_InterpolateField(benchmark::State& state) {
    Image source = Seeded(kDrawingWidth, kDrawingHeight, zephrel::kFormatYuy2);
    Image destination = Seeded(kDrawingWidth, kDrawingHeight, zephrel::kFormatYuy2);
    RunAgainstMemcpy(state, FrameBytes(zephrel::kFormatYuy2), [&] {
        zephrel::InterpolateField(destination.get(), source.get(), 1);
        benchmark::DoNotOptimize(destination->pixels);
    });
}
BENCHMARK(BM_InterpolateField)->Unit(benchmark::kMicrosecond);

} // namespace
