// Tests of patch matching: the Gaussian weights, the three measures on equal and brightened patches,
// the matcher's rules (strict radius, ties to the smaller x, a first NaN under wncc, the -10
// acceptance, empty inputs, shared choices) and a brute-force best match on seeded points; the
// mosaic read back by ImageMagick; and two frames cut by ffmpeg from one still, the second's window
// moved by (5, 3) pixels, matched through detection, patches and normalised coordinates.
#include "video/stabiliser/zkl/FeatureMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "video/stabiliser/zkl/WorkingGeometry.h"
#include "video/stabiliser/zkl/tests/TestPictures.h"
#include "video/stabiliser/zqp/tests/HarrisTesting.h"

namespace zkl_feature_match_test {

using Patch = std::vector<uint8_t>;

Patch RandomPatch(std::mt19937& random, int32_t bytes, int lowest = 0, int highest = 255) {
    std::uniform_int_distribution<int> value(lowest, highest);
    Patch patch(std::size_t(bytes), 0);
    for (uint8_t& byte : patch) byte = uint8_t(value(random));
    return patch;
}

struct Frame {
    zkl_feature_points points;
    zkl_feature_patches patches;
};

// Points with their 7 x 7 patches.
Frame MakeFrame(const std::vector<std::pair<vgl_point_2d<float>, Patch>>& features) {
    Frame frame{zkl_feature_points(uint32_t(features.size())),
                zkl_feature_patches(uint32_t(features.size()), 7)};
    for (std::size_t i = 0; i < features.size(); ++i) {
        frame.points.points.push_back(features[i].first);
        std::copy(features[i].second.begin(), features[i].second.end(), frame.patches.patch(uint32_t(i)));
    }
    frame.points.n = frame.patches.n = uint32_t(features.size());
    return frame;
}

template <class S>
std::pair<std::vector<zkl_match_pair>, std::vector<float>> Match(const Frame& a, const Frame& b,
                                                                 float radius) {
    zkl_feature_match_disparity<S> matcher(a.points, a.patches, b.points, b.patches, radius);
    std::vector<zkl_match_pair> pairs = {{7, 7}};
    std::vector<float> scores = {7};
    matcher.match(pairs, scores);
    EXPECT_EQ(pairs.size(), scores.size());
    return {pairs, scores};
}

TEST(ZklSimilarity, WeightsAndMeasures) {
    for (const int32_t size : {3, 7, 15}) {
        const std::vector<float> w = zkl_gaussian_weights(size);
        ASSERT_EQ(w.size(), std::size_t(size * size));
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6) << size;
        const int32_t h = (size - 1) / 2;
        EXPECT_EQ(*std::max_element(w.begin(), w.end()), w[std::size_t(h * size + h)]);
        EXPECT_EQ(w[0], w[std::size_t(size * size - 1)]);
        // exp(-1/4) between the centre and an edge neighbour of the centre... times the same scale.
        EXPECT_NEAR(w[std::size_t(h * size + h + 1)] / w[std::size_t(h * size + h)],
                    std::exp(-1.0 / (4.0 * h * h)), 1e-6);
    }
    std::mt19937 random(7);
    const Patch a = RandomPatch(random, 49, 0, 200);
    Patch brighter = a;
    for (uint8_t& byte : brighter) byte = uint8_t(byte + 37);
    const zkl_similarity_wnad wnad(7);
    const zkl_similarity_wnssd wnssd(7);
    EXPECT_EQ(wnad.compare(a.data(), a.data()), 0.0f);
    EXPECT_EQ(wnssd.compare(a.data(), a.data()), 0.0f);
    EXPECT_NEAR(wnad.compare(a.data(), brighter.data()), 0.0f, 1e-4);
    EXPECT_NEAR(wnssd.compare(a.data(), brighter.data()), 0.0f, 1e-6);
    const Patch other = RandomPatch(random, 49);
    EXPECT_LT(wnad.compare(a.data(), other.data()), -10.0f);
    const zkl_similarity_wncc wncc(7);
    EXPECT_NEAR(wncc.compare(a.data(), brighter.data()), 48.0 / 48.0 * 1.0, 0.05);
    const Patch black(49, 0);
    EXPECT_TRUE(std::isnan(wncc.compare(a.data(), black.data())));
}

