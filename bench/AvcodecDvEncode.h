// libavcodec's DV encode of one 'bgra' PAL picture, repeated, as the reference of the DV compressors'
// benchmarks, fed as they are fed: each of `frames` encodes takes the picture's BGRA bytes, converted to
// the encoder's 4:2:0 planes by libswscale (ffmpeg's own conversion, bicubic) and encoded, on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace benchdv {

// Seconds of the conversions and encodes; 0 when the encoder or the conversion cannot be opened.
inline double FfmpegDvEncodeSeconds(const std::vector<uint8_t>& bgra, int32_t width, int32_t height,
                                    int frames) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, 25};
    context->thread_count = 1;
    SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (convert == nullptr || avcodec_open2(context, codec, nullptr) < 0) {
        sws_freeContext(convert);
        avcodec_free_context(&context);
        return 0;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    (void)av_frame_get_buffer(frame, 0);
    const uint8_t* planes[1] = {bgra.data()};
    const int strides[1] = {width * 4};
    AVPacket* packet = av_packet_alloc();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        (void)av_frame_make_writable(frame);
        (void)sws_scale(convert, planes, strides, 0, height, frame->data, frame->linesize);
        (void)avcodec_send_frame(context, frame);
        (void)avcodec_receive_packet(context, packet);
        av_packet_unref(packet);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(convert);
    avcodec_free_context(&context);
    return seconds;
}

} // namespace benchdv
