// MPEG-1 audio frame header tables: bit rates by layer, sampling frequencies, samples per frame and
// frame lengths, shared by every parser that reads such headers.
#pragma once

#include <cstdint>

// The layer field of an MPEG-1 audio header (2 bits): 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved.
inline constexpr uint32_t kMPEGAudioLayerIII = 1;
inline constexpr uint32_t kMPEGAudioLayerII = 2;
inline constexpr uint32_t kMPEGAudioLayerI = 3;

// MPEG-1 audio bit rates in kbit/s by bitrate_index 0-14 (0: free format), one row a layer in the
// order Layer I, Layer II, Layer III. Index 15 is forbidden.
inline constexpr uint16_t kMPEGAudioKbits[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};

// Sampling frequencies in Hz by sampling_frequency 0-2; 3 is reserved.
inline constexpr uint32_t kMPEGAudioSampleRates[3] = {44100, 48000, 32000};

// Bits per second of a layer field value (1-3) and bitrate_index; 0 for free format, index 15 or
// above, or a reserved layer.
constexpr uint32_t MPEGAudioBitRate(uint32_t layer, uint32_t bitrateIndex) noexcept {
    if (layer < kMPEGAudioLayerIII || layer > kMPEGAudioLayerI || bitrateIndex > 14) return 0;
    return uint32_t{kMPEGAudioKbits[kMPEGAudioLayerI - layer][bitrateIndex]} * 1000;
}

// Hz of a sampling_frequency code; 0 for the reserved 3 (or anything larger).
constexpr uint32_t MPEGAudioSampleRate(uint32_t samplingFrequency) noexcept {
    return samplingFrequency < 3 ? kMPEGAudioSampleRates[samplingFrequency] : 0;
}

// 384 for Layer I, 1152 for Layers II and III (and for a reserved layer, which has no frames).
constexpr uint32_t MPEGAudioSamplesPerFrame(uint32_t layer) noexcept {
    return layer == kMPEGAudioLayerI ? 384 : 1152;
}

// Bytes of one padding slot: 4 in Layer I, 1 in Layers II and III.
constexpr uint32_t MPEGAudioSlotBytes(uint32_t layer) noexcept {
    return layer == kMPEGAudioLayerI ? 4 : 1;
}

// Length in bytes (header included) of a frame of that layer, bit rate (bit/s) and sample rate
// (Hz), counted in whole slots: Layer I (12 x bitRate / sampleRate + padding) x 4, Layers II and III
// 144 x bitRate / sampleRate + padding, quotients truncated. 0 when the sample rate is 0.
constexpr uint32_t MPEGAudioFrameLength(uint32_t layer, uint32_t bitRate, uint32_t sampleRate,
                                        uint32_t paddingBit) noexcept {
    if (sampleRate == 0) return 0;
    const uint64_t slots =
        uint64_t{MPEGAudioSamplesPerFrame(layer)} / 8 / MPEGAudioSlotBytes(layer) * bitRate / sampleRate;
    return uint32_t((slots + (paddingBit & 1)) * MPEGAudioSlotBytes(layer));
}
