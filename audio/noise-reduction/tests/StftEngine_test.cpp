// The STFT engine: latency of every form, block-size independence, the odd channel's empty partner,
// the two overlap-save modes, reset mid-hop, window tables and refused configurations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "audio/noise-reduction/StftEngine.h"

namespace {

// An engine whose spectral hook leaves the spectrum as it is, or tilts it (bin k scaled by
// 1/(1 + k/64)) so that frames really change and their overlap shows.
class TestEngine : public audio::CStftEngine {
public:
    // The frame is fixed at 1024, so the cases vary just the mode, the channel count and the
    // window. With tilt false the hook returns early and the output must equal the delayed input.
    TestEngine(int mode, int channels, int window, bool tilt = false)
        : CStftEngine(mode, channels, 1024, window), tilt_(tilt) {}
    // Holds the channel count last handed to the hook, so a test can tell whether the engine
    // counts an empty partner as a channel.
    int lastChannels = 0;

protected:
    void processSpectrum(float** re, float** im, int channels, int N) override {
        lastChannels = channels;
        if (!tilt_) return;
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k <= N / 2; ++k) {
                // A real gain applied to both parts changes a bin's magnitude and keeps its phase.
                // It is 1 at bin 0, 1/2 at bin 64 and 1/9 at bin 512, the last one the loop
                // reaches for N = 1024.
                const float g = 1.0f / (1.0f + static_cast<float>(k) / 64.0f);
                re[c][k] *= g;
                im[c][k] *= g;
            }
    }

private:
    bool tilt_;
};

using Signal = std::vector<std::vector<float>>;

// The channels are filled in turn from one generator, so they differ from each other, while the
// same seed repeats the same signal.
Signal noise(int channels, int frames, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Signal s(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (auto& channel : s)
        for (float& x : channel) x = uniform(generator);
    return s;
}

// Runs the signal through in calls of the given lengths (cycled), in place.
Signal run(audio::CStftEngine& engine, Signal s, const std::vector<int>& calls) {
    // The signal needs at least one channel, and the length of the first stands for all of them.
    const int frames = static_cast<int>(s[0].size());
    std::vector<float*> pointers(s.size());
    for (int done = 0, call = 0; done < frames; ++call) {
        // The last call is cut to what remains: 20000 frames in calls of 4096 make four full calls
        // and one of 3616. The lengths must be positive, or done would not advance.
        const int n = std::min(calls[static_cast<size_t>(call) % calls.size()], frames - done);
        for (size_t c = 0; c < s.size(); ++c) pointers[c] = s[c].data() + done;
        // Input and output are the same buffers, so the engine must read a sample before
        // overwriting it. It must also give back as many frames as it takes, with silence standing
        // in during the latency. The signal was passed by value, so the caller's copy survives for
        // comparison.
        EXPECT_EQ(engine.process(pointers.data(), pointers.data(), n), n);
        done += n;
    }
    return s;
}

TEST(StftEngine, IdentityComesOutDelayedByTheFormsLatency) {
    struct Case {
        int mode, channels, window, latency;
    };
    // Two channels come out earlier than one: by 256 samples in mode 1 (1024 against 768) and by
    // 512 in mode 2 (1281 against 769).
    const Case cases[] = {{1, 1, 0, 1024}, {1, 1, 1, 1024}, {1, 2, 0, 768}, {1, 2, 1, 768},
                          {2, 1, 1, 1281}, {2, 2, 1, 769},  {3, 2, 2, 769}, {2, 1, 4, 1281}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << k.mode << " channels " << k.channels << " window " << k.window);
        TestEngine engine(k.mode, k.channels, k.window);
        const int reported = k.channels == 1 ? engine.latency() : engine.multichannelLatency();
        EXPECT_EQ(reported, k.latency);
        // A unit impulse comes out at exactly the latency, unchanged.
        Signal impulse(static_cast<size_t>(k.channels), std::vector<float>(4096));
        // The latest peak falls at 300 + 1281 = 1581, well inside the 4096 samples, so the silence
        // on both sides of it is checked as well.
        for (auto& channel : impulse) channel[300] = 1.0f;
        const Signal out = run(engine, impulse, {4096});
        for (const auto& channel : out)
            for (int t = 0; t < 4096; ++t)
                ASSERT_NEAR(channel[static_cast<size_t>(t)], t == 300 + k.latency ? 1.0f : 0.0f, 1e-5f) << t;
        // Noise through a fresh engine too.
        engine.reset();
        // The reset before this keeps the impulse run's history out of the noise, which is
        // compared from the first delayed sample on.
        const Signal in = noise(k.channels, 8192, 5);
        const Signal delayed = run(engine, in, {8192});
        for (size_t c = 0; c < in.size(); ++c)
            for (int t = k.latency; t < 8192; ++t)
                ASSERT_NEAR(delayed[c][static_cast<size_t>(t)], in[c][static_cast<size_t>(t - k.latency)],
                            1e-5f);
    }
}

