// The noise-reduction effect beside its outside references: the STFT engine (mono and two channels,
// N = 1024, an identity spectrum) against FFTW's transforms alone (two per pair of hops), and 60 s
// of mono 48 kHz through the effect's DSP at host blocks of 64 and 4,096 against sox's noisered.
#include <benchmark/benchmark.h>

#include <fftw3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "audio/noise-reduction/StftEngine.h"
#include "audio/noise-reduction/tests/ReferenceSignal.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = audio::testing::kReferenceRate;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kFftSize = 1024;

class IdentityEngine : public audio::CStftEngine {
public:
    explicit IdentityEngine(int channels) : CStftEngine(1, channels, kFftSize, 1) {}

protected:
    void processSpectrum(float**, float**, int, int) override {}
};

// 512 frames per channel per iteration: one transform pair in the mono form, two with two channels.
void BM_StftEngine(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    IdentityEngine engine(channels);
    std::vector<std::vector<float>> signal(static_cast<size_t>(channels),
                                           audio::testing::ReferenceSignal(512.0 / kRate));
    std::vector<float*> pointers;
    for (auto& s : signal) pointers.push_back(s.data());
    for (auto _ : state) {
        engine.process(pointers.data(), pointers.data(), 512);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 512 * channels);
}
BENCHMARK(BM_StftEngine)->Arg(1)->Arg(2);

// FFTW's split transform twice (forward and back) for each pair of hops the engine processes.
void BM_FftwPairOfTransforms(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    std::vector<float> re = audio::testing::ReferenceSignal(static_cast<double>(kFftSize) / kRate),
                       im = audio::testing::ReferenceSignal(static_cast<double>(kFftSize) / kRate);
    fftwf_iodim dim{kFftSize, 1, 1};
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(),
                                                im.data(), FFTW_ESTIMATE | FFTW_UNALIGNED);
    // Mono: one pair per 512 frames; two channels: one pair per hop of 256, two per 512 frames.
    const int pairs = channels;
    for (auto _ : state) {
        for (int p = 0; p < 2 * pairs; ++p)
            fftwf_execute_split_dft(plan, re.data(), im.data(), re.data(), im.data());
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    state.SetItemsProcessed(state.iterations() * 512 * channels);
}
BENCHMARK(BM_FftwPairOfTransforms)->Arg(1)->Arg(2);

// 60 s of the reference signal through the effect's DSP (floor -30 dB) at the host block size.
void BM_NoiseReduction60s(benchmark::State& state) {
    const int block = static_cast<int>(state.range(0));
    const std::vector<float> in = audio::testing::ReferenceSignal(kSignalSeconds);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        audio::CNoiseReductionDsp dsp(1, kRate, 1, block);
        dsp.setFloor(-30.0f);
        for (size_t done = 0; done < in.size(); done += static_cast<size_t>(block)) {
            float* i = const_cast<float*>(in.data()) + done;
            float* o = out.data() + done;
            dsp.process(&i, &o,
                        static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.size() - done)),
                        false);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_NoiseReduction60s)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// sox noisered over the same 60 s with a profile from 2 s of the noise alone (wall time: sox runs
// as a child process).
void BM_SoxNoisered60s(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("noise-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    audio::testing::WriteFloatWav(folder / "in.wav", audio::testing::ReferenceSignal(kSignalSeconds));
    audio::testing::WriteFloatWav(folder / "noise.wav", audio::testing::ReferenceSignal(2, 0.0f, 0.02f, 99));
    const std::string profile =
        "sox -q -V1 " + (folder / "noise.wav").string() + " -n noiseprof " + (folder / "prof").string();
    const std::string run = "sox -q -V1 " + (folder / "in.wav").string() + " " +
                            (folder / "out.wav").string() + " noisered " + (folder / "prof").string() +
                            " 0.21";
    if (std::system(profile.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("sox noisered failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}
BENCHMARK(BM_SoxNoisered60s)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
