// Tests of feature points and patches: the detector settings, detection on the detector's own
// 640 x 480 example read from the stored rows, bilinear patches at integer positions and at the
// borders, the point transform's single-precision w, the patch set's copies and the summaries.
#include "video/stabiliser/zkl/FeaturePoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "video/stabiliser/zkl/tests/TestPictures.h"
#include "video/stabiliser/zqp/tests/HarrisTesting.h"

namespace zkl_feature_points_test {

using zkl_test::Picture;

TEST(ZklFeaturePoints, DetectorSettings) {
    const zqp_harris_params p = zkl_corner_params(500);
    EXPECT_FALSE(p.verbose);
    EXPECT_TRUE(p.fit_by_differences);
    EXPECT_EQ(p.num_corners, 500);
    EXPECT_TRUE(p.adaptive);
    EXPECT_EQ(p.sigma_gradient, 1.0f);
    EXPECT_EQ(p.sigma_integration, 1.0f);
    uint32_t bits;
    std::memcpy(&bits, &p.relative_threshold, 4);
    EXPECT_EQ(bits, 0x3727c5acu); // the detector's default, kept
    EXPECT_FALSE(p.use_relative_threshold);
    std::memcpy(&bits, &p.absolute_threshold, 4);
    EXPECT_EQ(bits, 0x3727c5acu);
    EXPECT_TRUE(p.use_absolute_threshold);
    EXPECT_FALSE(p.use_harris_measure);
    std::memcpy(&bits, &p.harris_k, 4);
    EXPECT_EQ(bits, 0x3d23d70au); // the default, kept
    EXPECT_TRUE(p.spread);
    EXPECT_EQ(p.tile_size, 64);
    EXPECT_EQ(p.corners_per_tile, 40);
    EXPECT_FALSE(p.dump_buffers);
}

// The 640 x 480 noise picture of the detector's tests as a grey handle with the given row order, its
// stored rows being the picture's rows.
Picture NoiseHandle(int32_t origin) {
    const zqp_byte_buffer noise = zqp_test::Noise(640, 480, 3);
    Picture picture(640, 480, zkl_packing_grey, origin);
    std::memcpy(picture.bytes.data(), noise.get_buffer(), picture.bytes.size());
    return picture;
}

TEST(ZklFeaturePoints, DetectionKeepsTheDetectorsFirstCorners) {
    const zqp_byte_buffer noise = zqp_test::Noise(640, 480, 3);
    zqp_harris_detector detector(zqp_test::StabiliserParams(500));
    detector.detect(noise);
    std::vector<vgl_point_2d<float>> corners;
    detector.get_corners(corners);
    ASSERT_GT(corners.size(), 500u); // the two sweeps keep more than wanted

    Picture top_down = NoiseHandle(zkl_origin_top_left);
    zkl_feature_points points(500);
    zkl_detect_corners(top_down.handle, points);
    ASSERT_EQ(points.n, 500u);
    ASSERT_EQ(points.points.size(), 500u);
    for (std::size_t k = 0; k < 500; ++k) EXPECT_EQ(points.points[k], corners[k]) << k;

    // Rows stored bottom-up: the same stored bytes are detected, each corner kept as (x, height - y).
    Picture bottom_up = NoiseHandle(zkl_origin_bottom_right);
    zkl_feature_points flipped(500);
    zkl_detect_corners(bottom_up.handle, flipped);
    ASSERT_EQ(flipped.n, 500u);
    for (std::size_t k = 0; k < 500; ++k) {
        EXPECT_EQ(flipped.points[k].x(), corners[k].x()) << k;
        EXPECT_EQ(flipped.points[k].y(), 480.0f - corners[k].y()) << k;
    }

    // A picture without corners above the threshold gives none, and patches of none.
    Picture flat(100, 80, zkl_packing_grey, zkl_origin_top_left, 128);
    zkl_detect_corners(flat.handle, points);
    EXPECT_EQ(points.n, 0u);
    EXPECT_TRUE(points.points.empty());
    zkl_feature_patches patches(500, 7);
    zkl_extract_patches(flat.handle, points, patches);
    EXPECT_EQ(patches.n, 0u);
}

TEST(ZklFeaturePatches, IntegerPositionsCopyAndBordersAreZero) {
    Picture picture(40, 30, zkl_packing_grey, zkl_origin_bottom_right);
    zkl_test::Fill(picture, 11);
    for (uint8_t& byte : picture.bytes) byte = uint8_t(byte | 1); // no pixel is 0
    struct Row {
        float x, y;
        int zero_columns_left, zero_rows_top, zero_columns_right, zero_rows_bottom;
    };
    // h = 3: a point closer than 3 to the left or top, or than 4 to the right or bottom, reaches out.
    const Row rows[] = {
        {10, 12, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0},   {2, 1, 1, 2, 0, 0},
        {35, 25, 0, 0, 0, 0}, {36, 26, 0, 0, 1, 1}, {39, 29, 0, 0, 4, 4},
    };
    zkl_feature_points points(6);
    for (const Row& row : rows) points.points.emplace_back(row.x, row.y);
    points.n = 6;
    zkl_feature_patches patches(6, 7);
    zkl_extract_patches(picture.handle, points, patches);
    ASSERT_EQ(patches.n, 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Row& row = rows[i];
        const uint8_t* patch = patches.patch(uint32_t(i));
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                const bool outside = c < row.zero_columns_left || r < row.zero_rows_top ||
                                     c >= 7 - row.zero_columns_right || r >= 7 - row.zero_rows_bottom;
                const int x = int(row.x) - 3 + c, y = int(row.y) - 3 + r;
                const uint8_t expected = outside ? 0 : *picture.At(x, y);
                EXPECT_EQ(patch[r * 7 + c], expected) << "point " << i << " row " << r << " column " << c;
            }
    }
    // Half a pixel right: the truncated mean of two neighbours (in single precision).
    zkl_feature_points half(1);
    half.points = {{10.5f, 12}};
    half.n = 1;
    zkl_feature_patches one(1, 7);
    zkl_extract_patches(picture.handle, half, one);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const float a = *picture.At(7 + c, 9 + r), b = *picture.At(8 + c, 9 + r);
            EXPECT_EQ(one.patch(0)[r * 7 + c], uint8_t(0.5f * b + 0.5f * a));
        }
}

