// The glyph rasteriser's painter-image costs: the recursive Gaussian of soft shadows and masks on a
// 512 × 512 coverage plane at sigma 1 and 8 (its cost does not grow with sigma) beside a plain separable
// convolution with a sampled kernel of radius 3 sigma; and a swap file's round of a 64 KB outline
// record (write the length and the record, read them back, delete) beside one fwrite and fread of the
// same bytes through stdio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "outside/morlane/Morlane.h"
#include "title/glyphs/raster/CoverageBlur.h"

namespace {

constexpr int32_t kSide = 512;

// A coverage plane: a filled disc of radius 150 with soft edges.
std::vector<uint8_t> Plane() {
    std::vector<uint8_t> plane(size_t(kSide) * kSide, 0);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - 256.0, y - 256.0);
            plane[size_t(y) * kSide + size_t(x)] = d < 150 ? 255 : d < 152 ? uint8_t(255 * (152 - d) / 2) : 0;
        }
    return plane;
}

void BM_GaussianBlur8(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const std::vector<uint8_t> source = Plane();
    std::vector<uint8_t> plane;
    for (auto _ : state) {
        plane = source;
        benchmark::DoNotOptimize(glyphs::GaussianBlur8(plane.data(), kSide, kSide, sigma, sigma));
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GaussianBlur8)->Arg(1)->Arg(8);

// The reference: rows then columns with a normalised sampled kernel, zero beyond the plane.
void BM_SeparableConvolution(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const int32_t radius = int32_t(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int32_t i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    for (float& k : kernel) k /= sum;
    const std::vector<uint8_t> source = Plane();
    std::vector<float> rows(source.size());
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                float v = 0;
                for (int32_t i = std::max(-radius, -x); i <= std::min(radius, kSide - 1 - x); ++i)
                    v += kernel[size_t(i + radius)] * source[size_t(y * kSide + x + i)];
                rows[size_t(y * kSide + x)] = v;
            }
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                float v = 0;
                for (int32_t i = std::max(-radius, -y); i <= std::min(radius, kSide - 1 - y); ++i)
                    v += kernel[size_t(i + radius)] * rows[size_t((y + i) * kSide + x)];
                out[size_t(y * kSide + x)] = uint8_t(std::lround(std::min(v, 255.0f)));
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SeparableConvolution)->Arg(1)->Arg(8);

constexpr uint32_t kRecordBytes = 64 * 1024;

// A private folder for both file benchmarks, removed at exit.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glyph-swap-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

void BM_SwapFileRound(benchmark::State& state) {
    morlane::SetSwapFolderForTesting(Folder().c_str());
    morlane::SysHandle set = 0;
    if (morlane::MLCreateSwapSet(&set, "CG Cache") == 0) {
        state.SkipWithError("no swap set");
        return;
    }
    std::vector<uint8_t> record(kRecordBytes, 0x5A), back(kRecordBytes);
    uint8_t length[4] = {0, 0, 1, 0};
    uint64_t n = 0;
    for (auto _ : state) {
        const std::string name = "Character_" + std::to_string(n++);
        morlane::SysHandle file = morlane::MLOpenSwapFile(set, name.c_str(), "wb");
        morlane::MLWriteFile(length, 4, 1, file);
        morlane::MLWriteFile(record.data(), kRecordBytes, 1, file);
        morlane::MLCloseFile(file);
        file = morlane::MLOpenSwapFile(set, name.c_str(), "rb");
        morlane::MLReadFile(length, 4, 1, file);
        benchmark::DoNotOptimize(morlane::MLReadFile(back.data(), kRecordBytes, 1, file));
        morlane::MLCloseFile(file);
        morlane::MLDeleteSwapFile(set, name.c_str());
    }
    morlane::MLDestroySwapSet(set);
    morlane::SetSwapFolderForTesting(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kRecordBytes);
}
BENCHMARK(BM_SwapFileRound);

void BM_StdioRound(benchmark::State& state) {
    std::vector<uint8_t> record(kRecordBytes, 0x5A), back(kRecordBytes);
    const std::string path = Folder() + "/stdio";
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(record.data(), kRecordBytes, 1, out);
        std::fclose(out);
        FILE* in = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(back.data(), kRecordBytes, 1, in));
        std::fclose(in);
        std::remove(path.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kRecordBytes);
}
BENCHMARK(BM_StdioRound);

} // namespace
