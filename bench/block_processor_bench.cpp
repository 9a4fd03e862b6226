// The effects' block processors beside their outside references: the FFT object's forward transform
// at N = 1024 against FFTW's transform alone, and the delay line's block processing against memcpy.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstring>
#include <random>
#include <vector>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/RealFft.h"

namespace {

constexpr int kFftSize = 1024;

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = sample(random);
    return v;
}

void BM_RealFftForward(benchmark::State& state) {
    audio::CRealFft fft(kFftSize);
    std::vector<float> re = Noise(kFftSize, 1), im = Noise(kFftSize, 2);
    for (auto _ : state) {
        fft.forward(re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFftSize);
}
BENCHMARK(BM_RealFftForward);

// The same transform planned and run by FFTW directly: what the wrapper adds is the difference.
void BM_FftwSplitForward(benchmark::State& state) {
    std::vector<float> re = Noise(kFftSize, 1), im = Noise(kFftSize, 2);
    fftwf_iodim dim{kFftSize, 1, 1};
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(),
                                                im.data(), FFTW_ESTIMATE | FFTW_UNALIGNED);
    for (auto _ : state) {
        fftwf_execute_split_dft(plan, re.data(), im.data(), re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    state.SetItemsProcessed(state.iterations() * kFftSize);
}
BENCHMARK(BM_FftwSplitForward);

// Two channels of 512 frames through a delay of 300 frames: each sample moves through the ring.
void BM_DelayLineBlock(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    audio::CDelayLine line(2, 1000);
    line.setDelay(300);
    std::vector<float> left = Noise(static_cast<size_t>(frames), 3),
                       right = Noise(static_cast<size_t>(frames), 4);
    std::vector<float> outLeft(left.size()), outRight(right.size());
    float* in[] = {left.data(), right.data()};
    float* out[] = {outLeft.data(), outRight.data()};
    for (auto _ : state) {
        line.process(in, out, frames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frames * 2 * static_cast<int64_t>(sizeof(float)));
}
BENCHMARK(BM_DelayLineBlock)->Arg(512);

// Copying the same two channels once: the floor of any block processing.
void BM_MemcpyBlock(benchmark::State& state) {
    const auto frames = static_cast<size_t>(state.range(0));
    std::vector<float> left = Noise(frames, 3), right = Noise(frames, 4);
    std::vector<float> outLeft(frames), outRight(frames);
    for (auto _ : state) {
        std::memcpy(outLeft.data(), left.data(), frames * sizeof(float));
        std::memcpy(outRight.data(), right.data(), frames * sizeof(float));
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frames * 2 * sizeof(float)));
}
BENCHMARK(BM_MemcpyBlock)->Arg(512);

} // namespace
