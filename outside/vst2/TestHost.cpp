// The test VST 2 host: module loading through dlopen, the scripted host callback and the record calls.
#include "outside/vst2/TestHost.h"

#include <dlfcn.h>

#include <cstring>

namespace vst2 {

namespace {

using EntryProc = AEffect* (*)(HostCallback);

// The host whose module entry is running: the effect calls back before the host knows its record.
thread_local TestVstHost* t_loadingHost = nullptr;

// The size counts the terminator and must be at least 1. strncpy leaves a longer text
// unterminated, so the last byte is set by hand: with size 64, a text of 70 characters keeps its
// first 63.
void CopyText(void* ptr, const std::string& text, size_t size) {
    char* destination = static_cast<char*>(ptr);
    std::strncpy(destination, text.c_str(), size - 1);
    destination[size - 1] = '\0';
}

} // namespace

TestVstHost::~TestVstHost() {
    unload();
}

bool TestVstHost::load(const std::string& path) {
    unload();
    error_.clear();
    // RTLD_NOW resolves the module's symbols here, so a missing function fails the load instead of
    // a later call.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(module_, "VSTPluginMain"));
    entry_ = "VSTPluginMain";
    if (entry == nullptr) {
        entry = reinterpret_cast<EntryProc>(dlsym(module_, "main"));
        entry_ = "main";
    }
    if (entry == nullptr) {
        error_ = "no entry";
        entry_.clear();
        unload();
        return false;
    }
    // The entry asks for the version with a null effect, before any record can name its host, so
    // Callback finds the host through this pointer. It is per thread so that loads on different
    // threads do not mix.
    t_loadingHost = this;
    AEffect* record = entry(&TestVstHost::Callback);
    t_loadingHost = nullptr;
    // effect_ is still null here, so unload only closes the module: a record without the magic
    // never gets effClose.
    if (record == nullptr || record->magic != kEffectMagic) {
        error_ = record == nullptr ? "no effect" : "no magic";
        unload();
        return false;
    }
    // From here on Callback finds this host through the record, on whatever thread the effect
    // calls.
    record->resvd1 = reinterpret_cast<intptr_t>(this);
    effect_ = record;
    return true;
}

// The effect must not be null, nor the one already attached, because unload closes that one first.
// With no module held, a later unload only sends effClose.
void TestVstHost::attach(AEffect* effect) {
    unload();
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    effect_ = effect;
    entry_.clear();
}

// The effect is closed first because its dispatcher and destructor are code inside the module.
// Both pointers are reset, so a second call does nothing.
void TestVstHost::unload() {
    if (effect_ != nullptr) {
        effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
        effect_ = nullptr;
    }
    if (module_ != nullptr) {
        dlclose(module_);
        module_ = nullptr;
    }
}

intptr_t TestVstHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect_ != nullptr ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

void TestVstHost::processReplacing(float** inputs, float** outputs, int32_t frames) {
    if (effect_ != nullptr) effect_->processReplacing(effect_, inputs, outputs, frames);
}

void TestVstHost::process(float** inputs, float** outputs, int32_t frames) {
    if (effect_ != nullptr) effect_->process(effect_, inputs, outputs, frames);
}

void TestVstHost::setParameter(int32_t index, float value) {
    if (effect_ != nullptr) effect_->setParameter(effect_, index, value);
}

float TestVstHost::getParameter(int32_t index) {
    return effect_ != nullptr ? effect_->getParameter(effect_, index) : 0;
}

// The zeroed buffer turns an unanswered opcode into an empty string, and the forced last byte
// bounds an answer that fills all 256.
std::string TestVstHost::text(int32_t opcode, int32_t index) {
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer, 0);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

intptr_t TestVstHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) {
    TestVstHost* host = nullptr;
    if (effect != nullptr && effect->resvd1 != 0)
        host = reinterpret_cast<TestVstHost*>(effect->resvd1);
    else
        host = t_loadingHost;
    return host != nullptr ? host->answer(opcode, index, value, ptr, opt) : 0;
}

intptr_t TestVstHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // The constructor reserved kCallLog entries, so stopping there keeps push_back from ever
    // reallocating.
    if (calls_.size() < kCallLog) calls_.push_back(opcode);
    switch (opcode) {
    case audioMasterAutomate:
        automations_.push_back({index, opt});
        return 0;
    case audioMasterVersion:
        return script_.version;
    case audioMasterPinConnected: {
        const std::vector<intptr_t>& answers =
            value == 0 ? script_.inputPinAnswers : script_.outputPinAnswers;
        // A negative index is ruled out before the cast, which would make it huge. With answers
        // {0, 1}, pin 1 gives 1 and pin 5 gives 0.
        return index >= 0 && static_cast<size_t>(index) < answers.size() ? answers[static_cast<size_t>(index)]
                                                                         : 0;
    }
    case audioMasterGetTime:
        // The effect gets the script's own structure, not a copy, so it is valid only while this
        // host lives and shows later changes.
        return script_.timeInfoAvailable ? reinterpret_cast<intptr_t>(&script_.timeInfo) : 0;
    case audioMasterGetProductString:
        if (ptr == nullptr || script_.product.empty()) return 0;
        CopyText(ptr, script_.product, kMaxProductStrLen);
        return 1;
    case audioMasterGetVendorString:
        if (ptr == nullptr || script_.vendor.empty()) return 0;
        CopyText(ptr, script_.vendor, kMaxVendorStrLen);
        return 1;
    case audioMasterGetSampleRate:
        // The rate comes from timeInfo even when timeInfoAvailable is false, and a fraction is cut
        // off.
        return static_cast<intptr_t>(script_.timeInfo.sampleRate);
    default:
        return 0;
    }
}

} // namespace vst2
