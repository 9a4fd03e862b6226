// The noise-reduction effect's signal processor: an overlap-add STFT (Hann, N = 1024) that tracks the
// noise floor from level histograms in eight bands, applies an MMSE short-time spectral amplitude gain
// per band of four bins with a decision-directed a-priori SNR, and smooths the gains with attack and
// release times that follow the signal's envelope.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/noise-reduction/StftEngine.h"

namespace audio {

// MMSE-STSA gain of posterior SNR - 1 (a) and a-priori SNR (xi), with I0 and I1 by the polynomial
// approximations of Abramowitz and Stegun 9.8.1 to 9.8.4.
double mmseStsaGain(double a, double xi);

// The gain over a 65 x 65 grid: a from 0.01 in 63 steps to 100 (the grid runs one step beyond, to
// 101.587), xi likewise over [xiMin, xiMax]; read back bilinearly.
class CMmseGainTable {
public:
    static constexpr int kSize = 65;
    CMmseGainTable(double xiMin, double xiMax);
    float at(int i, int j) const { return table_[static_cast<size_t>(i * kSize + j)]; }
    double a(int i) const { return kAMin + i * aStep_; }
    double xi(int j) const { return xiMin_ + j * xiStep_; }
    // a in [0.01, 100], xi in [xiMin, xiMax].
    float lookup(float a, float xi) const;

private:
    static constexpr double kAMin = 0.01;
    double xiMin_;
    double aStep_;
    double xiStep_;
    std::vector<float> table_;
};

class CSpectralNoiseReducer : public CStftEngine {
public:
    static constexpr int kStateSize = 18616;
    static constexpr int kStateSlots = 6;
    static constexpr int kGainBands = 128;
    static constexpr int kHistogramBands = 8;
    static constexpr int kHistogramBins = 128;
    static constexpr int kRingLength = 8192;
    static constexpr std::int32_t kStateTag = 222;

    // channels 1 to 6 (the state record's slots), N = 1024, the sample rate in Hz (above 0).
    // Throws std::invalid_argument otherwise.
    CSpectralNoiseReducer(int channels, int N, int sampleRate, int mode = 1, int window = 1);

    // Noise offset 0.2 - 0.4 x (log10 units) and release scale 150 x.
    void setReduction(float x);
    void setFloor(float dB);
    void setThresholdOffset(float dB);
    void setFreeze(bool on);
    void setUseStoredProfile(bool on) { useStored_ = on; }

    float noiseLevel() const;
    void getSpectrum(float* bands) const;
    void getNoiseProfile(float* bands) const;
    // Writes the state record (kStateSize bytes) and makes the live noise power the stored one.
    void saveState(void* record);
    // Takes a record with the tag 222 whose every value lies in the range the processing leaves it in
    // (the flags 0 or 1); any other leaves the state unchanged.
    void restoreState(const void* record);

    // The engine's buffers only; the adaptive state stays.
    void reset() override;
    // Engine and adaptive state back to their start.
    void resetAll();

    int cutoffBins() const { return cutoff_; }
    int sampleRate() const { return sampleRate_; }
    float floorGain() const { return floorGain_; }
    const CMmseGainTable& gainTable(int index) const { return tables_[static_cast<size_t>(index)]; }
    // Inspection of one channel's state.
    float bandLevel(int channel, int band) const {
        return state_[static_cast<size_t>(channel)].level[static_cast<size_t>(band)];
    }
    float frozenLevel(int channel, int band) const {
        return state_[static_cast<size_t>(channel)].frozen[static_cast<size_t>(band)];
    }
    float liveNoisePower(int channel, int band) const {
        return state_[static_cast<size_t>(channel)].noise[static_cast<size_t>(band)];
    }
    float storedNoisePower(int channel, int band) const {
        return state_[static_cast<size_t>(channel)].stored[static_cast<size_t>(band)];
    }
    float currentGain(int channel, int band) const {
        return state_[static_cast<size_t>(channel)].gain[static_cast<size_t>(band)];
    }
    float histogramCount(int channel, int band, int bin) const {
        return state_[static_cast<size_t>(channel)]
            .histogram[static_cast<size_t>(band)][static_cast<size_t>(bin)];
    }
    bool alternation() const { return alternate_; }

protected:
    void analyseBlock(float** in, int channels, int n) override;
    void processSpectrum(float** re, float** im, int channels, int N) override;

private:
    using Bands = std::array<float, kGainBands>;
    struct Channel {
        Bands display{}, posterior{}, prior{}, memory{}, noise{}, stored{}, gain{}, smoothed{};
        std::array<std::array<float, kHistogramBins>, kHistogramBands> histogram{};
        std::array<std::vector<std::uint8_t>, kHistogramBands> ring;
        std::array<int, kHistogramBands> write{}, read{};
        std::array<float, kHistogramBands> level{}, candidate{}, frozen{};
        std::array<int, kHistogramBands> lastPeak{};
        float slow = 0, fast = 0, attackTime = 0, releaseTime = 0, attack = 0, release = 0, noiseDb = 0;
    };
    void updateHistograms(Channel& channel, const float* re, const float* im) const;
    void estimateNoise(Channel& channel);
    float histogramLevel(int bin) const { return binLevel_[static_cast<size_t>(bin)]; }
    // True when every value of the record's channel slots in use lies in its range.
    bool recordInRange(const std::uint8_t* record) const;

    int sampleRate_;
    double fs_;
    double framePeriod_;
    int cutoff_;
    float floorGain_ = 1.0f;
    float gainCeiling_ = 1.0f;
    float offset_ = 0.0f;
    float noiseOffset_ = 0.0f;
    float releaseScale_ = 75.0f;
    bool freeze_ = false;
    bool useStored_ = false;
    bool alternate_ = false;
    float slowCoefficient_;
    float fastCoefficient_;
    float attackFollow_;
    float releaseFollow_;
    std::vector<Channel> state_;
    std::array<float, kHistogramBins + 1> binLevel_{};
    std::array<float, kHistogramBins> first_{};
    std::array<float, kHistogramBins> second_{};
    std::vector<std::uint8_t> scratch_;
    std::vector<CMmseGainTable> tables_;
};

} // namespace audio
