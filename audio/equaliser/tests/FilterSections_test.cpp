// The equaliser's filter sections: exact pass-throughs at 0 dB, the peaking bandwidth gain, the glide,
// the frequency limit, each recursion against the transfer function of its display coefficients, the
// cuts against sox's two-pole filters, the denormal guard and a broken sample that does not stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/equaliser/FilterSections.h"
#include "audio/equaliser/tests/FloatWav.h"

namespace {

using namespace audio;

constexpr float kRate = 44100.0f;

std::vector<float> Noise(size_t frames, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    std::vector<float> values(frames);
    for (float& v : values) v = sample(random);
    return values;
}

// One channel through a section in place.
std::vector<float> RunSection(CFilterSection& section, std::vector<float> signal) {
    float* rows[] = {signal.data()};
    section.process(rows, rows, static_cast<int>(signal.size()));
    return signal;
}

// The display coefficients' transfer function run in double precision (direct form I).
std::vector<double> Reference(const CFilterSection& section, const std::vector<float>& x) {
    float a[3], b[3];
    section.getCoefficients(0, a, b);
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = b[0] * static_cast<double>(x[i]) + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = v;
    }
    return y;
}

double MagnitudeDb(const CFilterSection& section, double hertz) {
    float a[3], b[3];
    section.getCoefficients(0, a, b);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hertz / kRate);
    const std::complex<double> h =
        (static_cast<double>(b[0]) + static_cast<double>(b[1]) * z1 + static_cast<double>(b[2]) * z1 * z1) /
        (static_cast<double>(a[0]) + static_cast<double>(a[1]) * z1 + static_cast<double>(a[2]) * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

std::unique_ptr<CFilterSection> Make(int which) {
    switch (which) {
    case 0:
        return std::make_unique<CShelvingSection>(kRate, 1, 0);
    case 1:
        return std::make_unique<CShelvingSection>(kRate, 1, 2);
    case 2:
        return std::make_unique<CCutSection>(kRate, 1, 0);
    case 3:
        return std::make_unique<CCutSection>(kRate, 1, 2);
    default:
        return std::make_unique<CPeakingSection>(kRate, 1);
    }
}

TEST(FilterSections, ZeroDecibelsPassesExactly) {
    const std::vector<float> x = Noise(4096, 1);
    for (const int which : {0, 1, 4}) {
        auto section = Make(which);
        section->setActive(0, 1.0f);
        section->setFrequency(0, 1000.0f);
        section->setBandwidth(0, 2.0f);
        section->setGain(0, 5.0f);
        section->setGain(0, 0.0f);
        float a[3], b[3];
        section->getCoefficients(0, a, b);
        EXPECT_EQ(std::vector<float>(b, b + 3), (std::vector<float>{1, 0, 0})) << which;
        EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{1, 0, 0})) << which;
        EXPECT_EQ(RunSection(*section, x), x) << which;
    }
}

TEST(FilterSections, InactiveChannelsAreLeftAlone) {
    CPeakingSection section(kRate, 2);
    section.setGain(0, 6.0f);
    section.setGain(1, 6.0f);
    section.setActive(1, 1.0f);
    std::vector<float> a = Noise(512, 2), b = Noise(512, 3);
    const std::vector<float> before = a;
    float* rows[] = {a.data(), b.data()};
    section.process(rows, rows, 512);
    EXPECT_EQ(a, before);
    section.setGain(7, 3.0f); // no such channel
}

TEST(PeakingSection, BandwidthGainSwitchesAboveSixDecibels) {
    // The response at the lower band edge f0 2^(-N/2) is the bandwidth gain GB: sqrt(G) up to 6 dB
    // (6.01 dB would give 3.005 dB), 3 dB inside G beyond.
    const struct {
        float gain;
        double edgeDb;
    } cases[] = {{6.0f, 3.0}, {-6.0f, -3.0}, {6.01f, 3.01}, {-6.01f, -3.01},
                 {8.0f, 5.0}, {-8.0f, -5.0}, {4.0f, 2.0}};
    for (const auto& c : cases) {
        CPeakingSection section(kRate, 1);
        section.setFrequency(0, 1000.0f);
        section.setBandwidth(0, 1.0f);
        section.setGain(0, c.gain);
        EXPECT_NEAR(MagnitudeDb(section, 1000.0 * std::pow(2.0, -0.5)), c.edgeDb, 2e-3) << c.gain;
        EXPECT_NEAR(MagnitudeDb(section, 1000.0), c.gain, 1e-3) << c.gain;
    }
}

