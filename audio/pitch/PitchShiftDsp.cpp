// The pitch shifter's DSP: tracker in, engine out, pitch values from the parameters.
#include "audio/pitch/PitchShiftDsp.h"

#include <algorithm>

#include "audio/pitch/PitchSupport.h"

namespace audio {

// Joins the framework's block handling to the tracker and the engine. A host block enters through
// processCore, is cut into sub-blocks, and each of these goes first into the tracker and then out
// of the engine. The parameter setters keep their values in cents and end in applyPitch, which
// hands the engine both pitch values. The engine holds a pointer to the tracker, so the tracker
// has to be constructed first.
CPitchShiftDsp::CPitchShiftDsp(int channels, int sampleRate, int outputChannels, int blockSize)
    : CPluginDsp(channels, static_cast<float>(sampleRate), outputChannels, blockSize),
      CBlockedProcessor(channels, std::max(1, std::min({blockSize, kLongestSubBlock, sampleRate})),
                        outputChannels == 0 ? channels : outputChannels),
      tracker(channels, sampleRate, 2 * sampleRate), engine(&tracker, sampleRate), channels_(channels),
      outputs_(outputChannels == 0 ? channels : outputChannels) {}

CPitchShiftDsp::~CPitchShiftDsp() = default;

int32_t CPitchShiftDsp::getLatency() {
    return engine.getLatency();
}

void CPitchShiftDsp::onWake() {
    engine.reset(); // resets the tracker too
    CPluginDsp::onWake();
}

int32_t CPitchShiftDsp::onSleep() {
    engine.reset();
    return CPluginDsp::onSleep();
}

void CPitchShiftDsp::processCore(float** inputs, float** work, int frames) {
    CBlockedProcessor::process(inputs, work, frames);
}

void CPitchShiftDsp::processSubBlock(float** in, float** out, int frames) {
    // The engine reads what the tracker has stored, so the new frames must go in before it runs.
    tracker.analyse(in, 0, frames);
    engine.process(out, 0, frames);
    // Outputs beyond the tracked channels carry nothing.
    for (int c = channels_; c < outputs_; ++c) VecZero(out[c], frames);
}

void CPitchShiftDsp::applyPitch() {
    // With the switch on, a total of 300 cents gives the pair 300 and 0 and the engine takes its
    // grain path; with it off the pair is equal and the engine stretches and resamples.
    secondCents = modeSwitch ? 0.0f : totalCents;
    engine.setPitch(totalCents, secondCents);
}

void CPitchShiftDsp::setSemitones(float semitones) {
    semitoneCents = semitones * 100.0f;
    // 7 semitones and -20 cents make 680.
    totalCents = semitoneCents + fineCents;
    applyPitch();
}

void CPitchShiftDsp::setFineCents(float cents) {
    fineCents = cents;
    totalCents = cents + semitoneCents;
    applyPitch();
}

void CPitchShiftDsp::setModeSwitch(float value) {
    modeSwitch = value > 0.5f;
    applyPitch();
}

} // namespace audio
