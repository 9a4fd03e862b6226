// The plate reverberator over 60 s of stereo 48 kHz, with its size fixed and with its size changed every
// block (each change cross-fades every line, within the memory the plate was made with), beside sox's
// reverb over the same minute (file reading and writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/reverb/PlateReverb.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = 48000;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kBlock = 512;

// state.range(0): 1 changes the size every block, between 100 % and 98 %.
void BM_Plate60sStereo(benchmark::State& state) {
    const bool automated = state.range(0) != 0;
    const size_t frames = kSignalSeconds * kRate;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> in[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto& channel : in)
        for (float& v : channel) v = sample(random);
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CPlateReverb plate(kRate, 2, 2, kBlock);
        plate.setSize(60.0f);
        plate.setMix(50.0f);
        plate.setHighDamping(-6.0f);
        for (size_t done = 0; done < frames; done += kBlock) {
            if (automated) plate.setSize((done / kBlock) % 2 == 0 ? 100.0f : 98.0f);
            float* i[2] = {in[0].data() + done, in[1].data() + done};
            float* o[2] = {out[0].data() + done, out[1].data() + done};
            plate.process(i, o, static_cast<int>(std::min<size_t>(kBlock, frames - done)));
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_Plate60sStereo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SoxReverb60sStereo(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("reverb-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " whitenoise vol 0.5";
    const std::string run = "sox -q " + in + " -e floating-point " + out + " reverb";
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("sox reverb failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_SoxReverb60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
