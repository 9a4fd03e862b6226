// The dynamics editor with its window open through the test host: the meters and indicator it adds
// over the skin, the setParameter table, idle's meter reads, suspend and resume, the edit texts, the
// reset button and the limiter lamp's fall.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/dynamics/DynamicsEditor.h"
#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/Buttons.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/ControlFixture.h"
#include "audio/framework/tests/EditorWindow.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/Frame.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/Windows.h"

namespace {

using namespace audio;

// Each test gets a new effect with its window already open. The editor and parameter-set pointers
// are borrowed from the effect and nothing here deletes them; TearDown leaves the ending to the
// host's unload.
struct DynamicsEditorTest : ::testing::Test {
    void SetUp() override {
        // The order matters: the effect is attached to the host before it initialises, and the
        // window opens last. The meters and the indicator exist only while the window is open, so
        // a test body that ran before effEditOpen would find null pointers.
        effect = new CDynamicsEffect(&vst2::TestVstHost::Callback);
        host.attach(effect->getAeffect());
        effect->initialise();
        editor = dynamic_cast<CDynamicsEditor*>(effect->getEditor());
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the
        // editor without checking it again.
        ASSERT_NE(editor, nullptr);
        p = effect->parameterSet();
        ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
    }
    void TearDown() override { host.unload(); }
    // Takes a value in the record's own units and sends it the way a host does, as a normalised
    // one. The change therefore goes through the effect's host entry and not straight into the
    // record.
    void setPlain(int32_t index, float plain) { host.setParameter(index, p->toNormalised(index, plain)); }
    // The tag found from the control's name decides which unit formatValue writes. The buffer
    // starts zeroed, so a call that wrote nothing would give an empty string and not stray bytes.
    std::string text(const char* control, float value) {
        char buffer[256] = {};
        editor->formatValue(value, buffer, editor->findControlTag(control));
        return buffer;
    }
    vst2::TestVstHost host;
    CDynamicsEffect* effect = nullptr;
    CDynamicsEditor* editor = nullptr;
    CParameterSet* p = nullptr;
};

TEST_F(DynamicsEditorTest, OpeningAddsTheMetersAndTheIndicatorAtTheirRecords) {
    // The meters and the names are parallel arrays: entry 0 is the compressor's, entry 1 the
    // expander's.
    CReductionMeter* meters[] = {editor->compressorMeter(), editor->expanderMeter()};
    const char* names[] = {"MeterReduction1", "MeterReduction2"};
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(meters[k], nullptr) << names[k];
        const ControlRecord* r = editor->findControlRecord(names[k]);
        // A record holds a position and a size while a CRect holds edges, so right is x plus width
        // and bottom is y plus height.
        EXPECT_EQ(meters[k]->getViewSize(), (vstgui::CRect{r->x, r->y, r->x + r->width, r->y + r->height}));
        // One step per pixel column, so on a strip 100 wide each hundredth of the value moves the
        // split by one column.
        EXPECT_EQ(meters[k]->steps(), r->width);
        EXPECT_EQ(meters[k]->tableSize(), 28);
        EXPECT_FALSE(meters[k]->peakHold());
        EXPECT_FLOAT_EQ(meters[k]->peakDecay(), 0.1f);
        EXPECT_FLOAT_EQ(meters[k]->holdTime(), 1.0f);
        EXPECT_FLOAT_EQ(meters[k]->getValue(), 1.0f) << "0 dB of reduction";
        EXPECT_TRUE(meters[k]->getTransparency());
        // Looking up the record's tag has to give the meter that was added, since other code
        // reaches controls by tag.
        EXPECT_EQ(editor->control(r->tag), meters[k]);
    }
    CGateLed* led = editor->gateLed();
    ASSERT_NE(led, nullptr);
    // State 2 is also the default of record 21, the one "MeterAutoGate" is bound to, so the lamp
    // agrees with its record before any audio has run.
    EXPECT_EQ(led->state(), 2);
    EXPECT_EQ(led->getViewSize().width(), 63) << "the strip's size";
    EXPECT_EQ(led->getViewSize().height(), 21);
    EXPECT_EQ(editor->control(editor->findControlTag("MeterAutoGate")), led);
    for (int32_t k = 0; k < 13; ++k) EXPECT_GE(editor->editTag(k), 0) << k;
    EXPECT_EQ(editor->resetTag(), editor->findControlTag("ButtonGlobalReset"));
    // Without this check the comparison above would also hold if both tags were the same negative
    // number.
    EXPECT_GE(editor->resetTag(), 0);
    // Closing and opening again makes them anew.
    host.dispatch(vst2::effEditClose);
    // Closing clears the editor's pointers. The local meters and led still hold the old addresses,
    // so from here on the test asks the editor again.
    EXPECT_EQ(editor->compressorMeter(), nullptr);
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
    ASSERT_NE(editor->gateLed(), nullptr);
    EXPECT_EQ(editor->gateLed()->state(), 2);
}

