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

} // namespace
