// The skinned editor driven through the test host: the stored skin of tests/skins/editor.xml read
// from the program's resources, the bitmap bank, every type of the control factory, controls and
// parameters in both directions, the idle pass with its tooltips, re-skinning, dropped files and
// hostile skins.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <random>
#include <sstream>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "audio/framework/AboutBox.h"
#include "audio/framework/Buttons.h"
#include "audio/framework/FrameworkVariant.h"
#include "audio/framework/LogKnob.h"
#include "audio/framework/Meters.h"
#include "audio/framework/NumberEdit.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEditor.h"
#include "audio/framework/PluginEffect.h"
#include "audio/framework/SkinCipher.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/TextEdit.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Clock.h"
#include "outside/win32/DebuggerOutput.h"

namespace {

using audio::ControlRecord;

// Test double for the editor: the using-declarations below make members of the base callable from
// the tests, and each resource load is logged on its way to the base. Apart from the log and the
// parameter count it behaves as CPluginEditor does.
class SkinEditor : public audio::CPluginEditor {
public:
    // The base receives the address of skin, not a copy made here. SkinEffect passes its own
    // member skin_, so the address stays good for as long as the effect lives.
    SkinEditor(audio::CPluginEffect* effect, audio::CParameterSet* parameters,
               const audio::SkinDescriptor& skin)
        : CPluginEditor(effect, parameters, &skin) {
        // Indices 0 to 3 count as the host's parameters, while index 4, the external meter, lies
        // past the limit. With 0 here valueChanged would put up a warning box, as
        // ControlsToParameters shows.
        m_nVstParameters = 4;
    }
    // The call is logged before the base runs, so a load that ends in an exception is still in the
    // list. ResourceOrder relies on this: its missing 2002 appears as the last entry.
    void loadSkinResource(int32_t id, int32_t flags) override {
        resourceCalls.emplace_back(id, flags);
        CPluginEditor::loadSkinResource(id, flags);
    }
    using CPluginEditor::addHoverControl;
    using CPluginEditor::requestSkinReload;
    using CPluginEditor::setExtendedControls;
    using CPluginEditor::setHoverNotification;
    using CPluginEditor::setKeepBitmaps;
    // Pairs of id and flags in the order of the calls. The flags tell the kinds of load apart: 0
    // and 15 while the effect starts, 247 for a reload asked for with the window open.
    std::vector<std::pair<int32_t, int32_t>> resourceCalls;
};

// Four VST parameters (Gain, Mode, Band and its second track) and an external meter, all from the skin.
class SkinEffect : public audio::CPluginEffect {
public:
    // The three ids of the descriptor are the first, the last and the main skin resource. With the
    // same id in all three places the range from first to last is a single load.
    explicit SkinEffect(audio::SkinDescriptor skin = {2001, 2001, 2001})
        : CPluginEffect(&vst2::TestVstHost::Callback, 1, 1, vst2::FourCC("CvSk"), 4, 5, 2), skin_(skin) {}
    // The set allocated in initialise() is freed here, so pointers to it, such as the fixture's
    // parameters, must not be used once the effect is gone.
    ~SkinEffect() override { delete parameterSet(); }
    // The order matters: the editor is built on the parameter set, loadSkin() then fills that set
    // with the skin's parameters and defaults, and initPrograms() comes last, when those values
    // are in place. Its result is the result of the whole call.
    int32_t initialise() override {
        auto* set = new audio::CParameterSet(5);
        setParameterSet(set);
        parameters = set;
        editor_ = new SkinEditor(this, set, skin_);
        editor_->loadSkin();
        return initPrograms();
    }
    // Any earlier prepared state is ended first, so repeated calls go through unprepare() each
    // time before the flag is set again.
    int32_t prepare() override {
        unprepare();
        setPrepared(true);
        return 1;
    }
    // Writes at most kMaxEffectNameLen bytes, terminator included. The name is also visible to the
    // user: the error box for a skin that cannot be read carries it as its caption, which
    // HostileSkinsEndInError21 checks.
    bool getEffectName(char* name) override {
        std::snprintf(name, vst2::kMaxEffectNameLen, "SkinTest");
        return true;
    }
    SkinEditor* editor() const { return editor_; }
    // Null until initialise() has run, so the fixture copies it after that call and not right
    // after construction.
    audio::CParameterSet* parameters = nullptr;

private:
    audio::SkinDescriptor skin_;
    SkinEditor* editor_ = nullptr;
};

// Each test gets its own effect, editor and host from SetUp, but the message boxes, input, clock
// and debug sink are shared by the whole process and have to be put back by hand.
struct EditorTest : ::testing::Test {
    // Boxes and input are reset first because an earlier test may have left some. The effect is
    // then created, attached to the host and initialised, in that order, and the shortcuts to
    // editor and parameters are taken last, since both are null before initialise().
    void SetUp() override {
        win32::ResetMessageBoxes();
        win32::ResetInputForTesting();
        // Installed before the effect is made, so text written while the skin loads is caught too;
        // ResourceOrder searches it. The lambda holds this, so TearDown has to replace the sink
        // before the fixture is destroyed.
        win32::SetDebugOutputSink([this](const std::string& text) { debug += text; });
        // skin() is virtual and is called from SetUp, when the object is complete. Called from the
        // fixture's constructor it would give the base version, not the override of a derived
        // fixture.
        effect = new SkinEffect(skin());
        host.attach(effect->getAeffect());
        effect->initialise();
        editor = effect->editor();
        parameters = effect->parameters;
    }
    // The host is unloaded while the debug sink still works. The clock is set back here and not in
    // TooltipTest, so it runs again even when a test there stops at a failed assertion.
    void TearDown() override {
        host.unload();
        win32::SetClockFrozenForTesting(false);
        win32::SetClockOffsetForTesting(0);
        win32::SetDebugOutputSink({});
    }
    virtual audio::SkinDescriptor skin() const { return {2001, 2001, 2001}; }

    // A failed ASSERT leaves this helper, not the test that called it. Tests that would
    // dereference something after a failed opening therefore check for themselves, as
    // OpenBuildsEveryControlAndBindsIt does with controlsReady().
    void open() { ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1); }
    void close() { host.dispatch(vst2::effEditClose); }
    void idle() { host.dispatch(vst2::effEditIdle); }
    std::vector<win32::MessageBoxCall> boxes() const { return win32::MessageBoxCalls(); }

