// The equaliser effect on the plug-in base.
#include "audio/equaliser/EqualiserEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/equaliser/EqualiserBank.h"
#include "audio/equaliser/EqualiserEditor.h"
#include "audio/framework/VersionInfo.h"

namespace audio {

namespace {

// Connects the equaliser to the host: parameter changes go into the parameter set and from there
// into the DSP that the audio blocks run through. One spin flag guards the DSP. processBlock and
// prepare wait for it, while pushFromInterface and takeResponse try it once and leave their work
// for later when it is taken. initialise creates the parameter set before the editor that receives
// it. prepare builds a DSP only for a rate in range, so dsp_ can be null.
constexpr char kEffectName[] = "EQ";
constexpr char kVendorName[] = "Orvelle GmbH";
constexpr int32_t kVstVersion = 2200;
// The DSP is built for rates from 8 to 192 kHz and a little beyond; others leave the effect
// unprepared.
constexpr float kLowestRate = 1000.0f;
constexpr float kHighestRate = 768000.0f;

// The mid bands repeat every four indices: frequencies at 6, 10 and 14, each with its bandwidth
// two further on at 8, 12 and 16.
bool IsFrequency(int32_t index) {
    return index == kEqLowFrequency || index == 6 || index == 10 || index == 14 || index == kEqHighFrequency;
}

bool IsBandwidth(int32_t index) {
    return index == 8 || index == 12 || index == 16;
}

} // namespace

CEqualizerEffect::CEqualizerEffect(vst2::HostCallback host)
    : CPluginEffect(host, 1, 1, vst2::FourCC("QV74"), kEqVstParameters, kEqVstParameters, kEqPrograms) {
    enableSnapshots(false);
    checkEffectLibraryVersion();
}

CEqualizerEffect::~CEqualizerEffect() {
    unprepare();
    delete parameterSet();
    // Cleared after the delete so that the base is not left with a dangling pointer.
    setParameterSet(nullptr);
    dsp_.reset();
}

int32_t CEqualizerEffect::initialise() {
    if (parameterSet() == nullptr) setParameterSet(new CEqualizerParameters());
    const SkinDescriptor skin{kEqSkin, kEqSkin, kEqSkin};
    // The base owns the editor from here on.
    auto* view = new CEqualizerEditor(this, parameterSet(), &skin);
    view->loadSkin();
    return initPrograms();
}

// Spins until the flag is free. The flag is not recursive: code that runs under the lock, such as
// createDsp inside prepare, must not take it again or it spins for ever.
void CEqualizerEffect::lockDsp() {
    while (dspLock_.test_and_set(std::memory_order_acquire)) {
    }
}

void CEqualizerEffect::pushFromInterface() {
    CParameterSet* p = parameterSet();
    if (p == nullptr || p->recallDepth() > 0) return;
    // A block or a prepare holds the DSP: the change marks wait for the next block.
    if (dspLock_.test_and_set(std::memory_order_acquire)) return;
    if (dsp_ && isPrepared()) {
        dsp_->applyParameters(*p);
        dsp_->publishResponse(*p);
    }
    unlockDsp();
}

bool CEqualizerEffect::takeResponse(float* points) {
    CParameterSet* p = parameterSet();
    if (p == nullptr || points == nullptr || !p->isChanged(kEqResponse)) return false;
    // A taken lock leaves the change mark set, so a later call can still fetch the response.
    if (dspLock_.test_and_set(std::memory_order_acquire)) return false;
    p->getBlobAndClear(kEqResponse, points, kResponseBytes, 0);
    unlockDsp();
    return true;
}

void CEqualizerEffect::setParameter(int32_t index, float value) {
    CParameterSet* p = parameterSet();
    if (p == nullptr) return;
    float shown = value;
    if (index >= 0 && index < kEqVstParameters) {
        if (!holdHostValue(value)) return;
        // The low band's frequency is left to its sections' own limit.
        if (IsFrequency(index) && index != kEqLowFrequency && p->toPlain(index, value) > maxFrequency_)
            value = p->toNormalised(index, maxFrequency_);
        p->setPlainValue(index, value);
        // Read back after storing, so that the editor shows the held value and not the request:
        // with maxFrequency_ at 15680, a mid band asked for 18000 Hz moves to 15680 Hz.
        shown = p->toNormalised(index, p->getValue(index));
    } else {
        p->setValue(index, value);
    }
    pushFromInterface();
    if (CPluginEditor* view = pluginEditor()) view->setParameter(index, shown);
}

float CEqualizerEffect::getParameter(int32_t index) {
    return CPluginEffect::getParameter(index);
}

void CEqualizerEffect::setProgram(int32_t program) {
    CPluginEffect::setProgram(program);
    pushFromInterface();
}

void CEqualizerEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    // A frequency of 1234.6 reads "1235", a bandwidth of 0.5 reads "0.50".
    if (IsEqualizerSwitch(index))
        std::snprintf(text, vst2::kMaxParamStrLen, "%s", value > 0.5f ? "on" : "off");
    else if (IsFrequency(index))
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.0f", value);
    else if (index >= 0 && index < kEqVstParameters && !IsBandwidth(index))
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.1f", value);
    else
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.2f", value);
}

