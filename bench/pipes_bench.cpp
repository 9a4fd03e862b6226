// The transcode chain's pull filters: the image scaler (352 x 240 to 720 x 480, per frame), the QuickTime
// reader over a 352 x 240 movie beside ffmpeg's one-thread decode of the same file, and the whole chain
// (reader, scaler, MPEG video plug-in) beside ffmpeg's one-thread decode, scale and MPEG-2 encode of it;
// the differences are the engine's own cost. Counters give frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/FrameReaderBench.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/ImageScaler.h"
#include "dvd/transcode/pipes/QTFrameReader.h"
#include "outside/win32/Process.h"

namespace {

using namespace TesmarPipes;

// 3 s at 30000/1001 frames per second holds 90 pictures: number 89 starts at 2.97 s, number 90
// would start at 3.003 s. The frame rates of the movie benchmarks are worked out from this, so it
// has to change with the duration in PipesBenchMovie.
constexpr int kPipesBenchFrames = 90;

// Constructed on the first call and then shared, so that the movie written by one benchmark is
// still there for the others.
BenchDrive& PipesBenchDrive() {
    static BenchDrive drive("pipes_bench");
    return drive;
}

// B:\m.mov: 3 s of ffmpeg's test picture, 352 x 240 at 30000/1001, MPEG-4 part 2, made once.
bool PipesBenchMovie() {
    // The static keeps a failure as well as a success: if the drive is not mapped or ffmpeg fails,
    // later calls return false without trying again.
    static const bool made = [] {
        if (!PipesBenchDrive().mapped()) return false;
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=352x240:rate=30000/1001:"
            "duration=3 -threads 1 -c:v mpeg4 -q:v 3 '" +
            PipesBenchDrive().hostFolder() + "/m.mov'";
        return std::system(command.c_str()) == 0;
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    return made && PipesBenchDrive().Use();
}

// The source picture is allocated and filled inside the timed loop, so its cost is part of each
// frame's time. Pictures enter a queue at the front and leave it at the back.
void BM_ScalerUp(benchmark::State& state) {
    ImageScalerFilter scaler;
    scaler.sourceWidth = 352;
    scaler.sourceHeight = 240;
    scaler.targetWidth = 720;
    scaler.targetHeight = 480;
    FrameQueue in;
    FrameQueue out;
    scaler.input.queue = &in;
    scaler.output.queue = &out;
    scaler.Start();
    for (auto _ : state) {
        auto* picture = new WinPIPixmap(352, 240, 24);
        for (int32_t r = 0; r < 240; ++r) {
            // 24 bits per pixel make 352 * 3 = 1056 bytes to fill in a row. The pattern wraps at a
            // byte: x = 300 in row 1 gives 301, stored as 45.
            uint8_t* row = picture->GetRowAddress(uint16_t(r));
            for (int32_t x = 0; x < 352 * 3; ++x) row[x] = uint8_t(x ^ r);
        }
        in.push_front(new PluginEncoderPUBitmap(picture, 0));
        benchmark::DoNotOptimize(scaler.Process(OpenTickler(), 1));
        // Needs the one Process call above to have queued a picture. The queue holds plain
        // pointers, so the picture is deleted before its entry is popped.
        delete out.back();
        out.pop_back();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScalerUp)->Unit(benchmark::kMillisecond);

void BM_QuickTimeReader(benchmark::State& state) {
    if (!PipesBenchMovie()) {
        state.SkipWithError("no movie");
        return;
    }
    BenchReadAllFrames<QTFrameReaderFilterSync>(state, "B:\\m.mov", 30000.0 / 1001.0, kPipesBenchFrames);
}
BENCHMARK(BM_QuickTimeReader)->Unit(benchmark::kMillisecond);

void BM_FfmpegDecodePulled(benchmark::State& state) {
    if (!PipesBenchMovie()) {
        state.SkipWithError("no movie");
        return;
    }
    // ffmpeg runs as a host program and gets the movie by its host path, where the reader opens
    // the same file through B:.
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -threads 1 -i '" + PipesBenchDrive().hostFolder() +
                      "/m.mov' -f null -",
                  kPipesBenchFrames);
}
// The decoding happens in a child process, whose work this process's CPU time would not show,
// hence the manual time.
BENCHMARK(BM_FfmpegDecodePulled)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeChain(benchmark::State& state) {
    if (!PipesBenchMovie()) {
        state.SkipWithError("no movie");
        return;
    }
    // Opened once, ahead of the loop, so that loading the plug-in is not timed; building the
    // filters and the net is, in every iteration.
    EncoderPlugin plugin(FileSpec(win32::HostPathToDriveC(BenchPath("PIPES_BENCH_PLUGIN"))));
    if (!plugin.Open() || !plugin.IsVersionAccepted()) {
        state.SkipWithError("no plug-in");
        return;
    }
    for (auto _ : state) {
        auto* reader = new QTFrameReaderFilterSync;
        auto* scaler = new ImageScalerFilter;
        auto* encoder = new PluginMPVFilterSimple;
        auto* pass = new PassthroughFilter;
        if (!plugin.AttachFilter(*encoder)) {
            state.SkipWithError("plug-in refused the filter");
            return;
        }
        // The defaults go first, so that the preset has the last word on any parameter both of
        // them set.
        encoder->params.ApplyDefaults();
        encoder->params.PresetMPEG2NTSC();
        reader->Open(FileSpec("B:\\m.mov"));
        reader->Load();
        reader->SetFrameRate(30000.0 / 1001.0);
        scaler->sourceWidth = 352;
        scaler->sourceHeight = 240;
        scaler->targetWidth = 720;
        scaler->targetHeight = 480;
        // The queues and the sink are declared before the net, so they are destroyed after it and
        // outlive the filters' use of them. Pictures pass from reader to scaler through decoded
        // and from scaler to encoder through scaled.
        FrameQueue decoded;
        FrameQueue scaled;
        reader->output.queue = &decoded;
        scaler->input.queue = &decoded;
        scaler->output.queue = &scaled;
        encoder->pictureInput.queue = &scaled;
        null_rt_stream sink;
        FilterNetSync net;
        net.AddFilter(reader, true);
        net.AddFilter(scaler, true);
        net.AddFilter(encoder, true);
        net.AddFilter(pass, true);
        net.Connect(encoder->output, pass->input, 1 << 20, false);
        // The encoded stream ends in a null stream, which keeps disk writes out of the
        // measurement.
        pass->output.stream = &sink;
        net.Start();
        // All the work is done in the condition; the first result of zero or less ends the run.
        while (net.Process(OpenTickler(), 1) > 0) {
        }
        net.Stop();
    }
    plugin.Close();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kPipesBenchFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeChain)->Unit(benchmark::kMillisecond);

void BM_FfmpegTranscode(benchmark::State& state) {
    if (!PipesBenchMovie()) {
        state.SkipWithError("no movie");
        return;
    }
    // The null output discards the encoded video, as the sink does in BM_WholeChain.
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -threads 1 -i '" + PipesBenchDrive().hostFolder() +
                      "/m.mov' -s 720x480 -c:v mpeg2video -f null -",
                  kPipesBenchFrames);
}
BENCHMARK(BM_FfmpegTranscode)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
