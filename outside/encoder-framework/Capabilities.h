// Input capabilities and input properties of the push encoder: capability codes, the codec codes
// they become, capability lists, and the input properties record.
#pragma once

#include <cstdint>
#include <optional>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// Encoder capability codes the callers ask for.
inline constexpr uint32_t kCapsColourSpaces = 0x40000;
inline constexpr uint32_t kCapsFrameRate = 0x80000;
inline constexpr uint32_t kCapsFrameSize = 0x100000;
// "Any value" where a size or a list stands.
inline constexpr uint32_t kCapsAny = 0x40000000;

// The video codec's own code for an encoder code (0x40000 -> 0x800, 0x80000 -> 0x1000,
// 0x100000 -> 0x2000); nothing for a code the video codec does not answer.
std::optional<uint32_t> VideoCodecCapability(uint32_t encoderCode);

// Checks a capability list of size bytes: a 32-bit count N, then N entries of entryWords 32-bit
// values (native order, as the codec fills it). kVOk for a list that fits, or whose first value is
// kCapsAny; kVErrOutOfRange when the count exceeds what the size holds; kVErrNullPointer.
VResult CheckCapabilityList(const void* buffer, uint32_t size, uint32_t entryWords);

// What the caller will push: video and audio formats as the setters give them.
class CInputProps {
public:
    void SetColourSpace(uint32_t fourCC) { colourSpace_ = fourCC; }
    void SetFrameSize(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
    }
    void SetFrameRate(uint32_t value, uint32_t scale) {
        rateValue_ = value;
        rateScale_ = scale;
    }
    void SetVideoInputType(uint32_t type) { videoInputType_ = type; }
    void SetFieldOrder(uint32_t order) { fieldOrder_ = order; }
    // Durations in 100-nanosecond units.
    void SetDurations(uint64_t video, uint64_t audio) {
        videoDuration_ = video;
        audioDuration_ = audio;
    }
    void SetAudioFrequency(uint32_t hertz) { frequency_ = hertz; }
    void SetSampleSize(uint32_t bits) { sampleBits_ = bits; }
    void SetChannelCount(uint32_t channels) { channels_ = channels; }
    void SetChannelMask(uint32_t mask) { channelMask_ = mask; }
    // Sample frames per audio chunk; 0 takes the default.
    void SetAudioChunkSize(uint32_t frames) { chunkFrames_ = frames; }

    // The chunk size set, else a tenth of a second at the frequency (at least one frame).
    uint32_t GetAudioChunkSize() const;

    uint32_t ColourSpace() const { return colourSpace_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t RateValue() const { return rateValue_; }
    uint32_t RateScale() const { return rateScale_; }
    uint32_t VideoInputType() const { return videoInputType_; }
    uint32_t FieldOrder() const { return fieldOrder_; }
    uint64_t VideoDuration() const { return videoDuration_; }
    uint64_t AudioDuration() const { return audioDuration_; }
    uint32_t AudioFrequency() const { return frequency_; }
    uint32_t SampleSize() const { return sampleBits_; }
    uint32_t ChannelCount() const { return channels_; }
    uint32_t ChannelMask() const { return channelMask_; }

private:
    uint32_t colourSpace_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t rateValue_ = 0;
    uint32_t rateScale_ = 0;
    uint32_t videoInputType_ = 0;
    uint32_t fieldOrder_ = 0;
    uint64_t videoDuration_ = 0;
    uint64_t audioDuration_ = 0;
    uint32_t frequency_ = 0;
    uint32_t sampleBits_ = 0;
    uint32_t channels_ = 0;
    uint32_t channelMask_ = 0;
    uint32_t chunkFrames_ = 0;
};

} // namespace Tondrel
