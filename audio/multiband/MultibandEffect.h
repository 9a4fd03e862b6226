// The multiband compressor effect: stereo, three bands at two crossovers, each with its own
// compressor, 20 host parameters, a program-recall record and three meter records, ten programs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/multiband/MultibandDsp.h"

namespace audio {

// Parameter records of the effect (the host sees 0 to 19); band b's compressor is at 5 + 5 b.
enum MultibandRecord : int32_t {
    kMultibandSolo = 0,
    kMultibandMakeUp = 1,
    kMultibandBandSelect = 2,
    kMultibandCrossover1 = 3,
    kMultibandCrossover2 = 4,
    kMultibandThreshold = 5,
    kMultibandRatio = 6,
    kMultibandAttack = 7,
    kMultibandRelease = 8,
    kMultibandBandGain = 9,
    kMultibandRecalling = 20,
    kMultibandReduction = 21,
};
inline constexpr int32_t kMultibandVstParameters = 20;
inline constexpr int32_t kMultibandRecords = 24;
inline constexpr int32_t kMultibandPrograms = 10;
inline constexpr int32_t kMultibandChannels = 2;
inline constexpr int32_t kMultibandSkin = 2001;
// The least normalised distance of the crossovers, and the ranges each may take.
inline constexpr float kCrossoverSpacing = 0.041666f;
inline constexpr float kCrossover1Low = 0.0953217f;
inline constexpr float kCrossover1High = 0.777417f;
inline constexpr float kCrossover2Low = 0.136989f;
inline constexpr float kCrossover2High = 0.819083f;

class CMultibandParameters : public CParameterSet {
public:
    CMultibandParameters() : CParameterSet(kMultibandRecords) {}
    ~CMultibandParameters() override = default;
};

class CMultibandEffect : public CPluginEffect {
public:
    explicit CMultibandEffect(vst2::HostCallback host);
    ~CMultibandEffect() override;

    void setParameter(int32_t index, float value) override;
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
    // Record 20 is 1 while the program's values pass through setParameter, so its rules stand aside.
    void recallProgram(int32_t program) override;
    void createDsp(int32_t channels, int32_t sampleRate, int32_t outputs) override;
    // Changed parameters to the DSP: thresholds, ratios, attacks, releases, band gains, crossovers,
    // solo, band select, make-up; nothing while a program recall is under way.
    void beforeProcess() override;
    // The three gain reductions into records 21 to 23, once per editor refresh.
    void afterProcess() override;

    CMultibandDsp* dsp() const { return dsp_.get(); }

protected:
    // The ten factory programs; program 0 holds the skin's defaults.
    const char* factoryBankText(int32_t* lengthWithTerminator) override;
    void setDsp(std::unique_ptr<CMultibandDsp> dsp) { dsp_ = std::move(dsp); }

private:
    std::unique_ptr<CMultibandDsp> dsp_;
    std::string factoryBank_;
};

} // namespace audio
