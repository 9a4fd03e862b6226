// The packed real FFT against direct sums, the aligned rows, the input history's clamped reads, and
// the pitch tracker: its sizes per rate, its period on a sawtooth, the onset and outlier rules, and
// its fall-backs on silent or broken input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "audio/pitch/PackedFft.h"
#include "audio/pitch/PitchTracker.h"
#include "audio/pitch/tests/Signals.h"

namespace {

using namespace audio;
using pitch_test::sawtooth;

// The fixed seed makes each run use the same samples, so a failed tolerance can be reproduced.
std::vector<float> randomSignal(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) v = value(random);
    return x;
}

// The spectrum of n real samples fits in n floats: bin 0 at index 0, bin k as real and imaginary
// parts at 2k - 1 and 2k, and bin n / 2 at the last index. For n = 32, bin 3 is at 5 and 6, and
// bin 16 at 31.
TEST(PackedFft, LayoutAndInverseAgainstADirectTransform) {
    const int n = 32;
    CPackedFft fft(n);
    EXPECT_EQ(fft.order, 5);
    const std::vector<float> x = randomSignal(n, 3);
    std::vector<float> y = x;
    fft.forward(y.data());
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            re += x[j] * std::cos(2 * std::numbers::pi * k * j / n);
            im -= x[j] * std::sin(2 * std::numbers::pi * k * j / n);
        }
        const float gotRe = k == 0 ? y[0] : k == n / 2 ? y[n - 1] : y[2 * k - 1];
        EXPECT_NEAR(gotRe, re, 1e-4) << k;
        // For real input the first and last bins have no imaginary part, so the layout gives them
        // no slot for one.
        if (k > 0 && k < n / 2) {
            EXPECT_NEAR(y[2 * k], im, 1e-4) << k;
        }
    }
    std::vector<float> power = y;
    fft.powerSpectrum(power.data());
    EXPECT_NEAR(power[0], y[0] * y[0], 1e-4);
    // Bin 3's power replaces its real part and its imaginary slot becomes 0. The result is still a
    // valid packed spectrum, which the inverse can turn into an autocorrelation.
    EXPECT_NEAR(power[5], y[5] * y[5] + y[6] * y[6], 1e-4);
    EXPECT_EQ(power[6], 0.0f);
    EXPECT_NEAR(power[n - 1], y[n - 1] * y[n - 1], 1e-4);
    // The round trip returns the input at its own level, so the scaling by 1 / n is already done
    // and callers must not divide again.
    fft.inverse(y.data());
    for (int j = 0; j < n; ++j) EXPECT_NEAR(y[j], x[j], 1e-5) << j;
}

// A size of 20 doesn't fit in 16, so the order becomes 5, for 32 points.
TEST(PackedFft, OrderRoundsUpToThePowerOfTwo) {
    CPackedFft fft(20);
    EXPECT_EQ(fft.order, 5);
}

// The result replaces the second buffer, unscaled. Entry k pairs the candidate k samples later
// with the reference, and indices wrap at n, so callers who want a linear correlation must pad
// with zeros.
TEST(PackedFft, CrossCorrelationIsTheCircularSum) {
    const int n = 64;
    CPackedFft fft(n);
    const std::vector<float> ref = randomSignal(n, 11), cand = randomSignal(n, 12);
    std::vector<float> r = ref, c = cand;
    fft.crossCorrelate(r.data(), c.data());
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += cand[(j + k) % n] * ref[j];
        EXPECT_NEAR(c[k], sum, 1e-4) << k;
    }
}

TEST(PackedFft, MagnitudesApproximateAndVanishOnAZeroPart) {
    CPackedFft fft(8);
    // Bins: 0 = -2, 1 = (3, -4), 2 = (0, 5), 3 = (1, 1), 4 = -6.
    const float src[8] = {-2.0f, 3.0f, -4.0f, 0.0f, 5.0f, 1.0f, 1.0f, -6.0f};
    float dst[5];
    fft.magnitudes(src, dst);
    EXPECT_EQ(dst[0], -2.0f);
    // The approximation is |re| + |im| - |re||im| / (|re| + |im|). For (3, -4) it gives 7 - 12 /
    // 7, about 5.29 against a true 5, and for (1, 1) it gives 1.5 against 1.41.
    EXPECT_FLOAT_EQ(dst[1], 3.0f + 4.0f - 12.0f / 7.0f);
    // A bin with one part at zero yields 0, not the size of the other part: (0, 5) gives 0. The
    // first and last bins are copied with their sign.
    EXPECT_EQ(dst[2], 0.0f);
    EXPECT_FLOAT_EQ(dst[3], 1.5f);
    EXPECT_EQ(dst[4], -6.0f);
}

