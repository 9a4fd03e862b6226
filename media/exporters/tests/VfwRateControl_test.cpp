// Data-rate control against a scripted compressor whose sizes follow the quality it is asked for.
#include "media/exporters/VfwRateControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace exporters {
namespace {

// A compressor that answers sizeAt(quality) bytes and records every call.
struct Scripted {
    explicit Scripted(std::function<uint32_t(int32_t)> sizes) : sizeAt(std::move(sizes)) {}
    std::function<uint32_t(int32_t)> sizeAt;
    std::vector<int32_t> qualities;
    std::vector<uint32_t> limits;
    std::vector<bool> keys;
    int32_t error = 0;
    CompressAt Compressor() {
        return [this](int32_t quality, bool key, uint32_t limit) {
            qualities.push_back(quality);
            limits.push_back(limit);
            keys.push_back(key);
            return CompressedFrame{error, sizeAt(quality), key};
        };
    }
};

TEST(VfwRateControl, WithoutDataRateTheLimitIsOpenAndNoSearchRuns) {
    Scripted compressor{[](int32_t q) { return uint32_t(q); }};
    VfwRateControl control(0, 1, 7500, true, false);
    const VfwRateControl::Outcome outcome = control.Compress(false, compressor.Compressor());
    EXPECT_EQ(compressor.qualities, std::vector<int32_t>{7500});
    EXPECT_EQ(compressor.limits, std::vector<uint32_t>{0xFFFFFF});
    EXPECT_EQ(outcome.quality, 7500);
}

TEST(VfwRateControl, QualitySearchStops) {
    struct Row {
        const char* name;
        uint32_t target;
        int32_t quality;
        std::function<uint32_t(int32_t)> sizeAt;
        std::vector<int32_t> tried;
    };
    const auto linear = [](int32_t q) { return uint32_t(q); };
    const Row rows[] = {
        // Fits at once: the first try is kept.
        {"first try fits", 8000, 7000, linear, {7000}},
        // Too big, one retry at the last quality (10,000 at the start), then bisection until the spare bytes
        // are within 512 of a budget of 4,104 or more.
        {"spare within 512", 8000, 9000, linear, {9000, 10000, 5000, 7500}},
        // Below 4,104 bytes of budget the spare bytes must be within an eighth of it.
        {"spare within an eighth", 4000, 9000, linear, {9000, 10000, 5000, 2500, 3750}},
        // Sizes that jump: the search ends when the upper bound is less than 11 above the fitting quality.
        {"bounds within 11",
         8000,
         9000,
         [](int32_t q) { return q <= 5005 ? 1U : 100000U; },
         {9000, 10000, 5000, 7500, 6250, 5625, 5312, 5156, 5078, 5039, 5019, 5009, 5004}},
        // Never fits: ends when the bounds meet, keeping the last try.
        {"bounds meet",
         8000,
         9000,
         [](int32_t) { return 100000U; },
         {9000, 10000, 5000, 2500, 1250, 625, 312, 156, 78, 39, 19, 9, 4, 2, 1, 0}},
    };
    for (const Row& row : rows) {
        Scripted compressor{row.sizeAt};
        VfwRateControl control(row.target, 1, row.quality, true, false);
        const VfwRateControl::Outcome outcome = control.Compress(false, compressor.Compressor());
        EXPECT_EQ(compressor.qualities, row.tried) << row.name;
        EXPECT_EQ(outcome.quality, row.tried.back()) << row.name;
        EXPECT_EQ(control.LastQuality(), row.tried.back()) << row.name;
        for (uint32_t limit : compressor.limits) EXPECT_EQ(limit, row.target) << row.name;
    }
}

TEST(VfwRateControl, RetryAtTheLastQualityHappensOnceAndOnlyWhenItDiffers) {
    Scripted compressor{[](int32_t q) { return uint32_t(q) / 5; }}; // 10,000 -> 2,000 bytes
    VfwRateControl control(1000, 1, 7500, true, false);
    control.Compress(false, compressor.Compressor());
    EXPECT_EQ(compressor.qualities, (std::vector<int32_t>{7500, 10000, 5000}));
    // The next frame retries at 5,000, which fits at once.
    compressor.qualities.clear();
    control.Compress(false, compressor.Compressor());
    EXPECT_EQ(compressor.qualities, (std::vector<int32_t>{7500, 5000}));
}

TEST(VfwRateControl, NoSearchWithoutQualityControlOrWhenTheCompressorKeepsTheRate) {
    for (const bool qualityControl : {false, true}) {
        Scripted compressor{[](int32_t) { return 100000U; }};
        VfwRateControl control(1000, 1, 7500, qualityControl, qualityControl);
        control.Compress(false, compressor.Compressor());
        EXPECT_EQ(compressor.qualities, std::vector<int32_t>{7500});
    }
}

TEST(VfwRateControl, CarryOfDeltaFramesStaysWithinTwoTargets) {
    // Every frame after the first is a delta frame of 200 bytes; target 1,000 a frame.
    Scripted compressor{[](int32_t) { return 200U; }};
    VfwRateControl control(1000, 1, 5000, false, false);
    CompressAt deltas = [&](int32_t quality, bool key, uint32_t limit) {
        CompressedFrame frame = compressor.Compressor()(quality, key, limit);
        frame.key = key;
        return frame;
    };
    const uint32_t budgets[] = {1000, 1000, 1800, 2600, 3000, 3000};
    const uint32_t carries[] = {0, 800, 1600, 2000, 2000, 2000};
    for (size_t n = 0; n < 6; ++n) {
        const VfwRateControl::Outcome outcome = control.Compress(false, deltas);
        EXPECT_EQ(outcome.budget, budgets[n]) << n;
        EXPECT_EQ(control.Carry(), carries[n]) << n;
    }
    // A frame over its budget leaves no negative carry.
    Scripted big{[](int32_t) { return 9000U; }};
    control.Compress(false, [&](int32_t q, bool key, uint32_t limit) {
        CompressedFrame frame = big.Compressor()(q, key, limit);
        frame.key = false;
        return frame;
    });
    EXPECT_EQ(control.Carry(), 0U);
}

TEST(VfwRateControl, KeyFramesForcedEveryIntervalWithTheirOwnBudget) {
    Scripted compressor{[](int32_t) { return 100U; }};
    VfwRateControl control(900, 3, 5000, false, false);
    // Key frames take two targets; a delta frame its target and the carry less target / interval - 1.
    std::vector<uint32_t> budgets;
    for (int n = 0; n < 7; ++n) budgets.push_back(control.Compress(n == 5, compressor.Compressor()).budget);
    EXPECT_EQ(compressor.keys, (std::vector<bool>{true, false, false, true, false, true, false}));
    EXPECT_EQ(budgets[0], 1800U);
    EXPECT_EQ(budgets[1], 900U - 299);               // no carry after a key frame
    EXPECT_EQ(budgets[2], 900U + (601 - 100) - 299); // the carry of frame 1
    EXPECT_EQ(budgets[3], 1800U);
    EXPECT_EQ(budgets[5], 1800U); // asked for
}

TEST(VfwRateControl, CompressorErrorEndsTheFrame) {
    Scripted compressor{[](int32_t) { return 100000U; }};
    compressor.error = -2;
    VfwRateControl control(1000, 1, 7500, true, false);
    const VfwRateControl::Outcome outcome = control.Compress(false, compressor.Compressor());
    EXPECT_EQ(outcome.frame.error, -2);
    EXPECT_EQ(compressor.qualities.size(), 1U);
    EXPECT_EQ(control.FrameCount(), 0);
}

} // namespace
} // namespace exporters
