// Editor of a project's transcode parameters: flat accessors over the video and audio encoder
// parameter children.
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"

#include <limits>

namespace {

// A double as a 32-bit stored sampling rate: truncated toward zero to a signed 64-bit value (NaN
// and anything outside that range giving 0x8000000000000000, as the tree's own conversion of
// stored doubles), then its low 32 bits.
uint32_t SamplingRateBits(double value) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    int64_t whole = std::numeric_limits<int64_t>::min();
    if (value > -kLimit && value < kLimit) whole = static_cast<int64_t>(value);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

} // namespace

void TranscodeParamsEditor::GetMPEGEncodeParams(Stream::MPVEPARAMEditor& out) {
    out = Stream::MPVEPARAMEditor(GetMPEGEncodeParamsNode());
}

void TranscodeParamsEditor::GetAudioEncodeParams(Stream::AudioEncParamsEditor& out) {
    out = Stream::AudioEncParamsEditor(GetAudioEncodeParamsNode());
}

// ---- Video ----------------------------------------------------------------------------------------

#define TRANSCODE_VIDEO_FIELD(Type, Name, Field)                                                             \
    Type TranscodeParamsEditor::Get##Name() {                                                                \
        Stream::MPVEPARAMEditor video;                                                                       \
        GetMPEGEncodeParams(video);                                                                          \
        return video.Get##Field();                                                                           \
    }                                                                                                        \
    void TranscodeParamsEditor::Set##Name(Type value) {                                                      \
        Stream::MPVEPARAMEditor video;                                                                       \
        GetMPEGEncodeParams(video);                                                                          \
        video.Set##Field(value);                                                                             \
    }

TRANSCODE_VIDEO_FIELD(eMPEGType, MPEGFormat, MPEGFormat)
TRANSCODE_VIDEO_FIELD(eAspectRatioType, AspectRatio, AspectRatio)
TRANSCODE_VIDEO_FIELD(eVideoFormatType, VideoFormat, VideoFormat)
TRANSCODE_VIDEO_FIELD(uint32_t, SrcHDim, SourceWidth)
TRANSCODE_VIDEO_FIELD(uint32_t, SrcVDim, SourceHeight)
TRANSCODE_VIDEO_FIELD(bool, ProgressiveSeq, ProgressiveSequence)
TRANSCODE_VIDEO_FIELD(uint32_t, MeanBitrate, MeanBitRate)

#undef TRANSCODE_VIDEO_FIELD

// ---- Audio ----------------------------------------------------------------------------------------

#define TRANSCODE_AUDIO_FIELD(Type, Name)                                                                    \
    Type TranscodeParamsEditor::Get##Name() {                                                                \
        Stream::AudioEncParamsEditor audio;                                                                  \
        GetAudioEncodeParams(audio);                                                                         \
        return audio.Get##Name();                                                                            \
    }                                                                                                        \
    void TranscodeParamsEditor::Set##Name(Type value) {                                                      \
        Stream::AudioEncParamsEditor audio;                                                                  \
        GetAudioEncodeParams(audio);                                                                         \
        audio.Set##Name(value);                                                                              \
    }

TRANSCODE_AUDIO_FIELD(eAudioSelector, AudioFormat)
TRANSCODE_AUDIO_FIELD(uint32_t, AudioBitRate)
TRANSCODE_AUDIO_FIELD(uint32_t, AudioChannels)
TRANSCODE_AUDIO_FIELD(uint32_t, AudioBitsPerChannel)

#undef TRANSCODE_AUDIO_FIELD

double TranscodeParamsEditor::GetAudioSamplingRate() {
    Stream::AudioEncParamsEditor audio;
    GetAudioEncodeParams(audio);
    return static_cast<double>(audio.GetAudioSamplingRate());
}

void TranscodeParamsEditor::SetAudioSamplingRate(double samplesPerSecond) {
    Stream::AudioEncParamsEditor audio;
    GetAudioEncodeParams(audio);
    audio.SetAudioSamplingRate(SamplingRateBits(samplesPerSecond));
}
