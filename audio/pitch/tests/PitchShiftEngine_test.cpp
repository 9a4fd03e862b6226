// The pitch-shift engine on whole signals: the silent start and reported delay, the resampler's
// kernels and rounding, the fundamental after shifting in both modes (an autocorrelation estimator
// over one second after the delay), levels, lengths, block sizes, and the crossfaded mode switch.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "audio/pitch/PitchShiftEngine.h"
#include "audio/pitch/tests/Signals.h"

namespace {

using namespace audio;
using pitch_test::sawtooth;
using pitch_test::sine;

// The fundamental by normalised autocorrelation: the first lag whose value comes within 10 % of the
// best in 100 Hz .. 1.2 kHz, refined by a parabola.
double fundamental(const std::vector<float>& x, int from, int frames, double rate) {
    const int lo = static_cast<int>(rate / 1200), hi = static_cast<int>(rate / 100);
    if (from < 0 || static_cast<size_t>(from) + frames + hi + 1 > x.size()) {
        ADD_FAILURE() << "the window and its lags pass the signal's end";
        return 0;
    }
    std::vector<double> r(static_cast<size_t>(hi + 2));
    // The window's own energy is the same for every lag; the samples are read through a pointer, as
    // this unoptimised test build calls the vector's operator[] for each read.
    const float* const s = x.data();
    double a = 0;
    for (int i = from; i < from + frames; ++i) a += s[i] * s[i];
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double sum = 0, b = 0;
        for (int i = from; i < from + frames; ++i) {
            sum += s[i] * s[i + lag];
            b += s[i + lag] * s[i + lag];
        }
        r[lag] = a > 0 && b > 0 ? sum / std::sqrt(a * b) : 0;
    }
    double best = 0;
    for (int lag = lo; lag <= hi; ++lag) best = std::max(best, r[lag]);
    for (int lag = lo; lag <= hi; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double d = r[lag - 1] - 2 * r[lag] + r[lag + 1];
            const double shift = d != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / d : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

double rms(const std::vector<float>& x, int from, int frames) {
    double sum = 0;
    for (int i = from; i < from + frames; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / frames);
}

// Runs mono input through a tracker and engine as the DSP does: the tracker takes each block, then the
// engine gives as many samples back.
struct Rig {
    Rig(int rate) : tracker(1, rate), engine(&tracker, rate) {}
    std::vector<float> run(std::vector<float> in, int block) {
        std::vector<float> out(in.size(), -7.0f);
        for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block)) {
            const int n = static_cast<int>(std::min<size_t>(block, in.size() - at));
            float* src[] = {in.data() + at};
            float* dst[] = {out.data() + at};
            tracker.analyse(src, 0, n);
            engine.process(dst, 0, n);
        }
        return out;
    }
    CPitchTracker tracker;
    CPitchShiftEngine engine;
};

TEST(PitchShiftEngine, SilentStartAndReportedDelay) {
    struct Case {
        int rate, silent, latency;
    };
    for (const Case c : {Case{44100, 7000, 7032}, Case{96000, 7000, 7032}, Case{22050, 7000, 7032},
                         Case{192000, 12700, 12732}}) {
        Rig rig(c.rate);
        EXPECT_EQ(rig.engine.getLatency(), c.latency) << c.rate;
        EXPECT_EQ(rig.engine.outDelay, c.silent) << c.rate;
        const std::vector<float> out = rig.run(sine(440, c.rate, c.silent + 4000), 512);
        for (int i = 0; i < c.silent; ++i) ASSERT_EQ(out[i], 0.0f) << c.rate << " at " << i;
        EXPECT_GT(rms(out, c.silent + 2000, 2000), 0.2) << c.rate;
    }
}

TEST(SincResampler, KernelsPerRatio) {
    struct Case {
        int in, out, zeroCrossings;
        double cutoff;
    };
    for (const Case c : {Case{100, 100, 2, 0.95}, Case{200, 100, 9, 0.34375}, Case{100, 200, 9, 0.95}}) {
        CSincResampler resampler(1);
        std::vector<float> x(c.in, 1.0f), y(c.out);
        float* src[] = {x.data()};
        float* dst[] = {y.data()};
        int count = c.out;
        resampler.process(src, 0, dst, 0, c.in, &count);
        EXPECT_EQ(count, c.out);
        EXPECT_EQ(resampler.zeroCrossings, c.zeroCrossings) << c.in << "/" << c.out;
        EXPECT_NEAR(resampler.cutoff, c.cutoff, 1e-12) << c.in << "/" << c.out;
        EXPECT_EQ(resampler.fill, CSincResampler::kHistory);
    }
}

