// The stabiliser over a whole clip: the 250 frames of a 720 x 576 clip cropped from one testsrc2 still
// along a shaky path (the still made by ffmpeg, one thread), rendered in order as the host renders them,
// each with a new engine that loads and saves the stored state (Smoothness 80 for whole frames, Max
// Correction 7) and warps the frame through its correction as the render does (every pixel written):
// cold (from no state, every pair tracked) and warm (the clip rendered again over the state the cold
// pass left, as a host renders it again after a change downstream), each with the frames it checked out
// per pass; beside vid.stab's two passes (motion detection, then the smoothed transform at zoom 16.3 %)
// over the same clip in yuv420p, made by ffmpeg before the timing. Also one robust similarity estimate on
// 500 pairs with 30 % gross outliers, beside vid.stab's robust transform from 500 local motions of the
// same pairs.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchSmoke.h"
#include "bench/VidstabDetection.h"
#include "video/stabiliser/StabiliserEngine.h"
#include "video/stabiliser/zkl/Similarity.h"

extern "C" {
#include <vid.stab/localmotion2transform.h>
#include <vid.stab/transform.h>
}

namespace {

constexpr int32_t kClipWidth = 720;
constexpr int32_t kClipHeight = 576;
constexpr int32_t kStillWidth = 800;
constexpr int32_t kStillHeight = 640;
// 25 in the smoke run (bench/BenchSmoke.h).
const int32_t kClipFrames = BenchSmokeOr(250, 25);
constexpr const char* kStill = "testsrc2=s=800x640:r=25:d=1";
constexpr const char* kShakyCrop =
    "crop=720:576:trunc(40+24*sin(n*0.9)+9*sin(n*2.3)):trunc(32+18*sin(n*1.3+1)+7*sin(n*2.9))";

// What ffmpeg writes to its standard output for `arguments`, when it is exactly `bytes` long.
std::vector<uint8_t> FfmpegOutput(const std::string& arguments, size_t bytes) {
    const std::string command =
        "ffmpeg -v error -nostdin -threads 1 -filter_threads 1 " + arguments + " 2>/dev/null";
    std::vector<uint8_t> out(bytes + 1);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    size_t read = 0;
    while (read < out.size()) {
        const size_t got = fread(out.data() + read, 1, out.size() - read, pipe);
        if (got == 0) break;
        read += got;
    }
    pclose(pipe);
    if (read != bytes) return {};
    out.resize(bytes);
    return out;
}

// The crop offset of frame n, as the crop filter above computes it.
std::pair<int32_t, int32_t> ShakyOffset(int32_t n) {
    return {int32_t(std::trunc(40 + 24 * std::sin(n * 0.9) + 9 * std::sin(n * 2.3))),
            int32_t(std::trunc(32 + 18 * std::sin(n * 1.3 + 1) + 7 * std::sin(n * 2.9)))};
}

// The shaky clip as the host hands it to the effect: each frame cropped from the still in ARGB when it
// is checked out, and the stored state in a block sized for the whole clip.
class ShakyClipSource : public stabiliser::StabiliserFrameSource {
public:
    explicit ShakyClipSource(const std::vector<uint8_t>& still)
        : still_(still), frame_(size_t(kClipWidth) * kClipHeight * 4),
          state_(stabiliser::StateSize(size_t(kClipFrames))) {}

    stabiliser::StabiliserFrameRange FrameRange() override { return {0, kClipFrames - 1, current, 2}; }
    StabiliserVideoDescription VideoDescription() override {
        StabiliserVideoDescription video;
        video.width = kClipWidth;
        video.height = kClipHeight;
        video.field_selection = 2;
        video.pixel_aspect = 1.0f;
        return video;
    }
    // A checkout of another time.
    zkl_image_handle GetFrame(int32_t frame, int32_t) override {
        ++checkouts;
        return Crop(frame, frame_);
    }
    // The layer the host hands with the render: the current frame, no checkout.
    zkl_image_handle CurrentFrame() override { return Crop(current, layer_); }
    bool Progress(int32_t, int32_t) override { return false; }
    uint8_t* BeginState(size_t size) override {
        if (size > state_.size()) return nullptr;
        stored_ = true;
        return state_.data();
    }
    const uint8_t* StoredState() override { return stored_ ? state_.data() : nullptr; }
    size_t StateCapacity() override { return state_.size(); }

    // Frame n of the clip in `pixels` (720 x 576 ARGB).
    zkl_image_handle Crop(int32_t n, std::vector<uint8_t>& pixels) const {
        const auto [x, y] = ShakyOffset(n);
        for (int32_t row = 0; row < kClipHeight; ++row)
            std::memcpy(&pixels[size_t(row) * kClipWidth * 4],
                        &still_[(size_t(row + y) * kStillWidth + size_t(x)) * 4], size_t(kClipWidth) * 4);
        return Handle(pixels);
    }
    static zkl_image_handle Handle(std::vector<uint8_t>& pixels) {
        zkl_image_handle image;
        image.width = kClipWidth;
        image.height = kClipHeight;
        image.stride = kClipWidth * 4;
        image.bpp = 32;
        image.packing = zkl_packing_argb;
        image.origin = zkl_origin_top_left;
        image.data = pixels.data();
        return image;
    }
    void ForgetState() { stored_ = false; }

