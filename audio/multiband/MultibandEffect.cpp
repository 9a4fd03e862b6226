// The multiband compressor effect on the plug-in base.
#include "audio/multiband/MultibandEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/multiband/MultibandEditor.h"

namespace audio {

namespace {

// Carries host parameter changes to a three-band compressor DSP and its gain reductions back to
// the editor, with the parameter set as the state all sides share. setParameter applies the
// crossover and band-select rules, stores the value and tells the editor; beforeProcess later
// hands changed records to the DSP in plain units, and afterProcess returns the meter values.
// initialise must run before the effect is of use, since the constructor makes neither parameters
// nor editor, and the DSP exists only after a prepare. For that reason the methods test both
// pointers before using them.
constexpr char kEffectName[] = "Multiband";
constexpr char kVendorName[] = "Orvelle GmbH";
// Rates the DSP is built for; at others the effect stays unprepared and passes nothing to a DSP.
constexpr float kLowestRate = 8000.0f;
constexpr float kHighestRate = 192000.0f;
// Names the effect gives itself; the skin names the other records.
constexpr const char* kFixedNames[] = {"MakeUp", "BandSelect", "CrossoverFreq1", "CrossoverFreq2"};
// Indexed by the plain band number. string2parameter spells the same words out itself, so a name
// changed here must change there too or a displayed text no longer reads back.
constexpr const char* kBandNames[] = {"Low", "Mid", "High"};

// The band a compressor control belongs to (0 to 2), or -1.
int32_t BandOf(int32_t index) {
    // Integer division groups the five controls of each band: index 12 gives (12 - 5) / 5 = 1, the
    // mid band. Indices 0 to 4 and the records from 20 up give -1.
    return index >= kMultibandThreshold && index < kMultibandVstParameters ? (index - kMultibandThreshold) / 5
                                                                           : -1;
}

bool ReadNumber(const char* text, float* value) {
    // Text after the number is ignored, so "-12 dB" reads as -12. The finite test is needed
    // because %f also accepts "inf" and "nan"; an empty text makes sscanf return EOF, which is not
    // 1.
    return std::sscanf(text, "%f", value) == 1 && std::isfinite(*value);
}

struct FactoryProgram {
    const char* name;
    float values[kMultibandVstParameters];
};

// Plain values in parameter order: solo, make-up dB, selected band, both crossovers as log2 of Hz,
// then per band threshold dB, ratio, attack ms, release ms and gain dB.
constexpr FactoryProgram kFactoryPrograms[kMultibandPrograms] = {
    {"Default", {0, 0, 1, 7.69f, 11.06f, -20, 2, 1, 100, 0, -20, 2, 1, 100, 0, -20, 2, 1, 100, 0}},
    {"Gentle Glue",
     {0, 1, 1, 7.643856f, 11.287712f, -24, 1.5f, 10, 200, 0, -24, 1.5f, 10, 200, 0, -24, 1.5f, 10, 200, 0}},
    {"Broadcast", {0, 3, 1, 7.228819f, 11.965784f, -30, 4, 5, 150, 0, -28, 3, 10, 150, 0, -30, 4, 2, 100, 0}},
    {"Bass Tamer",
     {0, 0, 0, 7.321928f, 10.965784f, -30, 6, 5, 150, -2, -20, 1, 1, 100, 0, -20, 1, 1, 100, 0}},
    {"De-Esser",
     {0, 0, 2, 10.965784f, 12.287712f, -20, 1, 1, 100, 0, -20, 1, 1, 100, 0, -36, 8, 0.5f, 50, 0}},
    {"Vocal Presence",
     {0, 2, 1, 7.965784f, 11.550747f, -24, 2, 10, 150, -2, -26, 3, 5, 120, 2, -24, 2, 2, 100, 1}},
    {"Drum Punch", {0, 2, 0, 6.643856f, 12.287712f, -18, 4, 20, 100, 2, -22, 3, 5, 80, 0, -24, 2, 1, 80, 1}},
    {"Mastering",
     {0, 1.5f, 1, 7.491853f, 11.451211f, -18, 2, 10, 250, 0, -16, 1.5f, 10, 250, 0, -18, 2, 5, 200, 0}},
    {"Heavy Limit",
     {0, 6, 1, 7.69f, 11.06f, -40, 20, 0.1f, 50, 0, -40, 20, 0.1f, 50, 0, -40, 20, 0.1f, 50, 0}},
    {"Mid Band Solo", {1, 0, 1, 7.69f, 11.06f, -20, 2, 1, 100, 0, -20, 2, 1, 100, 0, -20, 2, 1, 100, 0}},
};

} // namespace

CMultibandEffect::CMultibandEffect(vst2::HostCallback host)
    : CPluginEffect(host, kMultibandChannels, kMultibandChannels, vst2::FourCC("QV72"),
                    kMultibandVstParameters, kMultibandVstParameters, kMultibandPrograms) {
    enableSnapshots(false);
    checkEffectLibraryVersion();
}

CMultibandEffect::~CMultibandEffect() {
    // The order matters: unprepare runs while the parameters and the DSP still exist. The pointer
    // is then cleared because the base destructor runs after this body and must not find a deleted
    // set. Deleting null is harmless if initialise never ran.
    unprepare();
    delete parameterSet();
    setParameterSet(nullptr);
    dsp_.reset();
}

int32_t CMultibandEffect::initialise() {
    // The set comes first because the editor is built on it, and the skin is loaded before the
    // programs because it supplies record names and defaults. A repeated call keeps the existing
    // set.
    if (parameterSet() == nullptr) setParameterSet(new CMultibandParameters());
    const SkinDescriptor skin{kMultibandSkin, kMultibandSkin, kMultibandSkin};
    // The base owns the editor from here on.
    auto* view = new CMultibandEditor(this, parameterSet(), &skin);
    view->loadSkin();
    return initPrograms();
}

void CMultibandEffect::setParameter(int32_t index, float value) {
    CParameterSet* p = parameterSet();
    if (p == nullptr) return;
    CPluginEditor* view = pluginEditor();
    // A host value that holdHostValue refuses is dropped here, before it can move a record, the
    // selected band or the editor.
    if (index < kMultibandVstParameters && !holdHostValue(value)) return;
    if (index < kMultibandVstParameters && p->getValue(kMultibandRecalling) == 0.0f) {
        if (index == kMultibandCrossover1) {
            // The spacing is applied before the range. The two ranges are offset by that same
            // spacing (0.777417 + 0.041666 = 0.819083), so while the other crossover is within its
            // own range the clamp does not bring the pair closer again. Changing one of these
            // constants means changing the others.
            value = std::min(value, p->getNormalisedNoClear(kMultibandCrossover2) - kCrossoverSpacing);
            value = std::clamp(value, kCrossover1Low, kCrossover1High);
        } else if (index == kMultibandCrossover2) {
            value = std::max(value, p->getNormalisedNoClear(kMultibandCrossover1) + kCrossoverSpacing);
            value = std::clamp(value, kCrossover2Low, kCrossover2High);
        } else if (const int32_t band = BandOf(index); band >= 0) {
            // Touching a band's control selects that band.
            p->setValue(kMultibandBandSelect, static_cast<float>(band));
            // The editor takes normalised values, so bands 0, 1 and 2 go out as 0, 0.5 and 1,
            // while the record above holds the plain number.
            if (view != nullptr) view->setParameter(kMultibandBandSelect, 0.5f * static_cast<float>(band));
        }
    }
    if (index < kMultibandVstParameters) {
        p->setPlainValue(index, value);
        // Stepped records snap to their step.
        value = p->toNormalised(index, p->toPlain(index, value));
    } else {
        // Records from 20 up are internal, the recall flag and the meters, and take the value as
        // it is, without scaling or steps.
        p->setValue(index, value);
    }
    // Told last, so that the control shows the value after limits and snapping, not the one asked
    // for.
    if (view != nullptr) view->setParameter(index, value);
}

void CMultibandEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    if (index == kMultibandSolo) {
        std::snprintf(text, vst2::kMaxParamStrLen, "%s", value < 0.5f ? "Off" : "On");
    } else if (index == kMultibandBandSelect) {
        // Nothing is written at 3 or more.
        if (value < 3.0f)
            std::snprintf(text, vst2::kMaxParamStrLen, "%s",
                          kBandNames[value < 1.0f   ? 0
                                     : value < 2.0f ? 1
                                                    : 2]);
    } else if (index == kMultibandCrossover1 || index == kMultibandCrossover2) {
        // The record holds log2 of Hz: 7.643856 becomes 200 after rounding by the added half. The
        // upper limit keeps the text to seven digits.
        std::snprintf(text, vst2::kMaxParamStrLen, "%d",
                      std::clamp(static_cast<int>(std::exp2(value) + 0.5f), 0, 9999999));
    } else {
        std::snprintf(text, vst2::kMaxParamStrLen, "%.2f", value);
    }
}

