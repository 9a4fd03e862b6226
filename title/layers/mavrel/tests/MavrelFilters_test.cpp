// Tests of Mavrel's channel blur and convolution: flat fields, edge extension, the sigma floor,
// ImageMagick's Gaussian blur as the outside judge, and the kernel edge cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "base/StreamRest.h"
#include "title/layers/mavrel/ChannelFilters.h"
#include "title/layers/mavrel/Mavrel.h"

namespace {

std::vector<uint8_t> AllBytes(const Channel* c) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < c->height; ++y)
        out.insert(out.end(), c->data + y * c->stride, c->data + y * c->stride + c->width);
    return out;
}

Channel* Noise(int32_t w, int32_t h, unsigned seed) {
    Channel* c = CreateChannel(w, h);
    std::mt19937 random(seed);
    for (int32_t i = 0; i < w * h; ++i) c->data[i] = uint8_t(random());
    return c;
}

// Coefficients for sigma 2 worked out apart from this code, in double precision, from the recursive
// Gaussian's closed form with its eight constants (rows N, D, R, P, Q; index 0 of D is the implied 1).
TEST(MavrelBlur, CoefficientsForSigmaTwo) {
    struct Row {
        const char* name;
        const double* ours;
        int first; // R, P and Q have no entry 0
        double golden[5];
    };
    const mavrel::DericheCoefficients c = title_layers::ComputeDeriche(2.0, 2.5066282746310004535);
    const Row rows[] = {
        {"N", c.n, 0, {0.199471140200716, -0.0706949935302981, 0.0435162130584078, -0.00425222393393265, 0}},
        {"D", c.d, 0, {1, -1.23715217683063, 0.703402439995136, -0.216110378628142, 0.0300167415892091}},
        {"R", c.r, 1, {0, 0.176081161783905, -0.096792273667388, 0.0388555597002314, -0.0059874736699098}},
        {"P", c.p, 1, {0, -0.742053552930718, 0.421906285672717, -0.12962469556255, 0.0180042764025507}},
        {"Q", c.q, 1, {0, -0.495277397616514, 0.281597798946922, -0.0865169119283855, 0.0120168027326409}},
    };
    for (const Row& row : rows)
        for (int i = row.first; i < 5; ++i) EXPECT_NEAR(row.ours[i], row.golden[i], 1e-14) << row.name << i;
}

TEST(MavrelBlur, FlatFieldStaysFlatWithExtendedEdges) {
    Channel* c = CreateChannel(20, 15);
    FillChannel(c, 100);
    EXPECT_EQ(BlurChannel(c, 0, 0, 20, 15, 2.0, 2.0, 1), 1);
    EXPECT_EQ(AllBytes(c), std::vector<uint8_t>(300, 100));
    FillChannel(c, 100);
    EXPECT_EQ(BlurChannel(c, 0, 0, 20, 15, 2.0, 2.0, 0), 1);
    EXPECT_LT(c->data[0], 100);
    EXPECT_LT(c->data[19], 100);
    EXPECT_EQ(c->data[7 * 20 + 10], 100);
    DeleteChannel(c);
}

TEST(MavrelBlur, SigmaFloorAndSkippedDirections) {
    Channel* a = Noise(17, 11, 5);
    Channel* b = Noise(17, 11, 5);
    Channel* untouched = Noise(17, 11, 5);
    BlurChannel(a, 0, 0, 17, 11, 0.2, 0.2, 1);
    BlurChannel(b, 0, 0, 17, 11, 0.5, 0.5, 1);
    EXPECT_EQ(AllBytes(a), AllBytes(b));
    EXPECT_NE(AllBytes(a), AllBytes(untouched));
    // A zero sigma both ways changes nothing; a null channel is no failure.
    BlurChannel(untouched, 0, 0, 17, 11, 0, -1, 1);
    Channel* again = Noise(17, 11, 5);
    EXPECT_EQ(AllBytes(untouched), AllBytes(again));
    // Only down: every column is filtered alone, so a channel of identical rows keeps them identical.
    Channel* rows = CreateChannel(5, 9);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 5; ++x) rows->data[y * 5 + x] = uint8_t(x * 50);
    BlurChannel(rows, 0, 0, 5, 9, 0, 3.0, 1);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(rows->data[y * 5 + x], x * 50) << x << "," << y;
    DeleteChannel(rows);
    DeleteChannel(again);
    DeleteChannel(untouched);
    DeleteChannel(b);
    DeleteChannel(a);
}

