// The equaliser's DSP: the order and the change check of the parameter hand-over, one active section
// per band, the response grid and its edge values, the response record against a sine measured
// through the chain, and the glide's last refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/equaliser/EqualiserDsp.h"

namespace {

using namespace audio;

constexpr int kBlock = 64;

// The records the DSP reads, with ranges that cover their meanings: gains -20 to +20 dB,
// frequencies 10 Hz to 20 kHz, bandwidths 0.05 to 5 octaves, switches 0/1; record 21 the response.
class Parameters : public CParameterSet {
public:
    Parameters() : CParameterSet(kEqRecords) {
        for (int32_t i = 0; i < kEqVstParameters; ++i) {
            const bool onOrMode = i == 1 || i == 4 || i == 5 || i == 9 || i == 13 || i == 17 || i == 20;
            const bool gain = i == 0 || i == 3 || i == 19 || (i >= 5 && i <= 16 && (i - 5) % 4 == 2);
            const bool bandwidth = i >= 5 && i <= 16 && (i - 5) % 4 == 3;
            if (onOrMode)
                defineParameter(i, 0, 0, 1, 1, "", "switch", kStyleAutomatable, 1, 4);
            else if (gain)
                defineParameter(i, 0, -20, 20, 0.1f, "dB", "gain", kStyleAutomatable, 1, 4);
            else if (bandwidth)
                defineParameter(i, 1, 0.05f, 5, 0.01f, "oct", "bandwidth", kStyleAutomatable, 1, 4);
            else
                defineParameter(i, 1000, 10, 20000, 1, "Hz", "frequency", kStyleAutomatable, 1, 4);
        }
        defineParameter(kEqResponse, 0, 0, 1, 0, "", "response", kStyleOther, 1, kResponseBytes);
    }
    // Every read that clears a change mark, in order.
    float getValueAndClear(int32_t index) override {
        if (isChanged(index)) reads.push_back(index);
        return CParameterSet::getValueAndClear(index);
    }
    std::vector<float> response() {
        std::vector<float> points(kResponsePoints);
        getBlob(kEqResponse, points.data(), kResponseBytes, 0);
        return points;
    }
    std::vector<int32_t> reads;
};

// Runs a signal through the DSP block by block (the host's block size at most).
std::vector<float> RunDsp(CEqualizerDsp& dsp, std::vector<float> x) {
    std::vector<float> y(x.size());
    for (size_t start = 0; start < x.size(); start += kBlock) {
        float* in[] = {x.data() + start};
        float* out[] = {y.data() + start};
        dsp.process(in, out, static_cast<int>(std::min<size_t>(kBlock, x.size() - start)), false);
    }
    return y;
}

std::vector<float> Noise(size_t n) {
    std::vector<float> x(n);
    uint32_t state = 12345;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 24);
    }
    return x;
}

TEST(EqualizerDsp, AppliesChangedParametersInItsOrder) {
    Parameters p;
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    const std::vector<int32_t> expected{0,  5,  9, 13, 7, 11, 15, 8,  12, 16, 6,
                                        10, 14, 1, 4,  3, 2,  17, 20, 19, 18};
    EXPECT_EQ(p.reads, expected);
    EXPECT_EQ(p.changedCount(), 1); // only the response record is left
}

TEST(EqualizerDsp, AllBandsOffPassesTheInputAndPublishesZeros) {
    Parameters p;
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    p.clearChanged(kEqResponse);
    dsp.publishResponse(p);
    ASSERT_TRUE(p.isChanged(kEqResponse));
    EXPECT_EQ(p.response(), std::vector<float>(kResponsePoints, 0.0f));
    const std::vector<float> x = Noise(1000);
    EXPECT_EQ(RunDsp(dsp, x), x);
}

