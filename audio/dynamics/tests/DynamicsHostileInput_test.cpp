// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/tests/HostileInput.h"

namespace {

// The compressor's make-up gain gives at most 24 dB.
constexpr audio::testing::EffectShape kShape{
    .channels = 6, .rate = 44100.0f, .refusedRate = 1e6f, .spread = 0, .loudestGainDb = 24.0f};

CORVANE_HOSTILE_INPUT_TESTS(DynamicsHostileInput, audio::CDynamicsEffect, kShape)

} // namespace
