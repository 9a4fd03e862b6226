// A linear gain moved toward a target in equal steps on the decibel scale, one step per call, so that
// a gain change is spread over many samples.
#pragma once

#include <cstdint>

namespace audio {

class CGainRamp {
public:
    // Starts at gain 1 with no ramp; stepDb is taken as given.
    explicit CGainRamp(float stepDb);
    virtual ~CGainRamp() = default;

    // Starts a ramp from the current gain to target (raised to the floor first).
    virtual void setTarget(float target);
    // Jumps to value with no ramp (raised to the floor, so that a later ramp is defined).
    virtual void reset(float value);
    // Counts frames steps at once; moves by factor^frames while the ramp runs.
    virtual float advance(int32_t frames);
    // Counts one step; moves by factor while the ramp runs.
    virtual float next();
    // Step size in dB for the next ramp; 2^-23 dB when db is not positive.
    virtual void setStepDb(float db);
    virtual void setBase(double base);
    virtual void setFloor(double floor);

    int32_t steps = 0;
    int32_t counter = 0;
    float stepDb;
    float factor = 1.0f;
    float gain = 1.0f;
    float startGain = 1.0f;
    float targetGain = 1.0f;
    double base = 10.0;
    double floorGain = 0.000001;
};

} // namespace audio