// A point less than a pixel left of (or above) the readable area truncates towards it, so its
// weights extrapolate: the sample is held to 0 .. 255 rather than wrapped or left undefined, and a
// point no pixel reaches (far off, or not a number as a stream may hold) gives a patch of 0.
TEST(ZklFeaturePatches, ExtrapolatedSamplesHoldToTheByteAndFarPointsAreZero) {
    struct Row {
        float x, y;
        uint8_t first, second; // the picture's first two columns (or rows); the rest 100
        uint8_t expected;      // the patch's first sample
    };
    // h = 3; x = 2.5 gives left -0.5, so column 0 weighs 1.5 and column 1 -0.5.
    const Row rows[] = {
        {2.5f, 10, 250, 10, 255}, // 370
        {2.5f, 10, 10, 250, 0},   // -110
        {2.5f, 10, 170, 10, 250}, // 250, inside the byte
        {10, 2.5f, 250, 10, 255}, // the same above the area
        {10, 2.5f, 10, 250, 0},   {2.25f, 2.25f, 250, 0, 255},
    };
    for (const Row& row : rows) {
        const bool across = row.x < 3;
        Picture picture(20, 20, zkl_packing_grey);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int at = across ? x : y;
                *picture.At(x, y) = at == 0 ? row.first : at == 1 ? row.second : 100;
            }
        zkl_feature_points points(1);
        points.points = {{row.x, row.y}};
        points.n = 1;
        zkl_feature_patches patches(1, 7);
        zkl_extract_patches(picture.handle, points, patches);
        EXPECT_EQ(int(patches.patch(0)[0]), int(row.expected)) << row.x << ", " << row.y;
    }
    Picture picture(20, 20, zkl_packing_grey);
    zkl_test::Fill(picture, 5);
    const float far[][2] = {{NAN, 10}, {10, NAN}, {-3e9f, 10}, {10, 3e9f}, {INFINITY, -INFINITY}};
    for (const auto& point : far) {
        zkl_feature_points points(1);
        points.points = {{point[0], point[1]}};
        points.n = 1;
        zkl_feature_patches patches(1, 7);
        std::memset(patches.patch(0), 0xAB, 49);
        zkl_extract_patches(picture.handle, points, patches);
        for (int i = 0; i < 49; ++i) EXPECT_EQ(patches.patch(0)[i], 0) << point[0] << ", " << point[1];
    }
}

