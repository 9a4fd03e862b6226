// The dynamics processor's stages against their rules: decision samples, the gate's hold and states,
// the compressor's threshold, full-scale change and automatic release, the limiter's ceiling, window
// and ramp, the soft clipper's curve, suspend and the meters, and recovery from broken samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "audio/dynamics/DynamicsDsp.h"
#include "audio/dynamics/DynamicsStages.h"
#include "audio/framework/tests/EffectHarness.h"

namespace {

using namespace audio;

constexpr int kRate = 44100;

using Channels = audio::testing::ChannelRows;

// One frame of a constant magnitude through a stage, in place.
template <class Stage> void Feed(Stage& stage, float value, int frames) {
    Channels one(1, 1);
    for (int i = 0; i < frames; ++i) {
        one.data[0][0] = value;
        stage.process(one.table(), one.table(), 1);
    }
}

// A DSP with every stage off but those listed on.
std::unique_ptr<CDynamicsDsp> MakeDsp(int channels, std::initializer_list<int32_t> on, int rate = kRate) {
    auto dsp = std::make_unique<CDynamicsDsp>(channels, rate, channels, 512);
    for (const int32_t index : {0, 5, 12, 15, 18}) dsp->setParameter(index, 0.0f);
    for (const int32_t index : on) dsp->setParameter(index, 1.0f);
    return dsp;
}

TEST(DynamicsDsp, EveryStageOffGivesTheInputExactly) {
    auto dsp = MakeDsp(2, {});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-2.0f, 2.0f);
    Channels in(2, 512), out(2, 512);
    for (auto& row : in.data)
        for (float& s : row) s = sample(random);
    dsp->process(in.table(), out.table(), 512, false);
    EXPECT_EQ(out.data, in.data);
}

TEST(DynamicsDsp, StagesStartOnAsBuilt) {
    CDynamicsDsp dsp(2, kRate, 0, 256);
    EXPECT_EQ(dsp.gateOn(), 1);
    EXPECT_EQ(dsp.compressorOn(), 1);
    EXPECT_EQ(dsp.expanderOn(), 0);
    EXPECT_EQ(dsp.limiterOn(), 0);
    EXPECT_EQ(dsp.clipperOn(), 0);
    EXPECT_EQ(dsp.getLatency(), 0);
    EXPECT_EQ(dsp.gate().threshold, -60.0f);
    EXPECT_EQ(dsp.gate().state, 2.0f);
    EXPECT_EQ(dsp.compressor().threshold, -20.0f);
    EXPECT_EQ(dsp.compressor().ratio, 2.0f);
    EXPECT_FLOAT_EQ(dsp.compressor().fullScaleGainDb, -10.0f);
    EXPECT_EQ(dsp.compressor().holdLength, 132);
    EXPECT_EQ(dsp.compressor().delayLine.numCols, 88);
    EXPECT_TRUE(dsp.compressor().autoRelease);
    EXPECT_EQ(dsp.expander().holdLength, 132);
    EXPECT_EQ(dsp.limiter().window, 88);
    EXPECT_DOUBLE_EQ(dsp.limiter().rampFactor, 1.0 / 86);
    EXPECT_FLOAT_EQ(dsp.compressor().envCoef, static_cast<float>(std::exp(-1000.0L / (kRate * 0.8L))));
    EXPECT_FLOAT_EQ(dsp.compressor().attackCoef, std::exp(-1000.0f / (kRate * 10.0f)));
}

// The first decision falls on the 11th sample for the gate and the 31st for the compressor and expander.
TEST(DynamicsStages, TheFirstDecisionFallsOnItsSample) {
    struct Row {
        const char* stage;
        int decisionSample; // 1-based
    };
    for (const Row row : {Row{"gate", 11}, Row{"compressor", 31}, Row{"expander", 31}}) {
        CAutoGate gate(1, kRate);
        CCompressor compressor(1, kRate);
        CExpander expander(1, kRate);
        const std::string name = row.stage;
        // A level that moves each stage's target: under the gate's and expander's threshold, over the
        // compressor's.
        const float level = name == "compressor" ? 0.5f : 0.0001f;
        for (int sample = 1; sample <= row.decisionSample; ++sample) {
            float target = 1.0f;
            if (name == "gate") Feed(gate, level, 1), target = gate.target;
            if (name == "compressor") Feed(compressor, level, 1), target = compressor.target;
            if (name == "expander") Feed(expander, level, 1), target = expander.target;
            EXPECT_EQ(target != 1.0f, sample == row.decisionSample) << name << " sample " << sample;
        }
    }
}