// The five switch buttons caption in "Tahoma" at 13: their fonts measure as that request does
// (fontconfig gives the face it has for the name).
TEST_F(DynamicsEditorTest, TheSwitchButtonsUseTahomaAtThirteen) {
    // Selects the font into a memory device context and reads back what the system really chose.
    // The check inside is an EXPECT because googletest's ASSERT macros need a function returning
    // void, and this one returns the metrics.
    const auto measure = [](gdi::HFONT font, std::string* face) {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::SelectObject(dc, font);
        gdi::TextMetricA metrics{};
        EXPECT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
        char name[64] = {};
        gdi::GetTextFaceA(dc, sizeof name, name);
        *face = name;
        gdi::DeleteDC(dc);
        return metrics;
    };
    gdi::LogFontA request;
    // In GDI a positive height asks for the cell height, and a negative one would ask for the
    // character height. The reference must make the same kind of request as the buttons or the
    // measured heights would differ.
    request.height = 13;
    request.weight = 400;
    request.charSet = gdi::kDefaultCharSet;
    std::strncpy(request.faceName, "Tahoma", sizeof request.faceName - 1);
    gdi::HFONT reference = gdi::CreateFontIndirectA(&request);
    std::string referenceFace;
    const gdi::TextMetricA expected = measure(reference, &referenceFace);
    for (const char* name : {"ButtonAGOn", "ButtonCOn", "ButtonEOn", "ButtonSCOn", "ButtonLOn"}) {
        auto* button = dynamic_cast<CWinButton*>(editor->findControl(name));
        ASSERT_NE(button, nullptr) << name;
        // WM_GETFONT answers null when a control draws with the system font, so the check below
        // also shows that a font was set on the button. The handle stays the button's own; only
        // the reference font is deleted here.
        const auto font =
            reinterpret_cast<gdi::HFONT>(win32::SendMessageA(button->window(), win32::kWmGetFont, 0, 0));
        ASSERT_NE(font, nullptr) << name;
        std::string face;
        const gdi::TextMetricA metrics = measure(font, &face);
        // Height and face are compared with the reference and not with fixed numbers, because the
        // installed face that stands in for Tahoma can differ between machines.
        EXPECT_EQ(metrics.height, expected.height) << name;
        EXPECT_EQ(metrics.weight, 400) << name;
        EXPECT_EQ(face, referenceFace) << name;
    }
    gdi::DeleteObject(reference);
}

// Meter values go straight to the editor in dB, while the switches go through the host. That shows
// both halves: the editor reacting to a switch, and the switch deciding whether a later reading
// counts.
TEST_F(DynamicsEditorTest, SetParameterFollowsTheStagesSwitches) {
    CReductionMeter* compressor = editor->compressorMeter();
    CReductionMeter* expander = editor->expanderMeter();
    vstgui::CControl* limit = editor->findControl("MeterLimit");
    ASSERT_NE(limit, nullptr);
    // The compressor has to be on first, because its readings are ignored while it is off.
    setPlain(kCompressorOn, 1);
    editor->setParameter(kCompressorReductionMeter, -10);
    // The scale is not linear. The record runs from -40 to 0 dB, so a straight line would put -10
    // dB at 0.75, but the meter's table gives 0.51.
    EXPECT_FLOAT_EQ(compressor->getValue(), 0.51f);
    setPlain(kCompressorOn, 0);
    EXPECT_FLOAT_EQ(compressor->getValue(), 1.0f) << "switched off: set to 0 dB";
    editor->setParameter(kCompressorReductionMeter, -20);
    EXPECT_FLOAT_EQ(compressor->getValue(), 1.0f) << "ignored while the compressor is off";

    setPlain(kExpanderOn, 1);
    editor->setParameter(kExpanderReductionMeter, -40);
    // -40 dB is the bottom of the record's range and gives an empty meter; 0 dB of reduction gives
    // a full one.
    EXPECT_FLOAT_EQ(expander->getValue(), 0.0f);
    setPlain(kExpanderOn, 0);
    EXPECT_FLOAT_EQ(expander->getValue(), 1.0f);

    editor->setParameter(kGateStateMeter, 1.0f);
    EXPECT_EQ(editor->gateLed()->state(), 1);
    // The new state must also mark the view dirty, otherwise the lamp would not be repainted until
    // something else caused it.
    EXPECT_TRUE(editor->gateLed()->isDirty());

    // The limiter goes off before the lamp is set, since switching it off sends the lamp to 0 by
    // itself. Starting from a known 0, the 0.8 below can only come from setParameter. Unlike the
    // compressor's meter, the lamp takes a reading while its stage is off.
    setPlain(kLimiterOn, 0);
    limit->setValue(0.0f);
    editor->setParameter(kLimiterMeter, 0.8f);
    EXPECT_FLOAT_EQ(limit->getValue(), 0.8f) << "the base binds record 22 to the lamp as well";
    setPlain(kLimiterOn, 1);
    editor->setParameter(kLimiterMeter, 0.6f);
    EXPECT_FLOAT_EQ(limit->getValue(), 0.6f);
    setPlain(kLimiterOn, 0);
    EXPECT_FLOAT_EQ(limit->getValue(), 0.0f) << "switched off: the lamp goes to 0";
}

