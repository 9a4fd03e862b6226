// The multiband editor with its window open through the test host: the band display, meters and
// curve plot it adds over the skin, drags on the display turned into automation (the upper crossover
// held at 0.33 x its fixed 44100 Hz), band selection, the reset button, the edit texts and which
// curves a parameter redraws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/multiband/MultibandEditor.h"
#include "audio/multiband/MultibandEffect.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/Frame.h"

namespace {

using namespace audio;
using vstgui::CPoint;

struct MultibandEditorTest : ::testing::Test {
    void SetUp() override {
        effect = new CMultibandEffect(&vst2::TestVstHost::Callback);
        host.attach(effect->getAeffect());
        effect->initialise();
        editor = dynamic_cast<CMultibandEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        p = effect->parameterSet();
    }
    void TearDown() override {
        vstgui::SetMouseScriptForTesting({});
        host.unload();
    }
    void open(float rate = 44100.0f) {
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effSetBlockSize, 0, 512);
        host.dispatch(vst2::effMainsChanged, 0, 1);
        ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
        ASSERT_NE(editor->display(), nullptr);
    }
    // A press on the display at a point of the control, moves along path (control points), release.
    void drag(CPoint from, const std::vector<CPoint>& path) {
        const vstgui::CRect& r = editor->display()->getViewSize();
        const auto frame = [&](CPoint q) { return CPoint{q.x + r.left, q.y + r.top}; };
        std::vector<vstgui::MouseStep> steps{{frame(from), vstgui::kLButton}};
        for (const CPoint& q : path) steps.push_back({frame(q), vstgui::kLButton});
        vstgui::SetMouseScriptForTesting(steps);
        vstgui::COffscreenContext context(editor->getFrame(), 440, 300);
        CPoint at = frame(from);
        host.clearAutomations();
        editor->display()->mouse(&context, at);
    }
    // The last automated value of a parameter since the automations were cleared, or -1.
    float lastAutomated(int32_t index) const {
        float value = -1.0f;
        for (const auto& a : host.automations())
            if (a.index == index) value = a.value;
        return value;
    }
    std::string text(const char* control, float value) {
        char buffer[256] = {};
        editor->formatValue(value, buffer, editor->findControlTag(control));
        return buffer;
    }
    vst2::TestVstHost host;
    CMultibandEffect* effect = nullptr;
    CMultibandEditor* editor = nullptr;
    CParameterSet* p = nullptr;
};

TEST_F(MultibandEditorTest, OpeningAddsTheDisplayMetersAndPlotFromTheParameters) {
    open();
    CMultibandFilterDisplay* d = editor->display();
    const ControlRecord* r = editor->findControlRecord("FilterDisplay");
    EXPECT_EQ(d->getViewSize(), (vstgui::CRect{r->x, r->y, r->x + r->width, r->y + r->height}));
    EXPECT_EQ(d->bandCount(), 3);
    EXPECT_EQ(editor->sampleRate(), 44100);
    EXPECT_NEAR(d->getEdgeHz(0), 25.0, 1e-3);
    EXPECT_NEAR(d->getEdgeHz(3), 22050.0, 0.05);
    EXPECT_NEAR(d->getEdgeLog2(1), p->getValue(kMultibandCrossover1), 1e-5);
    EXPECT_NEAR(d->getEdgeLog2(2), p->getValue(kMultibandCrossover2), 1e-5);
    EXPECT_EQ(d->selectedBand(), 1);
    EXPECT_EQ(d->levelAxis().majorTicks(), (std::vector<float>{-10, -5, 0, 5, 10, 15, 20}));
    EXPECT_EQ(editor->control(editor->displayTag()), d);
    for (int32_t band = 0; band < 3; ++band) {
        CReductionMeter* m = editor->meter(band);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->tableSize(), 28);
        EXPECT_FALSE(m->peakHold());
        EXPECT_EQ(m->steps(), 100);
    }
    ASSERT_NE(editor->plot(), nullptr);
    EXPECT_EQ(editor->plot()->drawnPoints(), 1);
    EXPECT_EQ(editor->plot()->selectedBand(), 1) << "the band record 2 selects";
}

