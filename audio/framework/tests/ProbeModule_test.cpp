// The probe effect module on the framework, driven as a host drives it: through the test host's
// dlopen and callback.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "outside/vst2/TestHost.h"

namespace {

// Loads the built effect module through the test host and checks one instance from its identity
// and names through audio to saved state. The steps depend on their order: the gain of 0.5 read
// early is the factor the later audio output is checked against, and the dry output has to be seen
// before the sample rate and mains calls prepare the effect. The last part saves a chunk, changes
// Mode and plays the chunk back to show that it restores the value.
TEST(ProbeModule, AnswersTheHostThroughTheFramework) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_FRAMEWORKPROBE)) << host.error();
    EXPECT_EQ(host.entryName(), "VSTPluginMain");
    vst2::AEffect* effect = host.effect();
    EXPECT_EQ(effect->uniqueID, vst2::FourCC("CvFp"));
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    EXPECT_EQ(effect->numParams, 2);
    EXPECT_EQ(effect->numPrograms, 3);
    EXPECT_EQ(effect->flags, 8 | 16 | 32);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategRestoration);
    EXPECT_EQ(host.text(vst2::effGetParamName, 0), "Gain");
    EXPECT_EQ(host.text(vst2::effGetParamName, 1), "Mode");
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Init 1");
    EXPECT_FLOAT_EQ(host.getParameter(0), 0.5f);

    std::vector<float> in = {0.5f, -1, 0.25f, 0};
    // Filled with 9, a value absent from the input, so a call that writes nothing can't pass as
    // dry output.
    std::vector<float> out(4, 9.0f);
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.processReplacing(ins, outs, 4);
    EXPECT_EQ(out, in) << "not prepared before a sample rate: the dry input";
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.processReplacing(ins, outs, 4);
    EXPECT_EQ(out, std::vector<float>({0.25f, -0.5f, 0.125f, 0}));

    host.setParameter(1, 0.3f); // Mode 0..4 in steps of 1: 0.3 x 4 lands on 1
    EXPECT_FLOAT_EQ(host.getParameter(1), 0.25f);
    void* data = nullptr;
    const intptr_t size = host.dispatch(vst2::effGetChunk, 1, 0, &data);
    ASSERT_EQ(size, 4 + 4 + 16 + 64);
    // Copied at once, because the host only received a pointer and the bytes are needed after the
    // next parameter change.
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Bytes 4 to 7 are the cell of parameter 1: 0x3E800000 is 0.25, high byte first.
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 4, saved.begin() + 8),
              std::vector<uint8_t>({0x3E, 0x80, 0, 0}));
    host.setParameter(1, 1.0f);
    host.dispatch(vst2::effSetChunk, 1, size, const_cast<uint8_t*>(saved.data()));
    EXPECT_FLOAT_EQ(host.getParameter(1), 0.25f);
}

} // namespace
