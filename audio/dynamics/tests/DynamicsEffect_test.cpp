// The dynamics effect as hosts drive it: the module's identity, parameter names and texts, text
// entry, the order in which parameters reach the DSP, the meter hand-over, the skin and programs,
// host block sizes and rates, and the compressor's static curve against sox's, ffmpeg's and LSP's
// compressors (a prepare on another thread is in DynamicsThreads_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/dynamics/tests/DynamicsHarness.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEditor.h"
#include "base/StreamRest.h"
#include "outside/vst2/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using namespace audio;

// A DSP that records the order of the setter calls it gets.
class RecordingDsp : public CDynamicsDsp {
public:
    using CDynamicsDsp::CDynamicsDsp;
    // Notes the index and still passes the call on, so the stages behave as in the real DSP while
    // the order is recorded.
    void setParameter(int32_t index, float value) override {
        calls.push_back(index);
        CDynamicsDsp::setParameter(index, value);
    }
    std::vector<int32_t> calls;
};

// A parameter set that records the order of plain writes.
class RecordingParameters : public CDynamicsParameters {
public:
    // The effect writes its meter readings through this call, so the list shows which records a
    // block touched and in what order.
    void setValue(int32_t index, float value) override {
        writes.push_back(index);
        CDynamicsParameters::setValue(index, value);
    }
    std::vector<int32_t> writes;
};

// The real effect with both recorders put in. The parameter set is swapped in the constructor,
// before initialise runs, and the DSP each time the effect asks for a new one.
class TestEffect : public CDynamicsEffect {
public:
    TestEffect() : CDynamicsEffect(&vst2::TestVstHost::Callback) {
        // The set is handed over to the effect, and the member is only a view of it for the tests,
        // so nothing here deletes it.
        setParameterSet(parameters = new RecordingParameters);
    }
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override {
        auto made =
            std::make_unique<RecordingDsp>(channels, sampleRate, outputs, std::max(getBlockSize(), 1));
        // The address is taken before the move, after which made is empty. It points at the newest
        // DSP only: after another build, a pointer saved earlier belongs to the replaced one.
        recording = made.get();
        ++builds;
        setDsp(std::move(made));
    }
    RecordingDsp* recording = nullptr;
    RecordingParameters* parameters = nullptr;
    int32_t builds = 0;
};

TEST(BrevaneModule, AnswersTheHostWithItsIdentity) {
    vst2::TestVstHost host;
    // Loads the built module through its entry point, where the other tests create the effect
    // class in the process.
    ASSERT_TRUE(host.load(PLUGIN_BREVANE)) << host.error();
    const vst2::AEffect* e = host.effect();
    // The identifier packs four characters into one integer with the first in the top byte. Hosts
    // find a saved project's plug-in by this number, so it must not change.
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('V' << 16) | ('7' << 8) | '5');
    EXPECT_EQ(e->numInputs, 6);
    EXPECT_EQ(e->numOutputs, 6);
    // Hosts see 19 parameters while the skin holds 23 records; the last four, 19 to 22, are meters
    // and stay out of the host's list.
    EXPECT_EQ(e->numParams, 19);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(host.text(vst2::effGetEffectName), "Dynamics");
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
    // The factory bank came with the module.
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Default");
    // Program 9 is the last of the ten. The test then goes back to program 0, so the sound check
    // below runs on "Default".
    host.dispatch(vst2::effSetProgram, 0, 9);
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Heavy Squash");
    host.dispatch(vst2::effSetProgram, 0, 0);
    // It runs: a loud block comes out compressed.
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effSetBlockSize, 0, 512);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    Block in(512, 0.9f), out(512);
    // Forty blocks of 512 are 20480 frames, about 0.46 s at 44100 Hz, which leaves the compressor
    // time to settle. With the records' defaults of -20 dB and ratio 2, the curve takes 0.9 (-0.9
    // dB) to about -10.5 dB or 0.30, well under the 0.45 allowed.
    for (int k = 0; k < 40; ++k) host.processReplacing(in.rows.data(), out.rows.data(), 512);
    EXPECT_LT(out.data[0][511], 0.9f * 0.5f);
    // The sixth output must carry signal too, which shows that the processing reaches the last
    // channel.
    EXPECT_GT(out.data[5][511], 0.0f);
}

TEST(BrevaneModule, AnOldHostThatDoesNotAnswerGetsNoEffect) {
    vst2::TestVstHost host;
    // Set before the load, because the module asks the host for its version in its entry point and
    // decides there whether to make an effect.
    host.script().version = 0;
    EXPECT_FALSE(host.load(PLUGIN_BREVANE));
    EXPECT_EQ(host.effect(), nullptr);
}

