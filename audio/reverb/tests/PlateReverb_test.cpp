// The plate reverberator: the dry path at mix 0, the pre-delay's least delay, the decay rule, the
// input shelves' transparency and inverse pairs, their gains changed at every sample, lines kept at the
// capacity the largest size needs, the lengths at another rate, the impulse response at every parameter
// corner, flushed states after a burst and recovery from a broken sample or a state gone wild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

#include "audio/reverb/PlateReverb.h"

namespace {

using namespace audio;

std::vector<float> Noise(size_t frames, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    std::vector<float> values(frames);
    for (float& v : values) v = sample(random);
    return values;
}

// Stereo through the plate in blocks of 512.
std::vector<std::vector<float>> RunPlate(CPlateReverb& plate, std::vector<std::vector<float>> signal) {
    std::vector<std::vector<float>> out(signal.size(), std::vector<float>(signal[0].size()));
    for (size_t at = 0; at < signal[0].size(); at += 512) {
        const int n = static_cast<int>(std::min<size_t>(512, signal[0].size() - at));
        std::vector<float*> in, dst;
        for (auto& row : signal) in.push_back(row.data() + at);
        for (auto& row : out) dst.push_back(row.data() + at);
        plate.process(in.data(), dst.data(), n);
    }
    return out;
}

// The delay a line reads at: from its read position to its write position, the whole capacity when
// the two meet (the read comes before the write).
int LineDelay(const CPlateDelay& line) {
    const int distance = (line.writeIndex - line.readIndex + line.capacity) % line.capacity;
    return distance == 0 ? line.capacity : distance;
}

TEST(PlateReverb, MixZeroGivesTheInput) {
    for (const int channels : {1, 2}) {
        CPlateReverb plate(44100, channels, channels, 512);
        plate.setMix(0.0f);
        plate.setLowDamping(-9.0f);
        std::vector<std::vector<float>> in;
        for (int c = 0; c < channels; ++c) in.push_back(Noise(10000, 3 + c));
        EXPECT_EQ(RunPlate(plate, in), in) << channels;
    }
}

// A mono plate whose first tank line could not be allocated passes its dry input, not the stale
// samples of the buffer it writes into.
TEST(PlateReverb, MonoWithoutATankLinePassesTheDryInput) {
    CPlateReverb plate(44100, 1, 1, 512);
    plate.setMix(100.0f);
    plate.tank[0].buffer.clear();
    std::vector<std::vector<float>> in = {Noise(2048, 11)};
    std::vector<std::vector<float>> out = {std::vector<float>(2048, 0.75f)};
    for (size_t at = 0; at < 2048; at += 512) {
        float* src[] = {in[0].data() + at};
        float* dst[] = {out[0].data() + at};
        plate.process(src, dst, 512);
    }
    EXPECT_EQ(out, in);
}

TEST(PlateDelay, DelaysTicksAndTaps) {
    CPlateDelay line;
    line.allocate(8);
    line.setDelay(1, 0);
    std::vector<float> out;
    for (int i = 0; i < 6; ++i) out.push_back(line.tick(static_cast<float>(i + 1)));
    EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    // The tap p reads the sample written p - 1 ticks before the current one.
    EXPECT_EQ(line.tap(1), 6.0f);
    EXPECT_EQ(line.tap(3), 4.0f);
    // A delay beyond the capacity reallocates the line: cleared, delay the whole new capacity.
    line.setDelay(12, 1024);
    EXPECT_EQ(line.capacity, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(line.tick(1.0f), 0.0f);
    EXPECT_EQ(line.tick(1.0f), 1.0f);
    line.setDelay(0, 0);
    EXPECT_EQ(line.capacity, 12);
    CPlateDelay none;
    none.allocate(1);
    EXPECT_EQ(none.tick(0.25f), 0.25f);
}

TEST(PlateReverb, ZeroPreDelayStillDelaysTheWetPathByOneSample) {
    CPlateReverb plate(44100, 2, 2, 512);
    plate.setPreDelay(0.0f);
    // After the cross-fade of 1024 samples the line reads one sample behind its write.
    for (int i = 0; i < 1024; ++i) plate.preDelay[0].tick(0.0f);
    EXPECT_EQ(plate.preDelay[0].tick(1.0f), 0.0f);
    EXPECT_EQ(plate.preDelay[0].tick(0.0f), 1.0f);
    plate.setPreDelay(10.0f);
    EXPECT_EQ((plate.preDelay[1].writeIndex - plate.preDelay[1].readIndex + 5000) % 5000, 442);
    // Beyond 5000 samples the line is reallocated to the new delay.
    plate.setPreDelay(200.0f);
    EXPECT_EQ(plate.preDelay[0].capacity, 8821);
}

TEST(PlateReverb, DecayFollowsAbsorptionAndSize) {
    const struct {
        float absorption;
        float size;
        float decay;
        float sizeFactor;
    } cases[] = {{1.0f, 50.0f, 0.1f, 0.0f}, {0.0f, 100.0f, 0.462f, 1.3499f}, {0.0f, 0.0f, 0.1f, 0.1227f}};
    for (const auto& c : cases) {
        CPlateReverb plate(44100, 2, 2, 512);
        plate.setSize(c.size);
        plate.setAbsorption(c.absorption);
        EXPECT_NEAR(plate.decay, c.decay, 1e-3) << c.absorption << " " << c.size;
        if (c.sizeFactor > 0) {
            EXPECT_NEAR(plate.size, c.sizeFactor, 1e-4);
        }
    }
    // A size factor above 1 lengthens every line beyond its base length, within the capacity it was
    // made with: no line is reallocated, and each delay is its base length times the factor, however
    // often the size changes.
    CPlateReverb plate(44100, 2, 2, 512);
    const int tankCapacity = plate.tank[0].capacity;
    const int allpassCapacity = plate.allpass[4].line.capacity;
    for (int change = 0; change < 32; ++change) {
        plate.setSize(change % 2 == 0 ? 100.0f : 98.0f);
        const int tankDelay = static_cast<int>(4217.0f * plate.size);
        const int allpassDelay = static_cast<int>(plate.scaledLengths[4] * plate.size);
        ASSERT_EQ(plate.tank[0].capacity, tankCapacity) << change;
        ASSERT_EQ(plate.allpass[4].line.capacity, allpassCapacity) << change;
        EXPECT_EQ(LineDelay(plate.tank[0]), tankDelay) << change;
        EXPECT_EQ(LineDelay(plate.allpass[4].line), allpassDelay) << change;
    }
}

TEST(ShelfFilter, SmallGainsAreTransparentAndACutUndoesTheBoost) {
    for (const float dB : {-0.3f, 0.0f, 0.3f}) {
        for (const int design : {1, 3}) {
            CShelfFilter filter;
            filter.setup(design, design == 1 ? 800.0f : 1000.0f, 44100.0f);
            filter.setGain(5.0f);
            filter.setGain(dB);
            const std::vector<float> x = Noise(2048, 9);
            std::vector<float> y(x.size());
            filter.process(x.data(), y.data(), 2048);
            EXPECT_EQ(y, x) << dB;
        }
    }
    for (const float dB : {2.0f, 6.0f, 12.0f}) {
        for (const int design : {1, 3}) {
            CShelfFilter cut;
            CShelfFilter boost;
            cut.setup(design, design == 1 ? 800.0f : 1000.0f, 44100.0f);
            boost.setup(design, design == 1 ? 800.0f : 1000.0f, 44100.0f);
            cut.setGain(-dB);
            boost.setGain(dB);
            const std::vector<float> x = Noise(8192, 11);
            std::vector<float> y(x.size());
            cut.process(x.data(), y.data(), 8192);
            boost.process(y.data(), y.data(), 8192);
            double worst = 0;
            for (size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, static_cast<double>(std::fabs(y[i] - x[i])));
            EXPECT_LT(worst, 1e-4) << dB << " " << design;
            // The boost reaches its gain at the far end of its shelf.
            const double hertz = design == 1 ? 20.0 : 20000.0;
            const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hertz / 44100.0);
            const std::complex<double> h =
                (static_cast<double>(boost.b0) + static_cast<double>(boost.b1) * z1 +
                 static_cast<double>(boost.b2) * z1 * z1) /
                (1.0 + static_cast<double>(boost.a1) * z1 + static_cast<double>(boost.a2) * z1 * z1);
            EXPECT_NEAR(20.0 * std::log10(std::abs(h)), dB, 0.5) << dB << " " << design;
        }
    }
}

// The largest magnitude of a shelf's present design over a logarithmic grid from 5 Hz to half the rate
// and at its ends.
double LoudestShelfGain(const CShelfFilter& filter) {
    auto magnitude = [&](double hertz) {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hertz / filter.sampleRate);
        return std::abs(
            (static_cast<double>(filter.b0) + static_cast<double>(filter.b1) * z1 +
             static_cast<double>(filter.b2) * z1 * z1) /
            (1.0 + static_cast<double>(filter.a1) * z1 + static_cast<double>(filter.a2) * z1 * z1));
    };
    double loudest = std::max(magnitude(0.0), magnitude(filter.sampleRate / 2.0));
    for (int i = 0; i <= 200; ++i)
        loudest = std::max(loudest, magnitude(5.0 * std::pow(filter.sampleRate / 10.0, i / 200.0)));
    return loudest;
}

