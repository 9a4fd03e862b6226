// libavcodec's DV encode of one 'bgra' PAL picture, repeated, as the reference of the DV compressors'
// benchmarks: the picture's luma from its green bytes and neutral chroma in 4:2:0 planes (made once,
// outside the time), then `frames` encodes on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace benchdv {

// Seconds of the encodes; 0 when the encoder cannot be opened.
inline double FfmpegDvEncodeSeconds(const std::vector<uint8_t>& bgra, int32_t width, int32_t height,
                                    int frames) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, 25};
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return 0;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    (void)av_frame_get_buffer(frame, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                bgra[(size_t(y) * size_t(width) + size_t(x)) * 4 + 1];
    for (int p = 1; p < 3; ++p)
        for (int32_t y = 0; y < height / 2; ++y)
            std::memset(frame->data[p] + y * frame->linesize[p], 128, size_t(width / 2));
    AVPacket* packet = av_packet_alloc();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        (void)avcodec_send_frame(context, frame);
        (void)avcodec_receive_packet(context, packet);
        av_packet_unref(packet);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return seconds;
}

} // namespace benchdv
