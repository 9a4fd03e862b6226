// Tests of the corner selection: the plateau and threshold rules of the 5 x 5 maxima, the histogram
// threshold for a count, and the sub-pixel fit by table (symmetric peak, ridge, shifted paraboloid,
// saddle, far and NaN peaks) in both modes.
#include "video/stabiliser/zqp/CornerSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Buffers {
    Buffers(int w, int h) : response(w, h), mask(w, h) {}
    zqp_float_buffer response;
    zqp_byte_buffer mask;
    zqp_region all() const { return {response.width(), 0, response.height(), 0}; }
};

TEST(ZqpLocalMaxima, OfEqualNeighboursTheLaterOneIsMarked) {
    Buffers b(12, 9);
    b.response[4][5] = 2.0f;
    b.response[4][6] = 2.0f; // right of an equal one
    b.response[5][9] = 1.0f;
    b.response[6][9] = 1.0f; // below an equal one
    EXPECT_EQ(zqp_mark_local_maxima(0.5f, b.all(), b.response, b.mask), 2);
    EXPECT_EQ(b.mask[4][5], 0);
    EXPECT_EQ(b.mask[4][6], 1);
    EXPECT_EQ(b.mask[5][9], 0);
    EXPECT_EQ(b.mask[6][9], 1);
}

TEST(ZqpLocalMaxima, ThresholdIsStrictAndTheBorderIsCleared) {
    Buffers b(12, 12);
    b.mask.fill(7);
    b.response[5][5] = 0.5f;
    b.response[5][9] = 0.75f;
    b.response[1][6] = 3.0f; // inside the buffer, on the region's two-pixel border
    EXPECT_EQ(zqp_mark_local_maxima(0.5f, b.all(), b.response, b.mask), 1);
    EXPECT_EQ(b.mask[5][5], 0); // equal to the threshold
    EXPECT_EQ(b.mask[5][9], 1);
    EXPECT_EQ(b.mask[1][6], 0);
    for (int k = 0; k < 12; ++k) {
        for (const int edge : {0, 1, 10, 11}) {
            EXPECT_EQ(b.mask[edge][k], 0);
            EXPECT_EQ(b.mask[k][edge], 0);
        }
    }
    // A region four pixels wide has no interior.
    Buffers narrow(4, 12);
    narrow.mask.fill(1);
    narrow.response[6][2] = 5.0f;
    EXPECT_EQ(zqp_mark_local_maxima(0.0f, narrow.all(), narrow.response, narrow.mask), 0);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(narrow.mask[r][c], 0);
}

TEST(ZqpLocalMaxima, RegionsThatCoverNothingOrReachBeyondTheBuffersStayInside) {
    Buffers b(6, 6);
    b.response.fill(1.0f);
    b.mask.fill(9);
    EXPECT_EQ(zqp_mark_local_maxima(0.0f, zqp_region{-2, 8, -2, 8}, b.response, b.mask), 0);
    EXPECT_EQ(b.mask[3][3], 9);
    EXPECT_EQ(zqp_mark_local_maxima(0.0f, zqp_region{40, -3, 40, -3}, b.response, b.mask), 0);
    Buffers none(0, 0);
    EXPECT_EQ(zqp_mark_local_maxima(0.0f, zqp_region{10, 0, 10, 0}, none.response, none.mask), 0);
    b.response[3][3] = std::nanf("");
    Buffers nan(7, 7);
    nan.response[3][3] = std::nanf("");
    EXPECT_EQ(zqp_mark_local_maxima(-1.0f, nan.all(), nan.response, nan.mask), 0);
}

// The marked pixels of a buffer holding the values at distinct places.
Buffers Marked(const std::vector<float>& values) {
    Buffers b(int(values.size()) + 1, 1);
    for (std::size_t k = 0; k < values.size(); ++k) {
        b.response[0][int(k)] = values[k];
        b.mask[0][int(k)] = 1;
    }
    return b;
}

TEST(ZqpThresholdForCount, EdgesOfTheHistogram) {
    const float maximum = 16.0f; // s = 2
    const double s = 2.0;
    const auto edge = [s](int bin) { return std::pow(bin * s / 199, 4); };
    Buffers b = Marked({16.0f, 15.9f, 8.0f, 1.0f, 0.01f, 0.0f});
    struct Row {
        int wanted;
        double expected;
    };
    // Bins of the fourth roots x 199 / 2: 199, 198, 167, 99, 31, 0; bin 0 is never added.
    const Row rows[] = {{0, edge(201)}, {-3, edge(201)}, {1, edge(200)}, {2, edge(199)}, {3, edge(168)},
                        {4, edge(100)}, {5, edge(32)},   {6, edge(2)},   {60, edge(2)}};
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(zqp_threshold_for_count(123.0, maximum, row.wanted, b.all(), b.response, b.mask),
                         row.expected)
            << row.wanted;
    // Fewer than the wanted count lie strictly above the threshold when the loop stopped on the count.
    for (int wanted = 1; wanted <= 5; ++wanted) {
        const double t = zqp_threshold_for_count(0, maximum, wanted, b.all(), b.response, b.mask);
        int above = 0;
        for (int c = 0; c < 6; ++c) above += b.response[0][c] > t ? 1 : 0;
        EXPECT_LT(above, wanted) << wanted;
    }
    // The wanted count 0 gives a threshold above the largest response.
    EXPECT_GT(zqp_threshold_for_count(0, maximum, 0, b.all(), b.response, b.mask), maximum);
}