    // A file of the test's own folder, which goes with the test (also when it fails).
    std::string scratchFile(const std::string& name) const { return scratch.Path(name); }
    // A skin text stored as the build stores skins, in a file of the test's folder.
    std::string storedFile(const std::string& name, const std::string& text,
                           const unsigned char* key = audio::SkinKey().data()) {
        // Both streams are locals, so the output is flushed and closed before the caller gets the
        // path and can hand it to drop(). Using the same name twice in a test overwrites the
        // earlier file, which the loop over elementless texts makes use of.
        const std::string path = scratchFile(name);
        std::istringstream in(text);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        audio::EncipherStream(key, in, out);
        return path;
    }
    // Hands over one path at position 0, 0 and returns whether the skin was taken. The type 0
    // stands for files; any path with type 1 is refused in DroppedSkinReplacesTheControls. The
    // path array lives only for the duration of the call.
    bool drop(const std::string& path, int32_t type = 0) {
        const char* paths[] = {path.c_str()};
        return editor->loadSkinFile(paths, 1, type, {0, 0});
    }

    // Declared before host and so destroyed after it: the files are still there while the host
    // goes away.
    outsidetool::ScratchFolder scratch{"editor-skins-"};
    vst2::TestVstHost host;
    SkinEffect* effect = nullptr;
    SkinEditor* editor = nullptr;
    audio::CParameterSet* parameters = nullptr;
    std::string debug;
};

TEST_F(EditorTest, SkinLoadingTakesRecordsParametersAndTheWindowSize) {
    // First and last are both 2001, which gives one load with flags 0; the main skin follows with
    // flags 15, although it is the same resource.
    EXPECT_EQ(editor->resourceCalls, (std::vector<std::pair<int32_t, int32_t>>{{2001, 0}, {2001, 15}}));
    EXPECT_EQ(editor->windowRect().right, 160);
    EXPECT_EQ(editor->windowRect().bottom, 100);
    // Nine records, but only seven become controls when the window opens, because the User and the
    // container record make none.
    EXPECT_EQ(editor->recordCount(), 9);
    EXPECT_STREQ(parameters->record(0)->name, "Gain");
    EXPECT_STREQ(parameters->record(3)->name, "Band1");
    EXPECT_EQ(parameters->getValue(1), 1.0f) << "the skin's defaults are taken";
    EXPECT_EQ(editor->bitmaps().size(), 0u) << "released until the window opens";
    EXPECT_TRUE(boxes().empty());
}

// Three different ids, so that the order of loading shows: the range runs from 2001 to 2002 and
// the main skin would be 2003.
struct ResourceOrder : EditorTest {
    audio::SkinDescriptor skin() const override { return {2001, 2002, 2003}; }
};

TEST_F(ResourceOrder, FirstToLastThenMainAndAMissingOneStaysInside) {
    // 2002 and 2003 are not in the program: the error ends the loading and never reaches the host.
    EXPECT_EQ(editor->resourceCalls, (std::vector<std::pair<int32_t, int32_t>>{{2001, 0}, {2002, 0}}));
    // During initialise() the error is swallowed and leaves its trace in the debug output alone,
    // which is why the sink has to be in place before the effect starts.
    EXPECT_NE(debug.find("Resource Not Found"), std::string::npos);
    try {
        // Called directly, without loadSkin() around it, the same error does come out as an
        // exception. So the catching is done above loadSkinResource, and a new caller has to deal
        // with CResourceNotFound itself.
        editor->loadSkinResource(2999, 0);
        ADD_FAILURE() << "no error";
    } catch (const audio::CResourceNotFound& error) {
        EXPECT_STREQ(error.what(), "Resource Not Found");
    }
}

TEST_F(EditorTest, BitmapBankKeepsOnlyTheListedIds) {
    audio::CSkinBitmapBank bank;
    // Five ids in no particular order. 2000000000 is dropped for its size; id 1 keeps its place in
    // the count though no bitmap loads for it, which leaves 4.
    bank.build({2010, 2000, 1, 2000000000, 2005}, -1, nullptr);
    EXPECT_EQ(bank.size(), 4u) << "no resource has an id above 65535";
    EXPECT_EQ(bank.bitmap(1), nullptr) << "listed, but not in the program";
    EXPECT_EQ(bank.bitmap(2001), nullptr);
    EXPECT_EQ(bank.width(2010), 20);
    EXPECT_EQ(bank.height(2005), 24);
    // An id that was not listed has no bitmap, and its width is 0 and not an error, so callers can
    // ask without looking first.
    EXPECT_EQ(bank.width(77), 0);
    // With -1 as the wanted default the lowest listed id is chosen, whether or not it loaded. Here
    // that is 1, so the default is null and does not move on to 2000.
    EXPECT_EQ(bank.defaultBitmap(), nullptr) << "the lowest id (1) did not load";
    // A second build replaces the first. The lowest id by value wins, not the first in the list:
    // 2005 although 2010 stands before it.
    bank.build({2010, 2005}, -1, nullptr);
    EXPECT_EQ(bank.defaultBitmap(), bank.bitmap(2005));
    // An explicit default id takes precedence over the lowest one.
    bank.build({2010, 2005}, 2010, nullptr);
    EXPECT_EQ(bank.defaultBitmap(), bank.bitmap(2010));
    bank.release();
    EXPECT_EQ(bank.bitmap(2010), nullptr);
}