// The upper crossover dragged past 0.33 x 44100 Hz goes back to 14553 Hz, and that is what is sent,
// at every host rate.
TEST_F(MultibandEditorTest, TheUpperCrossoverStopsAtAThirdOfTheFixedRate) {
    for (const float rate : {44100.0f, 96000.0f}) {
        open(rate);
        CMultibandFilterDisplay* d = editor->display();
        const CPoint edge = d->edgePoint(2);
        drag(edge, {CPoint{d->plot().right - 2, edge.y}});
        const float sent = lastAutomated(kMultibandCrossover2);
        ASSERT_GE(sent, 0.0f) << rate;
        EXPECT_NEAR(p->toPlain(kMultibandCrossover2, sent), std::log2(14553.0f), 1e-4) << rate;
        host.dispatch(vst2::effEditClose);
    }
}

TEST_F(MultibandEditorTest, DraggingBandThreesGainSelectsItAndAClickSelectsBandTwo) {
    open();
    CMultibandFilterDisplay* d = editor->display();
    const CPoint gain = d->gainPoint(2);
    drag(gain, {CPoint{gain.x, gain.y - 30}});
    EXPECT_GT(p->getValue(19), 0.5f) << "record 19 follows the handle up";
    EXPECT_NEAR(p->getValue(19), d->getGain(2), 0.05f);
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "High");
    // A click high above band 2's gain handle: band 2 is selected, no gain changes.
    const float before = p->getValue(14);
    drag(CPoint{d->gainPoint(1).x, d->plot().top + 1}, {});
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "Mid");
    EXPECT_EQ(p->getValue(14), before);
    EXPECT_EQ(editor->plot()->selectedBand(), 1);
}

TEST_F(MultibandEditorTest, ResetSendsTheTwentyDefaultsInOrder) {
    open();
    for (int32_t index = 0; index < 20; ++index) host.setParameter(index, 0.8f);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag());
    ASSERT_NE(reset, nullptr);
    editor->valueChanged(nullptr, reset);
    std::vector<int32_t> order;
    for (const auto& a : host.automations())
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
    std::vector<int32_t> every(20);
    for (int32_t i = 0; i < 20; ++i) every[static_cast<size_t>(i)] = i;
    EXPECT_EQ(order, every);
    // What the host recorded last for each is its default (the band controls' rule then selects
    // band 3 inside the effect, as any host change of them does).
    for (int32_t index = 0; index < 20; ++index)
        EXPECT_NEAR(lastAutomated(index), p->getNormalisedDefault(index), 1e-6) << index;
}

TEST_F(MultibandEditorTest, EditTextsOfTimesLevelsAndRatios) {
    open();
    const struct {
        const char* control;
        float value;
        const char* shown;
    } cases[] = {{"EditRelease1", 99.99f, "99.99 ms"}, {"EditRelease2", 100.0f, "100.0 ms"},
                 {"EditAttack3", 999.9f, "999.9 ms"},  {"EditRelease3", 1234.4f, "1234 ms"},
                 {"EditThresh2", -20.0f, "-20.00 dB"}, {"EditGain", 1.5f, "1.50 dB"},
                 {"EditRatio1", 4.0f, "4.00"},         {"EditLowGain", 2.25f, "2.2"}};
    for (const auto& c : cases) EXPECT_EQ(text(c.control, c.value), c.shown) << c.control;
}

TEST_F(MultibandEditorTest, MakeUpRedrawsEveryCurveABandsRatioOnlyItsOwn) {
    open();
    CCompressorPlot* plot = editor->plot();
    const auto curves = [&] {
        std::vector<std::vector<CPoint>> all;
        for (int32_t k = 0; k < 3; ++k) all.push_back(plot->curve(k));
        return all;
    };
    const auto before = curves();
    host.setParameter(kMultibandMakeUp, p->toNormalised(kMultibandMakeUp, 6.0f));
    const auto lifted = curves();
    for (int32_t k = 0; k < 3; ++k) EXPECT_NE(lifted[size_t(k)], before[size_t(k)]) << k;
    host.setParameter(11, p->toNormalised(11, 8.0f));
    const auto ratio = curves();
    EXPECT_EQ(ratio[0], lifted[0]);
    EXPECT_NE(ratio[1], lifted[1]);
    EXPECT_EQ(ratio[2], lifted[2]);
}

} // namespace
