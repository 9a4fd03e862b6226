// Tests of the hue histograms, their divergences and the convex-polygon test.
#include "video/stabiliser/zkl/HueHistogram.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A 2 x 2 image of one colour in the given packing.
std::vector<int32_t> HistogramOf(int32_t packing, std::vector<uint8_t> pixel, int bins) {
    const int bytes = int(pixel.size());
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
    zkl_image_handle image;
    image.width = 2;
    image.height = 2;
    image.stride = 2 * bytes;
    image.bpp = bytes * 8;
    image.packing = packing;
    image.data = data.data();
    return zkl_hue_histogram(image, bins);
}

TEST(HueHistogram, HuesOfPrimariesAndGreys) {
    float hue, saturation, value;
    zkl_rgb_to_hsv(255, 0, 0, hue, saturation, value);
    EXPECT_EQ(hue, 0.0f);
    zkl_rgb_to_hsv(0, 0, 255, hue, saturation, value);
    EXPECT_EQ(hue, 240.0f);
    zkl_rgb_to_hsv(255, 0, 128, hue, saturation, value); // a negative h gets 360 added
    EXPECT_NEAR(hue, 329.88f, 0.01f);
    zkl_rgb_to_hsv(77, 77, 77, hue, saturation, value);
    EXPECT_EQ(hue, -1.0f);
    zkl_rgb_to_hsv(0, 0, 0, hue, saturation, value);
    EXPECT_EQ(hue, -1.0f);
    EXPECT_EQ(saturation, 0.0f);

    // Red in bin 0 through each packing's byte order; blue at 240 degrees; greys counted nowhere.
    EXPECT_EQ(HistogramOf(zkl_packing_argb, {255, 255, 0, 0}, 6), (std::vector<int32_t>{4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(HistogramOf(zkl_packing_bgra, {0, 0, 255, 255}, 6), (std::vector<int32_t>{4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(HistogramOf(zkl_packing_rgb, {0, 0, 255}, 6), (std::vector<int32_t>{0, 0, 0, 4, 0, 0}));
    EXPECT_EQ(HistogramOf(zkl_packing_argb, {255, 90, 90, 90}, 6), std::vector<int32_t>(6, 0));
    EXPECT_TRUE(HistogramOf(zkl_packing_grey, {90}, 6).empty());
}

TEST(HueHistogram, DivergencesOfHistograms) {
    const std::vector<int32_t> p{4, 0, 2, 2}, q{1, 1, 1, 1}, hole{4, 0, 0, 4};
    EXPECT_EQ(zkl_histogram_kl_divergence(p, p), 0.0f);
    EXPECT_NEAR(zkl_histogram_kl_divergence(p, q), 0.5f * std::log(2.0f) + 0.5f * std::log(1.0f), 1e-6f);
    EXPECT_GE(zkl_histogram_kl_divergence(p, hole), FLT_MAX); // bin 2 is filled in p and empty in q
    EXPECT_EQ(zkl_histogram_kl_divergence({}, q), 0.0f);
    EXPECT_NEAR(zkl_histogram_l1_distance(p, q), 0.25f + 0.25f + 0 + 0, 1e-6f);
    EXPECT_EQ(zkl_histogram_l1_distance({}, q), 0.0f);
}

TEST(ConvexPolygon, InsideIsTheNonNegativeSideOfEveryEdge) {
    const std::vector<float> xs{0, 1, 1, 0}, ys{0, 0, 1, 1};
    EXPECT_TRUE(zkl_point_in_convex_polygon(xs, ys, 0.5f, 0.5f));
    EXPECT_TRUE(zkl_point_in_convex_polygon(xs, ys, 1.0f, 0.5f)); // on an edge
    EXPECT_FALSE(zkl_point_in_convex_polygon(xs, ys, 1.5f, 0.5f));
    const std::vector<float> reversedX{0, 1, 1, 0}, reversedY{1, 1, 0, 0};
    EXPECT_FALSE(zkl_point_in_convex_polygon(reversedX, reversedY, 0.5f, 0.5f));
    EXPECT_TRUE(zkl_point_in_convex_polygon({3}, {4}, -100.0f, 7.0f)); // one corner: a degenerate edge
    EXPECT_FALSE(zkl_point_in_convex_polygon({}, {}, 0.0f, 0.0f));
}

} // namespace
