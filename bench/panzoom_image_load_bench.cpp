// The global library's image loading beside djpeg: a 4000 × 3000 JPEG decoded (accurate integer
// transform) and scaled into a 720 × 480 32-bit buffer, and djpeg decoding the same file with the
// same transform. The picture is made once by ImageMagick in a folder of this process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchShell.h"
#include "outside/win32/Process.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/ImageLoad.h"
#include "video/panzoom/global/image/PixConvert.h"

namespace {

// The folder of the picture, removed when the program ends.
struct PictureFolder {
    PictureFolder()
        : path(std::filesystem::temp_directory_path() / ("panzoom-load-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~PictureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The picture's host path, made on first use; "" when ImageMagick could not make it.
const std::string& Picture() {
    static const PictureFolder holder;
    static const std::string path = [] {
        const std::filesystem::path& folder = holder.path;
        const std::string file = (folder / "photo.jpg").string();
        const std::string make = "convert -size 4000x3000 -seed 5 plasma:fractal -quality 90 " + file;
        return std::system(make.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

void LoadIntoBuffer(benchmark::State& state) {
    if (Picture().empty()) {
        state.SkipWithError("convert could not make the picture");
        return;
    }
    morvith::PixInit();
    morvith::ImageInit();
    const std::string path = win32::HostPathToDriveC(Picture());
    FXSBuffer buffer{morvith::FxsFormatRGBQ, 720, 480, 0, 32, nullptr};
    if (!morvith::AllocateBuffer(&buffer, 0)) {
        state.SkipWithError("no buffer");
        return;
    }
    for (auto _ : state) {
        if (!morvith::LoadImageBuffer(&buffer, path.c_str())) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.pixels);
    }
    morvith::ReleaseBuffer(&buffer);
    morvith::ImageShutdown();
}

void Djpeg(benchmark::State& state) {
    if (Picture().empty()) {
        state.SkipWithError("convert could not make the picture");
        return;
    }
    RunShellTimed(state, "djpeg -dct int -outfile /dev/null " + Picture(), 1);
}

BENCHMARK(LoadIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(Djpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
