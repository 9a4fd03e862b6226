// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/tests/HostileInput.h"

namespace {

constexpr audio::testing::EffectShape kShape{
    .channels = 6, .rate = 44100.0f, .refusedRate = 1e6f, .spread = 0};

CORVANE_HOSTILE_INPUT_TESTS(DynamicsHostileInput, audio::CDynamicsEffect, kShape)

} // namespace
