// The dynamics processor beside its outside reference: 60 s of stereo 48 kHz through every stage
// against sox's compand over the same minute (file reading and writing included), and a burst
// followed by 10 s of digital silence, which must cost no more per sample than the loud part.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/dynamics/DynamicsDsp.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = 48000;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kBlock = 512;

// A sine whose level steps through the gate's, the compressor's and the limiter's ranges.
std::vector<float> Programme(size_t frames, size_t phase) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double level = (i / 24000) % 3 == 0 ? 0.9 : ((i / 24000) % 3 == 1 ? 0.0005 : 0.2);
        s[i] = static_cast<float>(
            level * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i + phase) / kRate));
    }
    return s;
}

// Every stage on, thresholds where the programme reaches them.
void AllStagesOn(audio::CDynamicsDsp& dsp) {
    for (const int32_t index : {0, 5, 12, 15, 18}) dsp.setParameter(index, 1.0f);
    dsp.setParameter(1, -50.0f);
    dsp.setParameter(13, -45.0f);
    dsp.setParameter(16, -3.0f);
}

void Run(audio::CDynamicsDsp& dsp, std::vector<float>* in, std::vector<float>* out, size_t frames) {
    for (size_t done = 0; done < frames; done += kBlock) {
        float* i[2] = {in[0].data() + done, in[1].data() + done};
        float* o[2] = {out[0].data() + done, out[1].data() + done};
        dsp.process(i, o, static_cast<int>(std::min<size_t>(kBlock, frames - done)), false);
    }
}

void BM_Dynamics60sStereo(benchmark::State& state) {
    const size_t frames = kSignalSeconds * kRate;
    std::vector<float> in[2] = {Programme(frames, 0), Programme(frames, 7)};
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CDynamicsDsp dsp(2, kRate, 2, kBlock);
        AllStagesOn(dsp);
        Run(dsp, in, out, frames);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_Dynamics60sStereo)->Unit(benchmark::kMillisecond);

// Arg 0: 1 s of the loud programme; arg 1: the same second, then 10 s of zeros; arg 2: then 10 s of a
// sine at -130 dBFS under an expander at 0 dB, ratio 10, whose gain falls as far as a float goes
// (items count samples).
void BM_DynamicsSilenceAfterBurst(benchmark::State& state) {
    const size_t burst = kRate, frames = state.range(0) == 0 ? burst : burst + 10 * kRate;
    std::vector<float> in[2] = {Programme(frames, 0), Programme(frames, 7)};
    for (auto& channel : in)
        for (size_t i = burst; i < frames; ++i)
            channel[i] = state.range(0) == 2
                             ? 3e-7f * static_cast<float>(std::sin(0.01 * static_cast<double>(i)))
                             : 0.0f;
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CDynamicsDsp dsp(2, kRate, 2, kBlock);
        AllStagesOn(dsp);
        if (state.range(0) == 2) {
            dsp.setParameter(13, 0.0f);
            dsp.setParameter(14, 10.0f);
        }
        Run(dsp, in, out, frames);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_DynamicsSilenceAfterBurst)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// sox compand over a minute of stereo 48 kHz floats (wall time: sox runs as a child process).
void BM_SoxCompand60sStereo(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("dynamics-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " sine 440 vol 0.5";
    const std::string run =
        "sox -q " + in + " -e floating-point " + out + " compand 0.01,0.1 -90,-90,-20,-20,0,-15";
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("sox compand failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_SoxCompand60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

// LSP's compressor_stereo in sox's LADSPA host over the same minute (threshold 0.1, ratio 4): one
// value per control port in port order, output ports included.
void BM_LspCompressor60sStereo(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("dynamics-lsp-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " sine 440 vol 0.5";
    const std::string run =
        "sox -q " + in + " -e floating-point " + out +
        " ladspa /usr/lib/ladspa/lsp-plugins-ladspa-1.2.5.so "
        "http://lsp-plug.in/plugins/ladspa/compressor_stereo 0 1 1 0 0 0 0 0 0 0 10 1 0 10 0 20000 0 0.1 10 "
        "0 100 4 1 0.000001 1 1 0 1 0 1 1 1 0 0 0 0 1 1 0 0 1 1 0 0 0";
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("LSP's compressor did not run in sox");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_LspCompressor60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
