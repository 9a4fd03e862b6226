// The equaliser effect's tests that run it on two threads: program changes on the host's interface
// thread while its audio thread runs blocks. ThreadSanitizer's tree builds the program of these only.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/equaliser/tests/EqualiserHarness.h"

namespace {

using namespace audio;

// The host's interface thread switches programs while its audio thread runs blocks: the DSP is only
// entered by one thread at a time, and after the last switch the next block applies that program.
TEST_F(EqualizerEffectTest, ProgramChangesDuringProcessingReachTheDspAtTheNextBlock) {
    make();
    start(128, 44100);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> in(128, 0.1f), out(128);
        float* inRows[] = {in.data()};
        float* outRows[] = {out.data()};
        while (!stop.load()) {
            host.processReplacing(inRows, outRows, 128);
            for (const float v : out) ASSERT_TRUE(std::isfinite(v));
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) host.dispatch(vst2::effSetProgram, 0, round % kEqPrograms);
    host.dispatch(vst2::effSetProgram, 0, 8);
    const int seen = blocks.load();
    while (blocks.load() < seen + 2) std::this_thread::yield();
    stop.store(true);
    audio.join();
    // "1940´s": output gain 0.53 of -20..20 dB, both bands in cut mode.
    EXPECT_NEAR(effect->dsp()->outputGainDb(0), 1.2f, 1e-4f);
    EXPECT_EQ(effect->dsp()->lowCut().active[0], 1);
    EXPECT_EQ(effect->dsp()->highCut().active[0], 1);
    EXPECT_EQ(effect->dsp()->lowShelf().active[0], 0);
}

} // namespace