void CMultibandEffect::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    if (index >= kMultibandMakeUp && index <= kMultibandCrossover2)
        std::snprintf(text, kParameterTextSize, "%s", kFixedNames[index - kMultibandMakeUp]);
    else
        CPluginEffect::getParameterName(index, text);
}

void CMultibandEffect::suspend() {
    if (dsp_) dsp_->onSleep();
    if (auto* view = dynamic_cast<CMultibandEditor*>(pluginEditor())) view->resetMeters();
}

void CMultibandEffect::resume() {
    // A changed configuration is prepared first, so that the wake-up reaches the DSP in use
    // afterwards. There may still be none, hence the test below.
    if (configurationChanged()) prepare();
    if (dsp_) dsp_->onWake();
}

bool CMultibandEffect::string2parameter(int32_t index, char* text) {
    if (text == nullptr) return true;
    // Decimal commas become points in the caller's own buffer; otherwise "0,5" would stop at the
    // comma and read as 0 where the locale uses a point.
    for (char* c = text; *c != '\0'; ++c)
        if (*c == ',') *c = '.';
    CParameterSet* p = parameterSet();
    const ParameterRecord* record = p != nullptr ? p->record(index) : nullptr;
    if (record == nullptr) return true;
    // Starting from the current value means that an unknown word, or one in other capitals such as
    // "LOW", changes nothing.
    float value = p->getValue(index);
    auto is = [text](const char* a, const char* b, const char* c) {
        return std::strcmp(text, a) == 0 || std::strcmp(text, b) == 0 ||
               (c != nullptr && std::strcmp(text, c) == 0);
    };
    if (index == kMultibandSolo) {
        if (is("Off", "off", "0"))
            value = 0.0f;
        else if (is("On", "on", "1"))
            value = 1.0f;
    } else if (index == kMultibandBandSelect) {
        if (is("Low", "low", nullptr))
            value = 0.0f;
        else if (is("Mid", "mid", nullptr))
            value = 1.0f;
        else if (is("High", "high", nullptr))
            value = 2.0f;
    } else {
        float number = 0;
        // A text that reads as no number keeps the current value; a frequency of 0 Hz or below has
        // no logarithm and keeps it too.
        if (!ReadNumber(text, &number)) return true;
        if (index == kMultibandCrossover1 || index == kMultibandCrossover2) {
            if (!(number > 0.0f)) return true;
            number = std::log2(number);
        }
        value = number;
    }
    // The value is plain here, not normalised. The bounds are sorted first because std::clamp
    // needs the lower one first, and a record's min may exceed its max.
    p->setValue(index,
                std::clamp(value, std::min(record->min, record->max), std::max(record->min, record->max)));
    return true;
}

