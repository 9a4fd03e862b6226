// The pitch shifter's DSP: the parameter operations choose the engine's mode and ratio, grains are
// spaced by half a period an octave up, suspend and resume start again silent, and host blocks are
// cut so that no write outgrows the history.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/pitch/PitchShiftDsp.h"
#include "audio/pitch/tests/Signals.h"

namespace {

using namespace audio;

// Two rows holding the same signal, each cut or zero-padded to the given frames. The pointers from
// at() point into those rows, so the struct must outlive them, and offset plus block length must
// stay within the frames.
struct Stereo {
    Stereo(const std::vector<float>& left, size_t frames) : data{left, left} {
        for (auto& row : data) row.resize(frames);
    }
    std::vector<float*> at(size_t offset) { return {data[0].data() + offset, data[1].data() + offset}; }
    std::vector<float> data[2];
};

TEST(PitchShiftDsp, ParametersChooseModeAndRatio) {
    struct Case {
        float semitones, cents, modeSwitch;
        bool resampleMode;
        float ratio, total, second;
    };
    // The total is semitones * 100 + cents: -5 and 30 give -470, a ratio of 2^(-470 / 1200), about
    // 0.762. The second value repeats the total with the switch off and is 0 with it on. Grains
    // need the two to differ, so a shift of 0 stays in resample mode even with the switch on.
    const Case cases[] = {{0, 0, 1, true, 1.0f, 0, 0},
                          {12, 0, 0, true, 2.0f, 1200, 1200},
                          {12, 0, 1, false, 1.0f, 1200, 0},
                          {-5, 30, 0, true, std::exp2(-470.0f / 1200), -470, -470},
                          {0, 0, 0, true, 1.0f, 0, 0}};
    for (const Case& c : cases) {
        CPitchShiftDsp dsp(2, 44100, 2, 512);
        dsp.setSemitones(c.semitones);
        dsp.setFineCents(c.cents);
        dsp.setModeSwitch(c.modeSwitch);
        EXPECT_EQ(dsp.engine.resampleMode, c.resampleMode) << c.semitones << " " << c.modeSwitch;
        EXPECT_FLOAT_EQ(dsp.totalCents, c.total);
        EXPECT_FLOAT_EQ(dsp.secondCents, c.second);
        if (c.resampleMode) {
            EXPECT_FLOAT_EQ(dsp.engine.stretcher.ratio, c.ratio) << c.semitones;
        }
        // The delay is the same in every case, so neither mode nor ratio changes what the host
        // must compensate.
        EXPECT_EQ(dsp.getLatency(), 7032);
    }
}

TEST(PitchShiftDsp, AnOctaveUpInGrainsSpacesThemByHalfAPeriod) {
    CPitchShiftDsp dsp(2, 44100, 2, 512);
    dsp.setSemitones(12);
    dsp.setModeSwitch(1);
    const int frames = 30000;
    Stereo in(pitch_test::sawtooth(220, 44100, frames), frames), out(std::vector<float>(frames), frames);
    for (int at = 0; at < frames; at += 512) {
        // 30000 is no multiple of 512: the last block has 304 frames.
        const int n = std::min(512, frames - at);
        std::vector<float*> i = in.at(at), o = out.at(at);
        dsp.process(i.data(), o.data(), n, false);
    }
    // The tracked period of the 220 Hz sawtooth, and grains half of it apart.
    EXPECT_NEAR(dsp.engine.grain, 200.5, 1.0);
    // The period is 44100 / 220 = 200.45 samples, so an octave up puts the grains about 100 apart.
    EXPECT_NEAR(dsp.engine.hop, dsp.engine.grain / 2.0, 1.0);
    EXPECT_FALSE(dsp.engine.resampleMode);
}

TEST(PitchShiftDsp, SuspendAndResumeStartAgainSilent) {
    CPitchShiftDsp dsp(2, 48000, 2, 4096);
    dsp.setSemitones(3);
    dsp.setModeSwitch(0);
    const int frames = 16384;
    Stereo in(pitch_test::sine(440, 48000, frames), frames), out(std::vector<float>(frames), frames);
    for (int at = 0; at < frames; at += 4096) {
        std::vector<float*> i = in.at(at), o = out.at(at);
        dsp.process(i.data(), o.data(), 4096, false);
    }
    // Sound must have come out before the suspend, or the silence checked below would prove
    // nothing about the restart.
    EXPECT_NE(out.data[0][frames - 1], 0.0f);
    dsp.onSleep();
    dsp.onWake();
    // The same input runs again from its first frame and overwrites the output, so the indices
    // below count from the wake.
    for (int at = 0; at < frames; at += 4096) {
        std::vector<float*> i = in.at(at), o = out.at(at);
        dsp.process(i.data(), o.data(), 4096, false);
    }
    for (int i = 0; i < 7000; ++i) ASSERT_EQ(out.data[1][i], 0.0f) << i;
    double energy = 0;
    // A 0.5 peak tone over these 8384 frames has an energy near 1048, so 100 asks only for clearly
    // audible output.
    for (int i = 8000; i < frames; ++i) energy += out.data[1][i] * out.data[1][i];
    EXPECT_GT(energy, 100.0);
}

TEST(PitchShiftDsp, LongHostBlocksAreCutBelowTheHistory) {
    struct Case {
        int rate, hostBlock, subBlock;
    };
    // 512 passes uncut, 65536 becomes 8192, and at 4000 Hz 20000 becomes 4000, so the limit also
    // depends on the rate.
    for (const Case c : {Case{44100, 512, 512}, Case{44100, 65536, 8192}, Case{4000, 20000, 4000}}) {
        CPitchShiftDsp dsp(1, c.rate, 1, c.hostBlock);
        EXPECT_EQ(dsp.CBlockedProcessor::blockSize, c.subBlock) << c.rate;
        EXPECT_LT(dsp.CBlockedProcessor::blockSize, dsp.tracker.capacity);
    }
    // One host block of 65536 frames at 44.1 kHz keeps the silent start and then the tone.
    CPitchShiftDsp dsp(1, 44100, 1, 65536);
    // The output starts at -1, so a frame that is never written fails the checks for silence and
    // level.
    std::vector<float> in = pitch_test::sine(440, 44100, 65536), out(65536, -1.0f);
    float* i[] = {in.data()};
    float* o[] = {out.data()};
    dsp.process(i, o, 65536, false);
    for (int k = 0; k < 7000; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    double energy = 0;
    // These 5536 frames lie in the last of the eight 8192-frame pieces, which begins at 57344, so
    // the level shows that the cutting reaches the block's end.
    for (int k = 60000; k < 65536; ++k) energy += out[k] * out[k];
    EXPECT_NEAR(std::sqrt(energy / 5536), 0.5 / std::sqrt(2.0), 0.05);
}

} // namespace
