// The dynamics effect made in the test program and driven through the test host, its six channels'
// blocks and the test programme that reaches every stage: what the effect's single-threaded and
// threaded tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/tests/EffectHarness.h"

namespace audio {

// Channel rows for the effect's six channels.
struct Block : testing::ChannelRows {
    Block(size_t frames, float value = 0.0f) : ChannelRows(kDynamicsChannels, frames, value) {}
};

using Harness = testing::HostedEffect<CDynamicsEffect>;

struct DynamicsEffectTest : ::testing::Test, Harness {};

// Six channels of a test programme: a burst over the compressor's threshold, a quiet stretch under
// the gate's, peaks for the limiter, a different phase per channel.
inline Block Programme(size_t frames, float rate) {
    Block in(frames);
    for (size_t c = 0; c < kDynamicsChannels; ++c)
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double level = (i / 4000) % 3 == 0 ? 0.9 : ((i / 4000) % 3 == 1 ? 0.0003 : 0.2);
            in.data[c][i] =
                static_cast<float>(level * std::sin(2 * std::numbers::pi * (220.0 + 30.0 * c) * t + c));
        }
    return in;
}

// Every stage on, thresholds where the programme reaches them.
inline void AllStagesOn(Harness& h, CDynamicsEffect* effect) {
    for (const int32_t index : {0, 5, 12, 15, 18}) h.setPlain(effect, index, 1.0f);
    h.setPlain(effect, 1, -50.0f);
    h.setPlain(effect, 4, 3.0f);
    h.setPlain(effect, 13, -45.0f);
    h.setPlain(effect, 16, -3.0f);
}

} // namespace audio
