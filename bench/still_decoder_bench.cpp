// The still-picture decoder on a 1920 x 1080 PNG made by ffmpeg: opening it and copying the picture out,
// beside ffmpeg decoding the same file to B, G, R, A bytes in the same run (its time includes starting
// the program, so it is an upper bound of the library's own decode).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinImageDecoder.h"

namespace {

// The PNG, made once per run in the temporary folder; empty when ffmpeg could not make it.
const std::string& StillBenchPng() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("still_decoder_bench-" + std::to_string(getpid()) + ".png"))
                                     .string();
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=1 -frames:v 1 "
            "-threads 1 -pix_fmt rgb24 '" +
            file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

void BM_StillDecoderOpenAndCopy(benchmark::State& state) {
    if (StillBenchPng().empty()) {
        state.SkipWithError("ffmpeg could not make the PNG");
        return;
    }
    CWinImageDecoder decoder;
    for (auto _ : state) {
        if (decoder.Open(StillBenchPng(), false, nullptr) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        WinPIPixmap pixmap;
        benchmark::DoNotOptimize(decoder.DrawToPixmap(&pixmap, false, nullptr, nullptr));
    }
}
BENCHMARK(BM_StillDecoderOpenAndCopy)->Unit(benchmark::kMillisecond);

void BM_FfmpegDecodeSamePng(benchmark::State& state) {
    if (StillBenchPng().empty()) {
        state.SkipWithError("ffmpeg could not make the PNG");
        return;
    }
    const std::string command = "ffmpeg -v error -threads 1 -i '" + StillBenchPng() +
                                "' -frames:v 1 -f rawvideo -pix_fmt bgra - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_FfmpegDecodeSamePng)->Unit(benchmark::kMillisecond);

} // namespace