TEST(StftEngine, BlockSizesGiveTheSameStream) {
    std::mt19937 generator(171);
    std::uniform_int_distribution<int> length(1, 3000);
    std::vector<int> randomSplit;
    for (int i = 0; i < 64; ++i) randomSplit.push_back(length(generator));
    // Single samples, then lengths just below, at and just above 256, one long call and an
    // irregular mix put the call boundaries at many different places within a frame.
    const std::vector<std::vector<int>> splits = {{1}, {255}, {256}, {257}, {4096}, randomSplit};
    struct Case {
        int mode, channels, window;
    };
    // The tilt is on because an unchanged spectrum could hide a frame taken at the wrong position.
    for (const Case k : {Case{1, 1, 1}, Case{1, 2, 1}, Case{2, 1, 2}, Case{3, 2, 3}, Case{1, 3, 3}}) {
        const Signal in = noise(k.channels, 20000, 9);
        TestEngine reference(k.mode, k.channels, k.window, true);
        // One call of 20,000 frames: the overlap-save forms take it whole as well.
        const Signal whole = run(reference, in, {20000});
        for (const auto& split : splits) {
            TestEngine engine(k.mode, k.channels, k.window, true);
            // The comparison is exact, without a tolerance: frames must start at the same stream
            // positions however the calls are cut, so that the same arithmetic runs on the same
            // samples.
            EXPECT_EQ(run(engine, in, split), whole)
                << "mode " << k.mode << " channels " << k.channels << " first call " << split[0];
        }
    }
}

TEST(StftEngine, ThreeChannelsKeepTheirOwnSignalsAndTheEmptyPartnerStaysSilent) {
    TestEngine engine(1, 3, 1);
    const Signal in = noise(3, 6000, 3);
    // Calls of 777 frames do not line up with the frames, and the last one is shorter: 7 × 777 =
    // 5439 leaves 561.
    const Signal out = run(engine, in, {777});
    EXPECT_EQ(engine.lastChannels, 3);
    const int latency = engine.multichannelLatency();
    for (size_t c = 0; c < 3; ++c)
        for (int t = 0; t < 6000; ++t) {
            // Each channel is held to its own input, so leakage from another channel shows up as a
            // difference, and the stretch before the latency must be silent.
            const float expected = t >= latency ? in[c][static_cast<size_t>(t - latency)] : 0.0f;
            ASSERT_NEAR(out[c][static_cast<size_t>(t)], expected, 1e-5f) << c << " " << t;
        }
}

TEST(StftEngine, OverlapSaveModesDifferOnlyInTheirNames) {
    const Signal in = noise(2, 9000, 4);
    for (int channels : {1, 2}) {
        TestEngine plain(2, channels, 1, true);
        TestEngine windowed(3, channels, 1, true);
        // Takes the first one or two channels of the shared noise, so both modes get identical
        // input.
        Signal part(in.begin(), in.begin() + channels);
        EXPECT_EQ(run(plain, part, {1000}), run(windowed, part, {1000}));
        EXPECT_EQ(plain.modeName(), channels == 1 ? "OlsMono" : "Ols");
        EXPECT_EQ(windowed.modeName(), channels == 1 ? "OlsWindowMono" : "OlsWindow");
    }
    EXPECT_EQ(TestEngine(1, 1, 1).modeName(), "OlaMono");
    EXPECT_EQ(TestEngine(1, 2, 1).modeName(), "Ola");
}

