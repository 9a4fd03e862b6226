// The Layer II encoder filter beside twolame (psychoacoustic model 2) and ffmpeg's mp2 encoder, all
// encoding the same 20 s of 48 kHz stereo at 192 kbit/s; the outside encoders run as processes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDrive.h"
#include "dvd/platform/streams/RingStream.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"
#include "outside/win32/Process.h"

namespace {

using namespace TesmarPipes;

constexpr size_t kLayerTwoBenchFrames = 48000 * 20;

// Two tones and seeded noise, interleaved 16-bit little-endian.
const std::vector<uint8_t>& LayerTwoInput() {
    static const std::vector<uint8_t> bytes = [] {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 800.0);
        std::vector<uint8_t> b(kLayerTwoBenchFrames * 4);
        for (size_t i = 0; i < kLayerTwoBenchFrames; ++i)
            for (size_t c = 0; c < 2; ++c) {
                const double t = double(i) / 48000.0;
                const double v = 9000 * std::sin(2 * M_PI * (c ? 997.0 : 440.0) * t) + noise(random);
                const auto s = uint16_t(int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v)))));
                b[i * 4 + c * 2] = uint8_t(s & 0xFF);
                b[i * 4 + c * 2 + 1] = uint8_t(s >> 8);
            }
        return b;
    }();
    return bytes;
}

// B: with the host program at B:\app\prog.exe and the table files beside it; the input as a WAV file.
struct LayerTwoBenchSetup {
    LayerTwoBenchSetup() : drive("layer_two_bench") {
        const std::filesystem::path app = std::filesystem::path(drive.hostFolder()) / "app";
        std::filesystem::create_directories(app / "components" / "tables");
        std::ofstream(app / "prog.exe") << "program";
        for (const char* name :
             {"alloc_0", "alloc_1", "alloc_2", "alloc_3", "absthr_0", "absthr_1", "absthr_2"})
            std::filesystem::copy_file(std::filesystem::path(LAYER_TWO_TABLES_DIR) / name,
                                       app / "components" / "tables" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        win32::SetHostProgramPathForTesting("B:\\app\\prog.exe");
        wav = (std::filesystem::path(drive.hostFolder()) / "in.wav").string();
        const auto& pcm = LayerTwoInput();
        std::ofstream file(wav, std::ios::binary);
        const auto le = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) file.put(char((v >> (8 * i)) & 0xFF));
        };
        file << "RIFF";
        le(uint32_t(36 + pcm.size()), 4);
        file << "WAVEfmt ";
        le(16, 4), le(1, 2), le(2, 2), le(48000, 4), le(192000, 4), le(4, 2), le(16, 2);
        file << "data";
        le(uint32_t(pcm.size()), 4);
        file.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
    }
    BenchDrive drive;
    std::string wav;
};

LayerTwoBenchSetup& Setup() {
    static LayerTwoBenchSetup setup;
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

// Runs an outside encoder over the WAV; the time is the process's wall time.
void RunOutside(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0) state.SkipWithError(("failed: " + command).c_str());
    }
}

void BM_TwolameModel2(benchmark::State& state) {
    const std::string& wav = Setup().wav;
    RunOutside(state, "twolame --quiet -P 2 -b 192 '" + wav + "' '" + wav + ".tl.mp2'");
}
BENCHMARK(BM_TwolameModel2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FfmpegMp2(benchmark::State& state) {
    const std::string& wav = Setup().wav;
    RunOutside(state, "ffmpeg -nostdin -v error -y -i '" + wav + "' -threads 1 -c:a mp2 -b:a 192k '" + wav +
                          ".ff.mp2'");
}
BENCHMARK(BM_FfmpegMp2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
