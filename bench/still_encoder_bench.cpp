// The MPEG-2 still encoder: one 720 x 576 picture at quality 1 (overwriting its file, and into a new file)
// and the 31-step quality loop of a caller that retries until a still fits, beside libavcodec's mpeg2video
// intra encode of the same picture (one thread, fixed quantiser 2). Budget: 40 ms a still.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/AvcodecIntra.h"
#include "bench/BenchDrive.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/M2VFrameEncoder.h"

namespace {

constexpr int32_t kStillBenchWidth = 720;
constexpr int32_t kStillBenchHeight = 576;

// Ramps, a checkerboard and a few hard edges: every macroblock carries AC coefficients.
std::unique_ptr<WinPIPixmap> StillBenchPicture() {
    auto picture = std::make_unique<WinPIPixmap>(kStillBenchWidth, -kStillBenchHeight, 32);
    for (int32_t y = 0; y < kStillBenchHeight; ++y) {
        uint8_t* row = picture->GetRowAddress(uint16_t(y));
        for (int32_t x = 0; x < kStillBenchWidth; ++x) {
            row[4 * x] = uint8_t(x * 255 / kStillBenchWidth);
            row[4 * x + 1] = uint8_t(y * 255 / kStillBenchHeight);
            row[4 * x + 2] = uint8_t(((x / 12 + y / 12) % 2) * 180 + (x % 97 < 3 ? 60 : 0));
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

BenchDrive& StillBenchDrive() {
    static BenchDrive drive("still_encoder_bench");
    return drive;
}

bool EncodeStill(WinPIPixmap* picture, int8_t quality, const char* path = "B:\\still.m2v") {
    M2VFrameEncoder encoder;
    return encoder.SetQuality(quality) == 0 &&
           encoder.SetMode(0, 1, kStillBenchWidth, kStillBenchHeight, 0, 0, false) == 0 &&
           encoder.SetOutputFile(path) == 0 && encoder.EncodeFrame(picture) == 0;
}

void BM_StillEncodeFrameQuality1(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!StillBenchDrive().Use()) return state.SkipWithError("drive B: not mapped");
    auto picture = StillBenchPicture();
    for (auto _ : state)
        if (!EncodeStill(picture.get(), 1)) return state.SkipWithError("encode failed");
}
BENCHMARK(BM_StillEncodeFrameQuality1)->Unit(benchmark::kMillisecond);

// The same still into a file that does not exist yet, as each menu still of a project is written: the
// previous one is removed outside the timed region. (Overwriting, as above, adds the host's truncation of
// the old file's blocks to every encode.)
void BM_StillEncodeNewFileQuality1(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!StillBenchDrive().Use()) return state.SkipWithError("drive B: not mapped");
    auto picture = StillBenchPicture();
    const std::string hostPath = StillBenchDrive().hostFolder() + "/new.m2v";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(hostPath.c_str());
        state.ResumeTiming();
        if (!EncodeStill(picture.get(), 1, "B:\\new.m2v")) return state.SkipWithError("encode failed");
    }
}
BENCHMARK(BM_StillEncodeNewFileQuality1)->Unit(benchmark::kMillisecond);

void BM_StillEncodeQualityLoop(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!StillBenchDrive().Use()) return state.SkipWithError("drive B: not mapped");
    auto picture = StillBenchPicture();
    for (auto _ : state)
        for (int8_t quality = 1; quality <= 31; ++quality)
            if (!EncodeStill(picture.get(), quality)) return state.SkipWithError("encode failed");
    state.SetItemsProcessed(state.iterations() * 31);
}
BENCHMARK(BM_StillEncodeQualityLoop)->Unit(benchmark::kMillisecond);

// libavcodec's intra encode of the same picture, converted to 4:2:0 once beforehand (the conversion is not
// timed; ours is).
void BM_LibavcodecMpeg2Intra(benchmark::State& state) {
    auto picture = StillBenchPicture();
    RunLibavcodecIntra(state, *picture);
}
BENCHMARK(BM_LibavcodecMpeg2Intra)->Unit(benchmark::kMillisecond);

} // namespace
