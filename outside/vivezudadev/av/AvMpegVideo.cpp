// The libavcodec MPEG video encoder shared by the encoding stand-ins.
#include "outside/vivezudadev/av/AvMpegVideo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace avmpeg {

namespace {

// The longest group libavcodec takes without shortening it.
constexpr int kLongestGop = 600;

// Where a picture's stuffing goes: zero bytes, which may stand before any start code, before the
// picture's second slice. A decoder ends a slice that stops short of the picture's last row at its
// first zeros; after the last slice (libavcodec's own place for them, with a minimum rate) strict
// decoders take them for slice data that does not end where it should, and before the first one
// they swell the picture's headers, which disc authoring keeps. A picture of one slice has them
// before it.
int StuffingPlaceOf(const AVPacket& packet) {
    bool picture = false;
    int first = -1;
    for (int at = 0; at + 4 <= packet.size; ++at) {
        if (packet.data[at] != 0 || packet.data[at + 1] != 0 || packet.data[at + 2] != 1) continue;
        const uint8_t code = packet.data[at + 3];
        if (code == 0x00) picture = true;
        if (!picture || code < 0x01 || code > 0xAF) continue;
        if (first >= 0) return at;
        first = at;
    }
    return first;
}

} // namespace

MpegVideoEncoder::~MpegVideoEncoder() {
    Close();
}

void MpegVideoEncoder::Close() {
    if (codec_ != nullptr) av_freep(&codec_->stats_in);
    avcodec_free_context(&codec_);
    sws_freeContext(scaler_);
    sws_freeContext(renderer_);
    scaler_ = nullptr;
    renderer_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    nextPts_ = 0;
    gopSize_ = 0;
    sinceIntra_ = 0;
    bitsPerPicture_ = 0;
    bufferSize_ = 0;
    fullness_ = 0;
    statistics_.clear();
    firstPass_ = false;
}

bool MpegVideoEncoder::Open(const VideoSettings& settings) {
    Close();
    const AVCodec* encoder =
        avcodec_find_encoder(settings.mpeg2 ? AV_CODEC_ID_MPEG2VIDEO : AV_CODEC_ID_MPEG1VIDEO);
    if (encoder == nullptr || settings.width <= 0 || settings.height <= 0 || settings.rateNumerator <= 0 ||
        settings.rateDenominator <= 0)
        return false;
    codec_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        Close();
        return false;
    }
    codec_->framerate = AVRational{settings.rateNumerator, settings.rateDenominator};
    codec_->time_base = AVRational{settings.rateDenominator, settings.rateNumerator};
    codec_->width = settings.width;
    codec_->height = settings.height;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->bit_rate = settings.bitRate;
    codec_->rc_max_rate = settings.maximumRate > 0 ? settings.maximumRate : settings.bitRate;
    if (settings.bufferBits > 0) codec_->rc_buffer_size = settings.bufferBits;
    // libavcodec's own group length shortens a group of gopSize pictures that ends in B pictures
    // (to 13 of 15 when closed): each group's I picture is forced instead at gopSize pictures,
    // with libavcodec's length held at its largest so that it starts none itself.
    gopSize_ = settings.gopSize;
    codec_->gop_size = settings.gopSize <= 1 ? settings.gopSize : kLongestGop;
    codec_->max_b_frames = settings.bFrames;
    codec_->thread_count = 1;
    if (settings.closedGops) codec_->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    if (settings.interlaced && settings.mpeg2) {
        codec_->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
        if (settings.fieldPrediction) codec_->flags |= AV_CODEC_FLAG_INTERLACED_ME;
        codec_->field_order = settings.topFieldFirst ? AV_FIELD_TT : AV_FIELD_BB;
    }
    if (settings.aspectNumerator > 0 && settings.aspectDenominator > 0)
        av_reduce(&codec_->sample_aspect_ratio.num, &codec_->sample_aspect_ratio.den,
                  int64_t{settings.aspectNumerator} * settings.height,
                  int64_t{settings.aspectDenominator} * settings.width, 255);
    firstPass_ = settings.pass == 1;
    if (settings.pass == 1) codec_->flags |= AV_CODEC_FLAG_PASS1;
    if (settings.pass == 2) {
        codec_->flags |= AV_CODEC_FLAG_PASS2;
        codec_->stats_in = av_strdup(settings.statistics.c_str());
    }
    // GOPs at fixed distances and at forced pictures only: none started at scene changes.
    av_opt_set_int(codec_, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    if (avcodec_open2(codec_, encoder, nullptr) < 0) {
        Close();
        return false;
    }
    if (settings.constantRate && codec_->rc_buffer_size > 0) {
        bitsPerPicture_ = double(settings.bitRate) * settings.rateDenominator / settings.rateNumerator;
        bufferSize_ = codec_->rc_buffer_size;
        // libavcodec's rate control starts from this fullness too.
        fullness_ = codec_->rc_initial_buffer_occupancy;
    }
    frame_->format = codec_->pix_fmt;
    frame_->width = codec_->width;
    frame_->height = codec_->height;
    if (av_frame_get_buffer(frame_, 0) < 0) {
        Close();
        return false;
    }
    return true;
}