TEST(AlignedChannelBuffer, RowsOnSixtyFourByteBoundariesAndOffsets) {
    CAlignedChannelBuffer buffer(3, 10);
    float** rows = buffer.rows();
    const auto start = reinterpret_cast<std::uintptr_t>(rows);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ((reinterpret_cast<std::uintptr_t>(rows[c]) - start) % 64, 0u);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(rows[c][i], 0.0f);
    }
    // Ten floats take 40 bytes, which round up to 64, so neighbouring rows are 16 floats apart.
    EXPECT_EQ(rows[1] - rows[0], 16);
    float* first = rows[2];
    buffer.setOffset(4);
    EXPECT_EQ(buffer.rows()[2], first + 4);
    // The offset counts from the original row starts, not from the last offset, so 0 restores the
    // rows exactly.
    buffer.setOffset(0);
    EXPECT_EQ(buffer.rows()[2], first);
}

// Time counts samples since the last reset. After 5 + 8 = 13 writes into a store of 8, times 5 to
// 12 remain. A read that starts earlier is moved up to 5, and the count tells the caller how many
// samples were really copied.
TEST(SampleHistory, ReadsClampIntoTheStoredWindow) {
    CSampleHistory history(1, 8);
    std::vector<float> ramp(13);
    for (int i = 0; i < 13; ++i) ramp[i] = static_cast<float>(i);
    float* rows[] = {ramp.data()};
    history.write(rows, 0, 5);
    history.write(rows, 5, 8);
    EXPECT_EQ(history.totalWritten, 13.0);
    std::vector<float> out(16, -1.0f);
    float* dst[] = {out.data()};
    int count = 0;
    // Far back: from the oldest stored sample (time 5), the whole store.
    history.read(-100.0, dst, 0, 16, &count);
    EXPECT_EQ(count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 5.0f + i);
    EXPECT_EQ(out[8], -1.0f);
    // From time 10 three samples remain, 10 to 12. They go to the output from index 1, and the
    // count is 3 although 16 were asked for.
    history.read(10.0, dst, 1, 16, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[1], 10.0f);
    EXPECT_EQ(out[3], 12.0f);
    history.read(11.0, dst, 0, 1, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], 11.0f);
    // Later than the newest: nothing to copy.
    history.read(50.0, dst, 0, 4, &count);
    EXPECT_EQ(count, 0);
    // A reset sets time back to 0 with nothing stored, so even a read at time 0 copies nothing.
    history.reset();
    history.read(0.0, dst, 0, 4, &count);
    EXPECT_EQ(count, 0);
}

// Of ten samples only the last four fit. Time still advances by ten, so they are found at times 6
// to 9.
TEST(SampleHistory, AWriteLongerThanTheStoreKeepsItsEnd) {
    CSampleHistory history(1, 4);
    std::vector<float> ramp(10);
    for (int i = 0; i < 10; ++i) ramp[i] = static_cast<float>(i);
    float* rows[] = {ramp.data()};
    history.write(rows, 0, 10);
    std::vector<float> out(4);
    float* dst[] = {out.data()};
    int count = 0;
    history.read(6.0, dst, 0, 4, &count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 6.0f + i);
}

TEST(PitchTracker, SizesPerRate) {
    struct Case {
        double rate;
        int hop, frame, history, minimumLag;
    };
    // The hop scales from 512 samples at 48 kHz: 512 * 44100 / 48000 = 470.4 gives 470. The
    // history spans about two seconds of hops, 96000 / 512 = 187.5, held as 188. The smallest lag
    // stays at 50 for the three lower rates and is 96 at 96 kHz.
    const Case cases[] = {{44100, 470, 2048, 188, 50},
                          {48000, 512, 2048, 188, 50},
                          {96000, 1024, 4096, 188, 96},
                          {22050, 235, 1024, 188, 50}};
    for (const Case& c : cases) {
        CPitchTracker tracker(2, c.rate);
        EXPECT_EQ(tracker.hop, c.hop) << c.rate;
        EXPECT_EQ(tracker.frameSize, c.frame) << c.rate;
        EXPECT_EQ(tracker.historyLength, c.history) << c.rate;
        EXPECT_EQ(tracker.detector.minimumLag(), c.minimumLag) << c.rate;
        EXPECT_EQ(tracker.historyCapacity(), static_cast<int>(2 * c.rate));
        // Before a frame has been analysed, the period is a default of 512 samples at each of
        // these rates.
        EXPECT_EQ(tracker.periodAt(0.0), 512.0f);
    }
}

