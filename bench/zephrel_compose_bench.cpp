// Composition of a 720 x 576 frame beside memcpy of the frame: YUY2 under a 16-bit key (the aligned
// operation at level 4, the unaligned one at levels 1 and 0, whose records are the caller's with rows
// off a 16-byte boundary) and 32-bit colour under a 16-bit key at levels 4 and 0.
#include "bench/MemcpyRatio.h"
#include "outside/win32/Cpuid.h"
#include "video/bitmap/Compose.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"

#include <memory>
#include <random>

namespace {

constexpr int32_t kWidth = 720, kHeight = 576;

struct Frame {
    bmp_image* image = nullptr;
    std::unique_ptr<uint8_t[]> rows; // the caller's rows of a record built here
    bmp_image record{};
    ~Frame() { zephrel::DestroyImage(image); }
    bmp_image* get() { return image != nullptr ? image : &record; }
};

// A frame of the library, or (shifted) the caller's record over rows 4 bytes off a 16-byte boundary.
std::unique_ptr<Frame> MakeFrame(int32_t format, bool shifted, std::mt19937& random) {
    auto frame = std::make_unique<Frame>();
    if (!shifted) {
        frame->image = zephrel::CreateImage(kWidth, kHeight, format, 4);
    } else {
        const int32_t bytes = zephrel::BytesPerPixel(format);
        const int32_t stride = (kWidth + 8) * bytes;
        frame->rows.reset(new uint8_t[size_t(stride) * kHeight + 32]);
        frame->record.width = kWidth;
        frame->record.height = kHeight;
        frame->record.stride = stride;
        frame->record.bytes_per_pixel = bytes;
        frame->record.bits_per_pixel = 8 * bytes;
        frame->record.format = format;
        uint8_t* base = frame->rows.get();
        frame->record.pixels = base + (16 - reinterpret_cast<uintptr_t>(base) % 16) % 16 + 4;
    }
    bmp_image* image = frame->get();
    std::uniform_int_distribution<int> byte(0, 255), weight(0, 4096);
    for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = image->pixels + size_t(y) * image->stride;
        if (format == zephrel::kFormatWeight16)
            for (int32_t x = 0; x < kWidth; ++x) {
                const int w = weight(random);
                row[2 * x] = uint8_t(w), row[2 * x + 1] = uint8_t(w >> 8);
            }
        else
            for (int32_t i = 0; i < kWidth * image->bytes_per_pixel; ++i) row[i] = uint8_t(byte(random));
    }
    return frame;
}

// state.range(0): the level; state.range(1): the destination format.
void BM_Compose(benchmark::State& state) {
    const int level = int(state.range(0));
    const int32_t format = int32_t(state.range(1));
    std::mt19937 random(576);
    const bool shifted = format == zephrel::kFormatYuy2 && level < 4;
    auto destination = MakeFrame(format, shifted, random), first = MakeFrame(format, shifted, random);
    auto second = MakeFrame(format, shifted, random),
         key = MakeFrame(zephrel::kFormatWeight16, shifted, random);
    zephrel::select_kernels(level);
    const uintptr_t keyArgument = reinterpret_cast<uintptr_t>(key->get());
    const int op = zephrel::ComposeChoice(destination->get(), first->get(), second->get(), keyArgument, 0);
    RunAgainstMemcpy(state, size_t(kWidth) * kHeight * zephrel::BytesPerPixel(format), [&] {
        zephrel::Compose(destination->get(), first->get(), second->get(), keyArgument, 0);
        benchmark::DoNotOptimize(destination->get()->pixels);
    });
    state.SetLabel("operation " + std::to_string(op) + " at level " + std::to_string(level));
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}
BENCHMARK(BM_Compose)
    ->Args({4, zephrel::kFormatYuy2})
    ->Args({1, zephrel::kFormatYuy2})
    ->Args({0, zephrel::kFormatYuy2})
    ->Args({4, zephrel::kFormatRgbq})
    ->Args({0, zephrel::kFormatRgbq})
    ->Unit(benchmark::kMicrosecond);

} // namespace
