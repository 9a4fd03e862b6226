// The five dynamics stages and their shared level detector.
#include "audio/dynamics/DynamicsStages.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

float DbToGain(float dB) {
    return std::pow(10.0f, dB / 20.0f);
}

// The gain one step closer to the target: target x (1 - c) + gain x c.
inline float Approach(float gain, float target, float coef) {
    // A coefficient of 0 lands on the target at once; the closer it is to 1, the slower the
    // approach. A gain equal to its target stays there, up to rounding.
    return target * (1.0f - coef) + gain * coef;
}

// Samples of 2 ms at the rate, the compressor's and expander's hold base and the limiter's window.
int32_t TwoMilliseconds(float rate) {
    const double samples = 0.002 * static_cast<double>(rate);
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined; such rates and NaN give 0. 44100 Hz gives 88.2, cut to 88.
    return samples > 0 && samples < 1e9 ? static_cast<int32_t>(samples) : 0;
}

} // namespace

float OnePoleCoefficient(float rate, double milliseconds) {
    const long double product = static_cast<long double>(rate) * milliseconds;
    // The negated comparison lets NaN take this branch as well as zero and negative products.
    if (!(product > 0)) return 0.0f;
    return static_cast<float>(std::exp(-1000.0L / product));
}

float FramePeak(float* const* channels, int channelCount, int frame) {
    float peak = kLevelFloor;
    for (int c = 0; c < channelCount; ++c) {
        const float magnitude = std::fabs(channels[c][frame]);
        // NaN fails the comparison and leaves peak as it was. Infinity passes it and is cut to the
        // ceiling on return, whose square, 1e10, still fits a float.
        if (magnitude > peak) peak = magnitude;
    }
    return std::min(peak, kPeakCeiling);
}

CLevelDetector::CLevelDetector(float rate, int interval)
    : envCoef(OnePoleCoefficient(rate, 0.8)), interval(interval) {}

void CLevelDetector::resetDetector() {
    peakSquared = 0;
    envelope = kLevelFloor;
    runningMax = kLevelFloor;
    counter = 0;
}

bool CLevelDetector::take(float peak, float* levelDb) {
    peakSquared = peak * peak;
    envelope = peakSquared * (1.0f - envCoef) + envCoef * envelope;
    if (peakSquared > runningMax) runningMax = peakSquared;
    bool decided = false;
    // The test comes before the increment, so an interval of 30 decides first on sample 31. The
    // decision sample then counts as 1, which puts the next ones on 61 and 91.
    if (counter >= static_cast<float>(interval)) {
        // Both terms are squared magnitudes, hence the factor 10 in the logarithm. The running
        // maximum never falls below kLevelFloor, which keeps the argument above 0: with blend 0.8,
        // long silence reads about -67 dB.
        const float level = envelope * blend + runningMax * (1.0f - blend);
        // Only the maximum starts again with each decision; the envelope carries on across them.
        runningMax = kLevelFloor;
        counter = 0;
        *levelDb = 10.0f * std::log10(level);
        decided = true;
    }
    counter += 1.0f;
    return decided;
}

CAutoGate::CAutoGate(int channels, float rate, float attackMs, float releaseMs, int interval)
    : CLevelDetector(rate, interval), channels(channels), rate(rate),
      attackCoef(OnePoleCoefficient(rate, attackMs)), releaseCoef(OnePoleCoefficient(rate, releaseMs)) {}

void CAutoGate::reset() {
    resetDetector();
    gain = target = 1.0f;
    holdCount = 0;
    state = 2.0f;
}

void CAutoGate::process(float** in, float** out, int frames) {
    for (int i = 0; i < frames; ++i) {
        float level = 0;
        // The target changes only on decision samples, while the gain moves towards it on every
        // sample. -90 dB is a gain of about 0.00003.
        if (take(FramePeak(in, channels, i), &level)) target = DbToGain(level < threshold ? -90.0f : 0.0f);
        if (gain > target) {
            // Closing: the hold first, then the release.
            if (holdCount < holdLength) {
                ++holdCount;
            } else {
                gain = Approach(gain, target, releaseCoef);
                // The gate reports closed once the gain is within 0.1 of the target, long before
                // the release has run out.
                state = gain - target > 0.1f ? 1.0f : 0.0f;
            }
        } else {
            gain = Approach(gain, target, attackCoef);
            // Clearing the count here gives the next closing its full hold, even if an earlier
            // hold was cut short.
            holdCount = 0;
            // When opening towards 1, the state is moving until the gain reaches 0.4, then open.
            state = gain - target < -0.6f ? 1.0f : 2.0f;
        }
        // The frame's peak was taken before this write, so in and out may be the same buffers.
        for (int c = 0; c < channels; ++c) out[c][i] = in[c][i] * gain;
    }
}