TEST(DynamicsStages, TheGateHoldsThenClosesThroughItsStates) {
    CDynamicsDsp dsp(1, kRate, 1, 512);
    dsp.setParameter(5, 0.0f);
    dsp.setParameter(4, 5.0f); // 220 samples of hold
    EXPECT_EQ(dsp.gate().holdLength, 220);
    Channels in(1, kRate, 0.0001f), out(1, kRate); // -80 dB, under the -60 dB threshold
    std::vector<float> states;
    for (int i = 0; i < kRate; ++i) {
        auto inRow = in.at(static_cast<size_t>(i)), outRow = out.at(static_cast<size_t>(i));
        dsp.processSubBlock(inRow.data(), outRow.data(), 1);
        states.push_back(dsp.gateMeter());
    }
    // Open until the hold ends: the decision on sample 11 starts 220 held samples.
    int firstMoving = -1, firstClosed = -1;
    for (int i = 0; i < kRate; ++i) {
        if (firstMoving < 0 && states[static_cast<size_t>(i)] != 2.0f) firstMoving = i;
        if (firstClosed < 0 && states[static_cast<size_t>(i)] == 0.0f) firstClosed = i;
    }
    EXPECT_EQ(firstMoving, 10 + 220);
    EXPECT_EQ(states[static_cast<size_t>(firstMoving)], 1.0f);
    EXPECT_EQ(out.data[0][229], 0.0001f) << "the gain stays at 1 while held";
    // Closed once the gain is within 0.1 of the floor: ln(10) release time constants of 10 ms.
    EXPECT_NEAR(firstClosed - firstMoving, std::log(10.0) * kRate * 0.010, 3);
    for (int i = firstMoving; i < firstClosed; ++i) ASSERT_EQ(states[static_cast<size_t>(i)], 1.0f) << i;
    for (int i = firstClosed; i < kRate; ++i) ASSERT_EQ(states[static_cast<size_t>(i)], 0.0f) << i;
    // Towards -90 dB after the release.
    EXPECT_NEAR(20 * std::log10(out.data[0][kRate - 1] / 0.0001f), -90.0, 0.1);
}

// The compressor's static gain for constant magnitudes: the curve below 0 dBFS, the full-scale
// change above it, nothing with a threshold of 0 dB.
TEST(DynamicsStages, CompressorSettlesOnTheCurveAndTheFullScaleChange) {
    struct Row {
        float threshold, ratio, magnitude, expectedGainDb;
    };
    const Row rows[] = {
        {-20, 4, 0.316228f, -7.5f}, // -10 dBFS: -20 + 10 / 4 = -17.5
        {-20, 2, 0.316228f, -5.0f}, // ratio 2
        {-30, 3, 0.1f, -6.6667f},   // -20 dBFS: (-20 + 30) x (1/3 - 1)
        {-20, 4, 0.05f, 0.0f},      // -26 dBFS: under the threshold
        {-20, 4, 2.0f, -15.0f},     // +6 dBFS: (1 - 1/4) x -20, not -19.5 from the curve
        {-20, 4, 1.5f, -15.0f},     // +3.5 dBFS
        {0, 4, 0.9f, 0.0f},         // threshold 0 dB: never above it below full scale
        {0, 4, 3.0f, 0.0f},         // ... and a full-scale change of 0 above it
    };
    for (const Row& r : rows) {
        CCompressor compressor(1, kRate);
        compressor.setThreshold(r.threshold);
        compressor.setRatio(r.ratio);
        Feed(compressor, r.magnitude, kRate);
        EXPECT_NEAR(20 * std::log10(compressor.gain), r.expectedGainDb, 0.01)
            << r.threshold << " dB, ratio " << r.ratio << ", magnitude " << r.magnitude;
        if (r.expectedGainDb == 0.0f) {
            EXPECT_EQ(compressor.gain, 1.0f);
        }
    }
}

