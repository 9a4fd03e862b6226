// The camera-view transform of one 720 x 576 frame (roll 20, longitude 30, zoom 1.5), with the fill on
// (which copies the frame and smooths its alpha first) and off, against a memcpy of the frame, beside
// ffmpeg's perspective filter warping the same frame to the same corners (a whole ffmpeg run, 25 frames,
// start-up included).
#include "bench/BenchShell.h"
#include "bench/MemcpyRatio.h"
#include "outside/host/Ivrane.h"
#include "video/cameraview/CameraTransform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t kWidth = 720, kHeight = 576;
constexpr double kDegree = std::numbers::pi / 180;

ebrane::CameraView View() {
    ebrane::CameraView view;
    view.longitude = 30 * kDegree;
    view.roll = 20 * kDegree;
    view.zoom = 1.5;
    return view;
}

// The frame in a host buffer, and the file ffmpeg reads it from.
struct Frame {
    host::Vrpix* source = host::vrpixNew(kWidth, kHeight);
    host::Vrpix* destination = host::vrpixNew(kWidth, kHeight);
    std::string path;
    Frame() {
        char name[] = "/tmp/cameraview-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        path = name;
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576 -frames:v 1 "
            "-pix_fmt bgra -f rawvideo -threads 1 '" +
            path + "'";
        if (std::system(command.c_str()) != 0 || source == nullptr) return;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            // Top row first in the file, bottom row first in the buffer.
            uint8_t* pixels = host::vrpixGetPixels(source);
            const int32_t rowBytes = host::vrpixGetRowbytes(source);
            for (int32_t y = 0; y < kHeight; ++y)
                if (std::fread(pixels + size_t(kHeight - 1 - y) * size_t(rowBytes), 4, kWidth, file) !=
                    size_t(kWidth))
                    break;
            std::fclose(file);
        }
    }
    ~Frame() {
        host::vrpixDispose(source);
        host::vrpixDispose(destination);
        if (!path.empty()) std::remove(path.c_str());
    }
};

Frame& TheFrame() {
    static Frame frame;
    return frame;
}

void BM_RenderCameraView(benchmark::State& state) {
    Frame& frame = TheFrame();
    const ebrane::CameraView view = View();
    const auto fill = int16_t(state.range(0));
    RunAgainstMemcpy(state, size_t(kWidth) * kHeight * 4, [&] {
        ebrane::RenderCameraView(frame.source, frame.destination, view.longitude, view.latitude, view.roll,
                                 view.focalLength, view.distance, view.zoom, 0, 0, 160, 120, 0x00FFFFFF, fill,
                                 1, 1);
    });
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCameraView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The screen positions of the frame's corners (0, 0) to (W, H), where ffmpeg places them.
std::string FfmpegCorners() {
    const ebrane::ViewMap map = ebrane::ComputeViewMap(View(), kWidth, kHeight);
    const auto& k = map.k;
    const double m[9] = {k[0], k[1], k[4], k[2], k[3], k[5], k[6], k[7], 1};
    const double inv[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                           m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                           m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    std::ostringstream corners;
    corners.precision(10);
    const double points[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
    for (int i = 0; i < 4; ++i) {
        const double x = points[i][0], y = points[i][1];
        const double w = inv[6] * x + inv[7] * y + inv[8];
        corners << "x" << i << "=" << (inv[0] * x + inv[1] * y + inv[2]) / w << ":y" << i << "="
                << (inv[3] * x + inv[4] * y + inv[5]) / w << ":";
    }
    return corners.str();
}

void BM_FfmpegPerspective(benchmark::State& state) {
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -f rawvideo -pix_fmt bgra -s 720x576 -stream_loop 24 -i '" +
                      TheFrame().path + "' -threads 1 -filter_threads 1 -vf perspective=" + FfmpegCorners() +
                      "sense=destination:interpolation=linear -f null -",
                  25);
}
BENCHMARK(BM_FfmpegPerspective)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
