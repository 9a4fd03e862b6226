// The reverb effect as hosts drive it: the module's identity, the absorption's host name, displays
// and text entry, the order and form in which parameters reach the plate, a tail cut by suspend,
// and the earlier library's version check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/framework/FrameworkVariant.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/VersionInfo.h"
#include "audio/reverb/ReverbEffect.h"
#include "outside/vst2/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using namespace audio;

// A parameter set that records every read that clears a change mark.
class RecordingParameters : public CReverbParameters {
public:
    float getValueAndClear(int32_t index) override {
        if (isChanged(index)) reads.push_back(index);
        return CReverbParameters::getValueAndClear(index);
    }
    std::vector<int32_t> reads;
};

struct Harness {
    CReverbEffect* make() {
        effect = new CReverbEffect(&vst2::TestVstHost::Callback);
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
    CReverbEffect* effect = nullptr;
};

// The effect with its parameter set given before initialise, as an effect subclass would.
class TestEffect : public CReverbEffect {
public:
    explicit TestEffect(CReverbParameters* parameters) : CReverbEffect(&vst2::TestVstHost::Callback) {
        setParameterSet(parameters);
    }
};

struct ReverbEffectTest : ::testing::Test, Harness {};

TEST(ClovaneModule, AnswersTheHostWithItsIdentity) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_CLOVANE)) << host.error();
    const vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('V' << 16) | ('7' << 8) | '6');
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, 7);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(host.text(vst2::effGetEffectName), "Reverb");
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Default");
    // The skin calls it "Time"; the host always sees "Absorption".
    EXPECT_EQ(host.text(vst2::effGetParamName, 1), "Absorption");
    EXPECT_EQ(host.text(vst2::effGetParamName, 0), "PreDelay");
    EXPECT_EQ(host.text(vst2::effGetParamName, 6), "Mix");
}

TEST_F(ReverbEffectTest, DisplaysAndTextEntry) {
    make();
    CParameterSet* p = effect->parameterSet();
    struct Display {
        int32_t index;
        float value;
        const char* text;
    };
    for (const Display d : {Display{0, 12.5f, "12.50"}, Display{1, 3, "3.00"}, Display{4, -6.125f, "-6.12"},
                            Display{6, 100, "100.00"}}) {
        p->setValue(d.index, d.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, d.index), d.text) << d.index;
    }
    struct Entry {
        const char* text;
        float before, after;
    };
    for (const Entry e : {Entry{"12,5", 0, 12.5f}, Entry{"abc", 7, 7}, Entry{"500", 7, 100},
                          Entry{"-3", 7, 0}, Entry{"", 7, 7}}) {
        p->setValue(kReverbPreDelay, e.before);
        char text[32];
        std::strcpy(text, e.text);
        EXPECT_TRUE(effect->string2parameter(kReverbPreDelay, text));
        EXPECT_EQ(p->getValue(kReverbPreDelay), e.after) << e.text;
    }
    EXPECT_TRUE(effect->string2parameter(kReverbPreDelay, nullptr));
}

// Changed parameters reach the plate in the order 0, 1, 2, 5, 4, 3, 6, and the absorption in its
// normalised form: the ends of its skin range give no and full absorption.
TEST(ReverbEffect, ParametersReachThePlateInTheirOrderAbsorptionNormalised) {
    vst2::TestVstHost host;
    auto* parameters = new RecordingParameters;
    auto* effect = new TestEffect(parameters);
    host.attach(effect->getAeffect());
    effect->initialise();
    host.dispatch(vst2::effSetBlockSize, 0, 256);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    std::vector<float> l(256), r(256);
    float* rows[] = {l.data(), r.data()};
    host.processReplacing(rows, rows, 256);
    parameters->reads.clear();
    for (int32_t i = 0; i < kReverbParameters; ++i) parameters->markChanged(i);
    host.processReplacing(rows, rows, 256);
    EXPECT_EQ(parameters->reads, (std::vector<int32_t>{0, 1, 2, 5, 4, 3, 6}));
    const ParameterRecord* absorption = parameters->record(kReverbAbsorption);
    ASSERT_NE(absorption, nullptr);
    for (const float end : {absorption->min, absorption->max}) {
        parameters->setValue(kReverbAbsorption, end);
        host.processReplacing(rows, rows, 256);
        EXPECT_EQ(effect->dsp()->plate->reflectivity, end == absorption->min ? 1.0f : 0.0f) << end;
    }
}

TEST_F(ReverbEffectTest, SuspendAndResumeSilenceARingingTailAtOnce) {
    make();
    start(512, 44100);
    setPlain(kReverbMix, 100);
    setPlain(kReverbAbsorption, 0);
    std::vector<float> l(512), r(512);
    uint32_t state = 7;
    for (int block = 0; block < 20; ++block) {
        for (size_t i = 0; i < 512; ++i) {
            state = state * 1664525u + 1013904223u;
            l[i] = r[i] = static_cast<float>(state >> 9) / static_cast<float>(1 << 23) - 0.5f;
        }
        float* in[] = {l.data(), r.data()};
        std::vector<float> ol(512), orr(512);
        float* out[] = {ol.data(), orr.data()};
        host.processReplacing(in, out, 512);
    }
    std::vector<float> zl(512, 0.0f), zr(512, 0.0f), ol(512), orr(512);
    float* quiet[] = {zl.data(), zr.data()};
    float* out[] = {ol.data(), orr.data()};
    // Without the cut the tail still rings.
    host.processReplacing(quiet, out, 512);
    float ringing = 0;
    for (const float v : ol) ringing = std::max(ringing, std::fabs(v));
    ASSERT_GT(ringing, 1e-3f);
    host.dispatch(vst2::effMainsChanged, 0, 0);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.processReplacing(quiet, out, 512);
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(ol[i], 0.0f) << i;
        ASSERT_EQ(orr[i], 0.0f) << i;
    }
}

// The reverb's build carries the earlier plug-in library and checks for it: no box with it, the
// box naming 2003.3.3.0 when another library answers.
TEST_F(ReverbEffectTest, TheEarlierLibraryShowsNoVersionBox) {
    static constexpr FrameworkVariant kEarly{.effectHooks = true, .earlyLibrary = true};
    UseFrameworkVariant(kEarly);
    win32::ResetMessageBoxes();
    make();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    host.unload();
    kavrona::setStampForTesting(&kExpectedKavronaStamp);
    make();
    kavrona::setStampForTesting(nullptr);
    UseFrameworkVariant(kPlainFramework);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please use version: 2003. 3. 3. 0");
    EXPECT_EQ(boxes[0].caption, "Kavrona");
}

} // namespace