TEST(DynamicsStages, AutomaticReleaseFollowsTheDecisionsAboveTheThreshold) {
    struct Row {
        int32_t decisions;
        double releaseMs;
    };
    // 10 ms per decision, clamped to 50 ms .. 10 s.
    for (const Row row : {Row{100, 1000}, Row{2, 50}, Row{5, 50}, Row{37, 370}, Row{4000, 10000}}) {
        CCompressor compressor(1, kRate);
        compressor.overCount = row.decisions;
        // The gain at its target: the release begins on the next sample.
        Feed(compressor, 0.001f, 1);
        EXPECT_FLOAT_EQ(compressor.releaseCoef, OnePoleCoefficient(kRate, row.releaseMs)) << row.decisions;
        EXPECT_EQ(compressor.overCount, 0);
    }
    // Counted while the gain still falls towards its target: 40 decisions above the threshold with
    // the attack holding the gain above every target, then quiet.
    CCompressor compressor(1, kRate);
    compressor.attackCoef = 0.9999f;
    Feed(compressor, 0.5f, 40 * 30 + 1); // decisions on samples 31, 61, ... 1201
    ASSERT_GT(compressor.gain, compressor.target);
    EXPECT_EQ(compressor.overCount, 40);
    compressor.attackCoef = 0.0f;
    Feed(compressor, 0.001f, 2); // the gain reaches the target, then the release begins
    EXPECT_FLOAT_EQ(compressor.releaseCoef, OnePoleCoefficient(kRate, 400.0));
    // Off: the last automatic coefficient stays.
    const float last = compressor.releaseCoef;
    compressor.autoRelease = false;
    compressor.overCount = 100;
    Feed(compressor, 0.001f, 200);
    EXPECT_EQ(compressor.releaseCoef, last);
}

TEST(DynamicsStages, TheLimiterNeverPassesItsCeilingAndRampsOverItsWindow) {
    CDynamicsDsp dsp(2, kRate, 2, 512);
    dsp.setParameter(16, -6.0f);
    EXPECT_FLOAT_EQ(dsp.limiter().threshold, -6.025f);
    const float ceiling = std::pow(10.0f, -6.025f / 20.0f);
    EXPECT_FLOAT_EQ(dsp.limiter().ceiling, ceiling);
    CPeakLimiter& limiter = dsp.limiter();
    // Sudden peaks up to +12 dBFS on either channel, first samples included.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-4.0f, 4.0f);
    Channels in(2, 4096), out(2, 4096);
    for (auto& row : in.data)
        for (size_t i = 0; i < row.size(); ++i) row[i] = (i / 300) % 2 == 0 ? 0.01f : sample(random);
    in.data[1][0] = 4.0f;
    limiter.process(in.table(), out.table(), 4096);
    for (const auto& row : out.data)
        for (const float y : row) ASSERT_LE(std::fabs(y), ceiling);
    EXPECT_EQ(dsp.limiterMeter(), 1.0f);
    EXPECT_EQ(dsp.limiterMeter(), 0.0f) << "read and cleared";

    // A step to 1.0 (0 dBFS) from quiet: the gain falls on a straight ramp of 86 samples to 0.5.
    CPeakLimiter fresh(1, kRate);
    fresh.setThreshold(-6.0206f);
    Feed(fresh, 1.0f, 85);
    EXPECT_GT(fresh.gain, fresh.target + 1e-6);
    EXPECT_NEAR(fresh.gain, 1.0 - 85.0 * (1.0 - fresh.target) / 86.0, 1e-9);
    Feed(fresh, 1.0f, 1);
    EXPECT_NEAR(fresh.gain, fresh.target, 1e-9);
    EXPECT_NEAR(fresh.target, 0.5, 1e-4);
}