CCompressor::CCompressor(int channels, float rate, float attackMs, float releaseMs, int interval)
    : CLevelDetector(rate, interval), channels(channels), rate(rate), curve(false),
      attackCoef(OnePoleCoefficient(rate, attackMs)), releaseCoef(OnePoleCoefficient(rate, releaseMs)),
      delayLine(channels, TwoMilliseconds(rate)) {
    holdLength = static_cast<int32_t>(1.5 * TwoMilliseconds(rate));
    updateCurve();
}

void CCompressor::updateCurve() {
    // Threshold -20 and ratio 4 give -15 dB. The curve then maps -20..0 onto -20..-15, so a level
    // of -10 comes out at -17.5, a change of -7.5 dB. It must be computed first, as it is the
    // curve's upper end.
    fullScaleGainDb = (1.0f - 1.0f / ratio) * threshold;
    curve.setRange(threshold, 0.0f, threshold, fullScaleGainDb);
}

void CCompressor::setThreshold(float dB) {
    threshold = dB;
    updateCurve();
}

void CCompressor::setRatio(float value) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so NaN becomes 1.
    ratio = std::max(1.0f, value);
    updateCurve();
}

void CCompressor::reset() {
    resetDetector();
    gain = target = meterGain = 1.0f;
    holdCount = 0;
    overCount = 0;
    delayLine.fill(0.0f);
    writeIndex = 0;
}

float CCompressor::takeMeter() {
    // The current gain is folded in before the reading, without the make-up gain.
    meterGain = std::min(meterGain, gain);
    const float dB = 20.0f * std::log10(meterGain);
    meterGain = 1.0f;
    return dB;
}

// The release mode is a template parameter, so process chooses it once per block and a change of
// autoRelease takes effect with the next block.
template <bool kAutoRelease> void CCompressor::run(float** in, float** out, int frames) {
    for (int i = 0; i < frames; ++i) {
        float level = 0;
        if (take(FramePeak(in, channels, i), &level)) {
            float change = 0;
            if (level > threshold) {
                ++overCount;
                // Above full scale the curve is not extrapolated: the change at 0 dB holds.
                change = level > 0 ? fullScaleGainDb : curve.toDisplay(level) - level;
            }
            target = DbToGain(change);
        }
        if (gain > target) {
            gain = Approach(gain, target, attackCoef);
            // Each falling sample restarts the hold, so it is counted from the end of the fall.
            holdCount = 0;
        } else if (holdCount < holdLength) {
            ++holdCount;
            if (kAutoRelease && overCount > 0) {
                // 10 ms of release per decision spent above the threshold, 50 ms to 10 s.
                overCount = std::clamp(overCount, 5, 1000);
                // This is the one-pole coefficient for overCount x 10 ms: 40 decisions give 400
                // ms, while 2 are raised to 5 and give 50 ms.
                releaseCoef = static_cast<float>(
                    std::exp(-1000.0L / (static_cast<long double>(overCount) * rate * 10.0L)));
                overCount = 0;
            }
        } else {
            gain = Approach(gain, target, releaseCoef);
            // With the hold over and the gain not falling, counted decisions are dropped, so the
            // next fall starts its own count.
            if (kAutoRelease) overCount = 0;
        }
        const float applied = makeUpGain * gain;
        for (int c = 0; c < channels; ++c) out[c][i] = in[c][i] * applied;
    }
}

void CCompressor::process(float** in, float** out, int frames) {
    if (autoRelease)
        run<true>(in, out, frames);
    else
        run<false>(in, out, frames);
}

CExpander::CExpander(int channels, float rate, float fallMs, float riseMs, int interval)
    : CLevelDetector(rate, interval), channels(channels), rate(rate), curve(false),
      fallCoef(OnePoleCoefficient(rate, fallMs)), riseCoef(OnePoleCoefficient(rate, riseMs)) {
    holdLength = static_cast<int32_t>(1.5 * TwoMilliseconds(rate));
    updateCurve();
}

void CExpander::updateCurve() {
    // Threshold -30 and ratio 2 map -120..-30 onto -210..-30. A level of -40 comes out at -50, a
    // change of -10 dB.
    curve.setRange(-120.0f, threshold, threshold - (threshold + 120.0f) * ratio, threshold);
}

void CExpander::setThreshold(float dB) {
    threshold = dB;
    updateCurve();
}

void CExpander::setRatio(float value) {
    ratio = value;
    updateCurve();
}

void CExpander::process(float** in, float** out, int frames) {
    for (int i = 0; i < frames; ++i) {
        float level = 0;
        if (take(FramePeak(in, channels, i), &level)) {
            const float change = level < threshold ? curve.toDisplay(level) - level : 0.0f;
            lastGainDb = change;
            target = DbToGain(change);
        }
        // Here the hold delays the rise, whereas the gate's delays the fall.
        if (gain > target) {
            gain = Approach(gain, target, fallCoef);
            holdCount = 0;
        } else if (holdCount < holdLength) {
            ++holdCount;
        } else {
            gain = Approach(gain, target, riseCoef);
        }
        for (int c = 0; c < channels; ++c) out[c][i] = in[c][i] * gain;
    }
}

