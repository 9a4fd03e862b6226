// The pitch shifter effect on the plug-in base.
#include "audio/pitch/PitchShiftEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/pitch/PitchShiftEditor.h"

namespace audio {

namespace {

// Connects the host's calls to the DSP object and the parameter set. Initialising creates the
// parameters, the editor and the programs; the DSP object is built later, in prepare, which resume
// calls when the configuration has changed. Host values are stored in the parameter set first and
// reach the DSP in beforeProcess, at the start of a block. Without a DSP object, as at an
// unsupported sample rate, suspend, resume and processBlock leave the audio alone.
constexpr char kEffectName[] = "Pitch Shifter";
constexpr char kVendorName[] = "Orvelle GmbH";
// Rates the DSP is built for; at others the effect stays unprepared. Above 192 kHz a segment and its
// search width outgrow the splice search's largest FFT (8192 points).
constexpr float kLowestRate = 8000.0f;
constexpr float kHighestRate = 192000.0f;

// The values stand in the order of PitchShiftRecord, so a new parameter needs its place in both.
struct FactoryProgram {
    const char* name;
    float values[kPitchShiftParameters]; // semitones, cents, mode switch
};

// Values are in the parameters' own units, not 0..1. A last value of 0 selects the engine's
// stretch-and-resample path, 1 its grain path when the pitch is not 0.
constexpr FactoryProgram kFactoryPrograms[kPitchShiftPrograms] = {
    {"Default", {0, 0, 0}},       {"Octave Up", {12, 0, 0}},     {"Octave Down", {-12, 0, 0}},
    {"Fifth Up", {7, 0, 0}},      {"Fourth Down", {-5, 0, 0}},   {"Voice Up", {3, 0, 1}},
    {"Voice Down", {-3, 0, 1}},   {"Chorus Detune", {0, 12, 0}}, {"Octave Up Voice", {12, 0, 1}},
    {"Slight Flat", {0, -20, 0}},
};

} // namespace

CPitchShiftEffect::CPitchShiftEffect(vst2::HostCallback host)
    : CPluginEffect(host, kPitchShiftChannels, kPitchShiftChannels, vst2::FourCC("QV73"),
                    kPitchShiftParameters, kPitchShiftParameters, kPitchShiftPrograms) {
    enableSnapshots(false);
    checkEffectLibraryVersion();
}

CPitchShiftEffect::~CPitchShiftEffect() {
    unprepare();
    delete parameterSet();
    // The base's destructor runs after this one, so the deleted set must not stay reachable
    // through it.
    setParameterSet(nullptr);
    dsp_.reset();
}

int32_t CPitchShiftEffect::initialise() {
    // A second call keeps the existing set and with it the present values.
    if (parameterSet() == nullptr) setParameterSet(new CPitchShiftParameters());
    const SkinDescriptor skin{kPitchShiftSkin, kPitchShiftSkin, kPitchShiftSkin};
    // The base owns the editor from here on.
    auto* view = new CPitchShiftEditor(this, parameterSet(), &skin);
    view->loadSkin();
    return initPrograms();
}

void CPitchShiftEffect::setParameter(int32_t index, float value) {
    // std::clamp would let a NaN through, since every comparison with it is false. It is replaced
    // by the parameter's default, which needs a valid index; infinities are left to the clamp and
    // become 0 or 1.
    if (std::isnan(value)) {
        if (parameterSet() == nullptr || index < 0 || index >= kPitchShiftParameters) return;
        value = parameterSet()->getNormalisedDefault(index);
    }
    CPluginEffect::setParameter(index, std::clamp(value, 0.0f, 1.0f));
}

void CPitchShiftEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    if (index == kPitchSemitones || index == kPitchFineCents)
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.0f", value);
    else if (index == kPitchModeSwitch)
        std::snprintf(text, vst2::kMaxParamStrLen, "%s", value > 0.5f ? "on" : "off");
    else
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.2f", value);
}

