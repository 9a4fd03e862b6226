// The noise-reduction effect's tests that run it on two threads: a prepare on the host's interface
// thread while its audio thread runs blocks. ThreadSanitizer's tree builds the program of these only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "audio/noise-reduction/tests/NoiseReductionHarness.h"
#include "audio/noise-reduction/tests/ReferenceSignal.h"

namespace {

using audio::CNoiseReductionEffect;
using audio::testing::EffectTest;

// The host's interface thread rebuilds the DSP (as a resume after a configuration change does) while
// its audio thread runs blocks: each prepare waits until the block under way has also read its display
// values from the DSP it is about to delete.
TEST_F(EffectTest, APrepareOnAnotherThreadWaitsForTheBlock) {
    CNoiseReductionEffect* effect = make();
    prepareStrong(512);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> in = audio::testing::ReferenceSignal(512.0 / audio::testing::kReferenceRate),
                           out(512);
        float* i = in.data();
        float* o = out.data();
        while (!stop.load()) {
            // The editor asks for display values before every block.
            effect->parameterSet()->setEditorRefreshed(true);
            effect->processReplacing(&i, &o, 512);
            blocks.fetch_add(1);
        }
    });
    for (int k = 0; k < 30; ++k) {
        effect->prepare();
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(effect->isPrepared());
}

} // namespace
