// The dynamics effect on the plug-in base.
#include "audio/dynamics/DynamicsEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/dynamics/DynamicsEditor.h"
#include "audio/framework/VersionInfo.h"

namespace audio {

namespace {

// Joins the host's calls to the DSP, the parameter set and the editor. initialise creates the
// parameter set, then the editor with its skin, then the programs; resume prepares the DSP again
// when the configuration changed. Around processBlock, beforeProcess carries changed parameters to
// the DSP and afterProcess brings its meters back. The parameter set is the shared ground between
// host, editor and DSP, and the effect deletes it at the end.
constexpr char kEffectName[] = "Dynamics";
constexpr char kVendorName[] = "Orvelle GmbH";
// Rates the DSP is built for; at others the effect stays unprepared and passes nothing to a DSP.
constexpr float kLowestRate = 1.0f;
constexpr float kHighestRate = 768000.0f;

// The order in which changed parameters reach the DSP: the make-up gain before the automatic
// release switch, the clipper before the limiter's threshold and release.
constexpr int32_t kApplyOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14, 15, 18, 16, 17};

// A row with fewer than 19 values still compiles and leaves the rest at 0, so a new parameter
// needs a value in every row.
struct FactoryProgram {
    const char* name;
    float values[kDynamicsVstParameters];
};

// Plain values in record order: gate on, threshold, attack, release, hold; compressor on, threshold,
// ratio, attack, release, automatic release, make-up; expander on, threshold, ratio; limiter on,
// threshold, release; clipper on.
constexpr FactoryProgram kFactoryPrograms[kDynamicsPrograms] = {
    {"Default", {1, -60, 1, 10, 0, 1, -20, 2, 10, 100, 1, 0, 0, -40, 2, 0, 0, 1, 0}},
    {"Vocal Leveller", {1, -55, 1, 50, 20, 1, -24, 3, 5, 150, 1, 4, 0, -50, 2, 1, -0.5f, 5, 0}},
    {"Drum Punch", {1, -45, 0.5f, 20, 10, 1, -18, 4, 20, 80, 0, 3, 0, -40, 2, 1, -0.3f, 2, 0}},
    {"Bass Tight", {0, -60, 1, 10, 0, 1, -22, 5, 15, 200, 1, 5, 1, -50, 1.5f, 1, -1, 10, 0}},
    {"Master Limit", {0, -70, 1, 10, 0, 1, -12, 1.5f, 30, 300, 1, 1, 0, -60, 2, 1, -0.1f, 50, 1}},
    {"Noise Gate", {1, -40, 0.2f, 80, 50, 0, -20, 2, 10, 100, 1, 0, 1, -45, 3, 0, 0, 1, 0}},
    {"Broadcast", {1, -50, 1, 30, 20, 1, -26, 6, 3, 250, 1, 8, 1, -55, 2, 1, -1, 20, 1}},
    {"Soft Clip", {0, -60, 1, 10, 0, 0, -20, 2, 10, 100, 1, 0, 0, -40, 2, 0, 0, 1, 1}},
    {"Gentle Glue", {0, -60, 1, 10, 0, 1, -16, 1.5f, 40, 400, 0, 1.5f, 0, -40, 2, 0, 0, 1, 0}},
    {"Heavy Squash", {1, -50, 1, 20, 10, 1, -30, 10, 1, 60, 1, 12, 0, -40, 2, 1, -0.2f, 3, 1}},
};

} // namespace

bool IsDynamicsSwitch(int32_t index) {
    return index == kGateOn || index == kCompressorOn || index == kCompressorAutoRelease ||
           index == kExpanderOn || index == kLimiterOn || index == kClipperOn;
}

// The base is told of 19 parameters although the set holds 23 records; the last four are meters
// and stay out of the host's list.
CDynamicsEffect::CDynamicsEffect(vst2::HostCallback host)
    : CPluginEffect(host, kDynamicsChannels, kDynamicsChannels, vst2::FourCC("QV75"), kDynamicsVstParameters,
                    kDynamicsVstParameters, kDynamicsPrograms) {
    enableSnapshots(false);
    checkEffectLibraryVersion();
}

CDynamicsEffect::~CDynamicsEffect() {
    unprepare();
    delete parameterSet();
    // The base's destructor runs after this one, so its pointer is cleared to keep it from
    // reaching the deleted set.
    setParameterSet(nullptr);
    dsp_.reset();
}

int32_t CDynamicsEffect::initialise() {
    // The set must exist before the editor, whose constructor takes it. An existing set is kept
    // when this is called again.
    if (parameterSet() == nullptr) setParameterSet(new CDynamicsParameters());
    const SkinDescriptor skin{kDynamicsSkin, kDynamicsSkin, kDynamicsSkin};
    // The base owns the editor from here on.
    auto* view = new CDynamicsEditor(this, parameterSet(), &skin);
    // The skin gives the parameters their ranges, and the factory programs are expressed in them,
    // so loading comes before initPrograms.
    view->loadSkin();
    return initPrograms();
}

void CDynamicsEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    // Without a parameter set the value counts as 0, shown as "Off" or "0.00".
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    if (IsDynamicsSwitch(index))
        std::snprintf(text, vst2::kMaxParamStrLen, "%s", value < 0.5f ? "Off" : "On");
    else
        std::snprintf(text, vst2::kMaxParamStrLen, "%.2f", value);
}