bool MpegVideoEncoder::Convert(const uint8_t* data, int pitch, int width, int height, Pixels format) {
    if (codec_ == nullptr || data == nullptr || width <= 0 || height <= 0 || pitch == 0) return false;
    AVPixelFormat source = AV_PIX_FMT_BGR24;
    const uint8_t* planes[3] = {data, nullptr, nullptr};
    int strides[3] = {pitch, 0, 0};
    switch (format) {
    case Pixels::Bgr24:
        break;
    case Pixels::Bgra32:
        source = AV_PIX_FMT_BGRA;
        break;
    case Pixels::Uyvy:
        source = AV_PIX_FMT_UYVY422;
        break;
    case Pixels::I420:
    case Pixels::Yv12: {
        if (pitch < 0 || (width & 1) != 0 || (height & 1) != 0) return false;
        source = AV_PIX_FMT_YUV420P;
        const uint8_t* first = data + size_t(pitch) * size_t(height);
        const uint8_t* second = first + size_t(pitch / 2) * size_t(height / 2);
        planes[1] = format == Pixels::I420 ? first : second;
        planes[2] = format == Pixels::I420 ? second : first;
        strides[1] = strides[2] = pitch / 2;
        break;
    }
    }
    scaler_ = sws_getCachedContext(scaler_, width, height, source, codec_->width, codec_->height,
                                   AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr || av_frame_make_writable(frame_) < 0) return false;
    return sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize) == codec_->height;
}

bool MpegVideoEncoder::Send(bool intra) {
    if (codec_ == nullptr) return false;
    frame_->pts = nextPts_++;
    if (sinceIntra_ == 0 || (gopSize_ > 1 && sinceIntra_ >= gopSize_)) intra = true;
    sinceIntra_ = intra ? 1 : sinceIntra_ + 1;
    frame_->pict_type = intra ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if ((codec_->flags & AV_CODEC_FLAG_INTERLACED_DCT) != 0) {
        frame_->interlaced_frame = 1;
        frame_->top_field_first = codec_->field_order == AV_FIELD_TT ? 1 : 0;
    }
    return avcodec_send_frame(codec_, frame_) >= 0;
}

bool MpegVideoEncoder::Flush() {
    return codec_ != nullptr && avcodec_send_frame(codec_, nullptr) >= 0;
}

bool MpegVideoEncoder::Drain(const std::function<bool(const AVPacket& packet)>& sink) {
    if (codec_ == nullptr) return true;
    for (;;) {
        const int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        if (firstPass_ && codec_->stats_out != nullptr) statistics_ += codec_->stats_out;
        if (!Stuff()) {
            av_packet_unref(packet_);
            return false;
        }
        const bool taken = sink(*packet_);
        av_packet_unref(packet_);
        if (!taken) return false;
    }
}

bool MpegVideoEncoder::Stuff() {
    if (bitsPerPicture_ <= 0) return true;
    // The buffer fills at the constant rate and gives up each picture whole as it is decoded; the
    // bits it could not hold come with the picture as stuffing, so that the stream keeps the rate.
    fullness_ = std::max(0.0, fullness_ - 8.0 * packet_->size) + bitsPerPicture_;
    if (fullness_ <= bufferSize_) return true;
    const int stuffing = int(std::ceil((fullness_ - bufferSize_) / 8));
    fullness_ -= 8.0 * stuffing;
    const int at = StuffingPlaceOf(*packet_);
    if (at < 0) return true;
    const int size = packet_->size;
    if (av_grow_packet(packet_, stuffing) < 0) return false;
    std::memmove(packet_->data + at + stuffing, packet_->data + at, size_t(size - at));
    std::memset(packet_->data + at, 0, size_t(stuffing));
    return true;
}

bool MpegVideoEncoder::Render(uint8_t* out, int rowBytes, int width, int height, bool withAlpha) {
    if (codec_ == nullptr || out == nullptr || width <= 0 || height <= 0) return false;
    renderer_ = sws_getCachedContext(renderer_, codec_->width, codec_->height, AV_PIX_FMT_YUV420P, width,
                                     height, withAlpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    if (renderer_ == nullptr) return false;
    uint8_t* planes[1] = {out};
    const int strides[1] = {rowBytes};
    return sws_scale(renderer_, frame_->data, frame_->linesize, 0, codec_->height, planes, strides) == height;
}

int64_t MpegVideoEncoder::TicksNumerator() const {
    return codec_ == nullptr ? 0 : int64_t{27000000} * codec_->time_base.num;
}

int64_t MpegVideoEncoder::TicksDenominator() const {
    return codec_ == nullptr ? 1 : codec_->time_base.den;
}

} // namespace avmpeg