TEST_F(EditorTest, OpenBuildsEveryControlAndBindsIt) {
    open();
    ASSERT_TRUE(editor->controlsReady());
    // User and container records make no control.
    EXPECT_EQ(editor->controlCount(), 7);
    // The record is called GainKnob, so this lookup also shows that names are found regardless of
    // case, as does MODE2 below.
    EXPECT_NE(dynamic_cast<vstgui::CKnob*>(editor->findControl("gainknob")), nullptr);
    EXPECT_NE(dynamic_cast<audio::CLogKnob*>(editor->findControl("BandKnob")), nullptr);
    EXPECT_EQ(editor->findControl("Plot"), nullptr);
    EXPECT_EQ(editor->findControlTag("MODE2"), 3);
    // -1 is the answer for an unknown name; 0 cannot serve, being the tag of the first record.
    EXPECT_EQ(editor->findControlTag("nothing"), -1);
    // Sizes from the bitmaps: the knob's handle is 20 x 30.
    EXPECT_EQ(editor->findControl("GainKnob")->getViewSize().width(), 20);
    EXPECT_EQ(editor->findControl("GainKnob")->getViewSize().height(), 30);
    // The container record made a container in the frame.
    vstgui::CViewContainer* box = editor->container(editor->findControlRecord("Box")->container);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getViewSize(), (vstgui::CRect{100, 70, 140, 100}));
    EXPECT_EQ(box->views().size(), 0u);
    // Parameters were pushed: Mode is 1, so only the second button of the group is on.
    EXPECT_EQ(editor->findControl("Mode0")->getValue(), 0.0f);
    EXPECT_EQ(editor->findControl("Mode1")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(editor->findControl("GainKnob")->getDefaultValue(), 0.5f);
    // A parameter remembers one control index only, and each further binding overwrites it. Index
    // 8 is the last of the nine records, so Gain has a bound control besides its knob.
    EXPECT_EQ(parameters->record(0)->controlIndex, 8) << "the last control bound to Gain";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(EditorTest, ControlsToParameters) {
    open();
    vstgui::CControl* gain = editor->findControl("GainKnob");
    // The test plays the part of the user: it sets the control's value and then tells the editor,
    // which is the listener of its controls. The expected 10 fits a range from -20 to 20: -20 +
    // 0.75 * 40 = 10.
    gain->setValue(0.75f);
    editor->valueChanged(nullptr, gain);
    EXPECT_FLOAT_EQ(parameters->getValue(0), 10.0f);
    ASSERT_FALSE(host.automations().empty());
    EXPECT_EQ(host.automations().back().index, 0);

    // A group button stands for its plain value.
    vstgui::CControl* mode2 = editor->findControl("Mode2");
    // The value 1 means only that the button is on. The editor turns it into the plain value 2
    // that this button stands for; taken as a normalised value it would have given 3, the top of
    // Mode's range.
    mode2->setValue(1.0f);
    editor->valueChanged(nullptr, mode2);
    EXPECT_FLOAT_EQ(parameters->getValue(1), 2.0f);

    // Parameters from m_nVstParameters on go through setParameter, not to the host.
    host.clearAutomations();
    // Needle is bound to index 4, the first one past m_nVstParameters. The value must reach the
    // parameter without an automation message, hence the list is cleared beforehand.
    vstgui::CControl* needle = editor->findControl("Needle");
    needle->setValue(0.25f);
    editor->valueChanged(nullptr, needle);
    EXPECT_FLOAT_EQ(parameters->getValue(4), 0.25f);
    EXPECT_TRUE(host.automations().empty());
    EXPECT_TRUE(boxes().empty());

    // Takes away the count the constructor set. The editor then answers the next control change
    // with a box meant for the programmer of the effect.
    editor->m_nVstParameters = 0;
    editor->valueChanged(nullptr, gain);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Warning!");
    EXPECT_EQ(boxes()[0].text, "m_nVstParameters not set. \n Please set m_nVstParameters = kNumControlsVST "
                               "in Editor\n or call 20 ;)");
}

TEST_F(EditorTest, ParametersToControls) {
    open();
    const float two = parameters->toNormalised(1, 2.0f);
    // Mode runs from 0 to 3, so the values arrive as 0, 2/3 and 1. With plain 3 both buttons
    // checked here must be off, which shows that a button reacts to its own value and not to any
    // value above 0.
    for (const float plain : {0.0f, 2.0f, 3.0f}) {
        effect->setParameter(1, parameters->toNormalised(1, plain));
        EXPECT_EQ(editor->findControl("Mode2")->getValue(), plain == 2.0f ? 1.0f : 0.0f) << plain;
        EXPECT_EQ(editor->findControl("Mode0")->getValue(), plain == 0.0f ? 1.0f : 0.0f) << plain;
    }
    EXPECT_TRUE(editor->updatePending());
    // The value arrives at the knob within setParameter itself, without an idle pass, and the knob
    // is marked dirty so that it is drawn again.
    effect->setParameter(0, 0.25f);
    EXPECT_FLOAT_EQ(editor->findControl("GainKnob")->getValue(), 0.25f);
    EXPECT_TRUE(editor->findControl("GainKnob")->isDirty());
    static_cast<void>(two);
}

// The knob is bound to Band at index 2, and its second track is index 3. An offset of 1 makes the
// same knob show and write 2 + 1 = 3, in both directions.
TEST_F(EditorTest, TrackOffsetMovesTheBoundControlsToTheirTrack) {
    open();
    effect->setParameter(2, 0.2f);
    effect->setParameter(3, 0.9f);
    vstgui::CControl* band = editor->findControl("BandKnob");
    EXPECT_NEAR(band->getValue(), 0.2f, 1e-5);
    // The knob takes over the other track's value at once; no idle pass is needed after changing
    // the offset.
    editor->setTrackOffset(1);
    EXPECT_NEAR(band->getValue(), 0.9f, 1e-5);
    effect->setParameter(2, 0.4f);
    EXPECT_NEAR(band->getValue(), 0.9f, 1e-5) << "the first track no longer shows";
    band->setValue(0.5f);
    editor->valueChanged(nullptr, band);
    // Reading with getNormalisedNoClear leaves the changed mark of the parameter alone, while
    // getNormalised would clear it and could hide a change from the idle pass.
    EXPECT_NEAR(parameters->getNormalisedNoClear(3), 0.5f, 1e-5);
    EXPECT_NEAR(parameters->getNormalisedNoClear(2), 0.4f, 1e-5);
}

TEST_F(EditorTest, IdleRefreshesFollowingControlsAndMarksTheEditorRefreshed) {
    open();
    // This first pass works off what the opening left to do. The refreshed mark is then taken
    // away, so finding it set at the end is the doing of the second pass.
    idle();
    parameters->setEditorRefreshed(false);
    // Written straight into the parameter set, not through the effect's setParameter, so nothing
    // tells the control. It keeps its old value until the idle pass fetches the new one.
    parameters->setValue(4, 0.5f);
    vstgui::CControl* needle = editor->findControl("Needle");
    EXPECT_NE(needle->getValue(), 0.5f);
    idle();
    EXPECT_FLOAT_EQ(needle->getValue(), 0.5f);
    EXPECT_FALSE(parameters->isChanged(4)) << "read with getNormalised";
    EXPECT_TRUE(parameters->editorRefreshed());
    // The depth has to be back at 0 after the pass: each begin of an editor update needs its end,
    // or the set would go on taking the editor for busy.
    EXPECT_EQ(parameters->editorUpdateDepth(), 0);
}

// Opens the window with the clock frozen, so the limits can be tested to the millisecond, whatever
// the speed of the machine. Time passes only through advance().
struct TooltipTest : EditorTest {
    void SetUp() override {
        // The base comes first, as it creates the effect that open() needs and resets the pointer.
        EditorTest::SetUp();
        win32::SetClockFrozenForTesting(true);
        win32::SetClockOffsetForTesting(0);
        offset = 0;
        open();
    }
    // The clock takes the total offset, not a step, so the steps are summed here: 1999 and then 1
    // give 2000.
    void advance(int64_t milliseconds) {
        offset += milliseconds;
        win32::SetClockOffsetForTesting(offset);
    }
    int64_t offset = 0;
};

// The states in turn: 1 while the pointer rests on a control and the time runs, 2 while the
// tooltip is up, 3 once it has gone but the pointer is still there, and 0 away from controls.
TEST_F(TooltipTest, ShownAfterTwoSecondsAndHiddenAfterEight) {
    win32::SetCursorPos(15, 20);
    idle();
    EXPECT_EQ(editor->tooltipState(), 1);
    // One millisecond short of the limit; the next step makes it exactly 2000, which already
    // counts as reached. The same holds for 7999 and 8000 below, counted from the moment the
    // tooltip appeared.
    advance(1999);
    idle();
    EXPECT_EQ(editor->tooltipView(), nullptr);
    advance(1);
    idle();
    ASSERT_NE(editor->tooltipView(), nullptr);
    EXPECT_EQ(editor->tooltipState(), 2);
    const vstgui::CRect place = editor->tooltipView()->getViewSize();
    const ControlRecord* gain = editor->findControlRecord("GainKnob");
    EXPECT_EQ(place.left, 15);
    // The tooltip starts at the pointer's x and 22 pixels below its y, which gives 42 here.
    EXPECT_EQ(place.top, 20 + 22);
    EXPECT_EQ(place.width(), gain->tooltipWidth);
    EXPECT_EQ(place.height(), gain->tooltipHeight);
    EXPECT_EQ(editor->tooltipView()->text(), "Gain in dB");
    EXPECT_EQ(editor->tooltipView()->getTag(), 999999);
    advance(7999);
    idle();
    EXPECT_NE(editor->tooltipView(), nullptr);
    advance(1);
    idle();
    EXPECT_EQ(editor->tooltipView(), nullptr);
    EXPECT_EQ(editor->tooltipState(), 3);
    // Away from every control: state 0.
    win32::SetCursorPos(70, 90);
    idle();
    EXPECT_EQ(editor->tooltipState(), 0);
}

// The framework rows of the six deliverables as the table of what each build does differently has
// them, and what each row changes: host names from "localizedName" (the skin's "Gain" carries one,
// "Mode" none; controls still bind by name), font code -11, the tooltip redrawn on every parameter
// update, and the earlier library's idle pass that leaves the tooltip as drawn.
TEST_F(TooltipTest, FrameworkRowsOfTheSixDeliverables) {
    struct Row {
        const char* deliverable;
        const audio::FrameworkVariant& variant;
        // hooks, localized names, font -11, eight numbers, tooltip redraw, range constructor,
        // double buffers, earlier library
        bool flags[8];
    } rows[] = {
        {"Solvane", audio::kSolvaneFramework, {false, false, false, false, false, false, false, false}},
        {"Tavrin", audio::kTavrinFramework, {true, true, true, true, true, true, false, false}},
        {"Umbrel", audio::kUmbrelFramework, {true, true, true, true, true, false, false, false}},
        {"Yarnel", audio::kYarnelFramework, {true, false, false, false, false, true, true, false}},
        {"Brevane", audio::kBrevaneFramework, {true, false, false, false, false, true, false, false}},
        {"Clovane", audio::kClovaneFramework, {true, false, false, false, false, false, false, true}},
    };
    // The tooltip is brought up once and has to stay for all six rows. That works because the loop
    // never advances the frozen clock, so the eight seconds do not run out.
    win32::SetCursorPos(15, 20);
    idle();
    advance(2000);
    idle();
    ASSERT_NE(editor->tooltipView(), nullptr);
    vstgui::CView* tip = editor->tooltipView();
    vstgui::CControl* knob = editor->findControl("GainKnob");
    for (const Row& row : rows) {
        const audio::FrameworkVariant& v = row.variant;
        // Matched with the flags by position: this order, the comment over flags and the rows of
        // the table have to be changed together.
        const bool given[8] = {v.effectHooks,           v.localizedNames,        v.fontCodeMinus11,
                               v.eightNumberSkinRecord, v.tooltipRedrawOnUpdate, v.rangeConstructor,
                               v.doubleChannelBuffers,  v.earlyLibrary};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(given[i], row.flags[i]) << row.deliverable << " column " << i;
        // Switches the variant for the whole process while the editor stays open. The checks below
        // therefore show that the settings are looked up at the time of use and not stored when
        // the window opens.
        audio::UseFrameworkVariant(v);
        EXPECT_EQ(host.text(vst2::effGetParamName, 0), v.localizedNames ? "Gain Level" : "Gain")
            << row.deliverable;
        EXPECT_EQ(host.text(vst2::effGetParamName, 1), "Mode") << row.deliverable;
        EXPECT_STREQ(parameters->record(1)->localizedName, "Mode") << "the reader copies the name";
        EXPECT_EQ(audio::SkinFontIndex(-11), v.fontCodeMinus11 ? 10 : 5) << row.deliverable;

        // Cleared before each of the two probes, so a dirty tooltip can only come from the step
        // that follows: first a parameter update from the host, then an idle pass.
        tip->setDirty(false);
        host.setParameter(0, 0.75f);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.75f) << "bound by the name " << row.deliverable;
        EXPECT_EQ(tip->isDirty(), v.tooltipRedrawOnUpdate) << row.deliverable;
        tip->setDirty(false);
        // Alternates between 0.5 and 0.25, so each row brings a real change for the idle pass to
        // find. A fixed value would be no change from the second row on.
        parameters->setValue(4, parameters->getValue(4) == 0.5f ? 0.25f : 0.5f);
        idle();
        ASSERT_EQ(editor->tooltipView(), tip);
        EXPECT_EQ(tip->isDirty(), !v.earlyLibrary) << row.deliverable;
    }
    // The fixture's TearDown does not reset the variant, so a test that switches it has to go back
    // to the plain one itself.
    audio::UseFrameworkVariant(audio::kPlainFramework);
}

