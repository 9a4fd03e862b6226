// The kit stand-in: counted table preparation per order, refused orders and flags, the transform of
// a single impulse, and the copy from the last element down.
#include <gtest/gtest.h>

#include <vector>

#include "outside/spl/Nsp.h"

namespace {

TEST(NspFft, PreparationsAreCountedPerOrder) {
    ASSERT_EQ(spl::nspPreparedCount(5), 0);
    float re[32] = {}, im[32] = {};
    EXPECT_EQ(spl::nspcrFft(re, im, 5, spl::NSP_Forw), spl::NSP_StsNotReady);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspPreparedCount(5), 2);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsOk);
    // Still prepared once: the transform runs. An impulse at 1 gives e^(-2 pi i k / 32).
    re[1] = 1.0f;
    EXPECT_EQ(spl::nspcrFft(re, im, 5, spl::NSP_Forw), spl::NSP_StsOk);
    EXPECT_FLOAT_EQ(re[0], 1.0f);
    EXPECT_NEAR(re[8], 0.0f, 1e-6);
    EXPECT_NEAR(im[8], -1.0f, 1e-6) << "forward sign";
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspPreparedCount(5), 0);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsNotReady);
}

TEST(NspFft, RefusesWhatItDoesNotPrepare) {
    float re[2] = {}, im[2] = {};
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, -1, spl::NSP_Init), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, spl::kMaxOrder + 1, spl::NSP_Init), spl::NSP_StsBadArg);
    ASSERT_EQ(spl::nspcrFft(nullptr, nullptr, 1, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspcrFft(nullptr, im, 1, spl::NSP_Forw), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(re, im, 1, 2), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 1, spl::NSP_Free), spl::NSP_StsOk);
}

TEST(NspCopy, RunsFromTheLastElementDown) {
    std::vector<float> v = {1, 2, 3, 4};
    spl::nspsbCopy(v.data(), v.data() + 1, 3);
    EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3}));
    spl::nspsbCopy(v.data(), v.data() + 1, 0);
    spl::nspsbCopy(nullptr, v.data(), 3);
    EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3}));
}

} // namespace