bool CMultibandEffect::getEffectName(char* text) {
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CMultibandEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

void CMultibandEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    processThroughDsp(dsp_.get(), inputs, outputs, frames, accumulate);
}

void CMultibandEffect::recallProgram(int32_t program) {
    CParameterSet* p = parameterSet();
    // Without the flag, the band controls passing through setParameter would replace the program's
    // own selected band: Bass Tamer selects band 0, but a high-band value arriving later would
    // select band 2. Its crossovers could also be held back by those of the previous program.
    if (p != nullptr) p->setValue(kMultibandRecalling, 1.0f);
    CPluginEffect::recallProgram(program);
    if (p != nullptr) p->setValue(kMultibandRecalling, 0.0f);
}

void CMultibandEffect::createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) {
    dsp_ = makeDsp<CMultibandDsp>(channels, sampleRate, outputs);
}

int32_t CMultibandEffect::prepare() {
    return prepareDsp(dsp_, kLowestRate, kHighestRate);
}

void CMultibandEffect::beforeProcess() {
    CParameterSet* p = parameterSet();
    // Returning here clears no change marks, so changes made during a recall or before a DSP
    // exists wait for a later block.
    if (p == nullptr || !dsp_ || p->recallDepth() > 0 || p->changedCount() == 0) return;
    // The plain value of a changed record, within the record's range whatever a chunk or host wrote.
    auto take = [p](int32_t index, float* value) {
        if (!p->isChanged(index)) return false;
        *value = p->getValueAndClear(index);
        const ParameterRecord* record = p->record(index);
        // This must precede the clamp, since every comparison with NaN is false and std::clamp
        // would pass it through.
        if (!std::isfinite(*value)) *value = record->defaultValue;
        *value = std::clamp(*value, std::min(record->min, record->max), std::max(record->min, record->max));
        return true;
    };
    float value = 0;
    using Setter = void (CMultibandDsp::*)(float, int);
    // The order must follow the records within a band, because the loop uses the position as an
    // offset: kind 2 of band 1 is record 5 + 2 + 5 = 12, the mid attack.
    const Setter setters[] = {&CMultibandDsp::setThreshold, &CMultibandDsp::setRatio,
                              &CMultibandDsp::setAttack, &CMultibandDsp::setRelease,
                              &CMultibandDsp::setBandGain};
    for (int32_t kind = 0; kind < 5; ++kind)
        for (int32_t band = 0; band < 3; ++band)
            if (take(kMultibandThreshold + kind + 5 * band, &value))
                (dsp_.get()->*setters[kind])(value, band);
    if (take(kMultibandCrossover1, &value)) dsp_->setCrossover(value, 1);
    if (take(kMultibandCrossover2, &value)) dsp_->setCrossover(value, 2);
    if (take(kMultibandSolo, &value)) dsp_->setSolo(value);
    if (take(kMultibandBandSelect, &value)) dsp_->setSelectedBand(static_cast<int>(value));
    if (take(kMultibandMakeUp, &value)) dsp_->setMakeUp(value);
}