TEST(FilterSections, GlideDoublesTheFrequencyInEightSteps) {
    CPeakingSection section(kRate, 1);
    section.setActive(0, 1.0f);
    section.setGain(0, 6.0f);
    section.setFrequency(0, 1000.0f);
    section.glideEnabled = true;
    section.setFrequency(0, 2000.0f);
    const float start = section.omega[0];
    std::vector<float> one(1, 0.1f);
    int samples = 0;
    while (section.gliding[0] != 0 && samples < 1000) {
        RunSection(section, one);
        ++samples;
        if (section.gliding[0] != 0 && samples % 20 == 0) {
            EXPECT_FLOAT_EQ(section.omega[0], start * std::pow(1.1f, static_cast<float>(samples / 20)))
                << samples;
        }
    }
    EXPECT_EQ(samples, 160);
    EXPECT_FLOAT_EQ(section.omega[0], section.radiansPerHertz * 2000.0f);
    EXPECT_EQ(section.takeChanged(0), 1);
    EXPECT_EQ(section.takeChanged(0), 0);
    EXPECT_NEAR(MagnitudeDb(section, 2000.0), 6.0, 1e-3);
    // Downwards as well.
    section.setFrequency(0, 1000.0f);
    EXPECT_EQ(section.glideDirection[0], -1.0f);
}

TEST(FilterSections, FrequenciesAtHalfTheRateAreHeldOneHertzBelow) {
    for (const float hertz : {22050.0f, 30000.0f}) {
        CCutSection section(kRate, 1, 2);
        section.setFrequency(0, hertz);
        EXPECT_EQ(section.omega[0], section.radiansPerHertz * 22049.0f);
    }
    CCutSection section(kRate, 1, 2);
    section.setFrequency(0, 22049.5f);
    EXPECT_EQ(section.omega[0], section.radiansPerHertz * 22049.5f);
}

// A frequency of 0 Hz (or no number) from a chunk or the skin is held at 1 Hz: every section's
// output stays finite.
TEST(FilterSections, FrequenciesBelowOneHertzAreHeldAtOne) {
    for (int which = 0; which < 5; ++which) {
        for (const float hertz : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
            std::unique_ptr<CFilterSection> section = Make(which);
            section->setActive(0, 1);
            section->setGain(0, 6.0f);
            section->setBandwidth(0, 1.0f);
            section->setFrequency(0, hertz);
            EXPECT_EQ(section->omega[0], section->radiansPerHertz * 1.0f) << which;
            const std::vector<float> y = RunSection(*section, Noise(256, 7));
            for (const float v : y) ASSERT_TRUE(std::isfinite(v)) << which << " at " << hertz;
        }
    }
}

struct RecursionCase {
    int which;
    float hertz;
    float gain;
    float octaves;
    double boundDb = -100.0;
};

class Recursion : public ::testing::TestWithParam<RecursionCase> {};

TEST_P(Recursion, EqualsItsDisplayTransferFunction) {
    const RecursionCase& c = GetParam();
    auto section = Make(c.which);
    section->setActive(0, 1.0f);
    section->setFrequency(0, c.hertz);
    section->setBandwidth(0, c.octaves);
    section->setGain(0, c.gain);
    const std::vector<float> x = Noise(1 << 15, 17);
    const std::vector<float> y = RunSection(*section, x);
    const std::vector<double> reference = Reference(*section, x);
    long double error = 0, energy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        error += (y[i] - reference[i]) * (y[i] - reference[i]);
        energy += reference[i] * reference[i];
    }
    EXPECT_LT(10.0 * std::log10(static_cast<double>(error / energy)), c.boundDb);
}

// Below a few hundred hertz the poles sit so near z = 1 that the display coefficients, rounded to
// float, are themselves a different filter: there the bound is what that rounding leaves.
INSTANTIATE_TEST_SUITE_P(
    Sections, Recursion,
    ::testing::Values(RecursionCase{0, 100.0f, 9.0f, 0, -80.0}, RecursionCase{0, 300.0f, -12.0f, 0},
                      RecursionCase{1, 8000.0f, 6.0f, 0}, RecursionCase{1, 5000.0f, -9.0f, 0},
                      RecursionCase{2, 80.0f, 0, 0, -95.0}, RecursionCase{2, 2000.0f, 0, 0},
                      RecursionCase{3, 12000.0f, 0, 0}, RecursionCase{3, 500.0f, 0, 0},
                      RecursionCase{4, 1000.0f, 12.0f, 1.0f}, RecursionCase{4, 3000.0f, -6.0f, 0.5f},
                      RecursionCase{4, 200.0f, -15.0f, 0.3f}, RecursionCase{4, 15000.0f, 6.0f, 2.0f},
                      RecursionCase{4, 60.0f, 3.0f, 0.1f, -70.0}));

