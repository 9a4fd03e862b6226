// The stand-in's installed Cinepak compressor ('cvid'): 24- and 32-bit bottom-up frames encoded by
// libavcodec's Cinepak encoder as key frames and delta frames, and its frames decoded by libavcodec's
// Cinepak decoder into the caller's previous-frame buffer.
//
// libavcodec's encoder keeps the frame its delta frames refer to inside itself and cannot be rewound,
// while a caller may compress one frame several times (at other qualities) and keep only the last
// try. So each key frame starts a fresh encoder, the frames kept since it are remembered with the
// quantiser they were made at, and a frame tried again is made by an encoder that is given the kept
// frames again first: the encoder is deterministic, so its reference equals the one the decoder
// holds after the frames written.
#include "outside/vfw/CinepakCompressor.h"

#include "outside/avload/PictureRows.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vfw {

namespace {

constexpr uint32_t kCinepakHeaderBytes = 40;
constexpr uint32_t kMostCinepakDimension = 4096;
// A key frame only at the caller's asking: the encoder's own interval never runs out.
constexpr int kNoOwnKeyFrames = 1 << 30;

bool CinepakAcceptable(const uint8_t* format, int32_t* width, int32_t* height, uint16_t* depth) {
    return UncompressedFrameFormat(format, kMostCinepakDimension, width, height, depth);
}

// A 'cvid' bitmap header of the frame size; image size the most one frame takes.
bool IsCinepak(const uint8_t* format, int32_t* width, int32_t* height) {
    if (format == nullptr || Le32(format) < kCinepakHeaderBytes || Le32(format + 16) != kCinepakHandler)
        return false;
    *width = int32_t(Le32(format + 4));
    *height = int32_t(Le32(format + 8));
    return *width > 0 && *height > 0 && uint32_t(*width) <= kMostCinepakDimension &&
           uint32_t(*height) <= kMostCinepakDimension;
}

uint32_t CinepakRowBytes(int32_t width, uint16_t depth) {
    return (uint32_t(width) * depth / 8 + 3) & ~3U;
}

// The most bytes of one frame: the encoder's codebooks and vectors of every strip, generously.
uint32_t MostFrameBytes(int32_t width, int32_t height) {
    return uint32_t(width) * uint32_t(height) * 3 + 65536;
}

void PutBitmapHeader(uint8_t* out, int32_t width, int32_t height, uint16_t depth, uint32_t compression,
                     uint32_t imageBytes) {
    std::memset(out, 0, kCinepakHeaderBytes);
    PutLe32(out, kCinepakHeaderBytes);
    PutLe32(out + 4, uint32_t(width));
    PutLe32(out + 8, uint32_t(height));
    PutLe16(out + 12, 1);
    PutLe16(out + 14, depth);
    PutLe32(out + 16, compression);
    PutLe32(out + 20, imageBytes);
}

struct KeptFrame {
    std::vector<uint8_t> rgb; // packed RGB rows, top-down
    int quality = 0;          // the frame's quality in lambda units
    bool key = false;
};

struct CinepakState {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0;
    std::unique_ptr<avload::PictureRows> toRgb; // the bitmap's rows into packed RGB, while compressing
    AVCodecContext* encoder = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    // The frames since the last key frame that the caller kept, and the last try not yet known kept.
    std::vector<KeptFrame> kept;
    KeptFrame tried;
    bool triedPending = false;
    int32_t triedNumber = -1;
    bool encoderAtKept = false; // the encoder's reference is the last kept frame

    AVCodecContext* decoder = nullptr;
    avload::PictureRows toBgr; // the decoded picture into the bitmap's rows
    AVFrame* decoded = nullptr;
    AVPacket* compressed = nullptr;

    void EndCompress() {
        toRgb.reset();
        avcodec_free_context(&encoder);
        av_frame_free(&picture);
        av_packet_free(&packet);
        kept.clear();
        triedPending = false;
        triedNumber = -1;
        encoderAtKept = false;
    }
    void EndDecompress() {
        avcodec_free_context(&decoder);
        av_frame_free(&decoded);
        av_packet_free(&compressed);
    }
};

// A fresh encoder of the frame size, whose first frame is a key frame.
bool NewEncoder(CinepakState& state) {
    avcodec_free_context(&state.encoder);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_CINEPAK);
    if (codec == nullptr) return false;
    state.encoder = avcodec_alloc_context3(codec);
    if (state.encoder == nullptr) return false;
    state.encoder->width = state.width;
    state.encoder->height = state.height;
    state.encoder->pix_fmt = AV_PIX_FMT_RGB24;
    state.encoder->time_base = AVRational{1, 25};
    state.encoder->gop_size = kNoOwnKeyFrames;
    state.encoder->thread_count = 1;
    return avcodec_open2(state.encoder, codec, nullptr) >= 0;
}

