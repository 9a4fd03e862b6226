// Speed of Korvel's disc building: its DiscBuilder driving the real engine library through a whole disc
// of one title (engine start, recorder list, project, the video with chapters at 0 and 5 s, the audio,
// authoring and writing onto a blank disc in the simulated DVD-R recorder, engine end), on the elementary
// streams of the same program stream of about 116 MB, beside dvdauthor building a VIDEO_TS folder of
// one title with the same chapters from that program stream. Each run writes a fresh disc image. The
// smoke run's stream is 6 s long (bench/BenchSmoke.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "bench/NoisyDvdStream.h"
#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/tests/SimulatedRecorder.h"
#include "outside/win32/Process.h"

namespace {

// The program stream and its video and audio as elementary files beside it ("" when ffmpeg failed).
struct DiscInput {
    NoisyDvdStream stream;
    std::string video; // "<folder>/video.m2v"
    std::string audio; // "<folder>/audio.ac3"
};

const DiscInput& DiscBenchInput() {
    static DiscInput input;
    static const bool made = [] {
        MakeNoisyDvdStream(input.stream, "/tmp/disc_builder_bench_XXXXXX", BenchSmokeOr(98, 6));
        if (input.stream.bytes == 0) return false;
        const std::string video = input.stream.folder + "/video.m2v",
                          audio = input.stream.folder + "/audio.ac3";
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel quiet -y -i '" +
                                    input.stream.source + "' -map 0:v -c copy -f mpeg2video '" + video +
                                    "' -map 0:a -c copy -f ac3 '" + audio + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        input.video = video;
        input.audio = audio;
        return true;
    }();
    (void)made;
    return input;
}

// One disc as an export builds it; "" on success, else the failed step and the engine's text.
std::string BuildDisc(const DiscInput& in) {
    korvel::DiscBuilder builder;
    std::string failed;
    std::vector<korvel::RecorderEntry> recorders;
    korvel::ExportSettings settings;
    settings.discLabel = "BENCH";
    settings.recorderIndex = 0;
    if (builder.InitializeEngine() != 0)
        failed = "InitializeEngine";
    else if ((void)builder.EnumerateRecorders(recorders), recorders.size() != 1)
        failed = "EnumerateRecorders";
    else if ((settings.recorderIndex = recorders.front().index, builder.PrepareProject(settings) == 0))
        failed = "PrepareProject";
    else if (builder.AddVideoAndMovie(win32::HostPathToDriveC(in.video), {5.0}) != 0)
        failed = "AddVideoAndMovie";
    else if (builder.AddAudioTrack(win32::HostPathToDriveC(in.audio)) != 0)
        failed = "AddAudioTrack";
    else if (builder.BurnCopy(1) != 0)
        failed = "BurnCopy";
    if (!failed.empty()) failed += ": " + builder.LastErrorText();
    builder.ShutdownEngine();
    return failed;
}

void BM_KorvelDiscOntoRecorder(benchmark::State& state) {
    const DiscInput& in = DiscBenchInput();
    if (in.video.empty()) {
        state.SkipWithError("ffmpeg made no streams");
        return;
    }
    const std::string folder = in.stream.folder + "/korvel";
    const std::string image = folder + "/disc.img";
    std::system(("mkdir -p '" + folder + "/Temp'").c_str());
    korvel_test::SimulatedRecorder recorder;
    std::string failed = recorder.Start(folder + "/Recorder", image, BenchPath("KORVEL_RECORDING_MODULE"),
                                        BenchPath("KORVEL_REAL_ENGINE"), false);
    const std::string savedTemp = korvel::Module().TemporaryFolder;
    korvel::Module().TemporaryFolder = win32::HostPathToDriveC(folder + "/Temp") + "\\";
    int64_t blocks = 0;
    for (auto _ : state) {
        if (!failed.empty()) break;
        state.PauseTiming();
        const int32_t before = recorder.Host().LoadBlankDisc(0, image);
        state.ResumeTiming();
        failed = BuildDisc(in);
        state.PauseTiming();
        blocks = recorder.Host().BlocksWritten(0) - before;
        if (failed.empty() && blocks <= 0) failed = "no block written";
        state.ResumeTiming();
    }
    korvel::Module().TemporaryFolder = savedTemp;
    recorder.Stop();
    if (!failed.empty()) state.SkipWithError(("failed: " + failed).c_str());
    state.counters["disc_MB"] = double(blocks) * 2048.0 / 1e6;
    state.SetBytesProcessed(state.iterations() * int64_t(in.stream.bytes));
}
BENCHMARK(BM_KorvelDiscOntoRecorder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

// dvdauthor on the same program stream.
void BM_DvdauthorDisc(benchmark::State& state) {
    TimeDvdauthorTitle(state, DiscBenchInput().stream);
}
BENCHMARK(BM_DvdauthorDisc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

} // namespace
