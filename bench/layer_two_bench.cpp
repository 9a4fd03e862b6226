// The Layer II encoder filter beside twolame (psychoacoustic model 2) and ffmpeg's mp2 encoder, all
// encoding the same 20 s of 48 kHz stereo at 192 kbit/s; the outside encoders run as processes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLayerTwo.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"

namespace {

using namespace TesmarPipes;

// 20 s; 2 s in the smoke run (bench/BenchSmoke.h).
const size_t kLayerTwoBenchFrames = 48000 * BenchSmokeOr<size_t>(20, 2);

// Two tones and seeded noise.
const std::vector<uint8_t>& LayerTwoInput() {
    static const std::vector<uint8_t> bytes = benchlayertwo::StereoTones(kLayerTwoBenchFrames, 800.0);
    return bytes;
}

// B: with the host program at B:\app\prog.exe and the table files beside it; the input as a WAV file.
benchlayertwo::EncoderBenchDrive& Setup() {
    static benchlayertwo::EncoderBenchDrive setup("layer_two_bench", BenchPath("LAYER_TWO_TABLES_DIR"),
                                                  LayerTwoInput());
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since. The
    // program's folder (B:\app) is then looked up anew: the folder kept of it was found on the drive
    // of whichever benchmark asked first.
    (void)setup.drive.Use();
    ReleaseAppSpec();
    return setup;
}

void BM_LayerTwoEncoder(benchmark::State& state) {
    Setup();
    const auto& pcm = LayerTwoInput();
    for (auto _ : state) {
        StereoPCMMPAEncoder encoder;
        encoder.Configure(192000, 48000);
        ring_rt_stream in(int32_t(pcm.size())), out(4 << 20);
        uint32_t written = 0;
        if (in.Write(pcm.data(), uint32_t(pcm.size()), &written) != 0) state.SkipWithError("ring");
        encoder.GetInputPin().stream = &in;
        encoder.GetOutputPin().stream = &out;
        encoder.Process(OpenTickler(), kProcessAll);
        encoder.Stop();
        benchmark::DoNotOptimize(out.GetDataAvailable());
    }
}
BENCHMARK(BM_LayerTwoEncoder)->Unit(benchmark::kMillisecond);

void BM_TwolameModel2(benchmark::State& state) {
    const std::string& wav = Setup().wav;
    RunShellTimed(state, "twolame --quiet -P 2 -b 192 '" + wav + "' '" + wav + ".tl.mp2'",
                  int(kLayerTwoBenchFrames));
}
BENCHMARK(BM_TwolameModel2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FfmpegMp2(benchmark::State& state) {
    const std::string& wav = Setup().wav;
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -y -i '" + wav + "' -threads 1 -c:a mp2 -b:a 192k '" + wav +
                      ".ff.mp2'",
                  int(kLayerTwoBenchFrames));
}
BENCHMARK(BM_FfmpegMp2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
