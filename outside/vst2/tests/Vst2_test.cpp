// The VST 2 stand-in: the record's layout, the base classes' opcode dispatch and host questions, and
// the test host loading modules by either entry; Debian's LSP effects as an outside effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VST2_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, which sits in an #if of its own because a
// preprocessor without it could not parse the call.
#define VST2_TEST_LSAN 1
#endif
#endif
#ifdef VST2_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "outside/vst2/AudioEffect.h"
#include "outside/vst2/TestHost.h"

namespace {

using namespace vst2;

// The expected values are literals because the record is shared with separately built hosts and
// effects: a changed constant would still compile here but no longer match them.
TEST(Vst2Record, MagicAndFlagsAreTheInterfacesNumbers) {
    EXPECT_EQ(kEffectMagic, 0x56737450); // 'V' 's' 't' 'P'
    // The first character lands in the highest byte: 's' is 0x73, 't' 0x74, 'C' 0x43 and 'A' 0x41.
    EXPECT_EQ(FourCC("stCA"), 0x73744341);
    EXPECT_EQ(kFlagHasEditor, 1);
    EXPECT_EQ(kFlagCanMono, 8);
    EXPECT_EQ(kFlagCanReplacing, 16);
    EXPECT_EQ(kFlagProgramChunks, 32);
    EXPECT_EQ(kVstTransportPlaying, 2);
}

// An in-process effect that records what the dispatcher turned the opcodes into.
struct Probe : AudioEffectX {
    // Three programs and two parameters. The flag belongs to the caller and must outlive the
    // probe, since the destructor writes to it.
    explicit Probe(HostCallback host, bool* deleted = nullptr) : AudioEffectX(host, 3, 2), deleted(deleted) {}
    ~Probe() override {
        if (deleted != nullptr) *deleted = true;
    }
    void processReplacing(float**, float**, int32_t) override {}
    void close() override { closed = true; }
    void setProgram(int32_t program) override { programs.push_back(program); }
    // Hands out the probe's own block without copying. The two sizes, 4 for a preset and 12
    // otherwise, let a test see from the answer alone which kind was asked for.
    int32_t getChunk(void** data, bool preset) override {
        *data = block;
        lastPreset = preset;
        return preset ? 4 : 12;
    }
    int32_t setChunk(void*, int32_t size, bool preset) override {
        setSize = size;
        lastPreset = preset;
        return 0;
    }
    bool string2parameter(int32_t index, char* text) override {
        // A std::string cannot be built from a null pointer, so null is recorded as a visible
        // word.
        lastText = text != nullptr ? text : "(null)";
        lastIndex = index;
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override {
        // A null arrangement is recorded as -1, which keeps it apart from one with zero channels.
        arrangement = {in != nullptr ? in->numChannels : -1, out != nullptr ? out->numChannels : -1};
        return true;
    }
    // suspend logs 0 and resume 1, the same numbers effMainsChanged carries, so the list reads as
    // the sequence of switches.
    void suspend() override { mains.push_back(0); }
    void resume() override { mains.push_back(1); }
    bool* deleted;
    bool closed = false;
    std::vector<int32_t> programs;
    std::vector<int32_t> mains;
    uint8_t block[12] = {};
    bool lastPreset = false;
    // Starts at a size no test sends, so a call that never arrived shows up.
    int32_t setSize = -1;
    std::string lastText;
    int32_t lastIndex = -1;
    std::pair<int32_t, int32_t> arrangement{0, 0};
};

// Accepts F1 and no other key, so the dispatcher's answer can be checked both ways while each key
// is still recorded.
struct KeyEditor : AEffEditor {
    using AEffEditor::AEffEditor;
    bool onKeyDown(VstKeyCode& key) override {
        keys.push_back(key);
        return key.virt == VKEY_F1;
    }
    std::vector<VstKeyCode> keys;
};

TEST(Vst2Dispatch, OpcodesReachTheirOperations) {
    // These operations need no host, so the callback is null. The probe lives on the stack and
    // must therefore not be sent effClose, which deletes the effect.
    Probe probe(nullptr);
    AEffect* record = probe.getAeffect();
    ASSERT_EQ(record->object, &probe);
    EXPECT_EQ(record->numPrograms, 3);
    EXPECT_EQ(record->numParams, 2);

    record->dispatcher(record, effSetProgram, 0, 2, nullptr, 0);
    // With three programs the valid numbers are 0 to 2, so 3 is dropped before setProgram and the
    // list stays {2}.
    record->dispatcher(record, effSetProgram, 0, 3, nullptr, 0); // not below the program count
    EXPECT_EQ(probe.programs, std::vector<int32_t>({2}));

    void* data = nullptr;
    // The index selects a preset (1) or the whole bank (0), and the chunk's size comes back as the
    // answer.
    EXPECT_EQ(record->dispatcher(record, effGetChunk, 1, 0, &data, 0), 4);
    EXPECT_TRUE(probe.lastPreset);
    EXPECT_EQ(data, probe.block);
    EXPECT_EQ(record->dispatcher(record, effGetChunk, 0, 0, &data, 0), 12);
    EXPECT_FALSE(probe.lastPreset);
    // For setting, the size travels in value and the bytes in ptr.
    record->dispatcher(record, effSetChunk, 1, 7, probe.block, 0);
    EXPECT_EQ(probe.setSize, 7);
    EXPECT_TRUE(probe.lastPreset);

    // The comma shows that the text reaches the effect unparsed.
    char text[] = "0,5";
    EXPECT_EQ(record->dispatcher(record, effString2Parameter, 1, 0, text, 0), 1);
    EXPECT_EQ(probe.lastText, "0,5");
    EXPECT_EQ(probe.lastIndex, 1);

    VstSpeakerArrangement in;
    VstSpeakerArrangement out;
    in.numChannels = 1;
    out.numChannels = 2;
    // The input arrangement travels as a pointer inside value, the output one in ptr. Their
    // channel counts differ, so swapped arguments would be noticed.
    EXPECT_EQ(
        record->dispatcher(record, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out, 0), 1);
    EXPECT_EQ(probe.arrangement, std::make_pair(1, 2));

    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0);
    record->dispatcher(record, effMainsChanged, 0, 0, nullptr, 0);
    EXPECT_EQ(probe.mains, std::vector<int32_t>({1, 0}));
    EXPECT_EQ(record->dispatcher(record, effGetVstVersion, 0, 0, nullptr, 0), 2400);
    // An opcode the dispatcher does not know answers 0.
    EXPECT_EQ(record->dispatcher(record, 9999, 0, 0, nullptr, 0), 0);
}

TEST(Vst2Dispatch, KeyDownReachesTheEditorAsAKeyCode) {
    Probe probe(nullptr);
    // Made with new because the effect owns its editor once it is set. The pointer is dead after
    // setEditor(nullptr) below, so the recorded keys are checked before that.
    auto* editor = new KeyEditor(&probe);
    probe.setEditor(editor);
    EXPECT_EQ(probe.getAeffect()->flags & kFlagHasEditor, kFlagHasEditor);
    AEffect* record = probe.getAeffect();
    // The character comes in index, the virtual key in value and the modifiers in the float
    // argument. The editor takes F1, giving 1, and declines 'a', giving 0.
    EXPECT_EQ(record->dispatcher(record, effEditKeyDown, 0, VKEY_F1, nullptr, MODIFIER_CONTROL), 1);
    EXPECT_EQ(record->dispatcher(record, effEditKeyDown, 'a', 0, nullptr, MODIFIER_SHIFT), 0);
    ASSERT_EQ(editor->keys.size(), 2u);
    EXPECT_EQ(editor->keys[0].virt, VKEY_F1);
    EXPECT_EQ(editor->keys[0].modifier, MODIFIER_CONTROL);
    EXPECT_EQ(editor->keys[1].character, 'a');
    EXPECT_EQ(editor->keys[1].modifier, MODIFIER_SHIFT);
    probe.setEditor(nullptr); // deletes the editor
    EXPECT_EQ(probe.getAeffect()->flags & kFlagHasEditor, 0);
}

TEST(Vst2Dispatch, CloseDeletesTheEffectAfterClose) {
    bool deleted = false;
    // Made with new because effClose deletes it. The record goes with the effect, so afterwards
    // the test reads only its own local flag.
    auto* probe = new Probe(nullptr, &deleted);
    AEffect* record = probe->getAeffect();
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_TRUE(deleted);
}

// The host calls through plain function pointers and cannot be expected to catch C++ exceptions.
// The dispatcher turns one into the answer 0; processReplacing has no answer, so there the check
// is that the call returns at all.
TEST(Vst2Dispatch, AnExceptionInsideTheEffectStopsAtTheRecord) {
    struct Throwing : AudioEffectX {
        Throwing() : AudioEffectX(nullptr, 1, 1) {}
        void processReplacing(float**, float**, int32_t) override { throw 1; }
        int32_t getPlugCategory() override { throw 2; }
    } effect;
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->dispatcher(record, effGetPlugCategory, 0, 0, nullptr, 0), 0);
    record->processReplacing(record, nullptr, nullptr, 0);
}

