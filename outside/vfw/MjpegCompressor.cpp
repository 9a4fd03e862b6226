// The stand-in's installed Motion JPEG compressor ('MJPG'): 24- and 32-bit bottom-up frames converted
// by libswscale and encoded by libavcodec's JPEG encoder at a fixed quantiser taken from the quality.
#include "outside/vfw/MjpegCompressor.h"

#include "outside/avload/PictureRows.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vfw {

namespace {

// A single driver function answers numbered messages, and a heap-allocated MjpegState carries the
// session between them. The open message creates the state, the begin message checks the input
// header and builds encoder, picture and packet in it, and a compress message turns one bitmap
// into one JPEG. The end message releases the libav objects, and the close message deletes the
// state as well. Begin must have succeeded before Compress has an encoder to work with, while the
// format, query and size messages go by their arguments alone.
constexpr uint32_t kJpegFormatBytes = 40;
constexpr uint32_t kMostJpegDimension = 8192;

struct MjpegState {
    AVCodecContext* codec = nullptr;
    std::unique_ptr<avload::PictureRows> rows; // the bitmap's rows into the encoder's picture
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0;

    // Ends the session but keeps the state itself. The libav free functions set the pointers to
    // null, so calling this twice, or before any Begin, does nothing.
    void End() {
        avcodec_free_context(&codec);
        rows.reset();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// Width, height and depth of a bitmap header the compressor takes: uncompressed 24 or 32 bits.
bool JpegAcceptable(const uint8_t* format, int32_t* width, int32_t* height, uint16_t* depth) {
    return UncompressedFrameFormat(format, kMostJpegDimension, width, height, depth);
}

intptr_t Begin(MjpegState& state, const uint8_t* input) {
    if (!JpegAcceptable(input, &state.width, &state.height, &state.depth)) return kIcErrBadFormat;
    // A second begin without an end between them would otherwise leak the earlier encoder, picture
    // and packet.
    state.End();
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (encoder == nullptr) return kIcErrUnsupported;
    state.codec = avcodec_alloc_context3(encoder);
    state.frame = av_frame_alloc();
    state.packet = av_packet_alloc();
    if (state.codec == nullptr || state.frame == nullptr || state.packet == nullptr) return kIcErrMemory;
    state.codec->width = state.width;
    state.codec->height = state.height;
    // 4:2:0 at full range (0 to 255), the range JPEG pictures use.
    state.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    state.codec->time_base = AVRational{1, 25};
    // Without this flag the encoder would steer by bit rate and pay no heed to the frame quality
    // set in Compress.
    state.codec->flags |= AV_CODEC_FLAG_QSCALE;
    // With several threads the encoder could hold frames back, but Compress expects the packet
    // directly after sending the frame.
    state.codec->thread_count = 1;
    if (avcodec_open2(state.codec, encoder, nullptr) < 0) return kIcErrBadFormat;
    state.frame->format = AV_PIX_FMT_YUVJ420P;
    state.frame->width = state.width;
    state.frame->height = state.height;
    if (av_frame_get_buffer(state.frame, 0) < 0) return kIcErrMemory;
    state.rows = std::make_unique<avload::PictureRows>();
    return kIcErrOk;
}

intptr_t Compress(MjpegState& state, const IcCompress& request) {
    if (state.codec == nullptr || request.input == nullptr || request.output == nullptr ||
        request.outputFormat == nullptr)
        return kIcErrBadFormat;
    // The encoder may still hold a reference to the last picture's buffers. New rows must not be
    // written into those, so the frame gets buffers of its own in that case.
    if (av_frame_make_writable(state.frame) < 0) return kIcErrMemory;
    // The bitmap's rows run bottom-up: from the top row, stepping back.
    const int32_t rowBytes = (state.width * state.depth / 8 + 3) & ~3;
    // A width of 5 at 24 bits gives 15 bytes, padded to 16. With a height of 4 the top row then
    // starts at byte 3 x 16 = 48, and the negative step leads down to byte 0.
    const uint8_t* top = static_cast<const uint8_t*>(request.input) + int64_t(state.height - 1) * rowBytes;
    if (!state.rows->Convert(top, -ptrdiff_t(rowBytes), state.width, state.height,
                             state.depth == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, *state.frame,
                             SWS_BICUBIC))
        return kIcErrMemory;
    // Quality 10,000 is the finest quantiser (2), 0 the coarsest (31).
    const int32_t quality = int32_t(std::min<uint32_t>(request.quality, 10000));
    // Linear between the two ends, in whole numbers: 7,500 gives 2 + 2,500 x 29 / 10,000 = 9.
    const int32_t quantiser = 2 + (10000 - quality) * 29 / 10000;
    state.frame->quality = quantiser * FF_QP2LAMBDA;
    state.frame->pts = request.frameNumber;
    if (avcodec_send_frame(state.codec, state.frame) < 0) return kIcErrBadFormat;
    if (avcodec_receive_packet(state.codec, state.packet) < 0) return kIcErrBadFormat;
    // The size field of the output header works both ways: on entry it is the room at
    // request.output, on success the bytes written. When the JPEG does not fit, neither the output
    // nor the header is touched.
    const uint32_t room = Le32(request.outputFormat + 20);
    const auto size = uint32_t(state.packet->size);
    const bool fits = size <= room;
    if (fits) {
        std::memcpy(request.output, state.packet->data, size);
        PutLe32(request.outputFormat + 20, size);
        // Each JPEG stands on its own, so every frame is a key frame.
        if (request.outFlags != nullptr) *request.outFlags = kAviIfKeyFrame;
    }
    av_packet_unref(state.packet);
    return fits ? kIcErrOk : kIcErrMemory;
}

} // namespace

intptr_t MjpegDriver(uintptr_t value, HIC, uint32_t message, intptr_t first, intptr_t second) {
    auto* state = reinterpret_cast<MjpegState*>(value);
    switch (message) {
    case kDrvOpen:
        // The address returned here comes back as value in later messages; 0 refuses any mode but
        // compressing.
        return first == intptr_t(kIcModeCompress) ? reinterpret_cast<intptr_t>(new MjpegState) : 0;
    case kDrvClose:
        state->End();
        delete state;
        return kIcErrOk;
    case kIcmGetInfo:
        return AnswerInfo(first, second, kMjpegHandler, kVidcfQuality);
    case kIcmGetDefaultQuality:
        if (first != 0) *reinterpret_cast<uint32_t*>(first) = 7500;
        return kIcErrOk;
    case kIcmCompressGetFormat: {
        int32_t width = 0;
        int32_t height = 0;
        uint16_t depth = 0;
        if (!JpegAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth))
            return kIcErrBadFormat;
        // Without a destination the caller is asking how many bytes the format takes.
        if (second == 0) return kJpegFormatBytes;
        auto* out = reinterpret_cast<uint8_t*>(second);
        std::memset(out, 0, kJpegFormatBytes);
        PutLe32(out, kJpegFormatBytes);
        PutLe32(out + 4, uint32_t(width));
        PutLe32(out + 8, uint32_t(height));
        PutLe16(out + 12, 1);
        PutLe16(out + 14, 24);
        PutLe32(out + 16, kMjpegHandler);
        // The size of the raw 24-bit picture, not of a real JPEG. Compress reads the same field as
        // its room.
        PutLe32(out + 20, uint32_t(width) * uint32_t(height) * 3);
        return kIcErrOk;
    }
    case kIcmCompressQuery: {
        int32_t width = 0;
        int32_t height = 0;
        uint16_t depth = 0;
        return JpegAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth)
                   ? kIcErrOk
                   : kIcErrBadFormat;
    }
    case kIcmCompressGetSize: {
        int32_t width = 0;
        int32_t height = 0;
        uint16_t depth = 0;
        if (!JpegAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth)) return 0;
        // Raw 24-bit size plus 4,096 bytes, so that a tiny picture still has room for JPEG headers
        // and tables: 640 x 480 gives 921,600 + 4,096 = 925,696.
        return intptr_t(width) * height * 3 + 4096;
    }
    case kIcmCompressBegin:
        return Begin(*state, reinterpret_cast<const uint8_t*>(first));
    case kIcmCompress:
        // second is the size of the request block; a shorter one would be read past its end.
        if (first == 0 || size_t(second) < sizeof(IcCompress)) return kIcErrBadFormat;
        return Compress(*state, *reinterpret_cast<const IcCompress*>(first));
    case kIcmCompressEnd:
        state->End();
        return kIcErrOk;
    default:
        return kIcErrUnsupported;
    }
}

} // namespace vfw
