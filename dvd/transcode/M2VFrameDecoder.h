// The engine's MPEG-2 frame decoder object: the first picture at a position of an MPEG video or program
// stream, decoded in full into an RGB pixmap or reduced to a thumbnail from its DC values.
#pragma once

#include <cstdint>
#include <memory>

class rt_stream;
class WinPIPixmap;

// The decoding state lives in the decoding core's process-wide record, so one decode runs at a time in
// the process. Results are 0 for success and -1 for a failure whose text is in errorText.
class M2VFrameDecoder {
public:
    M2VFrameDecoder();
    M2VFrameDecoder(const M2VFrameDecoder&) = delete;
    M2VFrameDecoder& operator=(const M2VFrameDecoder&) = delete;
    // The stream is not touched.
    virtual ~M2VFrameDecoder();

    // The stream to decode from now on (borrowed, never deleted).
    void SetStream(rt_stream* stream) { this->stream = stream; }
    // Stores the position of the picture to decode (a group-of-pictures start); empties errorText.
    int32_t SetStartPosition(int64_t position);
    // Decodes the first picture (both fields of a field-picture frame) into the pixmap, which must be at
    // least the picture's size and 24 or 32 bits deep; rows become top-down, pixels blue, green, red
    // (and 0 for 32 bits). A null stream argument decodes from `stream` at `startPosition`.
    [[nodiscard]] int32_t DecodeFrame(WinPIPixmap* pixmap, rt_stream* stream = nullptr, int64_t position = 0);
    // Writes a picture of one eighth the size (horizontal / 8 x vertical / 8) from the DC values of the
    // first picture's intra blocks; the pixmap must be at least that size, 24 or 32 bits deep. lumaSum,
    // when given, receives the sum of the thumbnail's luma values. Pictures wider than 1280 or taller
    // than 720 fail with "Out of range exception occurred".
    [[nodiscard]] int32_t DecodeThumbnail(WinPIPixmap* pixmap, int32_t* lumaSum = nullptr,
                                          rt_stream* stream = nullptr, int64_t position = 0);

    rt_stream* stream = nullptr;
    int64_t startPosition = 0;
    // Text of the last failure, at most 255 characters; empty after every successful call.
    std::unique_ptr<char[]> errorText;

private:
    void SetErrorText(const char* text);
};

// The full-size conversion of 4:2:0 planes (luma stride = width rounded up to 16, chroma stride half of
// it) into a 24- or 32-bit pixmap, turning a bottom-up pixmap top-down first. Open for tests.
void ConvertPictureToPixmap(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t width,
                            int32_t height, WinPIPixmap* pixmap);
