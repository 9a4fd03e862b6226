// The noise-reduction effect on the plug-in base, and its DSP on the effect shell.
#include "audio/noise-reduction/NoiseReductionEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/framework/VersionInfo.h"
#include "audio/noise-reduction/NoiseReductionEditor.h"
#include "outside/win32-ui/MessageBox.h"

namespace audio {

namespace {

// Runs the reducer inside the plug-in: the DSP class aligns latency around it, and the effect
// class moves parameters, display data and stored state between host, records and DSP. prepare
// builds the DSP for the current rate, and resume wakes it and restores its state. Each
// processBlock then pushes changed parameters, processes, saves the state once when the transport
// stops, and pulls display values for the editor. The parameter records are the only link to the
// editor, and state_ is the scratch buffer for both saving and restoring.
constexpr int kFftSize = 1024;
constexpr int kMaxDelay = 8192;
constexpr float kLearningSeconds = 3.0f;

// One factory preset in decibels; makeFactoryBank converts the values to the 0 to 1 range of host
// parameters.
struct FactoryProgram {
    const char* name;
    float floorDb;  // -60 to 0
    float offsetDb; // -20 to 20
    bool freeze;
};

constexpr FactoryProgram kFactoryPrograms[] = {
    {"Gentle", -12.0f, 0.0f, false}, {"Medium", -20.0f, 0.0f, false}, {"Strong", -30.0f, 0.0f, false},
    {"Deep", -45.0f, 3.0f, false},   {"Hiss", -24.0f, -3.0f, false},
};

// The factory bank as the program store lays it out: per program the three host parameters as
// big-endian normalised floats, the state cell (all zero: never saved), the 64-byte name.
std::string makeFactoryBank() {
    std::vector<uint8_t> bank;
    // Shifting from the top byte down gives big-endian order whatever the byte order of the
    // machine: 0.5 has the bits 3F000000 and is stored as 3F 00 00 00.
    auto putFloat = [&bank](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int shift = 24; shift >= 0; shift -= 8) bank.push_back(static_cast<uint8_t>(bits >> shift));
    };
    for (const FactoryProgram& p : kFactoryPrograms) {
        // Maps -60 to 0 dB onto 0 to 1, so a floor of -12 becomes 48 / 60 = 0.8.
        putFloat((p.floorDb + 60.0f) / 60.0f);
        // Maps -20 to 20 dB onto 0 to 1, so an offset of 0 becomes 0.5 and one of 3 becomes 0.575.
        putFloat((p.offsetDb + 20.0f) / 40.0f);
        putFloat(p.freeze ? 1.0f : 0.0f);
        bank.insert(bank.end(), CSpectralNoiseReducer::kStateSize, 0);
        char name[kProgramNameSize] = {};
        // Copying one byte less than the array holds leaves the last zero in place, so a long name
        // is cut but still terminated.
        std::strncpy(name, p.name, kProgramNameSize - 1);
        bank.insert(bank.end(), name, name + kProgramNameSize);
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bank.size());
    // Each byte becomes two hex digits, high half first, which is why twice the bank size is
    // reserved.
    for (uint8_t byte : bank) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

} // namespace

// An output count of 0 means as many outputs as inputs. delayed_ holds one block of at least one
// frame, so processSubBlock must not be given more frames than that.
CNoiseReductionDsp::CNoiseReductionDsp(int channels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(channels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(channels, blockSize, outputChannels == 0 ? channels : outputChannels),
      reducer_(std::make_unique<CSpectralNoiseReducer>(channels, kFftSize, sampleRate, 1, 1)),
      delay_(channels, kMaxDelay), delayed_(channels, std::max(blockSize, 1)), channels_(channels) {
    reducer_->setReduction(0.5f);
    // Every channel count gets the mono form's latency: the paired form is earlier by one hop.
    delay_.setDelay(reducer_->latency() - reducer_->multichannelLatency());
}

// Reports the mono latency for every channel count, which holds because delay_ makes up the
// difference for the paired form.
int32_t CNoiseReductionDsp::getLatency() {
    return reducer_->latency();
}

// Clears the reducer and the dry delay together so that no old audio is heard after a restart. A
// restored state has to be loaded after this call, as resume does.
void CNoiseReductionDsp::onWake() {
    reducer_->reset();
    delay_.reset();
    CPluginDsp::onWake();
}

int32_t CNoiseReductionDsp::onSleep() {
    reducer_->reset();
    delay_.reset();
    return 0;
}

// Hands the block to the blocked processor, whose per-block work is processSubBlock.
void CNoiseReductionDsp::processCore(float** inputs, float** work, int frames) {
    CBlockedProcessor::process(inputs, work, frames);
}

// One channel already has the reported latency and goes straight to the reducer. More channels
// pass through delay_ first, which adds the missing hop.
void CNoiseReductionDsp::processSubBlock(float** in, float** out, int frames) {
    if (channels_ == 1) {
        reducer_->process(in, out, frames);
        return;
    }
    delay_.process(in, delayed_.rows, frames);
    reducer_->process(delayed_.rows, out, frames);
}

// display_ is sized for the spectrum and also takes the noise profile in pullDisplay, so it must
// be large enough for both.
CNoiseReductionEffect::CNoiseReductionEffect(vst2::HostCallback host)
    : CPluginEffect(host, 1, 1, vst2::FourCC("QV71"), 3, 4, 5), display_(CSpectralNoiseReducer::kGainBands),
      state_(CSpectralNoiseReducer::kStateSize) {
    checkEffectLibraryVersion();
}

// The DSP goes only after unprepare has ended processing. The parameter set is owned here, and its
// pointer is cleared so that the base destructor does not find a deleted object.
CNoiseReductionEffect::~CNoiseReductionEffect() {
    unprepare();
    dsp_.reset();
    delete parameterSet();
    setParameterSet(nullptr);
}

// The parameter set has to exist before the editor, which receives its pointer. A second call
// keeps the existing set.
int32_t CNoiseReductionEffect::initialise() {
    if (parameterSet() == nullptr) setParameterSet(new CNoiseReductionParameters());
    const SkinDescriptor skin{kNoiseReductionSkin, kNoiseReductionSkin, kNoiseReductionSkin};
    // The base owns the editor from here on.
    auto* view = new CNoiseReductionEditor(this, parameterSet(), &skin);
    view->loadSkin();
    parameterSet()->setTracked(kStateRecord, false);
    return initPrograms();
}

// Without a parameter set the value shown is 0. Freeze counts as on above 0.5, the same limit
// pushParameters uses.
void CNoiseReductionEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    const float value = parameterSet() != nullptr ? parameterSet()->getValue(index) : 0.0f;
    if (index == kFloorRecord || index == kOffsetRecord)
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.1f", value);
    else if (index == kFreezeRecord)
        std::snprintf(text, vst2::kMaxParamStrLen, "%s", value > 0.5f ? "on" : "off");
    else
        std::snprintf(text, vst2::kMaxParamStrLen, "%2.2f", value);
}

void CNoiseReductionEffect::suspend() {
    if (dsp_) dsp_->onSleep();
}

// Rebuilds the DSP first if the configuration changed, so that waking and restoring act on the new
// one. Needs the parameter set from initialise as soon as a DSP exists.
void CNoiseReductionEffect::resume() {
    if (configurationChanged()) prepare();
    // Learning starts over with every resume except in this one host, where the progress made so
    // far is kept.
    if (!isHostWaveLab()) {
        learnedSamples_ = 0;
        learning_ = true;
    }
    if (dsp_) {
        dsp_->onWake();
        // Restoring comes after onWake because onWake resets the reducer and would wipe the
        // restored state.
        parameterSet()->getBlob(kStateRecord, state_.data(), CSpectralNoiseReducer::kStateSize, 0);
        dsp_->restoreState(state_.data());
    }
}

int32_t CNoiseReductionEffect::getPlugCategory() {
    return vst2::kPlugCategRestoration;
}

// Only notes the wanted input count, or -1 for no wish, and raises the change flag; the DSP is
// rebuilt at the next resume. The output arrangement is not read.
bool CNoiseReductionEffect::setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                                                  vst2::VstSpeakerArrangement*) {
    requestedChannels_ = input != nullptr ? input->numChannels : -1;
    raiseConfigurationChanged();
    return true;
}

bool CNoiseReductionEffect::getEffectName(char* text) {
    if (text != nullptr) std::strcpy(text, kEffectName);
    return true;
}

bool CNoiseReductionEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, kVendorName);
    return true;
}