void CEqualizerEffect::suspend() {
    if (dsp_) dsp_->onSuspend();
}

void CEqualizerEffect::resume() {
    // The DSP is rebuilt before onResume, so that the call reaches the one about to run.
    if (configurationChanged()) prepare();
    if (dsp_) dsp_->onResume();
}

bool CEqualizerEffect::setSpeakerArrangement(vst2::VstSpeakerArrangement*,
                                             vst2::VstSpeakerArrangement* output) {
    // Kept for prepare, which resume runs when the configuration is marked as changed. -1 means no
    // arrangement, and prepare then goes by the inputs in use.
    arrangementChannels_ = output != nullptr ? output->numChannels : -1;
    raiseConfigurationChanged();
    return true;
}

int32_t CEqualizerEffect::getPlugCategory() {
    return vst2::kPlugCategMastering;
}

bool CEqualizerEffect::getEffectName(char* text) {
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CEqualizerEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

int32_t CEqualizerEffect::getVstVersion() {
    return kVstVersion;
}

int32_t CEqualizerEffect::getNumConnectedInputs() {
    if (cEffect.numInputs == 1) return 1;
    return isInputConnected(0) ? 1 : 0;
}

int32_t CEqualizerEffect::getNumConnectedOutputs() {
    if (cEffect.numOutputs == 1) return 1;
    return isOutputConnected(0) ? 1 : 0;
}

void CEqualizerEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    // The interface thread never enters the DSP while this block holds it.
    lockDsp();
    processThroughDsp(dsp_.get(), inputs, outputs, frames, accumulate);
    unlockDsp();
}

void CEqualizerEffect::createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) {
    dsp_ = makeDsp<CEqualizerDsp>(channels, sampleRate, outputs);
}

int32_t CEqualizerEffect::prepare() {
    unprepare();
    const float rate = getSampleRate();
    lockDsp();
    dsp_.reset();
    // One channel at most: an arrangement of 2 gives 1, and 0 stays 0.
    channels_ = std::clamp(arrangementChannels_ != -1 ? arrangementChannels_ : inputsInUse(), 0, 1);
    if (rate >= kLowestRate && rate <= kHighestRate)
        createDsp(channels_, static_cast<int32_t>(rate), channels_);
    unlockDsp();
    const int32_t prepared = completePrepare(dsp_.get());
    // Keeps the held bands below half the rate: 32000 Hz gives 15680, 44100 Hz gives 20000.
    maxFrequency_ = rate < 40000.0f ? 0.49f * rate : 20000.0f;
    return prepared;
}

void CEqualizerEffect::beforeProcess() {
    CParameterSet* p = parameterSet();
    if (p == nullptr || !dsp_ || p->recallDepth() > 0) return;
    dsp_->applyParameters(*p);
}

void CEqualizerEffect::afterProcess() {
    CParameterSet* p = parameterSet();
    // The refresh mark is cleared only after publishing, so an editor update in progress postpones
    // the response to a later block instead of losing it.
    if (p == nullptr || !dsp_ || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    dsp_->publishResponse(*p);
    p->setEditorRefreshed(false);
}

const char* CEqualizerEffect::factoryBankText(int32_t* lengthWithTerminator) {
    if (lengthWithTerminator != nullptr) *lengthWithTerminator = sizeof(kEqualizerFactoryBank);
    return kEqualizerFactoryBank;
}

} // namespace audio
