// The equaliser effect made in the test program and driven through the test host: the harness and
// fixture the effect's single-threaded and threaded tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "audio/equaliser/EqualiserEffect.h"
#include "outside/vst2/TestHost.h"

namespace audio {

struct Harness {
    CEqualizerEffect* make() {
        effect = new CEqualizerEffect(&vst2::TestVstHost::Callback);
        host.attach(effect->getAeffect());
        effect->initialise();
        return effect;
    }
    void start(int32_t block, float rate) {
        host.dispatch(vst2::effSetBlockSize, 0, block);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effMainsChanged, 0, 1);
    }
    void setPlain(int32_t index, float plain) {
        host.setParameter(index, effect->parameterSet()->toNormalised(index, plain));
    }
    vst2::TestVstHost host;
    CEqualizerEffect* effect = nullptr;
};

struct EqualizerEffectTest : ::testing::Test, Harness {};

} // namespace audio
