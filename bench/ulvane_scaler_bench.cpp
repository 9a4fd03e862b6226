// Ulvane's area scaler bringing a 1920 × 1080 picture to 720 × 576, beside ImageMagick's box filter
// doing the same from and to raw BGRA files (its time includes reading and writing them).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "title/layers/ulvane/AreaScaler.h"

namespace {

constexpr int32_t kSourceWidth = 1920;
constexpr int32_t kSourceHeight = 1080;
constexpr int32_t kTargetWidth = 720;
constexpr int32_t kTargetHeight = 576;

// The fixed seed gives both benchmarks the same pixels; the top byte, alpha in little-endian BGRA,
// is forced to 255.
std::vector<uint32_t> Picture() {
    std::mt19937 generator(5);
    std::vector<uint32_t> pixels(size_t(kSourceWidth) * kSourceHeight);
    for (uint32_t& p : pixels) p = generator() | 0xFF000000u;
    return pixels;
}

void BM_AreaScaler(benchmark::State& state) {
    const std::vector<uint32_t> in = Picture();
    std::vector<uint32_t> out(size_t(kTargetWidth) * kTargetHeight);
    for (auto _ : state) {
        // Made and destroyed inside the timed loop, so set-up counts towards the time.
        ulvane::AreaScaler* s = ulvane::CreateScaler(kSourceWidth, kSourceHeight, kTargetWidth, kTargetHeight,
                                                     ulvane::FinalRounding::Truncate);
        int32_t source = 0;
        int32_t row = 0;
        // Source and output rows advance separately, 1080 against 576 or 1.875 source rows per
        // output row; the loop ends when either runs out.
        while (row < kTargetHeight && source < kSourceHeight) {
            if (!ulvane::ScaleRow(&out[size_t(row) * kTargetWidth], &in[size_t(source) * kSourceWidth], s))
                break;
            const bool produced = s->produced != 0;
            // While wantsRow is 0 the same source row is passed again, and until a row is produced
            // the same output row is.
            if (s->wantsRow != 0) ++source;
            if (produced) ++row;
        }
        ulvane::DestroyScaler(s);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AreaScaler)->Unit(benchmark::kMillisecond);

void BM_ConvertBoxResize(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ulvane-scaler-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint32_t> in = Picture();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // convert reads it.
    std::ofstream(folder / "in.bgra", std::ios::binary)
        .write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size() * 4));
    // Raw BGRA has no header, so size and depth are spelled out and must match the constants
    // above. The "!" forces 720x576; keeping the aspect ratio would give 720x405.
    const std::string command =
        "/usr/bin/convert -size 1920x1080 -depth 8 bgra:" + (folder / "in.bgra").string() +
        " -filter Box -resize 720x576! bgra:" + (folder / "out.bgra").string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    // With an error code, a failed removal does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ConvertBoxResize)->Unit(benchmark::kMillisecond);

} // namespace