TEST(DynamicsStages, TheLimiterWindowKeepsALengthAtAnyRate) {
    struct Row {
        float rate;
        int32_t window;
    };
    // 2 ms, at least 3 samples so that the ramp of window - 2 samples never divides by zero.
    for (const Row row : {Row{44100, 88}, Row{48000, 96}, Row{96000, 192}, Row{1500, 3}, Row{1000, 3},
                          Row{800, 3}, Row{8000, 16}}) {
        CPeakLimiter limiter(1, row.rate);
        EXPECT_EQ(limiter.window, row.window) << row.rate;
        EXPECT_DOUBLE_EQ(limiter.rampFactor, 1.0 / (row.window - 2)) << row.rate;
        Feed(limiter, 2.0f, 10);
        EXPECT_TRUE(std::isfinite(limiter.gain)) << row.rate;
        EXPECT_GE(limiter.gain, 0.0) << row.rate;
    }
}

// The host sets the rate: every stage on at rates far below and above the usual ones gives finite,
// bounded output.
TEST(DynamicsDsp, EveryStageRunsAtAnyRate) {
    for (const int rate : {1, 100, 1000, 1499, 8000, 768000}) {
        auto dsp = MakeDsp(2, {0, 5, 12, 15, 18}, rate);
        dsp->setParameter(4, 20.0f);
        Channels in(2, 2048), out(2, 2048);
        for (size_t i = 0; i < 2048; ++i) in.data[0][i] = in.data[1][i] = (i / 256) % 2 == 0 ? 1.5f : -0.01f;
        for (size_t at = 0; at < 2048; at += 512) {
            auto i = in.at(at), o = out.at(at);
            dsp->process(i.data(), o.data(), 512, false);
        }
        for (const auto& row : out.data)
            for (const float y : row) ASSERT_TRUE(std::isfinite(y) && std::fabs(y) <= 1.0f) << rate;
    }
}

TEST(DynamicsStages, TheSoftClipperIsOddBoundedAndShaped) {
    const CSoftClipper clipper(1);
    EXPECT_EQ(clipper.clip(0.0f), 0.0f);
    struct Row {
        float x, y;
    };
    const Row rows[] = {
        {0.1f, 0.1f * 0.851417f},
        {0.5f, 0.5f * 0.851417f},
        {0.598f, 0.598f * 0.851417f},
        {1.49619f, 0.998726f},
        {2.0f, 0.998726f},
        {100.0f, 0.998726f},
        {0.9f, 1.2738854f * (0.9f / 1.49619f - std::pow(0.9f / 1.49619f - 0.4f, 3.0f))},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(clipper.clip(r.x), r.y, 2e-6f) << r.x;
        EXPECT_EQ(clipper.clip(-r.x), -clipper.clip(r.x)) << r.x;
    }
    for (float x = -8.0f; x <= 8.0f; x += 0.001f) {
        const float y = clipper.clip(x);
        ASSERT_LE(std::fabs(y), 1.0f) << x;
        ASSERT_EQ(clipper.clip(-x), -y) << x;
    }
}

TEST(DynamicsDsp, SuspendResetsOnlyTheCompressorAndMetersTakeTheirValues) {
    CDynamicsDsp dsp(1, kRate, 1, 512);
    for (const int32_t index : {12, 15}) dsp.setParameter(index, 1.0f);
    dsp.setParameter(16, -3.0f);
    Channels loud(1, 4096, 0.9f), out(1, 4096);
    for (int i = 0; i < 4096; i += 512) {
        auto inRow = loud.at(static_cast<size_t>(i)), outRow = out.at(static_cast<size_t>(i));
        dsp.process(inRow.data(), outRow.data(), 512, false);
    }
    const float lowest = dsp.compressor().gain;
    ASSERT_LT(lowest, 0.9f);
    // The lowest gain since the last reading, then 0 dB again before the next block.
    EXPECT_NEAR(dsp.compressorMeter(), 20 * std::log10(lowest), 1e-4);
    EXPECT_NEAR(dsp.compressorMeter(), 20 * std::log10(dsp.compressor().gain), 1e-4);
    const float gateGain = dsp.gate().gain, expanderGain = dsp.expander().gain;
    const double limiterGain = dsp.limiter().gain;
    ASSERT_NE(limiterGain, 1.0);
    dsp.onSleep();
    EXPECT_EQ(dsp.compressor().gain, 1.0f);
    EXPECT_EQ(dsp.compressor().target, 1.0f);
    EXPECT_EQ(dsp.compressor().meterGain, 1.0f);
    EXPECT_EQ(dsp.compressor().envelope, kLevelFloor);
    EXPECT_EQ(dsp.compressor().runningMax, kLevelFloor);
    EXPECT_EQ(dsp.compressor().overCount, 0);
    EXPECT_EQ(dsp.compressorMeter(), 0.0f);
    EXPECT_EQ(dsp.gate().gain, gateGain);
    EXPECT_EQ(dsp.expander().gain, expanderGain);
    EXPECT_EQ(dsp.limiter().gain, limiterGain);
}