TEST_F(DynamicsEditorTest, IdleReadsTheReductionRecordsWithClearing) {
    // These writes go into the records and bypass the host, so the meters move only when idle
    // comes to read them. The -50 lies beyond the scale's -40 dB and must stop at 0.
    p->setValue(kCompressorReductionMeter, -10);
    p->setValue(kExpanderReductionMeter, -50);
    host.dispatch(vst2::effEditIdle);
    EXPECT_FLOAT_EQ(editor->compressorMeter()->getValue(), 0.51f);
    EXPECT_FLOAT_EQ(editor->expanderMeter()->getValue(), 0.0f);
    // Reading a record also clears its changed mark, so a reading that has not been written again
    // is not taken as new at the next idle.
    EXPECT_FALSE(p->isChanged(kCompressorReductionMeter));
    EXPECT_FALSE(p->isChanged(kExpanderReductionMeter));
}

TEST_F(DynamicsEditorTest, SuspendDarkensTheIndicatorAndZeroesTheMetersResumeLightsIt) {
    setPlain(kGateOn, 1);
    // The lamp needs two things at once: the gate switched on and the effect running. This test
    // goes through gate on but stopped, both on, stopped again, running with the gate off, and
    // both on again.
    EXPECT_FALSE(editor->gateLed()->isLit()) << "not running yet";
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effSetBlockSize, 0, 64);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    EXPECT_TRUE(editor->running());
    EXPECT_TRUE(editor->gateLed()->isLit());
    // The values are planted in the records by hand, so the zeros found after the suspend must
    // come from the suspend itself and not from a quiet signal.
    p->setValue(kCompressorReductionMeter, -5);
    p->setValue(kExpanderReductionMeter, -6);
    p->setValue(kLimiterMeter, 0.7f);
    editor->findControl("MeterLimit")->setValue(0.7f);
    host.dispatch(vst2::effMainsChanged, 0, 0);
    EXPECT_FALSE(editor->running());
    EXPECT_FALSE(editor->gateLed()->isLit()) << "off although the gate is on";
    EXPECT_EQ(p->getValue(kCompressorReductionMeter), 0.0f);
    EXPECT_EQ(p->getValue(kExpanderReductionMeter), 0.0f);
    EXPECT_EQ(p->getValue(kLimiterMeter), 0.0f);
    EXPECT_EQ(editor->findControl("MeterLimit")->getValue(), 0.0f);
    // The gate is switched off while the effect is suspended. The resume must read the switch as
    // it is now and not bring back the lamp as it was before; switching the gate on afterwards
    // lights it at once, without another resume.
    setPlain(kGateOn, 0);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    EXPECT_FALSE(editor->gateLed()->isLit()) << "the gate is off";
    setPlain(kGateOn, 1);
    EXPECT_TRUE(editor->gateLed()->isLit());
}

