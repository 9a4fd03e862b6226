// The plug-in base through the test host: construction, audio calls and preparation, parameter
// calls with the host's automation, host questions and configuration checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestEffect.h"
#include "audio/framework/VersionInfo.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using audio::testing::EffectOptions;
using audio::testing::TestEffect;

struct PluginEffectTest : ::testing::Test {
    TestEffect* make(const EffectOptions& options = {}) {
        auto* effect = new TestEffect(options);
        host.attach(effect->getAeffect());
        effect->initialise();
        return effect;
    }
    vst2::TestVstHost host;
};

TEST_F(PluginEffectTest, ConstructionWritesTheRecord) {
    win32::ResetMessageBoxes();
    TestEffect* effect = make({2, 2});
    const vst2::AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->uniqueID, vst2::FourCC("CvTe"));
    EXPECT_EQ(record->numParams, 2);
    EXPECT_EQ(record->numPrograms, 5);
    EXPECT_EQ(record->flags, 8 | 16 | 32);
    EXPECT_EQ(effect->inputsInUse(), 2);
    EXPECT_EQ(effect->outputsInUse(), 2);
    EXPECT_EQ(effect->getProgram(), 0);
    EXPECT_FALSE(effect->isPrepared());
    EXPECT_EQ(effect->programSize(), 80);
    EXPECT_TRUE(win32::MessageBoxCalls().empty()) << "the stamps agree";
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle");
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategEffect);
}

TEST_F(PluginEffectTest, AnotherStandardLibraryStampShowsTheExpectedOneOnce) {
    win32::ResetMessageBoxes();
    const audio::VersionStamp other = {2003, 1, 15, 0};
    audio::menthira::setStampForTesting(&other);
    TestEffect* effect = make();
    audio::menthira::setStampForTesting(nullptr);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please check version: 2003. 1. 14. 0");
    EXPECT_EQ(boxes[0].caption, "Menthira");
    EXPECT_NE(boxes[0].style & win32::kMbSystemModal, 0u);
    EXPECT_EQ(effect->programSize(), 80) << "construction went on";
}

TEST_F(PluginEffectTest, ProcessAddsAndProcessReplacingOverwrites) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000);
    ASSERT_TRUE(effect->isPrepared());
    std::vector<float> in = {1, 2, 3};
    std::vector<float> out = {10, 10, 10};
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.process(ins, outs, 3);
    EXPECT_EQ(out, std::vector<float>({12, 14, 16}));
    host.processReplacing(ins, outs, 3);
    EXPECT_EQ(out, std::vector<float>({2, 4, 6}));
    ASSERT_EQ(effect->blocks.size(), 2u);
    EXPECT_TRUE(effect->blocks[0].accumulate);
    EXPECT_FALSE(effect->blocks[1].accumulate);
    EXPECT_FALSE(effect->isInBlock());
}