TEST(DynamicsDsp, TheExpanderFollowsItsCurveBelowTheThreshold) {
    struct Row {
        float threshold, ratio, magnitude, expectedDb;
    };
    // threshold + (L - threshold) x ratio: the change is (L - threshold) x (ratio - 1).
    for (const Row r : {Row{-30, 2, 0.01f, -10}, Row{-30, 3, 0.01f, -20}, Row{-30, 2, 0.1f, 0},
                        Row{-40, 1.5f, 0.001f, -10}}) {
        CExpander expander(1, kRate);
        expander.setThreshold(r.threshold);
        expander.setRatio(r.ratio);
        Feed(expander, r.magnitude, kRate);
        EXPECT_NEAR(expander.lastGainDb, r.expectedDb, 0.01) << r.threshold << " " << r.magnitude;
        EXPECT_NEAR(20 * std::log10(expander.gain), r.expectedDb, 0.02) << r.threshold << " " << r.magnitude;
    }
}

TEST(DynamicsDsp, TheCompressorRatioStaysAtLeastOne) {
    CDynamicsDsp dsp(1, kRate, 1, 64);
    for (const float ratio : {0.0f, -3.0f, 0.5f, NAN}) {
        dsp.setParameter(7, ratio);
        EXPECT_EQ(dsp.compressor().ratio, 1.0f) << ratio;
        EXPECT_EQ(dsp.compressor().fullScaleGainDb, 0.0f) << ratio;
        Feed(dsp.compressor(), 0.9f, 200);
        EXPECT_EQ(dsp.compressor().gain, 1.0f) << ratio;
    }
}

// One broken sample, then a sine: the output is finite within 0.1 s and the level memories recover.
TEST(DynamicsDsp, ABrokenSampleDoesNotPoisonTheStages) {
    for (const float broken : {INFINITY, -INFINITY, NAN, 3e38f}) {
        auto dsp = MakeDsp(2, {0, 5, 12, 15, 18});
        dsp->setParameter(1, -70.0f);
        dsp->setParameter(16, -1.0f);
        dsp->setParameter(13, -60.0f);
        dsp->setParameter(10, 0.0f);
        dsp->setParameter(9, 20.0f);
        const size_t frames = static_cast<size_t>(kRate);
        Channels in(2, frames), out(2, frames);
        for (size_t i = 0; i < frames; ++i)
            in.data[0][i] = in.data[1][i] =
                0.05f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * i / kRate);
        in.data[0][100] = broken;
        for (size_t at = 0; at < frames; at += 441) {
            auto i = in.at(at), o = out.at(at);
            dsp->process(i.data(), o.data(), static_cast<int>(std::min<size_t>(441, frames - at)), false);
        }
        for (size_t i = 100 + frames / 10; i < frames; ++i)
            ASSERT_TRUE(std::isfinite(out.data[0][i]) && std::isfinite(out.data[1][i]))
                << broken << " at " << i;
        // -26 dBFS is under the compressor's threshold: after the release its gain is 1 again.
        EXPECT_NEAR(dsp->compressor().gain, 1.0f, 1e-3f) << broken;
        EXPECT_LT(dsp->compressor().envelope, 0.01f) << broken;
        EXPECT_GT(dsp->limiter().gain, 0.99) << broken;
        EXPECT_NEAR(out.data[1][frames - 1], in.data[1][frames - 1] * 1.2738854f / 1.49619f, 1e-3f) << broken;
    }
}

} // namespace