// A host automating a damping at every sample: the shelf's gain random over the effect's range (-24 to 0
// dB, and boosts as far) at each sample of half a second of noise. No output sample comes to more than
// twice what the loudest design of the last 50 ms gives the input's peak, and the gain ends where it was
// last sent.
TEST(ShelfFilter, AGainChangedAtEverySampleStaysWithinItsDesignsGain) {
    constexpr size_t kFrames = 22050, kWindow = 2205;
    constexpr float kPeak = 0.1f;
    for (const int design : {1, 3}) {
        CShelfFilter filter;
        filter.setup(design, design == 1 ? 800.0f : 1000.0f, 44100.0f);
        std::mt19937 random(90u + static_cast<unsigned>(design));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<double> gains(kFrames);
        std::vector<size_t> queue;
        size_t head = 0;
        double worst = 0;
        float last = 0;
        for (size_t i = 0; i < kFrames; ++i) {
            last = -24.0f + 48.0f * unit(random);
            filter.setGain(last);
            float x = kPeak * (2.0f * unit(random) - 1.0f);
            const double gain = LoudestShelfGain(filter);
            filter.process(&x, &x, 1);
            gains[i] = gain;
            while (queue.size() > head && gains[queue.back()] <= gain) queue.pop_back();
            queue.push_back(i);
            if (queue[head] + kWindow <= i) ++head;
            ASSERT_TRUE(std::isfinite(x)) << design << " at " << i;
            worst = std::max(worst, std::fabs(x) / (2.0 * kPeak * std::max(gains[queue[head]], 1.0)));
        }
        EXPECT_LE(worst, 1.0) << "design " << design << ": the output came to " << worst
                              << " times twice the loudest design's gain";
        std::vector<float> quiet(2048, 0.01f);
        filter.process(quiet.data(), quiet.data(), 2048);
        EXPECT_EQ(filter.gainDb, last) << design;
    }
}

