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
    const std::vector<uint8_t> reference((std::istreambuf_iterator<char>(judged)),
                                         std::istreambuf_iterator<char>());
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
    EXPECT_LE(worst, 3);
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

} // namespace
