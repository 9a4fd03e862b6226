// Frames of an AVI video stream as bottom-up device-independent bitmaps: stored RGB pictures as they
// are (turned upright when stored top-down), every other compression decoded by libavcodec from the
// key frame before it, as the platform's frame reader does with an installed decompressor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfw {

class AviFile;

// Whether a stream's compression is stored RGB (0, 'DIB ', 'RGB ', 'RAW ') that needs no decompressor.
bool IsUncompressed(uint32_t compression);
// Whether libavcodec has a decoder for the video format (a 'strf' bitmap header).
bool HaveDecoder(const std::vector<uint8_t>& format);

// An installed decoder: its code (a compression as files store it, or a wave format tag) and name.
struct InstalledCodec {
    uint32_t code = 0;
    std::string name;
};
// The video decompressors: one code of each video decoder libavcodec has, in its order.
std::vector<InstalledCodec> InstalledVideoDecoders();

class VideoDecoder {
public:
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // A decoder of video stream `stream` of the file (which must outlive it); null when the stream is
    // no video stream, its format is no bitmap header of a size it can hold, or no decoder opens.
    static std::unique_ptr<VideoDecoder> Create(const AviFile& file, size_t stream);

    // Frame `frame`: header receives the 40-byte bitmap header of what bits holds (then 256 colour
    // entries for 8 bits and below), bits the rows bottom-up, each padded to 4 bytes. Stored RGB
    // comes at its own depth; decoded frames at 24 bits (32 when the format says 32). An empty sample
    // repeats the frame before it. False (header and bits unchanged) when the frame cannot be read or
    // decoded.
    bool Frame(int64_t frame, std::vector<uint8_t>& header, std::vector<uint8_t>& bits);
    // The same without copies: the decoder's own header and rows, valid until its next call.
    bool Frame(int64_t frame, const std::vector<uint8_t>*& header, const std::vector<uint8_t>*& bits);

    int32_t Width() const;
    int32_t Height() const;

private:
    VideoDecoder();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vfw