TEST(SincResampler, RatioOneDelaysBy32AndKeepsTheCallersRounding) {
    CSincResampler resampler(1);
    const std::vector<float> x = sine(1000, 44100, 4000);
    std::vector<float> y(4000);
    const int before = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    for (int at = 0; at < 4000; at += 1000) {
        float* src[] = {const_cast<float*>(x.data()) + at};
        float* dst[] = {y.data() + at};
        int count = 1000;
        resampler.process(src, 0, dst, 0, 1000, &count);
    }
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(before);
    for (int i = 100; i < 4000; ++i) ASSERT_NEAR(y[i], x[i - 32], 0.01) << i;
}

// The shifted fundamentals in both modes. Switch off: stretch and resample at 2^(cents / 1200);
// switch on: grains (cents differs from the second value, which is 0).
// Grains spaced by half a period cancel a pure tone's odd harmonics, so the sine is not shifted up an
// octave in grain mode; grains spaced by two periods leave gaps between them, so the level is judged
// only where the grains overlap about once.
struct ShiftCase {
    const char* name;
    bool sawtoothInput;
    double hz;
    float cents;
    bool grains;
    bool levelKept = true;
};

class PitchShiftCases : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(PitchShiftCases, FundamentalLevelAndLength) {
    const ShiftCase c = GetParam();
    const int rate = 44100;
    Rig rig(rate);
    rig.engine.setPitch(c.cents, c.grains ? 0.0f : c.cents);
    const int from = 7000 + rate / 4;
    const int frames = from + rate + rate / 50;
    const std::vector<float> in = c.sawtoothInput ? sawtooth(c.hz, rate, frames) : sine(c.hz, rate, frames);
    const std::vector<float> out = rig.run(in, 512);
    ASSERT_EQ(out.size(), in.size());
    const double expected = c.hz * std::exp2(c.cents / 1200.0);
    const double got = fundamental(out, from, rate, rate);
    EXPECT_NEAR(got, expected, expected * 0.005) << c.name;
    const double gain = 20 * std::log10(rms(out, from, rate) / rms(in, from, rate));
    if (c.levelKept) {
        EXPECT_NEAR(gain, 0.0, 1.0) << c.name;
    }
    // Nothing but the silent start is silent (windows longer than the grains' spacing).
    for (int i = 7000 + rate / 10; i < static_cast<int>(out.size()) - 512; i += 256)
        ASSERT_GT(rms(out, i, 512), 0.05) << c.name << " at " << i;
}