bool CNoiseReductionEffect::getProductString(char* text) {
    return getEffectName(text);
}

float CNoiseReductionEffect::currentSampleRate() {
    return getSampleRate();
}

// A block size of 0 or less from the host is raised to 1 so that the buffers are never empty.
void CNoiseReductionEffect::createDsp(int32_t inputChannels, int32_t sampleRate, int32_t outputChannels) {
    dsp_ = std::make_unique<CNoiseReductionDsp>(inputChannels, sampleRate, outputChannels,
                                                std::max(getBlockSize(), 1));
}

// Returns 1 when a DSP is ready and 0 when the rate was refused. An earlier DSP is always torn
// down first.
int32_t CNoiseReductionEffect::prepare() {
    if (isPrepared()) {
        unprepare();
        dsp_.reset();
    }
    const float rate = currentSampleRate();
    // A rate that is no number, or one no audio interface runs at, is refused like a low one: the
    // DSP's integer rate and its one-second dry line would otherwise be undefined or enormous.
    if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate)) {
        dsp_.reset();
        win32::MessageBoxA(0, kRateMessage, kEffectName, win32::kMbSystemModal);
    } else {
        const int32_t wanted = requestedChannels_ >= 0 ? requestedChannels_ : inputsInUse();
        // Both limits are 1, so the effect runs with one channel whatever was requested.
        channelsInUse_ = std::clamp(wanted, 1, 1);
        createDsp(channelsInUse_, static_cast<int>(rate), channelsInUse_);
        setInitialDelay(dsp_->getLatency());
        pushParameters();
        setPrepared(true);
    }
    // The new DSP starts with its own defaults and pushParameters sends only changed records.
    // Marking them here makes the next block send the whole set.
    if (parameterSet() != nullptr) parameterSet()->markAllTracked();
    return isPrepared() ? 1 : 0;
}

