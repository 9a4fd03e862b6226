// The gain ramp by its own figures: step counts from the distance in dB, the factor of one step, the
// calls that move the gain, block steps, jumps, and the floor under targets and jumps.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/framework/GainRamp.h"

namespace {

using audio::CGainRamp;

TEST(GainRamp, StartsAtUnityWithNoRamp) {
    const CGainRamp ramp(0.01f);
    EXPECT_EQ(ramp.steps, 0);
    EXPECT_EQ(ramp.counter, 0);
    EXPECT_EQ(ramp.stepDb, 0.01f);
    EXPECT_EQ(ramp.gain, 1.0f);
    EXPECT_EQ(ramp.startGain, 1.0f);
    EXPECT_EQ(ramp.targetGain, 1.0f);
    EXPECT_EQ(ramp.base, 10.0);
    EXPECT_EQ(ramp.floorGain, 0.000001);
}

// From 1.0 toward 0.5 (-6.0206 dB) and back up: 602 steps of 0.01 dB; the gain moves on calls 1 to
// 601 only and then holds, about one step short of the target.
TEST(GainRamp, StepsByTheDistanceInDecibels) {
    struct Case {
        float from, to;
        int32_t steps;
        double stepDb;
    } cases[] = {{1.0f, 0.5f, 602, -0.01},
                 {0.5f, 1.0f, 602, 0.01},
                 {1.0f, 0.0f, 12000, -0.01},
                 {1.0f, -3.0f, 12000, -0.01},
                 {0.25f, 0.25f, 0, -0.01}};
    for (const Case& c : cases) {
        CGainRamp ramp(0.01f);
        ramp.reset(c.from);
        ramp.setTarget(c.to);
        EXPECT_EQ(ramp.steps, c.steps) << c.from << " to " << c.to;
        EXPECT_EQ(ramp.startGain, c.from);
        EXPECT_EQ(ramp.targetGain, c.to > 0.000001f ? c.to : 0.000001f);
        EXPECT_EQ(ramp.factor, static_cast<float>(std::pow(10.0, c.stepDb * 0.05)));
        float expected = c.from;
        for (int32_t call = 1; call <= c.steps + 2; ++call) {
            if (call < c.steps) expected *= ramp.factor;
            ASSERT_EQ(ramp.next(), expected) << call;
        }
        if (c.steps > 0) {
            EXPECT_NEAR(20.0 * std::log10(ramp.gain / ramp.targetGain), -c.stepDb, 0.011);
        }
    }
}

TEST(GainRamp, AdvanceMovesByAWholeBlockOrNotAtAll) {
    CGainRamp ramp(0.01f);
    ramp.setTarget(0.5f);
    ramp.advance(100);
    const float before = ramp.gain;
    EXPECT_EQ(ramp.advance(64), before * std::pow(ramp.factor, 64.0f));
    const float held = ramp.advance(602 - 164); // the counter reaches the step count: no move
    EXPECT_EQ(held, before * std::pow(ramp.factor, 64.0f));
    EXPECT_EQ(ramp.next(), held);
}

TEST(GainRamp, ResetJumpsAndStaysAboveTheFloor) {
    CGainRamp ramp(0.01f);
    ramp.setTarget(0.5f);
    ramp.next();
    ramp.reset(0.25f);
    EXPECT_EQ(ramp.next(), 0.25f);
    EXPECT_EQ(ramp.advance(1000), 0.25f);
    // A jump to 0 holds the floor, so the next ramp is a finite one: 120 dB up in 12000 steps.
    ramp.reset(0.0f);
    EXPECT_EQ(ramp.gain, 0.000001f);
    ramp.setTarget(1.0f);
    EXPECT_EQ(ramp.steps, 12000);
    EXPECT_EQ(ramp.factor, static_cast<float>(std::pow(10.0, 0.0005)));
}

TEST(GainRamp, StepSizeBaseAndFloorSetters) {
    CGainRamp ramp(0.01f);
    for (const float bad : {0.0f, -1.0f}) {
        ramp.setStepDb(bad);
        EXPECT_EQ(ramp.stepDb, 1.1920929e-7f) << bad;
    }
    ramp.setStepDb(0.5f);
    ramp.setTarget(0.5f);
    EXPECT_EQ(ramp.steps, 12);
    ramp.setBase(2.0);
    ramp.setFloor(0.1);
    EXPECT_EQ(ramp.base, 2.0);
    ramp.setTarget(0.0f);
    EXPECT_EQ(ramp.targetGain, 0.1f);
}

} // namespace
