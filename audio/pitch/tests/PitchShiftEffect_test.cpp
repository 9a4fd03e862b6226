// The pitch shifter as hosts drive it: the module's identity and delay at every rate, parameter texts,
// the DSP's channels under a speaker arrangement, the parameters' way to the DSP, and the editor's
// texts and reset button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/EditorWindow.h"
#include "audio/framework/tests/EffectHarness.h"
#include "audio/pitch/PitchShiftEditor.h"
#include "audio/pitch/PitchShiftEffect.h"
#include "audio/pitch/tests/Signals.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/Frame.h"

namespace {

using namespace audio;

struct Rows {
    Rows(int channels, size_t frames) : data(static_cast<size_t>(channels), std::vector<float>(frames)) {
        for (auto& row : data) rows.push_back(row.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

TEST(UmbrelModule, AnswersTheHostWithItsIdentityAndDelay) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_UMBREL)) << host.error();
    const vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('V' << 16) | ('7' << 8) | '3');
    EXPECT_EQ(e->numInputs, 6);
    EXPECT_EQ(e->numOutputs, 6);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
    EXPECT_EQ(host.text(vst2::effGetEffectName), "Pitch Shifter");
    EXPECT_EQ(host.dispatch(vst2::effGetVstVersion), 2200);
    char question[] = "receiveVstEvents";
    EXPECT_EQ(host.dispatch(vst2::effCanDo, 0, 0, question), 0);
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Default");
    // The host sees the skin's localized name, and the name where the skin gives none.
    EXPECT_EQ(host.text(vst2::effGetParamName, 0), "Pitch");
    EXPECT_EQ(host.text(vst2::effGetParamName, 1), "Fine Tune");
    for (const float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f}) {
        host.dispatch(vst2::effMainsChanged, 0, 0);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effSetBlockSize, 0, 512);
        host.dispatch(vst2::effMainsChanged, 0, 1);
        EXPECT_EQ(e->initialDelay, 7032) << rate;
    }
    // It runs: after the silent start an octave up comes out of every channel.
    host.dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Octave Up");
    Rows in(6, 512), out(6, 512);
    const std::vector<float> tone = pitch_test::sine(440, 96000, 512 * 40);
    double energy = 0;
    for (int k = 0; k < 40; ++k) {
        for (auto& row : in.data)
            std::copy(tone.begin() + 512 * k, tone.begin() + 512 * (k + 1), row.begin());
        host.processReplacing(in.rows.data(), out.rows.data(), 512);
        if (k * 512 + 511 < 7000) {
            EXPECT_EQ(out.data[5][511], 0.0f) << k;
        }
        if (k >= 30) {
            for (int i = 0; i < 512; ++i)
                energy += out.data[0][i] * out.data[0][i] + out.data[5][i] * out.data[5][i];
        }
    }
    // Both channels carry the tone's level (0.5 peak, 0.35 RMS) within about 2 dB.
    EXPECT_NEAR(std::sqrt(energy / (2 * 10 * 512)), 0.354, 0.08);
}

struct EffectHarness : ::testing::Test, audio::testing::HostedEffect<CPitchShiftEffect> {};

TEST_F(EffectHarness, DisplaysFollowTheirFormats) {
    CPitchShiftEffect* effect = make();
    struct Case {
        int32_t index;
        float plain;
        const char* text;
    };
    const Case cases[] = {{0, 7, " 7"}, {0, -12, "-12"}, {1, 5, " 5"},  {1, -50, "-50"},
                          {2, 1, "on"}, {2, 0, "off"},   {0, 30, "12"}, {1, -90, "-50"}};
    for (const Case& c : cases) {
        setPlain(effect, c.index, c.plain);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, c.index), c.text) << c.index << " " << c.plain;
    }
    // No number: the default.
    host.setParameter(0, std::nanf(""));
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 0), " 0");
}

TEST_F(EffectHarness, AnEightChannelArrangementGetsASixChannelDsp) {
    CPitchShiftEffect* effect = make();
    vst2::VstSpeakerArrangement input, output;
    input.numChannels = output.numChannels = 8;
    EXPECT_EQ(host.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output),
              1);
    start(256, 44100);
    EXPECT_EQ(effect->arrangementChannels(), 8);
    EXPECT_EQ(effect->channels(), 6);
    ASSERT_NE(effect->dsp(), nullptr);
    EXPECT_EQ(effect->dsp()->tracker.channels, 6);
    // Rates the engine is not built for leave the effect without a DSP (the host then gets the dry input).
    for (const float rate : {4000.0f, 384000.0f, std::nanf("")}) {
        host.dispatch(vst2::effMainsChanged, 0, 0);
        start(256, rate);
        EXPECT_EQ(effect->dsp(), nullptr) << rate;
    }
    start(256, 192000.0f);
    ASSERT_NE(effect->dsp(), nullptr);
    EXPECT_EQ(effect->getAeffect()->initialDelay, 12732);
}

