// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/framework/tests/HostileInput.h"

namespace {

// The output gain, both shelves and the three peaks can each boost one frequency by 20 dB.
constexpr audio::testing::EffectShape kShape{
    .channels = 1, .rate = 44100.0f, .refusedRate = 1e6f, .spread = 0, .loudestGainDb = 120.0f};

CORVANE_HOSTILE_INPUT_TESTS(EqualiserHostileInput, audio::CEqualizerEffect, kShape)

} // namespace