TEST_F(DynamicsEffectTest, TheLibraryCheckWarnsOnlyOnAMismatch) {
    // The list of message boxes is shared by the whole process, so boxes from earlier tests are
    // dropped first.
    win32::ResetMessageBoxes();
    make();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    host.unload();
    // The stamp is passed by address, so this local must outlive its use; it is taken out again
    // before the test ends.
    const VersionStamp other = {2003, 3, 3, 0};
    kavrona::setStampForTesting(&other);
    make();
    // The real stamp comes back before the first ASSERT. A failing ASSERT returns at once and
    // would otherwise leave the false stamp for the tests that follow.
    kavrona::setStampForTesting(nullptr);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the version the effect wants, not the 2003. 3. 3. 0 it was given.
    EXPECT_EQ(boxes[0].text, "Please use version: 2003. 4. 30. 0");
    EXPECT_EQ(boxes[0].caption, "Kavrona");
}

TEST_F(DynamicsEffectTest, NamesDisplaysAndTheSkinsRecords) {
    CDynamicsEffect* effect = make();
    struct Name {
        int32_t index;
        const char* text;
    };
    for (const Name n :
         {Name{0, "GateOn/Off"}, Name{5, "CompOn/Off"}, Name{12, "ExpOn/Off"}, Name{15, "LimOn/Off"},
          Name{10, "CompAutoRelease"}, Name{18, "ClipOn"}, Name{6, "CompThreshold"}})
        EXPECT_EQ(host.text(vst2::effGetParamName, n.index), n.text) << n.index;
    CParameterSet* p = effect->parameterSet();
    struct Display {
        int32_t index;
        float value;
        const char* text;
    };
    // A switch reads "On" from 0.5 upwards, so 0.49 is still "Off". The other records show two
    // decimals, and record 21 has a display text although it is a meter beyond the host's 19
    // parameters.
    for (const Display d :
         {Display{0, 0.5f, "On"}, Display{0, 0.49f, "Off"}, Display{18, 1, "On"}, Display{10, 0, "Off"},
          Display{6, -20, "-20.00"}, Display{7, 2.5f, "2.50"}, Display{21, 2, "2.00"}}) {
        // The plain value goes straight into the record, so the expected text can be compared
        // without any rounding from a normalised value.
        p->setValue(d.index, d.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, d.index), d.text) << d.index << " " << d.value;
    }
    // The skin's 23 records in the ranges the effect's meanings ask for.
    struct Range {
        int32_t index;
        float min, max, defaultValue;
    };
    for (const Range r :
         {Range{0, 0, 1, 1}, Range{1, -80, 0, -60}, Range{4, 0, 1000, 0}, Range{6, -60, 0, -20},
          Range{7, 1, 20, 2}, Range{14, 1, 10, 2}, Range{16, -20, 0, 0}, Range{19, -40, 0, 0},
          Range{20, -40, 0, 0}, Range{21, 0, 2, 2}, Range{22, 0, 1, 0}}) {
        const ParameterRecord* record = p->record(r.index);
        ASSERT_NE(record, nullptr) << r.index;
        EXPECT_EQ(record->min, r.min) << r.index;
        EXPECT_EQ(record->max, r.max) << r.index;
        EXPECT_EQ(record->defaultValue, r.defaultValue) << r.index;
    }
    // The 19 host parameters and the four meters.
    EXPECT_EQ(p->count(), 23);
    // The boundary between the two groups: 18 is the last record a host may automate and 19 the
    // first meter.
    EXPECT_EQ(p->getStyle(19), kStyleExternal);
    EXPECT_EQ(p->getStyle(18), kStyleAutomatable);
    // The ten factory programs, each recalled with its own values.
    const char* names[] = {"Default",    "Vocal Leveller", "Drum Punch", "Bass Tight",  "Master Limit",
                           "Noise Gate", "Broadcast",      "Soft Clip",  "Gentle Glue", "Heavy Squash"};
    for (int32_t k = 0; k < 10; ++k) {
        host.dispatch(vst2::effSetProgram, 0, k);
        EXPECT_EQ(host.text(vst2::effGetProgramName), names[k]) << k;
    }
    host.dispatch(vst2::effSetProgram, 0, 4); // "Master Limit": ratio 1.5, limiter at -0.1 dB, clipper on
    EXPECT_NEAR(p->getValue(7), 1.5f, 1e-4f);
    EXPECT_NEAR(p->getValue(16), -0.1f, 1e-4f);
    EXPECT_EQ(p->getValue(18), 1.0f);
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 15), "On");
}