// The delay the host is told is the one an impulse measures, at every rate the effect runs at: the
// output's largest sample lies that many frames after the input's impulse, whatever the host's blocks.
TEST_F(EffectHarness, TheReportedDelayIsTheDelayOfAnImpulseAtEveryRate) {
    for (const float rate : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f,
                             96000.0f, 176400.0f, 192000.0f}) {
        if (effect != nullptr) host.unload();
        make();
        start(500, rate);
        const int32_t reported = effect->getAeffect()->initialDelay;
        constexpr int32_t kImpulse = 1234;
        const auto frames = static_cast<size_t>(kImpulse + reported + 2000);
        std::vector<float> in(frames, 0.0f), out(frames, 0.0f);
        in[kImpulse] = 1.0f;
        for (size_t at = 0; at < frames; at += 500) {
            const auto n = static_cast<int32_t>(std::min<size_t>(500, frames - at));
            std::vector<std::vector<float>> src(6, std::vector<float>(500, 0.0f)),
                dst(6, std::vector<float>(500));
            std::copy(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at) + n,
                      src[0].begin());
            std::vector<float*> srcRows, dstRows;
            for (auto& row : src) srcRows.push_back(row.data());
            for (auto& row : dst) dstRows.push_back(row.data());
            host.processReplacing(srcRows.data(), dstRows.data(), n);
            std::copy(dst[0].begin(), dst[0].begin() + n, out.begin() + static_cast<long>(at));
        }
        const auto peak = std::max_element(out.begin(), out.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_GT(std::fabs(*peak), 0.5f) << rate;
        EXPECT_EQ(static_cast<int32_t>(peak - out.begin()) - kImpulse, reported) << rate;
    }
}

TEST_F(EffectHarness, ParametersReachTheEngine) {
    CPitchShiftEffect* effect = make();
    start(512, 44100);
    Rows in(6, 512), out(6, 512);
    struct Case {
        float semitones, cents, modeSwitch;
        bool resampleMode;
        float ratio;
    };
    const Case cases[] = {{0, 0, 1, true, 1.0f}, {12, 0, 0, true, 2.0f}, {12, 0, 1, false, 1.0f}};
    for (const Case& c : cases) {
        setPlain(effect, 0, c.semitones);
        setPlain(effect, 1, c.cents);
        setPlain(effect, 2, c.modeSwitch);
        host.processReplacing(in.rows.data(), out.rows.data(), 512);
        EXPECT_EQ(effect->dsp()->engine.resampleMode, c.resampleMode) << c.semitones << " " << c.modeSwitch;
        if (c.resampleMode) {
            EXPECT_FLOAT_EQ(effect->dsp()->engine.stretcher.ratio, c.ratio);
        }
    }
    // Nothing reaches the DSP while a recall holds the parameters.
    effect->parameterSet()->raiseRecallDepth();
    setPlain(effect, 0, -7);
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    EXPECT_FLOAT_EQ(effect->dsp()->semitoneCents, 1200.0f);
    // The editor's request mark is only cleared: nothing is published back.
    effect->parameterSet()->setEditorRefreshed(true);
    effect->parameterSet()->lowerRecallDepth();
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    EXPECT_FALSE(effect->parameterSet()->editorRefreshed());
    EXPECT_FLOAT_EQ(effect->dsp()->semitoneCents, -700.0f);
    // A host that asks for 0 frames changes nothing.
    host.processReplacing(in.rows.data(), out.rows.data(), 0);
}

TEST_F(EffectHarness, EditorTextsAndTheResetButton) {
    CPitchShiftEffect* effect = make();
    auto* editor = dynamic_cast<CPitchShiftEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getFrame()->getKnobMode(), vstgui::kLinearMode);
    EXPECT_EQ(editor->findControlTag("NoSuchControl"), -1);
    ASSERT_GE(editor->pitchTag, 0);
    ASSERT_GE(editor->fineTuneTag, 0);
    ASSERT_GE(editor->resetTag, 0);
    char text[256];
    editor->formatValue(7.0f, text, editor->pitchTag);
    EXPECT_STREQ(text, "+7 semi-t.");
    editor->formatValue(-12.0f, text, editor->pitchTag);
    EXPECT_STREQ(text, "-12 semi-t.");
    editor->formatValue(5.0f, text, editor->fineTuneTag);
    EXPECT_STREQ(text, "+5 cents");
    editor->formatValue(2.25f, text, -1);
    EXPECT_STREQ(text, "2.2");
    setPlain(effect, 0, 5);
    setPlain(effect, 1, 20);
    setPlain(effect, 2, 1);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag);
    ASSERT_NE(reset, nullptr);
    editor->valueChanged(nullptr, reset);
    // Each parameter's last automation is its default (a bound control may echo its old value first).
    for (int32_t i = 0; i < 3; ++i) {
        const vst2::Automation* last = nullptr;
        for (const auto& a : host.automations())
            if (a.index == i) last = &a;
        ASSERT_NE(last, nullptr) << i;
        EXPECT_FLOAT_EQ(last->value, effect->parameterSet()->getNormalisedDefault(i)) << i;
        EXPECT_FLOAT_EQ(effect->parameterSet()->getNormalisedNoClear(i),
                        effect->parameterSet()->getNormalisedDefault(i));
    }
    EXPECT_EQ(host.automations().front().index, 0);
}

// The whole window: every control inside it, no text over another, and every pixel as stored.
TEST_F(EffectHarness, TheWholeEditorWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    CPitchShiftEffect* effect = make();
    auto* editor = dynamic_cast<CPitchShiftEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame());
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    audio::testing::ExpectLikeStoredPicture(picture, "audio/pitch/tests/data/umbrel-window.png");
    host.dispatch(vst2::effEditClose);
}

} // namespace
