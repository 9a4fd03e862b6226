// The stages of the dynamics processor: auto-gate, compressor, downward expander, soft clipper and peak
// limiter. Each works on 32-bit float channels, in place or not, and keeps its own state; the gate,
// compressor and expander share one way of measuring the level (CLevelDetector).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/ValueScale.h"

namespace audio {

// The one-pole coefficient of a time constant: exp(-1000 / (rate x ms)), computed in extended
// precision. A time of 0 or below (or no number) gives 0: the gain jumps to its target.
float OnePoleCoefficient(float rate, double milliseconds);

// The floor of every squared level and peak memory.
inline constexpr float kLevelFloor = 1e-6f;

// The peak over all channels of one frame, at least kLevelFloor. Samples that are no number do not
// count, and magnitudes beyond kPeakCeiling count as kPeakCeiling, so that one broken sample cannot
// leave an infinite level in the detectors' memories.
inline constexpr float kPeakCeiling = 1e5f;
float FramePeak(float* const* channels, int channelCount, int frame);

// Peak, smoothed square and running maximum; a decision every interval samples.
struct CLevelDetector {
    CLevelDetector(float rate, int interval);
    // The memories back at the floor and the counter at 0.
    void resetDetector();
    // Takes the frame's peak; true (with the level in dB) when this sample makes a decision.
    bool take(float peak, float* levelDb);

    float peakSquared = 0;
    float envelope = kLevelFloor;
    float runningMax = kLevelFloor;
    float envCoef;
    float blend = 0.8f;
    int32_t interval;
    float counter = 0;
};

// The gain state of the gate, the compressor and the expander.
struct CGainState {
    float gain = 1.0f;
    float target = 1.0f;
    int32_t holdCount = 0;
    int32_t holdLength = 0;
};

class CAutoGate : public CLevelDetector, public CGainState {
public:
    CAutoGate(int channels, float rate, float attackMs = 1.0f, float releaseMs = 10.0f, int interval = 10);
    // Detection on the input itself.
    void process(float** in, float** out, int frames);
    void reset();

    int channels;
    float rate;
    float threshold = -60.0f;
    float attackCoef;
    float releaseCoef;
    // 0 closed, 1 moving, 2 open.
    float state = 2.0f;
};

class CCompressor : public CLevelDetector, public CGainState {
public:
    CCompressor(int channels, float rate, float attackMs = 10.0f, float releaseMs = 100.0f,
                int interval = 30);
    void process(float** in, float** out, int frames);
    // Gain, target and meter gain 1, the detector's memories at the floor, counters 0, the delay line silent.
    void reset();
    // Threshold in dB and ratio (at least 1: the curve divides by it); the full-scale change and the
    // curve follow.
    void setThreshold(float dB);
    void setRatio(float value);
    // The lowest gain since the last call in dB; the memory starts again at 0 dB.
    float takeMeter();

    int channels;
    float rate;
    float threshold = -20.0f;
    float ratio = 2.0f;
    float fullScaleGainDb = 0;
    CRangeMap curve;
    float attackCoef;
    float releaseCoef;
    float makeUpGain = 1.0f;
    int32_t overCount = 0;
    float meterGain = 1.0f;
    bool autoRelease = true;
    // A lookahead line of 2 ms per channel that the multiband compressor's routines use; this
    // processor's routines leave it alone.
    CChannelBuffer delayLine;
    int32_t writeIndex = 0;

private:
    template <bool kAutoRelease> void run(float** in, float** out, int frames);
    void updateCurve();
};

class CExpander : public CLevelDetector, public CGainState {
public:
    CExpander(int channels, float rate, float fallMs = 100.0f, float riseMs = 1.0f, int interval = 30);
    void process(float** in, float** out, int frames);
    void setThreshold(float dB);
    void setRatio(float value);

    int channels;
    float rate;
    float threshold = -20.0f;
    float ratio = 2.0f;
    CRangeMap curve;
    float fallCoef;
    float riseCoef;
    double lastGainDb = 0;

private:
    void updateCurve();
};

class CSoftClipper {
public:
    // The input magnitude at which the clipper's output stops rising.
    static constexpr float kInputLimit = 1.4961900f;
    static constexpr float kOutputScale = 1.2738854f;

    explicit CSoftClipper(int channels);
    void process(float** in, float** out, int frames);
    float clip(float x) const;

    int channels;
    CRangeMap shape;

private:
    float shapeSlope_;
};

class CPeakLimiter {
public:
    CPeakLimiter(int channels, float rate, float releaseMs = 1.0f);
    void process(float** in, float** out, int frames);
    void reset();
    // The threshold in dB (the effect's value less 0.025 dB); the ceiling follows.
    void setThreshold(float dB);
    // 1 when the limiter lowered its target since the last call.
    int32_t takeEngaged();

    int channels;
    float rate;
    float peakSquared = 0;
    float runningMax = kLevelFloor;
    float counter = 0;
    float threshold = -0.025f;
    float ceiling;
    double gain = 1.0;
    double target = 1.0;
    double rampStart = 1.0;
    // 2 ms of samples, at least 3 so that the ramp has a length at any rate.
    int32_t window;
    double rampFactor;
    float releaseCoef;
    int32_t holdCount = 0;
    int32_t engaged = 0;

private:
    // 10^(threshold / 10): the squared peak above which the limiter lowers its target.
    float thresholdPower_ = 1.0f;
};

} // namespace audio