// The skin's controls under the effect's names, each bound to its parameter record.
TEST_F(DynamicsEffectTest, TheSkinsControlsAreBoundByMeaning) {
    CDynamicsEffect* effect = make();
    auto* editor = dynamic_cast<CPluginEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    struct Row {
        const char* control;
        int32_t parameter;
    };
    // Lists 22 of the 23 records. Number 10 is left out because its control has a name the effect
    // does not rely on; it is found by its record below.
    const Row rows[] = {
        {"ButtonAGOn", 0},     {"EditAGThresh", 1}, {"EditAGAttack", 2},     {"EditAGRelease", 3},
        {"EditAGHold", 4},     {"ButtonCOn", 5},    {"EditCThresh", 6},      {"EditCRatio", 7},
        {"EditCAttack", 8},    {"EditCRelease", 9}, {"EditCMakeUp", 11},     {"ButtonEOn", 12},
        {"EditEThresh", 13},   {"EditERatio", 14},  {"ButtonLOn", 15},       {"EditLThresh", 16},
        {"EditLRelease", 17},  {"ButtonSCOn", 18},  {"MeterReduction1", 19}, {"MeterReduction2", 20},
        {"MeterAutoGate", 21}, {"MeterLimit", 22},
    };
    for (const Row& r : rows) {
        const ControlRecord* record = editor->findControlRecord(r.control);
        ASSERT_NE(record, nullptr) << r.control;
        EXPECT_EQ(record->parameter, r.parameter) << r.control;
    }
    // The automatic release switch is the skin's own control.
    int32_t bound10 = 0;
    // The sum must be exactly 1: with 0 the automatic release would have no control, and with 2 a
    // pair of controls would share it.
    for (int32_t i = 0; i < editor->recordCount(); ++i) bound10 += editor->record(i)->parameter == 10 ? 1 : 0;
    EXPECT_EQ(bound10, 1);
}

// Indices beyond the records, and a chunk whose values are no numbers or beyond 0..1: nothing breaks,
// and the DSP sees values of the records' ranges.
TEST_F(DynamicsEffectTest, BadHostInputIsIgnoredOrClamped) {
    CDynamicsEffect* effect = make();
    start(64, 44100.0f);
    // A copy of all 23 plain values, compared after the bad calls to show that no wrong index
    // landed in a neighbouring record.
    std::vector<float> before;
    for (int32_t index = 0; index < kDynamicsRecords; ++index)
        before.push_back(effect->parameterSet()->getValue(index));
    // 23 is the first index past the records and -1 the one just before them; the other two lie
    // far outside. Names and labels come back empty, but the display still gives "0.00".
    for (const int32_t index : {-1, 23, 1000, -100000}) {
        host.setParameter(index, 0.5f);
        EXPECT_EQ(host.getParameter(index), 0.0f) << index;
        EXPECT_EQ(host.text(vst2::effGetParamName, index), "") << index;
        EXPECT_EQ(host.text(vst2::effGetParamLabel, index), "") << index;
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, index), "0.00") << index;
    }
    for (int32_t index = 0; index < kDynamicsRecords; ++index)
        EXPECT_EQ(effect->parameterSet()->getValue(index), before[static_cast<size_t>(index)]) << index;
    // One program's chunk: 19 big-endian floats and the name; NaN for the ratio, 7 for the threshold.
    void* data = nullptr;
    // The index 1 asks for the current program and not the whole bank. The size is 19 * 4 + 64 =
    // 140 bytes.
    const auto size = static_cast<int32_t>(host.dispatch(vst2::effGetChunk, 1, 0, &data));
    ASSERT_EQ(size, 19 * 4 + 64);
    // The effect keeps its own buffer, so the bytes are copied before they are changed.
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Writes the highest byte first, whatever the machine's own order: put(7, 0x7FC00000) sets
    // bytes 28 to 31 to 7F, C0, 00, 00.
    auto put = [&chunk](int32_t index, uint32_t bits) {
        for (int b = 0; b < 4; ++b)
            chunk[static_cast<size_t>(4 * index + b)] = static_cast<uint8_t>(bits >> (24 - 8 * b));
    };
    put(7, 0x7FC00000u);  // NaN
    put(6, 0x40E00000u);  // 7.0
    put(17, 0xFF800000u); // -infinity
    host.dispatch(vst2::effSetChunk, 1, size, chunk.data());
    Block in(64, 0.5f), out(64);
    // The stages are checked only after a block has run, since changed records are handed to the
    // DSP in processing.
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    CDynamicsDsp* dsp = effect->dsp();
    ASSERT_NE(dsp, nullptr);
    // The two kinds of bad value end differently. NaN and minus infinity are no usable numbers and
    // give the record's default, while 7 is a number beyond 1 and is cut to the top of the range,
    // 0 dB for the threshold.
    EXPECT_EQ(dsp->compressor().ratio, 2.0f) << "the ratio's default";
    EXPECT_EQ(dsp->compressor().threshold, 0.0f) << "the threshold's maximum";
    EXPECT_FLOAT_EQ(dsp->limiter().releaseCoef, OnePoleCoefficient(44100.0f, 1.0)) << "the release's default";
    for (const auto& row : out.data)
        for (const float y : row) ASSERT_TRUE(std::isfinite(y));
}

