// What the effects' test programs share: channel rows with their pointer table, and an effect made in
// the test program and driven through the test host as a loaded one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/vst2/TestHost.h"

namespace audio::testing {

// Rows of samples, one a channel, with the pointer table a process call takes.
struct ChannelRows {
    ChannelRows(size_t channels, size_t frames, float value = 0.0f)
        : data(channels, std::vector<float>(frames, value)) {
        for (auto& row : data) rows.push_back(row.data());
    }
    float** table() { return rows.data(); }
    // The table moved on by offset frames.
    std::vector<float*> at(size_t offset) {
        std::vector<float*> moved;
        for (auto& row : data) moved.push_back(row.data() + offset);
        return moved;
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// The effect made with the test host's callback and attached to it; start gives the block size and
// rate and resumes it, setPlain sets a parameter by its plain value through the normalised one.
template <class Effect> struct HostedEffect {
    Effect* make() {
        effect = new Effect(&vst2::TestVstHost::Callback);
        host.attach(effect->getAeffect());
        effect->initialise();
        return effect;
    }
    void start(int32_t block, float rate) {
        host.dispatch(vst2::effSetBlockSize, 0, block);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effMainsChanged, 0, 1);
    }
    void setPlain(Effect* made, int32_t index, float plain) {
        host.setParameter(index, made->parameterSet()->toNormalised(index, plain));
    }
    void setPlain(int32_t index, float plain) { setPlain(effect, index, plain); }
    vst2::TestVstHost host;
    Effect* effect = nullptr;
};

} // namespace audio::testing
