// The plate reverberator of the reverb effect: two shelving filters and two diffusing all-passes feed a
// figure-of-eight tank of two cross-coupled branches; ten tank taps give the left and right reverb,
// which pass a pre-delay and are mixed with the dry input. Lengths scale with the rate and the size,
// and length changes cross-fade.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/GainRamp.h"
#include "audio/framework/PluginDsp.h"

namespace audio {

// Feedback and damping states below this magnitude are set to 0.
inline constexpr float kPlateFlush = 1.666e-5f;
// Shelving histories below this magnitude are set to 0 after each call.
inline constexpr float kShelfFlush = 1.0f / 60000.0f;
// A state beyond this magnitude (100 dB above full scale) comes from no signal a host sends, only from a
// filter gone wrong: the plate then starts again from silence, as after a sample that is no number.
inline constexpr float kPlateStateBound = 1.0e5f;
// A shelf's gain moves towards a new value by at most this many dB every kShelfGlideInterval samples.
inline constexpr float kShelfGlideStep = 1.0f;
inline constexpr int kShelfGlideInterval = 20;

// A circular delay line whose read position cross-fades to a new delay.
class CPlateDelay {
public:
    // A line of capacity samples (none for 0 or less: it passes its input through).
    void allocate(int length);
    // d <= 0 does nothing; a d beyond the capacity reallocates the line (cleared, delay = capacity).
    void setDelay(int d, int fade);
    float tick(float v);
    // The sample written p - 1 ticks before the current one, read after the current write.
    float tap(int p) const;
    void clear();
    bool passesThrough() const { return allocated <= 1 || buffer.empty(); }

    std::vector<float> buffer;
    int capacity = 0;
    int allocated = 0;
    int writeIndex = 0;
    int readIndex = 0;
    int oldReadIndex = 0;
    int fadeLength = 0;
    int fadeCounter = 0;
    float fadeStep = 0;
};

struct CPlateAllpass {
    // One step for input a with scale k.
    float step(float a, float k);

    float feedback = 0;
    float coefficient = 0;
    CPlateDelay line;
};

// The input's low (design 1) or high (design 3) shelf, in direct form with its input and output history.
// A new gain reaches the coefficients in steps of at most kShelfGlideStep dB every kShelfGlideInterval
// samples while the filter holds a history: a recursion redesigned at every sample (a host automating
// the damping at blocks of one frame) keeps histories that belong to another filter and rings up without
// bound, while small steps keep each design near the one its history came from. A filter at rest takes
// the new gain at once.
class CShelfFilter {
public:
    void setup(int design, float corner, float sampleRate);
    // The gain the filter moves to (at once, or by steps when the change is large and it holds a history).
    void setGain(float dB);
    void designCoefficients();
    void process(const float* in, float* out, int frames);
    // True when every history is zero.
    bool atRest() const { return x1 == 0.0f && x2 == 0.0f && y1 == 0.0f && y2 == 0.0f; }

    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    int design = 1;
    float corner = 0;
    // The gain of the present coefficients, and the one a running glide moves them to.
    float gainDb = 0;
    float targetDb = 0;
    bool gliding = false;
    // Samples since the last glide step.
    int glideCounter = 0;
    float period = 0;
    float sampleRate = 0;

private:
    // The recursion over frames samples with the present coefficients.
    void run(const float* in, float* out, int frames);
};

class CPlateReverb {
public:
    // Every line is made here with the capacity the largest size needs (and the pre-delay lines with at
    // least 5000 samples), so that no parameter change within the ranges allocates afterwards.
    CPlateReverb(int sampleRate, int inputs, int outputs, int maxFrames);

    // The size factor of a size in %, held to 0 - 100 % (no number: 0 %).
    static float SizeFactor(float percent);
    // Makes both pre-delay lines hold the longest pre-delay (ms) the effect's range allows at this rate,
    // before processing starts; a longer pre-delay set later still reallocates its line.
    void reservePreDelay(float longestMs);

    // The effect's parameter values.
    void setPreDelay(float ms);
    void setAbsorption(float value);
    void setSize(float percent);
    void setDensity(float percent);
    void setLowDamping(float dB);
    void setHighDamping(float dB);
    void setMix(float percent);
    void clear();
    void process(float** in, float** out, int frames);

    int sampleRate;
    float rateFactor;
    std::array<CPlateDelay, 4> tank;
    // The tank lines' lengths at this rate, which the size scales: trunc(base length x rate factor).
    std::array<int, 4> tankLengths{};
    std::array<CPlateAllpass, 6> allpass;
    std::array<float, 6> scaledLengths{};
    std::array<CPlateDelay, 2> preDelay;
    std::array<CShelfFilter, 4> shelf;
    std::array<float, 2> damping{};
    std::array<float, 3> feedback{}; // [1] and [2]: the outputs of the two branches
    float decay = 0.95f;
    float size = 0.8f;
    float reflectivity = 0.6f;
    float density = 1.0f;
    float wetGain = 0.5f;
    float dryGain = 1.0f;
    std::array<int, 10> taps{};
    enum class Layout { kMono, kMonoToStereo, kStereo } layout;

private:
    void updateDecay();
    void rescale();
    // One sample of tank input through the diffusers and both branches; the left and right taps.
    void tankStep(float s, float* left, float* right);
    float damp(int which, float v);
    // A state that turned non-finite (a broken sample), or one beyond kPlateStateBound, clears the plate
    // and the filter histories.
    void recoverFromBrokenSamples();

    int inputs_;
    int outputs_;
    // The largest sum of the two branch outputs' magnitudes since the last check: everything the tank
    // holds passes there, so that a wild value in a line is seen even when it has left the states the
    // check reads by the end of the call. No number once one came.
    float loudest_ = 0.0f;
    std::vector<float> filtered1_;
    std::vector<float> filtered2_;
};

class CReverbDsp : public CPluginDsp, public CBlockedProcessor {
public:
    // outputChannels 0 means as many as the inputs.
    CReverbDsp(int inputChannels, int sampleRate, int outputChannels, int blockSize);

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override { return 0; }
    int32_t onSleep() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    std::unique_ptr<CPlateReverb> plate;
    // Built with the DSP at 0.01 dB a step; the processing does not move it.
    CGainRamp gainRamp{0.01f};
};

} // namespace audio
