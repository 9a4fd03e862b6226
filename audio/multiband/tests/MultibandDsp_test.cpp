// The multiband crossover and band processing: the exact band sum and its latency for any block size,
// bit-identical output whatever the host's split (crossover changes too), a crossover change's warm-up
// and cross-fade, the starting band edges, the band levels against the design, solo, the crossover
// limits and sweeps, the band compressor's lookahead, flushed states and recovery from a broken sample.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/framework/tests/EffectHarness.h"
#include "audio/multiband/MultibandDsp.h"

namespace {

using namespace audio;

constexpr double kFullTurn = 2.0 * std::numbers::pi;

using Channels = audio::testing::ChannelRows;

Channels Noise(int channels, size_t frames, float amplitude, unsigned seed) {
    Channels signal(channels, frames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    for (auto& row : signal.data)
        for (float& value : row) value = sample(random);
    return signal;
}

Channels Tone(int channels, size_t frames, double hertz, double rate, float amplitude) {
    Channels signal(channels, frames);
    for (auto& row : signal.data)
        for (size_t i = 0; i < frames; ++i)
            row[i] =
                amplitude * static_cast<float>(std::sin(kFullTurn * hertz * static_cast<double>(i) / rate));
    return signal;
}

// Compression that changes nothing: ratio 1 leaves every gain at 1 whatever the level.
void Transparent(CMultibandCore& core) {
    for (auto& compressor : core.compressors) {
        compressor->setThreshold(0.0f);
        compressor->setRatio(1.0f);
    }
}

// The whole signal through the DSP in host calls of the given sizes, repeated.
Channels RunDsp(CMultibandDsp& dsp, Channels& in, const std::vector<int>& split) {
    Channels out(static_cast<int>(in.data.size()), in.data[0].size());
    const size_t frames = in.data[0].size();
    size_t done = 0;
    for (size_t call = 0; done < frames; ++call) {
        const int n = static_cast<int>(
            std::min<size_t>(static_cast<size_t>(split[call % split.size()]), frames - done));
        auto src = in.at(done);
        auto dst = out.at(done);
        dsp.CPluginDsp::process(src.data(), dst.data(), n, false);
        done += static_cast<size_t>(n);
    }
    return out;
}

// The signal through the core in one push.
Channels RunCore(CMultibandCore& core, Channels& in) {
    Channels out(static_cast<int>(in.data.size()), in.data[0].size());
    core.push(in.rows.data(), out.rows.data(), static_cast<int>(in.data[0].size()));
    return out;
}

double Rms(const std::vector<float>& row, size_t from, size_t to) {
    long double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<long double>(row[i]) * row[i];
    return std::sqrt(static_cast<double>(sum / static_cast<long double>(to - from)));
}

class Identity : public ::testing::TestWithParam<int> {};

TEST_P(Identity, OutputIsTheInputDelayedByTheLatency) {
    const int n = GetParam();
    CMultibandDsp dsp(2, 44100, 2, n);
    Transparent(*dsp.core);
    const int latency = dsp.getLatency();
    EXPECT_EQ(latency, 87 + 2 * (n / 2) + n);
    const size_t frames = static_cast<size_t>(latency) + 3000;
    Channels in = Noise(2, frames, 0.5f, 11);
    Channels out = RunDsp(dsp, in, {n});
    for (size_t c = 0; c < 2; ++c) {
        // Before the first sample arrives the bands cancel to float rounding.
        for (size_t i = 0; i < static_cast<size_t>(latency); ++i)
            ASSERT_NEAR(out.data[c][i], 0.0f, 1e-5) << i;
        for (size_t i = static_cast<size_t>(latency); i < frames; ++i)
            ASSERT_NEAR(out.data[c][i], in.data[c][i - static_cast<size_t>(latency)], 1e-5) << c << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, Identity, ::testing::Values(1, 2, 3, 64, 441, 512, 4096));

TEST(MultibandDsp, EveryRateSumsItsBandsExactly) {
    for (const int rate : {8000, 22050, 32000, 96000, 192000}) {
        CMultibandDsp dsp(2, rate, 2, 256);
        Transparent(*dsp.core);
        // A crossover near half the rate is held at 0.35 of the rate, where its design is stable.
        dsp.core->setCrossoverFrequency(0.45 * rate, 2);
        dsp.core->setCrossoverFrequency(0.45 * rate, 1);
        const double held = rate == 32000 ? 12800.0 : rate == 22050 ? 8750.0 : 0.35 * rate;
        EXPECT_EQ(dsp.core->bandEdges[1].second, held) << rate;
        EXPECT_EQ(dsp.core->bandEdges[0].second, 0.35 * rate) << rate;
        const auto latency = static_cast<size_t>(dsp.getLatency());
        EXPECT_EQ(latency, static_cast<size_t>(rate / 500 - 1 + 256 + 256)) << rate;
        Channels in = Noise(2, latency + 2000, 0.5f, 13);
        Channels out = RunDsp(dsp, in, {256});
        for (size_t i = latency; i < latency + 2000; ++i)
            ASSERT_NEAR(out.data[1][i], in.data[1][i - latency], 1e-5) << rate << " " << i;
        for (const auto& stage : dsp.core->crossovers)
            for (int32_t k = 0; k < stage->designer.sectionCount; ++k) {
                const std::complex<double> d1 = stage->designer.sections[4 + 4 * static_cast<size_t>(k)];
                const std::complex<double> d2 = stage->designer.sections[5 + 4 * static_cast<size_t>(k)];
                const std::complex<double> root = std::sqrt(d1 * d1 - 4.0 * d2);
                EXPECT_LT(std::abs((-d1 + root) / 2.0), 0.999) << rate;
                EXPECT_LT(std::abs((-d1 - root) / 2.0), 0.999) << rate;
            }
    }
}

TEST(MultibandDsp, LatencyAt44100With512Frames) {
    CMultibandDsp dsp(2, 44100, 0, 512);
    EXPECT_EQ(dsp.getLatency(), 1111);
    CMultibandDsp at48(1, 48000, 0, 256);
    EXPECT_EQ(at48.getLatency(), 95 + 256 + 256);
}

TEST(MultibandDsp, HostSplitsGiveBitIdenticalOutput) {
    std::vector<std::vector<float>> reference;
    for (const std::vector<int>& split : {std::vector<int>{512}, {1}, {7}, {100, 3, 512, 77, 1, 300}}) {
        CMultibandDsp dsp(2, 44100, 2, 512);
        dsp.setThreshold(-30.0f, 1);
        dsp.setRatio(4.0f, 1);
        Channels in = Noise(2, 20000, 0.8f, 5);
        Channels out = RunDsp(dsp, in, split);
        if (reference.empty())
            reference = out.data;
        else
            EXPECT_EQ(out.data, reference) << split.size();
    }
}

// A crossover moved while sound runs, at the same frames whatever the host's split: the output is
// the same, bit for bit, for calls of 512, 1, 7 and mixed lengths.
TEST(MultibandDsp, CrossoverChangesSoundTheSameWhateverTheHostsSplit) {
    std::vector<std::vector<float>> reference;
    for (const std::vector<int>& split : {std::vector<int>{512}, {1}, {7}, {100, 3, 512, 77, 1, 300}}) {
        CMultibandDsp dsp(2, 44100, 2, 512);
        dsp.setThreshold(-30.0f, 1);
        dsp.setRatio(4.0f, 1);
        Channels in = Noise(2, 30000, 0.8f, 6);
        Channels out(2, 30000);
        size_t done = 0;
        for (size_t call = 0; done < 30000; ++call) {
            // A new crossover every 1000 frames: the calls end there.
            size_t n = std::min<size_t>(static_cast<size_t>(split[call % split.size()]), 30000 - done);
            n = std::min(n, 1000 - done % 1000);
            if (done % 1000 == 0)
                dsp.setCrossover(std::log2(200.0f + static_cast<float>(done / 1000 % 7) * 700.0f), 1);
            auto src = in.at(done);
            auto dst = out.at(done);
            dsp.CPluginDsp::process(src.data(), dst.data(), static_cast<int>(n), false);
            done += n;
        }
        if (reference.empty())
            reference = out.data;
        else
            EXPECT_EQ(out.data, reference) << split.size();
    }
}

// A new cutoff while the stage runs: until the new design has warmed up from cleared states the stage
// sounds as the old design going on; then it fades to the new one over as long, and from there on it
// is a stage made with the new cutoff and started from silence at the change. Cutoffs asked for during a
// change wait, and the last of them comes next.
TEST(ZeroPhaseLowpass, ACutoffChangeWarmsUpFromSilenceThenCrossFades) {
    constexpr int kBlock = 64;
    CZeroPhaseLowpass stage(1, 48000, kBlock, -1, 500.0, 4);
    CZeroPhaseLowpass old(1, 48000, kBlock, -1, 500.0, 4);
    CZeroPhaseLowpass next(1, 48000, kBlock, -1, 3000.0, 4);
    ASSERT_EQ(stage.warmUpFrames, 960);
    ASSERT_EQ(stage.fadeFrames, 960);
    Channels in = Noise(1, 200 * kBlock, 0.5f, 21);
    std::vector<float> a(kBlock), b(kBlock), c(kBlock);
    float* rows[] = {a.data()};
    float* oldRows[] = {b.data()};
    float* nextRows[] = {c.data()};
    int since = -1;
    for (int block = 0; block < 200; ++block) {
        auto src = in.at(static_cast<size_t>(block * kBlock));
        if (block == 20) {
            stage.setCutoff(3000);
            EXPECT_TRUE(stage.changing());
            since = 0;
        }
        stage.process(src.data(), rows);
        old.process(src.data(), oldRows);
        if (since >= 0) next.process(src.data(), nextRows);
        if (since == 3) {
            stage.setCutoff(1000);
            stage.setCutoff(2000);
            EXPECT_EQ(stage.requestedCutoff(), 2000);
        }
        for (int i = 0; i < kBlock && since >= 0 && since < 30; ++i) {
            const int faded = since * kBlock + i + 1 - 960;
            float expected = b[static_cast<size_t>(i)];
            if (faded > 0) {
                const float w = faded >= 960 ? 1.0f : static_cast<float>(faded) / 960.0f;
                expected += w * (c[static_cast<size_t>(i)] - expected);
            }
            ASSERT_EQ(a[static_cast<size_t>(i)], expected)
                << "block " << since << " of the change, frame " << i;
        }
        if (since < 0) {
            ASSERT_EQ(a, b) << block;
        } else {
            ++since;
        }
        // The first change ends after 30 blocks and the waiting one begins; it ends 30 blocks later.
        if (since == 29 || since == 30) {
            EXPECT_TRUE(stage.changing()) << since;
        }
        if (since == 60) {
            EXPECT_FALSE(stage.changing());
        }
    }
    EXPECT_NEAR(stage.designer.record.passEdge1 / kFullTurn, 2000.0, 1e-6);
}

TEST(MultibandCore, StartingBandEdges) {
    const struct {
        int rate;
        double low;
        double high;
    } cases[] = {{44100, 206.6, 2134.4}, {48000, 212.5, 2258.5}};
    for (const auto& c : cases) {
        CMultibandCore core(c.rate, 1, 512, 3, 4);
        EXPECT_DOUBLE_EQ(core.bandEdges[0].first, 20.0);
        EXPECT_NEAR(core.bandEdges[0].second, c.low, 0.05);
        EXPECT_NEAR(core.bandEdges[1].second, c.high, 0.05);
        EXPECT_EQ(core.bandEdges[1].first, core.bandEdges[0].second);
        EXPECT_EQ(core.bandEdges[2].first, core.bandEdges[1].second);
        EXPECT_DOUBLE_EQ(core.bandEdges[2].second, 0.5 * c.rate);
        EXPECT_EQ(core.crossovers[0]->designer.record.order, 3);
        EXPECT_EQ(core.crossovers[1]->designer.record.order, 4);
    }
}

// With long blocks the backward pass's ringing past the overlap is negligible and the low band is
// the design's magnitude squared; at 512 frames the overlap of 256 cuts it (0.1 dB at 190 Hz).
TEST(MultibandCore, LowBandOnAToneIsTheDesignSquared) {
    for (const double hertz : {100.0, 190.0, 240.0, 400.0}) {
        CMultibandCore core(44100, 1, 4096, 3, 4);
        Transparent(core);
        core.setSoloBand(0);
        Channels in = Tone(1, 44100, hertz, 44100, 0.5f);
        Channels out = RunCore(core, in);
        const double h = core.crossovers[0]->designer.magnitudeAt(hertz);
        const double expected = 20.0 * std::log10(h * h);
        const double measured = 20.0 * std::log10(Rms(out.data[0], 22050, 44100) / Rms(in.data[0], 0, 22050));
        EXPECT_NEAR(measured, expected, 0.05) << hertz;
    }
}

TEST(MultibandCore, SoloMidBandTimesTheMakeUp) {
    CMultibandCore plain(44100, 1, 512, 3, 4);
    CMultibandCore loud(44100, 1, 512, 3, 4);
    for (CMultibandCore* core : {&plain, &loud}) {
        Transparent(*core);
        core->setSoloBand(1);
    }
    loud.outputGain = static_cast<float>(std::pow(10.0, 6.0 * 0.05));
    Channels in = Noise(1, 8192, 0.5f, 3);
    Channels a = RunCore(plain, in);
    Channels b = RunCore(loud, in);
    for (size_t i = 0; i < 8192; ++i) ASSERT_NEAR(b.data[0][i], a.data[0][i] * loud.outputGain, 1e-6);
    // Mid passes, low and high do not.
    const struct {
        double hertz;
        double minDb;
        double maxDb;
    } tones[] = {{1000.0, -0.7, 0.1}, {60.0, -200.0, -20.0}, {10000.0, -200.0, -40.0}};
    for (const auto& t : tones) {
        CMultibandCore core(44100, 1, 512, 3, 4);
        Transparent(core);
        core.setSoloBand(1);
        Channels tone = Tone(1, 44100, t.hertz, 44100, 0.5f);
        Channels out = RunCore(core, tone);
        const double level =
            20.0 * std::log10(Rms(out.data[0], 22050, 44100) / Rms(tone.data[0], 0, 22050) + 1e-12);
        EXPECT_GE(level, t.minDb) << t.hertz;
        EXPECT_LE(level, t.maxDb) << t.hertz;
    }
    plain.setSoloBand(3);
    EXPECT_FALSE(plain.soloActive);
}

TEST(MultibandCore, CrossoverLimitsAndIndices) {
    const struct {
        int rate;
        double asked;
        double held;
    } cases[] = {{32000, 15000.0, 12800.0}, {22050, 15000.0, 8750.0}, {44100, 15000.0, 15000.0}};
    for (const auto& c : cases) {
        CMultibandCore core(c.rate, 1, 512, 3, 4);
        core.setCrossoverFrequency(c.asked, 2);
        EXPECT_EQ(core.bandEdges[1].second, c.held);
        EXPECT_EQ(core.bandEdges[2].first, c.held);
        EXPECT_NEAR(core.crossovers[1]->designer.record.passEdge1 / kFullTurn, c.held, 1e-6);
    }
    CMultibandCore core(44100, 1, 512, 3, 4);
    const auto edges = core.bandEdges;
    const double design0 = core.crossovers[0]->designer.record.passEdge1;
    const double design1 = core.crossovers[1]->designer.record.passEdge1;
    core.setCrossoverFrequency(500.0, 0);
    core.setCrossoverFrequency(500.0, 3);
    EXPECT_EQ(core.bandEdges, edges);
    EXPECT_EQ(core.crossovers[0]->designer.record.passEdge1, design0);
    EXPECT_EQ(core.crossovers[1]->designer.record.passEdge1, design1);
    // The cutoff is designed at whole hertz; the edges keep the frequency given.
    core.setCrossoverFrequency(300.7, 1);
    EXPECT_EQ(core.bandEdges[0].second, 300.7);
    EXPECT_NEAR(core.crossovers[0]->designer.record.passEdge1 / kFullTurn, 300.0, 1e-6);
}

TEST(MultibandDsp, CrossoverSetterTakesTheBaseTwoLogarithm) {
    CMultibandDsp dsp(1, 44100, 1, 512);
    dsp.setCrossover(static_cast<float>(std::log2(1000.0)), 1);
    EXPECT_NEAR(dsp.core->bandEdges[0].second, 1000.0, 1e-3);
    dsp.setCrossover(10.0f, 0);
    EXPECT_NEAR(dsp.core->bandEdges[0].second, 1000.0, 1e-3);
    dsp.setSolo(1.0f);
    EXPECT_EQ(dsp.core->soloBand, 1);
    dsp.setSelectedBand(2);
    EXPECT_EQ(dsp.core->soloBand, 2);
    dsp.setSolo(0.0f);
    EXPECT_EQ(dsp.core->soloBand, -1);
    dsp.setSelectedBand(0);
    EXPECT_EQ(dsp.core->soloBand, -1);
    dsp.setMakeUp(-6.0f);
    EXPECT_FLOAT_EQ(dsp.core->outputGain, static_cast<float>(std::pow(10.0, -0.3)));
}

TEST(MultibandCore, CrossoverSweepUnderAToneMovesWithoutAGap) {
    CMultibandCore core(44100, 1, 512, 3, 4);
    CMultibandCore sum(44100, 1, 512, 3, 4);
    Transparent(core);
    Transparent(sum);
    core.setSoloBand(0);
    const size_t frames = 44100;
    Channels in = Tone(1, frames, 150.0, 44100, 0.5f);
    Channels out(1, frames);
    Channels whole(1, frames);
    for (size_t start = 0; start < frames; start += 512) {
        const int n = static_cast<int>(std::min<size_t>(512, frames - start));
        // 300 Hz up to 900 Hz and down again, one step a block.
        const double step = static_cast<double>(start / 512 % 40);
        core.setCrossoverFrequency(300.0 + 30.0 * (step < 20 ? step : 40 - step), 1);
        sum.setCrossoverFrequency(300.0 + 30.0 * (step < 20 ? step : 40 - step), 1);
        auto src = in.at(start);
        auto dst = out.at(start);
        auto all = whole.at(start);
        core.push(src.data(), dst.data(), n);
        sum.push(src.data(), all.data(), n);
    }
    // The bands still add up to the delayed input while the split moves.
    const size_t latency = static_cast<size_t>(sum.getLatency());
    for (size_t i = latency; i < frames; ++i)
        ASSERT_NEAR(whole.data[0][i], in.data[0][i - latency], 1e-5) << i;
    const size_t settled = 4096;
    float peak = 0;
    size_t quiet = 0;
    size_t longestQuiet = 0;
    for (size_t i = settled; i < frames; ++i) {
        peak = std::max(peak, std::fabs(out.data[0][i]));
        quiet = std::fabs(out.data[0][i]) < 1e-4f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    // Each new design comes in by a cross-fade from the running one: the band may overshoot a little,
    // never by a jump.
    EXPECT_LE(peak, 0.5f * 1.15f);
    // A 150 Hz sine crosses zero in a few samples; a gap or a reset would be hundreds of frames.
    EXPECT_LT(longestQuiet, 4u);
}

TEST(CompressorLookahead, GainMovesBeforeTheSound) {
    const int lookahead = 88;
    CCompressor compressor(1, 44100.0f, 1.0f, 100.0f, 30);
    compressor.autoRelease = false;
    compressor.lookahead = true;
    compressor.setThreshold(-20.0f);
    compressor.setRatio(4.0f);
    EXPECT_EQ(compressor.getLatency(), lookahead - 1);
    Channels signal(1, 1000);
    const size_t onset = 300;
    for (size_t i = onset; i < 1000; ++i) signal.data[0][i] = 1.0f;
    Channels out(1, 1000);
    compressor.process(signal.rows.data(), out.rows.data(), 1000);
    EXPECT_EQ(out.data[0][onset + lookahead - 2], 0.0f);
    const float first = out.data[0][onset + lookahead - 1];
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.9f);
}

TEST(MultibandCore, ToneInOneBandSettlesLikeALoneCompressor) {
    CMultibandCore core(44100, 1, 512, 3, 4);
    Transparent(core);
    core.compressors[1]->setThreshold(-20.0f);
    core.compressors[1]->setRatio(4.0f);
    const size_t frames = 2 * 44100;
    Channels in = Tone(1, frames, 900.0, 44100, 0.5f);
    Channels out = RunCore(core, in);
    CCompressor lone(1, 44100.0f, 1.0f, 100.0f, 30);
    lone.autoRelease = false;
    lone.setThreshold(-20.0f);
    lone.setRatio(4.0f);
    Channels alone(1, frames);
    lone.process(in.rows.data(), alone.rows.data(), static_cast<int>(frames));
    const double viaBands = Rms(out.data[0], frames / 2, frames);
    const double direct = Rms(alone.data[0], frames / 2, frames);
    EXPECT_NEAR(20.0 * std::log10(viaBands / direct), 0.0, 0.1);
    EXPECT_LT(core.compressors[1]->takeMeter(), -5.0f);
    EXPECT_FLOAT_EQ(core.compressors[0]->takeMeter(), 0.0f);
}

TEST(MultibandCore, SectionStatesFlushAfterABurst) {
    CMultibandCore core(44100, 2, 512, 3, 4);
    const size_t burst = 44100;
    Channels loud = Noise(2, burst, 0.9f, 9);
    Channels out = RunCore(core, loud);
    Channels zeros(2, 441000);
    Channels tailOut = RunCore(core, zeros);
    for (auto& stage : core.crossovers)
        for (auto* cascades : {&stage->current->backward, &stage->current->forward,
                               &stage->incoming->backward, &stage->incoming->forward})
            for (auto& cascade : *cascades)
                for (auto& section : cascade.sectionFilters)
                    for (const auto* state : {&section.y1, &section.y2, &section.x1, &section.x2})
                        for (const double value : *state) EXPECT_EQ(value, 0.0);
    // Exact silence within as long as the loud part lasted.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = burst; i < tailOut.data[c].size(); ++i) ASSERT_EQ(tailOut.data[c][i], 0.0f) << i;
}

TEST(MultibandCore, BrokenSampleDoesNotSilenceForEver) {
    CMultibandCore core(44100, 1, 512, 3, 4);
    Transparent(core);
    Channels in = Tone(1, 44100, 1000.0, 44100, 0.5f);
    in.data[0][1000] = std::numeric_limits<float>::quiet_NaN();
    Channels out = RunCore(core, in);
    for (size_t i = 22050; i < 44100; ++i) ASSERT_TRUE(std::isfinite(out.data[0][i])) << i;
    EXPECT_NEAR(Rms(out.data[0], 22050, 44100), Rms(in.data[0], 2000, 22050), 1e-3);
}

TEST(MultibandCore, ResetClearsEverything) {
    CMultibandCore core(44100, 1, 64, 3, 4);
    Channels in = Noise(1, 5000, 0.5f, 1);
    RunCore(core, in);
    core.reset();
    EXPECT_EQ(core.fill, 0);
    Channels zeros(1, 5000);
    Channels out = RunCore(core, zeros);
    for (const float value : out.data[0]) ASSERT_EQ(value, 0.0f);
}

} // namespace

namespace {

// The raw 32-bit float samples of a file sox wrote; empty when there is none.
std::vector<float> ReadRawFloats(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    float value = 0;
    while (file.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
    return samples;
}

TEST(MultibandCore, BandCompressionAgreesWithSoxsMcompand) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("multiband-mcompand-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string band = "\"0.001,0.1 -90,-90,-20,-20,0,-15\"";
    for (const double hertz : {60.0, 700.0, 8000.0}) {
        const std::string raw = (folder / "out.f32").string();
        const std::string command = "sox -q -n -r 44100 -c 1 -e floating-point -b 32 -t f32 " + raw +
                                    " synth 2 sine " + std::to_string(hertz) + " vol 0.5 mcompand " + band +
                                    " 206.6 " + band + " 2134.4 " + band;
        ASSERT_EQ(std::system(command.c_str()), 0) << "sox must be installed: " << command;
        const std::vector<float> sox = ReadRawFloats(raw);
        ASSERT_EQ(sox.size(), 88200u);
        CMultibandCore core(44100, 1, 512, 3, 4);
        for (auto& compressor : core.compressors) {
            compressor->setThreshold(-20.0f);
            compressor->setRatio(4.0f);
        }
        Channels in = Tone(1, 88200, hertz, 44100, 0.5f);
        Channels out = RunCore(core, in);
        const double ours = 20.0 * std::log10(Rms(out.data[0], 44100, 88200));
        const double theirs = 20.0 * std::log10(Rms(sox, 44100, 88200));
        // The compressor's detector blends the peak with a smoothed square and reads a sine a little
        // below its peak, sox's follows the peak: ours compresses up to 1.3 dB less.
        EXPECT_NEAR(ours, theirs, 1.5) << hertz;
        EXPECT_GE(ours, theirs - 0.1) << hertz;
        // Both well below the uncompressed tone (-9 dB RMS).
        EXPECT_LT(ours, -12.0) << hertz;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
