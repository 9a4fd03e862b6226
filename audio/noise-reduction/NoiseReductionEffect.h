// The noise-reduction effect: one audio channel through the spectral noise reducer, its state and
// noise profile stored with the programs, and the stored profile in use for the first three
// seconds of signal after every (re)start while the live estimate settles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginDsp.h"
#include "audio/framework/PluginEffect.h"
#include "audio/noise-reduction/NoiseReducer.h"

namespace audio {

// Parameter records of the effect.
inline constexpr int32_t kFloorRecord = 0;
// Decibels added to the noise level to give the threshold. Records 0 to 2 are also the host
// parameter indices, so their order must match the factory bank.
inline constexpr int32_t kOffsetRecord = 1;
// A switch stored as a float: above 0.5 is on.
inline constexpr int32_t kFreezeRecord = 2;
// The reducer's state as a blob of kStateSize bytes, written by saveStateRecord and read back on
// resume and recall.
inline constexpr int32_t kStateRecord = 3;
// This record and the two after it carry measurements from pullDisplay to the editor's idle; they
// are not settings.
inline constexpr int32_t kNoiseLevelRecord = 4;
// A blob of kHistogramBands floats.
inline constexpr int32_t kProfileRecord = 5;
// A blob of kGainBands floats.
inline constexpr int32_t kSpectrumRecord = 6;
// The size of the parameter set; it must grow with each record added above.
inline constexpr int32_t kNoiseReductionRecords = 7;
// The skin resource of the effect.
inline constexpr int32_t kNoiseReductionSkin = 2001;
// Rates the effect runs at; others are refused with the message below.
inline constexpr float kLowestSampleRate = 32000.0f;
// Both limits are themselves accepted by prepare.
inline constexpr float kHighestSampleRate = 768000.0f;
inline constexpr char kRateMessage[] = "Sorry, incompatible sampling-frequency!";
inline constexpr char kEffectName[] = "Quelmar";
inline constexpr char kVendorName[] = "Orvelle GmbH";

class CNoiseReductionParameters : public CParameterSet {
public:
    CNoiseReductionParameters() : CParameterSet(kNoiseReductionRecords) {}
};

// Joins two bases: the plug-in shell calls processCore, which passes the audio to the blocked
// processor, and that works through processSubBlock. The setters and getters forward to the
// reducer without locking.
class CNoiseReductionDsp : public CPluginDsp, public CBlockedProcessor {
public:
    CNoiseReductionDsp(int channels, int sampleRate, int outputChannels, int blockSize);

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override;
    void onWake() override;
    int32_t onSleep() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    void setFloor(float dB) { reducer_->setFloor(dB); }
    void setThresholdOffset(float dB) { reducer_->setThresholdOffset(dB); }
    void setFreeze(bool on) { reducer_->setFreeze(on); }
    void setUseStoredProfile(bool on) { reducer_->setUseStoredProfile(on); }
    float noiseLevel() const { return reducer_->noiseLevel(); }
    // The caller supplies room for kGainBands floats.
    void getSpectrum(float* bands) const { reducer_->getSpectrum(bands); }
    // The caller supplies room for kHistogramBands floats.
    void getNoiseProfile(float* bands) const { reducer_->getNoiseProfile(bands); }
    // The record must hold kStateSize bytes.
    void saveState(void* record) { reducer_->saveState(record); }
    void restoreState(const void* record) { reducer_->restoreState(record); }
    CSpectralNoiseReducer& reducer() { return *reducer_; }

private:
    std::unique_ptr<CSpectralNoiseReducer> reducer_;
    // Delays the input of the multichannel form by the difference between the mono and the paired
    // latency; unused with one channel.
    CDelayLine delay_;
    // Holds the delayed input between delay_ and the reducer, one sub-block at a time.
    CChannelBuffer delayed_;
    int channels_;
};

// Owns the DSP, the parameter set and the scratch buffers. A DSP exists only after prepare has
// accepted the sample rate, so the methods that can run earlier test for it.
class CNoiseReductionEffect : public CPluginEffect {
public:
    explicit CNoiseReductionEffect(vst2::HostCallback host);
    ~CNoiseReductionEffect() override;

    void getParameterDisplay(int32_t index, char* text) override;
    void suspend() override;
    void resume() override;
    int32_t getPlugCategory() override;
    bool setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                               vst2::VstSpeakerArrangement* output) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;
    int32_t prepare() override;
    int32_t initialise() override;
    void storeProgram(int32_t program) override;
    void recallProgram(int32_t program) override;
    // The five factory programs: floor, offset and freeze, no stored state yet.
    const char* factoryBankText(int32_t* lengthWithTerminator) override;

    void createDsp(int32_t inputChannels, int32_t sampleRate, int32_t outputChannels) override;
    virtual void pushParameters();
    virtual void pullDisplay();
    // prepare, the learning time and the editor all take the rate from here, so an override
    // changes it for all of them.
    virtual float currentSampleRate();

    CNoiseReductionDsp* dsp() const { return dsp_.get(); }
    bool learning() const { return learning_; }
    float learnedSamples() const { return learnedSamples_; }
    int32_t channelsInUse() const { return channelsInUse_; }
    int32_t requestedChannels() const { return requestedChannels_; }

private:
    void saveStateRecord();

    // Empty until prepare succeeds and again after a refused rate.
    std::unique_ptr<CNoiseReductionDsp> dsp_;
    std::vector<float> display_;
    std::vector<uint8_t> state_;
    // Samples counted in blocks with signal since learning began, not seconds.
    float learnedSamples_ = 0;
    // While true, processBlock keeps the reducer on the stored profile.
    bool learning_ = true;
    bool transportPlaying_ = true;
    bool stateSaved_ = false;
    // The host's wish, with -1 meaning none; prepare then falls back to inputsInUse.
    int32_t requestedChannels_ = -1;
    // The count the DSP was really built with, after clamping.
    int32_t channelsInUse_ = 1;
};

} // namespace audio