// The questions an effect asks, answered by the test host's script.
TEST(Vst2Host, EffectQuestionsAreAnsweredFromTheScript) {
    TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_HALVINGEFFECT)) << host.error();
    // Reaches the C++ object behind the record. This works only for a module built from the same
    // base classes, not for an effect made by others.
    auto* effect = static_cast<AudioEffectX*>(host.effect()->object);
    // An answer of 0 means connected: pin 0 is connected, pin 1 is not, and pin 5, beyond the
    // list, falls back to 0 and counts as connected.
    host.script().inputPinAnswers = {0, 1};
    EXPECT_TRUE(effect->isInputConnected(0));
    EXPECT_FALSE(effect->isInputConnected(1));
    EXPECT_TRUE(effect->isInputConnected(5));
    host.script().outputPinAnswers = {1};
    EXPECT_FALSE(effect->isOutputConnected(0));

    VstTimeInfo* time = effect->getTimeInfo(kVstTransportPlaying);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->flags & kVstTransportPlaying, kVstTransportPlaying);
    host.script().timeInfoAvailable = false;
    EXPECT_EQ(effect->getTimeInfo(0), nullptr);

    // The host's answer fills kMaxProductStrLen bytes, padded with zeros however short the name
    // is, so the buffer must not be smaller than that.
    char product[64];
    host.script().product = "WAVELAB 5.0";
    EXPECT_TRUE(effect->getHostProductString(product));
    EXPECT_STREQ(product, "WAVELAB 5.0");
    // With an empty name the host answers 0 and leaves the buffer alone, which the effect reports
    // as false.
    host.script().product.clear();
    EXPECT_FALSE(effect->getHostProductString(product));
    EXPECT_EQ(effect->getMasterVersion(), 2400);

    // One call must do two things: tell the host, seen in its automation list, and change the
    // effect's own value, read back through the record.
    effect->setParameterAutomated(0, 0.25f);
    ASSERT_EQ(host.automations().size(), 1u);
    EXPECT_EQ(host.automations()[0].index, 0);
    EXPECT_FLOAT_EQ(host.automations()[0].value, 0.25f);
    EXPECT_FLOAT_EQ(host.getParameter(0), 0.25f);
}