TEST(ZklFeatureMatch, MatchingRules) {
    std::mt19937 random(113);
    const Patch p = RandomPatch(random, 49, 20, 230);
    const Patch black(49, 0);
    const vgl_point_2d<float> origin(0, 0);
    // Ties: two equal candidates, the one of smaller x (stored second) wins; (0.5, 0) lies at the
    // radius and is no candidate although its patch is the same.
    {
        const Frame a = MakeFrame({{origin, p}});
        const Frame b = MakeFrame({{{0.3f, 0}, p}, {{-0.2f, 0}, p}, {{0.5f, 0}, p}});
        const auto [pairs, scores] = Match<zkl_similarity_wnad>(a, b, 0.5f);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0], zkl_match_pair(0, 1));
        EXPECT_EQ(scores[0], 0.0f);
        const Frame only_at_radius = MakeFrame({{{0.5f, 0}, p}, {{0, -0.5f}, p}});
        EXPECT_TRUE(Match<zkl_similarity_wnad>(a, only_at_radius, 0.5f).first.empty());
    }
    // Under wncc a first candidate that scores NaN (a black patch) keeps the point unmatched, though a
    // later one is the same patch; wnad takes that later one.
    {
        const Frame a = MakeFrame({{origin, p}});
        const Frame b = MakeFrame({{{0.1f, 0}, p}, {{-0.3f, 0}, black}});
        EXPECT_TRUE(Match<zkl_similarity_wncc>(a, b, 0.5f).first.empty());
        EXPECT_EQ(Match<zkl_similarity_wnad>(a, b, 0.5f).first, (std::vector<zkl_match_pair>{{0, 0}}));
        EXPECT_EQ(Match<zkl_similarity_wnssd>(a, b, 0.5f).first, (std::vector<zkl_match_pair>{{0, 0}}));
    }
    // Only scores above -10 are kept: each A point has one candidate of its own.
    {
        std::vector<std::pair<vgl_point_2d<float>, Patch>> fa, fb;
        const zkl_similarity_wnad wnad(7);
        std::vector<float> expected;
        for (int k = 0; k < 40; ++k) {
            Patch q = p;
            const int noise = k; // growing disturbance
            std::uniform_int_distribution<int> step(-noise, noise);
            for (uint8_t& byte : q) byte = uint8_t(std::clamp(int(byte) + step(random), 0, 255));
            fa.push_back({{float(k), 0}, p});
            fb.push_back({{float(k) + 0.1f, 0}, q});
            expected.push_back(wnad.compare(p.data(), q.data()));
        }
        const auto [pairs, scores] = Match<zkl_similarity_wnad>(MakeFrame(fa), MakeFrame(fb), 0.5f);
        std::size_t next = 0, kept = 0, dropped = 0;
        for (int k = 0; k < 40; ++k) {
            if (expected[std::size_t(k)] > -10.0f) {
                ASSERT_LT(next, pairs.size());
                EXPECT_EQ(pairs[next], zkl_match_pair(k, k));
                EXPECT_EQ(scores[next], expected[std::size_t(k)]);
                ++next;
                ++kept;
            } else {
                ++dropped;
            }
        }
        EXPECT_EQ(next, pairs.size());
        EXPECT_GT(kept, 3u);
        EXPECT_GT(dropped, 3u);
    }
    // Empty inputs give empty outputs; several A points may choose one B point.
    {
        const Frame none = MakeFrame({});
        const Frame one = MakeFrame({{origin, p}});
        EXPECT_TRUE(Match<zkl_similarity_wnad>(none, one, 1.0f).first.empty());
        EXPECT_TRUE(Match<zkl_similarity_wnad>(one, none, 1.0f).first.empty());
        const Frame two = MakeFrame({{{-0.1f, 0}, p}, {{0.1f, 0}, p}});
        EXPECT_EQ(Match<zkl_similarity_wnad>(two, one, 1.0f).first,
                  (std::vector<zkl_match_pair>{{0, 0}, {1, 0}}));
    }
}

