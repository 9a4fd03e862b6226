// The pitch-shift engine beside its outside references: 60 s of stereo 48 kHz raised 3 semitones in
// both modes (stretch and resample; grains), against sox's pitch effect and ffmpeg's rubberband filter
// over the same minute (file reading and writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/pitch/PitchShiftEngine.h"
#include "bench/BenchSmoke.h"

namespace {

constexpr int kRate = 48000;
// The signal's length in seconds: a minute, two seconds in the smoke run (bench/BenchSmoke.h).
const int kSignalSeconds = BenchSmokeOr(60, 2);
constexpr int kBlock = 512;

std::vector<float> Tone(size_t frames, double hz) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return s;
}

// Arg 0: stretch and resample (both pitch values 300 cents); arg 1: grains (300 cents, second 0).
void BM_PitchShift60sStereo(benchmark::State& state) {
    const size_t frames = kSignalSeconds * kRate;
    std::vector<float> in[2] = {Tone(frames, 440.0), Tone(frames, 330.0)};
    std::vector<float> out[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (auto _ : state) {
        audio::CPitchTracker tracker(2, kRate);
        audio::CPitchShiftEngine engine(&tracker, kRate);
        engine.setPitch(300.0f, state.range(0) == 0 ? 300.0f : 0.0f);
        for (size_t done = 0; done < frames; done += kBlock) {
            const int n = static_cast<int>(std::min<size_t>(kBlock, frames - done));
            float* i[2] = {in[0].data() + done, in[1].data() + done};
            float* o[2] = {out[0].data() + done, out[1].data() + done};
            tracker.analyse(i, 0, n);
            engine.process(o, 0, n);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_PitchShift60sStereo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Outside programs over the same minute (wall time: they run as child processes).
void RunOutside(benchmark::State& state, const std::string& name, const std::string& command) {
    const auto folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const std::string make = "sox -q -n -r 48000 -c 2 -e floating-point -b 32 " + in + " synth " +
                             std::to_string(kSignalSeconds) + " sine 440 vol 0.5";
    std::string run = command;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"IN", in}, {"OUT", out}})
        run.replace(run.find(key), key.size(), value);
    if (std::system(make.c_str()) != 0) state.SkipWithError("sox is not installed");
    for (auto _ : state)
        if (std::system(run.c_str()) != 0) state.SkipWithError("the outside program failed");
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kSignalSeconds * kRate);
}

void BM_SoxPitch60sStereo(benchmark::State& state) {
    RunOutside(state, "pitch-bench-sox", "sox -q IN -e floating-point OUT pitch 300");
}
BENCHMARK(BM_SoxPitch60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RubberbandFilter60sStereo(benchmark::State& state) {
    RunOutside(
        state, "pitch-bench-rubberband",
        "ffmpeg -loglevel error -y -threads 1 -filter_threads 1 -i IN -af rubberband=pitch=1.189207115 OUT");
}
BENCHMARK(BM_RubberbandFilter60sStereo)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
