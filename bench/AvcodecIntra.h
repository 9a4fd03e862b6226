// Benchmark helper: libavcodec's MPEG-2 intra encode of one picture (one thread, fixed quantiser 2),
// the outside reference the still and menu benchmarks run beside their own encodes. The program that
// includes it links libavcodec.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdint>

#include "dvd/platform/streams/pixmaps/Pixmap.h"

// Encodes the 32-bit top-down picture as one I picture per iteration; its conversion to 4:2:0
// (BT.601, studio range) happens once before the timed loop.
inline void RunLibavcodecIntra(benchmark::State& state, WinPIPixmap& picture) {
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (codec == nullptr) return state.SkipWithError("no mpeg2video encoder");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 25};
    context->gop_size = 0;
    context->max_b_frames = 0;
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return state.SkipWithError("cannot open mpeg2video");
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = picture.GetRowAddress(uint16_t(y));
        for (int32_t x = 0; x < width; ++x) {
            const double luma = 0.299 * row[4 * x + 2] + 0.587 * row[4 * x + 1] + 0.114 * row[4 * x];
            frame->data[0][y * frame->linesize[0] + x] = uint8_t(luma * 219.0 / 256.0 + 16.5);
            if (x % 2 == 0 && y % 2 == 0) {
                const double cb = (row[4 * x] - luma) * 0.5 / 0.886 * 224.0 / 256.0 + 128.5;
                const double cr = (row[4 * x + 2] - luma) * 0.5 / 0.701 * 224.0 / 256.0 + 128.5;
                frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = uint8_t(cb);
                frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = uint8_t(cr);
            }
        }
    }
    AVPacket* packet = av_packet_alloc();
    int64_t pts = 0;
    for (auto _ : state) {
        frame->pts = pts++;
        frame->pict_type = AV_PICTURE_TYPE_I;
        if (avcodec_send_frame(context, frame) < 0) {
            state.SkipWithError("send failed");
            break;
        }
        while (avcodec_receive_packet(context, packet) == 0) {
            benchmark::DoNotOptimize(packet->size);
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}
