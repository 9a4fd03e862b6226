// The dynamics effect's tests that run it on two threads: rate changes on the host's interface thread
// while its audio thread runs blocks. ThreadSanitizer's tree builds the program of these only.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/dynamics/tests/DynamicsHarness.h"

namespace {

using namespace audio;

// The host's interface thread changes the rate while its audio thread runs blocks: every prepare waits
// for the block under way and the audio thread never meets a half-built DSP.
TEST_F(DynamicsEffectTest, APrepareOnAnotherThreadWaitsForTheBlock) {
    CDynamicsEffect* effect = make();
    start(256, 44100.0f);
    AllStagesOn(*this, effect);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        Block in = Programme(256, 44100.0f), out(256);
        while (!stop.load()) {
            effect->processReplacing(in.rows.data(), out.rows.data(), 256);
            for (const auto& row : out.data)
                for (const float y : row)
                    if (!std::isfinite(y)) finite.store(false);
            blocks.fetch_add(1);
        }
    });
    const float rates[] = {48000.0f, 96000.0f, 44100.0f};
    for (int k = 0; k < 60; ++k) {
        effect->setSampleRate(rates[k % 3]);
        // Let some blocks run on each DSP.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(effect->isPrepared());
    EXPECT_EQ(effect->dsp()->sampleRate(), 44100.0f);
}

} // namespace