void CPitchShiftEffect::suspend() {
    if (dsp_) dsp_->onSleep();
}

void CPitchShiftEffect::resume() {
    // prepare may replace the DSP object, so it has to come before the wake call, which then
    // resets the new one.
    if (configurationChanged()) prepare();
    if (dsp_) dsp_->onWake();
}

bool CPitchShiftEffect::setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                                              vst2::VstSpeakerArrangement* output) {
    // Only the count is kept here; the DSP object goes on with its present channels until resume
    // prepares again.
    if (output != nullptr) arrangementChannels_ = output->numChannels;
    raiseConfigurationChanged();
    (void)input;
    return true;
}

bool CPitchShiftEffect::getEffectName(char* text) {
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CPitchShiftEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

void CPitchShiftEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    if (frames <= 0 || !dsp_) return;
    // Pending parameter changes go in before the samples, so they hold from this block on.
    beforeProcess();
    setInBlock(true);
    dsp_->process(inputs, outputs, frames, accumulate);
    setInBlock(false);
    afterProcess();
}

void CPitchShiftEffect::createDsp(int32_t channelCount, int32_t sampleRate, int32_t outputs) {
    dsp_ = makeDsp<CPitchShiftDsp>(channelCount, sampleRate, outputs);
}

int32_t CPitchShiftEffect::prepare() {
    if (isPrepared()) {
        unprepare();
        dsp_.reset();
    }
    // -1 means that no arrangement has been given, and the inputs in use decide. A count of 8 is
    // held to 6, and 0 becomes 1.
    int32_t count = arrangementChannels_ != -1 ? arrangementChannels_ : inputsInUse();
    channels_ = std::clamp(count, 1, static_cast<int32_t>(kPitchShiftChannels));
    const float rate = getSampleRate();
    // A NaN rate fails both comparisons and is treated like an unsupported one.
    if (rate >= kLowestRate && rate <= kHighestRate)
        createDsp(channels_, static_cast<int32_t>(rate), channels_);
    else
        dsp_.reset();
    if (dsp_) {
        // The delay depends on the sample rate, so the host is told again after each rebuild.
        setInitialDelay(dsp_->getLatency());
        beforeProcess();
        setPrepared(true);
    }
    if (parameterSet() != nullptr) parameterSet()->markAllTracked();
    return isPrepared() ? 1 : 0;
}

void CPitchShiftEffect::beforeProcess() {
    CParameterSet* p = parameterSet();
    // During a recall the marks stay set, and the changes go over at the first call after it.
    if (p == nullptr || !dsp_ || p->recallDepth() > 0 || p->changedCount() == 0) return;
    for (int32_t index = 0; index < kPitchShiftParameters; ++index) {
        if (!p->isChanged(index)) continue;
        const float value = p->getValueInRangeAndClear(index);
        // Each setter applies the pitch at once. Going from "Default" to "Voice Up" first sets 300
        // cents with the old switch and then moves the switch, before the engine makes another
        // sample.
        if (index == kPitchSemitones) dsp_->setSemitones(value);
        if (index == kPitchFineCents) dsp_->setFineCents(value);
        if (index == kPitchModeSwitch) dsp_->setModeSwitch(value);
    }
}

void CPitchShiftEffect::afterProcess() {
    CParameterSet* p = parameterSet();
    if (p == nullptr || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    p->setEditorRefreshed(false);
}

const char* CPitchShiftEffect::factoryBankText(int32_t* lengthWithTerminator) {
    // The rows point into the constant table, so only this small array is local.
    FactoryProgramRow rows[kPitchShiftPrograms];
    for (int32_t k = 0; k < kPitchShiftPrograms; ++k)
        rows[k] = {kFactoryPrograms[k].name, kFactoryPrograms[k].values};
    return FactoryBankText(parameterSet(), kPitchShiftParameters, rows, kPitchShiftPrograms, &factoryBank_,
                           lengthWithTerminator);
}

} // namespace audio
