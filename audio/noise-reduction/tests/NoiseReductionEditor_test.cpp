// The noise-reduction editor and its plot: the skin's plot, display and reset button, the noise-floor
// texts, the readout's placement, clamped curves and the display records' round trip.
#include "outside/vstgui/DrawContext.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Cursor.h"
#include "outside/win32/Modules.h"
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/EditorWindow.h"
#include "audio/noise-reduction/NoiseReductionEditor.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "outside/vst2/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using audio::CNoiseReductionEditor;
using audio::CNoiseReductionEffect;

// The effect with an editor that reads no skin at all: no "Plot", no "ResetBut".
class UnskinnedEffect : public CNoiseReductionEffect {
public:
    using CNoiseReductionEffect::CNoiseReductionEffect;
    int32_t initialise() override {
        setParameterSet(new audio::CNoiseReductionParameters());
        new CNoiseReductionEditor(this, parameterSet(), nullptr);
        return initPrograms();
    }
};

struct EditorTest : ::testing::Test {
    template <class Effect = CNoiseReductionEffect> Effect* make() {
        auto* created = new Effect(&vst2::TestVstHost::Callback);
        host.attach(created->getAeffect());
        created->initialise();
        editor = static_cast<CNoiseReductionEditor*>(created->getEditor());
        return created;
    }
    void open() { ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1); }
    vst2::TestVstHost host;
    CNoiseReductionEditor* editor = nullptr;
};

TEST_F(EditorTest, SkinPlacesThePlotDisplayAndResetButton) {
    win32::ResetMessageBoxes();
    make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    open();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    ASSERT_NE(editor->plot(), nullptr);
    EXPECT_EQ(editor->plot()->getViewSize(), (vstgui::CRect{10, 10, 390, 160}));
    EXPECT_GE(editor->plotTag(), 0);
    EXPECT_GE(editor->noiseFloorTag(), 0);
    EXPECT_GE(editor->resetTag(), 0);
    EXPECT_EQ(editor->plot()->sampleRate(), 48000.0f);
    EXPECT_EQ(editor->plot()->curve(1).colour, (vstgui::CColor{255, 255, 0, 0}));
    EXPECT_EQ(editor->plot()->curve(2).pointCount, 128);
    EXPECT_EQ(editor->control(editor->plotTag()), editor->plot()); // in the control table at its tag

    struct Case {
        float level;
        const char* text;
    };
    for (const Case& k : {Case{0, "n.a."}, Case{-125, "<0"}, Case{-20, ">100"}, Case{-60, "-16.00 dB"}}) {
        char text[256];
        editor->formatValue(k.level, text, editor->noiseFloorTag());
        EXPECT_STREQ(text, k.text) << k.level;
    }

    // The reset button sends each host parameter's normalised default.
    host.setParameter(0, 0.1f);
    host.setParameter(1, 0.9f);
    host.setParameter(2, 1.0f);
    host.clearAutomations();
    vstgui::CControl button({0, 0, 1, 1}, editor, editor->resetTag());
    editor->valueChanged(nullptr, &button);
    const auto& sent = host.automations();
    // The base tells the host the value it leaves, then the one it takes.
    ASSERT_EQ(sent.size(), 6u);
    const float defaults[] = {0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[static_cast<size_t>(2 * i + 1)].index, i);
        EXPECT_FLOAT_EQ(sent[static_cast<size_t>(2 * i + 1)].value, defaults[i]);
    }
    host.dispatch(vst2::effEditClose);
}

TEST_F(EditorTest, WithoutTheSkinsControlsThePlotIsEmptyAndNothingResets) {
    make<UnskinnedEffect>();
    open();
    ASSERT_NE(editor->plot(), nullptr);
    EXPECT_TRUE(editor->plot()->getViewSize().isEmpty());
    EXPECT_EQ(editor->resetTag(), -1);
    host.dispatch(vst2::effEditClose);
}

