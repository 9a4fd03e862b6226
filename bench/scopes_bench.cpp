// The waveform monitor (modes 1 and 3) and the vectorscope (heat and dots) of one 720 x 480 colour-bar
// frame into a 440 x 300 area, beside ffmpeg's waveform and vectorscope filters on the same frame (a
// whole ffmpeg run each, start-up included).
#include "bench/BenchShell.h"
#include "outside/gdi/Gdi.h"
#include "video/scopes/Vectorscope.h"
#include "video/scopes/Waveform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 720, kHeight = 480;

// The frame, and the file ffmpeg reads it from.
struct Bars {
    std::vector<uint32_t> words;
    std::string path;
    Bars() : words(size_t(kWidth) * kHeight) {
        char name[] = "/tmp/scopes-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        path = name;
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i smptebars=size=720x480 -frames:v 1 "
            "-pix_fmt bgra -f rawvideo -threads 1 '" +
            path + "'";
        if (std::system(command.c_str()) != 0) return;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            const size_t got = std::fread(words.data(), 4, words.size(), file);
            std::fclose(file);
            if (got != words.size()) words.assign(words.size(), 0);
        }
    }
    ~Bars() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

Bars& Frame() {
    static Bars bars;
    return bars;
}

struct Target {
    gdi::HBITMAP bitmap = nullptr;
    ScopeRect rect{0, 0, 440, 300};
    Target() {
        gdi::BitmapInfoHeader header;
        header.size = sizeof header;
        header.width = 440;
        header.height = 300;
        header.planes = 1;
        header.bitCount = 32;
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    }
    ~Target() { gdi::DeleteObject(bitmap); }
};

// state.range(0): the mode.
void BM_Waveform(benchmark::State& state) {
    Target target;
    WFMonitorParams params;
    params.bitmap = target.bitmap;
    params.scopeRect = &target.rect;
    params.source = Frame().words.data();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = kWfmTrace;
    params.mode = int32_t(state.range(0));
    for (auto _ : state) {
        pruvel::DrawWaveformMonitor(params);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Waveform)->Arg(1)->Arg(3);

// state.range(0): 1 for dots, 0 for heat.
void BM_Vectorscope(benchmark::State& state) {
    Target target;
    VectorscopeParams params;
    params.bitmap = target.bitmap;
    params.scopeRect = &target.rect;
    params.source = Frame().words.data();
    params.sourceWidth = kWidth;
    params.sourceHeight = kHeight;
    params.sourceRowBytes = kWidth * 4;
    params.flags = kVecPlot | (state.range(0) != 0 ? kVecDots : 0);
    for (auto _ : state) {
        pruvel::DrawVectorscope(params);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Vectorscope)->Arg(0)->Arg(1);

void BM_FfmpegWaveform(benchmark::State& state) {
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i '" + Frame().path +
                      "' -threads 1 -filter_threads 1 -vf format=gbrp,waveform=display=overlay:components=1 "
                      "-frames:v 1 -f null -",
                  1);
}
BENCHMARK(BM_FfmpegWaveform)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FfmpegVectorscope(benchmark::State& state) {
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x480 -i '" + Frame().path +
                      "' -threads 1 -filter_threads 1 -vf format=yuv444p,vectorscope=mode=gray -frames:v 1 "
                      "-f null -",
                  1);
}
BENCHMARK(BM_FfmpegVectorscope)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
