// The equaliser's seven filter sections in series (two shelves, two cuts, three peaking sections)
// over 60 s of stereo 48 kHz, and the effect's DSP with every band on over 60 s of mono, beside sox
// running the same seven filters over the same minute (file reading and writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/equaliser/EqualiserDsp.h"
#include "audio/equaliser/FilterSections.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = 48000;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kBlock = 512;

void BM_SevenSections60sStereo(benchmark::State& state) {
    const size_t frames = kSignalSeconds * kRate;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> signal[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto& channel : signal)
        for (float& v : channel) v = sample(random);
    for (auto _ : state) {
        std::vector<std::unique_ptr<audio::CFilterSection>> sections;
        sections.push_back(std::make_unique<audio::CShelvingSection>(kRate, 2, 0));
        sections.push_back(std::make_unique<audio::CShelvingSection>(kRate, 2, 2));
        sections.push_back(std::make_unique<audio::CCutSection>(kRate, 2, 0));
        sections.push_back(std::make_unique<audio::CCutSection>(kRate, 2, 2));
        for (int k = 0; k < 3; ++k) sections.push_back(std::make_unique<audio::CPeakingSection>(kRate, 2));
        const float frequencies[7] = {100, 8000, 40, 16000, 300, 1200, 4000};
        for (size_t s = 0; s < sections.size(); ++s)
            for (int c = 0; c < 2; ++c) {
                sections[s]->setActive(c, 1.0f);
                sections[s]->setFrequency(c, frequencies[s]);
                sections[s]->setBandwidth(c, 1.0f);
                sections[s]->setGain(c, 4.0f);
            }
        std::vector<float> work[2] = {signal[0], signal[1]};
        for (size_t done = 0; done < frames; done += kBlock) {
            float* rows[2] = {work[0].data() + done, work[1].data() + done};
            const int n = static_cast<int>(std::min<size_t>(kBlock, frames - done));
            for (auto& section : sections) section->process(rows, rows, n);
        }
        benchmark::DoNotOptimize(work[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_SevenSections60sStereo)->Unit(benchmark::kMillisecond);

// The effect's DSP, mono, every band on (the low and high bands as shelves), the response published
// once a block as with an editor open.
void BM_EqualizerDsp60sMono(benchmark::State& state) {
    const size_t frames = kSignalSeconds * kRate;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> signal(frames), out(frames);
    for (float& v : signal) v = sample(random);
    audio::CParameterSet parameters(audio::kEqRecords);
    const float values[audio::kEqVstParameters] = {0, 1, 100, 4,    0, 1, 300, 4,    1, 1, 1200,
                                                   4, 1, 1,   4000, 4, 1, 1,   8000, 4, 0};
    for (int32_t i = 0; i < audio::kEqVstParameters; ++i)
        parameters.defineParameter(i, values[i], -100000, 100000, 0, "", "", audio::kStyleAutomatable, 1, 4);
    parameters.defineParameter(audio::kEqResponse, 0, 0, 1, 0, "", "", audio::kStyleOther, 1,
                               audio::kResponseBytes);
    for (auto _ : state) {
        audio::CEqualizerDsp dsp(1, kRate, 1, kBlock);
        for (int32_t i = 0; i < audio::kEqVstParameters; ++i) parameters.markChanged(i);
        dsp.applyParameters(parameters);
        for (size_t done = 0; done < frames; done += kBlock) {
            float* in[1] = {signal.data() + done};
            float* o[1] = {out.data() + done};
            dsp.process(in, o, static_cast<int>(std::min<size_t>(kBlock, frames - done)), false);
            dsp.publishResponse(parameters);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_EqualizerDsp60sMono)->Unit(benchmark::kMillisecond);

// sox: bass and treble shelves, a high-pass and a low-pass, three peaking equalisers.
void BM_SoxSevenFilters60sStereo(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("equaliser-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " whitenoise vol 0.5";
    const std::string run =
        "sox -q " + in + " -e floating-point " + out +
        " bass 4 100 treble 4 8000 highpass 40 lowpass 16000 equalizer 300 1o 4 equalizer 1200 1o 4"
        " equalizer 4000 1o 4";
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("sox failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_SoxSevenFilters60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