TEST(EqualizerDsp, OutputGainRaisesEveryPointAndSample) {
    Parameters p;
    p.setValue(kEqOutputGain, 6.0f);
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    EXPECT_EQ(p.response(), std::vector<float>(kResponsePoints, 6.0f));
    const std::vector<float> y = RunDsp(dsp, std::vector<float>(100, 0.25f));
    const auto factor = static_cast<float>(std::exp(0.05 * 6.0 * 2.30258509299));
    for (const float v : y) ASSERT_EQ(v, factor * 0.25f);
}

TEST(ResponseCurve, GridRunsLogarithmicallyFromTwentyHertzToTwentyKilohertz) {
    const CResponseCurve curve;
    for (const int i : {0, 1, 86, 129, 200, 257, 258}) {
        const double expected = 20.0 * std::pow(1000.0, i / 258.0);
        EXPECT_NEAR(curve.frequencies[static_cast<size_t>(i)], expected, expected * 2e-6) << i;
    }
}

TEST(EqualizerDsp, PointsAtOrAboveHalfTheRateAreNoNumber) {
    Parameters p;
    p.setValue(kEqMid1On, 1.0f);
    p.setValue(kEqMid1Gain, 6.0f);
    CEqualizerDsp dsp(1, 32000, 1, kBlock);
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    const std::vector<float> points = p.response();
    EXPECT_FALSE(std::isnan(points[249]));
    for (int i = 250; i < kResponsePoints; ++i) EXPECT_TRUE(std::isnan(points[static_cast<size_t>(i)])) << i;
}

// Every band on: a sine at a grid frequency, measured after the chain has settled, has the gain the
// published curve gives at that point.
TEST(EqualizerDsp, PublishedCurveMatchesASineThroughTheChain) {
    Parameters p;
    const float values[][2] = {{kEqOutputGain, -2.0f},
                               {kEqLowOn, 1},
                               {kEqLowFrequency, 150},
                               {kEqLowGain, 4},
                               {kEqMid1On, 1},
                               {6, 1000},
                               {7, 6},
                               {8, 1},
                               {kEqMid2On, 1},
                               {10, 3000},
                               {11, -5},
                               {12, 0.5f},
                               {kEqMid3On, 1},
                               {14, 300},
                               {15, 3},
                               {16, 2},
                               {kEqHighOn, 1},
                               {18, 8000},
                               {19, -6},
                               {kEqHighMode, 0}};
    for (const auto& [index, value] : values) p.setValue(static_cast<int32_t>(index), value);
    CEqualizerDsp dsp(1, 48000, 1, kBlock);
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    const std::vector<float> points = p.response();
    const CResponseCurve grid;
    for (const int i : {20, 90, 129, 160, 200, 240}) {
        const double hertz = grid.frequencies[static_cast<size_t>(i)];
        const size_t n = 96000;
        std::vector<float> x(n);
        for (size_t k = 0; k < n; ++k)
            x[k] = static_cast<float>(
                0.25 * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(k) / 48000.0));
        dsp.onResume(); // states from zero for every tone
        const std::vector<float> y = RunDsp(dsp, x);
        double in = 0, out = 0;
        for (size_t k = n / 2; k < n; ++k) {
            in += static_cast<double>(x[k]) * x[k];
            out += static_cast<double>(y[k]) * y[k];
        }
        EXPECT_NEAR(10.0 * std::log10(out / in), points[static_cast<size_t>(i)], 0.05) << hertz << " Hz";
    }
}

TEST(EqualizerDsp, TheSameValueTwiceChangesNothing) {
    Parameters p;
    p.setValue(kEqMid1On, 1.0f);
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    p.clearChanged(kEqResponse);
    p.setValue(6, 1000.0f);      // the value it already has
    p.setValue(kEqMid1On, 0.9f); // rounds to the same switch
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    EXPECT_FALSE(p.isChanged(kEqResponse));
    EXPECT_EQ(dsp.peak(0).active[0], 1);
}

struct SwitchCase {
    float on, mode;
    int cutActive, shelfActive;
};

class BandSwitch : public ::testing::TestWithParam<SwitchCase> {};

