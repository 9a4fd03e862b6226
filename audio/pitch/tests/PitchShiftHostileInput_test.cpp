// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/framework/tests/HostileInput.h"
#include "audio/pitch/PitchShiftEffect.h"

namespace {

// Overlapping grains add up to at most twice a sample.
constexpr audio::testing::EffectShape kShape{
    .channels = 6, .rate = 44100.0f, .refusedRate = 384000.0f, .spread = 0, .loudestGainDb = 6.0f};

CORVANE_HOSTILE_INPUT_TESTS(PitchShiftHostileInput, audio::CPitchShiftEffect, kShape)

} // namespace