// One tracker at 44.1 kHz for the signal tests.
class PitchTrackerSignals : public ::testing::Test {
protected:
    static constexpr double kRate = 44100.0;
    // The framework builds a new fixture for each test, so no detector memory carries over from
    // one test to the next.
    CPitchTracker tracker{1, kRate};

    // The signal is taken by value because the tracker wants rows of non-const floats. The last
    // block is cut to what is left, so no read goes past the end.
    void feed(std::vector<float> x, int block) {
        for (size_t at = 0; at < x.size(); at += static_cast<size_t>(block)) {
            float* rows[] = {x.data() + at};
            tracker.analyse(rows, 0, static_cast<int>(std::min<size_t>(block, x.size() - at)));
        }
    }
};

TEST_F(PitchTrackerSignals, SawtoothSettlesOnItsPeriod) {
    // Block sizes below the hop, near it and above the frame must give the same frames: the
    // framing depends on the samples received, not on how the host divides them.
    for (int block : {512, 7, 4096}) {
        tracker.reset();
        feed(sawtooth(220.0, kRate, 44100), block);
        // The first frame needs 2048 samples and each later one another 470: (44100 - 2048) / 470
        // = 89.5, so 89 + 1 = 90 frames.
        EXPECT_EQ(tracker.framesAnalysed, std::floor((44100 - 2048) / 470.0) + 1) << block;
        const float period = tracker.periodAt(tracker.newestTime() - 4096);
        // The true period is 44100 / 220 = 200.45 samples. The tracker reports whole lags here, so
        // either neighbour is accepted.
        EXPECT_TRUE(period == 200.0f || period == 201.0f) << period << " block " << block;
    }
}

// With a silent right channel the mean is the sawtooth at half level, which changes its size but
// not its period.
TEST_F(PitchTrackerSignals, StereoIsTrackedOnTheMean) {
    CPitchTracker stereo(2, kRate);
    std::vector<float> left = sawtooth(220.0, kRate, 22050), right(left.size(), 0.0f);
    float* rows[] = {left.data(), right.data()};
    stereo.analyse(rows, 0, 22050);
    const float period = stereo.periodAt(stereo.newestTime() - 4096);
    EXPECT_TRUE(period == 200.0f || period == 201.0f) << period;
}

// Silence gives no period. A tracker that has never found one answers with the default 512, and
// one that has keeps the last. NaN input must behave like silence and not replace the remembered
// period.
TEST_F(PitchTrackerSignals, SilenceAndBrokenInputFallBackToTheLastPeriod) {
    feed(std::vector<float>(22050, 0.0f), 1024);
    EXPECT_GT(tracker.framesAnalysed, 40.0);
    EXPECT_EQ(tracker.periodAt(tracker.newestTime() - 2048), 512.0f);
    tracker.reset();
    feed(sawtooth(220.0, kRate, 22050), 1024);
    const float period = tracker.periodAt(tracker.newestTime() - 4096);
    EXPECT_TRUE(period == 200.0f || period == 201.0f) << period;
    feed(std::vector<float>(22050, 0.0f), 1024);
    EXPECT_EQ(tracker.periodAt(tracker.newestTime() - 1024), period);
    std::vector<float> broken(22050, std::numeric_limits<float>::quiet_NaN());
    feed(broken, 1024);
    EXPECT_EQ(tracker.periodAt(tracker.newestTime() - 1024), period);
    // A time of NaN or far outside the history can't be turned into a slot index directly. Such
    // queries still answer with the last period.
    EXPECT_EQ(tracker.periodAt(std::numeric_limits<double>::quiet_NaN()), period);
    EXPECT_EQ(tracker.periodAt(-1e300), period);
    EXPECT_EQ(tracker.periodAt(1e300), period);
}

