// The reverb effect on the plug-in base.
#include "audio/reverb/ReverbEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/framework/VersionInfo.h"
#include "audio/reverb/ReverbEditor.h"

namespace audio {

namespace {

// Carries the host's parameter changes and audio blocks to a plate reverberator. initialise
// creates the parameter set, hands it to a new editor and then sets up the programs; createDsp
// builds the processor, with its pre-delay memory reserved ahead. Parameter edits only mark
// entries in the set, and beforeProcess passes the marked ones on to the plate. dsp_ can be empty,
// so the code that dereferences it checks it first.
constexpr char kEffectName[] = "Reverb";
constexpr char kVendorName[] = "Orvelle GmbH";
// Rates the DSP is built for; at others the effect stays unprepared.
constexpr float kLowestRate = 1000.0f;
constexpr float kHighestRate = 768000.0f;

// Holds each ReverbRecord index once. beforeProcess walks this list and nothing else, so a
// parameter left out of it would stay marked as changed and never reach the plate.
constexpr int32_t kApplyOrder[] = {0, 1, 2, 5, 4, 3, 6};

struct FactoryProgram {
    const char* name;
    // Indexed by ReverbRecord, so the columns of the table must keep the enum's order; in "Small
    // Room" the 2 is the pre-delay and the closing 20 the mix.
    float values[kReverbParameters];
};

// Plain values in record order: pre-delay ms, absorption, size %, density %, low and high damping
// dB, mix %.
constexpr FactoryProgram kFactoryPrograms[kReverbPrograms] = {
    {"Default", {10, 0.5f, 80, 100, 0, 0, 30}},      {"Small Room", {2, 0.8f, 30, 90, -3, -6, 20}},
    {"Medium Room", {8, 0.6f, 55, 100, -2, -4, 25}}, {"Large Hall", {25, 0.2f, 100, 100, -4, -3, 35}},
    {"Bright Plate", {5, 0.4f, 70, 80, -6, 0, 30}},  {"Dark Plate", {5, 0.4f, 70, 80, 0, -12, 30}},
    {"Vocal", {40, 0.5f, 60, 100, -6, -6, 20}},      {"Drums", {0, 0.7f, 45, 60, -3, -3, 15}},
    {"Ambience", {15, 0.9f, 40, 100, -8, -8, 40}},   {"Cathedral", {60, 0.05f, 100, 100, -2, -8, 45}},
};

} // namespace

CReverbEffect::CReverbEffect(vst2::HostCallback host)
    : CPluginEffect(host, 2, 2, vst2::FourCC("QV76"), kReverbParameters, kReverbParameters, kReverbPrograms) {
    enableSnapshots(false);
    checkEffectLibraryVersion();
}

// The parameter set allocated in initialise is deleted here, after unprepare. Its pointer is
// cleared at once, so that what runs later in the base's destructor does not find a freed set.
CReverbEffect::~CReverbEffect() {
    unprepare();
    delete parameterSet();
    setParameterSet(nullptr);
    dsp_.reset();
}

int32_t CReverbEffect::initialise() {
    // A repeated call keeps the existing set and its values. The set has to exist before the
    // editor is built, since the editor receives the pointer.
    if (parameterSet() == nullptr) setParameterSet(new CReverbParameters());
    const SkinDescriptor skin{kReverbSkin, kReverbSkin, kReverbSkin};
    // The base owns the editor from here on.
    auto* view = new CReverbEditor(this, parameterSet(), &skin);
    view->loadSkin();
    return initPrograms();
}

void CReverbEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    // The size limit includes the terminator, so a long number is cut rather than written past the
    // host's buffer; 0.5 reads "0.50".
    std::snprintf(text, vst2::kMaxParamStrLen, "%.2f", value);
}

void CReverbEffect::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    if (index == kReverbAbsorption)
        std::strcpy(text, "Absorption");
    else
        CPluginEffect::getParameterName(index, text);
}

void CReverbEffect::suspend() {
    if (dsp_) dsp_->onSleep();
}

void CReverbEffect::resume() {
    // Preparing comes first, so that onWake reaches the DSP that will play, and the check below
    // covers a prepare that leaves none.
    if (configurationChanged()) prepare();
    if (dsp_) dsp_->onWake();
}

bool CReverbEffect::getEffectName(char* text) {
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CReverbEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

void CReverbEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    processThroughDsp(dsp_.get(), inputs, outputs, frames, accumulate);
}

void CReverbEffect::createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) {
    dsp_ = makeDsp<CReverbDsp>(channels, sampleRate, outputs);
    // The longest pre-delay the record allows is made room for now, so that no block allocates.
    const ParameterRecord* preDelay =
        parameterSet() != nullptr ? parameterSet()->record(kReverbPreDelay) : nullptr;
    if (dsp_ && preDelay != nullptr) {
        try {
            // The larger end is taken because a record may run downwards: 0 to 200 and 200 to 0
            // both reserve 200 ms.
            dsp_->plate->reservePreDelay(std::max(preDelay->min, preDelay->max));
        } catch (const std::bad_alloc&) {
            // Without the reserved memory the whole DSP is given up, and beforeProcess then
            // returns early.
            dsp_.reset();
        }
    }
}

int32_t CReverbEffect::prepare() {
    return prepareDsp(dsp_, kLowestRate, kHighestRate);
}

void CReverbEffect::beforeProcess() {
    CParameterSet* p = parameterSet();
    // Leaving early clears no change marks, so values that arrive during a program recall, or
    // while there is no DSP, are still pending for a later block.
    if (p == nullptr || !dsp_ || p->recallDepth() > 0 || p->changedCount() == 0) return;
    CPlateReverb& plate = *dsp_->plate;
    for (const int32_t index : kApplyOrder) {
        if (!p->isChanged(index)) continue;
        // The absorption reaches the plate normalised, whatever range the skin gave it.
        const float value = index == kReverbAbsorption
                                ? p->toNormalised(index, p->getValueInRangeAndClear(index))
                                : p->getValueInRangeAndClear(index);
        switch (index) {
        case kReverbPreDelay:
            plate.setPreDelay(value);
            break;
        case kReverbAbsorption:
            plate.setAbsorption(value);
            break;
        case kReverbSize:
            plate.setSize(value);
            break;
        case kReverbHighDamping:
            plate.setHighDamping(value);
            break;
        case kReverbLowDamping:
            plate.setLowDamping(value);
            break;
        case kReverbDensity:
            plate.setDensity(value);
            break;
        // Only kReverbMix gets here, as the other six indices have cases. An index added to
        // kApplyOrder without a case of its own would set the mix.
        default:
            plate.setMix(value);
            break;
        }
    }
}

void CReverbEffect::afterProcess() {
    CParameterSet* p = parameterSet();
    // While an editor update is under way the request stays set, and a later block takes it back.
    if (p == nullptr || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    p->setEditorRefreshed(false);
}

const char* CReverbEffect::factoryBankText(int32_t* lengthWithTerminator) {
    // The rows last only for this call and refer to the constant table; factoryBank_ is a member,
    // so the text's storage outlives the call.
    FactoryProgramRow rows[kReverbPrograms];
    for (int32_t k = 0; k < kReverbPrograms; ++k)
        rows[k] = {kFactoryPrograms[k].name, kFactoryPrograms[k].values};
    return FactoryBankText(parameterSet(), kReverbParameters, rows, kReverbPrograms, &factoryBank_,
                           lengthWithTerminator);
}

} // namespace audio