// A host call longer than the block size the effect was prepared for (an offline render with a larger
// buffer than announced, or a size announced again without a resume) reaches the block routine in
// consecutive pieces of the prepared size, with nothing prepared again and every frame where it belongs.
TEST_F(PluginEffectTest, ALongerHostCallIsProcessedInPiecesOfThePreparedBlockSize) {
    struct Row {
        int32_t prepared;  // block size when the effect is prepared
        int32_t announced; // block size the host announces after that, without a resume
        int32_t frames;    // the call's length
        std::vector<int32_t> pieces;
    };
    const Row rows[] = {
        {64, 64, 64, {64}},
        {64, 64, 100, {64, 36}},
        {64, 64, 192, {64, 64, 64}},
        {64, 128, 150, {64, 64, 22}},
        {64, 32, 40, {40}},
        {1, 1, 3, {1, 1, 1}},
        {512, 512, 8192, std::vector<int32_t>(16, 512)},
    };
    for (const Row& row : rows) {
        for (const bool accumulate : {false, true}) {
            TestEffect* effect = make();
            host.dispatch(vst2::effSetBlockSize, 0, row.prepared);
            host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100);
            host.dispatch(vst2::effSetBlockSize, 0, row.announced);
            const int32_t prepared = effect->prepares;
            std::vector<float> in(static_cast<size_t>(row.frames));
            for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
            std::vector<float> out(in.size(), 10.0f);
            float* ins[] = {in.data()};
            float* outs[] = {out.data()};
            if (accumulate)
                host.process(ins, outs, row.frames);
            else
                host.processReplacing(ins, outs, row.frames);
            const std::string what = std::to_string(row.frames) + " frames after " +
                                     std::to_string(row.prepared) + (accumulate ? ", adding" : "");
            std::vector<int32_t> pieces;
            for (const auto& block : effect->blocks) {
                pieces.push_back(block.frames);
                EXPECT_EQ(block.accumulate, accumulate) << what;
            }
            EXPECT_EQ(pieces, row.pieces) << what;
            EXPECT_EQ(effect->prepares, prepared) << what << ": nothing prepared again";
            EXPECT_EQ(effect->getBlockSize(), row.announced) << what;
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(out[i], (accumulate ? 10.0f : 0.0f) + 2.0f * in[i]) << what << ", frame " << i;
            host.unload();
        }
    }
}

// A host plays whatever its output buffers hold: an unprepared effect writes its dry input there from a
// replacing call (a one-input effect into each output; one without inputs silence) and adds nothing
// from an accumulating one.
TEST_F(PluginEffectTest, AnUnpreparedEffectGivesTheDryInputAndAddsNothing) {
    TestEffect* effect = make();
    std::vector<float> in = {1, 2};
    std::vector<float> out = {7, 7};
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.processReplacing(ins, outs, 2);
    EXPECT_EQ(out, in) << "not prepared before a sample rate";
    out = {7, 7};
    effect->prepareSucceeds = false;
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100);
    host.process(ins, outs, 2);
    EXPECT_EQ(out, std::vector<float>({7, 7}));
    host.processReplacing(ins, outs, 2);
    EXPECT_EQ(out, in);
    host.processReplacing(ins, outs, 0);
    EXPECT_TRUE(effect->blocks.empty());
}

// prepare on the interface thread waits until the audio thread has left the block routine.
TEST_F(PluginEffectTest, PrepareWaitsForTheAudioThreadToLeaveTheBlock) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100);
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> left{false};
    std::atomic<bool> leftBeforeRebuild{false};
    effect->insideBlock = [&] {
        entered = true;
        while (!release) std::this_thread::yield();
    };
    std::thread audio([&] {
        std::vector<float> in(8, 1.0f);
        std::vector<float> out(8, 0.0f);
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        effect->processReplacing(ins, outs, 8);
        left = true;
    });
    while (!entered) std::this_thread::yield();
    effect->betweenTeardownAndBuild = [&] { leftBeforeRebuild = !effect->isInBlock(); };
    std::thread interface([&] { effect->prepare(); });
    release = true;
    interface.join();
    audio.join();
    EXPECT_TRUE(left);
    EXPECT_TRUE(leftBeforeRebuild) << "the rebuild began while the block routine ran";
    EXPECT_TRUE(effect->isPrepared());
}

TEST_F(PluginEffectTest, SetParameterQuantisesAndShowsTheStep) {
    TestEffect* effect = make({.editor = true});
    audio::testing::TestEditor* editor = effect->testEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(effect->getAeffect()->flags & vst2::kFlagHasEditor, 0);
    editor->parameters.clear();
    host.setParameter(0, 0.33f);
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(0), 3);
    EXPECT_FLOAT_EQ(host.getParameter(0), 0.3f);
    effect->setParameter(2, 42); // not a VST parameter: plain
    EXPECT_FLOAT_EQ(effect->getParameter(2), 42);
    ASSERT_EQ(editor->parameters.size(), 2u);
    EXPECT_EQ(editor->parameters[0].index, 0);
    EXPECT_FLOAT_EQ(editor->parameters[0].value, 0.3f);
    EXPECT_EQ(editor->parameters[1].index, 2);
    EXPECT_FLOAT_EQ(editor->parameters[1].value, 42);

    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 96000);
    EXPECT_EQ(editor->rates, std::vector<float>({96000}));
    EXPECT_FLOAT_EQ(effect->previousSampleRate(), 44100);
}