TEST(ZklFeatureMatch, SeededPointsAgainstBruteForce) {
    std::mt19937 random(165);
    std::uniform_real_distribution<float> coordinate(-0.6f, 0.6f);
    // B's first points lie near A's, with A's patches slightly changed, so that many best scores pass
    // the acceptance; the others are random.
    std::vector<std::pair<vgl_point_2d<float>, Patch>> fa, fb;
    for (int k = 0; k < 300; ++k)
        fa.push_back({{coordinate(random), coordinate(random)}, RandomPatch(random, 49)});
    for (int k = 0; k < 400; ++k) {
        Patch q = fa[std::size_t(k % 300)].second;
        for (uint8_t& byte : q) byte = uint8_t(std::clamp(int(byte) + int(random() % 9) - 4, 0, 255));
        const auto& near = fa[std::size_t(k % 300)].first;
        const vgl_point_2d<float> at = k < 200 ? vgl_point_2d<float>(near.x() + 0.05f * coordinate(random),
                                                                     near.y() + 0.05f * coordinate(random))
                                               : vgl_point_2d<float>(coordinate(random), coordinate(random));
        fb.push_back({at, k < 200 ? q : RandomPatch(random, 49)});
    }
    const Frame a = MakeFrame(fa), b = MakeFrame(fb);
    const float radius = 0.08f;
    const auto [pairs, scores] = Match<zkl_similarity_wnad>(a, b, radius);
    // The plain pair loop: every B point strictly within the radius, the best score, ties to smaller x.
    const zkl_similarity_wnad wnad(7);
    std::vector<zkl_match_pair> expected_pairs;
    std::vector<float> expected_scores;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        int32_t best = -1;
        float best_score = 0;
        for (std::size_t j = 0; j < fb.size(); ++j) {
            const double dx = double(fb[j].first.x()) - fa[i].first.x(),
                         dy = double(fb[j].first.y()) - fa[i].first.y();
            if (!(dx * dx + dy * dy < double(radius * radius))) continue;
            const float score = wnad.compare(fa[i].second.data(), fb[j].second.data());
            if (best < 0 || score > best_score ||
                (score == best_score && fb[j].first.x() < fb[std::size_t(best)].first.x())) {
                best = int32_t(j);
                best_score = score;
            }
        }
        if (best >= 0 && best_score > -10.0f) {
            expected_pairs.emplace_back(int32_t(i), best);
            expected_scores.push_back(best_score);
        }
    }
    EXPECT_GT(expected_pairs.size(), 20u);
    EXPECT_EQ(pairs, expected_pairs);
    EXPECT_EQ(scores, expected_scores);
}

