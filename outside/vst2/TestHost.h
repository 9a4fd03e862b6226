// A VST 2 host for tests: loads an effect module as a host does, answers the effect's questions from
// a script the test fills, records the effect's automation messages, and drives the effect's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/vst2/AEffect.h"

namespace vst2 {

// What the host answers; a test changes it before or between calls.
struct HostScript {
    int32_t version = kVstVersion;             // audioMasterVersion (0: an old host that does not answer)
    std::string product = "Corvane Test Host"; // audioMasterGetProductString ("" answers 0)
    std::string vendor = "Corvane";            // audioMasterGetVendorString
    bool timeInfoAvailable = true;             // audioMasterGetTime answers timeInfo, else 0
    VstTimeInfo timeInfo = {0, 44100, 0, 0, 120, 0, 0, 0, 4, 4, 0, 0, 0, kVstTransportPlaying};
    // audioMasterPinConnected: the answer for input pin i (value 0) and output pin i (value 1); pins
    // beyond the lists answer 0 (connected).
    std::vector<intptr_t> inputPinAnswers;
    std::vector<intptr_t> outputPinAnswers;
};

// One audioMasterAutomate message.
struct Automation {
    int32_t index = 0;
    float value = 0;
};

class TestVstHost {
public:
    TestVstHost() { calls_.reserve(kCallLog); }
    // Closes a loaded effect and unloads its module.
    ~TestVstHost();
    TestVstHost(const TestVstHost&) = delete;
    TestVstHost& operator=(const TestVstHost&) = delete;

    // Loads the module at the host path and calls its entry ("VSTPluginMain", else "main"); false with
    // error() set when the module does not load, has neither entry, or the entry gives no effect or
    // a record without the magic.
    bool load(const std::string& path);
    // Drives an effect made in this process (its HostCallback must be Callback) as a loaded one;
    // unload closes it.
    void attach(AEffect* effect);
    // effClose (the effect deletes itself), then the module is unloaded.
    void unload();

    AEffect* effect() const { return effect_; }
    const std::string& error() const { return error_; }
    // "VSTPluginMain" or "main": the entry the module was started through.
    const std::string& entryName() const { return entry_; }

    HostScript& script() { return script_; }
    const std::vector<Automation>& automations() const { return automations_; }
    void clearAutomations() { automations_.clear(); }
    // The first kCallLog opcodes the effect sent, in order: the log is made before the effect runs, so
    // that answering an effect's question on its audio thread never allocates, as a real host's does not.
    static constexpr size_t kCallLog = 4096;
    const std::vector<int32_t>& hostCalls() const { return calls_; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void process(float** inputs, float** outputs, int32_t frames);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // Text answers of the effect (effGetParamName and friends) into a large buffer.
    std::string text(int32_t opcode, int32_t index = 0);

    // The host callback every effect of this host calls.
    static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    void* module_ = nullptr;
    AEffect* effect_ = nullptr;
    std::string error_;
    std::string entry_;
    HostScript script_;
    std::vector<Automation> automations_;
    std::vector<int32_t> calls_;
};

} // namespace vst2