// While a program is being recalled nothing is sent, so the DSP does not see a half-loaded set.
// The change marks stay up, and the first block after the recall delivers the values.
void CNoiseReductionEffect::pushParameters() {
    CParameterSet* p = parameterSet();
    if (p == nullptr || dsp_ == nullptr || p->recallDepth() > 0 || p->changedCount() == 0) return;
    if (p->isChanged(kFloorRecord)) dsp_->setFloor(p->getValueAndClear(kFloorRecord));
    if (p->isChanged(kOffsetRecord)) dsp_->setThresholdOffset(p->getValueAndClear(kOffsetRecord));
    if (p->isChanged(kFreezeRecord)) dsp_->setFreeze(p->getValueAndClear(kFreezeRecord) > 0.5f);
}

// Fills the display records at most once per editor refresh: it runs only when the refreshed flag
// is up and lowers it at the end. It also holds back while the editor is in the middle of an
// update.
void CNoiseReductionEffect::pullDisplay() {
    CParameterSet* p = parameterSet();
    if (p == nullptr || dsp_ == nullptr || p->editorUpdateDepth() > 0 || !p->editorRefreshed()) return;
    p->setValue(kNoiseLevelRecord, dsp_->noiseLevel());
    // Both reads share display_, so the spectrum has to be stored before the profile overwrites
    // it.
    dsp_->getSpectrum(display_.data());
    p->setBlob(kSpectrumRecord, display_.data(), CSpectralNoiseReducer::kGainBands * 4, 0);
    dsp_->getNoiseProfile(display_.data());
    p->setBlob(kProfileRecord, display_.data(), CSpectralNoiseReducer::kHistogramBands * 4, 0);
    p->setEditorRefreshed(false);
}

void CNoiseReductionEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    pushParameters();
    setInBlock(true);
    if (learning_) {
        dsp_->setUseStoredProfile(true);
        // The first sample is a quick test that usually spares the scan. One nonzero sample makes
        // the whole block count; a block of pure silence does not advance the learning time.
        bool signal = frames > 0 && inputs[0][0] != 0.0f;
        for (int32_t c = 0; c < channelsInUse_ && !signal; ++c)
            for (int32_t i = 0; i < frames && !signal; ++i) signal = inputs[c][i] != 0.0f;
        if (signal) learnedSamples_ += static_cast<float>(frames);
        dsp_->process(inputs, outputs, frames, accumulate);
        // At 44100 Hz the limit is 132300 samples, so with blocks of 512 learning ends after the
        // 259th block with signal, at 132608.
        if (learnedSamples_ / currentSampleRate() > kLearningSeconds) {
            learning_ = false;
            dsp_->setUseStoredProfile(false);
            learnedSamples_ = 0;
        }
    } else {
        dsp_->process(inputs, outputs, frames, accumulate);
    }
    // When the host gives no time information, the last known transport state stays in force.
    if (const vst2::VstTimeInfo* info = getTimeInfo(vst2::kVstTransportPlaying))
        transportPlaying_ = (info->flags & vst2::kVstTransportPlaying) != 0;
    // stateSaved_ limits this to one save per stop; it is lowered again when the transport plays.
    // transportPlaying_ starts as true, so nothing is saved before the host reports a stop.
    if (!transportPlaying_ && !stateSaved_) {
        stateSaved_ = true;
        saveStateRecord();
    }
    if (transportPlaying_) stateSaved_ = false;
    // The in-block flag stays up while the display values are read from the DSP: a prepare on another
    // thread waits for it before it deletes the DSP.
    pullDisplay();
    setInBlock(false);
}

void CNoiseReductionEffect::saveStateRecord() {
    if (!dsp_ || parameterSet() == nullptr) return;
    dsp_->saveState(state_.data());
    parameterSet()->setBlob(kStateRecord, state_.data(), CSpectralNoiseReducer::kStateSize, 0);
}

// The state record is refreshed first so that the program is stored with the reducer's present
// state, not that of the last stop.
void CNoiseReductionEffect::storeProgram(int32_t program) {
    saveStateRecord();
    CPluginEffect::storeProgram(program);
}

// The text is built on the first call and lives until the program ends, so the caller must not
// free it. The length counts the final zero.
const char* CNoiseReductionEffect::factoryBankText(int32_t* lengthWithTerminator) {
    static const std::string text = makeFactoryBank();
    if (lengthWithTerminator != nullptr) *lengthWithTerminator = static_cast<int32_t>(text.size() + 1);
    return text.c_str();
}

// Every path after raising the recall depth must reach the matching lowering, or pushParameters
// would stay blocked.
void CNoiseReductionEffect::recallProgram(int32_t program) {
    CParameterSet* p = parameterSet();
    if (p == nullptr) return;
    p->raiseRecallDepth();
    CPluginEffect::recallProgram(program);
    if (dsp_) {
        p->getBlob(kStateRecord, state_.data(), CSpectralNoiseReducer::kStateSize, 0);
        dsp_->restoreState(state_.data());
    }
    // The recalled profile is used for a fresh learning period, counted from zero.
    learnedSamples_ = 0;
    learning_ = true;
    p->lowerRecallDepth();
}

} // namespace audio