// A gain glide steps by samples: the output is the same whatever the blocks, and a filter at rest takes
// a new gain at once.
TEST(ShelfFilter, AGlideGoesTheSameWayWhateverTheBlocks) {
    for (const int design : {1, 3}) {
        std::vector<std::vector<float>> outputs;
        std::mt19937 lengths(7);
        for (const int block : {1, 37, 0}) {
            CShelfFilter filter;
            filter.setup(design, design == 1 ? 800.0f : 1000.0f, 44100.0f);
            filter.setGain(-18.0f);
            EXPECT_EQ(filter.gainDb, -18.0f) << "at rest";
            std::vector<float> y = Noise(4096, 12);
            for (size_t at = 0; at < y.size();) {
                size_t n =
                    std::min(y.size() - at, static_cast<size_t>(block > 0 ? block : 1 + lengths() % 300));
                if (at < 1000) n = std::min(n, 1000 - at);
                filter.process(y.data() + at, y.data() + at, static_cast<int>(n));
                at += n;
                if (at == 1000) filter.setGain(-3.0f);
            }
            EXPECT_EQ(filter.gainDb, -3.0f) << design;
            outputs.push_back(y);
        }
        EXPECT_EQ(outputs[1], outputs[0]) << design;
        EXPECT_EQ(outputs[2], outputs[0]) << design;
    }
}

