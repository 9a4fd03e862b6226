// The VST 2 effect base classes: the effect record's functions, the opcode dispatch and the host
// questions.
#include "outside/vst2/AudioEffect.h"

#include <cstdio>
#include <cstring>

namespace vst2 {

namespace {

// Routes calls between a host's plain C function pointers and a C++ effect object, in both
// directions. Inward, a trampoline finds the effect through the record's object pointer, answers
// zero or does nothing when the record or object is null, and otherwise makes a virtual call.
// Opcodes reach the most derived dispatcher first; AudioEffectX handles the later ones and passes
// the rest down to AudioEffect. Outward, questions and notices go through callHost, which hands
// the host the same record. The defaults here decline politely: they answer zero or false, or
// leave an empty text or a null pointer, so an effect overrides just what it supports.
AudioEffect* EffectOf(AEffect* record) {
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

// The record's functions are the host's door: an exception raised inside the effect stops here and
// the call answers nothing.
intptr_t DispatchTrampoline(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return 0;
    try {
        if (opcode == effClose) {
            // The effect deletes itself after close(): the host never touches the record again.
            effect->dispatcher(opcode, index, value, ptr, opt);
            // The record is a member of the effect, so this frees both. Neither pointer may be
            // read afterwards, which is why the answer is a constant.
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// When the effect throws, the outputs keep whatever it had written by then, as nothing here clears
// the block. The same holds for the two replacing variants.
void ProcessTrampoline(AEffect* record, float** inputs, float** outputs, int32_t frames) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return;
    try {
        effect->process(inputs, outputs, frames);
    } catch (...) {
    }
}

void ProcessReplacingTrampoline(AEffect* record, float** inputs, float** outputs, int32_t frames) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return;
    try {
        effect->processReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void ProcessDoubleTrampoline(AEffect* record, double** inputs, double** outputs, int32_t frames) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return;
    try {
        effect->processDoubleReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

// Index and value go on exactly as the host gave them, with no range check or clamping, so an
// override has to cope with both.
void SetParameterTrampoline(AEffect* record, int32_t index, float value) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return;
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

float GetParameterTrampoline(AEffect* record, int32_t index) {
    AudioEffect* effect = EffectOf(record);
    if (effect == nullptr) return 0;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0;
    }
}

// Copies at most size - 1 characters and always terminates. strncpy also fills the unused rest
// with zeros, so the whole size bytes are written and must belong to the destination, even for a
// short text.
void CopyText(char* destination, const char* text, size_t size) {
    if (destination == nullptr || size == 0) return;
    std::strncpy(destination, text, size - 1);
    destination[size - 1] = '\0';
}

} // namespace

bool AEffEditor::getRect(ERect** rect) {
    if (rect != nullptr) *rect = nullptr;
    return false;
}

// Only remembers the parent window. isOpen() tests that pointer, so an override has to call this
// or set systemWindow itself for the editor to count as open.
bool AEffEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return true;
}

void AEffEditor::close() {
    systemWindow = nullptr;
}

bool AEffEditor::onKeyDown(VstKeyCode&) {
    return false;
}

bool AEffEditor::onKeyUp(VstKeyCode&) {
    return false;
}

bool AEffEditor::onWheel(float) {
    return false;
}

bool AEffEditor::setKnobMode(int32_t) {
    return false;
}

// Makes no host call, so the callback may be null. The program and parameter counts are kept
// twice, in the record for the host and in the members for the effect's own checks. One input and
// two outputs are just the starting layout, which setNumInputs and setNumOutputs change.
AudioEffect::AudioEffect(HostCallback host, int32_t programs, int32_t parameters)
    : audioMaster(host), numPrograms(programs), numParams(parameters) {
    cEffect.dispatcher = &DispatchTrampoline;
    cEffect.process = &ProcessTrampoline;
    cEffect.setParameter = &SetParameterTrampoline;
    cEffect.getParameter = &GetParameterTrampoline;
    cEffect.processReplacing = &ProcessReplacingTrampoline;
    cEffect.processDoubleReplacing = &ProcessDoubleTrampoline;
    cEffect.numPrograms = programs;
    cEffect.numParams = parameters;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // Stored as an AudioEffect pointer, the very type EffectOf casts the void pointer back to.
    // Storing a derived pointer instead could give a wrong address under multiple inheritance.
    cEffect.object = this;
}

AudioEffect::~AudioEffect() {
    // Runs after the derived effect's destructor, so the editor's destructor must not use derived
    // parts of the effect through its back pointer.
    delete editor;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    // Setting the current editor again must not delete it, or the member would be left pointing to
    // freed memory.
    if (newEditor != editor) delete editor;
    editor = newEditor;
    setFlag(kFlagHasEditor, editor != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Without a callback every question answers 0, and the callers below inherit that meaning:
    // version 0, null time info, no host text.
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffect::getMasterVersion() {
    return static_cast<int32_t>(callHost(audioMasterVersion));
}

void AudioEffect::process(float**, float**, int32_t) {}

void AudioEffect::processDoubleReplacing(double**, double**, int32_t) {}

void AudioEffect::setParameter(int32_t, float) {}

float AudioEffect::getParameter(int32_t) {
    return 0;
}

// The new value is in place before the host hears of it, so a host that reads the parameter back
// during the message gets the new one. The message carries the value passed in, not what
// getParameter would return.
void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char*) {}

// An empty text rather than an untouched buffer: the host may print it without having cleared it
// first. The three parameter texts below do the same.
void AudioEffect::getProgramName(char* name) {
    if (name != nullptr) *name = '\0';
}

void AudioEffect::getParameterLabel(int32_t, char* label) {
    if (label != nullptr) *label = '\0';
}

void AudioEffect::getParameterDisplay(int32_t, char* text) {
    if (text != nullptr) *text = '\0';
}

void AudioEffect::getParameterName(int32_t, char* text) {
    if (text != nullptr) *text = '\0';
}

int32_t AudioEffect::getChunk(void** data, bool) {
    if (data != nullptr) *data = nullptr;
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool) {
    return 0;
}

// For example, 0.5 becomes "0.50", and with maxLen 4 it is cut to "0.5". maxLen counts the
// terminator and must not exceed the real size of text. The local buffer holds even the largest
// float, which has 39 digits before the point.
void AudioEffect::float2string(float value, char* text, int32_t maxLen) {
    if (text == nullptr || maxLen <= 0) return;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    CopyText(text, buffer, static_cast<size_t>(maxLen));
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        // Compared at full width before narrowing, so a huge value cannot wrap into a valid
        // program. With 4 programs, 3 is passed on and 4 is ignored.
        if (value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr) setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr) getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text != nullptr) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr) getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        // One opcode covers both directions: zero switches the effect off, any other value
        // switches it on.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        return editor != nullptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr) editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr) editor->idle();
        return 0;
    case effIdentify:
        return FourCC("NvEf");
    case effGetChunk:
        // A non-zero index asks for a single preset instead of the whole bank. Here ptr is where
        // the block's address goes; for effSetChunk it is the block itself, with its byte size in
        // value.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

AudioEffectX::AudioEffectX(HostCallback host, int32_t programs, int32_t parameters)
    : AudioEffect(host, programs, parameters) {}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return processEvents(ptr);
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // The text is passed on even when null, unlike in the name queries, so an override checks
        // it itself.
        return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return getInputProperties(index, ptr) ? 1 : 0;
    case effGetOutputProperties:
        return getOutputProperties(index, ptr) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // The opcode carries two pointers: the input arrangement travels in the integer value,
        // which is wide enough for a pointer, and the output arrangement in ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text != nullptr ? canDo(text) : 0;
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr) return 0;
        VstKeyCode key;
        // A key press is spread over three arguments: the character in index, the virtual key in
        // value and the modifier bits in the float opt, so 2.0 becomes modifier 2.
        key.character = index;
        key.virt = static_cast<uint8_t>(value);
        key.modifier = static_cast<uint8_t>(opt);
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    default:
        // The qualified call runs the base version directly; an unqualified one would come back to
        // this method and recurse without end.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

int32_t AudioEffectX::processEvents(void*) {
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int32_t) {
    return true;
}

bool AudioEffectX::string2parameter(int32_t, char*) {
    return false;
}

bool AudioEffectX::getProgramNameIndexed(int32_t, int32_t, char*) {
    return false;
}

bool AudioEffectX::getInputProperties(int32_t, void*) {
    return false;
}

bool AudioEffectX::getOutputProperties(int32_t, void*) {
    return false;
}

int32_t AudioEffectX::getPlugCategory() {
    return kPlugCategUnknown;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) {
    return false;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
    // Both pointers are cleared although the answer is false, so a host that ignores the answer
    // finds null instead of a stale address.
    if (input != nullptr) *input = nullptr;
    if (output != nullptr) *output = nullptr;
    return false;
}

bool AudioEffectX::setBypass(bool) {
    return false;
}

bool AudioEffectX::getEffectName(char*) {
    return false;
}

bool AudioEffectX::getVendorString(char*) {
    return false;
}

bool AudioEffectX::getProductString(char*) {
    return false;
}

int32_t AudioEffectX::getVendorVersion() {
    return 0;
}

intptr_t AudioEffectX::vendorSpecific(int32_t, intptr_t, void*, float) {
    return 0;
}

// 0 means "do not know", so an effect that overrides nothing neither claims nor denies a
// capability.
int32_t AudioEffectX::canDo(char*) {
    return 0;
}

int32_t AudioEffectX::getTailSize() {
    return 0;
}

int32_t AudioEffectX::getVstVersion() {
    return kVstVersion;
}

int32_t AudioEffectX::startProcess() {
    return 0;
}

int32_t AudioEffectX::stopProcess() {
    return 0;
}

bool AudioEffectX::setProcessPrecision(int32_t) {
    return false;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    // The host returns the structure's address as an integer, so an answer of 0 becomes a null
    // pointer that callers must check for.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::isInputConnected(int32_t input) {
    // The last argument picks the side: 0 for inputs, 1 for outputs. Since 0 also is the answer of
    // a missing callback, pins then count as connected.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffectX::isOutputConnected(int32_t output) {
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    if (text == nullptr) return false;
    *text = '\0';
    // The text was emptied beforehand, so it is a valid string even if the host answers 0 without
    // writing.
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostVendorString(char* text) {
    if (text == nullptr) return false;
    *text = '\0';
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::ioChanged() {
    return callHost(audioMasterIOChanged) != 0;
}

} // namespace vst2