TEST_F(DynamicsEditorTest, EditFieldsShowTheirUnits) {
    // Hold and release times lose decimals as they grow: two below 100, one below 1000, none
    // above, so 99.99, 150.0 and 2400. Attack times keep two decimals even at 250. The 1234.5 is
    // exact in a float and must go up to 1235, where rounding halves to even would print 1234.
    // Ratios carry no unit.
    const struct {
        const char* control;
        float value;
        const char* shown;
    } cases[] = {
        {"EditAGThresh", -12.5f, "-12.50 dB"},
        {"EditCThresh", -3, "-3.00 dB"},
        {"EditCMakeUp", 6, "6.00 dB"},
        {"EditEThresh", -40, "-40.00 dB"},
        {"EditLThresh", -0.1f, "-0.10 dB"},
        {"EditAGAttack", 1.5f, "1.50 ms"},
        {"EditCAttack", 250, "250.00 ms"},
        {"EditAGRelease", 99.99f, "99.99 ms"},
        {"EditAGHold", 150, "150.0 ms"},
        {"EditCRelease", 999.9f, "999.9 ms"},
        {"EditLRelease", 2400.4f, "2400 ms"},
        {"EditCRelease", 1234.5f, "1235 ms"},
        {"EditCRatio", 4, "4.00"},
        {"EditERatio", 1.25f, "1.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.control, c.value), c.shown) << c.control;
    // 2.25 is an exact tie in binary, and the base's single decimal takes it to the even digit,
    // 2.2.
    char buffer[256] = {};
    editor->formatValue(2.25f, buffer, editor->findControlTag("MeterLimit"));
    EXPECT_STREQ(buffer, "2.2") << "any other tag: the base's text";
}

TEST_F(DynamicsEditorTest, ResetSendsEveryDefaultThroughAutomation) {
    // Moves every host parameter to 0.9 first, so one that the reset missed would still show that
    // value. The automation this may have caused is dropped, leaving only what the reset sends.
    for (int32_t index = 0; index < kDynamicsVstParameters; ++index) host.setParameter(index, 0.9f);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag());
    ASSERT_NE(reset, nullptr);
    // The reset control is handed to valueChanged directly, which stands in for a click on the
    // button.
    editor->valueChanged(nullptr, reset);
    std::vector<int32_t> order;
    // Normalised values lie in 0 to 1, so a -1 left at the end marks a parameter for which no
    // automation arrived.
    std::vector<float> last(kDynamicsVstParameters, -1.0f);
    for (const auto& a : host.automations()) {
        // Repeats in a row count once, so 0, 0, 1 becomes 0, 1. A return to an earlier index stays
        // visible and fails the order check: 0, 1, 0 is kept whole. For the value, the last
        // automation of an index wins.
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
        last[static_cast<size_t>(a.index)] = a.value;
    }
    for (int32_t index = 0; index < kDynamicsVstParameters; ++index)
        EXPECT_FLOAT_EQ(last[static_cast<size_t>(index)], p->getNormalisedDefault(index)) << index;
    std::vector<int32_t> every(kDynamicsVstParameters);
    for (int32_t index = 0; index < kDynamicsVstParameters; ++index)
        every[static_cast<size_t>(index)] = index;
    EXPECT_EQ(order, every);
    // Telling the host is not enough: the effect's own values must have gone back to the defaults
    // too.
    for (int32_t index = 0; index < kDynamicsVstParameters; ++index)
        EXPECT_FLOAT_EQ(host.getParameter(index), p->getNormalisedDefault(index)) << index;
}

// "MeterLimit" falls by a whole step per redraw: every new value shows at once.
TEST_F(DynamicsEditorTest, TheLimiterLampShowsEachValueAtOnce) {
    // The cast gives null both for a missing control and for one of another class, so the single
    // check below covers both.
    auto* limit = dynamic_cast<vstgui::CVuMeter*>(editor->findControl("MeterLimit"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->getDecreaseStepValue(), 1.0f);
}

// The whole window as the user sees it, against ImageMagick's picture of the skin: the background,
// the auto-release switch's "on" picture, both reduction meters split at -10 dB (0.51 of 100 columns)
// and -20 dB (0.267), the indicator's open lamp over its ground and the limiter lamp half lit.
TEST_F(DynamicsEditorTest, TheWholeWindowShowsTheSkinAtItsPlaces) {
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effSetBlockSize, 0, 64);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    // The expander and the limiter are switched on here. The compressor is left at its default,
    // and its -10 dB shows only because it is on: a stage that is off holds its meter at 0 dB.
    setPlain(kExpanderOn, 1);
    setPlain(kLimiterOn, 1);
    // Meter readings are passed in plain dB and not through setPlain, which would normalise them.
    host.setParameter(kCompressorReductionMeter, -10.0f);
    host.setParameter(kExpanderReductionMeter, -20.0f);
    host.setParameter(kLimiterMeter, 0.5f);
    const audio::testing::PictureFolder pictures;
    // A prefix and not a folder: the bitmap's number or "window" follows it, giving names such as
    // brevane-1003.ppm.
    const std::string dir = pictures.Path("brevane-");
    const auto bitmap = [&](int32_t id) {
        const std::string path = dir + std::to_string(id) + ".ppm";
        audio::testing::WriteBitmap(editor->bitmaps().bitmap(id), path);
        return path;
    };
    // Each redraw moves the meters 0.05 at most: thirty settle them.
    audio::testing::WriteWindow(editor->getFrame(), dir + "window.ppm", 30);
    // The arguments are the bitmap, the size of the piece, where it is cut from in the bitmap and
    // where it lands in the window.
    const auto place = [&](int32_t id, int32_t w, int32_t h, int32_t fromX, int32_t fromY, int32_t x,
                           int32_t y) {
        return audio::testing::PlacedCrop(bitmap(id), w, h, fromX, fromY, x, y);
    };
    std::string golden = "/usr/bin/convert " + bitmap(1003);
    golden += place(1010, 20, 40, 0, 0, 310, 40);
    // At 0.51 the first 51 of 100 columns come from one picture and the other 49 from the second,
    // cut from its own column 51 and placed at 330 + 51 = 381.
    golden += place(1006, 51, 10, 0, 0, 330, 130) + place(1005, 49, 10, 51, 0, 381, 130);
    // At 0.267 the split rounds from 26.7 to 27 columns, so the rest is 73 wide and starts at 330
    // + 27 = 357.
    golden += place(1006, 27, 10, 0, 0, 330, 145) + place(1005, 73, 10, 27, 0, 357, 145);
    // The ground goes down first and the lamp over it. The 63-wide strip holds three cells of 21;
    // state 2 is the third, which starts at 2 * 21 = 42 and lands at 330 + 42 = 372.
    golden += place(1008, 63, 21, 0, 0, 330, 100) + place(1007, 21, 21, 42, 0, 372, 100);
    // At 0.5 the lamp, 60 high, splits into two halves of 30. The lower half is cut from row 30 of
    // its bitmap and lands at 10 + 30 = 40.
    golden += place(1020, 10, 30, 0, 0, 470, 10) + place(1021, 10, 30, 0, 30, 470, 40);
    // The edit fields' texts are masked in both: their glyphs are the font library's; so are the native
    // buttons, which the system draws (the window's stored picture holds them).
    std::string mask;
    for (const char* name : {"ButtonAGOn", "ButtonCOn", "ButtonEOn", "ButtonLOn", "ButtonSCOn",
                             "ButtonGlobalReset", "EditAGThresh", "EditAGAttack", "EditAGRelease",
                             "EditAGHold", "EditCThresh", "EditCRatio", "EditCAttack", "EditCRelease",
                             "EditCMakeUp", "EditEThresh", "EditERatio", "EditLThresh", "EditLRelease"}) {
        const ControlRecord* r = editor->findControlRecord(name);
        ASSERT_NE(r, nullptr) << name;
        // The box takes its last column and row, not the edge after them, hence the -1: a record
        // at x 10 with width 20 covers columns 10 to 29.
        mask += audio::testing::FilledBox(r->x, r->y, r->x + r->width - 1, r->y + r->height - 1, "black");
    }
    // The difference comes back as text, and "0" means that no unmasked pixel may differ.
    EXPECT_EQ(audio::testing::MaskedDifference(dir + "window.ppm", golden, mask), "0");
}

// The whole window with its native check boxes and reset button: every control inside the window, no
// text over another, the gate, expander and limiter boxes ticked, and every pixel as stored.
TEST_F(DynamicsEditorTest, TheWholeWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    setPlain(kGateOn, 1);
    setPlain(kExpanderOn, 1);
    setPlain(kLimiterOn, 1);
    // With the compressor off its meter rests at 0 dB, and no reading is sent in this test, so the
    // picture depends on the switches alone.
    setPlain(kCompressorOn, 0);
    setPlain(kClipperOn, 0);
    // One drawing serves both checks, so the layout and the pixels are judged on the same state.
    // Thirty redraws again let the meters come to rest.
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame(), 30);
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    audio::testing::ExpectLikeStoredPicture(picture, "audio/dynamics/tests/data/brevane-window.png");
}

} // namespace