INSTANTIATE_TEST_SUITE_P(Shifts, PitchShiftCases,
                         ::testing::Values(ShiftCase{"SineUp3", false, 440, 300, false},
                                           ShiftCase{"SineUp12", false, 440, 1200, false},
                                           ShiftCase{"SineDown12", false, 440, -1200, false},
                                           ShiftCase{"SineUp50Cents", false, 440, 50, false},
                                           ShiftCase{"SawUp3", true, 220, 300, false},
                                           ShiftCase{"SawUp12", true, 220, 1200, false},
                                           ShiftCase{"SawDown12", true, 220, -1200, false},
                                           ShiftCase{"SawUp50Cents", true, 220, 50, false},
                                           ShiftCase{"GrainSineUp3", false, 440, 300, true},
                                           ShiftCase{"GrainSineDown12", false, 440, -1200, true, false},
                                           ShiftCase{"GrainSineUp50Cents", false, 440, 50, true},
                                           ShiftCase{"GrainSawUp3", true, 220, 300, true},
                                           ShiftCase{"GrainSawUp12", true, 220, 1200, true},
                                           ShiftCase{"GrainSawDown12", true, 220, -1200, true, false},
                                           ShiftCase{"GrainSawUp50Cents", true, 220, 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

std::vector<float> noise(int frames, unsigned seed) {
    std::vector<float> x(static_cast<size_t>(frames));
    unsigned state = seed;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 24);
    }
    return x;
}

// At 0 cents the stretcher copies the input straight and the resampler adds its 32 samples: the
// output is the input 7032 samples late, the delay the host is told.
TEST(PitchShiftEngine, ZeroCentsIsTheInputDelayedBy7032) {
    Rig rig(44100);
    const std::vector<float> in = noise(30000, 5);
    const std::vector<float> out = rig.run(in, 441);
    int bestLag = 0;
    double best = -1;
    for (int lag = 6000; lag <= 8000; ++lag) {
        double sum = 0;
        for (int i = 10000; i < 20000; ++i) sum += out[i] * in[i - lag];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 7032);
    EXPECT_EQ(rig.engine.getLatency(), 7032);
    double a = 0, b = 0;
    for (int i = 10000; i < 20000; ++i) {
        a += out[i] * out[i];
        b += in[i - bestLag] * in[i - bestLag];
    }
    EXPECT_GT(best / std::sqrt(a * b), 0.95);
}

// Entering grain mode and back, each a 40 ms crossfade: no gap and no step larger than the tone's
// own slope allows, and the pitch kept across.
TEST(PitchShiftEngine, ModeSwitchesCrossfadeWithoutGapOrStep) {
    const int rate = 44100;
    Rig rig(rate);
    rig.engine.setPitch(300, 300);
    const std::vector<float> in = sine(440, rate, 7000 + 3 * rate / 2);
    std::vector<float> out(in.size());
    int switches = 0;
    for (size_t at = 0; at < in.size(); at += 512) {
        const int n = static_cast<int>(std::min<size_t>(512, in.size() - at));
        if (at == 512 * 30) rig.engine.setPitch(300, 0), ++switches;
        if (at == 512 * 70) rig.engine.setPitch(300, 300), ++switches;
        float* src[] = {const_cast<float*>(in.data()) + at};
        float* dst[] = {out.data() + at};
        rig.tracker.analyse(src, 0, n);
        rig.engine.process(dst, 0, n);
        if (at == 512 * 30) {
            EXPECT_FALSE(rig.engine.resampleMode);
        }
        if (at == 512 * 70) {
            EXPECT_TRUE(rig.engine.resampleMode);
        }
    }
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(rig.engine.switchLength, 1764);
    // A 523 Hz tone of level 0.5 moves at most 0.037 per sample; twice that allows the fade.
    double steepest = 0;
    for (size_t i = 7001; i < out.size(); ++i)
        steepest = std::max<double>(steepest, std::fabs(out[i] - out[i - 1]));
    EXPECT_LT(steepest, 0.08);
    for (int i = 7000 + rate / 10; i < static_cast<int>(out.size()) - 512; i += 256)
        ASSERT_GT(rms(out, i, 512), 0.2) << " at " << i;
    const double expected = 440 * std::exp2(0.25);
    EXPECT_NEAR(fundamental(out, static_cast<int>(out.size()) - rate / 2 - 600, rate / 2, rate), expected,
                expected * 0.005);
}

// How much input has arrived when a chunk is made changes the stretcher's choices, so block sizes and
// rates are not sample-identical, but they keep the pitch, level and silent start.
TEST(PitchShiftEngine, BlockSizesAndRatesKeepPitchLevelAndSilentStart) {
    struct Case {
        int rate;
        std::vector<int> blocks; // cycled
    };
    const Case cases[] = {{44100, {1}},   {44100, {7}},   {44100, {4096}}, {44100, {3, 1000, 17, 511}},
                          {22050, {256}}, {96000, {1024}}};
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.engine.setPitch(300, 300);
        const int from = 7000 + c.rate / 4;
        const std::vector<float> in = sine(440, c.rate, from + c.rate / 2 + c.rate / 50);
        std::vector<float> out(in.size(), -1.0f);
        size_t at = 0;
        for (size_t b = 0; at < in.size(); ++b) {
            const int n = static_cast<int>(std::min<size_t>(c.blocks[b % c.blocks.size()], in.size() - at));
            float* src[] = {const_cast<float*>(in.data()) + at};
            float* dst[] = {out.data() + at};
            rig.tracker.analyse(src, 0, n);
            rig.engine.process(dst, 0, n);
            at += static_cast<size_t>(n);
        }
        for (int i = 0; i < 7000; ++i) ASSERT_EQ(out[i], 0.0f) << c.rate << " at " << i;
        const double expected = 440 * std::exp2(0.25);
        EXPECT_NEAR(fundamental(out, from, c.rate / 2, c.rate), expected, expected * 0.005) << c.rate;
        EXPECT_NEAR(20 * std::log10(rms(out, from, c.rate / 2) / rms(in, from, c.rate / 2)), 0.0, 1.0)
            << c.rate;
    }
}

TEST(PitchShiftEngine, ResetStartsAgainWithTheSilentStart) {
    Rig rig(44100);
    rig.engine.setPitch(1200, 1200);
    (void)rig.run(sine(440, 44100, 20000), 512);
    rig.engine.reset();
    const std::vector<float> out = rig.run(sine(440, 44100, 9000), 512);
    for (int i = 0; i < 7000; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_GT(rms(out, 7500, 1000), 0.2);
    // A zero-frame request changes nothing.
    float* none[] = {nullptr};
    EXPECT_EQ(rig.engine.process(none, 0, 0), 0);
}

TEST(PitchShiftEngine, BrokenInputNeverStopsTheOutput) {
    Rig rig(44100);
    rig.engine.setPitch(700, 0);
    std::vector<float> in = sine(440, 44100, 20000);
    for (int i = 9000; i < 9100; ++i) in[i] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> out = rig.run(in, 300);
    for (float v : out) ASSERT_NE(v, -7.0f);
}

} // namespace