TEST_F(DynamicsEffectTest, TextEntryReadsSwitchWordsAndDecimalCommas) {
    CDynamicsEffect* effect = make();
    CParameterSet* p = effect->parameterSet();
    struct Row {
        int32_t index;
        std::string text;
        float before, after;
    };
    // Each row sets the record to before, enters the text and expects after. Switches take exactly
    // on, On, 1 and off, Off, 0; "ON" or a trailing blank changes nothing. Numbers accept a comma
    // and are cut to the range, so 50 becomes 0 and -500 becomes -80. The long rows test length:
    // -7 followed by 100000 zeros is still -7, but 100000 sevens overflow and leave the value as
    // it was.
    const Row rows[] = {
        {12, "on", 0, 1},
        {12, "On", 0, 1},
        {12, "1", 0, 1},
        {12, "yes", 0, 0},
        {12, "ON", 0, 0},
        {12, "off", 1, 0},
        {12, "Off", 1, 0},
        {12, "0", 1, 0},
        {12, "on ", 0, 0},
        {2, "2,5", 1, 2.5f},
        {1, "50", -60, 0},
        {1, "-500", -60, -80},
        {1, "abc", -60, -60},
        {7, "3.25", 2, 3.25f},
        {1, "-7." + std::string(100000, '0'), -60, -7},
        {1, std::string(100000, '7'), -60, -60},
        {4, "", 5, 5},
    };
    for (const Row& r : rows) {
        p->setValue(r.index, r.before);
        // The dispatch call takes a pointer to writable memory, so the text is copied and ended
        // with a zero by hand.
        std::vector<char> text(r.text.begin(), r.text.end());
        text.push_back('\0');
        // The answer is 1 even when the text is refused, so only the record's value tells whether
        // it was accepted.
        EXPECT_EQ(host.dispatch(vst2::effString2Parameter, r.index, 0, text.data()), 1)
            << r.text.substr(0, 10);
        EXPECT_EQ(p->getValue(r.index), r.after) << r.index << " \"" << r.text.substr(0, 10) << "\"";
    }
    EXPECT_EQ(host.dispatch(vst2::effString2Parameter, 3, 0, nullptr), 1);
    // Out-of-range indices change nothing.
    char text[] = "1";
    host.dispatch(vst2::effString2Parameter, 99, 0, text);
    host.dispatch(vst2::effString2Parameter, -1, 0, text);
}

TEST(DynamicsEffect, ParametersReachTheDspInTheirOrderAndNotDuringARecall) {
    vst2::TestVstHost host;
    // Attached by hand, since the recording effect is needed in place of the plain one; no fixture
    // is involved, so the test must unload the host itself at the end.
    auto* effect = new TestEffect;
    host.attach(effect->getAeffect());
    effect->initialise();
    host.dispatch(vst2::effSetBlockSize, 0, 64);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    Block in(64, 0.1f), out(64);
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    // Every host parameter in the order 0-9, 11, 10, 12-15, 18, 16, 17, no meter record: once when
    // prepare builds the DSP, and once more in the first block, since prepare marks every record.
    std::vector<int32_t> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14, 15, 18, 16, 17};
    ASSERT_NE(effect->recording, nullptr);
    std::vector<int32_t> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(effect->recording->calls, twice);
    effect->recording->calls.clear();
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    // A second block without changes sends nothing: a record goes to the DSP once per change.
    EXPECT_TRUE(effect->recording->calls.empty());
    // Held while a recall is under way; applied on the first block after.
    CParameterSet* p = effect->parameterSet();
    p->raiseRecallDepth();
    // Written as 17 and then 10, but expected below as 10 and then 17. The DSP gets them in the
    // fixed order and not in the order of writing.
    p->setValue(17, 5.0f);
    p->setValue(10, 0.0f);
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    // The changes must survive the blocks that pass during the recall, or the DSP would miss them
    // for good.
    EXPECT_TRUE(effect->recording->calls.empty());
    p->lowerRecallDepth();
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    EXPECT_EQ(effect->recording->calls, (std::vector<int32_t>{10, 17}));
    EXPECT_FALSE(effect->recording->compressor().autoRelease);
    // A value no range holds (a chunk's NaN, a value beyond the record) reaches the DSP clamped.
    effect->recording->calls.clear();
    // NaN gives the ratio's default. The 12 is cut to the record's maximum of 0 dB, and the
    // limiter then works 0.025 dB below its setting, hence -0.025.
    p->setValue(7, NAN);
    p->setValue(16, 12.0f);
    host.processReplacing(in.rows.data(), out.rows.data(), 64);
    EXPECT_EQ(effect->recording->compressor().ratio, 2.0f) << "the default";
    EXPECT_FLOAT_EQ(effect->recording->limiter().threshold, -0.025f);
    host.unload();
}