TEST(SpectrumPlot, ReadoutAndClampedCurves) {
    audio::CSpectrumPlot plot({0, 0, 201, 101}, nullptr, nullptr, 3, 0);
    plot.setCurve(0, 2, -140, 0, {0, 255, 0, 0});
    plot.setSampleRate(48000);
    const audio::PlotReadout edge = plot.readout(200, 20);
    EXPECT_EQ(edge.frequencyText, "24000 Hz");
    EXPECT_TRUE(edge.shown);
    EXPECT_EQ(edge.dx, -60) << "right half: left of the pointer";
    EXPECT_EQ(edge.dy, 10);
    const audio::PlotReadout low = plot.readout(10, 80);
    EXPECT_EQ(low.dx, 15);
    EXPECT_EQ(low.dy, -30) << "lower half: above the pointer";
    EXPECT_EQ(plot.readout(0, 100).levelText, "-96.0 dB");

    float values[] = {-200, 10, -70};
    plot.setCurveValues(0, values, 3);
    EXPECT_EQ(values[0], -140.0f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], -70.0f);
    // Three values: x at 0, 100, 200 (reallocated beyond the declared two); y from the bottom up.
    const auto& points = plot.curve(0).points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (vstgui::CPoint{0, 101}));
    EXPECT_EQ(points[1], (vstgui::CPoint{100, 1}));
    EXPECT_EQ(points[2], (vstgui::CPoint{200, 51}));
    EXPECT_EQ(plot.curve(0).pointCount, 2);
}

TEST_F(EditorTest, DraggingOverThePlotFollowsThePointerUnderTheModulesCursor) {
    make();
    open();
    audio::CSpectrumPlot* plot = editor->plot();
    ASSERT_NE(plot, nullptr);
    // The module's cross cursor resource is there; the drag shows it and ends on the arrow.
    const win32::HCursor cross =
        win32::LoadCursorA(win32::ModuleOfAddress(reinterpret_cast<const void*>(&plot)), 1005);
    EXPECT_NE(cross, nullptr);
    vstgui::SetMouseScriptForTesting(
        {{{40, 30}, vstgui::kLButton}, {{60, 50}, vstgui::kLButton}, {{80, 70}, 0}});
    vstgui::CDrawContext context(editor->getFrame(), nullptr);
    vstgui::CPoint where{20, 20};
    plot->mouse(&context, where, vstgui::kLButton);
    EXPECT_EQ(vstgui::MouseStepsLeftForTesting(), 0u);
    // The pointer was read while the button stayed down: the readout follows it to its last place
    // with the button held, relative to the plot.
    EXPECT_EQ(plot->pointer(), (vstgui::CPoint{60 - 10, 50 - 10}));
    EXPECT_FALSE(plot->tracking());
    EXPECT_EQ(win32::GetCursor(), win32::LoadCursorA(nullptr, win32::kIdcArrow));
}

TEST_F(EditorTest, DisplayRecordsAreWrittenOnlyAfterTheEditorRefreshed) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetBlockSize, 0, 4096);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    audio::CParameterSet* parameters = effect->parameterSet();
    std::vector<float> in(4096, 0.01f), out(4096);
    for (size_t t = 0; t < in.size(); t += 2) in[t] = -0.01f;
    float* i = in.data();
    float* o = out.data();
    parameters->clearAllChanged();
    parameters->setEditorRefreshed(false);
    host.processReplacing(&i, &o, 4096);
    EXPECT_FALSE(parameters->isChanged(audio::kSpectrumRecord)) << "no refresh yet";
    open();
    host.dispatch(vst2::effEditIdle);
    EXPECT_TRUE(parameters->editorRefreshed());
    host.processReplacing(&i, &o, 4096);
    EXPECT_TRUE(parameters->isChanged(audio::kSpectrumRecord));
    EXPECT_FALSE(parameters->editorRefreshed());
    host.dispatch(vst2::effEditIdle);
    EXPECT_FALSE(parameters->isChanged(audio::kSpectrumRecord)) << "the idle pass took the spectrum";
    // The alternating signal's top band lies well above the plot's floor.
    EXPECT_LT(editor->plot()->curve(2).points[127].y, 150);
    host.dispatch(vst2::effEditClose);
}

// The whole window: the plot, the noise-floor readout and the native reset button inside the window,
// no text over another, and every pixel as stored.
TEST_F(EditorTest, TheWholeWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    open();
    editor->idle();
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame());
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    audio::testing::ExpectLikeStoredPicture(picture, "audio/noise-reduction/tests/data/solvane-window.png");
    host.dispatch(vst2::effEditClose);
}

} // namespace
