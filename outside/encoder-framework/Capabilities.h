// Input capabilities and input properties of the push encoder: capability codes, the codec codes
// they become, capability lists, and the input properties record.
#pragma once

#include <cstdint>
#include <optional>

#include "outside/encoder-framework/CodecInfo.h"

namespace Tondrel {

// Encoder capability codes the callers ask for. Audio, answered from the audio codec: the chunk size
// in sample frames (one 32-bit value), sample sizes (flags 1: 8-bit, 2: 16-bit, 8: 24-bit, 16:
// 32-bit), interleaving (flag 1: one interleaved buffer, 2: one pointer per channel), channel layouts
// (a list of channel masks: 4 mono, 3 stereo, 63 5.1), sample rates (a list of rates in hertz).
inline constexpr uint32_t kCapsAudioChunk = 0x400;
inline constexpr uint32_t kCapsInterleaving = 0x800;
inline constexpr uint32_t kCapsSampleSizes = 0x2000;
inline constexpr uint32_t kCapsChannelLayouts = 0x4000;
inline constexpr uint32_t kCapsSampleRates = 0x8000;
// Video, answered by the video codec under its own codes: the number of inputs (one 32-bit value),
// colour-space flags (one 32-bit value, preferred one), frame rates (lowest and highest as 32-bit
// floats, preferred one) and frame sizes (a list of (width, height) pairs).
inline constexpr uint32_t kCapsVideoInputs = 0x20000;
inline constexpr uint32_t kCapsColourSpaces = 0x40000;
inline constexpr uint32_t kCapsFrameRate = 0x80000;
inline constexpr uint32_t kCapsFrameSize = 0x100000;
// "Any value" where a size or a list stands.
inline constexpr uint32_t kCapsAny = 0x40000000;

// The video codec's own code for an encoder code (0x20000 -> 0x400, 0x40000 -> 0x800, 0x80000 ->
// 0x1000, 0x100000 -> 0x2000); nothing for a code the video codec does not answer.
std::optional<uint32_t> VideoCodecCapability(uint32_t encoderCode);

// Checks a capability list of size bytes: a 32-bit count N, then N entries of entryWords 32-bit
// values (native order, as the codec fills it). kVOk for a list that fits, or whose first value is
// kCapsAny; kVErrOutOfRange when the count exceeds what the size holds; kVErrNullPointer.
VResult CheckCapabilityList(const void* buffer, uint32_t size, uint32_t entryWords);

// What the caller will push: video and audio formats as the setters give them. The push encoder
// hands the video values to its video codec's input properties when a pass begins.
class CInputProps {
public:
    // A colour-space code (kColourBgra32 for the host's 'bgra' frames).
    void SetColorSpace(uint32_t code) { colourSpace_ = code; }
    // Height first, as the exporters call it; the codec is given width first.
    void SetVideoFrameSize(uint32_t height, uint32_t width) {
        height_ = height;
        width_ = width;
    }
    // Frames per second.
    void SetVideoFrameRate(float rate) { rate_ = rate; }
    void SetVideoInputType(uint32_t type) { videoInputType_ = type; }
    // The field order of interlaced input: true when the upper field comes first.
    void SetVideoTopFieldFirst(bool topFirst) { topFieldFirst_ = topFirst; }
    void SetDurations(const TonvelTimeCode& video, const TonvelTimeCode& audio) {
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
    float FrameRate() const { return rate_; }
    uint32_t VideoInputType() const { return videoInputType_; }
    bool TopFieldFirst() const { return topFieldFirst_; }
    const TonvelTimeCode& VideoDuration() const { return videoDuration_; }
    const TonvelTimeCode& AudioDuration() const { return audioDuration_; }
    uint32_t AudioFrequency() const { return frequency_; }
    uint32_t SampleSize() const { return sampleBits_; }
    uint32_t ChannelCount() const { return channels_; }
    uint32_t ChannelMask() const { return channelMask_; }

private:
    uint32_t colourSpace_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    float rate_ = 0;
    uint32_t videoInputType_ = 0;
    bool topFieldFirst_ = false;
    TonvelTimeCode videoDuration_;
    TonvelTimeCode audioDuration_;
    uint32_t frequency_ = 0;
    uint32_t sampleBits_ = 0;
    uint32_t channels_ = 0;
    uint32_t channelMask_ = 0;
    uint32_t chunkFrames_ = 0;
};

} // namespace Tondrel