// The largest magnitude of a section's present design: over a logarithmic grid from 5 Hz to half the
// rate, its centre frequency and the grid's ends (a peak's or a shelf's largest gain lies there).
double LoudestGain(const CFilterSection& section) {
    float a[3], b[3];
    section.getCoefficients(0, a, b);
    auto magnitude = [&](double hertz) {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hertz / kRate);
        return std::abs((static_cast<double>(b[0]) + static_cast<double>(b[1]) * z1 +
                         static_cast<double>(b[2]) * z1 * z1) /
                        (1.0 + static_cast<double>(a[1]) * z1 + static_cast<double>(a[2]) * z1 * z1));
    };
    double loudest = std::max(
        {magnitude(0.0), magnitude(kRate / 2.0), magnitude(section.omega[0] / section.radiansPerHertz)});
    for (int i = 0; i <= 200; ++i)
        loudest = std::max(loudest, magnitude(5.0 * std::pow(kRate / 10.0, i / 200.0)));
    return loudest;
}

// A host automating every parameter of a band at every sample: frequency, gain and bandwidth random at
// each sample for half a second of noise, after a resume (frequency changes glide) and without one
// (every change jumps). No output sample of any section comes to more than a few times what the loudest
// design of the last 50 ms gives the input's peak: twice with glides, ten times without (a jump of a
// narrow design's coefficients rings a little before it settles); without glides a direct form's
// states, made by other coefficients, rang up to no number.
TEST(FilterSections, EveryParameterJumpingAtEverySampleStaysWithinItsDesignsGain) {
    constexpr size_t kFrames = 22050, kWindow = 2205;
    constexpr float kPeak = 0.1f;
    for (const bool glides : {true, false})
        for (int which = 0; which < 5; ++which) {
            auto section = Make(which);
            section->setActive(0, 1.0f);
            section->glideEnabled = glides;
            std::mt19937 random(40u + static_cast<unsigned>(which));
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            // The loudest gain of each sample's design, and the largest of the window behind it (a queue
            // of samples whose gains fall).
            std::vector<double> gains(kFrames);
            std::vector<size_t> queue;
            size_t head = 0;
            float design[6] = {}, previous[6] = {};
            double gain = 1.0;
            double worst = 0;
            for (size_t i = 0; i < kFrames; ++i) {
                section->setFrequency(0, 20.0f * std::pow(1000.0f, unit(random)));
                section->setGain(0, -20.0f + 40.0f * unit(random));
                section->setBandwidth(0, 0.1f + 9.9f * unit(random));
                float x = kPeak * (2.0f * unit(random) - 1.0f);
                // The design the sample goes through.
                section->getCoefficients(0, design, design + 3);
                if (i == 0 || std::memcmp(design, previous, sizeof design) != 0) gain = LoudestGain(*section);
                std::memcpy(previous, design, sizeof design);
                float* rows[] = {&x};
                section->process(rows, rows, 1);
                gains[i] = gain;
                while (queue.size() > head && gains[queue.back()] <= gain) queue.pop_back();
                queue.push_back(i);
                if (queue[head] + kWindow <= i) ++head;
                ASSERT_TRUE(std::isfinite(x)) << which << (glides ? " gliding" : " jumping") << " at " << i;
                worst = std::max(worst, std::fabs(x) / (kPeak * std::max(gains[queue[head]], 1.0)));
            }
            EXPECT_LE(worst, glides ? 2.0 : 10.0)
                << "section " << which << (glides ? " gliding" : " jumping") << ": the output came to "
                << worst << " times the loudest design's gain";
        }
}

// A frequency set again at every few samples (a host automating it at blocks of 8 frames) still glides
// to it, a step every 20 samples, rather than each new setting starting the glide's count again.
TEST(FilterSections, AFrequencySetAtEveryBlockStillGlidesToIt) {
    for (int which = 0; which < 5; ++which) {
        auto section = Make(which);
        section->setActive(0, 1.0f);
        section->setFrequency(0, 300.0f);
        section->setGain(0, 6.0f);
        section->setBandwidth(0, 1.0f);
        section->glideEnabled = true;
        std::vector<float> block = Noise(8, 93);
        for (int k = 0; k < 100; ++k) {
            section->setFrequency(0, 3000.0f);
            RunSection(*section, block);
        }
        // 300 Hz to 3 kHz takes 25 steps of 10 %, 500 samples; 800 have passed.
        EXPECT_FLOAT_EQ(section->omega[0], section->radiansPerHertz * 3000.0f) << which;
    }
}