// Encodes one frame with the current encoder; the packet holds it.
bool Encode(CinepakState& state, const KeptFrame& frame) {
    if (av_frame_make_writable(state.picture) < 0) return false;
    const auto rowBytes = size_t(state.width) * 3;
    for (int32_t y = 0; y < state.height; ++y)
        std::memcpy(state.picture->data[0] + int64_t(y) * state.picture->linesize[0],
                    frame.rgb.data() + size_t(y) * rowBytes, rowBytes);
    state.picture->quality = frame.quality;
    av_packet_unref(state.packet);
    return avcodec_send_frame(state.encoder, state.picture) >= 0 &&
           avcodec_receive_packet(state.encoder, state.packet) >= 0;
}

intptr_t BeginCompress(CinepakState& state, const uint8_t* input) {
    state.EndCompress();
    if (!CinepakAcceptable(input, &state.width, &state.height, &state.depth)) return kIcErrBadFormat;
    state.picture = av_frame_alloc();
    state.packet = av_packet_alloc();
    if (state.picture == nullptr || state.packet == nullptr) return kIcErrMemory;
    state.picture->format = AV_PIX_FMT_RGB24;
    state.picture->width = state.width;
    state.picture->height = state.height;
    if (av_frame_get_buffer(state.picture, 0) < 0) return kIcErrMemory;
    state.toRgb = std::make_unique<avload::PictureRows>();
    return NewEncoder(state) ? kIcErrOk : kIcErrBadFormat;
}

intptr_t Compress(CinepakState& state, const IcCompress& request) {
    if (state.toRgb == nullptr || request.input == nullptr || request.output == nullptr ||
        request.outputFormat == nullptr)
        return kIcErrBadFormat;
    const bool key = (request.flags & kIcCompressKeyFrame) != 0;
    // A frame of another number keeps the last try; the same number tries that frame again.
    if (state.triedPending && request.frameNumber != state.triedNumber) {
        if (state.tried.key) state.kept.clear();
        state.kept.push_back(std::move(state.tried));
        state.encoderAtKept = true;
    }
    state.triedPending = false;
    // A delta frame needs the frame before it, kept by the caller in its previous-frame buffer.
    if (!key && (state.kept.empty() || request.previous == nullptr || request.previousFormat == nullptr))
        return kIcErrBadFormat;

    KeptFrame frame;
    frame.key = key;
    frame.rgb.resize(size_t(state.width) * 3 * size_t(state.height));
    // The bitmap's rows run bottom-up: from the top row, stepping back.
    const auto rowBytes = int32_t(CinepakRowBytes(state.width, state.depth));
    const uint8_t* top = static_cast<const uint8_t*>(request.input) + int64_t(state.height - 1) * rowBytes;
    if (!state.toRgb->Convert(top, -ptrdiff_t(rowBytes), state.width, state.height,
                              state.depth == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, state.width,
                              state.height, AV_PIX_FMT_RGB24, {frame.rgb.data(), ptrdiff_t(state.width) * 3},
                              SWS_POINT))
        return kIcErrMemory;
    // Quality 10,000 is the finest quantiser (1), 0 the coarsest (100).
    const int32_t quality = int32_t(std::min<uint32_t>(request.quality, 10000));
    frame.quality = (1 + (10000 - quality) * 99 / 10000) * FF_QP2LAMBDA;

    // The encoder's reference must be the last kept frame: start afresh for a key frame, and give a
    // fresh encoder the kept frames again when another try came between.
    if (key || !state.encoderAtKept) {
        if (!NewEncoder(state)) return kIcErrMemory;
        state.encoderAtKept = key;
        if (!key) {
            for (const KeptFrame& earlier : state.kept)
                if (!Encode(state, earlier)) return kIcErrBadFormat;
        }
    }
    if (!Encode(state, frame)) return kIcErrBadFormat;
    state.encoderAtKept = false;
    state.tried = std::move(frame);
    state.triedPending = true;
    state.triedNumber = request.frameNumber;

    const uint32_t room = Le32(request.outputFormat + 20);
    const auto size = uint32_t(state.packet->size);
    if (size > room) return kIcErrMemory;
    std::memcpy(request.output, state.packet->data, size);
    PutLe32(request.outputFormat + 20, size);
    if (request.outFlags != nullptr)
        *request.outFlags = (state.packet->flags & AV_PKT_FLAG_KEY) != 0 ? kAviIfKeyFrame : 0;
    return kIcErrOk;
}

intptr_t BeginDecompress(CinepakState& state, const uint8_t* input, const uint8_t* output) {
    state.EndDecompress();
    int32_t width = 0;
    int32_t height = 0;
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    uint16_t outDepth = 0;
    if (!IsCinepak(input, &width, &height) || !CinepakAcceptable(output, &outWidth, &outHeight, &outDepth) ||
        outWidth != width || outHeight != height || outDepth != 24)
        return kIcErrBadFormat;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_CINEPAK);
    if (codec == nullptr) return kIcErrUnsupported;
    state.decoder = avcodec_alloc_context3(codec);
    state.decoded = av_frame_alloc();
    state.compressed = av_packet_alloc();
    if (state.decoder == nullptr || state.decoded == nullptr || state.compressed == nullptr)
        return kIcErrMemory;
    state.decoder->width = width;
    state.decoder->height = height;
    state.decoder->bits_per_coded_sample = 24;
    state.decoder->thread_count = 1;
    if (avcodec_open2(state.decoder, codec, nullptr) < 0) return kIcErrBadFormat;
    return kIcErrOk;
}

