// The graph decoder on a 60-second MPEG-2 program stream made by ffmpeg (64 x 48 pictures at 25 fps,
// 48 kHz stereo MPEG audio): extracting the whole sound as 44.1 kHz 16-bit stereo and taking the picture
// at 10 s after opening, beside ffmpeg doing the same to the same file in the same run (its times include
// starting the program, so they are upper bounds of the library's own work). Faster than real time means
// under 60 s for the extraction.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace {

BenchDrive& DshowBenchDrive() {
    static BenchDrive drive("dshow_decoder_bench");
    return drive;
}

// B:\movie.mpg made once per run with COM set up and the system filters registered; false when ffmpeg
// could not make it.
bool DshowBenchReady() {
    static const bool ready = [] {
        if (!DshowBenchDrive().mapped()) return false;
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                    "testsrc=size=64x48:rate=25:duration=60 -f lavfi -i "
                                    "sine=frequency=440:sample_rate=48000:duration=60 -threads 1 "
                                    "-c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -ac 2 -f vob '" +
                                    DshowBenchDrive().hostFolder() + "/movie.mpg'";
        if (std::system(command.c_str()) != 0) return false;
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        dshow::SetDisplayBitsPerPixel(24);
        return true;
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    return ready && DshowBenchDrive().Use();
}

const char* const kMovie = "B:\\movie.mpg";

std::string HostMovie() {
    return DshowBenchDrive().hostFolder() + "/movie.mpg";
}

int32_t CountBytes(const uint8_t*, int32_t bytes, void* context) {
    *static_cast<int64_t*>(context) += bytes;
    return 0;
}

void BM_DshowExtractAudioRange60s(benchmark::State& state) {
    if (!DshowBenchReady()) {
        state.SkipWithError("the movie could not be made");
        return;
    }
    DirectShowDecoder decoder;
    if (decoder.Open(kMovie, 0) != 0) {
        state.SkipWithError("the movie could not be opened");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        if (decoder.ExtractAudioRange(2, 44100, 16, 0.0, 60.0, CountBytes, &bytes, nullptr, nullptr) != 0 ||
            bytes == 0) {
            state.SkipWithError("extraction failed");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    // The seconds of sound delivered, to show the whole range came out.
    state.counters["sound_s"] = double(bytes) / (44100.0 * 4.0);
}
BENCHMARK(BM_DshowExtractAudioRange60s)->Unit(benchmark::kMillisecond);

void BM_FfmpegExtractSameSound(benchmark::State& state) {
    if (!DshowBenchReady()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    const std::string command =
        "ffmpeg -nostdin -v error -threads 1 -i '" + HostMovie() + "' -ar 44100 -ac 2 -f s16le - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_FfmpegExtractSameSound)->Unit(benchmark::kMillisecond);

void BM_DshowFrameAt10s(benchmark::State& state) {
    if (!DshowBenchReady()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        DirectShowDecoder decoder;
        int32_t size = 0;
        if (decoder.Open(kMovie, 2) != 0 || decoder.GetFrame(10.0, &size, nullptr) < 0 || size <= 0) {
            state.SkipWithError("open failed");
            return;
        }
        buffer.resize(size_t(size));
        if (decoder.GetFrame(10.0, &size, buffer.data()) != 0) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_DshowFrameAt10s)->Unit(benchmark::kMillisecond);

void BM_FfmpegFrameAt10s(benchmark::State& state) {
    if (!DshowBenchReady()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -threads 1 -ss 10 -i '" + HostMovie() +
                                "' -frames:v 1 -f rawvideo -pix_fmt bgr24 - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_FfmpegFrameAt10s)->Unit(benchmark::kMillisecond);

} // namespace