// The window is 160 by 100. The tooltip's usual place would begin at 90 + 22 = 112, below the
// window, so it goes above the pointer and ends at 88. Its right edge is held 2 pixels inside the
// window, at 158.
TEST_F(TooltipTest, MovedInsideTheRightAndBottomEdges) {
    win32::SetCursorPos(150, 90);
    idle();
    advance(2000);
    idle();
    ASSERT_NE(editor->tooltipView(), nullptr);
    const vstgui::CRect place = editor->tooltipView()->getViewSize();
    EXPECT_EQ(place.right, 160 - 2);
    EXPECT_EQ(place.bottom, 90 - 2);
}

TEST_F(TooltipTest, AnotherControlOrAClickRestartsTheClock) {
    win32::SetCursorPos(15, 20);
    idle();
    advance(1500);
    // 1500 ms were spent on the first control. After another 1500 the total is 3000, yet the
    // second control has had only 1500, and 500 more bring its own time to 2000.
    win32::SetCursorPos(150, 90);
    idle();
    advance(1500);
    idle();
    EXPECT_EQ(editor->tooltipView(), nullptr) << "the clock restarted on the second control";
    advance(500);
    idle();
    ASSERT_NE(editor->tooltipView(), nullptr);
    // The frame merely notes the click; the tooltip goes in the next idle pass, which reads the
    // note.
    static_cast<audio::CPluginFrame*>(editor->getFrame())->noteMouseActivity();
    idle();
    EXPECT_EQ(editor->tooltipView(), nullptr);
    EXPECT_EQ(editor->tooltipState(), 3) << "still over the control";
}