TEST_F(PluginEffectTest, AutomationOfFewStepsSendsThePresentValueFirst) {
    TestEffect* effect = make();
    effect->setParameter(1, 0.25f); // continuous: steps 0
    effect->setParameter(0, 0.5f);  // 10 steps
    host.clearAutomations();
    effect->setParameterAutomated(1, 0.75f);
    ASSERT_EQ(host.automations().size(), 2u);
    EXPECT_FLOAT_EQ(host.automations()[0].value, 0.25f);
    EXPECT_FLOAT_EQ(host.automations()[1].value, 0.75f);
    host.clearAutomations();
    effect->setParameterAutomated(0, 0.8f);
    ASSERT_EQ(host.automations().size(), 1u);
    EXPECT_FLOAT_EQ(host.automations()[0].value, 0.8f);
    // 4 steps is still below 5.
    effect->parameterSet()->defineParameter(0, 1, 0, 4, 1, "", "Four", 0, 1, 4);
    host.clearAutomations();
    effect->setParameterAutomated(0, 0.5f);
    EXPECT_EQ(host.automations().size(), 2u);
}

TEST_F(PluginEffectTest, TextsBecomeClampedPlainValues) {
    TestEffect* effect = make();
    struct Row {
        const char* text;
        float stored;
    };
    const Row rows[] = {{"0,5", 0.5f}, {"1000", 100}, {"-5", 0}, {" +12.25 %", 12.25f}, {"33", 33}};
    for (const Row& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(host.dispatch(vst2::effString2Parameter, 2, 0, text.data()), 1) << row.text;
        EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), row.stored) << row.text;
    }
    char comma[] = "0,5";
    effect->string2parameter(2, comma);
    EXPECT_STREQ(comma, "0.5") << "the comma is replaced in place";
    EXPECT_TRUE(effect->string2parameter(2, nullptr));
    char none[] = "loud";
    EXPECT_TRUE(effect->string2parameter(2, none));
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 0.5f) << "no number changes nothing";
    char nan[] = "nan";
    EXPECT_TRUE(effect->string2parameter(2, nan));
    EXPECT_FLOAT_EQ(effect->parameterSet()->getValue(2), 0.5f);
}

TEST_F(PluginEffectTest, ParameterTextsComeFromTheRecords) {
    make();
    EXPECT_EQ(host.text(vst2::effGetParamName, 1), "Level");
    EXPECT_EQ(host.text(vst2::effGetParamLabel, 1), "dB");
    host.setParameter(1, 0.25f);
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 1), "-10.00") << "the plain value";
    EXPECT_EQ(host.text(vst2::effGetParamName, 9), "");
}

TEST_F(PluginEffectTest, TheWheelQueryNeedsAnEditor) {
    TestEffect* plain = make();
    const int32_t vendor = audio::kWheelQueryVendor;
    const intptr_t kind = audio::kWheelQueryKind;
    EXPECT_EQ(host.dispatch(vst2::effVendorSpecific, vendor, kind, nullptr, 1.5f), 0);
    (void)plain;
    TestEffect* effect = make({.editor = true});
    EXPECT_EQ(host.dispatch(vst2::effVendorSpecific, vendor, kind, nullptr, 1.5f), 1);
    EXPECT_EQ(effect->testEditor()->wheel, std::vector<float>({1.5f}));
    EXPECT_EQ(host.dispatch(vst2::effVendorSpecific, vendor, vst2::FourCC("Whel"), nullptr, 1), 0);
    effect->enableWheelForwarding(false);
    EXPECT_EQ(host.dispatch(vst2::effVendorSpecific, vendor, kind, nullptr, 1.5f), 0);
}