TEST(PlateReverb, LengthsAt48000AreThe44100OnesScaled) {
    CPlateReverb at44(44100, 2, 2, 512);
    CPlateReverb at48(48000, 2, 2, 512);
    const int tank[4] = {4217, 4453, 3163, 3719};
    const int allpass[6] = {379, 277, 908, 672, 2656, 1800};
    const int taps[10] = {263, 2971, 1993, 1997, 1063, 353, 3631, 2111, 2677, 127};
    // Every line starts with half its length.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at44.tankLengths[static_cast<size_t>(i)], tank[i]);
        EXPECT_EQ(at48.tankLengths[static_cast<size_t>(i)], static_cast<int>(tank[i] * 48000.0 / 44100.0))
            << i;
        EXPECT_EQ(LineDelay(at48.tank[static_cast<size_t>(i)]),
                  static_cast<int>(tank[i] * 48000.0 / 44100.0) / 2);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<int>(at44.scaledLengths[static_cast<size_t>(i)]), allpass[i]);
        EXPECT_EQ(static_cast<int>(at48.scaledLengths[static_cast<size_t>(i)]),
                  static_cast<int>(allpass[i] * 48000.0 / 44100.0))
            << i;
        EXPECT_EQ(LineDelay(at48.allpass[static_cast<size_t>(i)].line),
                  static_cast<int>(allpass[i] * 48000.0 / 44100.0) / 2);
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(at44.taps[static_cast<size_t>(i)], taps[i] / 2);
        EXPECT_EQ(at48.taps[static_cast<size_t>(i)], static_cast<int>(taps[i] * 48000.0 / 44100.0 * 0.5))
            << i;
    }
}

// At a low rate every length scales down with it, so the sixteen corners stay cheap to run.
TEST(PlateReverb, ImpulseResponsesAtEveryCornerStayFiniteAndDecay) {
    constexpr int kCornerRate = 11025;
    for (const float absorption : {0.0f, 1.0f})
        for (const float size : {0.0f, 100.0f})
            for (const float density : {0.0f, 100.0f})
                for (const float damping : {-12.0f, 12.0f}) {
                    CPlateReverb plate(kCornerRate, 2, 2, 512);
                    plate.setAbsorption(absorption);
                    plate.setSize(size);
                    plate.setDensity(density);
                    plate.setLowDamping(damping);
                    plate.setHighDamping(damping);
                    plate.setMix(100.0f);
                    plate.setPreDelay(0.0f);
                    std::vector<std::vector<float>> in(2, std::vector<float>(6 * kCornerRate, 0.0f));
                    in[0][0] = in[1][0] = 1.0f;
                    const auto out = RunPlate(plate, in);
                    // Energy per second after the first, each below the one before.
                    double previous = INFINITY;
                    for (size_t second = 1; second < 6; ++second) {
                        double energy = 0;
                        for (const auto& row : out)
                            for (size_t i = second * kCornerRate; i < (second + 1) * kCornerRate; ++i) {
                                ASSERT_TRUE(std::isfinite(row[i]));
                                energy += static_cast<double>(row[i]) * row[i];
                            }
                        EXPECT_LE(energy, previous)
                            << absorption << " " << size << " " << density << " " << damping;
                        previous = energy;
                    }
                }
}

TEST(PlateReverb, StatesFlushToExactZeroAfterABurst) {
    CPlateReverb plate(44100, 2, 2, 512);
    plate.setAbsorption(0.0f);
    plate.setSize(100.0f);
    plate.setHighDamping(6.0f);
    std::vector<std::vector<float>> burst = {Noise(44100, 1, 0.9f), Noise(44100, 2, 0.9f)};
    RunPlate(plate, burst);
    std::vector<std::vector<float>> zeros(2, std::vector<float>(441000, 0.0f));
    const auto out = RunPlate(plate, zeros);
    EXPECT_EQ(plate.feedback[1], 0.0f);
    EXPECT_EQ(plate.feedback[2], 0.0f);
    EXPECT_EQ(plate.damping[0], 0.0f);
    EXPECT_EQ(plate.damping[1], 0.0f);
    for (const auto& unit : plate.allpass) EXPECT_EQ(unit.feedback, 0.0f);
    for (const auto& filter : plate.shelf) {
        EXPECT_EQ(filter.y1, 0.0f);
        EXPECT_EQ(filter.y2, 0.0f);
    }
    for (const auto& row : out) EXPECT_EQ(row.back(), 0.0f);
}