TEST(DynamicsEffect, MetersGoToTheirRecordsOncePerEditorRefresh) {
    vst2::TestVstHost host;
    auto* effect = new TestEffect;
    host.attach(effect->getAeffect());
    effect->initialise();
    host.dispatch(vst2::effSetBlockSize, 0, 512);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    CParameterSet* p = effect->parameterSet();
    Block loud(512, 0.9f), out(512);
    // The mark starts set: the first block hands the meters over and clears it.
    effect->parameters->writes.clear();
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    // Compressor, gate state, expander, limiter: the readings follow this order and not their
    // index order.
    EXPECT_EQ(effect->parameters->writes, (std::vector<int32_t>{19, 21, 20, 22}));
    EXPECT_FALSE(p->editorRefreshed());
    EXPECT_EQ(p->getValue(21), 2.0f);
    // Nothing until the editor asks again; nothing while its refresh runs.
    effect->parameters->writes.clear();
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    EXPECT_TRUE(effect->parameters->writes.empty());
    // The mark asks for new readings, but the raised depth says that a refresh is running. The
    // block then writes nothing and leaves the mark standing, so the first block after the depth
    // drops delivers the readings.
    p->setEditorRefreshed(true);
    p->raiseEditorUpdateDepth();
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    EXPECT_TRUE(effect->parameters->writes.empty());
    p->lowerEditorUpdateDepth();
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    EXPECT_EQ(effect->parameters->writes, (std::vector<int32_t>{19, 21, 20, 22}));
    // A level of 0.9 lies about 19 dB above the default threshold of -20 dB, so by now the
    // reduction is far more than 1 dB.
    EXPECT_LT(p->getValue(19), -1.0f) << "the compressor has been at work";
    // After a suspend the compressor meter starts from 0 dB.
    host.dispatch(vst2::effMainsChanged, 0, 0);
    p->setEditorRefreshed(true);
    Block quiet(512, 0.001f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    // A single quiet frame, at -60 dB and so below the threshold. A reading carried over from the
    // loud blocks could not have faded in one frame and would show here.
    host.processReplacing(quiet.rows.data(), out.rows.data(), 1);
    EXPECT_GT(p->getValue(19), -0.01f);
    host.unload();
}

} // namespace

namespace {

// The programme through a fresh effect in host blocks of the given sizes (repeated), into out or in place.
std::vector<std::vector<float>> RunInBlocks(const std::vector<size_t>& sizes, bool inPlace) {
    Harness h;
    CDynamicsEffect* effect = h.make();
    // The largest block is 512, so the sizes passed in must not exceed it.
    h.start(512, 44100.0f);
    AllStagesOn(h, effect);
    const size_t frames = 30000;
    Block in = Programme(frames, 44100.0f), out(frames);
    // For an in-place run the programme is copied into the output first, and each block overwrites
    // its own input.
    if (inPlace) out.data = in.data;
    size_t k = 0;
    for (size_t at = 0; at < frames; ++k) {
        // The sizes repeat in turn, and the last block is cut to what remains: with 512 alone, 58
        // full blocks leave 304 of the 30000 frames.
        const size_t n = std::min(sizes[k % sizes.size()], frames - at);
        // In place, the input and output pointers are the same for each channel, so a stage that
        // read a sample after writing it would change the result.
        auto i = (inPlace ? out : in).at(at), o = out.at(at);
        h.host.processReplacing(i.data(), o.data(), static_cast<int32_t>(n));
        at += n;
    }
    return out.data;
}

TEST(DynamicsEffect, HostBlockSizesGiveTheSameOutput) {
    const auto reference = RunInBlocks({512}, false);
    // The stages did something.
    const Block in = Programme(30000, 44100.0f);
    // If the stages passed the signal through, all block sizes would agree without proving
    // anything.
    EXPECT_NE(reference, in.data);
    struct Row {
        std::vector<size_t> sizes;
        bool inPlace;
    };
    // 100, 411 and 1 add up to 512, so these blocks meet the reference's edges at regular points
    // and split the frames differently in between.
    const Row rows[] = {{{1}, false},  {{7}, false}, {{100, 411, 1}, false},
                        {{512}, true}, {{7}, true},  {{100, 411, 1}, true}};
    // The samples are compared for exact equality, so no stage may tie its state or its rounding
    // to the edge of a block.
    for (const Row& row : rows)
        EXPECT_EQ(RunInBlocks(row.sizes, row.inPlace), reference)
            << "blocks of " << row.sizes[0] << (row.inPlace ? " in place" : "");
}

TEST_F(DynamicsEffectTest, ARateChangeRebuildsTheDspWithEveryParameter) {
    CDynamicsEffect* effect = make();
    start(512, 44100.0f);
    // Threshold, ratio and limiter switch are moved off their starting values, so a new DSP that
    // had only the defaults would fail the checks after the rate change.
    setPlain(effect, 6, -30.0f);
    setPlain(effect, 7, 5.0f);
    setPlain(effect, 15, 1.0f);
    Block in(512, 0.3f), out(512);
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    ASSERT_NE(effect->dsp(), nullptr);
    struct Row {
        float rate;
        int32_t window;
    };
    // The limiter's window is 2 ms long: 96 frames at 48000, 192 at 96000, and 88 at 44100, where
    // the exact figure is 88.2.
    for (const Row row : {Row{48000, 96}, Row{96000, 192}, Row{44100, 88}}) {
        host.processReplacing(in.rows.data(), out.rows.data(), 512);
        // Shows that the old DSP holds some reduction; otherwise the gain of 1 expected after the
        // rebuild would prove nothing.
        ASSERT_LT(effect->dsp()->compressor().gain, 0.99f) << "the old DSP has been at work";
        host.dispatch(vst2::effMainsChanged, 0, 0);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, row.rate);
        host.dispatch(vst2::effMainsChanged, 0, 1);
        // The pointer is fetched again after each restart, because the one from before belongs to
        // the DSP that was replaced.
        CDynamicsDsp* dsp = effect->dsp();
        ASSERT_NE(dsp, nullptr);
        EXPECT_EQ(dsp->compressor().gain, 1.0f) << "a new DSP starts from reset stages";
        host.processReplacing(in.rows.data(), out.rows.data(), 1);
        EXPECT_EQ(dsp->sampleRate(), row.rate);
        EXPECT_EQ(dsp->limiter().window, row.window);
        EXPECT_NEAR(dsp->compressor().threshold, -30.0f, 1e-4f) << row.rate;
        EXPECT_NEAR(dsp->compressor().ratio, 5.0f, 1e-4f) << row.rate;
        EXPECT_EQ(dsp->limiterOn(), 1) << row.rate;
        // The time constant must follow the new rate too: an attack of 10 ms takes more samples at
        // 96000 than at 44100.
        EXPECT_FLOAT_EQ(dsp->compressor().attackCoef, OnePoleCoefficient(row.rate, 10.0)) << row.rate;
    }
    // No number, or a rate beyond any interface: no DSP, and blocks leave the DSP alone.
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, NAN);
    // The old DSP goes away at once and the effect counts as not prepared, so the block below has
    // to cope without one.
    EXPECT_EQ(effect->dsp(), nullptr);
    EXPECT_FALSE(effect->isPrepared());
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    // Frames of 0 or below do nothing.
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    // A marker value: both calls must leave it alone. The -5 would become a huge length if it were
    // taken as an unsigned count.
    out.data[0][0] = 7.0f;
    host.processReplacing(in.rows.data(), out.rows.data(), 0);
    host.processReplacing(in.rows.data(), out.rows.data(), -5);
    EXPECT_EQ(out.data[0][0], 7.0f);
}

