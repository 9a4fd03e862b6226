// The global library's pixel routines beside libswscale on the same sizes: 24-bit to YUY2 and YUY2 to
// 32-bit conversion of a 1000 × 500 picture, area-average scaling of a 32-bit picture from 1000 × 500
// to 699 × 349 (libswscale's area filter), and the row copy beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <random>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixConvert.h"
#include "video/panzoom/global/image/PixScale.h"

namespace {

// Times the library's conversions, scaler and row copy on noise pictures, each beside a reference
// doing the same job. The conversions and the row copy are reached through a routine table, and
// those benchmarks call PixInit before they use it; the scaler is called directly. The libswscale
// conversions share one helper that takes the two formats and their pixel sizes, while the area
// scale sets up its own context. Buffers and contexts are made before the timed loops, so only the
// pixel work and the table lookup are measured.
constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 500;
// Neither ratio is whole: 1000 / 699 is about 1.431 and 500 / 349 about 1.433, so the edges of
// target pixels mostly fall inside source pixels and the averaging has to weigh partial ones.
constexpr int32_t kScaledWidth = 699;
constexpr int32_t kScaledHeight = 349;

std::vector<uint8_t> Noise(size_t bytes) {
    // The fixed seed makes equal sizes give equal bytes, so a routine and its libswscale reference
    // work on the same picture.
    std::mt19937 generator(3);
    std::vector<uint8_t> data(bytes);
    for (uint8_t& b : data) b = static_cast<uint8_t>(generator());
    return data;
}

// Converts with libswscale between two packed formats of one size, point sampling (no scaling).
void Swscale(benchmark::State& state, AVPixelFormat from, int fromBytes, AVPixelFormat to, int toBytes) {
    // The byte counts must match the pixel formats, because they set both the buffer sizes and the
    // strides. For 3 bytes to 2, the rows are 3,000 and 2,000 bytes and the buffers 1,500,000 and
    // 1,000,000.
    std::vector<uint8_t> in = Noise(size_t(kWidth) * kHeight * size_t(fromBytes));
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * size_t(toBytes));
    SwsContext* context =
        sws_getContext(kWidth, kHeight, from, kWidth, kHeight, to, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* source[] = {in.data()};
    const int sourceStride[] = {kWidth * fromBytes};
    uint8_t* target[] = {out.data()};
    const int targetStride[] = {kWidth * toBytes};
    for (auto _ : state) {
        // The slice starts at row 0 and is kHeight rows high, so one call converts the whole
        // picture.
        sws_scale(context, source, sourceStride, 0, kHeight, target, targetStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}

void BM_ConvRGB24ToYUY2(benchmark::State& state) {
    // Called in each benchmark that uses the table, since a filter can run any of them alone.
    morvith::PixInit();
    std::vector<uint8_t> in = Noise(size_t(kWidth) * kHeight * 3);
    // YUY2 stores two pixels in 4 bytes, hence 2 a pixel; the even width of 1000 makes 500 whole
    // pairs a row.
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 2);
    for (auto _ : state) {
        morvith::PixRoutineTable().ConvRGB24ToYUY2(kWidth, kHeight, out.data(), kWidth * 2, in.data(),
                                                   kWidth * 3);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvRGB24ToYUY2)->Unit(benchmark::kMicrosecond);

void BM_SwscaleRGB24ToYUY2(benchmark::State& state) {
    // BGR24 keeps blue first in memory, and YUYV422 is libswscale's name for the YUY2 byte order.
    Swscale(state, AV_PIX_FMT_BGR24, 3, AV_PIX_FMT_YUYV422, 2);
}
BENCHMARK(BM_SwscaleRGB24ToYUY2)->Unit(benchmark::kMicrosecond);

void BM_ConvYUY2ToRGBQ(benchmark::State& state) {
    morvith::PixInit();
    std::vector<uint8_t> in = Noise(size_t(kWidth) * kHeight * 2);
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        morvith::PixRoutineTable().ConvYUY2ToRGBQ(kWidth, kHeight, out.data(), kWidth * 4, in.data(),
                                                  kWidth * 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvYUY2ToRGBQ)->Unit(benchmark::kMicrosecond);

void BM_SwscaleYUY2ToRGBQ(benchmark::State& state) {
    Swscale(state, AV_PIX_FMT_YUYV422, 2, AV_PIX_FMT_BGRA, 4);
}
BENCHMARK(BM_SwscaleYUY2ToRGBQ)->Unit(benchmark::kMicrosecond);

void BM_ScaleRGBQ(benchmark::State& state) {
    std::vector<uint8_t> in = Noise(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> out(size_t(kScaledWidth) * kScaledHeight * 4);
    for (auto _ : state) {
        // Target first, then source, each with its own size and its stride in bytes: 2,796 for the
        // target and 4,000 for the source.
        morvith::ScaleRGBQ(out.data(), kScaledWidth, kScaledHeight, kScaledWidth * 4, in.data(), kWidth,
                           kHeight, kWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScaleRGBQ)->Unit(benchmark::kMillisecond);

void BM_SwscaleAreaRGBQ(benchmark::State& state) {
    std::vector<uint8_t> in = Noise(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> out(size_t(kScaledWidth) * kScaledHeight * 4);
    // Source and target share a format, so the context only scales; SWS_AREA selects averaging
    // over the covered area.
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kScaledWidth, kScaledHeight,
                                         AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    const uint8_t* source[] = {in.data()};
    const int sourceStride[] = {kWidth * 4};
    uint8_t* target[] = {out.data()};
    const int targetStride[] = {kScaledWidth * 4};
    for (auto _ : state) {
        sws_scale(context, source, sourceStride, 0, kHeight, target, targetStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}
BENCHMARK(BM_SwscaleAreaRGBQ)->Unit(benchmark::kMillisecond);

// The row copy of a padded 32-bit picture (stride above the row) against memcpy of its bytes.
void BM_CopyRows(benchmark::State& state) {
    morvith::PixInit();
    // Rows of 4,000 bytes stand 4,016 apart, so the copy has to step over 16 bytes of padding
    // after each.
    constexpr int32_t kStride = kWidth * 4 + 16;
    std::vector<uint8_t> in = Noise(size_t(kStride) * kHeight);
    std::vector<uint8_t> out(in.size());
    // Counts the 2,000,000 picture bytes and not the 2,008,000 of the buffer, so the padding does
    // not flatter the ratio.
    RunAgainstMemcpy(state, size_t(kWidth) * 4 * kHeight, [&] {
        morvith::PixRoutineTable().CopyRows(out.data(), kStride, in.data(), kStride, kWidth * 4, kHeight);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_CopyRows)->Unit(benchmark::kMicrosecond);

} // namespace