// However the gain and the frequency of a shelf jump (glides off, as before a resume), its state never
// exceeds the largest input sample.
TEST(ShelvingSection, TheStateNeverExceedsTheLargestInputSample) {
    for (const int kind : {0, 2}) {
        CShelvingSection section(kRate, 1, kind);
        section.setActive(0, 1.0f);
        std::mt19937 random(61u + static_cast<unsigned>(kind));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        float largest = 0;
        for (int i = 0; i < 22050; ++i) {
            section.setFrequency(0, 20.0f * std::pow(1000.0f, unit(random)));
            section.setGain(0, -20.0f + 40.0f * unit(random));
            float x = 2.0f * unit(random) - 1.0f;
            largest = std::max(largest, std::fabs(x));
            float* rows[] = {&x};
            section.process(rows, rows, 1);
            ASSERT_LE(std::hypot(section.s0[0], section.s1[0]), largest * (1.0 + 1e-9))
                << kind << " at " << i;
        }
    }
}

// The shelving recursion against a plain direct form of the same double-precision design, over seeded
// noise in blocks of 1, of 37 and of random lengths, from 20 Hz to near half the rate and at the rates'
// extremes.
TEST(ShelvingSection, EqualsItsDesignsDirectFormInAnyBlocks) {
    const struct {
        int kind;
        float rate;
        float hertz;
        float gain;
    } cases[] = {{0, 44100, 20, 12},      {0, 44100, 2000, -20}, {0, 192000, 20, -9},
                 {0, 8000, 1500, 20},     {2, 44100, 200, 6},    {2, 44100, 20000, -12},
                 {2, 192000, 20000, 20},  {2, 8000, 3900, -20},  {0, 48000, 300, 0.01f},
                 {2, 48000, 5000, -0.01f}};
    for (const auto& c : cases) {
        const std::vector<float> x = Noise(8192, 71);
        std::vector<double> reference(x.size());
        {
            CShelvingSection design(c.rate, 1, c.kind);
            design.setFrequency(0, c.hertz);
            design.setGain(0, c.gain);
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (size_t i = 0; i < x.size(); ++i) {
                const double v = design.b0[0] * x[i] + design.b1[0] * x1 + design.b2[0] * x2 -
                                 design.a1[0] * y1 - design.a2[0] * y2;
                x2 = x1;
                x1 = x[i];
                y2 = y1;
                y1 = v;
                reference[i] = v;
            }
        }
        std::mt19937 lengths(3);
        for (const int block : {1, 37, 0}) {
            CShelvingSection section(c.rate, 1, c.kind);
            section.setActive(0, 1.0f);
            section.setFrequency(0, c.hertz);
            section.setGain(0, c.gain);
            std::vector<float> y = x;
            for (size_t at = 0; at < y.size();) {
                const size_t n =
                    std::min(y.size() - at, static_cast<size_t>(block > 0 ? block : 1 + lengths() % 700));
                float* rows[] = {y.data() + at};
                section.process(rows, rows, static_cast<int>(n));
                at += n;
            }
            double worst = 0;
            for (size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - reference[i]));
            EXPECT_LT(worst, 1e-5) << c.kind << " " << c.rate << " Hz " << c.hertz << " Hz " << c.gain
                                   << " dB, blocks of " << block;
        }
    }
}

// A frequency glide steps by samples, and gain and bandwidth changes come in at once, wherever the
// blocks fall: the output is the same whatever the blocks.
TEST(FilterSections, GlidesGoTheSameWayWhateverTheBlocks) {
    for (int which = 0; which < 5; ++which) {
        std::vector<std::vector<float>> outputs;
        std::mt19937 lengths(5);
        for (const int block : {1, 37, 0}) {
            auto section = Make(which);
            section->setActive(0, 1.0f);
            section->setFrequency(0, 300.0f);
            section->setGain(0, -12.0f);
            section->setBandwidth(0, 0.3f);
            section->glideEnabled = true;
            std::vector<float> y = Noise(4096, 81);
            // New targets after sample 1000, where every run ends a block.
            for (size_t at = 0; at < y.size();) {
                size_t n =
                    std::min(y.size() - at, static_cast<size_t>(block > 0 ? block : 1 + lengths() % 300));
                if (at < 1000) n = std::min(n, 1000 - at);
                float* rows[] = {y.data() + at};
                section->process(rows, rows, static_cast<int>(n));
                at += n;
                if (at == 1000) {
                    section->setFrequency(0, 5000.0f);
                    section->setGain(0, 15.0f);
                    section->setBandwidth(0, 4.0f);
                }
            }
            outputs.push_back(y);
        }
        EXPECT_EQ(outputs[1], outputs[0]) << which;
        EXPECT_EQ(outputs[2], outputs[0]) << which;
    }
}

