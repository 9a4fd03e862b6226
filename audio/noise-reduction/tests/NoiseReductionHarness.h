// The noise-reduction effect made in the test program and driven through the test host as a loaded
// one: the harness and fixture the effect's single-threaded and threaded tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/framework/tests/EffectHarness.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "audio/noise-reduction/tests/ReferenceSignal.h"

namespace audio::testing {

// An effect made in this program and driven through the test host as a loaded one.
struct EffectHarness : HostedEffect<CNoiseReductionEffect> {
    // Blocks of the given size at the reference rate, floor -30 dB, offset 0 dB, resumed.
    void prepareStrong(int32_t block) {
        host.dispatch(vst2::effSetBlockSize, 0, block);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kReferenceRate));
        host.dispatch(vst2::effMainsChanged, 0, 1);
        host.setParameter(kFloorRecord, 0.5f);
        host.setParameter(kOffsetRecord, 0.5f);
    }
    // Runs the mono signal through processReplacing in blocks of the given size.
    std::vector<float> run(const std::vector<float>& in, int block) {
        std::vector<float> out(in.size());
        for (size_t done = 0; done < in.size(); done += static_cast<size_t>(block)) {
            const auto n =
                static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), in.size() - done));
            float* i = const_cast<float*>(in.data()) + done;
            float* o = out.data() + done;
            host.processReplacing(&i, &o, n);
        }
        return out;
    }
};

struct EffectTest : ::testing::Test, EffectHarness {};

} // namespace audio::testing
