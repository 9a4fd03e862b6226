// The DSP shell: silence sleep at the threshold of a tenth of a second, waking on one sample, the
// output channels when accumulating, and the dry path delayed by the latency.
#include <gtest/gtest.h>

#include <vector>

#include "audio/framework/PluginDsp.h"
#include "audio/framework/tests/EffectHarness.h"

namespace {

// Processing that shows it ran: every work sample is its input times two.
class Doubler : public audio::CPluginDsp {
public:
    Doubler(int inputs, int outputs, int latency = 0, bool sleep = true, bool dry = false)
        : CPluginDsp(inputs, 44100.0f, outputs, 512), latency_(latency), inputs_(inputs), outputs_(outputs) {
        enableSilenceSleep(sleep);
        enableDelayedDryPath(dry);
    }
    void processCore(float** in, float** work, int frames) override {
        ++coreCalls;
        for (int c = 0; c < outputs_; ++c)
            for (int i = 0; i < frames; ++i) work[c][i] = 2.0f * in[c < inputs_ ? c : inputs_ - 1][i];
    }
    int32_t getLatency() override { return latency_; }
    int32_t onSleep() override {
        ++sleeps;
        return 0;
    }
    void onWake() override {
        ++wakes;
        CPluginDsp::onWake();
    }
    int coreCalls = 0;
    int sleeps = 0;
    int wakes = 0;

private:
    int latency_;
    int inputs_;
    int outputs_;
};

struct Block : audio::testing::ChannelRows {
    explicit Block(int channels, float value = 0.0f)
        : ChannelRows(static_cast<size_t>(channels), 512, value) {}
};

TEST(PluginDsp, SleepsInTheNinthSilentBlockAndPassesInputThrough) {
    Doubler dsp(2, 2);
    EXPECT_EQ(dsp.silenceThreshold(), 4410);
    EXPECT_EQ(dsp.sampleRate(), 44100.0f);
    Block silent(2), out(2);
    for (int block = 1; block <= 9; ++block) {
        dsp.process(silent.rows.data(), out.rows.data(), 512, false);
        EXPECT_EQ(dsp.asleep(), block == 9) << "block " << block;
    }
    EXPECT_EQ(dsp.sleeps, 1);
    EXPECT_EQ(dsp.coreCalls, 8);
    dsp.process(silent.rows.data(), out.rows.data(), 512, false);
    EXPECT_EQ(dsp.sleeps, 1) << "sleep is entered once";

    // One non-zero sample anywhere wakes it, and that very block is processed.
    Block loud(2);
    loud.data[1][300] = 0.5f;
    dsp.process(loud.rows.data(), out.rows.data(), 512, false);
    EXPECT_FALSE(dsp.asleep());
    EXPECT_EQ(dsp.wakes, 1);
    EXPECT_EQ(out.data[1][300], 1.0f);
    EXPECT_EQ(dsp.coreCalls, 9);
    // ... and the count starts again: eight more silent blocks stay awake.
    for (int block = 0; block < 8; ++block) dsp.process(silent.rows.data(), out.rows.data(), 512, false);
    EXPECT_FALSE(dsp.asleep());
}

TEST(PluginDsp, AsleepTheInputIsCopiedUnprocessed) {
    Doubler dsp(1, 2);
    Block silent(1), out(2, 9.0f);
    for (int block = 0; block < 9; ++block) dsp.process(silent.rows.data(), out.rows.data(), 512, false);
    ASSERT_TRUE(dsp.asleep());
    // A block whose first sample is zero and later ones not: the check looks and wakes.
    Block later(1);
    later.data[0][511] = 0.25f;
    dsp.process(later.rows.data(), out.rows.data(), 512, false);
    EXPECT_FALSE(dsp.asleep());
    EXPECT_EQ(out.data[1][511], 0.5f);
}

TEST(PluginDsp, WithSleepOffTheInputIsNeverExamined) {
    Doubler dsp(1, 1, 0, false);
    Block silent(1), out(1);
    for (int block = 0; block < 20; ++block) dsp.process(silent.rows.data(), out.rows.data(), 512, false);
    EXPECT_FALSE(dsp.asleep());
    EXPECT_EQ(dsp.coreCalls, 20);
}

TEST(PluginDsp, MonoShellAddsItsBufferIntoBothOutputs) {
    Doubler dsp(1, 2);
    Block in(1, 0.25f), out(2, 1.0f);
    dsp.process(in.rows.data(), out.rows.data(), 512, true);
    EXPECT_EQ(out.data[0][10], 1.5f);
    EXPECT_EQ(out.data[1][10], 1.5f);
    Block copy(2, 7.0f);
    dsp.process(in.rows.data(), copy.rows.data(), 100, false);
    EXPECT_EQ(copy.data[1][99], 0.5f);
    EXPECT_EQ(copy.data[1][100], 7.0f) << "only the frames given";
}

TEST(PluginDsp, DelayedDryPathFollowsTheLatency) {
    Doubler dsp(1, 1, 37, true, true);
    dsp.setDryOutput(true);
    // Waking (from sleep) sets the dry path's delay to the latency.
    Block silent(1), out(1);
    for (int block = 0; block < 9; ++block) dsp.process(silent.rows.data(), out.rows.data(), 512, false);
    ASSERT_TRUE(dsp.asleep());
    Block ramp(1);
    for (int i = 0; i < 512; ++i) ramp.data[0][static_cast<size_t>(i)] = static_cast<float>(i + 1);
    dsp.process(ramp.rows.data(), out.rows.data(), 512, false);
    EXPECT_EQ(dsp.delayLine().getLatency(), 37);
    EXPECT_EQ(out.data[0][36], 0.0f);
    EXPECT_EQ(out.data[0][37], 1.0f);
    EXPECT_EQ(out.data[0][511], 475.0f);
    // Dry output off: the delayed input goes to the line's own buffer, the processed signal out.
    dsp.setDryOutput(false);
    dsp.process(ramp.rows.data(), out.rows.data(), 512, false);
    EXPECT_EQ(out.data[0][0], 2.0f);
    EXPECT_EQ(dsp.delayLine().delayed.rows[0][0], 476.0f);
}

} // namespace
