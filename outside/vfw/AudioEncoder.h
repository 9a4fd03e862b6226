// The compressed-audio encoder of the media stand-ins: libavcodec's IMA ADPCM and Microsoft ADPCM
// encoders over 16-bit interleaved PCM, a block of the format's size for each run of its samples. The
// audio compression manager's streams from PCM encode through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vfw {

struct WaveFormat;

class AudioEncoder {
public:
    AudioEncoder();
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Opens the encoder of the tag (IMA ADPCM 0x11, Microsoft ADPCM 2) for 16-bit PCM of 1 or 2
    // channels at the rate, with blocks of blockAlign bytes. False when it cannot be opened.
    bool Open(uint16_t formatTag, int channels, int rate, int blockAlign);
    // The format of the blocks it makes (with its extra bytes).
    const WaveFormat& Format() const;
    // Samples of each channel a block holds.
    uint32_t SamplesPerBlock() const;
    // Encodes one block's samples (SamplesPerBlock() interleaved 16-bit sample frames) and appends the
    // block to out. False when the encoder refuses them.
    bool Encode(const int16_t* samples, std::vector<uint8_t>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The block size the manager suggests for ADPCM of the rate and channels: 256 bytes a channel up to
// 11,025 samples a second, doubled for each doubling of the rate up to 1,024 bytes a channel.
int AdpcmBlockAlign(int channels, uint32_t rate);

} // namespace vfw