// The reverb's earlier library: fixed tooltip colours with a black frame, and a click leaves no note,
// so the tooltip stays up after it.
TEST_F(TooltipTest, TheEarlierLibraryHasFixedColoursAndNoClickNote) {
    static constexpr audio::FrameworkVariant kEarly{.effectHooks = true, .earlyLibrary = true};
    audio::UseFrameworkVariant(kEarly);
    // Goes back to the plain variant when the test ends, and also when an ASSERT returns early. A
    // plain call at the end of the body would be skipped in that case.
    struct Plain {
        ~Plain() { audio::UseFrameworkVariant(audio::kPlainFramework); }
    } plainAfterwards;
    win32::SetCursorPos(15, 20);
    idle();
    advance(2000);
    idle();
    vstgui::CTextLabel* tip = editor->tooltipView();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getBackColor(), (vstgui::CColor{250, 248, 183}));
    EXPECT_EQ(tip->getFontColor(), vstgui::kBlackCColor);
    EXPECT_TRUE(tip->isFramed());
    EXPECT_EQ(tip->getFrameColor(), vstgui::kBlackCColor);
    auto* frame = static_cast<audio::CPluginFrame*>(editor->getFrame());
    frame->noteMouseActivity();
    // Nothing to take: under this variant the frame does not keep the note, so the idle pass that
    // follows has no reason to remove the tooltip.
    EXPECT_FALSE(frame->takeMouseActivity());
    idle();
    EXPECT_NE(editor->tooltipView(), nullptr);
}

TEST_F(EditorTest, OpenCloseTwiceKeepsTheControls) {
    for (int round = 0; round < 2; ++round) {
        open();
        EXPECT_EQ(editor->controlCount(), 7);
        // Takes the control out of the frame's views but not out of the editor's list: 7 + 1 - 1 =
        // 7 views remain.
        editor->hideControl(0);
        // Seven controls and the container, less the hidden one.
        EXPECT_EQ(editor->getFrame()->views().size(), 7u);
        close();
        EXPECT_FALSE(editor->controlsReady());
        // Closing does away with the frame, controls and bitmaps, so pointers obtained while the
        // window was open must not be used after it.
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(editor->bitmaps().size(), 0u);
    }
    // The records outlive the window, and the second round gets its seven controls again.
    EXPECT_EQ(editor->recordCount(), 9) << "records are kept";
}

TEST_F(EditorTest, ReloadWhileOpenRebuildsInPlaceAndKeepsValues) {
    open();
    effect->setParameter(0, 0.8f);
    vstgui::CControl* before = editor->findControl("GainKnob");
    ASSERT_NE(before, nullptr);
    // A mark the skin never sets: a control built anew comes without it. (The
    // new control's address says nothing: the allocator may hand back the
    // old one's.)
    before->setMouseEnabled(false);
    // Only a request; the rebuilding happens in the next idle pass. Pointers to controls are then
    // stale, which is why the knob is looked up again below.
    editor->requestSkinReload();
    idle();
    EXPECT_TRUE(editor->controlsReady());
    EXPECT_EQ(editor->controlCount(), 7);
    vstgui::CControl* after = editor->findControl("GainKnob");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->getMouseEnabled()) << "the control was rebuilt";
    // The value set before the reload survives it; the skin's default would have given 0.5.
    EXPECT_FLOAT_EQ(after->getValue(), 0.8f);
    EXPECT_EQ(editor->resourceCalls.back(), (std::pair<int32_t, int32_t>{2001, 247}));
}

TEST_F(EditorTest, DroppedSkinReplacesTheControls) {
    open();
    effect->setParameter(0, 0.3f);
    const std::string path = storedFile("drop.skin", R"(<skin><parameters>
        <p name="Gain" style="automatable" min="-60" max="0" step="0" default="-6"/></parameters>
        <resources><bitmap name="back" path="b" id="2000"/><bitmap name="knob" path="k" id="2010"/></resources>
        <template name="main" background="back">
        <knob name="Only" size="1,2,-1,-1" handle="knob" parameter="Gain"/></template></skin>)");
    EXPECT_TRUE(drop(path));
    EXPECT_EQ(editor->recordCount(), 1);
    EXPECT_EQ(editor->controlCount(), 1);
    EXPECT_FLOAT_EQ(parameters->record(0)->min, -60.0f);
    // The knob shows the kept value in the new range from -60 to 0: (-8 + 60) / 60, about 0.867,
    // and no longer the 0.3 from before.
    EXPECT_FLOAT_EQ(editor->findControl("Only")->getValue(), parameters->getNormalisedNoClear(0));
    // In the old range from -20 to 20 the normalised 0.3 was -20 + 0.3 * 40 = -8. It is this plain
    // value that is carried over, and neither the fraction nor the new default of -6.
    EXPECT_FLOAT_EQ(parameters->getValue(0), -8.0f) << "the present value is kept (now in the new range)";
    // A drop of something else than files does nothing.
    effect->editor()->resourceCalls.clear();
    EXPECT_FALSE(drop("/no/such/file", 1));
    EXPECT_FALSE(drop("/no/such/file"));
    const std::string empty = scratchFile("empty.skin");
    // Opened and closed at once, which leaves a file of zero bytes. Like a missing file it is
    // refused without a box, whereas unreadable contents give "Error 21".
    std::ofstream(empty, std::ios::binary).close();
    EXPECT_FALSE(drop(empty));
    EXPECT_EQ(editor->recordCount(), 1);
    EXPECT_TRUE(boxes().empty());
    // The frame hands drops over and keeps the first path.
    const char* paths[] = {path.c_str()};
    static_cast<audio::CPluginFrame*>(editor->getFrame())->onDrop(paths, 1, 0, {0, 0});
    EXPECT_EQ(static_cast<audio::CPluginFrame*>(editor->getFrame())->droppedFile(), path);
}

