// The one compressed-audio decoder of the media stand-ins: libavcodec's decoder of a stream, its parser
// where the input is bytes cut anywhere, and libswresample to interleaved PCM of a chosen form. The
// audio compression manager's streams and the video graph's "ACM Wrapper" filter both decode through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecParameters;
struct AVPacket;

namespace vfw {

struct WaveFormat;

class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens the decoder of the parameters for output of `channels` channels at `rate` samples per
    // second, `bits` 8 (unsigned) or 16 (signed) bits a sample. With parse, input bytes may be cut
    // anywhere and the codec's parser finds the packets. False when there is no decoder or either
    // side cannot be opened (nothing is kept open then).
    bool Open(const AVCodecParameters& parameters, int channels, int rate, int bits, bool parse);
    // The same for a wave format block's stream (the tags CodecOfWaveFormat knows).
    bool Open(const WaveFormat& format, int channels, int rate, int bits, bool parse);
    bool IsOpen() const;
    // Closes the decoder (Open may follow).
    void Close();

    // Decodes a packet and appends the PCM it gives to out; a packet the decoder refuses is skipped.
    void Decode(const AVPacket& packet, std::vector<uint8_t>& out);
    // Decodes bytes: whole packets, or with parse any run of the stream.
    void Decode(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
    // End of the input: what the parser, decoder and resampler still hold is appended.
    void Drain(std::vector<uint8_t>& out);
    // Forgets every buffered byte and sample, so that the next input starts the stream afresh.
    void Restart();

    // The time stamp of the first decoded frame in the packets' units (INT64_MIN before any).
    int64_t FirstTime() const;
    // Output bytes per sample frame.
    int FrameBytes() const;

private:
    struct State;
    void Receive(std::vector<uint8_t>& out);
    void Convert(const uint8_t** data, int samples, std::vector<uint8_t>& out);
    std::unique_ptr<State> state_;
};

// libavcodec's codec of a wave format tag this decoder takes: MP3 (0x55), IMA ADPCM (0x11) and
// Microsoft ADPCM (2); 0 (no codec) for any other tag.
int CodecOfWaveFormat(uint16_t formatTag);
// The name of libavcodec's decoder of the tag ("" when it has none).
std::string DecoderName(uint16_t formatTag);
// Samples each block of an ADPCM format decodes to (from its extra bytes, else from the block size);
// one frame's samples for MP3 (a block is one frame); 0 for others or impossible sizes.
uint32_t SamplesPerBlock(const WaveFormat& format);

} // namespace vfw