TEST(MavrelBlur, ApproximatesImageMagicksGaussianInTheInterior) {
    constexpr int32_t W = 64, H = 48;
    Channel* c = Noise(W, H, 21);
    const std::vector<uint8_t> input = AllBytes(c);
    std::string pattern = (std::filesystem::temp_directory_path() / "mavrel-blur-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path in = folder / "in.gray", out = folder / "out.gray";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    const std::string command = "/usr/bin/convert -size 64x48 -depth 8 gray:" + in.string() +
                                " -gaussian-blur 0x2 gray:" + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream judged(out, std::ios::binary);
    const std::vector<uint8_t> reference(streamrest::ReadRest(judged));
    judged.close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_EQ(status, 0) << command;
    ASSERT_EQ(reference.size(), input.size());
    BlurChannel(c, 0, 0, W, H, 2.0, 2.0, 1);
    int worst = 0;
    for (int32_t y = 8; y < H - 8; ++y)
        for (int32_t x = 8; x < W - 8; ++x)
            worst = std::max(worst, std::abs(int(c->data[y * W + x]) - int(reference[size_t(y * W + x)])));
    // Measured on the first run: 1 (the two filters differ in their tails, not in the interior).
    EXPECT_LE(worst, 1);
    DeleteChannel(c);
}

TEST(MavrelConvolve, OnesKernelAndRefusals) {
    Channel* c = CreateChannel(4, 4);
    FillChannel(c, 90);
    Channel* ones = CreateChannel(3, 3);
    FillChannel(ones, 1);
    EXPECT_EQ(ConvolveChannel(c, ones), 1);
    EXPECT_EQ(c->data[5], 90); // interior
    EXPECT_EQ(c->data[1], 60); // edge
    EXPECT_EQ(c->data[0], 40); // corner
    EXPECT_EQ(c->data[15], 40);
    const std::vector<uint8_t> before = AllBytes(c);
    Channel* zero = CreateChannel(3, 3);
    EXPECT_EQ(ConvolveChannel(c, zero), 0);
    EXPECT_EQ(ConvolveChannel(c, nullptr), 0);
    EXPECT_EQ(ConvolveChannel(nullptr, ones), 0);
    ChannelAccess empty;
    BeginChannelAccess(&empty, ones, 0, 0, 3, 0);
    EXPECT_EQ(ConvolveChannel(c, reinterpret_cast<Channel*>(&empty)), 0);
    EXPECT_EQ(AllBytes(c), before);
    DeleteChannel(zero);
    DeleteChannel(ones);
    DeleteChannel(c);
}

// A kernel of 16,843,010 bytes of 255 sums to 2^32 + 254: a 32-bit total would wrap to 254 and turn
// the one pixel 200 × 255 / 254 into 200 instead of 0. A 1 × 1 channel keeps the sums themselves cheap.
TEST(MavrelConvolve, KernelTotalsPastThirtyTwoBits) {
    Channel* c = CreateChannel(1, 1);
    c->data[0] = 200;
    Channel* kernel = CreateChannel(16843010, 1);
    ASSERT_NE(kernel, nullptr);
    FillChannel(kernel, 255);
    EXPECT_EQ(ConvolveChannel(c, kernel), 1);
    EXPECT_EQ(c->data[0], 0);
    DeleteChannel(kernel);
    DeleteChannel(c);
}

} // namespace