// A temporary folder of this process, removed at the end.
struct TemporaryFolder {
    // The process number in the name keeps test programs running at the same time apart. Within
    // one process the name stays the same, so two of these objects alive together would share one
    // folder.
    TemporaryFolder()
        : path(std::filesystem::temp_directory_path() / ("brevane-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Runs a command line; its exit status.
int RunCommand(const std::string& command) {
    // Tests compare the result with 0 only, since std::system returns a coded status and not the
    // plain exit code. The redirection added at the end sends both streams away and would also
    // override one placed in the command itself.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The 32-bit float samples of a WAV file's "data" chunk (mono).
std::vector<float> ReadFloatWav(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes = streamrest::ReadRest(file);
    std::vector<float> samples;
    // The first 12 bytes are "RIFF", a size and "WAVE"; the chunks follow, each with a 4-byte name
    // and a 4-byte size. The format chunk is passed over unread, so the caller must know that the
    // file holds mono 32-bit floats.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        // The size is stored lowest byte first. The cast to uint8_t keeps a byte above 127 from
        // being extended with its sign and filling the upper bits.
        for (int b = 0; b < 4; ++b) size |= uint32_t(uint8_t(bytes[at + 4 + b])) << (8 * b);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Stops at the end of the file even if the chunk claims more, and leaves out a last
            // sample that is not complete.
            for (size_t s = at + 8; s + 4 <= std::min(bytes.size(), at + 8 + size); s += 4) {
                float f;
                std::memcpy(&f, bytes.data() + s, 4);
                samples.push_back(f);
            }
            break;
        }
        // Chunks start at even offsets, so an odd size has one byte of padding: a chunk of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return samples;
}

// The settled level of the last half second, in dB of the mean magnitude.
double SettledDb(const std::vector<float>& samples, int rate) {
    double sum = 0;
    // The samples must cover at least half a second, 24000 at 48000 Hz, or the unsigned
    // subtraction would wrap. Earlier samples are left out because the gain is still moving there.
    const size_t from = samples.size() - static_cast<size_t>(rate / 2);
    for (size_t i = from; i < samples.size(); ++i) sum += std::fabs(samples[i]);
    return 20 * std::log10(sum / static_cast<double>(samples.size() - from));
}

// LSP's LADSPA plug-ins as Debian installs them.
constexpr char kLspModule[] = "/usr/lib/ladspa/lsp-plugins-ladspa-1.2.5.so";

// An exact square wave of constant magnitude through the compressor, sox's compand, ffmpeg's
// acompressor and LSP's compressor: the same static curve, threshold -20 dB.
TEST(DynamicsEffect, TheCompressorCurveMatchesSoxAndFfmpeg) {
    constexpr int kRate48 = 48000;
    TemporaryFolder folder;
    struct Row {
        double magnitude, ratio, expectedDb;
    };
    // Above the threshold the output is -20 plus the excess divided by the ratio. 0.31623 is -10
    // dB, an excess of 10, so ratio 4 gives -17.5 and ratio 2 gives -15. 0.5 is -6.02 dB, an
    // excess of 13.98, which ratio 2 takes to -13.01.
    const Row rows[] = {{0.31623, 4, -17.50}, {0.31623, 2, -15.0}, {0.5, 2, -13.0103}, {0.2, 3, -17.9897}};
    for (const Row& r : rows) {
        const std::string square = (folder.path / "square.wav").string();
        char expression[128];
        // lt gives 1 in the first half of each hundredth of a second and 0 in the second, so 2 *
        // lt - 1 swings between +1 and -1. The commas are escaped because ffmpeg would otherwise
        // read them as separators between filters.
        std::snprintf(expression, sizeof expression, "%.5f*(2*lt(mod(t*100\\,1)\\,0.5)-1)", r.magnitude);
        ASSERT_EQ(RunCommand("ffmpeg -nostdin -y -threads 1 -f lavfi -i 'aevalsrc=" +
                             std::string(expression) + ":s=48000:d=2' -c:a pcm_f32le " + square),
                  0)
            << "ffmpeg must be installed";
        const std::vector<float> input = ReadFloatWav(square);
        // Two seconds at 48000 Hz. This also catches a file that exists but could not be read as
        // expected.
        ASSERT_EQ(input.size(), 2u * kRate48);

        // Ours: the compressor alone, threshold -20 dB.
        CDynamicsDsp dsp(1, kRate48, 1, 512);
        dsp.setParameter(0, 0.0f);
        dsp.setParameter(6, -20.0f);
        dsp.setParameter(7, static_cast<float>(r.ratio));
        std::vector<float> ours(input.size());
        for (size_t at = 0; at < input.size(); at += 512) {
            // process takes writable channel pointers, hence the cast. With one channel, the
            // address of a single pointer serves as the whole channel array.
            float* i = const_cast<float*>(input.data()) + at;
            float* o = ours.data() + at;
            // The last block is shorter: 96000 samples are 187 blocks of 512 and one of 256.
            dsp.process(&i, &o, static_cast<int>(std::min<size_t>(512, input.size() - at)), false);
        }

        char points[96];
        // Pairs of input and output level in dB. Up to -20 the line is straight through; from
        // there it runs to the output for 0 dB, which at ratio 4 is -20 + 5 = -15.
        std::snprintf(points, sizeof points, "-90,-90,-20,-20,0,%.4f", -20.0 + 20.0 / r.ratio);
        const std::string soxOut = (folder.path / "sox.wav").string();
        ASSERT_EQ(
            RunCommand("sox " + square + " -e floating-point " + soxOut + " compand 0.01,0.1 " + points), 0)
            << "sox must be installed";
        char filter[160];
        // ffmpeg takes the threshold as a linear amplitude, so 0.1 stands for -20 dB. A knee of 1
        // is a hard one, which the formula behind the expected levels assumes.
        std::snprintf(
            filter, sizeof filter,
            "acompressor=threshold=0.1:ratio=%g:attack=10:release=100:knee=1:detection=peak:makeup=1",
            r.ratio);
        const std::string ffOut = (folder.path / "ffmpeg.wav").string();
        ASSERT_EQ(RunCommand("ffmpeg -nostdin -y -threads 1 -i " + square + " -af " + filter +
                             " -c:a pcm_f32le " + ffOut),
                  0);

        // LSP's compressor_mono in sox's LADSPA host: one value per control port in port order, the
        // output ports included (40): peak sidechain, threshold 0.1, attack 10 ms, release 100 ms,
        // the ratio, a hard knee (1), make-up 1, wet only.
        ASSERT_TRUE(std::filesystem::exists(kLspModule)) << "lsp-plugins-ladspa must be installed";
        char ports[256];
        std::snprintf(
            ports, sizeof ports,
            "0 1 1 0 0 0 0 0 0 10 1 0 10 0 20000 0 0.1 10 0 100 %g 1 0.000001 1 1 0 1 0 1 1 1 0 0 0 0 1 1 0 "
            "0 0",
            r.ratio);
        const std::string lspOut = (folder.path / "lsp.wav").string();
        ASSERT_EQ(RunCommand("sox " + square + " -e floating-point " + lspOut + " ladspa " + kLspModule +
                             " http://lsp-plug.in/plugins/ladspa/compressor_mono " + ports),
                  0);

        const double oursDb = SettledDb(ours, kRate48);
        const double lspDb = SettledDb(ReadFloatWav(lspOut), kRate48);
        EXPECT_NEAR(oursDb, lspDb, 0.05) << r.magnitude << " ratio " << r.ratio;
        const double soxDb = SettledDb(ReadFloatWav(soxOut), kRate48);
        const double ffDb = SettledDb(ReadFloatWav(ffOut), kRate48);
        // The level worked out by formula is checked beside the other programs, so a mistake in
        // one tool's settings can be told from a mistake in the curve.
        EXPECT_NEAR(oursDb, r.expectedDb, 0.05) << r.magnitude << " ratio " << r.ratio;
        EXPECT_NEAR(oursDb, soxDb, 0.05) << r.magnitude << " ratio " << r.ratio;
        EXPECT_NEAR(oursDb, ffDb, 0.05) << r.magnitude << " ratio " << r.ratio;
    }
}

// The limiter's ceiling as sox reads it from what the effect wrote.
TEST(DynamicsEffect, SoxReadsTheLimitersCeilingAsTheMaximumAmplitude) {
    TemporaryFolder folder;
    constexpr int kRate48 = 48000;
    CDynamicsDsp dsp(1, kRate48, 1, 512);
    // The gate and the compressor are switched off, so they cannot lower the peaks before the
    // limiter meets them.
    for (const int32_t index : {0, 5}) dsp.setParameter(index, 0.0f);
    dsp.setParameter(15, 1.0f);
    dsp.setParameter(16, -6.0f);
    std::vector<float> samples(kRate48);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>((i % 997 == 0 ? 1.8 : 0.7) * std::sin(0.05 * static_cast<double>(i)));
    std::vector<float> out(samples.size());
    // 480 divides the 48000 samples evenly into 100 blocks, so the fixed length passed to process
    // does not run past the end.
    for (size_t at = 0; at < samples.size(); at += 480) {
        float* i = samples.data() + at;
        float* o = out.data() + at;
        dsp.process(&i, &o, 480, false);
    }
    // A 32-bit float mono WAV of the output.
    const std::filesystem::path path = folder.path / "limited.wav";
    std::ofstream file(path, std::ios::binary);
    // WAV numbers are stored lowest byte first, so they are written byte by byte and do not depend
    // on the machine's order.
    auto put32 = [&file](uint32_t v) {
        for (int b = 0; b < 4; ++b) file.put(static_cast<char>(v >> (8 * b)));
    };
    auto put16 = [&file](uint16_t v) {
        file.put(static_cast<char>(v));
        file.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<uint32_t>(out.size() * 4);
    // The RIFF size leaves out its own 8-byte start, which makes it 36 header bytes plus the data.
    // The format chunk is 16 bytes long; format 3 means floating point, and the 1 after it is the
    // channel count.
    file.write("RIFF", 4), put32(36 + bytes), file.write("WAVEfmt ", 8), put32(16), put16(3), put16(1);
    // The byte rate is the sample rate times 4, since one mono frame is 4 bytes; the block size of
    // 4 and the 32 bits per sample must agree with it.
    put32(kRate48), put32(kRate48 * 4), put16(4), put16(32), file.write("data", 4), put32(bytes);
    file.write(reinterpret_cast<const char*>(out.data()), bytes);
    // Closed before sox starts, so that buffered samples are on disk when it reads the file.
    file.close();
    const std::string report = (folder.path / "stat.txt").string();
    // sox prints its statistics on the error stream, which is caught in a file here. RunCommand
    // would throw that stream away.
    ASSERT_EQ(std::system(("sox " + path.string() + " -n stat 2>" + report).c_str()), 0)
        << "sox must be installed";
    std::ifstream text(report);
    std::string line;
    // Stays at -1 if the report has no such line, and the lower bound below then fails.
    double maximum = -1;
    // Searching backwards from position 0 only matches at the start of the line. The label is 18
    // characters long, so the number is read from there.
    while (std::getline(text, line))
        if (line.rfind("Maximum amplitude:", 0) == 0) maximum = std::stod(line.substr(18));
    // The setting of -6 dB less the limiter's own 0.025 dB, about 0.4997 as an amplitude.
    const double ceiling = std::pow(10.0, -6.025 / 20.0);
    EXPECT_LE(maximum, ceiling + 1e-6);
    // The upper bound alone would also accept silence, so the peaks must come within a thousandth
    // of the ceiling.
    EXPECT_GT(maximum, ceiling - 1e-3) << "the peaks reach the ceiling";
}

} // namespace
