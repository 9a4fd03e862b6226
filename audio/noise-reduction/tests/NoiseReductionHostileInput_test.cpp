// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/framework/tests/HostileInput.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"

namespace {

// The transform's frame of 1024 samples spreads a sample over as many outputs.
constexpr audio::testing::EffectShape kShape{
    .channels = 1, .rate = 44100.0f, .refusedRate = 22050.0f, .spread = 1024};

CORVANE_HOSTILE_INPUT_TESTS(NoiseReductionHostileInput, audio::CNoiseReductionEffect, kShape)

} // namespace