TEST(ZklFeatureMatch, MosaicReadBackByImageMagick) {
    ASSERT_TRUE(outsidetool::InUsrBin("identify")) << "imagemagick is required (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("zkl_mosaic_");
    ASSERT_TRUE(folder.IsMade());
    std::mt19937 random(3);
    std::vector<std::pair<vgl_point_2d<float>, Patch>> fa, fb;
    for (int k = 0; k < 3; ++k) {
        fa.push_back({{float(k), 0}, RandomPatch(random, 49, 1, 255)});
        fb.push_back({{float(k), 0}, RandomPatch(random, 49, 1, 255)});
    }
    const Frame a = MakeFrame(fa), b = MakeFrame(fb);
    // Pair 1 scores best, then 2, then 0 (all three would not fit the 16-pixel square of integer
    // halving).
    const std::vector<zkl_match_pair> pairs = {{0, 2}, {1, 0}, {2, 1}};
    const std::vector<float> scores = {-5.0f, -1.0f, -2.0f};
    EXPECT_EQ(zkl_match_mosaic_side(3, 7), 32);
    EXPECT_EQ(zkl_match_mosaic_side(1, 7), 16);
    EXPECT_EQ(zkl_match_mosaic_side(8, 7), 32);
    EXPECT_EQ(zkl_match_mosaic_side(9, 7), 48);
    const std::string path = folder.Path("mosaic.pgm");
    ASSERT_TRUE(zkl_save_match_mosaic(pairs, scores, a.patches, b.patches, path.c_str()));
    int status = 0;
    const std::string size =
        outsidetool::Run("identify -format '%w %h %[channels]' '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << size;
    EXPECT_EQ(size.substr(0, 6), "32 32 ");
    EXPECT_NE(size.find("gray"), std::string::npos) << size;
    // ImageMagick's own pixels: each pair s rows high, a at col, b at col + s + 1, best first.
    const std::string raw = outsidetool::Run("convert '" + path + "' -depth 8 gray:- 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(raw.size(), 32u * 32u);
    const auto pixel = [&raw](int x, int y) { return uint8_t(raw[std::size_t(y * 32 + x)]); };
    const int order[3] = {1, 2, 0};
    for (int place = 0; place < 3; ++place) {
        const zkl_match_pair& pair = pairs[std::size_t(order[place])];
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                EXPECT_EQ(pixel(c, place * 8 + r),
                          fa[std::size_t(pair.first)].second[std::size_t(r * 7 + c)]);
                EXPECT_EQ(pixel(8 + c, place * 8 + r),
                          fb[std::size_t(pair.second)].second[std::size_t(r * 7 + c)]);
            }
        EXPECT_EQ(pixel(7, place * 8), 0); // the gap between the patches
    }
    EXPECT_EQ(pixel(16, 0), 0); // the second column holds nothing
    EXPECT_FALSE(zkl_save_match_mosaic({}, {}, a.patches, b.patches, path.c_str()));
}

// testsrc2's grey bars are flat and its diagonal and chequerboard repeat along themselves, so the still
// gets a fixed texture first, the same for both cuts: seeded noise at a quarter of the size, enlarged
// again smoothly, with its contrast doubled.
const std::string kTexture =
    "format=gray,noise=alls=100:all_seed=165,scale=200:160,scale=800:640:flags=bicubic,eq=contrast=2";

// The grey working image of a 720 x 576 grey frame: downsampled by the working geometry's levels.
struct Working {
    zkl_image_handle handle{};
    ~Working() { zkl_image_free(handle); }
};

TEST(ZklFeatureMatch, KnownMotionBetweenTwoFramesCutByFfmpeg) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("zkl_motion_");
    ASSERT_TRUE(folder.IsMade());
    const zkl_working_geometry geometry(720, 576, 1.0f, false);
    Frame frames[2];
    const int lefts[2] = {20, 25}, tops[2] = {20, 23};
    for (int f = 0; f < 2; ++f) {
        const std::string path = folder.Path("frame" + std::to_string(f) + ".pgm");
        int status = 0;
        outsidetool::FfmpegStill(path, "testsrc2=size=800x640:rate=25",
                                 kTexture + ",crop=720:576:" + std::to_string(lefts[f]) + ":" +
                                     std::to_string(tops[f]),
                                 "gray", "", &status);
        ASSERT_EQ(status, 0);
        zqp_byte_buffer grey = zqp_test::ReadPgm(path);
        ASSERT_EQ(grey.width(), 720);
        ASSERT_EQ(grey.height(), 576);
        zkl_image_handle frame;
        zkl_image_init(frame, 720, 576, zkl_packing_grey, 8);
        frame.data = grey.get_buffer();
        Working working;
        zkl_image_handle size;
        zkl_image_downsampled_handle(size, frame, geometry.level_x, geometry.level_y);
        zkl_image_alloc_like(working.handle, size);
        zkl_image_downsample(frame, working.handle, geometry.level_x, geometry.level_y);
        ASSERT_EQ(working.handle.width, 360);
        frames[f].points = zkl_feature_points(500);
        frames[f].patches = zkl_feature_patches(500, 7);
        zkl_detect_corners(working.handle, frames[f].points);
        zkl_extract_patches(working.handle, frames[f].points, frames[f].patches);
        zkl_transform_points(frames[f].points, geometry.working_to_normalised);
    }
    ASSERT_GT(frames[0].points.n, 100u);
    const auto [pairs, scores] = Match<zkl_similarity_wnad>(frames[0], frames[1], 0.08f);
    ASSERT_GT(pairs.size(), 50u);
    // The picture moves by (-5, -3) frame pixels, in normalised units (-5/720, -3/720); a working pixel
    // is 1/360. The odd shift puts the second working image half a pixel off the first, where the
    // sub-pixel fit is least exact, and a few points whose counterpart was not detected take another.
    int close = 0, near = 0;
    double sum_x = 0, sum_y = 0;
    for (const zkl_match_pair& pair : pairs) {
        const auto& a = frames[0].points.points[std::size_t(pair.first)];
        const auto& b = frames[1].points.points[std::size_t(pair.second)];
        const double ex = ((b.x() - a.x()) + 5.0 / 720) * 360, ey = ((b.y() - a.y()) + 3.0 / 720) * 360;
        if (std::fabs(ex) <= 0.2 && std::fabs(ey) <= 0.2) {
            ++close;
            sum_x += ex;
            sum_y += ey;
        }
        if (std::fabs(ex) <= 1 && std::fabs(ey) <= 1) ++near;
    }
    RecordProperty("pairs", int(pairs.size()));
    RecordProperty("within_0.2", close);
    RecordProperty("within_1", near);
    EXPECT_GE(close, 0.8 * double(pairs.size())) << close << " of " << pairs.size();
    EXPECT_GE(near, 0.9 * double(pairs.size())) << near << " of " << pairs.size();
    EXPECT_NEAR(sum_x / close, 0, 0.05);
    EXPECT_NEAR(sum_y / close, 0, 0.05);
}

} // namespace zkl_feature_match_test