TEST_F(EditorTest, HostileSkinsEndInError21) {
    open();
    // A fixed seed, so the same bytes are made on each run and a failure can be repeated.
    std::mt19937 random(21);
    std::vector<std::string> files;
    for (const size_t length : {5, 33, 1000}) {
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string path = scratchFile("random" + std::to_string(length));
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
    }
    // Plain text that was never enciphered, and a skin under another key.
    const std::string skin = "<skin><template name=\"main\"><knob name=\"K\"/></template></skin>";
    const std::string plain = scratchFile("plain.xml");
    std::ofstream(plain, std::ios::binary) << skin;
    files.push_back(plain);
    // The remaining thirteen bytes are zero. The skin text itself is well formed, so what is tried
    // here is the wrong key and not a faulty text.
    unsigned char otherKey[16] = {1, 2, 3};
    files.push_back(storedFile("other.skin", skin, otherKey));
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // Reset for each file, so that exactly one box per file can be demanded.
        win32::ResetMessageBoxes();
        EXPECT_FALSE(drop(path));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "Error 21");
        EXPECT_EQ(boxes()[0].caption, "SkinTest");
        // The refusal has to come before anything is replaced: the nine records and seven controls
        // of the skin in use are all still there.
        EXPECT_EQ(editor->recordCount(), 9) << "nothing taken";
        EXPECT_EQ(editor->controlCount(), 7);
    }
}

// Stored skins whose deciphered text holds no element before its padding (all zeros, or plain words):
// whatever the key, random bytes can decipher so. They end in "Error 21" and the skin in use stays.
TEST_F(EditorTest, DecipheredTextWithoutAnElementIsNoSkin) {
    open();
    // The last text needs its length of 8, one letter, the zero byte and the six characters of
    // <skin>; without it the string would end at the zero byte. The element behind that byte must
    // not be found.
    for (const std::string& text :
         {std::string(16, '\0'), std::string("no element here"), std::string("x\0<skin>", 8)}) {
        SCOPED_TRACE(text.size());
        win32::ResetMessageBoxes();
        // Enciphered with the right key, unlike the files of the test above, so it is the
        // deciphered text that gets refused.
        EXPECT_FALSE(drop(storedFile("elementless.skin", text)));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "Error 21");
        EXPECT_EQ(editor->recordCount(), 9) << "nothing taken";
        EXPECT_EQ(editor->controlCount(), 7);
    }
}

TEST_F(EditorTest, HostileValuesEndInWarnings) {
    open();
    std::string text =
        "<skin><resources><bitmap name=\"a\" path=\"a\" id=\"1\"/>"
        "<bitmap name=\"b\" path=\"b\" id=\"2000000000\"/><bitmap name=\"k\" path=\"k\" id=\"2010\"/>"
        "</resources><template name=\"main\" background=\"a\">";
    // Seventy containers, of which 0 to 63 are made and 64 to 69 are passed over. The skin as a
    // whole is still accepted, as the true result of drop() shows.
    for (int i = 0; i < 70; ++i)
        text +=
            "<container name=\"c" + std::to_string(i) + "\" size=\"0,0,5,5\"><knob name=\"in\"/></container>";
    text += "<MovieBitmap name=\"flat\" size=\"0,0,10,0\" handle=\"k\"/>";
    // Each number fits into 32 bits, but left plus width would be 4000000000 and does not. The
    // left edge is expected at 32767, so the numbers have to be limited before they are added.
    text += "<knob name=\"huge\" size=\"2000000000,2000000000,2000000000,2000000000\"/></template></skin>";
    EXPECT_TRUE(drop(storedFile("hostile.skin", text)));
    EXPECT_EQ(editor->bitmaps().bitmap(2000000000), nullptr);
    // The bank must not grow with the size of an id: 2000000000 gets no bitmap and the count stays
    // small.
    EXPECT_LT(editor->bitmaps().size(), 8u);
    // The containers from 64 on are ignored with a warning; the flat movie and the huge knob are made.
    EXPECT_NE(debug.find("container beyond"), std::string::npos);
    EXPECT_NE(editor->container(63), nullptr);
    // Only the movie and the huge knob count, although each container holds a knob of its own.
    EXPECT_EQ(editor->controlCount(), 2);
    EXPECT_EQ(editor->findControl("huge")->getViewSize().left, 32767);
    EXPECT_EQ(editor->findControl("flat")->getViewSize().height(), 0);
}

// Positions count from 0: the fourth User has tag 3 but lands at index 0, where the first "A"
// stood. The mismatch gives one box with the record's name as caption, and the skin is taken all
// the same.
TEST_F(EditorTest, TagOffItsPositionIsReported) {
    open();
    EXPECT_TRUE(
        drop(storedFile("twice.skin", "<skin><template name=\"main\"><User name=\"A\"/><User name=\"B\"/>"
                                      "<User name=\"a2\"/><User name=\"A\"/></template></skin>")));
    // The second "A" replaced the first in place, with the tag of the fourth position.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "iControlTag!=i");
    EXPECT_EQ(boxes()[0].caption, "A");
}

