// The QuickTime decoder on a 60-second movie made by ffmpeg (64 x 48 pictures, 48 kHz stereo sound):
// extracting the whole sound as 44.1 kHz 16-bit stereo and taking the picture at 10 s after opening,
// beside ffmpeg doing the same to the same file in the same run (its times include starting the program,
// so they are upper bounds of the library's own work). Faster than real time means under 60 s for the
// extraction. The smoke run (bench/BenchSmoke.h) makes and extracts 12 s, which still hold the picture
// at 10 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/transcode/quicktime/QuickTimeDecoder.h"

namespace {

// The movie's seconds.
const int kMovieSeconds = BenchSmokeOr(60, 12);

// The movie, made once per run in the temporary folder; empty when ffmpeg could not make it.
const std::string& BenchMovie() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("quicktime_decoder_bench-" + std::to_string(getpid()) + ".mov"))
                                     .string();
        const std::string seconds = std::to_string(kMovieSeconds);
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=30:duration=" + seconds +
            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + seconds +
            " -ac 2 -threads 1 -c:v qtrle -pix_fmt rgb24 -c:a pcm_s16le '" + file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

int32_t CountSoundBytes(const uint8_t*, int32_t bytes, void* context) {
    *static_cast<int64_t*>(context) += bytes;
    return 0;
}

void BM_QuickTimeExtractAudioRange60s(benchmark::State& state) {
    QuickTimeDecoder decoder(nullptr);
    if (BenchMovie().empty() || decoder.Open(BenchMovie().c_str(), 2) != 0) {
        state.SkipWithError("the movie could not be made or opened");
        return;
    }
    for (auto _ : state) {
        int64_t bytes = 0;
        if (decoder.ExtractAudioRange(2, 44100, 16, 0.0, double(kMovieSeconds), CountSoundBytes, &bytes,
                                      nullptr, nullptr) != 0) {
            state.SkipWithError("extraction failed");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_QuickTimeExtractAudioRange60s)->Unit(benchmark::kMillisecond);

void BM_FfmpegExtractSameMovieSound(benchmark::State& state) {
    if (BenchMovie().empty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    const std::string command =
        "ffmpeg -v error -threads 1 -i '" + BenchMovie() + "' -ar 44100 -ac 2 -f s16le - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_FfmpegExtractSameMovieSound)->Unit(benchmark::kMillisecond);

void BM_QuickTimeFrameAt10s(benchmark::State& state) {
    if (BenchMovie().empty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        QuickTimeDecoder decoder(nullptr);
        int32_t size = 0;
        if (decoder.Open(BenchMovie().c_str(), 2) != 0 || decoder.GetFrame(10.0, &size, nullptr) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        buffer.resize(size_t(size));
        benchmark::DoNotOptimize(decoder.GetFrame(10.0, &size, buffer.data()));
    }
}
BENCHMARK(BM_QuickTimeFrameAt10s)->Unit(benchmark::kMillisecond);

void BM_FfmpegMovieFrameAt10s(benchmark::State& state) {
    if (BenchMovie().empty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    const std::string command = "ffmpeg -v error -threads 1 -ss 10 -i '" + BenchMovie() +
                                "' -frames:v 1 -f rawvideo -pix_fmt bgr24 - > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_FfmpegMovieFrameAt10s)->Unit(benchmark::kMillisecond);

} // namespace