TEST(Vst2Host, LoadsTheModuleThroughVSTPluginMainAndRunsIt) {
    TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_HALVINGEFFECT)) << host.error();
    EXPECT_EQ(host.entryName(), "VSTPluginMain");
    AEffect* effect = host.effect();
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    EXPECT_EQ(effect->uniqueID, FourCC("CvHv"));
    EXPECT_EQ(host.text(effGetEffectName), "Halving");
    EXPECT_EQ(host.text(effGetParamName, 0), "Gain");

    // These values and their halves are exact in binary floating point, so the vectors can be
    // compared for equality. The nines in the output would show a sample that was not written.
    std::vector<float> in = {1, -0.5f, 0.25f};
    std::vector<float> out = {9, 9, 9};
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.processReplacing(ins, outs, 3);
    EXPECT_EQ(out, std::vector<float>({0.5f, -0.25f, 0.125f}));
    // process adds to what the output holds, where processReplacing overwrites it: 0.5 from the
    // call before plus 0.5 gives 1, and -0.25 plus -0.25 gives -0.5.
    host.process(ins, outs, 3);
    EXPECT_EQ(out, std::vector<float>({1, -0.5f, 0.25f}));
}

TEST(Vst2Host, OlderModulesStartThroughMain) {
    TestVstHost host;
    // This module lacks VSTPluginMain, so the first lookup fails and load goes on to the second
    // name.
    ASSERT_TRUE(host.load(PLUGIN_HALVINGMAINONLY)) << host.error();
    EXPECT_EQ(host.entryName(), "main");
}

