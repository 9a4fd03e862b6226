// The rich-text renderer's reduction of its double-size picture, on a work picture made here, and
// the description record's layout.
#include "video/panzoom/global/text/TextReduce.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using morvith::ReduceWorkPicture;

// A 4 x 2 work picture (a 2 x 1 result) on the background 0x00332211 (red 0x11, green 0x22, blue
// 0x33): the first block has one to four pixels of other colours as the case says.
constexpr uint32_t kBackground = 0x00332211;
std::vector<uint8_t> Work(int differing) {
    std::vector<uint8_t> work;
    for (int i = 0; i < 8; ++i) work.insert(work.end(), {0x33, 0x22, 0x11, 0x77}); // alpha is not compared
    // Block 0 is pixels 0, 1 (upper row) and 4, 5 (lower row); the other colours in that order.
    const int order[4] = {0, 1, 4, 5};
    for (int k = 0; k < differing; ++k) {
        uint8_t* pixel = &work[4 * order[k]];
        pixel[0] = static_cast<uint8_t>(10 * (k + 1));
        pixel[1] = static_cast<uint8_t>(20 * (k + 1));
        pixel[2] = static_cast<uint8_t>(30 * (k + 1));
    }
    return work;
}

TEST(TextReduceTest, CoverageGivesTheLastDifferingPixelAndItsShareAsAlpha) {
    const uint8_t alphas[5] = {0, 64, 128, 191, 255};
    for (int differing = 0; differing <= 4; ++differing) {
        std::vector<uint8_t> result(8, 0xAB);
        ReduceWorkPicture(Work(differing).data(), result.data(), 2, 1, kBackground, 1);
        const uint8_t expected[3] = {static_cast<uint8_t>(differing == 0 ? 0x33 : 10 * differing),
                                     static_cast<uint8_t>(differing == 0 ? 0x22 : 20 * differing),
                                     static_cast<uint8_t>(differing == 0 ? 0x11 : 30 * differing)};
        EXPECT_EQ(result[0], expected[0]) << differing;
        EXPECT_EQ(result[1], expected[1]) << differing;
        EXPECT_EQ(result[2], expected[2]) << differing;
        EXPECT_EQ(result[3], alphas[differing]) << differing;
        // The second block is all background: its colour, alpha 0.
        EXPECT_EQ(std::vector<uint8_t>(result.begin() + 4, result.end()),
                  (std::vector<uint8_t>{0x33, 0x22, 0x11, 0}));
    }
}

TEST(TextReduceTest, AveragingRoundsEachChannelAndClearsAlpha) {
    std::vector<uint8_t> result(8, 0xAB);
    ReduceWorkPicture(Work(3).data(), result.data(), 2, 1, kBackground, 0);
    // Blue: 10 + 20 + 30 + 0x33 = 111, (111 + 2) / 4 = 28; green 20 + 40 + 60 + 0x22 = 154 -> 39;
    // red 30 + 60 + 90 + 0x11 = 197 -> 49.
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.begin() + 4),
              (std::vector<uint8_t>{28, 39, 49, 0}));
    EXPECT_EQ(std::vector<uint8_t>(result.begin() + 4, result.end()),
              (std::vector<uint8_t>{0x33, 0x22, 0x11, 0}));
}

TEST(TextReduceTest, AZeroLayoutWidthHasNoScale) {
    int32_t scale = -1;
    EXPECT_FALSE(morvith::RenderScale(100, 0, &scale));
    EXPECT_EQ(scale, -1);
    EXPECT_TRUE(morvith::RenderScale(100, 300, &scale));
    EXPECT_EQ(scale, 666);
    EXPECT_TRUE(morvith::RenderScale(360, 720, &scale));
    EXPECT_EQ(scale, 1000);
    // 2 x 1073742 / 1 x 1000 is past 32 bits; one less fits.
    EXPECT_FALSE(morvith::RenderScale(1073742, 1, &scale));
    EXPECT_EQ(scale, 1000);
    EXPECT_TRUE(morvith::RenderScale(1073741, 1, &scale));
    EXPECT_EQ(scale, 2147482000);
}

} // namespace