TEST(PlateReverb, ABrokenSampleDoesNotSilenceItForEver) {
    CPlateReverb plate(44100, 2, 2, 512);
    plate.setMix(100.0f);
    std::vector<std::vector<float>> in = {Noise(44100, 4), Noise(44100, 5)};
    in[0][100] = NAN;
    const auto out = RunPlate(plate, in);
    for (size_t i = 22050; i < 44100; ++i)
        ASSERT_TRUE(std::isfinite(out[0][i]) && std::isfinite(out[1][i])) << i;
    double energy = 0;
    for (size_t i = 22050; i < 44100; ++i) energy += out[0][i] * out[0][i];
    EXPECT_GT(energy, 1.0);
}

// A finite state far beyond any signal a host sends (a filter gone wrong) starts the plate again from
// silence, as a sample that is no number does: once it has gone round the tank's lines, the plate
// answers noise as loudly as a fresh one does, not with the state ringing on.
TEST(PlateReverb, AStateBeyondTheBoundStartsItAgain) {
    const std::vector<std::vector<float>> next = {Noise(4096, 15), Noise(4096, 16)};
    auto peak = [](const std::vector<std::vector<float>>& rows) {
        float largest = 0;
        for (const auto& row : rows)
            for (const float v : row) largest = std::max(largest, std::fabs(v));
        return largest;
    };
    CPlateReverb fresh(44100, 2, 2, 512);
    fresh.setMix(100.0f);
    const float expected = peak(RunPlate(fresh, next));
    for (int which = 0; which < 4; ++which) {
        CPlateReverb plate(44100, 2, 2, 512);
        plate.setMix(100.0f);
        RunPlate(plate, {Noise(512, 13), Noise(512, 14)});
        const float wild = 1000.0f * kPlateStateBound;
        if (which == 0) plate.damping[1] = wild;
        if (which == 1) plate.feedback[2] = -wild;
        if (which == 2) plate.allpass[3].feedback = wild;
        if (which == 3) plate.shelf[2].y1 = wild;
        // The check runs at the end of each call and sees what leaves the tank's lines: until the state
        // has gone round them once, the taps may still sound it.
        RunPlate(plate, {std::vector<float>(16384, 0.0f), std::vector<float>(16384, 0.0f)});
        EXPECT_LT(peak(RunPlate(plate, next)), 2.0f * expected) << which;
    }
}

TEST(ReverbDsp, SuspendStartsTheTankFromSilence) {
    CReverbDsp dsp(2, 44100, 2, 512);
    EXPECT_EQ(dsp.getLatency(), 0);
    dsp.plate->setMix(100.0f);
    std::vector<std::vector<float>> loud = {Noise(512, 6), Noise(512, 7)};
    std::vector<std::vector<float>> out(2, std::vector<float>(512));
    std::vector<float*> in = {loud[0].data(), loud[1].data()};
    std::vector<float*> dst = {out[0].data(), out[1].data()};
    for (int k = 0; k < 20; ++k) dsp.CPluginDsp::process(in.data(), dst.data(), 512, false);
    dsp.onSleep();
    for (const auto& line : dsp.plate->tank)
        for (const float v : line.buffer) ASSERT_EQ(v, 0.0f);
    std::vector<std::vector<float>> silence(2, std::vector<float>(512, 0.0f));
    std::vector<float*> quiet = {silence[0].data(), silence[1].data()};
    dsp.CPluginDsp::process(quiet.data(), dst.data(), 512, false);
    for (const auto& row : out)
        for (const float v : row) ASSERT_EQ(v, 0.0f);
}

} // namespace
