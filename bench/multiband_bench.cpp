// The multiband compressor's DSP beside its outside reference: 60 s of stereo 48 kHz through the
// crossovers and band compressors against sox's three-band mcompand over the same minute (file
// reading and writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/multiband/MultibandDsp.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = 48000;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kBlock = 512;

// Three tones, one in each band, at a level every band compressor reaches.
std::vector<float> Programme(size_t frames, double phase) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 100.0 * t + phase) +
                                  0.3 * std::sin(2 * std::numbers::pi * 1000.0 * t + phase) +
                                  0.3 * std::sin(2 * std::numbers::pi * 6000.0 * t + phase));
    }
    return s;
}

void BM_Multiband60sStereo(benchmark::State& state) {
    const size_t frames = kSignalSeconds * kRate;
    std::vector<float> in[2] = {Programme(frames, 0), Programme(frames, 1)};
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CMultibandDsp dsp(2, kRate, 2, kBlock);
        for (int band = 0; band < 3; ++band) {
            dsp.setThreshold(-20.0f, band);
            dsp.setRatio(4.0f, band);
        }
        for (size_t done = 0; done < frames; done += kBlock) {
            float* i[2] = {in[0].data() + done, in[1].data() + done};
            float* o[2] = {out[0].data() + done, out[1].data() + done};
            dsp.CPluginDsp::process(i, o, static_cast<int>(std::min<size_t>(kBlock, frames - done)), false);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_Multiband60sStereo)->Unit(benchmark::kMillisecond);

// Arg 0: 1 s of the programme; arg 1: the same second, then 10 s of zeros, whose flushed section states
// and compressor gains must cost no more per sample than the loud part (items count samples).
void BM_MultibandSilenceAfterBurst(benchmark::State& state) {
    const size_t burst = kRate, frames = state.range(0) == 0 ? burst : burst + 10 * kRate;
    std::vector<float> in[2] = {Programme(frames, 0), Programme(frames, 1)};
    for (auto& channel : in)
        std::fill(channel.begin() + static_cast<std::ptrdiff_t>(burst), channel.end(), 0.0f);
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CMultibandCore core(kRate, 2, kBlock, 3, 4);
        float* i[2] = {in[0].data(), in[1].data()};
        float* o[2] = {out[0].data(), out[1].data()};
        core.push(i, o, static_cast<int>(frames));
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_MultibandSilenceAfterBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// sox mcompand with three bands at the multiband's starting crossovers (wall time: sox runs as a
// child process).
void BM_SoxMcompand60sStereo(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("multiband-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " sine 440 vol 0.5";
    const std::string band = "\"0.001,0.1 -90,-90,-20,-20,0,-15\"";
    const std::string run = "sox -q " + in + " -e floating-point " + out + " mcompand " + band + " 212.5 " +
                            band + " 2258.5 " + band;
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("sox mcompand failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_SoxMcompand60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