intptr_t Decompress(CinepakState& state, const IcDecompress& request) {
    int32_t width = 0;
    int32_t height = 0;
    if (state.decoder == nullptr || request.input == nullptr || request.output == nullptr ||
        !IsCinepak(request.inputFormat, &width, &height) || width != state.decoder->width ||
        height != state.decoder->height)
        return kIcErrBadFormat;
    const uint32_t bytes = Le32(request.inputFormat + 20);
    if (av_new_packet(state.compressed, int(bytes)) < 0) return kIcErrMemory;
    std::memcpy(state.compressed->data, request.input, bytes);
    const bool decoded = avcodec_send_packet(state.decoder, state.compressed) >= 0 &&
                         avcodec_receive_frame(state.decoder, state.decoded) >= 0;
    av_packet_unref(state.compressed);
    if (!decoded) return kIcErrBadFormat;
    // Into the bottom-up bitmap: from its top row, stepping back.
    const auto rowBytes = int32_t(CinepakRowBytes(width, 24));
    uint8_t* top = static_cast<uint8_t*>(request.output) + int64_t(height - 1) * rowBytes;
    const bool converted = state.toBgr.Convert(*state.decoded, width, height, AV_PIX_FMT_BGR24,
                                               {top, -ptrdiff_t(rowBytes)}, SWS_POINT);
    av_frame_unref(state.decoded);
    return converted ? kIcErrOk : kIcErrMemory;
}

} // namespace

intptr_t CinepakDriver(uintptr_t value, HIC, uint32_t message, intptr_t first, intptr_t second) {
    auto* state = reinterpret_cast<CinepakState*>(value);
    int32_t width = 0;
    int32_t height = 0;
    uint16_t depth = 0;
    switch (message) {
    case kDrvOpen:
        return first == intptr_t(kIcModeCompress) ? reinterpret_cast<intptr_t>(new CinepakState) : 0;
    case kDrvClose:
        state->EndCompress();
        state->EndDecompress();
        delete state;
        return kIcErrOk;
    case kIcmGetInfo:
        return AnswerInfo(first, second, kCinepakHandler,
                          kVidcfQuality | kVidcfTemporal | kVidcfCompressFrames);
    case kIcmGetDefaultQuality:
        if (first != 0) *reinterpret_cast<uint32_t*>(first) = 7500;
        return kIcErrOk;
    case kIcmCompressGetFormat: {
        if (!CinepakAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth))
            return kIcErrBadFormat;
        if (second == 0) return kCinepakHeaderBytes;
        PutBitmapHeader(reinterpret_cast<uint8_t*>(second), width, height, 24, kCinepakHandler,
                        MostFrameBytes(width, height));
        return kIcErrOk;
    }
    case kIcmCompressQuery:
        return CinepakAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth)
                   ? kIcErrOk
                   : kIcErrBadFormat;
    case kIcmCompressGetSize:
        if (!CinepakAcceptable(reinterpret_cast<const uint8_t*>(first), &width, &height, &depth)) return 0;
        return intptr_t(MostFrameBytes(width, height));
    case kIcmCompressFramesInfo: {
        // The encoder sizes each frame by its quality alone; the sequence's values need no set-up.
        const auto* frames = reinterpret_cast<const IcCompressFrames*>(first);
        return frames != nullptr && size_t(second) >= sizeof *frames ? kIcErrOk : kIcErrBadFormat;
    }
    case kIcmCompressBegin:
        return BeginCompress(*state, reinterpret_cast<const uint8_t*>(first));
    case kIcmCompress:
        if (first == 0 || size_t(second) < sizeof(IcCompress)) return kIcErrBadFormat;
        return Compress(*state, *reinterpret_cast<const IcCompress*>(first));
    case kIcmCompressEnd:
        state->EndCompress();
        return kIcErrOk;
    case kIcmDecompressGetFormat: {
        if (!IsCinepak(reinterpret_cast<const uint8_t*>(first), &width, &height)) return kIcErrBadFormat;
        if (second == 0) return kCinepakHeaderBytes;
        PutBitmapHeader(reinterpret_cast<uint8_t*>(second), width, height, 24, 0,
                        CinepakRowBytes(width, 24) * uint32_t(height));
        return kIcErrOk;
    }
    case kIcmDecompressBegin:
        return BeginDecompress(*state, reinterpret_cast<const uint8_t*>(first),
                               reinterpret_cast<const uint8_t*>(second));
    case kIcmDecompress:
        if (first == 0 || size_t(second) < sizeof(IcDecompress)) return kIcErrBadFormat;
        return Decompress(*state, *reinterpret_cast<const IcDecompress*>(first));
    case kIcmDecompressEnd:
        state->EndDecompress();
        return kIcErrOk;
    default:
        return kIcErrUnsupported;
    }
}

} // namespace vfw
