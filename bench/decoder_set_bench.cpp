// The preview decoder set with the engine's own decoder factories: the picture at 10 s of a 12-second
// MPEG-2 program stream (64 x 48 at 25 fps with MPEG audio) and the picture of a 1920 x 1080 PNG still,
// each opened afresh, beside ffmpeg doing the same to the same file in the same run (its times include
// starting the program, so they are upper bounds of the library's own work).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchDrive.h"
#include "dvd/files/FileSpec.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace {

BenchDrive& DecoderSetBenchDrive() {
    static BenchDrive drive("decoder_set_bench");
    return drive;
}

std::string HostOf(const char* name) {
    return DecoderSetBenchDrive().hostFolder() + "/" + name;
}

// B:\movie.mpg and B:\still.png made once per run, COM set up and the decoder factories built, and B:
// this benchmark's drive; false when ffmpeg could not make the files.
bool DecoderSetBenchReady() {
    static const bool ready = [] {
        if (!DecoderSetBenchDrive().mapped()) return false;
        const std::string movie = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                  "testsrc=size=64x48:rate=25:duration=12 -f lavfi -i "
                                  "sine=frequency=440:sample_rate=48000:duration=12 -threads 1 "
                                  "-c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -ac 2 -f vob '" +
                                  HostOf("movie.mpg") + "'";
        const std::string still = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1920x1080 "
                                  "-frames:v 1 -threads 1 '" +
                                  HostOf("still.png") + "'";
        if (std::system(movie.c_str()) != 0 || std::system(still.c_str()) != 0) return false;
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        dshow::SetDisplayBitsPerPixel(24);
        BuildDecoderFactories();
        return true;
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    return ready && DecoderSetBenchDrive().Use();
}

// Opens the source afresh through `open` and takes its picture at `seconds`; false on any failure.
template <class Open> bool TakePicture(Open&& open, double seconds) {
    try {
        CWinDecoders set;
        open(set);
        std::unique_ptr<uint8_t[]> picture;
        int32_t width = 0;
        int32_t height = 0;
        if (!set.GetFrameDIB(seconds, nullptr, picture, &width, &height)) return false;
        benchmark::DoNotOptimize(picture.get());
        return width > 0 && height > 0;
    } catch (...) {
        return false;
    }
}

void RunFfmpeg(benchmark::State& state, const std::string& arguments) {
    if (!DecoderSetBenchReady()) {
        state.SkipWithError("ffmpeg could not make the files");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -threads 1 " + arguments +
                                " -frames:v 1 -f rawvideo -pix_fmt bgr24 - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

void BM_DecoderSetMpegFrameAt10s(benchmark::State& state) {
    if (!DecoderSetBenchReady()) {
        state.SkipWithError("ffmpeg could not make the files");
        return;
    }
    for (auto _ : state) {
        if (!TakePicture(
                [](CWinDecoders& set) { set.OpenForFrames(FileSpec("B:\\movie.mpg"), FileSpec(), false); },
                10.0)) {
            state.SkipWithError("no picture");
            return;
        }
    }
}
BENCHMARK(BM_DecoderSetMpegFrameAt10s)->Unit(benchmark::kMillisecond);

void BM_FfmpegMpegFrameAt10s(benchmark::State& state) {
    RunFfmpeg(state, "-ss 10 -i '" + HostOf("movie.mpg") + "'");
}
BENCHMARK(BM_FfmpegMpegFrameAt10s)->Unit(benchmark::kMillisecond);

void BM_DecoderSetPngStill(benchmark::State& state) {
    if (!DecoderSetBenchReady()) {
        state.SkipWithError("ffmpeg could not make the files");
        return;
    }
    for (auto _ : state) {
        if (!TakePicture([](CWinDecoders& set) { set.OpenStill(FileSpec("B:\\still.png"), 0); }, 10.0)) {
            state.SkipWithError("no picture");
            return;
        }
    }
}
BENCHMARK(BM_DecoderSetPngStill)->Unit(benchmark::kMillisecond);

void BM_FfmpegPngStill(benchmark::State& state) {
    RunFfmpeg(state, "-i '" + HostOf("still.png") + "'");
}
BENCHMARK(BM_FfmpegPngStill)->Unit(benchmark::kMillisecond);

} // namespace