// One section per band at most: the cut in mode 1, the shelf otherwise, for the low and high bands.
TEST_P(BandSwitch, ActivatesOnlyOneSection) {
    const SwitchCase& k = GetParam();
    for (const bool lowBand : {true, false}) {
        Parameters p;
        p.setValue(lowBand ? kEqLowOn : kEqHighOn, k.on);
        p.setValue(lowBand ? kEqLowMode : kEqHighMode, k.mode);
        CEqualizerDsp dsp(1, 44100, 1, kBlock);
        dsp.applyParameters(p);
        EXPECT_EQ((lowBand ? dsp.lowCut().active : dsp.highCut().active)[0], k.cutActive);
        EXPECT_EQ((lowBand ? dsp.lowShelf().active : dsp.highShelf().active)[0], k.shelfActive);
    }
}

INSTANTIATE_TEST_SUITE_P(EqualizerDsp, BandSwitch,
                         ::testing::Values(SwitchCase{0, 0, 0, 0}, SwitchCase{0, 1, 0, 0},
                                           SwitchCase{1, 0, 0, 1}, SwitchCase{1, 1, 1, 0},
                                           SwitchCase{0.6f, 0.4f, 0, 1}, SwitchCase{1, 0.5f, 1, 0}));

TEST(EqualizerDsp, ModeSwitchKeepsTheFrequencyAndClearsBothSections) {
    Parameters p;
    p.setValue(kEqLowOn, 1);
    p.setValue(kEqLowFrequency, 200);
    p.setValue(kEqLowGain, 6);
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    RunDsp(dsp, Noise(640));
    ASSERT_NE(dsp.lowShelf().s0[0], 0.0);
    p.setValue(kEqLowMode, 1);
    dsp.applyParameters(p);
    EXPECT_EQ(dsp.lowCut().active[0], 1);
    EXPECT_EQ(dsp.lowShelf().active[0], 0);
    EXPECT_EQ(dsp.lowCut().omega[0], dsp.lowShelf().radiansPerHertz * 200.0f);
    EXPECT_EQ(dsp.lowCut().omega[0], dsp.lowShelf().omega[0]);
    for (const auto* states : {&dsp.lowCut().s0, &dsp.lowCut().s1, &dsp.lowCut().s2, &dsp.lowCut().s3})
        EXPECT_EQ((*states)[0], 0.0f);
    EXPECT_EQ(dsp.lowShelf().s0[0], 0.0);
    EXPECT_EQ(dsp.lowShelf().s1[0], 0.0);
}

// A frequency change after resume glides; when the glide ends the band is drawn once more with its
// final coefficients, and after that nothing is published.
TEST(EqualizerDsp, EndOfAGlideRefreshesTheCurveOnce) {
    Parameters p;
    p.setValue(kEqMid1On, 1);
    p.setValue(kEqMid1Gain, 6);
    CEqualizerDsp dsp(1, 44100, 1, kBlock);
    dsp.applyParameters(p);
    dsp.publishResponse(p);
    dsp.onResume();
    p.setValue(6, 4000);
    dsp.applyParameters(p);
    p.clearChanged(kEqResponse);
    dsp.publishResponse(p);
    ASSERT_TRUE(p.isChanged(kEqResponse));
    const std::vector<float> during = p.response();
    p.clearChanged(kEqResponse);
    RunDsp(dsp, std::vector<float>(44100, 0.0f));
    ASSERT_EQ(dsp.peak(0).gliding[0], 0);
    dsp.publishResponse(p);
    ASSERT_TRUE(p.isChanged(kEqResponse));
    const std::vector<float> after = p.response();
    EXPECT_NE(during, after);
    // The peak of the final curve sits at the 4 kHz grid point's neighbourhood.
    const CResponseCurve grid;
    size_t top = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] > after[top]) top = i;
    EXPECT_NEAR(grid.frequencies[top], 4000.0f, 4000.0f * 0.03f);
    p.clearChanged(kEqResponse);
    dsp.publishResponse(p);
    EXPECT_FALSE(p.isChanged(kEqResponse));
}

} // namespace
