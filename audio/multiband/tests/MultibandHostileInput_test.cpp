// The effect against bad input from its host: the framework's hostile-input checks.
#include <gtest/gtest.h>

#include "audio/framework/tests/HostileInput.h"
#include "audio/multiband/MultibandEffect.h"

namespace {

// The crossovers filter each block of the host's size backward as well as forward, over the block and
// half a block of overlap: a sample reaches outputs that far beyond the reported delay. The make-up gain
// and a band's gain give at most 24 dB each.
constexpr audio::testing::EffectShape kShape{
    .channels = 2, .rate = 44100.0f, .refusedRate = 384000.0f, .spread = 384, .loudestGainDb = 48.0f};

CORVANE_HOSTILE_INPUT_TESTS(MultibandHostileInput, audio::CMultibandEffect, kShape)

} // namespace
