// The stabiliser's per-frame feature work: the patches of 500 points of a 360 x 288 grey working image,
// the matching of 500 x 500 points at the engine's radius of 0.08 beside the plain loop over every pair
// that the proximity search replaces, and one frame pair's whole feature pass on 720 x 576 grey frames
// of a testsrc2 clip (made by ffmpeg, one thread): downsampling, detection, patches, the transform into
// normalised units and the matching against the frame before, beside vid.stab's motion detection of the
// same frames.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/VidstabDetection.h"
#include "video/stabiliser/zkl/FeatureMatch.h"
#include "video/stabiliser/zkl/WorkingGeometry.h"

namespace {

constexpr uint32_t kPoints = 500;
constexpr uint32_t kPatchSize = 7;
constexpr float kRadius = 0.08f;

struct Features {
    zkl_feature_points points{kPoints};
    zkl_feature_patches patches{kPoints, kPatchSize};
};

// 500 seeded points over the normalised frame (x within +-0.5, y within +-0.4) with noise patches.
Features RandomFeatures(unsigned seed) {
    Features features;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-0.5f, 0.5f), y(-0.4f, 0.4f);
    for (uint32_t i = 0; i < kPoints; ++i) features.points.points.emplace_back(x(random), y(random));
    features.points.n = kPoints;
    for (uint32_t i = 0; i < kPoints * kPatchSize * kPatchSize; ++i)
        features.patches.data[i] = uint8_t(random());
    features.patches.n = kPoints;
    return features;
}

void BM_ZklExtractPatches(benchmark::State& state) {
    std::vector<uint8_t> pixels(360 * 288);
    std::mt19937 random(5);
    for (uint8_t& p : pixels) p = uint8_t(random());
    zkl_image_handle grey;
    zkl_image_init(grey, 360, 288, zkl_packing_grey, 8);
    grey.data = pixels.data();
    zkl_feature_points points(kPoints);
    std::uniform_real_distribution<float> x(0, 360), y(0, 288);
    for (uint32_t i = 0; i < kPoints; ++i) points.points.emplace_back(x(random), y(random));
    points.n = kPoints;
    zkl_feature_patches patches(kPoints, kPatchSize);
    for (auto _ : state) {
        zkl_extract_patches(grey, points, patches);
        benchmark::DoNotOptimize(patches.data.get());
    }
}
BENCHMARK(BM_ZklExtractPatches)->Unit(benchmark::kMicrosecond);

void BM_ZklMatch(benchmark::State& state) {
    const Features a = RandomFeatures(1), b = RandomFeatures(2);
    std::vector<zkl_match_pair> pairs;
    std::vector<float> scores;
    for (auto _ : state) {
        zkl_feature_match_disparity<zkl_similarity_wnad> matcher(a.points, a.patches, b.points, b.patches,
                                                                 kRadius);
        matcher.match(pairs, scores);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = double(pairs.size());
}
BENCHMARK(BM_ZklMatch)->Unit(benchmark::kMicrosecond);

// The reference: every pair's distance tested, every pair within the radius compared.
void BM_BruteForcePairs(benchmark::State& state) {
    const Features a = RandomFeatures(1), b = RandomFeatures(2);
    const zkl_similarity_wnad measure(kPatchSize);
    std::vector<zkl_match_pair> pairs;
    for (auto _ : state) {
        pairs.clear();
        for (uint32_t i = 0; i < kPoints; ++i) {
            int32_t best = -1;
            float best_score = 0;
            for (uint32_t j = 0; j < kPoints; ++j) {
                const double dx = double(b.points.points[j].x()) - a.points.points[i].x();
                const double dy = double(b.points.points[j].y()) - a.points.points[i].y();
                if (!(dx * dx + dy * dy < double(kRadius * kRadius))) continue;
                const float score = measure.compare(a.patches.patch(i), b.patches.patch(j));
                if (best < 0 || score > best_score) {
                    best = int32_t(j);
                    best_score = score;
                }
            }
            if (best >= 0 && best_score > -10.0f) pairs.emplace_back(int32_t(i), best);
        }
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = double(pairs.size());
}
BENCHMARK(BM_BruteForcePairs)->Unit(benchmark::kMicrosecond);

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight;

std::vector<uint8_t> ClipFrames() {
    return vidstab_bench::ClipFrames(kWidth, kHeight);
}

// Downsampling, detection, patches and the transform of one frame.
void FrameFeatures(uint8_t* pixels, const zkl_working_geometry& geometry, zkl_image_handle& working,
                   Features& features) {
    zkl_image_handle frame;
    zkl_image_init(frame, kWidth, kHeight, zkl_packing_grey, 8);
    frame.data = pixels;
    zkl_image_downsample(frame, working, geometry.level_x, geometry.level_y);
    zkl_detect_corners(working, features.points);
    zkl_extract_patches(working, features.points, features.patches);
    zkl_transform_points(features.points, geometry.working_to_normalised);
}

// One frame pair as the engine tracks it: the new frame's features, then the match against the
// features of the frame before (kept from the previous pair).
void BM_ZklFramePair(benchmark::State& state) {
    std::vector<uint8_t> frames = ClipFrames();
    if (frames.empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const zkl_working_geometry geometry(kWidth, kHeight, 1.0f, false);
    zkl_image_handle frame, size, working;
    zkl_image_init(frame, kWidth, kHeight, zkl_packing_grey, 8);
    zkl_image_downsampled_handle(size, frame, geometry.level_x, geometry.level_y);
    zkl_image_alloc_like(working, size);
    Features before, after;
    FrameFeatures(frames.data(), geometry, working, before);
    std::vector<zkl_match_pair> pairs;
    std::vector<float> scores;
    for (auto _ : state) {
        FrameFeatures(frames.data() + kFrameBytes, geometry, working, after);
        zkl_feature_match_disparity<zkl_similarity_wnad> matcher(before.points, before.patches, after.points,
                                                                 after.patches, kRadius);
        matcher.match(pairs, scores);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["points"] = double(after.points.n);
    state.counters["pairs"] = double(pairs.size());
    zkl_image_free(working);
}
BENCHMARK(BM_ZklFramePair)->Unit(benchmark::kMillisecond);

void BM_VidstabMotionDetection(benchmark::State& state) {
    vidstab_bench::MotionDetection(state, ClipFrames(), kWidth, kHeight);
}
BENCHMARK(BM_VidstabMotionDetection)->Unit(benchmark::kMillisecond);

} // namespace