// A reset clears time, frame count and stored periods, so the answer is 512 again, but the
// detector keeps its last picks and zero-lag value. The first frame after a reset is therefore
// still weighed against the signal before it.
TEST_F(PitchTrackerSignals, ResetKeepsTheDetectorsMemory) {
    feed(sawtooth(220.0, kRate, 22050), 1024);
    const float p1 = tracker.detector.P1, g1 = tracker.detector.G1, r0 = tracker.detector.R0prev;
    // A zero here would let the comparisons below pass even if the reset had cleared the detector.
    ASSERT_NE(p1, 0.0f);
    tracker.reset();
    EXPECT_EQ(tracker.detector.P1, p1);
    EXPECT_EQ(tracker.detector.G1, g1);
    EXPECT_EQ(tracker.detector.R0prev, r0);
    EXPECT_EQ(tracker.framesAnalysed, 0.0);
    EXPECT_EQ(tracker.totalWritten, 0.0);
    EXPECT_EQ(tracker.periodAt(0.0), 512.0f);
}

// A 220 Hz sawtooth with the memory pointing at twice its period: the near candidate (the second
// autocorrelation peak) wins on its weight, unless the frame's zero-lag value jumped more than 3x.
TEST(PeriodDetector, AnOnsetForgetsTheNearCandidate) {
    const double rate = 44100.0;
    const std::vector<float> frame = sawtooth(220.0, rate, 2048);
    struct Case {
        bool onset;
        bool nearWins;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // The first call sets the zero-lag value for this very frame. The second call analyses the
        // same samples, so just the memory written in between can change its choice.
        CPeriodDetector detector(2048, rate);
        (void)detector.detect(frame.data());
        const float r0 = detector.R0prev;
        ASSERT_GT(r0, 0.0f);
        detector.P1 = detector.P2 = 401.0f;
        detector.G1 = detector.G2 = 0.0f;
        // Dividing the remembered value by 3.5 makes the same frame look 3.5 times stronger than
        // the last one, beyond the limit of 3. Unchanged, the ratio is 1 and the memory of 401
        // still counts.
        detector.R0prev = c.onset ? r0 / 3.5f : r0;
        ASSERT_FALSE(detector.compress);
        const int pick = detector.detect(frame.data());
        if (c.nearWins) {
            EXPECT_NEAR(pick, 401, 2) << c.onset;
        } else {
            EXPECT_NEAR(pick, 200.5, 1) << c.onset;
        }
    }
}

TEST(PitchTracker, AShortPeriodAfterALongOneIsClearedTenFramesOn) {
    CPitchTracker tracker(1, 44100.0);
    // Entries as the framing writes them: 200 for a while, one of 20, then 200 again.
    const auto push = [&](float value) {
        tracker.periods[tracker.slot] = value;
        tracker.slot = (tracker.slot + 1) % tracker.historyLength;
        tracker.framesAnalysed += 1;
        tracker.correctOutliers();
    };
    for (int i = 0; i < 15; ++i) push(200.0f);
    push(20.0f);
    const int shortSlot = tracker.slot - 1;
    // Nine more entries leave the short one nine behind the newest, where it isn't judged yet. The
    // tenth moves it to the examined place, with later periods available to compare, and it is set
    // to 0.
    for (int i = 0; i < 9; ++i) push(200.0f);
    EXPECT_EQ(tracker.periods[shortSlot], 20.0f);
    push(200.0f);
    EXPECT_EQ(tracker.periods[shortSlot], 0.0f);
}

TEST(PitchTracker, AnOctaveJumpIsPulledToTheWinningCluster) {
    CPitchTracker tracker(1, 44100.0);
    for (int i = 0; i < 20; ++i) tracker.periods[i] = 200.0f;
    tracker.periods[9] = 400.0f; // the entry ten behind the newest (slot 20)
    // The slot is the next to be written, so the newest entry is 19 and the one ten behind it is
    // 9. The frame count is set to match, as if twenty frames had been analysed.
    tracker.slot = 20;
    tracker.framesAnalysed = 20;
    tracker.correctOutliers();
    // The surrounding entries agree on 200, so the 400 is halved to join them instead of being
    // cleared.
    EXPECT_FLOAT_EQ(tracker.periods[9], 200.0f);
}

} // namespace