TEST(Vst2Host, RefusesWhatIsNoEffect) {
    TestVstHost host;
    EXPECT_FALSE(host.load("/nonexistent/effect.so"));
    EXPECT_FALSE(host.error().empty());
    // The entry's version query is answered with 0, so it returns null and load reports that as
    // "no effect".
    host.script().version = 0; // a host that does not answer the version query gets no effect
    EXPECT_FALSE(host.load(PLUGIN_HALVINGEFFECT));
    EXPECT_EQ(host.error(), "no effect");
    EXPECT_EQ(host.effect(), nullptr);
}

// Both entries are exported, and nothing of the effect's own code.
TEST(Vst2Module, ExportsBothEntries) {
    const std::string command = std::string("nm -D --defined-only ") + PLUGIN_HALVINGEFFECT;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) listing += line;
    // Checked before the listing, so that a failing nm is not mistaken for missing symbols.
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    // The space before and the line end after make the whole name match, so a longer symbol that
    // merely contains it does not count.
    EXPECT_NE(listing.find(" T VSTPluginMain\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" T main\n"), std::string::npos) << listing;
    // nm prints mangled names here, and these still contain the class name as plain text, so one
    // search covers its methods.
    EXPECT_EQ(listing.find("HalvingEffect"), std::string::npos) << listing;
}

// Debian's LSP effects keep allocations of their own core library, which they unload at close; they
// are not ours to free.
struct OutsideAllocations {
#ifdef VST2_TEST_LSAN
    // Allocations this thread makes until the matching __lsan_enable are left out of the leak
    // report.
    OutsideAllocations() {
        __lsan_disable();
    }
    ~OutsideAllocations() {
        __lsan_enable();
    }
#endif
};

// Debian's LSP compensation delay as an effect made by others: record, audio and chunks.
TEST(Vst2Host, DrivesAnOutsideEffect) {
    // Declared before the host and so destroyed after it: the effect's closing and the module's
    // unloading, done by the host's destructor, still fall inside the exempt span.
    [[maybe_unused]] const OutsideAllocations ignored; // empty without LeakSanitizer
    TestVstHost host;
    ASSERT_TRUE(host.load("/usr/lib/vst/lsp-plugins/comp-delay-mono.so")) << host.error();
    AEffect* effect = host.effect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    EXPECT_NE(effect->flags & kFlagCanReplacing, 0);
    host.dispatch(effOpen);
    // The rate travels in the float argument, the block size in value. Both are set before the
    // effect is switched on.
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000);
    host.dispatch(effSetBlockSize, 0, 256);
    host.dispatch(effMainsChanged, 0, 1);

    std::vector<float> in(256, 0.0f);
    std::vector<float> out(256, 7.0f);
    // A single unit impulse in silence, so sound in the output can only come from it or from the
    // effect itself.
    in[0] = 1.0f;
    float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    host.processReplacing(ins, outs, 256);
    double energy = 0;
    // A NaN or infinite sample carries into the sum, so one isfinite check covers the whole block.
    for (const float sample : out) energy += double(sample) * sample;
    EXPECT_TRUE(std::isfinite(energy));
    EXPECT_GT(energy, 0.0) << "the impulse passes a delay of its default settings";
    // Needed beside the energy check, because an untouched buffer of sevens would also have energy
    // above zero.
    EXPECT_NE(out[255], 7.0f) << "the output was overwritten";

    if (effect->flags & kFlagProgramChunks) {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        ASSERT_NE(data, nullptr);
        // The chunk's memory belongs to the effect, and a later chunk call may reuse it, so the
        // bytes are copied before they are sent back.
        const std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        host.dispatch(effSetChunk, 0, static_cast<intptr_t>(saved.size()),
                      const_cast<uint8_t*>(saved.data()));
        void* again = nullptr;
        const intptr_t size2 = host.dispatch(effGetChunk, 0, 0, &again);
        // Stops the test on a different size, since memcmp below reads saved.size() bytes from the
        // new chunk.
        ASSERT_EQ(size2, size);
        EXPECT_EQ(std::memcmp(again, saved.data(), saved.size()), 0);
    }
    // Switches the effect off before the host's destructor sends effClose.
    host.dispatch(effMainsChanged, 0, 0);
}

} // namespace
