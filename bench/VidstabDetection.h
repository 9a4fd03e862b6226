// The grey testsrc2 clip of the stabiliser's per-frame feature benchmarks (made by ffmpeg, one thread)
// and vid.stab's motion detection (one thread, its default settings) of its second frame against its
// first and back, in turn, as their reference.
#pragma once

// vid.stab's headers do not all declare C linkage themselves.
extern "C" {
#include <vid.stab/libvidstab.h>
}

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// vid.stab keeps some of its motion detection's allocations past its clean-up; under the leak checker
// of the sanitised builds they are its own, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvidstab.so\n";
}

namespace vidstab_bench {

// The first two grey frames of the clip at width x height, rows top first; empty when ffmpeg cannot
// make them.
inline std::vector<uint8_t> ClipFrames(int width, int height) {
    const std::string command = "ffmpeg -v error -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
                                std::to_string(height) +
                                ":rate=25 -frames:v 2 -threads 1 -f rawvideo -pix_fmt gray - 2>/dev/null";
    std::vector<uint8_t> frames(2 * size_t(width) * size_t(height));
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    const size_t read = fread(frames.data(), 1, frames.size(), pipe);
    pclose(pipe);
    if (read != frames.size()) return {};
    return frames;
}

inline int SilentLog(int, const char*, const char*, ...) {
    return 0;
}

// frames holds two grey frames of width x height, rows top first; empty when they could not be made.
inline void MotionDetection(benchmark::State& state, std::vector<uint8_t> frames, int width, int height) {
    if (frames.empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const size_t frame_bytes = size_t(width) * size_t(height);
    vs_log = SilentLog;
    VSFrameInfo info;
    vsFrameInfoInit(&info, width, height, PF_GRAY8);
    VSMotionDetectConfig config = vsMotionDetectGetDefaultConfig("bench");
    config.numThreads = 1;
    VSMotionDetect detect;
    if (vsMotionDetectInit(&detect, &config, &info) != VS_OK)
        return state.SkipWithError("vid.stab refused the frames");
    VSFrame frame[2];
    for (int k = 0; k < 2; ++k) {
        frame[k] = VSFrame();
        frame[k].data[0] = frames.data() + k * frame_bytes;
        frame[k].linesize[0] = width;
    }
    LocalMotions motions;
    vsMotionDetection(&detect, &motions, &frame[0]); // the first frame has nothing to be compared with
    vs_vector_del(&motions);
    int next = 1;
    for (auto _ : state) {
        vsMotionDetection(&detect, &motions, &frame[next]);
        state.counters["motions"] = double(vs_vector_size(&motions));
        vs_vector_del(&motions);
        next ^= 1;
    }
    vsMotionDetectionCleanup(&detect);
}

} // namespace vidstab_bench
