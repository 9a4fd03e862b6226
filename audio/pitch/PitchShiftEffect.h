// The pitch shifter effect Umbrel: up to six channels shifted by the same amount without changing
// their duration, three host parameters (pitch in semitones, fine tuning in cents, the mode switch)
// and ten programs; the host is told the engine's delay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/pitch/PitchShiftDsp.h"

namespace audio {

enum PitchShiftRecord : int32_t { kPitchSemitones = 0, kPitchFineCents = 1, kPitchModeSwitch = 2 };
inline constexpr int32_t kPitchShiftParameters = 3;
inline constexpr int32_t kPitchShiftPrograms = 10;
inline constexpr int32_t kPitchShiftChannels = 6;
inline constexpr int32_t kPitchShiftSkin = 2001;

class CPitchShiftParameters : public CParameterSet {
public:
    CPitchShiftParameters() : CParameterSet(kPitchShiftParameters) {}
};

class CPitchShiftEffect : public CPluginEffect {
public:
    explicit CPitchShiftEffect(vst2::HostCallback host);
    ~CPitchShiftEffect() override;

    // Host and editor values outside 0..1 (or no number) are held to the record's range.
    void setParameter(int32_t index, float value) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void suspend() override;
    void resume() override;
    // Keeps the output arrangement's channel count for the next prepare.
    bool setSpeakerArrangement(vst2::VstSpeakerArrangement* input,
                               vst2::VstSpeakerArrangement* output) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    int32_t getVstVersion() override { return 2200; }
    int32_t canDo(char*) override { return 0; }

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;
    int32_t prepare() override;
    int32_t initialise() override;
    const char* factoryBankText(int32_t* lengthWithTerminator) override;
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override;
    // Changed parameters 0, 1, 2 to the DSP in that order; nothing while a program recall holds them.
    void beforeProcess() override;
    // Clears the editor's request mark: the pitch shifter publishes nothing back.
    void afterProcess() override;

    CPitchShiftDsp* dsp() const { return dsp_.get(); }
    int32_t arrangementChannels() const { return arrangementChannels_; }
    int32_t channels() const { return channels_; }

protected:
    void setDsp(std::unique_ptr<CPitchShiftDsp> dsp) { dsp_ = std::move(dsp); }

private:
    std::unique_ptr<CPitchShiftDsp> dsp_;
    int32_t arrangementChannels_ = -1;
    int32_t channels_ = 1;
    std::string factoryBank_;
};

} // namespace audio