    int32_t current = 0;
    int64_t checkouts = 0;

private:
    const std::vector<uint8_t>& still_;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> layer_ = std::vector<uint8_t>(size_t(kClipWidth) * kClipHeight * 4);
    std::vector<uint8_t> state_;
    bool stored_ = false;
};

// Renders every frame of the clip in order, as the host does, over the source's stored state.
void RenderClip(ShakyClipSource& source, std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    for (int32_t n = 0; n < kClipFrames; ++n) {
        source.current = n;
        stabiliser::StabiliserEngine engine(source);
        stabiliser::StabiliserSettings settings;
        settings.smoothness = 80 * 0.005f;
        settings.zoomToFill = true;
        settings.maxCrop = 7 * 0.01f;
        settings.video = source.VideoDescription();
        settings.range = source.FrameRange();
        engine.configure(settings);
        zkl_transform correction;
        engine.computeCorrection(correction);
        zkl_warp_affine_clamped(source.Crop(n, input), ShakyClipSource::Handle(output), correction);
        benchmark::DoNotOptimize(output.data());
    }
}

// warm: 0 renders the clip from no state, 1 renders it again over the state a first pass left.
void BM_StabiliseShakyClip(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    const std::vector<uint8_t> still =
        FfmpegOutput(std::string("-f lavfi -i ") + kStill + " -frames:v 1 -f rawvideo -pix_fmt argb -",
                     size_t(kStillWidth) * kStillHeight * 4);
    if (still.empty()) return state.SkipWithError("ffmpeg could not make the still");
    ShakyClipSource source(still);
    std::vector<uint8_t> input(size_t(kClipWidth) * kClipHeight * 4), output(input.size());
    if (warm) RenderClip(source, input, output);
    int64_t constrained = 0, checkouts = 0;
    for (auto _ : state) {
        if (!warm) source.ForgetState(); // every pass tracks the whole clip
        source.checkouts = 0;
        RenderClip(source, input, output);
        checkouts = source.checkouts;
        stabiliser::StabiliserReport report;
        vsl_b_istream is(source.StoredState(), source.StateCapacity());
        stabiliser::ReadReport(is, report);
        constrained = report.cropConstraintCount;
        state.counters["failures"] = double(report.failures.size());
    }
    state.counters["frames"] = kClipFrames;
    state.counters["checkouts"] = double(checkouts);
    state.counters["constrained"] = double(constrained);
}
BENCHMARK(BM_StabiliseShakyClip)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// vid.stab's transform pass may run OpenMP loops: held to one thread through the runtime it loaded.
void OneOpenMpThread() {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

void BM_VidstabShakyClip(benchmark::State& state) {
    constexpr size_t kLuma = size_t(kClipWidth) * kClipHeight, kChroma = kLuma / 4,
                     kFrameBytes = kLuma + 2 * kChroma;
    std::vector<uint8_t> clip = FfmpegOutput(
        std::string("-f lavfi -i ") + kStill + " -vf 'loop=loop=" + std::to_string(kClipFrames - 1) +
            ":size=1:start=0," + kShakyCrop + "' -frames:v " + std::to_string(kClipFrames) +
            " -f rawvideo -pix_fmt yuv420p -",
        kFrameBytes * kClipFrames);
    if (clip.empty()) return state.SkipWithError("ffmpeg could not make the clip");
    OneOpenMpThread();
    vs_log = vidstab_bench::SilentLog;
    VSFrameInfo info;
    vsFrameInfoInit(&info, kClipWidth, kClipHeight, PF_YUV420P);
    std::vector<uint8_t> out(kFrameBytes);
    const auto frameAt = [&](uint8_t* base) {
        VSFrame frame = VSFrame();
        frame.data[0] = base;
        frame.data[1] = base + kLuma;
        frame.data[2] = base + kLuma + kChroma;
        frame.linesize[0] = kClipWidth;
        frame.linesize[1] = frame.linesize[2] = kClipWidth / 2;
        return frame;
    };
    for (auto _ : state) {
        // Pass 1: the local motions of every frame (ffmpeg's shakiness 10, accuracy 15).
        VSMotionDetectConfig detectConfig = vsMotionDetectGetDefaultConfig("bench");
        detectConfig.shakiness = 10;
        detectConfig.accuracy = 15;
        detectConfig.numThreads = 1;
        VSMotionDetect detect;
        if (vsMotionDetectInit(&detect, &detectConfig, &info) != VS_OK)
            return state.SkipWithError("vid.stab refused the frames");
        VSManyLocalMotions motions;
        vs_vector_init(&motions, kClipFrames);
        for (int32_t n = 0; n < kClipFrames; ++n) {
            VSFrame frame = frameAt(clip.data() + size_t(n) * kFrameBytes);
            LocalMotions local;
            vsMotionDetection(&detect, &local, &frame);
            vs_vector_append_dup(&motions, &local, sizeof local);
        }
        vsMotionDetectionCleanup(&detect);
        // Pass 2: the smoothed transforms (smoothing 21, zoom 16.3 %, no optimal zoom) applied.
        VSTransformConfig transformConfig = vsTransformGetDefaultConfig("bench");
        transformConfig.smoothing = 21;
        transformConfig.optZoom = 0;
        transformConfig.zoom = 16.3;
        VSTransformData transform;
        vsTransformDataInit(&transform, &transformConfig, &info, &info);
        VSTransformations transforms;
        vsTransformationsInit(&transforms);
        vsLocalmotions2Transforms(&transform, &motions, &transforms);
        vsPreprocessTransforms(&transform, &transforms);
        VSFrame destination = frameAt(out.data());
        for (int32_t n = 0; n < kClipFrames; ++n) {
            VSFrame source = frameAt(clip.data() + size_t(n) * kFrameBytes);
            vsTransformPrepare(&transform, &source, &destination);
            vsDoTransform(&transform, vsGetNextTransform(&transform, &transforms));
            vsTransformFinish(&transform);
            benchmark::DoNotOptimize(out.data());
        }
        vsTransformationsCleanup(&transforms);
        vsTransformDataCleanup(&transform);
        for (int n = 0; n < vs_vector_size(&motions); ++n)
            vs_vector_del(static_cast<LocalMotions*>(vs_vector_get(&motions, n)));
        vs_vector_del(&motions);
    }
    state.counters["frames"] = kClipFrames;
}
BENCHMARK(BM_VidstabShakyClip)->Unit(benchmark::kMillisecond);

// 500 pairs of points in normalised units (x, y within +-0.5) related by a small similarity, 30 % of
// them moved far off it.
struct Pairs {
    zkl_point_list a, b;
};
Pairs SeededPairs() {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> place(-0.5, 0.5), noise(-0.0005, 0.0005), wild(-0.3, 0.3);
    const double c = std::cos(0.03), s = std::sin(0.03);
    Pairs pairs;
    for (int i = 0; i < 500; ++i) {
        const double x = place(random), y = place(random);
        double u = c * x + s * y + 0.01, v = -s * x + c * y + 0.004;
        if (i % 10 < 3) {
            u += 0.05 + std::fabs(wild(random));
            v += wild(random);
        } else {
            u += noise(random);
            v += noise(random);
        }
        pairs.a.push_back({x, y});
        pairs.b.push_back({u, v});
    }
    return pairs;
}

void BM_ZklRansacSimilarity500(benchmark::State& state) {
    const Pairs pairs = SeededPairs();
    zkl_ransac_similarity ransac;
    ransac.threshold = 0.01f;
    zkl_transform estimate;
    std::vector<uint8_t> flags;
    for (auto _ : state) {
        ransac.estimate(pairs.a, pairs.b, estimate, flags);
        benchmark::DoNotOptimize(flags.data());
    }
    state.counters["inliers"] = ransac.inliers;
}
BENCHMARK(BM_ZklRansacSimilarity500)->Unit(benchmark::kMicrosecond);

// The same pairs as vid.stab's local motions on the 720 x 576 frame: measurement fields at the first
// points, the motions to the second in whole pixels.
void BM_VidstabMotionsToTransform500(benchmark::State& state) {
    const Pairs pairs = SeededPairs();
    vs_log = vidstab_bench::SilentLog;
    VSFrameInfo info;
    vsFrameInfoInit(&info, kClipWidth, kClipHeight, PF_YUV420P);
    VSTransformConfig config = vsTransformGetDefaultConfig("bench");
    VSTransformData transform;
    vsTransformDataInit(&transform, &config, &info, &info);
    LocalMotions motions;
    vs_vector_init(&motions, 500);
    for (size_t i = 0; i < pairs.a.size(); ++i) {
        LocalMotion motion;
        motion.f.x = int(std::lround(pairs.a[i].x() * kClipWidth + kClipWidth / 2.0));
        motion.f.y = int(std::lround(pairs.a[i].y() * kClipWidth + kClipHeight / 2.0));
        motion.f.size = 16;
        motion.v.x = int(std::lround((pairs.b[i].x() - pairs.a[i].x()) * kClipWidth));
        motion.v.y = int(std::lround((pairs.b[i].y() - pairs.a[i].y()) * kClipWidth));
        motion.contrast = 1;
        motion.match = 0;
        vs_vector_append_dup(&motions, &motion, sizeof motion);
    }
    VSTransform result{};
    for (auto _ : state) {
        result = vsMotionsToTransform(&transform, &motions, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.counters["x"] = result.x;
    vs_vector_del(&motions);
    vsTransformDataCleanup(&transform);
}
BENCHMARK(BM_VidstabMotionsToTransform500)->Unit(benchmark::kMicrosecond);

} // namespace
