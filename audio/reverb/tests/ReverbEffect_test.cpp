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
#include "audio/framework/tests/AllocationCounter.h"
#include "audio/framework/tests/EditorWindow.h"
#include "audio/framework/tests/EffectHarness.h"
#include "audio/reverb/ReverbEditor.h"
#include "audio/reverb/ReverbEffect.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using namespace audio;

// A parameter set that records every read that clears a change mark.
class RecordingParameters : public CReverbParameters {
public:
    float getValueAndClear(int32_t index) override {
        // The mark is tested before the base call, which clears it; the other way round nothing
        // would ever be recorded. Reads of unmarked parameters leave no entry.
        if (isChanged(index)) reads.push_back(index);
        return CReverbParameters::getValueAndClear(index);
    }
    std::vector<int32_t> reads;
};

using Harness = audio::testing::HostedEffect<CReverbEffect>;

// The effect with its parameter set given before initialise, as an effect subclass would.
class TestEffect : public CReverbEffect {
public:
    // The set has to be in place before initialise runs, so the constructor hands it over at once
    // and the test calls initialise itself.
    explicit TestEffect(CReverbParameters* parameters) : CReverbEffect(&vst2::TestVstHost::Callback) {
        setParameterSet(parameters);
    }
};

// Inheriting from the harness lets test bodies use host, effect, make, start and setPlain
// directly. Nothing is built until a test calls make, so a test can choose its framework variant
// first.
struct ReverbEffectTest : ::testing::Test, Harness {};

TEST(ClovaneModule, AnswersTheHostWithItsIdentity) {
    vst2::TestVstHost host;
    // Fatal on failure, because the effect pointer taken next is dereferenced without a further
    // check.
    ASSERT_TRUE(host.load(PLUGIN_CLOVANE)) << host.error();
    const vst2::AEffect* e = host.effect();
    // The four characters are packed with the first in the highest byte: 0x51, 0x56, 0x37, 0x36
    // give 0x51563736.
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
    // All these values are exact in binary, so -6.125 is a true halfway case; the expected text
    // goes to the even digit, -6.12 and not -6.13.
    for (const Display d : {Display{0, 12.5f, "12.50"}, Display{1, 3, "3.00"}, Display{4, -6.125f, "-6.12"},
                            Display{6, 100, "100.00"}}) {
        p->setValue(d.index, d.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, d.index), d.text) << d.index;
    }
    struct Entry {
        const char* text;
        float before, after;
    };
    // A comma counts as the decimal point, numbers beyond the range stop at its ends (500 to 100,
    // -3 to 0), and text without a number keeps the old value. Starting at 7 tells "kept" apart
    // from "read as 0" and from "clamped".
    for (const Entry e : {Entry{"12,5", 0, 12.5f}, Entry{"abc", 7, 7}, Entry{"500", 7, 100},
                          Entry{"-3", 7, 0}, Entry{"", 7, 7}}) {
        p->setValue(kReverbPreDelay, e.before);
        char text[32];
        std::strcpy(text, e.text);
        // The result is true even for "abc" and the empty text, so it does not say whether the
        // value changed; the value is compared separately.
        EXPECT_TRUE(effect->string2parameter(kReverbPreDelay, text));
        EXPECT_EQ(p->getValue(kReverbPreDelay), e.after) << e.text;
    }
    EXPECT_TRUE(effect->string2parameter(kReverbPreDelay, nullptr));
}

