// Turns the host's float channel buffers (one per channel, -1 to 1) into interleaved integer or
// float samples of an export's sample type, through a channel map, one chunk at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace encoder_shared {

// Sample types (the host's numbering) and channel layouts (1 mono, 2 stereo, 3 5.1).
inline constexpr int32_t kSampleS8 = 1;
inline constexpr int32_t kSampleU8 = 2; // 8-bit offset by 0x80
inline constexpr int32_t kSampleS16 = 3;
inline constexpr int32_t kSampleS24 = 4;
inline constexpr int32_t kSampleS32 = 5;
inline constexpr int32_t kSampleFloat = 6;

class AudioSampleConverter {
public:
    // A layout outside 1 to 3 gives no channels and a sample type outside 1 to 6 no bytes: such a
    // converter writes nothing. The channel map starts as the identity.
    AudioSampleConverter(int32_t layout, int32_t sampleType, double sampleRate);

    // Makes the channel buffers of chunk floats each and the output buffer.
    void Allocate(uint32_t chunk);
    // Output channel c takes channel buffer map[c]; only the first Channels() entries are read. A
    // missing entry, or one naming no channel buffer, gives silence.
    void SetChannelMap(const std::vector<uint32_t>& map);
    // Converts the first n samples of every channel buffer (n is cut to the chunk) into the
    // output buffer. Products beyond the integer range keep their low bits; NaN becomes 0.
    void Convert(uint32_t n);

    uint32_t Channels() const { return channels_; }
    uint32_t BytesPerSample() const { return bytesPerSample_; }
    // The bit depth the encoder is told: 8, 0, 16, 24, 32, 32 for types 1 to 6, else 0.
    uint32_t BitDepth() const;
    uint32_t Chunk() const { return chunk_; }
    int32_t Layout() const { return layout_; }
    int32_t SampleType() const { return sampleType_; }
    double SampleRate() const { return sampleRate_; }
    // Channels() pointers, each to Chunk() floats, for the host's audio suite.
    float** ChannelBuffers() { return pointers_.data(); }
    const uint8_t* Output() const { return output_.data(); }
    uint8_t* Output() { return output_.data(); }

private:
    int32_t layout_;
    int32_t sampleType_;
    double sampleRate_;
    uint32_t channels_;
    uint32_t bytesPerSample_;
    uint32_t chunk_ = 0;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
    std::vector<uint8_t> output_;
    std::vector<uint32_t> map_;
};

} // namespace encoder_shared
