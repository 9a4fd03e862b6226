// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/framework/tests/HostileInput.h"
#include "audio/reverb/ReverbEffect.h"

namespace {

// The dry signal and the ten taps of the wet one.
constexpr audio::testing::EffectShape kShape{
    .channels = 2, .rate = 44100.0f, .refusedRate = 1e6f, .spread = 0, .loudestGainDb = 12.0f};

CORVANE_HOSTILE_INPUT_TESTS(ReverbHostileInput, audio::CReverbEffect, kShape)

} // namespace
