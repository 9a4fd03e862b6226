// The equaliser's second-order sections: low and high shelves (a complex pole with its residue, double
// states), the Butterworth low and high cuts (coupled form on the complex pole) and the peaking sections
// (all-pass lattice with a tap combination). The base holds the per-channel parameters, the frequency
// glide, the dirty check and the coefficients the response display reads.
#pragma once

#include <cstdint>
#include <vector>

namespace audio {

// Reads and clears the processor's sticky denormal-operand flag; true when it was set. Where the
// processor has no such flag the answer is always true, so that the states are tested every block.
bool TakeDenormalFlag();

// 10^(dB / 20) as e^(0.05 dB ln 10) with ln 10 cut to eleven decimals.
double SectionGain(double dB);

class CFilterSection {
public:
    CFilterSection(float sampleRate, int channelCount, int kind);
    virtual void reset() = 0;
    virtual ~CFilterSection() = default;
    // Redesigns every channel whose frequency, gain or bandwidth moved.
    virtual void updateCoefficients() = 0;
    // In place or not; channels that are not active are left untouched.
    virtual void process(float** inputs, float** outputs, int frames) = 0;

    void setFrequency(int channel, float hertz);
    void setGain(int channel, float dB);
    void setBandwidth(int channel, float octaves);
    void setActive(int channel, float value);
    void getCoefficients(int channel, float* denominatorOut, float* numeratorOut) const;
    int takeChanged(int channel);

    float sampleRate;
    float radiansPerHertz;
    int channelCount;
    int kind;
    int order = 2;
    std::vector<int> active;
    std::vector<float> omega, previousOmega;
    std::vector<float> gainDb, previousGainDb;
    std::vector<float> bandwidth, previousBandwidth;
    bool glideEnabled = false;
    std::vector<float> glideTarget;
    std::vector<float> glideDirection;
    std::vector<int> gliding;
    std::vector<int> glideCounter;
    float glideStep = 0.1f;
    float glideInterval = 20.0f;
    std::vector<int> changedMark;
    std::vector<float> numerator;   // 3 per channel
    std::vector<float> denominator; // 3 per channel

protected:
    bool dirty(int channel) const;
    // One glide step after an output sample; true when the coefficients were redesigned.
    bool glideAfterSample(int channel);
    void setDisplay(int channel, const double (&b)[3], const double (&a)[3]);

private:
    bool valid(int channel) const { return channel >= 0 && channel < channelCount; }
};

// Low shelf (kind 0) or high shelf (kind 2). The design's transfer function runs as a direct part and
// one complex pole with its residue, in double precision: the state is the input through the pole,
// scaled by one less the pole's radius, so that it never exceeds the largest input sample whatever the
// coefficients do between samples. A direct form's states would belong to the old coefficients after a
// redesign (for a pole near z = 1 they are a thousand times the signal): a frequency and a gain changed
// at every sample made them ring up without bound, and a small step clicked.
class CShelvingSection : public CFilterSection {
public:
    CShelvingSection(float sampleRate, int channelCount, int kind);
    void reset() override;
    void updateCoefficients() override;
    void process(float** inputs, float** outputs, int frames) override;
    void design(int channel);

    // The design: b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2.
    std::vector<double> b0, b1, b2, a1, a2;
    // Its realisation: the pole p = poleRe + j poleIm (upper half plane), the input scale 1 - |p|, the
    // direct gain and the residue weight r = residueRe + j residueIm; the output is
    // direct x + 2 Re(r s) with s = p s + (1 - |p|) x. At 0 dB the residue is 0 and the state goes on;
    // a design without such a pole (at the rate's very edges) is its direct gain and clears the state.
    std::vector<double> poleRe, poleIm, inputScale, direct, residueRe, residueIm;
    // The state s: real part s0, imaginary part s1.
    std::vector<double> s0, s1;
};

// High-pass (kind 0) or low-pass (kind 2).
class CCutSection : public CFilterSection {
public:
    CCutSection(float sampleRate, int channelCount, int kind);
    void reset() override;
    void updateCoefficients() override;
    void process(float** inputs, float** outputs, int frames) override;
    void design(int channel);

    std::vector<float> pr, pi, qr, qi;
    std::vector<float> s0, s1, s2, s3;
};

class CPeakingSection : public CFilterSection {
public:
    CPeakingSection(float sampleRate, int channelCount);
    void reset() override;
    void updateCoefficients() override;
    void process(float** inputs, float** outputs, int frames) override;
    void design(int channel);

    double referenceGain = 1.0;
    std::vector<float> k1, k2, c0, c1, c2;
    std::vector<float> s1, s2, s3;
};

} // namespace audio