// Changed parameters reach the plate in the order 0, 1, 2, 5, 4, 3, 6, and the absorption in its
// normalised form: the ends of its skin range give no and full absorption.
TEST(ReverbEffect, ParametersReachThePlateInTheirOrderAbsorptionNormalised) {
    vst2::TestVstHost host;
    // The raw pointer is kept so that the test can mark parameters and look at the reads after the
    // effect has been given the set.
    auto* parameters = new RecordingParameters;
    auto* effect = new TestEffect(parameters);
    host.attach(effect->getAeffect());
    effect->initialise();
    host.dispatch(vst2::effSetBlockSize, 0, 256);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    std::vector<float> l(256), r(256);
    float* rows[] = {l.data(), r.data()};
    // This first block takes up the marks left by set-up. Clearing the list afterwards means it
    // holds just the seven marks set below. The same rows serve as input and output, so the block
    // is processed in place.
    host.processReplacing(rows, rows, 256);
    parameters->reads.clear();
    for (int32_t i = 0; i < kReverbParameters; ++i) parameters->markChanged(i);
    host.processReplacing(rows, rows, 256);
    EXPECT_EQ(parameters->reads, (std::vector<int32_t>{0, 1, 2, 5, 4, 3, 6}));
    const ParameterRecord* absorption = parameters->record(kReverbAbsorption);
    ASSERT_NE(absorption, nullptr);
    // Reflectivity runs against absorption: the minimum must give exactly 1 and the maximum
    // exactly 0. The value has to be set in plain units and a block processed before the plate
    // shows it.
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
    // A fixed seed makes the noise, and so the tail, the same on every run.
    uint32_t state = 7;
    for (int block = 0; block < 20; ++block) {
        for (size_t i = 0; i < 512; ++i) {
            // The unsigned product wraps modulo 2^32, which is well defined and is what keeps the
            // generator going.
            state = state * 1664525u + 1013904223u;
            // The shift leaves 23 bits, which a float holds exactly. Divided by 2^23 they lie in 0
            // up to but not including 1, so the sample lies in -0.5 up to 0.5; a shifted value of
            // 4194304 gives 0.
            l[i] = r[i] = static_cast<float>(state >> 9) / static_cast<float>(1 << 23) - 0.5f;
        }
        float* in[] = {l.data(), r.data()};
        // Named orr because "or" is an operator token in C++ and cannot be a variable name.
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
    // Fatal, because the zeros checked after the restart would prove nothing if the tail had
    // already died away.
    ASSERT_GT(ringing, 1e-3f);
    // Mains off and then on is how the host suspends and resumes. No other call comes between, so
    // the silence below can only come from this pair.
    host.dispatch(vst2::effMainsChanged, 0, 0);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.processReplacing(quiet, out, 512);
    for (size_t i = 0; i < 512; ++i) {
        // Compared with exact zero, without tolerance: silent input through emptied lines has
        // nothing to add, while any remnant read in this block would show.
        ASSERT_EQ(ol[i], 0.0f) << i;
        ASSERT_EQ(orr[i], 0.0f) << i;
    }
}

// Samples the plate's lines hold, all together.
size_t LineSamples(const CPlateReverb& plate) {
    // The sum is only meant for comparing the same plate before and after. A line replaced by
    // another of equal size would not alter it, which is why the caller counts allocations as
    // well.
    size_t samples = 0;
    for (const auto& line : plate.tank) samples += line.buffer.size();
    for (const auto& unit : plate.allpass) samples += unit.line.buffer.size();
    for (const auto& line : plate.preDelay) samples += line.buffer.size();
    return samples;
}

// A size automated every block, between 100 % and 98 %, and the longest pre-delay at 192 kHz: the
// lines keep the memory they were made with, no block allocates, and the output stays finite.
TEST_F(ReverbEffectTest, ASizeAutomatedEveryBlockKeepsItsMemoryAndNeverAllocates) {
    audio::testing::AllocationCounter allocations;
    for (const float rate : {44100.0f, 192000.0f}) {
        make();
        start(32, rate);
        setPlain(kReverbMix, 100);
        audio::testing::ChannelRows in(2, 32), out(2, 32);
        uint32_t state = 3;
        // Taken after start, so the figure belongs to the rate under test.
        const size_t made = LineSamples(*effect->dsp()->plate);
        for (int block = 0; block < 10000; ++block) {
            for (auto& row : in.data)
                for (float& v : row) {
                    state = state * 1664525u + 1013904223u;
                    v = static_cast<float>(state >> 9) / static_cast<float>(1 << 23) - 0.5f;
                }
            // Alternating the two sizes gives every block after the first a real change; setting
            // one value repeatedly would not exercise the resizing path.
            setPlain(kReverbSize, block % 2 == 0 ? 100.0f : 98.0f);
            // Comes halfway, when the lines have long been in use. At 192 kHz, 100 ms is 19200
            // samples of delay, which must fit in the memory already there.
            if (block == 5000) setPlain(kReverbPreDelay, 100.0f);
            // Counting covers the process call alone, so whatever the harness or setPlain
            // allocates does not disturb the result.
            allocations.start();
            host.processReplacing(in.table(), out.table(), 32);
            allocations.stop();
            ASSERT_EQ(LineSamples(*effect->dsp()->plate), made) << rate << " block " << block;
            ASSERT_EQ(allocations.count(), 0) << rate << " block " << block;
            for (const auto& row : out.data)
                for (const float v : row) ASSERT_TRUE(std::isfinite(v)) << rate << " block " << block;
        }
        host.unload();
    }
}

// The reverb's build carries the earlier plug-in library and checks for it: no box with it, the
// box naming 2003.3.3.0 when another library answers.
TEST_F(ReverbEffectTest, TheEarlierLibraryShowsNoVersionBox) {
    static constexpr FrameworkVariant kEarly{.effectHooks = true, .earlyLibrary = true};
    // Chosen before make, since the version check under test happens while the effect is being
    // made.
    UseFrameworkVariant(kEarly);
    win32::ResetMessageBoxes();
    make();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    host.unload();
    // With this stamp answering for the library, the second make must show the box that the first
    // did not.
    kavrona::setStampForTesting(&kExpectedKavronaStamp);
    make();
    // The stamp and the variant are put back before the assertions, so a fatal failure below
    // cannot leave them set for later tests.
    kavrona::setStampForTesting(nullptr);
    UseFrameworkVariant(kPlainFramework);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    // The blanks are part of the text: numbers of one digit are expected with a leading blank, as
    // in ". 3".
    EXPECT_EQ(boxes[0].text, "Please use version: 2003. 3. 3. 0");
    EXPECT_EQ(boxes[0].caption, "Kavrona");
}

// The editor opened on the effect's skin: its decay plot over "ReverbPlot" (280 x 120 pixels).
struct ReverbEditorTest : ::testing::Test, Harness {
    void SetUp() override {
        make();
        start(512, 44100);
        // The cast yields null for an editor of another type. A fatal failure in SetUp keeps the
        // test body from running on a null editor or plot.
        editor = dynamic_cast<CReverbEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
        plot = editor->decayPlot();
        ASSERT_NE(plot, nullptr);
    }
    void TearDown() override { host.dispatch(vst2::effEditClose); }
    // Presses inside a handle's square and drags it to the pointer positions (control coordinates).
    void drag(int32_t position, const std::vector<vstgui::CPoint>& path, int32_t modifiers = 0) {
        // The square is in control coordinates while the mouse script wants frame coordinates,
        // hence the added origin. An offset of 2 hits the middle of a 5 pixel square: left 141 is
        // pressed at origin.x + 143.
        const vstgui::CRect& square = plot->handleSquare(position);
        const vstgui::CPoint origin{plot->getViewSize().left, plot->getViewSize().top};
        std::vector<vstgui::MouseStep> steps{
            {vstgui::CPoint{origin.x + square.left + 2, origin.y + square.top + 2},
             vstgui::kLButton | modifiers}};
        for (const vstgui::CPoint& p : path)
            steps.push_back({vstgui::CPoint{origin.x + p.x, origin.y + p.y}, vstgui::kLButton | modifiers});
        // The script must be in place before mouse is called, which takes the later positions from
        // it; the press point is passed as the starting position too.
        vstgui::SetMouseScriptForTesting(steps);
        vstgui::COffscreenContext context(editor->getFrame(), 400, 300);
        vstgui::CPoint at = steps.front().where;
        plot->mouse(&context, at);
    }
    CReverbEditor* editor = nullptr;
    CDecayPlot* plot = nullptr;
};

TEST_F(ReverbEditorTest, RangesAndHandleSquaresOfTheEditorsPlot) {
    // The opening values (the open also showed the program's values: set them back).
    plot->setValue2(0.1f);
    plot->setValue3(1.0f);
    plot->setValue4(0.5f);
    // Traced for handle 2: x0 is 2, so x2 starts at 30, and 0.1 of its 28 pixels adds 2.8, cut to
    // 32. Handle 4 starts at 32 + 56 and adds half of 126, which is 63. A vertical value of 1 is
    // the top, 14.
    struct Pixel {
        int32_t position, pixel;
    };
    // x0 in 2..28, y1 and y3 in 14..96, x2 in x0 + 28..x0 + 56, x4 in x2 + 56..x2 + 182.
    for (const Pixel p : {Pixel{0, 2}, Pixel{1, 14}, Pixel{2, 32}, Pixel{3, 14}, Pixel{4, 32 + 56 + 63}})
        EXPECT_EQ(plot->pixel(p.position), p.pixel) << p.position;
    struct Square {
        int32_t position, left, top;
    };
    // For handles 1 and 3 the top is the pixel less 2, 14 - 2 = 12. The left edges do not follow
    // the horizontal pixels that way: handle 2 has pixel 32 but its square begins at 47.
    for (const Square q :
         {Square{1, 0, 12}, Square{0, 11, 96}, Square{2, 47, 96}, Square{4, 141, 96}, Square{3, 29, 12}}) {
        EXPECT_EQ(plot->handleSquare(q.position), (vstgui::CRect{q.left, q.top, q.left + 5, q.top + 5}))
            << q.position;
    }
}

TEST_F(ReverbEditorTest, ValueSettersClampAndP2CarriesP4) {
    plot->setValue3(1.5f);
    EXPECT_EQ(plot->value(3), 1.0f);
    plot->setValue3(-0.5f);
    EXPECT_EQ(plot->value(3), 0.0f);
    const int32_t x2 = plot->pixel(2), x4 = plot->pixel(4);
    plot->setValue2(0.9f);
    // x4 is measured from x2, so with value 4 untouched both must move by the same number of
    // pixels.
    EXPECT_EQ(plot->pixel(4) - x4, plot->pixel(2) - x2);
    // Without this check the comparison above would also pass if neither handle had moved.
    EXPECT_GT(plot->pixel(2), x2);
}

TEST_F(ReverbEditorTest, P4AtTheFarRightIsNoAbsorptionAtTheFarLeftFull) {
    // Column 279 is the plot's last and lies beyond the furthest x4, 58 + 182 = 240, so the value
    // stops at 1, which is absorption 0. Column 0 lies left of the range and stops at the other
    // end.
    drag(4, {vstgui::CPoint{279, 100}});
    EXPECT_EQ(effect->parameterSet()->getNormalisedNoClear(kReverbAbsorption), 0.0f);
    drag(4, {vstgui::CPoint{0, 100}});
    EXPECT_EQ(effect->parameterSet()->getNormalisedNoClear(kReverbAbsorption), 1.0f);
}

TEST_F(ReverbEditorTest, WithAltP3StillMovesTheMixButP2AndP4StayPut) {
    const float s2 = plot->value(2), s4 = plot->value(4);
    drag(3, {vstgui::CPoint{100, 60}}, vstgui::kAlt);
    EXPECT_LT(plot->value(3), 1.0f);
    // The mix follows its handle directly, whereas the absorption is the handle's value turned
    // round.
    EXPECT_FLOAT_EQ(effect->parameterSet()->getNormalisedNoClear(kReverbMix), plot->value(3));
    EXPECT_EQ(plot->value(2), s2);
    EXPECT_EQ(plot->value(4), s4);
    drag(2, {vstgui::CPoint{200, 100}}, vstgui::kAlt);
    EXPECT_EQ(plot->value(2), s2);
}

TEST_F(ReverbEditorTest, P0AndP1AreNeitherDrawnNorDraggable) {
    EXPECT_FALSE(plot->handleEnabled(0));
    EXPECT_FALSE(plot->handleEnabled(1));
    vstgui::COffscreenContext screen(nullptr, 400, 300);
    plot->draw(&screen);
    const vstgui::CRect view = plot->getViewSize();
    // Samples the middle of a handle's square; the screen is stored row by row, 400 pixels each.
    // An enabled handle is white there.
    const auto at = [&](int32_t position) {
        const vstgui::CRect& q = plot->handleSquare(position);
        return screen.pixels()[(view.top + q.top + 2) * 400 + view.left + q.left + 2];
    };
    EXPECT_NE(at(0), 0xFFFFFFu);
    EXPECT_NE(at(1), 0xFFFFFFu);
    EXPECT_EQ(at(2), 0xFFFFFFu);
    EXPECT_EQ(at(4), 0xFFFFFFu);
    host.clearAutomations();
    // Both targets lie inside the handles' ranges (20 in 2..28, 60 in 14..96), so a handle that
    // could be dragged would have changed its value.
    drag(0, {vstgui::CPoint{20, 100}});
    drag(1, {vstgui::CPoint{2, 60}});
    EXPECT_EQ(plot->value(0), 0.0f);
    EXPECT_EQ(plot->value(1), 1.0f);
}

// Each drag step echoes back through the host and clears its mark; with the marks of three drags
// standing, the plot's change goes out as the pre-delay, the mix, then the absorption.
TEST_F(ReverbEditorTest, ThePlotsChangesGoOutInTheOrderPreDelayMixAbsorption) {
    // Without a listener the drags do not reach the editor, so their change marks stay set until
    // valueChanged is called by hand. The drags run 4, 3, 2, the reverse of the expected order,
    // which shows that the order does not come from the dragging.
    plot->setListener(nullptr);
    drag(4, {vstgui::CPoint{200, 100}});
    drag(3, {vstgui::CPoint{100, 60}});
    drag(2, {vstgui::CPoint{60, 100}});
    ASSERT_TRUE(plot->changed(2) && plot->changed(3) && plot->changed(4));
    host.clearAutomations();
    editor->valueChanged(nullptr, plot);
    std::vector<int32_t> order;
    // Repeated reports of one parameter in a row count once; a parameter that came back after
    // another would still show up again.
    for (const auto& a : host.automations())
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 6, 1}));
}

