// The dynamics effect: up to six channels through the auto-gate, compressor, expander, soft clipper
// and peak limiter of its DSP, 19 host parameters and four meter records for the editor, ten programs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "audio/dynamics/DynamicsDsp.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"

namespace audio {

// Parameter records of the effect (the host sees 0 to 18).
enum DynamicsRecord : int32_t {
    kGateOn = 0,
    kGateThreshold = 1,
    kGateAttack = 2,
    kGateRelease = 3,
    kGateHold = 4,
    kCompressorOn = 5,
    kCompressorThreshold = 6,
    kCompressorRatio = 7,
    kCompressorAttack = 8,
    kCompressorRelease = 9,
    kCompressorAutoRelease = 10,
    kCompressorMakeUp = 11,
    kExpanderOn = 12,
    kExpanderThreshold = 13,
    kExpanderRatio = 14,
    kLimiterOn = 15,
    kLimiterThreshold = 16,
    kLimiterRelease = 17,
    kClipperOn = 18,
    kCompressorReductionMeter = 19,
    kExpanderReductionMeter = 20,
    kGateStateMeter = 21,
    kLimiterMeter = 22,
};
inline constexpr int32_t kDynamicsVstParameters = 19;
inline constexpr int32_t kDynamicsRecords = 23;
inline constexpr int32_t kDynamicsPrograms = 10;
inline constexpr int32_t kDynamicsChannels = 6;
inline constexpr int32_t kDynamicsSkin = 2001;

// True for the six switch parameters (0, 5, 10, 12, 15, 18).
bool IsDynamicsSwitch(int32_t index);

class CDynamicsParameters : public CParameterSet {
public:
    CDynamicsParameters() : CParameterSet(kDynamicsRecords) {}
};

class CDynamicsEffect : public CPluginEffect {
public:
    explicit CDynamicsEffect(vst2::HostCallback host);
    ~CDynamicsEffect() override;

    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    void suspend() override;
    void resume() override;
    bool string2parameter(int32_t index, char* text) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;

    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override;
    int32_t prepare() override;
    int32_t initialise() override;
    // The ten factory programs, in the ranges the skin gave the parameters.
    const char* factoryBankText(int32_t* lengthWithTerminator) override;
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override;
    // Changed parameters to the DSP, in the order 0-9, 11, 10, 12-15, 18, 16, 17; nothing while a
    // program recall is under way.
    void beforeProcess() override;
    // The four meters into records 19 to 22, once per editor refresh.
    void afterProcess() override;

    CDynamicsDsp* dsp() const { return dsp_.get(); }

protected:
    // The DSP createDsp made (null: none).
    void setDsp(std::unique_ptr<CDynamicsDsp> dsp) { dsp_ = std::move(dsp); }

private:
    std::unique_ptr<CDynamicsDsp> dsp_;
    std::string factoryBank_;
};

} // namespace audio
