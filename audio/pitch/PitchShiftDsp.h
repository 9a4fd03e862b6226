// The pitch shifter's top DSP object: every sub-block goes into the pitch tracker, and the engine
// gives back as many shifted samples; the three parameter operations set the engine's two pitch
// values.
#pragma once

#include <cstdint>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/PluginDsp.h"
#include "audio/pitch/PitchShiftEngine.h"
#include "audio/pitch/PitchTracker.h"

namespace audio {

class CPitchShiftDsp : public CPluginDsp, public CBlockedProcessor {
public:
    // outputChannels 0 means as many as the inputs. Host blocks are cut into sub-blocks of at most
    // kLongestSubBlock frames (and at most one second), so that no write outgrows the two-second history.
    CPitchShiftDsp(int channels, int sampleRate, int outputChannels, int blockSize);
    ~CPitchShiftDsp() override;

    static constexpr int kLongestSubBlock = 8192;

    using CBlockedProcessor::process;
    using CPluginDsp::process;
    int32_t getLatency() override;
    // The host's resume and suspend: the tracker and engine start again, with the silent start.
    void onWake() override;
    int32_t onSleep() override;
    void processCore(float** inputs, float** work, int frames) override;
    void processSubBlock(float** in, float** out, int frames) override;

    void setSemitones(float semitones);
    void setFineCents(float cents);
    void setModeSwitch(float value);

    float semitoneCents = 0.0f;
    float fineCents = 0.0f;
    float totalCents = 0.0f;
    float secondCents = 0.0f;
    bool modeSwitch = true;
    CPitchTracker tracker;
    CPitchShiftEngine engine;

private:
    void applyPitch();
    int channels_;
    int outputs_;
};

} // namespace audio