void CMultibandEffect::afterProcess() {
    CParameterSet* p = parameterSet();
    // Nothing is written until the editor has refreshed since the last report; clearing the mark
    // at the end limits this to one report per refresh.
    if (p == nullptr || !dsp_ || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    // The reductions go straight to the records and the editor, past this class's setParameter,
    // and both receive the same unscaled figure.
    for (int32_t band = 0; band < 3; ++band)
        p->setValue(kMultibandReduction + band, dsp_->getReduction(band));
    if (CPluginEditor* view = pluginEditor())
        for (int32_t band = 0; band < 3; ++band)
            view->setParameter(kMultibandReduction + band, dsp_->getReduction(band));
    p->setEditorRefreshed(false);
}

const char* CMultibandEffect::factoryBankText(int32_t* lengthWithTerminator) {
    // The rows hold only pointers into the constant table, so this local array costs no copy of
    // the values.
    FactoryProgramRow rows[kMultibandPrograms];
    for (int32_t k = 0; k < kMultibandPrograms; ++k)
        rows[k] = {kFactoryPrograms[k].name, kFactoryPrograms[k].values};
    return FactoryBankText(parameterSet(), kMultibandVstParameters, rows, kMultibandPrograms, &factoryBank_,
                           lengthWithTerminator);
}

} // namespace audio