void CDynamicsEffect::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    CPluginEffect::getParameterName(index, text);
    // The automatic release and clipper switches are not listed, so they keep the plain name from
    // the base.
    if (index == kGateOn || index == kCompressorOn || index == kExpanderOn || index == kLimiterOn) {
        // The suffix fits in the same 64 characters the base fills.
        const size_t room = kParameterTextSize - 1 - std::strlen(text);
        // strncat writes its terminator beyond the count, which is why one character was held
        // back: an 8-character name in 64 leaves room for 55.
        std::strncat(text, "/Off", room);
    }
}

void CDynamicsEffect::suspend() {
    if (dsp_) dsp_->onSleep();
    if (auto* view = dynamic_cast<CDynamicsEditor*>(pluginEditor())) view->onSuspend();
}

void CDynamicsEffect::resume() {
    // Preparing comes first, so that onWake reaches the DSP built for the new configuration.
    if (configurationChanged()) prepare();
    if (dsp_) dsp_->onWake();
    if (auto* view = dynamic_cast<CDynamicsEditor*>(pluginEditor())) view->onResume();
}

// Switches take only the listed words or digits. Other text leaves the value alone, yet the answer
// is still true.
bool CDynamicsEffect::string2parameter(int32_t index, char* text) {
    if (text == nullptr) return true;
    if (!IsDynamicsSwitch(index)) return CPluginEffect::string2parameter(index, text);
    // Rewrites the caller's buffer in place. A switch text of "0,0" becomes "0.0", which matches
    // no accepted word.
    for (char* c = text; *c != '\0'; ++c)
        if (*c == ',') *c = '.';
    const ParameterRecord* record = parameterSet() != nullptr ? parameterSet()->record(index) : nullptr;
    if (record == nullptr) return true;
    float value = 0;
    if (std::strcmp(text, "Off") == 0 || std::strcmp(text, "off") == 0 || std::strcmp(text, "0") == 0)
        value = 0.0f;
    else if (std::strcmp(text, "On") == 0 || std::strcmp(text, "on") == 0 || std::strcmp(text, "1") == 0)
        value = 1.0f;
    else
        return true;
    parameterSet()->setValue(index, std::clamp(value, record->min, record->max));
    return true;
}

bool CDynamicsEffect::getEffectName(char* text) {
    // The caller's buffer needs 9 bytes, terminator included.
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CDynamicsEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

void CDynamicsEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    processThroughDsp(dsp_.get(), inputs, outputs, frames, accumulate);
}

void CDynamicsEffect::createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) {
    dsp_ = makeDsp<CDynamicsDsp>(channels, sampleRate, outputs);
}

int32_t CDynamicsEffect::prepare() {
    return prepareDsp(dsp_, kLowestRate, kHighestRate);
}

void CDynamicsEffect::beforeProcess() {
    CParameterSet* p = parameterSet();
    // Returning during a recall leaves the change marks standing, so the values go to the DSP
    // together at the first block after it ends.
    if (p == nullptr || !dsp_ || p->recallDepth() > 0 || p->changedCount() == 0) return;
    // The list holds each index from 0 to 18 once. A new host parameter has to be added to it, or
    // its changes never reach the DSP.
    for (const int32_t index : kApplyOrder) {
        if (!p->isChanged(index)) continue;
        const float value = p->getValueInRangeAndClear(index);
        dsp_->setParameter(index, value);
    }
}

void CDynamicsEffect::afterProcess() {
    CParameterSet* p = parameterSet();
    // The meters are read only when the editor is ready for them. Reading the compressor and
    // limiter meters restarts them, so between refreshes they go on gathering and a short peak is
    // not lost.
    if (p == nullptr || !dsp_ || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    const float compressor = dsp_->compressorMeter();
    const float gate = dsp_->gateMeter();
    const float expander = dsp_->expanderMeter();
    const float limiter = dsp_->limiterMeter();
    p->setValue(kCompressorReductionMeter, compressor);
    p->setValue(kGateStateMeter, gate);
    p->setValue(kExpanderReductionMeter, expander);
    p->setValue(kLimiterMeter, limiter);
    // Only these two are pushed; the editor fetches both reduction values itself when idle.
    if (CPluginEditor* view = pluginEditor()) {
        view->setParameter(kGateStateMeter, gate);
        view->setParameter(kLimiterMeter, limiter);
    }
    // Cleared last, so the following blocks skip this work until the flag is set again.
    p->setEditorRefreshed(false);
}

const char* CDynamicsEffect::factoryBankText(int32_t* lengthWithTerminator) {
    FactoryProgramRow rows[kDynamicsPrograms];
    // The rows live only for this call, but their pointers lead into the constant table. The
    // member factoryBank_ is passed along so the text can outlast the call.
    for (int32_t k = 0; k < kDynamicsPrograms; ++k)
        rows[k] = {kFactoryPrograms[k].name, kFactoryPrograms[k].values};
    return FactoryBankText(parameterSet(), kDynamicsVstParameters, rows, kDynamicsPrograms, &factoryBank_,
                           lengthWithTerminator);
}

} // namespace audio