// Besides the size 10, which has index 5 by right, sizes the table does not know also give 5, so
// 15, 0 and -1 end there.
TEST(SkinFontIndex, MapsTheSkinSizes) {
    const std::pair<int32_t, int32_t> cases[] = {{12, 0}, {18, 1},  {14, 2}, {11, 4}, {10, 5}, {9, 6},
                                                 {13, 7}, {-10, 8}, {-9, 9}, {15, 5}, {0, 5},  {-1, 5}};
    for (const auto& [size, font] : cases) EXPECT_EQ(audio::SkinFontIndex(size), font) << size;
    // -11 is font 10 only in the rows that say so; the plain framework gives it 5.
    EXPECT_EQ(audio::SkinFontIndex(-11), 5);
    static constexpr audio::FrameworkVariant kNamedFonts{.fontCodeMinus11 = true};
    // Only -11 changes its meaning under this variant; -12 keeps the fallback. There is no fixture
    // here, so the plain variant is put back at the end of the test.
    audio::UseFrameworkVariant(kNamedFonts);
    EXPECT_EQ(audio::SkinFontIndex(-11), 10);
    EXPECT_EQ(audio::SkinFontIndex(-12), 5);
    audio::UseFrameworkVariant(audio::kPlainFramework);
}

// One skin element to try, the exact class it should become and the boxes it should cause, as
// pairs of text and caption in the order they appear.
struct FactoryRow {
    const char* element;
    const char* attributes;
    std::type_index made; // typeid(void): no control
    std::vector<std::pair<std::string, std::string>> warnings;
};

TEST_F(EditorTest, FactoryMakesEveryTypeWithItsWarnings) {
    const std::type_index none = typeid(void);
    // A row's position is its control's index, its tag and the number in its name: row 8 is "c8".
    // The warnings and the checks after the loop use these numbers, so new rows belong at the end
    // or the numbers must follow.
    const std::vector<FactoryRow> rows = {
        {"KNOB", "handle=\"knob\"", typeid(vstgui::CKnob), {}},
        {"dial", "handle=\"knob\"", typeid(vstgui::CKnob), {}},
        {"knob_log", "handle=\"knob\" base=\"-3\"", typeid(audio::CLogKnob), {}},
        {"button", "", typeid(audio::CTwoBitmapButton), {{"Button has no handle bitmap", "c3"}}},
        {"WinButton", "ButtonText=\"Go\"", typeid(audio::CWinButton), {}},
        {"WinKickButton", "", typeid(audio::CWinButton), {}},
        {"WinCheckBox", "", typeid(audio::CWinButton), {}},
        {"winradiobutton", "", typeid(audio::CWinButton), {}},
        {"RollOverButton",
         "alpha=\"300\" drawMode=\"5\"",
         typeid(audio::CTriBitmapButton),
         {{"Button has no handleOver bitmap", "c8"},
          {"Button has no backgroundOver bitmap", "c8"},
          {"Button has no handle bitmap", "c8"},
          {"Button has no background bitmap", "c8"}}},
        {"button_old",
         "handle=\"strip\"",
         typeid(vstgui::COnOffButton),
         {{"Button has no BackgroundBitmap", "c9"}}},
        {"LED", "", typeid(audio::CTwoBitmapButton), {{"Button has no handle bitmap", "c10"}}},
        {"kickButton_old", "background=\"strip\"", typeid(vstgui::CKickButton), {}},
        {"kickbutton", "handle=\"knob\"", typeid(audio::CTwoBitmapKickButton), {}},
        {"display", "bgColor=\"SystemColorBack\"", typeid(vstgui::CParamDisplay), {}},
        {"edit", "", typeid(audio::CNumberEdit), {}},
        {"textEdit", "", typeid(vstgui::CTextEdit), {}},
        {"OptionMenu", "", typeid(vstgui::COptionMenu), {}},
        {"HorizontalSlider", "handle=\"knob\"", typeid(vstgui::CHorizontalSlider), {}},
        {"HSlider", "handle=\"knob\" style=\"right\"", typeid(vstgui::CHorizontalSlider), {}},
        {"VerticalSlider", "handle=\"knob\" style=\"top\"", typeid(vstgui::CVerticalSlider), {}},
        {"VSlider", "handle=\"knob\"", typeid(vstgui::CVerticalSlider), {}},
        {"AboutBox", "", typeid(audio::CAboutBox), {{"AboutBox has no Bitmap", "c21"}}},
        {"MeterLED",
         "",
         typeid(vstgui::CVuMeter),
         {{"MeterLED has no BackgroundBitmap", "c22"}, {"MeterLED has no HandleBitmap", "c22"}}},
        {"MeterAnalog", "", typeid(audio::CAnalogMeter), {{"MeterAnalog has no BackgroundBitmap", "c23"}}},
        {"MovieBitmap", "background=\"strip\"", typeid(vstgui::CMovieBitmap), {}},
        {"Animation", "background=\"strip\"", typeid(vstgui::CAutoAnimation), {}},
        {"AnimKnob", "handle=\"strip\"", typeid(vstgui::CAnimKnob), {}},
        {"AnimKnob_Log", "handle=\"strip\"", typeid(audio::CLogAnimKnob), {}},
        {"User", "", none, {}},
        {"container", "", none, {}},
        {"Sprocket", "", none, {{"No standard control found", "Sprocket"}}},
    };
    // Every control is bound to Mode (0 to 3 in steps of 1, default 1).
    std::string text =
        "<skin><resources><bitmap name=\"back\" path=\"b\" id=\"2000\"/>"
        "<bitmap name=\"knob\" path=\"k\" id=\"2010\"/><bitmap name=\"strip\" path=\"s\" id=\"2005\"/>"
        "</resources><template name=\"main\" background=\"back\">";
    // One skin holds all the rows, each as an element with a generated name. The unknown element
    // is reported under its element name, not as "c30", since no control comes of it.
    for (size_t i = 0; i < rows.size(); ++i)
        text += std::string("<") + rows[i].element + " name=\"c" + std::to_string(i) +
                "\" size=\"5,5,10,10\" " + rows[i].attributes + " parameter=\"Mode\"/>";
    text += "</template></skin>";
    open();
    // The boxes are compared as a whole below, so anything shown before the drop has to be gone.
    win32::ResetMessageBoxes();
    ASSERT_TRUE(drop(storedFile("factory.skin", text)));
    std::vector<std::pair<std::string, std::string>> expected;
    for (const FactoryRow& row : rows)
        for (const auto& w : row.warnings) expected.push_back(w);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& box : boxes()) shown.emplace_back(box.text, box.caption);
    // Compares number and order too: a warning too many fails the test just as a missing one does.
    EXPECT_EQ(shown, expected);
    int32_t made = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].element);
        vstgui::CControl* c = editor->control(static_cast<int32_t>(i));
        if (rows[i].made == none) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ++made;
        ASSERT_NE(c, nullptr);
        // Compares the dynamic type exactly. A dynamic_cast would also accept a class derived from
        // the expected one and so miss a wrong choice of the factory.
        EXPECT_EQ(std::type_index(typeid(*c)), rows[i].made);
        EXPECT_EQ(c->getTag(), static_cast<int32_t>(i));
        EXPECT_EQ(c->getListener(), editor);
    }
    EXPECT_EQ(editor->controlCount(), made);
    // Of the 31 rows, User, container and Sprocket make no control, which leaves 28.
    EXPECT_EQ(editor->controlCount(), static_cast<int32_t>(rows.size()) - 3);
    // Clamped values of the roll-over button, the log base below 0 taken as 2, the default value.
    EXPECT_EQ(editor->record(8)->alpha, 128.0f);
    EXPECT_EQ(editor->record(8)->drawMode, 0);
    // Mode's default of 1 in the range 0 to 3 is 1/3 as a normalised value, for the logarithmic
    // knob as well.
    EXPECT_NEAR(editor->control(2)->getDefaultValue(), 1.0f / 3, 1e-5);
    EXPECT_FALSE(editor->control(10)->getMouseEnabled()) << "LEDs take no mouse";
    EXPECT_TRUE(editor->record(10)->followsParameter);
    EXPECT_FALSE(editor->record(13)->normalised) << "displays show the plain value";
    EXPECT_EQ(static_cast<vstgui::CParamDisplay*>(editor->control(13))->getStyle(),
              vstgui::kSystemColorStyle);
    EXPECT_EQ(static_cast<vstgui::CParamDisplay*>(editor->control(13))->text(), "1.0");
    // Row 17 names no style and gets left, while row 18 asks for right; of the vertical ones row
    // 19 asks for top and row 20 gets bottom. The mask leaves other style bits out of the
    // comparison.
    EXPECT_EQ(static_cast<vstgui::CSlider*>(editor->control(17))->getStyle() & vstgui::kLeft, vstgui::kLeft);
    EXPECT_EQ(static_cast<vstgui::CSlider*>(editor->control(18))->getStyle() & vstgui::kRight,
              vstgui::kRight);
    EXPECT_EQ(static_cast<vstgui::CSlider*>(editor->control(19))->getStyle() & vstgui::kTop, vstgui::kTop);
    EXPECT_EQ(static_cast<vstgui::CSlider*>(editor->control(20))->getStyle() & vstgui::kBottom,
              vstgui::kBottom);
    // Left edge 5 plus width 10 less the handle's width of 20 gives -5. A handle wider than its
    // slider yields a negative end position, which is not raised to 0.
    EXPECT_EQ(static_cast<vstgui::CSlider*>(editor->control(17))->getMaxPos(), 5 + 10 - 20);
    EXPECT_EQ(editor->aboutBox(), editor->control(21));

    // The about box shows the program's own version resource; a rectangle without extent gets no text.
    editor->showAbout({0, 0, 100, 10}, {0, 0, 0, 0}, {1, 2, 3, 255}, 2);
    EXPECT_STREQ(editor->aboutBox()->versionLine().text, "Version: 1.0.0.3");
    EXPECT_EQ(editor->aboutBox()->versionLine().align, 2);
    EXPECT_FALSE(editor->aboutBox()->legalLine().present);
    editor->showAbout({0, 0, 0, 0}, {0, 10, 100, 20}, {1, 2, 3, 255}, 0);
    EXPECT_STREQ(editor->aboutBox()->legalLine().text, "Copyright Orvelle GmbH");
}