TEST_F(ReverbEditorTest, EditTextsAndTheResetButton) {
    struct Text {
        const char* control;
        float value;
        const char* text;
    };
    for (const Text t : {Text{"EditPreDelay", 12.5f, "12.50 ms"}, Text{"EditMix", 30, "30.00 %"},
                         Text{"EditTime", 5, "5.00 %"}, Text{"EditHiDamp", -6, "-6.00 dB"},
                         Text{"EditLoDamp", -1.5f, "-1.50 dB"}, Text{"EditDensity", 80, "80.00 %"}}) {
        char text[256] = {};
        // The tag decides the unit, so the same number format ends in ms, % or dB depending on the
        // control.
        editor->formatValue(t.value, text, editor->findControlTag(t.control));
        EXPECT_STREQ(text, t.text) << t.control;
    }
    // Moves every parameter to a common value first, so that the reset has work to do; the reports
    // this causes are cleared before the button is pressed.
    for (int32_t i = 0; i < kReverbParameters; ++i) host.setParameter(i, 0.3f);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag());
    ASSERT_NE(reset, nullptr);
    editor->valueChanged(nullptr, reset);
    std::vector<int32_t> order;
    for (const auto& a : host.automations())
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
    // The reset goes through the parameters in index order, unlike the order in which the plate
    // takes them.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    for (int32_t i = 0; i < kReverbParameters; ++i)
        EXPECT_FLOAT_EQ(host.getParameter(i), effect->parameterSet()->getNormalisedDefault(i)) << i;
}

// The whole window: the decay plot and the edit fields inside the window, no text over another, and
// every pixel as stored.
TEST_F(ReverbEditorTest, TheWholeWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame());
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    // A deliberate change to the skin or the drawing needs a new stored picture, since every pixel
    // counts.
    audio::testing::ExpectLikeStoredPicture(picture, "audio/reverb/tests/data/clovane-window.png");
}

} // namespace
