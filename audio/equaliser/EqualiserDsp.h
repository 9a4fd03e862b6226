// The equaliser's DSP: the output gain and the seven filter sections in series on every sub-block,
// the parameters taken from the parameter set only where they really changed, and the summed
// magnitude response the editor draws, handed over in the response record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/equaliser/FilterSections.h"
#include "audio/framework/BlockProcessors.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginDsp.h"

namespace audio {

// Parameter records of the equaliser (the host sees 0 to 20; 21 is the response record).
enum EqualizerRecord : int32_t {
    kEqOutputGain = 0,
    kEqLowOn = 1,
    kEqLowFrequency = 2,
    kEqLowGain = 3,
    kEqLowMode = 4,
    kEqMid1On = 5,
    kEqMid1Frequency = 6,
    kEqMid1Gain = 7,
    kEqMid1Bandwidth = 8,
    kEqMid2On = 9,
    kEqMid3On = 13,
    kEqHighOn = 17,
    kEqHighFrequency = 18,
    kEqHighGain = 19,
    kEqHighMode = 20,
    kEqResponse = 21,
};
inline constexpr int32_t kEqVstParameters = 21;
inline constexpr int32_t kEqRecords = 22;
inline constexpr int kResponsePoints = 259;

// True for the band switches and modes (1, 4, 5, 9, 13, 17, 20).
bool IsEqualizerSwitch(int32_t index);
inline constexpr int32_t kResponseBytes = kResponsePoints * 4;

// The magnitude response of second-order display coefficients on 259 points from 20 Hz to 20 kHz,
// spaced logarithmically, for the seven curves of the equaliser's sections.
class CResponseCurve {
public:
    enum Curve { kLowCut, kLowShelf, kHighCut, kHighShelf, kMid1, kMid2, kMid3, kCurveCount };

    CResponseCurve();
    // Fills curve with 10 log10 |H|^2 in dB; points at or above rate / 2 become NaN.
    void evaluate(int curve, double b0, double b1, double b2, double a1, double a2, float factor, float rate);
    void enable(int curve, bool on) { enabled[static_cast<size_t>(curve)] = on; }
    // The sum of the enabled curves into out (zeros when none is enabled).
    void sum(float* out) const;

    std::array<float, kResponsePoints> frequencies{};
    std::array<double, kResponsePoints> cosOmega{};
    std::array<double, kResponsePoints> cos2Omega{};
    float cachedRate = 1.0f;
    float cachedFactor = 1.0f;
    std::array<std::array<float, kResponsePoints>, kCurveCount> curves{};
    std::array<bool, kCurveCount> enabled{};
};

class CEqualizerDsp : public CPluginDsp, public CBlockedProcessor {
public:
    // sampleRate in Hz; outputChannels 0 means as many as the inputs.
    CEqualizerDsp(int channels, int sampleRate, int outputChannels, int blockSize);
    ~CEqualizerDsp() override;

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    // Applies every changed parameter whose value really moved, in the order gain, mid switches,
    // mid gains, bandwidths, mid frequencies, low band, high band.
    virtual void applyParameters(CParameterSet& parameters);
    // Recomputes the dirty parts of the response; a changed response goes into record 21.
    virtual void publishResponse(CParameterSet& parameters);
    // Frequency changes glide from here on, and every state starts from zero.
    virtual void onResume();
    // Frequency changes jump from here on.
    virtual void onSuspend();

    const std::vector<float>& response(int channel) const { return responses_[static_cast<size_t>(channel)]; }
    CShelvingSection& lowShelf() { return *lowShelf_; }
    CShelvingSection& highShelf() { return *highShelf_; }
    CCutSection& lowCut() { return *lowCut_; }
    CCutSection& highCut() { return *highCut_; }
    CPeakingSection& peak(int n) { return *peaks_[static_cast<size_t>(n)]; }
    float outputGainDb(int channel) const { return outputGainDb_[static_cast<size_t>(channel)]; }

private:
    struct Band {
        std::vector<int> on, mode, dirty;
    };
    // The sections in the order the chain runs them.
    std::array<CFilterSection*, 7> chain() const;
    void applyBandSwitch(Band& band, CShelvingSection& shelf, CCutSection& cut, float on, float mode);
    void curveForEdge(int c, const Band& band, CShelvingSection& shelf, CCutSection& cut, int shelfCurve,
                      int cutCurve);
    void evaluate(int c, const CFilterSection& section, int curve);

    int channels_;
    std::unique_ptr<CPeakingSection> peaks_[3];
    std::unique_ptr<CShelvingSection> lowShelf_, highShelf_;
    std::unique_ptr<CCutSection> lowCut_, highCut_;
    std::vector<float> outputGainDb_;
    std::vector<int> gainDirty_;
    Band low_, high_, mid_[3];
    std::vector<std::vector<float>> responses_;
    std::vector<std::unique_ptr<CResponseCurve>> curves_;
    std::array<float, kEqVstParameters> cached_{};
    bool responseChanged_ = false;
};

} // namespace audio
