// The base of every effect's top DSP object: work buffers per output channel that the effect
// processes into, then copied or added into the host's outputs; an optional silence sleep and an
// optional dry path delayed by the effect's latency.
#pragma once

#include <cstdint>

#include "audio/framework/BlockProcessors.h"

namespace audio {

class CPluginDsp {
public:
    // outputChannels 0 means as many as the inputs. The dry path's delay line holds up to one second.
    CPluginDsp(int inputChannels, float sampleRate, int outputChannels, int blockSize);
    virtual ~CPluginDsp();
    CPluginDsp(const CPluginDsp&) = delete;
    CPluginDsp& operator=(const CPluginDsp&) = delete;

    // Two hooks for the effects; nothing here.
    virtual void hook1(int32_t value);
    virtual void hook2(int32_t value);
    // The effect's processing delay in samples.
    virtual int32_t getLatency();
    // Called when the input stops being silent: the silence threshold grows to the latency, and the
    // dry path's delay follows the latency.
    virtual void onWake();
    virtual int32_t onSleep();
    // With the dry path on: true has the delay line write the delayed input into the work buffers,
    // false into its own buffer.
    virtual void setDryOutput(bool flag);
    // frames must not exceed the block size. accumulate adds into the outputs, else copies.
    virtual void process(float** inputs, float** outputs, int frames, bool accumulate);
    // The effect's processing into the work buffers (one per output channel).
    virtual void processCore(float** inputs, float** work, int frames) = 0;

    float** workBuffers() const { return work_.rows; }
    bool asleep() const { return asleep_; }
    float sampleRate() const { return sampleRate_; }
    int32_t silenceThreshold() const { return silenceThreshold_; }
    CDelayLineProcessor& delayLine() { return delayLine_; }

protected:
    void enableSilenceSleep(bool on) { silenceSleep_ = on; }
    void enableDelayedDryPath(bool on) { delayedDry_ = on; }

private:
    bool inputIsSilent(float** inputs, int frames) const;

    CDelayLineProcessor delayLine_;
    CChannelBuffer work_;
    float sampleRate_;
    int32_t silenceThreshold_;
    int32_t silentSamples_ = 0;
    int32_t inputChannels_;
    int32_t outputChannels_;
    int16_t sleepDepth_ = 0;
    bool asleep_ = false;
    bool dryOutput_ = false;
    bool silenceSleep_ = false;
    bool delayedDry_ = false;
};

} // namespace audio
