// Mavrel's channel blur on a one-megapixel channel at sigma 1 and 20 (the recursive filter's cost
// must not grow with sigma), beside ImageMagick's -gaussian-blur on the same bytes from and to raw
// files (its time includes reading and writing them).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/ImageMagickRun.h"
#include "title/layers/mavrel/ChannelFilters.h"
#include "title/layers/mavrel/Channels.h"

namespace {

constexpr int32_t kBlurSide = 1024;

std::vector<uint8_t> NoiseBytes() {
    std::mt19937 random(9);
    std::vector<uint8_t> bytes(size_t(kBlurSide) * kBlurSide);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

void BM_BlurChannel(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const std::vector<uint8_t> bytes = NoiseBytes();
    std::vector<uint8_t> work(bytes.size());
    Channel* channel = mavrel::CreateCompatibleChannel(kBlurSide, kBlurSide, work.data());
    for (auto _ : state) {
        work = bytes;
        mavrel::BlurChannel(channel, 0, 0, kBlurSide, kBlurSide, sigma, sigma, 1);
        benchmark::ClobberMemory();
    }
    mavrel::DeleteChannel(channel);
}
BENCHMARK(BM_BlurChannel)->Arg(1)->Apply(BenchLargerArgs<20>)->Unit(benchmark::kMillisecond);

void BM_ImageMagickGaussianBlur(benchmark::State& state) {
    const std::string side = std::to_string(kBlurSide);
    RunImageMagick(state, NoiseBytes(),
                   "-size " + side + "x" + side + " -depth 8 gray:{in} -gaussian-blur 0x" +
                       std::to_string(state.range(0)) + " gray:{out}");
}
// The smoke run (bench/BenchSmoke.h) blurs with radius 1 only.
BENCHMARK(BM_ImageMagickGaussianBlur)->Arg(1)->Apply(BenchLargerArgs<20>)->Unit(benchmark::kMillisecond);

} // namespace