TEST(StftEngine, ResetMidHopRestartsFromSilence) {
    for (int channels : {1, 2}) {
        const Signal before = noise(channels, 1100, 6);
        const Signal after = noise(channels, 5000, 7);
        TestEngine used(1, channels, 1, true);
        // The output is dropped; this run just fills the engine's state. 1100 = 4 × 256 + 76, so
        // it stops part of the way between multiples of 256. The later signal has another seed, so
        // anything left over would break the exact match with a fresh engine.
        run(used, before, {1100});
        used.reset();
        TestEngine fresh(1, channels, 1, true);
        EXPECT_EQ(run(used, after, {333}), run(fresh, after, {333})) << channels;
    }
}

TEST(StftEngine, WindowTablesCarryTheirScaleFactors) {
    const double pi = std::numbers::pi;
    // About 1/1.08, the reciprocal of the 1.08 in the compensation check at the end of this test.
    const double hamming = 0.9259259259259258;
    struct Case {
        int mode, window, index;
        double value;
    };
    // The cosines divide by the full table length, 512 in mode 1 and 1024 in the others, not by
    // the length less one. For mode 1, window 3, index 128 the cosines are 0 and -1, which gives
    // (0.42 - 0.08) / 1024 = 0.34 / 1024.
    const Case cases[] = {
        {1, 0, 17, 0.5 / 1024},
        {1, 1, 100, (0.5 - 0.5 * std::cos(2 * pi * 100 / 512)) / 1024},
        {1, 2, 0, (0.54 - 0.46) * hamming / 1024},
        {1, 3, 128, (0.42 - 0.5 * std::cos(2 * pi * 128 / 512) + 0.08 * std::cos(4 * pi * 128 / 512)) / 1024},
        {2, 0, 900, 1.0 / 1024},
        {2, 1, 300, (0.5 - 0.5 * std::cos(2 * pi * 300 / 1024)) / 1024},
        {2, 2, 1, (0.54 - 0.46 * std::cos(2 * pi / 1024)) * hamming / 1024},
        {3, 3, 200,
         (0.42323 - 0.49755 * std::cos(2 * pi * 200 / 1024) + 0.07922 * std::cos(4 * pi * 200 / 1024)) /
             1024},
        {3, 4, 700,
         (0.35875 - 0.48829 * std::cos(2 * pi * 700 / 1024) + 0.14128 * std::cos(4 * pi * 700 / 1024) -
          0.01168 * std::cos(6 * pi * 700 / 1024)) /
             1024},
    };
    for (const Case& k : cases) {
        TestEngine engine(k.mode, 1, k.window);
        ASSERT_EQ(engine.windowTable().size(), k.mode == 1 ? 512u : 1024u);
        // Exact equality holds when the table is worked out in double and narrowed to float once,
        // as the expected value is; float arithmetic along the way could change the last bit.
        EXPECT_EQ(engine.windowTable()[static_cast<size_t>(k.index)], static_cast<float>(k.value))
            << "mode " << k.mode << " window " << k.window;
    }
    // The compensation undoes the Hamming shape at k = i + H - p1.
    TestEngine ols(2, 1, 2);
    ASSERT_EQ(ols.compensationTable().size(), 512u);
    // For i = 10 this is 265, where the window is about 0.565 and the factor about 1.91. Over the
    // table's 512 entries k runs from 255 to 766, the middle of the window, so the divisor stays
    // above 0.5.
    const int k = 10 + 512 - 257;
    EXPECT_EQ(ols.compensationTable()[10],
              static_cast<float>(1.08 / (0.54 - 0.46 * std::cos(2 * pi * k / 1024))));
}

TEST(StftEngine, RefusesConfigurationsWithoutFraming) {
    struct Case {
        int mode, window;
    };
    // Modes 0 and 4 lie just outside the accepted 1 to 3. The window limit depends on the mode: 4
    // is refused in mode 1 but accepted in mode 2, where 5 is the first one refused.
    for (const Case k : {Case{0, 1}, Case{4, 1}, Case{-1, 0}, Case{1, 4}, Case{2, 5}}) {
        EXPECT_THROW(TestEngine(k.mode, 1, k.window), std::invalid_argument) << k.mode << " " << k.window;
    }
    // Zero channels must be refused too. When the constructor throws, new frees the memory itself
    // and delete is not reached; delete runs just when no exception came.
    EXPECT_THROW(audio::CStftEngine* e = new TestEngine(2, 0, 1); delete e, std::invalid_argument);
}

} // namespace