TEST(ZklFeaturePatches, NeverMorePatchesThanTheBufferHolds) {
    Picture picture(20, 20, zkl_packing_grey);
    zkl_feature_points points(3);
    points.points = {{5, 5}, {6, 6}, {7, 7}};
    points.n = 3;
    zkl_feature_patches patches(2, 3);
    zkl_extract_patches(picture.handle, points, patches);
    EXPECT_EQ(patches.n, 2u);
}

TEST(ZklFeaturePatches, CopiesHoldTheValidPatches) {
    zkl_feature_patches patches(4, 3);
    for (uint32_t i = 0; i < 18; ++i) patches.data[i] = uint8_t(100 + i);
    patches.n = 2;
    const zkl_feature_patches copy(patches);
    EXPECT_EQ(copy.max_size, 4u);
    EXPECT_EQ(copy.n, 2u);
    EXPECT_EQ(copy.patch_bytes, 9u);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_NE(copy.data.get(), patches.data.get());
    EXPECT_EQ(std::memcmp(copy.data.get(), patches.data.get(), 18), 0);
    zkl_feature_patches assigned(1, 5);
    assigned = zkl_feature_patches();
    EXPECT_EQ(assigned.data, nullptr);
    assigned = patches;
    EXPECT_EQ(std::memcmp(assigned.patch(1), patches.patch(1), 9), 0);
}

TEST(ZklFeaturePoints, TransformRoundsWToSinglePrecision) {
    zkl_feature_points points(2);
    points.points = {{0, 0}, {2, 4}};
    points.n = 1; // only the valid point moves
    // w = 1 + 1.5 x 2^-25 rounds to 1 in single precision, so x' is the offset itself, which rounds to
    // 1 + 2^-23; without the rounding x' would round to 1.
    const double offset = 1 + 3 * std::ldexp(1.0, -25);
    const double values[9] = {1, 0, offset, 0, 1, -0.5, 0, 0, 1 + 1.5 * std::ldexp(1.0, -25)};
    zkl_transform_points(points, zkl_transform(values));
    EXPECT_EQ(points.points[0].x(), 1 + std::ldexp(1.0f, -23));
    EXPECT_EQ(points.points[0].y(), -0.5f);
    EXPECT_EQ(points.points[1], zkl_point(2, 4));
    // A projective transform divides by w; x and y both come from the old position.
    const double projective[9] = {0, 1, 0, 1, 0, 0, 0, 0, 2};
    points.n = 2;
    zkl_transform_points(points, zkl_transform(projective));
    EXPECT_EQ(points.points[1], zkl_point(2, 1));
}

TEST(ZklFeatureSummaries, TextForms) {
    const zkl_feature_points points(300);
    const zkl_feature_patches patches(500, 7);
    std::ostringstream out;
    out << points << patches;
    EXPECT_EQ(out.str(), "zkl_feature_points [ max_size = 300 , n = 0 ]\n"
                         "zkl_feature_patches [ patch_size = 7, n = 0, max_size = 500 ]\n");
    std::ostringstream pointers;
    pointers << &points << static_cast<const zkl_feature_points*>(nullptr) << &patches
             << static_cast<const zkl_feature_patches*>(nullptr) << "|";
    EXPECT_EQ(pointers.str(), "ptr: zkl_feature_points [ max_size = 300 , n = 0 ]\n"
                              "NULL PTR\n"
                              "ptr: zkl_feature_patches [ patch_size = 7, n = 0, max_size = 500 ]\n"
                              "NULL PTR|");
}

} // namespace zkl_feature_points_test