TEST_F(PluginEffectTest, WaveLabIsTheFirstSevenLettersOfTheProductAnyCase) {
    TestEffect* effect = make();
    struct Row {
        const char* product;
        bool waveLab;
    };
    for (const Row& row :
         {Row{"WAVELAB 4.0", true}, Row{"WaveLab5", true}, Row{"wavelab", true}, Row{"WaveLa", false},
          Row{"Wave Lab", false}, Row{"", false}, Row{"Cubase", false}}) {
        host.script().product = row.product;
        EXPECT_EQ(effect->isHostWaveLab(), row.waveLab) << row.product;
    }
}

TEST_F(PluginEffectTest, SwapsReverseWholeWordsOnly) {
    TestEffect* effect = make();
    uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    effect->swapBlock(six, 6);
    EXPECT_EQ(std::vector<uint8_t>(six, six + 6), std::vector<uint8_t>({1, 2, 3, 4, 5, 6}));
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    effect->swapBlock(eight, 8);
    EXPECT_EQ(std::vector<uint8_t>(eight, eight + 8), std::vector<uint8_t>({4, 3, 2, 1, 8, 7, 6, 5}));
    uint8_t half[4] = {0x3F, 0, 0, 0}; // 0.5 in big-endian order
    EXPECT_FLOAT_EQ(effect->swapFloat(half), 0.5f);
    EXPECT_EQ(half[3], 0x3F) << "swapped in place";
}

TEST_F(PluginEffectTest, ConnectedChannelsAskThePinQuery) {
    struct Row {
        int32_t inputs;
        std::vector<intptr_t> answers; // 0: connected
        int32_t connected;
    };
    const Row rows[] = {
        {1, {1}, 1}, {0, {}, 0}, {4, {0, 1, 0, 1}, 3}, {4, {1, 1, 1, 1}, 0}, {2, {}, 2},
    };
    for (const Row& row : rows) {
        TestEffect* effect = make({row.inputs, row.inputs});
        host.script().inputPinAnswers = row.answers;
        host.script().outputPinAnswers = row.answers;
        EXPECT_EQ(effect->getNumConnectedInputs(), row.connected) << row.inputs;
        EXPECT_EQ(effect->getNumConnectedOutputs(), row.connected) << row.inputs;
    }
}

TEST_F(PluginEffectTest, ConfigurationChecks) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100);
    EXPECT_FALSE(effect->configurationChanged()) << "prepared at the rate it had";
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000);
    EXPECT_TRUE(effect->configurationChanged());
    EXPECT_FALSE(effect->configurationChanged());
    host.dispatch(vst2::effSetBlockSize, 0, effect->getBlockSize()); // the present size
    EXPECT_FALSE(effect->configurationChanged());
    host.dispatch(vst2::effSetBlockSize, 0, 333);
    EXPECT_TRUE(effect->configurationChanged());
    EXPECT_FALSE(effect->configurationChanged());

    vst2::VstSpeakerArrangement in;
    vst2::VstSpeakerArrangement out;
    in.numChannels = 1;
    out.numChannels = 2;
    EXPECT_EQ(host.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    EXPECT_EQ(effect->inputsInUse(), 2);
    EXPECT_EQ(effect->outputsInUse(), 2);
    EXPECT_TRUE(effect->configurationChanged());
    effect->prepareSucceeds = false;
    effect->prepare();
    EXPECT_TRUE(effect->configurationChanged()) << "not prepared";
}

TEST_F(PluginEffectTest, NegativeProgramsChangeNothing) {
    TestEffect* effect = make();
    host.dispatch(vst2::effSetProgram, 0, -1);
    effect->setProgram(-3);
    effect->setProgram(5);
    EXPECT_EQ(effect->getProgram(), 0);
    host.dispatch(vst2::effSetProgram, 0, 2);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 2);
}

} // namespace
