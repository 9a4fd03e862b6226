// The equaliser effect made in the test program and driven through the test host: the harness and
// fixture the effect's single-threaded and threaded tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/framework/tests/EffectHarness.h"

namespace audio {

using Harness = testing::HostedEffect<CEqualizerEffect>;

struct EqualizerEffectTest : ::testing::Test, Harness {};

} // namespace audio
