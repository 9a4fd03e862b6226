// The pan-and-zoom importer's frame renderer: 1920 × 1080 frames of a 4000 × 3000 still under three
// cameras that zoom, pan and turn, through the real global and bitmap libraries (loaded by name as the
// importer loads them), beside ImageMagick's -distort SRT of the same cameras on one thread (its
// default resampling and plain bilinear; four frames per run of convert, reading a memory-mapped copy
// of the still, so that its start-up counts little); and the pyramid of that still beside a memcpy of
// its pixels. The counter "level" is the pyramid level a camera's frame is drawn from (0: the still).
// The smoke run (bench/BenchSmoke.h) draws the scene at half its size, 960 x 540 frames of a 2000 x 1500
// still: a camera's magnification (the frame's width times its scale over the still's height) is the
// same, so each camera draws from the same level as at full size, the first from a reduced one; and
// one frame per run of convert.
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/kernel/PzKernel.h"
#include "video/panzoom/importer/project/PzProject.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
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

// The cameras: pan (the image point at the frame's centre, as fractions), scale and turn (radians).
struct Camera {
    float pX, pY, scale, turn;
};
const Camera kCameras[] = {{0.5f, 0.5f, 1, 0}, {0.42f, 0.57f, 2.5f, 0.35f}, {0.6f, 0.4f, 12, -0.8f}};

// The kernel the project renders for, holding only the key frames of one camera.
class BenchKernel : public CPzMyKernel {
public:
    void SetCamera(const Camera& camera) {
        const float values[kPzTrackCount] = {camera.pX, camera.pY, camera.scale, 0, 0, camera.turn, 80};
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

const int kFrameWidth = BenchSmokeOr(1920, 960);
const int kFrameHeight = BenchSmokeOr(1080, 540);
const int kStillWidth = BenchSmokeOr(4000, 2000);
const int kStillHeight = BenchSmokeOr(3000, 1500);

// A registry and an installation folder of this process, the still ffmpeg makes (and its copy in
// ImageMagick's memory-mapped form), and a project over it. The application object comes first, so
// that it is the process's own, as the plug-in's is, and only after the registry names the libraries:
// the kernel is an application object too, and made before them it would bind nothing.
struct Scene {
    fs::path folder = fs::temp_directory_path() / ("panzoom-render-bench-" + std::to_string(getpid()));
    std::string still;
    std::unique_ptr<BenchApp> app;
    std::unique_ptr<BenchKernel> kernel;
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
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(kStillWidth) + "x" +
            std::to_string(kStillHeight) + " -frames:v 1 -threads 1 '" + still + "' && /usr/bin/convert '" +
            still + "' '" + (folder / "still.mpc").string() + "'";
        if (std::system(make.c_str()) != 0) {
            error = "ffmpeg or ImageMagick could not make the still";
            return;
        }
        app = std::make_unique<BenchApp>();
        kernel = std::make_unique<BenchKernel>();
        project = std::make_unique<CPzProject>();
        kernel->SetCamera(kCameras[0]);
        project->settings.width = kFrameWidth;
        project->settings.height = kFrameHeight;
        if (g_app != app.get() || app->CurrentError() != 0 || project->Init(kernel.get()) != 0 ||
            project->LoadImage(win32::HostPathToDriveC(still).c_str()) != 0) {
            error =
                "the libraries or the still could not be loaded: " + std::string(app->CurrentText().Text());
        }
    }
    ~Scene() {
        project.reset();
        kernel.reset();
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

void BM_RenderFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    scene.kernel->SetCamera(kCameras[state.range(0)]);
    std::vector<uint8_t> pixels(size_t(kFrameWidth) * kFrameHeight * 4);
    FXSBuffer target{1, kFrameWidth, kFrameHeight, kFrameWidth * 4, 32, pixels.data()};
    for (auto _ : state) {
        if (scene.project->RenderFrame(0, &target, 0, 0, scene.kernel.get()) != 0) {
            state.SkipWithError("render failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["level"] = scene.project->ChooseLevel(scene.project->Magnification(0));
}
BENCHMARK(BM_RenderFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The renderer's camera as ImageMagick's scale-rotate-translate: the still's point (pX w, pY h) lands
// on the frame's centre, scaled by the plane's width over the still's (the plane is the frame's width
// times the scale, and times w / h for a still wider than tall) and turned by -turn (degrees clockwise).
void BM_DistortSrtMagick(benchmark::State& state) {
    Scene& scene = TheScene();
    if (scene.still.empty()) {
        state.SkipWithError("no still");
        return;
    }
    const Camera& camera = kCameras[state.range(0)];
    const double scale =
        camera.scale * (double(kStillWidth) / kStillHeight) * kFrameWidth / double(kStillWidth);
    char srt[160];
    std::snprintf(srt, sizeof srt, "%.4f,%.4f %.6f %.4f %d,%d", camera.pX * kStillWidth,
                  camera.pY * kStillHeight, scale, -camera.turn * 180 / M_PI, kFrameWidth / 2,
                  kFrameHeight / 2);
    const int framesPerRun = BenchSmokeOr(4, 1);
    std::string command = "/usr/bin/convert -limit thread 1 '" + (scene.folder / "still.mpc").string() +
                          "' -virtual-pixel background -background black" +
                          (state.range(1) == 1 ? " -filter point -interpolate bilinear" : "") +
                          " -define distort:viewport=" + std::to_string(kFrameWidth) + "x" +
                          std::to_string(kFrameHeight) + "+0+0";
    for (int n = 0; n < framesPerRun; ++n) {
        command += " \\( -clone 0 -distort SRT '" + std::string(srt) + "' \\)";
    }
    command += " -delete 0 null:";
    RunShellTimed(state, command, framesPerRun);
}
BENCHMARK(BM_DistortSrtMagick)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(2));

void BM_BuildPyramid(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    CPzProject& project = *scene.project;
    RunAgainstMemcpy(state, size_t(kStillWidth) * kStillHeight * 4, [&project] {
        project.pyramidSource = nullptr; // built again from the source
        project.BuildPyramid();
    });
}
BENCHMARK(BM_BuildPyramid)->Unit(benchmark::kMillisecond);

} // namespace
