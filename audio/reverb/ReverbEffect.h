// The reverb effect: up to two channels through the plate reverberator of its DSP, seven host
// parameters, ten programs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/reverb/PlateReverb.h"

namespace audio {

// Parameter records of the effect.
enum ReverbRecord : int32_t {
    kReverbPreDelay = 0,
    kReverbAbsorption = 1,
    kReverbSize = 2,
    kReverbDensity = 3,
    kReverbLowDamping = 4,
    kReverbHighDamping = 5,
    kReverbMix = 6,
};
inline constexpr int32_t kReverbParameters = 7;
inline constexpr int32_t kReverbPrograms = 10;
inline constexpr int32_t kReverbSkin = 2001;

class CReverbParameters : public CParameterSet {
public:
    CReverbParameters() : CParameterSet(kReverbParameters) {}
};

class CReverbEffect : public CPluginEffect {
public:
    explicit CReverbEffect(vst2::HostCallback host);
    ~CReverbEffect() override;

    void getParameterDisplay(int32_t index, char* text) override;
    // "Absorption" for parameter 1 whatever the skin names it.
    void getParameterName(int32_t index, char* text) override;
    // Cuts the tail.
    void suspend() override;
    void resume() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;
    int32_t prepare() override;
    int32_t initialise() override;
    const char* factoryBankText(int32_t* lengthWithTerminator) override;
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override;
    // Changed parameters to the plate in the order 0, 1, 2, 5, 4, 3, 6; the absorption normalised.
    void beforeProcess() override;
    // Only takes the editor's request back: the reverb sends nothing to its editor.
    void afterProcess() override;

    CReverbDsp* dsp() const { return dsp_.get(); }

protected:
    void setDsp(std::unique_ptr<CReverbDsp> dsp) { dsp_ = std::move(dsp); }

private:
    std::unique_ptr<CReverbDsp> dsp_;
    std::string factoryBank_;
};

} // namespace audio