TEST_F(EditorTest, HoverListFollowsThePointer) {
    open();
    ASSERT_TRUE(drop(storedFile("hover.skin", "<skin><template name=\"main\">"
                                              "<RollOverButton name=\"r\" size=\"0,0,10,10\"/>"
                                              "<knob name=\"k\" size=\"20,0,10,10\"/></template></skin>")));
    auto* button = dynamic_cast<audio::CTriBitmapControl*>(editor->findControl("r"));
    ASSERT_NE(button, nullptr);
    // Putting the button on the list and switching the notification on both come before the idle
    // pass, which compares the pointer with the listed controls.
    editor->addHoverControl(button);
    editor->setHoverNotification(true);
    win32::SetCursorPos(5, 5);
    idle();
    EXPECT_TRUE(button->isHovered());
    // Sizes are left, top, width and height, so the knob spans 20 to 30 and x = 25 lies on it. The
    // button has to lose its hover state even though the pointer went on to another control.
    win32::SetCursorPos(25, 5);
    idle();
    EXPECT_FALSE(button->isHovered());
}

TEST_F(EditorTest, MinusOneSizesComeFromTheBitmaps) {
    open();
    const std::string text =
        "<skin><resources><bitmap name=\"back\" path=\"b\" id=\"2000\"/>"
        "<bitmap name=\"knob\" path=\"k\" id=\"2010\"/><bitmap name=\"strip\" path=\"s\" id=\"2005\"/>"
        "</resources><template name=\"main\" background=\"back\">"
        "<knob name=\"h\" size=\"0,0,-1,-1\" handle=\"knob\"/>"
        "<knob name=\"b\" size=\"0,0,-1,-1\" handle=\"knob\" background=\"strip\"/>"
        "<button_old name=\"o\" size=\"0,0,-1,-1\" background=\"strip\"/>"
        "<knob name=\"n\" size=\"0,0,-1,-1\"/></template></skin>";
    ASSERT_TRUE(drop(storedFile("sizes.skin", text)));
    EXPECT_EQ(editor->findControl("h")->getViewSize(), (vstgui::CRect{0, 0, 20, 30}));
    // With both bitmaps given the background decides: 16 by 24 from the strip, not 20 by 30 from
    // the handle. The control is also made transparent.
    EXPECT_EQ(editor->findControl("b")->getViewSize(), (vstgui::CRect{0, 0, 16, 24}));
    EXPECT_TRUE(editor->findControl("b")->getTransparency());
    // The strip is 24 high and holds the two states of the button one above the other, so one
    // state is 24 / 2 = 12 high.
    EXPECT_EQ(editor->findControl("o")->getViewSize(), (vstgui::CRect{0, 0, 16, 12}));
    // The knob "n" has no bitmap to take a size from and causes the only box; the three others
    // pass without one.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "BackgroundBitmap Invalid");
    EXPECT_EQ(boxes()[0].caption, "n");
}

} // namespace
