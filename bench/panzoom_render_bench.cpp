// The pan-and-zoom importer's frame renderer: 720 × 480 frames from a 4000 × 3000 still at scales 1, 5
// and 30 through the real global and bitmap libraries (loaded by name as the importer loads them),
// beside ffmpeg's zoompan filter making 150 frames of the same still at the same zooms (a whole
// ffmpeg run, start-up and decoding included); and the pyramid of that still beside a memcpy of its
// pixels.
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/MemcpyRatio.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/kernel/PzKernel.h"
#include "video/panzoom/importer/project/PzProject.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace panzoom;
namespace fs = std::filesystem;

class BenchApp : public CFxApp {
public:
    uint32_t GetFileTypeName(char*, uint32_t) override { return 0; }
    bool GetProductText(CFxString&) override { return false; }
};

// The kernel the project renders for, holding only the key frames of one scale.
class BenchKernel : public CPzMyKernel {
public:
    void SetScale(float scale) {
        const float values[kPzTrackCount] = {0.5f, 0.5f, scale, 0, 0, 0, 80};
        PzTrackDescriptor descriptors[kPzTrackCount];
        for (int n = 0; n < kPzTrackCount; ++n) {
            descriptors[n].minimum = kPzTrackRows[n].minimum;
            descriptors[n].maximum = kPzTrackRows[n].maximum;
            descriptors[n].defaultValue = values[n];
        }
        keys.Init(descriptors, kPzTrackCount, {});
    }
};

void StoreMachineString(const char* name, const std::string& value) {
    win32::HKey key = nullptr;
    if (win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", &key) != 0)
        return;
    win32::RegSetValueExA(key, name, 0, win32::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                          static_cast<uint32_t>(value.size() + 1));
    win32::RegCloseKey(key);
}

// A registry and an installation folder of this process, the still ffmpeg makes, and a project over it.
struct Scene {
    fs::path folder = fs::temp_directory_path() / ("panzoom-render-bench-" + std::to_string(getpid()));
    std::string still;
    std::unique_ptr<BenchApp> app;
    BenchKernel kernel;
    std::unique_ptr<CPzProject> project;
    std::string error;

    Scene() {
        std::error_code failed;
        fs::create_directories(folder / "registry", failed);
        fs::permissions(folder / "registry", fs::perms::owner_all, failed);
        setenv("CORVANE_WIN32_REGISTRY", (folder / "registry").c_str(), 1);
        if (BenchPath("PANZOOM_MORVITH")[0] == '\0' || BenchPath("PANZOOM_ZEPHREL")[0] == '\0') {
            error = "no library paths";
            return;
        }
        fs::copy_file(BenchPath("PANZOOM_ZEPHREL"), folder / "Zephrel.DLL",
                      fs::copy_options::overwrite_existing, failed);
        StoreMachineString("CommonDll", win32::HostPathToDriveC(BenchPath("PANZOOM_MORVITH")));
        StoreMachineString("DestDir", win32::HostPathToDriveC(folder.string()));
        still = (folder / "still.png").string();
        const std::string make =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=4000x3000 -frames:v 1 "
            "-threads 1 '" +
            still + "'";
        if (std::system(make.c_str()) != 0) {
            error = "ffmpeg could not make the still";
            return;
        }
        app = std::make_unique<BenchApp>();
        project = std::make_unique<CPzProject>();
        kernel.SetScale(1);
        if (app->CurrentError() != 0 || project->Init(&kernel) != 0 ||
            project->LoadImage(win32::HostPathToDriveC(still).c_str()) != 0) {
            error = "the libraries or the still could not be loaded";
        }
    }
    ~Scene() {
        project.reset();
        app.reset();
        g_bitmapLibrary.Unload();
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

const float kScales[] = {1, 5, 30};

void BM_RenderFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    scene.kernel.SetScale(kScales[state.range(0)]);
    std::vector<uint8_t> pixels(720 * 480 * 4);
    FXSBuffer target{1, 720, 480, 720 * 4, 32, pixels.data()};
    for (auto _ : state) {
        if (scene.project->RenderFrame(0, &target, 0, 0, &scene.kernel) != 0) {
            state.SkipWithError("render failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ZoompanFfmpeg(benchmark::State& state) {
    Scene& scene = TheScene();
    if (scene.still.empty()) {
        state.SkipWithError("no still");
        return;
    }
    char zoom[16];
    std::snprintf(zoom, sizeof zoom, "%g", kScales[state.range(0)]);
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + scene.still + "' -vf zoompan=z=" + zoom +
        ":d=150:s=720x480:x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2' -frames:v 150 -threads 1 "
        "-filter_threads 1 -f null -";
    RunShellTimed(state, command, 150);
}
BENCHMARK(BM_ZoompanFfmpeg)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_BuildPyramid(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    CPzProject& project = *scene.project;
    RunAgainstMemcpy(state, size_t(4000) * 3000 * 4, [&project] {
        project.pyramidSource = nullptr; // built again from the source
        project.BuildPyramid();
    });
}
BENCHMARK(BM_BuildPyramid)->Unit(benchmark::kMillisecond);

} // namespace
