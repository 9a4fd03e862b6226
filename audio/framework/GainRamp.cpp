// The gain ramp: steps counted from the distance in dB, one constant factor per step.
#include "audio/framework/GainRamp.h"

#include <cmath>
#include <limits>

namespace audio {

CGainRamp::CGainRamp(float stepDb) : stepDb(stepDb) {}

void CGainRamp::setTarget(float target) {
    const double x = target < floorGain ? floorGain : target;
    startGain = gain;
    targetGain = static_cast<float>(x);
    const double distanceDb = std::log(x / gain) / std::log(base) * 20.0;
    // The truncated step count, held within the counter's range (a far target or a tiny step).
    const double count = std::trunc(std::fabs(distanceDb / stepDb));
    if (std::isnan(count))
        steps = 0;
    else
        steps = count < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(count)
                                                            : std::numeric_limits<int32_t>::max();
    const double step = distanceDb > 0 ? stepDb : -stepDb;
    factor = static_cast<float>(std::pow(base, step * 0.05));
    counter = 0;
}

void CGainRamp::reset(float value) {
    // A gain of 0 (or below the floor) would make the next ramp's distance ln(x / 0).
    gain = targetGain = value < floorGain ? static_cast<float>(floorGain) : value;
    steps = counter = 0;
}

float CGainRamp::advance(int32_t frames) {
    counter += frames;
    if (counter < steps) gain *= std::pow(factor, static_cast<float>(frames));
    return gain;
}

float CGainRamp::next() {
    counter += 1;
    if (counter < steps) gain *= factor;
    return gain;
}

void CGainRamp::setStepDb(float db) {
    stepDb = db > 0 ? db : 1.1920929e-7f;
}

void CGainRamp::setBase(double value) {
    base = value;
}

void CGainRamp::setFloor(double value) {
    floorGain = value;
}

} // namespace audio