TEST(ZqpThresholdForCount, NegativeAndNaNResponsesAreNotCounted) {
    // Their fourth root has no bin; before, its index was NaN into the 200 bins.
    const Buffers clean = Marked({16.0f, 8.0f, 1.0f});
    const Buffers odd = Marked({16.0f, -5.0f, 8.0f, std::nanf(""), -1e30f, 1.0f});
    for (int wanted = 0; wanted <= 4; ++wanted)
        EXPECT_EQ(zqp_threshold_for_count(0, 16.0f, wanted, odd.all(), odd.response, odd.mask),
                  zqp_threshold_for_count(0, 16.0f, wanted, clean.all(), clean.response, clean.mask))
            << wanted;
    // A value above the maximum it is given lands in the top bin rather than past the histogram.
    const Buffers above = Marked({64.0f, 1.0f});
    EXPECT_DOUBLE_EQ(zqp_threshold_for_count(0, 16.0f, 1, above.all(), above.response, above.mask),
                     std::pow(200 * 2.0 / 199, 4));
}

// Nine values v(a, b) = f(a, b), a rows below and b columns right of the centre.
template <class F> std::vector<double> Neighbourhood(F f) {
    std::vector<double> values;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) values.push_back(f(a, b));
    return values;
}

TEST(ZqpSubpixelPeak, FitsByTableInBothModes) {
    struct Row {
        const char* name;
        std::vector<double> values;
        bool differences;
        bool accepted;
        double dx, dy; // 9 means "left as they were"
    };
    const auto paraboloid = [](double x0, double y0) {
        return Neighbourhood(
            [=](int a, int b) { return 10 - (b - x0) * (b - x0) - 2 * (a - y0) * (a - y0); });
    };
    const std::vector<double> symmetric = {1, 2, 1, 2, 5, 2, 1, 2, 1};
    const std::vector<double> ridge = {1, 1, 1, 2, 2, 2, 1, 1, 1};
    const std::vector<double> saddle = Neighbourhood([](int a, int b) { return double(b * b - a * a); });
    const std::vector<double> far = paraboloid(3.0, 0.0);
    const std::vector<double> nan = {1, 2, 1, 2, std::nan(""), 2, 1, 2, 1};
    const Row rows[] = {
        {"symmetric", symmetric, true, true, 0, 0},
        {"symmetric", symmetric, false, true, 0, 0},
        {"ridge", ridge, true, false, 0, 0},
        {"ridge", ridge, false, false, 0, 0},
        {"shifted", paraboloid(0.3, -0.2), true, true, 0.3, -0.2},
        {"shifted", paraboloid(0.3, -0.2), false, true, 0.3, -0.2},
        {"saddle", saddle, false, true, 0, 0},
        {"far", far, true, false, 9, 9},
        {"far", far, false, false, 9, 9},
        {"nan", nan, true, false, 9, 9},
        {"nan", nan, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        double dx = 9, dy = 9;
        EXPECT_EQ(zqp_subpixel_peak(row.values.data(), dx, dy, row.differences), row.accepted)
            << row.name << " " << row.differences;
        EXPECT_NEAR(dx, row.dx, 1e-6) << row.name << " " << row.differences;
        EXPECT_NEAR(dy, row.dy, 1e-6) << row.name << " " << row.differences;
    }
}

TEST(ZqpMedian, StoresTheFifthOfTheNineSortedValuesInsideTheRegion) {
    zqp_byte_buffer source(5, 4), destination(5, 4);
    const uint8_t values[4][5] = {{9, 1, 8, 0, 0}, {2, 7, 3, 0, 0}, {6, 4, 5, 200, 0}, {0, 0, 0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) source[r][c] = values[r][c];
    destination.fill(99);
    EXPECT_EQ(zqp_median_3x3({5, 0, 4, 0}, source, destination), (zqp_region{4, 1, 3, 1}));
    EXPECT_EQ(destination[1][1], 5); // 1 to 9
    EXPECT_EQ(destination[1][2], 4); // 0, 0, 1, 3, 4, 5, 7, 8, 200
    EXPECT_EQ(destination[2][2], 3); // 0, 0, 0, 0, 3, 4, 5, 7, 200
    EXPECT_EQ(destination[0][0], 99);
    EXPECT_EQ(destination[3][4], 99);
    EXPECT_TRUE(zqp_median_3x3({2, 0, 2, 0}, source, destination).covers_nothing());
}

TEST(ZqpGradient5Tap, RampsGiveTheirSlopeTimesSix) {
    zqp_byte_buffer source(9, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c) source[r][c] = uint8_t(3 * c + 10 * r);
    zqp_int_buffer gx(9, 8), gy(9, 8);
    gx.fill(-7);
    gy.fill(-7);
    zqp_gradient_5tap({9, 0, 8, 0}, source, gx, gy); // held two pixels inside
    EXPECT_EQ(gx[4][4], 2 * 12 + 6);
    EXPECT_EQ(gy[4][4], 2 * 40 + 20);
    EXPECT_EQ(gx[2][2], 30);
    EXPECT_EQ(gx[5][6], 30);
    EXPECT_EQ(gx[1][4], -7);
    EXPECT_EQ(gx[4][7], -7);
}

TEST(ZqpBoxMoments, SumsFiveAlongColumnAndRow) {
    zqp_int_buffer g1(8, 8), g2(8, 8);
    g1.fill(1);
    g2.fill(2);
    g1[5][3] = 4; // in the column of (3, 3), two rows below
    zqp_float_buffer o11(8, 8), o12(8, 8), o22(8, 8);
    zqp_box_moments_5({8, 0, 8, 0}, g1, g2, o11, o12, o22);
    EXPECT_EQ(o11[3][3], 64.0f); // G = 8
    EXPECT_EQ(o12[3][3], 80.0f); // H = 10
    EXPECT_EQ(o22[3][3], 100.0f);
    EXPECT_EQ(o11[3][4], 25.0f);
    EXPECT_EQ(o11[1][3], 0.0f); // within two of the border: not written
}

TEST(ZqpHarrisResponse, DeterminantLessKTimesTraceSquared) {
    zqp_float_buffer a(4, 4), c(4, 4), b(4, 4), out(4, 4);
    a.fill(2.0f);
    b.fill(3.0f);
    c.fill(1.0f);
    EXPECT_FLOAT_EQ(zqp_harris_response({4, 0, 4, 0}, a, c, b, 0.04f, out), 4.0f);
    EXPECT_FLOAT_EQ(out[3][3], 4.0f);
    c.fill(5.0f);
    EXPECT_EQ(zqp_harris_response({4, 0, 4, 0}, a, c, b, 0.04f, out), 0.0f); // largest from 0
    EXPECT_LT(out[0][0], 0.0f);
}

TEST(ZqpSuppressNonMaxima, KeepsOnePixelOfEachPeak) {
    struct Peak {
        int r, c;
        float v;
    };
    struct Row {
        const char* name;
        std::vector<Peak> peaks;
        int count;
        std::vector<std::pair<int, int>> kept;
    };
    const Row rows[] = {
        {"single", {{4, 4, 5}}, 1, {{4, 4}}},
        {"equal in a row: the earlier stays", {{4, 4, 5}, {4, 5, 5}}, 1, {{4, 4}}},
        {"equal in a column", {{4, 4, 5}, {5, 4, 5}}, 1, {{4, 4}}},
        {"higher diagonal", {{4, 4, 5}, {5, 5, 6}}, 1, {{5, 5}}},
        {"two apart", {{4, 2, 5}, {4, 6, 5}}, 2, {{4, 2}, {4, 6}}},
        {"below the threshold", {{4, 4, 0.4f}}, 0, {}},
    };
    for (const Row& row : rows) {
        Buffers b(9, 9);
        for (const Peak& p : row.peaks) b.response[p.r][p.c] = p.v;
        EXPECT_EQ(zqp_suppress_non_maxima(0.5f, 1, b.all(), b.response, b.mask), row.count) << row.name;
        int marked = 0;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) marked += b.mask[r][c];
        EXPECT_EQ(marked, int(row.kept.size())) << row.name;
        for (const auto& [r, c] : row.kept) EXPECT_EQ(b.mask[r][c], 1) << row.name << " " << r << " " << c;
    }
}

TEST(ZqpSubpixelPeakInImage, GivesAbsolutePositions) {
    zqp_float_buffer buffer(10, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c)
            buffer[r][c] = float(10 - (c - 6.3) * (c - 6.3) - 2 * (r - 4.8) * (r - 4.8));
    for (const bool differences : {true, false}) {
        double x = -1, y = -1;
        ASSERT_TRUE(zqp_subpixel_peak_in_image(buffer, 5, 6, x, y, differences)) << differences;
        EXPECT_NEAR(x, 6.3, 1e-5) << differences;
        EXPECT_NEAR(y, 4.8, 1e-5) << differences;
        x = y = -1;
        EXPECT_FALSE(zqp_subpixel_peak_in_image(buffer, 0, 6, x, y, differences)); // no row above
        EXPECT_FALSE(zqp_subpixel_peak_in_image(buffer, 5, 9, x, y, differences)); // no column right
        EXPECT_EQ(x, -1);
    }
    // A saddle stays at the pixel in the least-squares mode.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c) buffer[r][c] = float((c - 4) * (c - 4) - (r - 3) * (r - 3));
    double x = -1, y = -1;
    EXPECT_TRUE(zqp_subpixel_peak_in_image(buffer, 3, 4, x, y, false));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
}

} // namespace