// shapeSlope_ reads shape, so shape must stay declared before it: members are initialised in
// declaration order.
CSoftClipper::CSoftClipper(int channels)
    : channels(channels), shape(0.0f, kInputLimit, 0.0f, 1.0f, false), shapeSlope_(shape.toDisplay(1.0f)) {}

float CSoftClipper::clip(float x) const {
    if (x == 0.0f) return 0.0f;
    // shape(a) is a x its slope (the map starts at 0 on both sides): the slope is taken once, so that
    // the per-sample path makes no call through the map.
    float u = std::min(std::fabs(x), kInputLimit) * shapeSlope_;
    if (u > 0.4f) {
        // The cubic and its slope are both 0 at the knee, so the curve bends without a corner. At
        // the input limit u is 1 and becomes 1 - 0.216 = 0.784, an output of 0.9987.
        const float over = u - 0.4f;
        u -= over * over * over;
    }
    const float y = std::signbit(x) ? -kOutputScale * u : kOutputScale * u;
    return std::clamp(y, -1.0f, 1.0f);
}

void CSoftClipper::process(float** in, float** out, int frames) {
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i) out[c][i] = clip(in[c][i]);
}

// Declaration order matters here too: ceiling needs threshold, and rampFactor needs window.
CPeakLimiter::CPeakLimiter(int channels, float rate, float releaseMs)
    : channels(channels), rate(rate), ceiling(DbToGain(threshold)),
      window(std::max(3, TwoMilliseconds(rate))), rampFactor(1.0 / (window - 2)),
      releaseCoef(OnePoleCoefficient(rate, releaseMs)) {}

void CPeakLimiter::setThreshold(float dB) {
    threshold = dB;
    ceiling = DbToGain(threshold);
    // Squared peaks are compared with this value: -6.02 dB gives a ceiling of 0.5 and a power of
    // 0.25. The target is left as it is until the next new peak, but the output clamp uses the new
    // ceiling at once.
    thresholdPower_ = std::pow(10.0f, threshold / 10.0f);
}

void CPeakLimiter::reset() {
    peakSquared = 0;
    runningMax = kLevelFloor;
    counter = 0;
    gain = target = rampStart = 1.0;
    holdCount = 0;
    engaged = 0;
}

int32_t CPeakLimiter::takeEngaged() {
    const int32_t was = engaged != 0 ? 1 : 0;
    engaged = 0;
    return was;
}

void CPeakLimiter::process(float** in, float** out, int frames) {
    const float windowLength = static_cast<float>(window);
    for (int i = 0; i < frames; ++i) {
        const float peak = FramePeak(in, channels, i);
        peakSquared = peak * peak;
        if (peakSquared > runningMax) {
            runningMax = peakSquared;
            // Above the threshold the change is -(L - threshold) dB, so the target is the ceiling over the
            // peak: the same gain without a logarithm and a power on every new peak.
            if (peakSquared > thresholdPower_) {
                target = static_cast<double>(ceiling) / peak;
                engaged = 1;
            } else {
                target = 1.0;
            }
            counter = 0;
        } else if (counter >= windowLength && (holdCount >= window || holdCount == 0)) {
            // The peak memory forgets after a quiet window; the next peak sets a new target.
            runningMax = kLevelFloor;
            // Only the memory is cleared; the target stays until a peak rises above the floor. The
            // test on holdCount puts this off while a hold is partly counted.
            counter = 0;
        }
        counter += 1.0f;
        if (gain > target + 1e-11) {
            // Falling: a straight ramp from where the last release left the gain.
            gain -= (rampStart - target) * rampFactor;
            // The step is measured from rampStart, not from the current gain, so a target lowered
            // during a ramp or hold gives steeper steps that can overshoot.
            if (gain < target) gain = target;
            holdCount = 0;
        } else if (std::fabs(gain - target) > 1e-11) {
            if (holdCount < window) {
                ++holdCount;
            } else {
                gain = gain * releaseCoef + target * (1.0 - releaseCoef);
                // The start follows the release, so a peak that interrupts it ramps down from the
                // gain reached so far.
                rampStart = gain;
            }
        }
        for (int c = 0; c < channels; ++c) {
            // The ramp begins only when the peak arrives, so its first samples can still exceed
            // the ceiling; the clamp on the next line cuts them.
            const float y = static_cast<float>(in[c][i] * gain);
            out[c][i] = y > ceiling ? ceiling : (y < -ceiling ? -ceiling : y);
        }
    }
}

} // namespace audio
