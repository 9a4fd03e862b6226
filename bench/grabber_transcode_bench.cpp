// The video-graph frame reader and the MPEG plug-in transcoder over a 720 x 480 MPEG-2 program stream
// (2 s at 30000/1001), beside ffmpeg's one-thread decode and MPEG-2 encode of the same file at 8 Mbit/s;
// the differences are the graph's and the chain's own cost. Counters give frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/FrameReaderBench.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/transcode/pipes/DSGrabberFrameReader.h"
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "outside/com/Com.h"
#include "outside/win32/Process.h"

namespace {

using namespace TesmarPipes;

constexpr int kGrabberBenchFrames = 60;

BenchDrive& GrabberBenchDrive() {
    static BenchDrive drive("grabber_transcode_bench");
    return drive;
}

// B:\src.mpg made once; the MPEG video plug-in in B:\app\TranscoderPlugins and the registry loaded.
bool GrabberBenchReady() {
    static const bool ready = [] {
        if (!GrabberBenchDrive().mapped()) return false;
        const std::string folder = GrabberBenchDrive().hostFolder();
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                    "testsrc=size=720x480:rate=30000/1001:duration=2 -threads 1 "
                                    "-c:v mpeg2video -b:v 8M -g 15 -f vob '" +
                                    folder + "/src.mpg'";
        if (std::system(command.c_str()) != 0) return false;
        std::error_code error;
        std::filesystem::create_directories(folder + "/app/TranscoderPlugins", error);
        std::filesystem::copy_file(BenchPath("GRABBER_BENCH_PLUGIN"),
                                   folder + "/app/TranscoderPlugins/mpv.dll",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) return false;
        std::filesystem::create_directories(folder + "/app", error);
        std::system(("touch '" + folder + "/app/prog.exe'").c_str());
        win32::SetHostProgramPathForTesting("B:\\app\\prog.exe");
        com::CoInitialize(nullptr);
        // The program's folder is looked up anew on this drive: one kept from a run on another
        // benchmark's drive would hold that drive's folder, without TranscoderPlugins.
        ReleaseAppSpec();
        return CreateTranscoderRegistry() == 0;
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since. The
    // program's folder (B:\app) is then looked up anew: the folder kept of it was found on the drive
    // of whichever benchmark asked first.
    if (!ready || !GrabberBenchDrive().Use()) return false;
    ReleaseAppSpec();
    return true;
}

void BM_GrabberReader(benchmark::State& state) {
    if (!GrabberBenchReady()) {
        state.SkipWithError("no source");
        return;
    }
    BenchReadAllFrames<DSGrabberFrameReaderFilterSync>(state, "B:\\src.mpg", 30000.0 / 1001.0,
                                                       kGrabberBenchFrames);
}
BENCHMARK(BM_GrabberReader)->Unit(benchmark::kMillisecond);

void BM_GrabberTranscode(benchmark::State& state) {
    if (!GrabberBenchReady()) {
        state.SkipWithError("no source");
        return;
    }
    for (auto _ : state) {
        M2VMotionPluginTranscoder job;
        job.Init(0, 1, 720, 480, 0, 0);
        job.SetOutputPath("B:\\out.m2v");
        job.Transcode(FileSpec("B:\\src.mpg"), nullptr);
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kGrabberBenchFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GrabberTranscode)->Unit(benchmark::kMillisecond);

void BM_FfmpegDecode(benchmark::State& state) {
    if (!GrabberBenchReady()) {
        state.SkipWithError("no source");
        return;
    }
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -threads 1 -i '" + GrabberBenchDrive().hostFolder() +
                      "/src.mpg' -f null -",
                  kGrabberBenchFrames);
}
BENCHMARK(BM_FfmpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FfmpegMpeg2Encode(benchmark::State& state) {
    if (!GrabberBenchReady()) {
        state.SkipWithError("no source");
        return;
    }
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -threads 1 -i '" + GrabberBenchDrive().hostFolder() +
                      "/src.mpg' -c:v mpeg2video -b:v 8M -f null -",
                  kGrabberBenchFrames);
}
BENCHMARK(BM_FfmpegMpeg2Encode)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
