// MPEG-1/MPEG-2 video encoding over libavcodec shared by the stand-ins that encode for real (the
// encoder library's module and the transcoder plug-in): codec set-up, conversion of a host
// picture to the encoder's 4:2:0 frame, and the drain of ready packets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace avmpeg {

struct VideoSettings {
    bool mpeg2 = true;
    int width = 0;
    int height = 0;
    int rateNumerator = 25;
    int rateDenominator = 1;
    int64_t bitRate = 0;
    int64_t maximumRate = 0; // 0: the bit rate
    int bufferBits = 0;      // VBV size; 0 leaves libavcodec's
    // A constant rate: bitRate a second through the video buffer, each picture stuffed with zero
    // bytes by what the buffer cannot hold.
    bool constantRate = false;
    int gopSize = 15; // pictures from one I picture to the next
    int bFrames = 2;
    bool closedGops = false;
    // MPEG-2 pictures coded as interlaced frames, each macroblock's DCT by frame or by field (the
    // encoder's only way to mark pictures interlaced; the choice costs next to nothing), with
    // topFieldFirst saying the field order; fieldPrediction also searches motion by field, which
    // takes about half again the time of an encode.
    bool interlaced = false;
    bool fieldPrediction = false;
    bool topFieldFirst = true;
    int aspectNumerator = 0; // display aspect; 0 leaves square samples
    int aspectDenominator = 1;
    // 0 one pass; 1 the first of two (statistics gathered); 2 the second, from statistics.
    int pass = 0;
    std::string statistics;
};

// Pixel layouts of a host picture. Planar layouts have Y rows pitch bytes apart followed by the
// two chroma planes at half the pitch (U first for I420, V first for YV12).
enum class Pixels { Bgr24, Bgra32, I420, Yv12, Uyvy };

// Not thread-safe; one thread drives an encoder.
class MpegVideoEncoder {
public:
    MpegVideoEncoder() = default;
    ~MpegVideoEncoder();
    MpegVideoEncoder(const MpegVideoEncoder&) = delete;
    MpegVideoEncoder& operator=(const MpegVideoEncoder&) = delete;

    // False when libavcodec refuses the settings; the encoder is then closed.
    bool Open(const VideoSettings& settings);
    // Converts width x height pixels from data, rows pitch bytes apart (a negative pitch steps
    // upwards from data, packed layouts only), scaled to the encoder's size, into the next frame.
    bool Convert(const uint8_t* data, int pitch, int width, int height, Pixels format);
    // Encodes the converted frame with the next presentation number; intra forces an I picture,
    // which also starts the count of the group's pictures.
    bool Send(bool intra);
    // No more frames: the delayed pictures come out with the next Drain.
    bool Flush();
    // Hands each ready packet to sink (false from it stops with a failure); false on an encoder
    // error. Statistics of the first of two passes are gathered as packets come.
    bool Drain(const std::function<bool(const AVPacket& packet)>& sink);
    // The current frame as packed BGR (3 or 4 bytes per pixel) of width x height into rows
    // rowBytes apart.
    bool Render(uint8_t* out, int rowBytes, int width, int height, bool withAlpha);
    void Close();

    AVCodecContext* Context() const { return codec_; }
    // First pass: the statistics text gathered so far.
    const std::string& Statistics() const { return statistics_; }
    // 27 MHz ticks per unit of the packets' time stamps, as a fraction.
    int64_t TicksNumerator() const;
    int64_t TicksDenominator() const;

private:
    // At a constant rate, the ready packet with the stuffing the video buffer asks of it.
    bool Stuff();

    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwsContext* renderer_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t nextPts_ = 0;
    int gopSize_ = 0;
    int sinceIntra_ = 0; // pictures sent since the last I picture; 0 before the first
    // Constant rate: the bits that reach the video buffer in a picture's time, the buffer's size
    // and its fullness before the next picture is taken out; 0 per picture for a variable rate.
    double bitsPerPicture_ = 0;
    double bufferSize_ = 0;
    double fullness_ = 0;
    std::string statistics_;
    bool firstPass_ = false;
};

} // namespace avmpeg
