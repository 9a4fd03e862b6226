// Mavrel's channel blur on a one-megapixel channel at sigma 1 and 20 (the recursive filter's cost
// must not grow with sigma), beside ImageMagick's -gaussian-blur on the same bytes from and to raw
// files (its time includes reading and writing them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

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
BENCHMARK(BM_BlurChannel)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ImageMagickGaussianBlur(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mavrel-blur-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::vector<uint8_t> bytes = NoiseBytes();
    std::ofstream(folder / "in.gray", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string side = std::to_string(kBlurSide);
    const std::string command = "/usr/bin/convert -size " + side + "x" + side +
                                " -depth 8 gray:" + (folder / "in.gray").string() + " -gaussian-blur 0x" +
                                std::to_string(state.range(0)) + " gray:" + (folder / "out.gray").string();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("/usr/bin/convert failed");
            break;
        }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ImageMagickGaussianBlur)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
