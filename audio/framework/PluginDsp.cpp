// The DSP shell's block routine, silence sleep and delayed dry path.
#include "audio/framework/PluginDsp.h"

#include <algorithm>
#include <cstring>

namespace audio {

CPluginDsp::CPluginDsp(int inputChannels, float sampleRate, int outputChannels, int blockSize)
    : delayLine_(inputChannels, static_cast<int>(sampleRate), blockSize),
      // At least one row per input channel: the dry path writes the delayed inputs into them.
      work_(std::max(inputChannels, outputChannels), blockSize), sampleRate_(sampleRate),
      silenceThreshold_(static_cast<int32_t>(sampleRate) / 10), inputChannels_(inputChannels),
      outputChannels_(outputChannels == 0 ? inputChannels : outputChannels) {}

CPluginDsp::~CPluginDsp() = default;

void CPluginDsp::hook1(int32_t) {}
void CPluginDsp::hook2(int32_t) {}

int32_t CPluginDsp::getLatency() {
    return 0;
}

void CPluginDsp::onWake() {
    const int32_t latency = getLatency();
    silenceThreshold_ = std::max(silenceThreshold_, latency);
    if (delayedDry_) delayLine_.setDelay(latency);
}

int32_t CPluginDsp::onSleep() {
    return 0;
}

void CPluginDsp::setDryOutput(bool flag) {
    if (delayedDry_) delayLine_.setOutputToCaller(flag);
    dryOutput_ = flag;
}

bool CPluginDsp::inputIsSilent(float** inputs, int frames) const {
    for (int c = 0; c < inputChannels_; ++c)
        for (int i = 0; i < frames; ++i)
            if (inputs[c][i] != 0.0f) return false;
    return true;
}

void CPluginDsp::process(float** inputs, float** outputs, int frames, bool accumulate) {
    frames = std::clamp(frames, 0, work_.numCols);
    if (frames == 0 || work_.rows == nullptr || inputChannels_ < 1) return;
    if (silenceSleep_ && inputs[0][0] == 0.0f && inputIsSilent(inputs, frames)) {
        silentSamples_ = static_cast<int32_t>(std::min<int64_t>(int64_t{silentSamples_} + frames, INT32_MAX));
        if (silentSamples_ > silenceThreshold_ && !asleep_) {
            onSleep();
            ++sleepDepth_;
            asleep_ = true;
        }
    } else {
        silentSamples_ = 0;
        if (asleep_) {
            onWake();
            --sleepDepth_;
            asleep_ = false;
        }
    }
    float** work = work_.rows;
    if (sleepDepth_ == 0) {
        processCore(inputs, work, frames);
    } else {
        for (int c = 0; c < outputChannels_; ++c)
            std::memcpy(work[c], inputs[std::min(c, inputChannels_ - 1)],
                        static_cast<size_t>(frames) * sizeof(float));
    }
    if (delayedDry_) {
        // Dry output on: the delayed input lands in the work buffers of the input channels.
        delayLine_.process(inputs, work, frames);
    }
    for (int c = 0; c < outputChannels_; ++c) {
        if (accumulate) {
            const float* source = work[std::min(c, inputChannels_ - 1)];
            for (int i = 0; i < frames; ++i) outputs[c][i] += source[i];
        } else {
            std::memcpy(outputs[c], work[c], static_cast<size_t>(frames) * sizeof(float));
        }
    }
}

} // namespace audio
