// The equaliser effect: one channel through the output gain, the low band, three mid bands and the
// high band of its DSP, 21 host parameters and the response record for the editor, ten programs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "audio/equaliser/EqualiserDsp.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"

namespace audio {

inline constexpr int32_t kEqPrograms = 10;
inline constexpr int32_t kEqSkin = 2001;

class CEqualizerParameters : public CParameterSet {
public:
    CEqualizerParameters() : CParameterSet(kEqRecords) {}
};

class CEqualizerEffect : public CPluginEffect {
public:
    explicit CEqualizerEffect(vst2::HostCallback host);
    ~CEqualizerEffect() override;

    // Mid and high frequencies are held at maxFrequency; the DSP takes the value at once only when
    // no block holds it.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    // Stores the current program, recalls the new one; its values reach the DSP as setParameter's do.
    void setProgram(int32_t program) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void suspend() override;
    void resume() override;
    bool setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                               vst2::VstSpeakerArrangement* output) override;
    int32_t getPlugCategory() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    int32_t getVstVersion() override;

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;
    int32_t prepare() override;
    int32_t initialise() override;
    int32_t getNumConnectedInputs() override;
    int32_t getNumConnectedOutputs() override;
    const char* factoryBankText(int32_t* lengthWithTerminator) override;
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override;
    // Changed parameters to the DSP, unless a program recall holds the parameter set.
    void beforeProcess() override;
    // The response into record 21, once per editor refresh.
    void afterProcess() override;

    // The response record's 259 points into points when the DSP published a new one, taken while no
    // block can write it; false otherwise.
    bool takeResponse(float* points);

    CEqualizerDsp* dsp() const { return dsp_.get(); }
    float maxFrequency() const { return maxFrequency_; }
    int32_t arrangementChannels() const { return arrangementChannels_; }

protected:
    void setDsp(std::unique_ptr<CEqualizerDsp> dsp) { dsp_ = std::move(dsp); }

private:
    // The hand-over from the interface thread: only when the DSP lock is free (no block inside the
    // DSP, no prepare replacing it) are the values applied at once; otherwise the next block applies
    // them.
    void pushFromInterface();
    void lockDsp();
    void unlockDsp() { dspLock_.clear(std::memory_order_release); }

    std::unique_ptr<CEqualizerDsp> dsp_;
    std::atomic_flag dspLock_;
    int32_t arrangementChannels_ = -1;
    int32_t channels_ = 1;
    float maxFrequency_ = 20000.0f;
};

} // namespace audio