TEST(CutSection, MatchesSoxsTwoPoleFilters) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cut-sections-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<float> x = Noise(22050, 23, 0.25f);
    WriteFloatWav((folder / "in.wav").string(), x, 44100);
    const struct {
        int kind;
        const char* effect;
        float hertz;
    } cases[] = {
        {0, "highpass", 120.0f}, {0, "highpass", 3000.0f}, {2, "lowpass", 8000.0f}, {2, "lowpass", 400.0f}};
    for (const auto& c : cases) {
        const std::string out = (folder / "out.wav").string();
        const std::string command = "sox " + (folder / "in.wav").string() + " -e floating-point " + out +
                                    " " + c.effect + " " + std::to_string(c.hertz) +
                                    " 0.70710678q 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "sox must be installed: " << command;
        const std::vector<float> sox = ReadFloatWav(out);
        ASSERT_EQ(sox.size(), x.size());
        CCutSection section(kRate, 1, c.kind);
        section.setActive(0, 1.0f);
        section.setFrequency(0, c.hertz);
        const std::vector<float> y = RunSection(section, x);
        double worst = 0;
        for (size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(y[i] - sox[i])));
        EXPECT_LT(worst, 1e-5) << c.effect << " " << c.hertz;
    }
    std::filesystem::remove_all(folder);
}

TEST(FilterSections, DenormalGuardLeavesExactZerosAfterABurst) {
    EXPECT_FALSE(TakeDenormalFlag() && TakeDenormalFlag()) << "the flag is cleared by a read";
    volatile float tiny = 1e-39f;
    volatile float product = tiny * 0.5f;
    (void)product;
#if defined(__x86_64__)
    EXPECT_TRUE(TakeDenormalFlag());
    EXPECT_FALSE(TakeDenormalFlag());
#endif
    for (const int which : {0, 1, 2, 3, 4}) {
        auto section = Make(which);
        section->setActive(0, 1.0f);
        section->setFrequency(0, 1000.0f);
        section->setBandwidth(0, 1.0f);
        section->setGain(0, 9.0f);
        RunSection(*section, Noise(44100, 5, 0.9f));
        // 10 s of zeros in blocks of 512; the states reach exact zero within the length of the burst.
        std::vector<float> zeros(512, 0.0f);
        int blocks = 0;
        auto states = [&]() {
            if (auto* s = dynamic_cast<CShelvingSection*>(section.get()))
                return s->s0[0] != 0.0 || s->s1[0] != 0.0;
            if (auto* s = dynamic_cast<CCutSection*>(section.get()))
                return s->s0[0] != 0.0f || s->s1[0] != 0.0f || s->s2[0] != 0.0f || s->s3[0] != 0.0f;
            auto* s = dynamic_cast<CPeakingSection*>(section.get());
            return s->s1[0] != 0.0f || s->s2[0] != 0.0f || s->s3[0] != 0.0f;
        };
        int zeroAt = -1;
        for (; blocks < 861; ++blocks) {
            RunSection(*section, zeros);
            if (zeroAt < 0 && !states()) zeroAt = blocks;
        }
        EXPECT_FALSE(states()) << which;
        EXPECT_GE(zeroAt, 0) << which;
        EXPECT_LE(zeroAt * 512, 44100) << which;
    }
}

// One sample that is no number or infinite (in a block of noise, or a block of it alone) spoils that
// block of every section, and the next block is the filter of the noise from silence again.
TEST(FilterSections, ABrokenSampleDoesNotOutliveItsBlock) {
    for (const int which : {0, 1, 2, 3, 4})
        for (const float broken : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY})
            for (const size_t length : {size_t{1}, size_t{512}}) {
                auto section = Make(which);
                auto fresh = Make(which);
                for (CFilterSection* s : {section.get(), fresh.get()}) {
                    s->setActive(0, 1.0f);
                    s->setFrequency(0, 1000.0f);
                    s->setBandwidth(0, 1.0f);
                    s->setGain(0, 9.0f);
                }
                std::vector<float> spoilt = Noise(length, 8);
                spoilt[length / 2] = broken;
                RunSection(*section, spoilt);
                const std::vector<float> next = Noise(4096, 9);
                EXPECT_EQ(RunSection(*section, next), RunSection(*fresh, next))
                    << which << " " << broken << " in a block of " << length;
            }
}

} // namespace
