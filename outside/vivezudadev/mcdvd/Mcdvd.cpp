// The DV codec library "MCDVD_32.dll" over libavcodec's dvvideo codec, converting pictures through the
// scaler library. Its two calls are plain exports and, since ELF symbols carry no ordinals, rows of the
// table win32_ordinal_exports that the module stand-in's GetProcAddress reads.
#include "outside/vivezudadev/mcdvd/Mcdvd.h"

#include <cstring>
#include <memory>

#include "outside/avload/AvLoad.h"
#include "outside/tembrel/Tembrel.h"
#include "outside/vivezudadev/LibavMessages.h"
#include "outside/win32/CallRecord.h"
#include "outside/win32/Modules.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dv_profile.h>
#include <libavutil/frame.h>
}

namespace mcdvd {
namespace {

win32::CallRecord<Call> g_calls;

int32_t Record(Call call) {
    g_calls.Add(call);
    return call.result;
}

// libavcodec's messages (a damaged frame it conceals, for one) go to the debug output for the module's
// life, as in the encoder library; the callback is set again at each call of the library, since
// another module that routes them the same way puts FFmpeg's default back when it is unloaded. At load
// the route waits until FFmpeg is in the process (the stand-ins load it on their first call of it).
void Route() {
    vivezudadev::RouteLibavMessages();
}
__attribute__((constructor)) void RouteAtLoad() {
    AvLoadWhenLoaded(&Route);
}
__attribute__((destructor)) void UnrouteAtUnload() {
    AvLoadForget(&Route);
    if (AvLoadLoaded()) vivezudadev::UnrouteLibavMessages();
}

// The system a picture height names: 525 lines for 480, 625 for 576; with the half-size flag also
// the half heights 240 and 288 (a 360-pixel-wide picture of half the frame each way).
struct System {
    int32_t height;
    int32_t frameBytes;
    AVPixelFormat format;
    AVRational timeBase;
    AVRational normalAspect; // sample aspect ratio of a 4:3 frame
    AVRational wideAspect;   // of a 16:9 frame
};

constexpr System k525 = {480, kFrameBytes525, AV_PIX_FMT_YUV411P, {1001, 30000}, {8, 9}, {32, 27}};
constexpr System k625 = {576, kFrameBytes625, AV_PIX_FMT_YUV420P, {1, 25}, {16, 15}, {64, 45}};

const System* SystemOf(int32_t height, uint32_t flags) {
    const bool half = (flags & kFlagHalfWidth) != 0;
    if (height == k525.height || (half && height == k525.height / 2)) return &k525;
    if (height == k625.height || (half && height == k625.height / 2)) return &k625;
    return nullptr;
}

bool KnownCode(uint32_t code) {
    return code == tembrel::kCodeBgra || code == tembrel::kCodeVuya || code == tembrel::kCodeYuyv;
}

int32_t PictureCheck(const void* pixels, int32_t rowBytes, int32_t width, int32_t height, uint32_t flags,
                     uint32_t code) {
    if (pixels == nullptr) return kErrorNullBuffer;
    if (!KnownCode(code)) return kErrorPictureFormat;
    const int32_t expectedWidth = (flags & kFlagHalfWidth) != 0 ? 360 : 720;
    const int64_t rowLength = rowBytes < 0 ? -int64_t{rowBytes} : int64_t{rowBytes};
    const int32_t pixelBytes = code == tembrel::kCodeYuyv ? 2 : 4;
    if (width != expectedWidth || SystemOf(height, flags) == nullptr ||
        rowLength < int64_t{width} * pixelBytes)
        return kErrorPictureSize;
    return 0;
}

struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using ContextPtr = std::unique_ptr<AVCodecContext, ContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Each thread keeps its own opened codecs: one encoder per system and aspect, one decoder.
struct ThreadCodecs {
    ContextPtr encoders[2][2];
    ContextPtr decoder;
};
thread_local ThreadCodecs t_codecs;

AVCodecContext* Encoder(const System& system, bool wide) {
    ContextPtr& slot = t_codecs.encoders[&system == &k625 ? 1 : 0][wide ? 1 : 0];
    if (slot) return slot.get();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (codec == nullptr) return nullptr;
    ContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    context->width = 720;
    context->height = system.height;
    context->pix_fmt = system.format;
    context->time_base = system.timeBase;
    context->sample_aspect_ratio = wide ? system.wideAspect : system.normalAspect;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    slot = std::move(context);
    return slot.get();
}

AVCodecContext* Decoder() {
    if (t_codecs.decoder) return t_codecs.decoder.get();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    if (codec == nullptr) return nullptr;
    ContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    t_codecs.decoder = std::move(context);
    return t_codecs.decoder.get();
}

constexpr int32_t kSequenceBytes = 12000; // one DIF sequence: 150 blocks of 80 bytes
constexpr int32_t kBlockBytes = 80;

// Each DIF sequence opens with a header block (section type 0) and two subcode blocks (type 1).
bool SequencesWellFormed(const uint8_t* frame, int32_t frameBytes) {
    for (int32_t at = 0; at < frameBytes; at += kSequenceBytes)
        if ((frame[at] >> 5) != 0 || (frame[at + kBlockBytes] >> 5) != 1 ||
            (frame[at + 2 * kBlockBytes] >> 5) != 1)
            return false;
    return true;
}

// The encoder leaves the subcode packs empty; a frame as stored in a DV stream carries a time code
// there. Every one of the six subcode syncblocks of both subcode blocks of each sequence gets the
// time code pack (id 0x13) of 00:00:00:00 with the flag bits a stream writer sets: the codec does not
// know the frame's place in the stream.
void WriteTimeCodes(uint8_t* frame, int32_t frameBytes) {
    constexpr uint8_t kTimeCode[5] = {0x13, 0x00, 0x80, 0x80, 0xC0};
    for (int32_t at = 0; at < frameBytes; at += kSequenceBytes)
        for (int32_t block = 1; block <= 2; ++block)
            for (int32_t syncblock = 0; syncblock < 6; ++syncblock)
                std::memcpy(frame + at + block * kBlockBytes + 6 + 8 * syncblock, kTimeCode,
                            sizeof kTimeCode);
}

tembrel::Planes PlanesOf(const AVFrame& frame) {
    tembrel::Planes planes;
    planes.format = frame.format;
    planes.width = frame.width;
    planes.height = frame.height;
    for (int p = 0; p < 4; ++p) {
        planes.data[p] = frame.data[p];
        planes.linesize[p] = frame.linesize[p];
    }
    return planes;
}

int32_t Compress(const void* source, int32_t sourceRowBytes, void* frameOut, int32_t frameBytes,
                 int32_t width, int32_t height, uint32_t flags, uint32_t code) {
    if (frameOut == nullptr) return kErrorNullBuffer;
    if (int32_t status = PictureCheck(source, sourceRowBytes, width, height, flags, code); status != 0)
        return status;
    const System& system = *SystemOf(height, flags);
    if (frameBytes < system.frameBytes) return kErrorShortFrame;
    AVCodecContext* encoder = Encoder(system, (flags & kFlagWide) != 0);
    if (encoder == nullptr) return kErrorCodec;
    FramePtr picture(av_frame_alloc());
    if (!picture) return kErrorCodec;
    picture->format = system.format;
    picture->width = 720;
    picture->height = system.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return kErrorCodec;
    if (tembrel::ScaleIntoPlanes(code, source, sourceRowBytes, width, height, PlanesOf(*picture)) != 0)
        return kErrorCodec;
    PacketPtr packet(av_packet_alloc());
    if (!packet || avcodec_send_frame(encoder, picture.get()) < 0 ||
        avcodec_receive_packet(encoder, packet.get()) < 0)
        return kErrorCodec;
    if (packet->size != system.frameBytes) return kErrorCodec;
    std::memcpy(frameOut, packet->data, size_t(packet->size));
    WriteTimeCodes(static_cast<uint8_t*>(frameOut), packet->size);
    return 0;
}

int32_t Decompress(const void* frame, int32_t frameBytes, void* destination, int32_t destinationRowBytes,
                   int32_t width, int32_t height, uint32_t flags, uint32_t code) {
    if (frame == nullptr) return kErrorNullBuffer;
    if (int32_t status = PictureCheck(destination, destinationRowBytes, width, height, flags, code);
        status != 0)
        return status;
    const System& system = *SystemOf(height, flags);
    if (frameBytes < system.frameBytes) return kErrorShortFrame;
    // The decoder reads a padded copy of exactly one frame: nothing past the caller's bytes.
    std::vector<uint8_t> bytes(size_t(system.frameBytes) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(bytes.data(), frame, size_t(system.frameBytes));
    const AVDVProfile* profile = av_dv_frame_profile(nullptr, bytes.data(), unsigned(system.frameBytes));
    if (profile == nullptr || profile->height != system.height || profile->frame_size != system.frameBytes ||
        !SequencesWellFormed(bytes.data(), system.frameBytes))
        return kErrorBadFrame;
    AVCodecContext* decoder = Decoder();
    if (decoder == nullptr) return kErrorCodec;
    PacketPtr packet(av_packet_alloc());
    FramePtr picture(av_frame_alloc());
    if (!packet || !picture) return kErrorCodec;
    packet->data = bytes.data();
    packet->size = system.frameBytes;
    if (avcodec_send_packet(decoder, packet.get()) < 0 || avcodec_receive_frame(decoder, picture.get()) < 0)
        return kErrorBadFrame;
    if (picture->width != 720 || picture->height != system.height) return kErrorBadFrame;
    if (tembrel::ScaleFromPlanes(PlanesOf(*picture), code, destination, destinationRowBytes, width, height) !=
        0)
        return kErrorCodec;
    return 0;
}

} // namespace

std::vector<Call> RecordedCalls() {
    return g_calls.Calls();
}

void RecordCalls(bool on) {
    g_calls.Record(on);
}

} // namespace mcdvd

extern "C" int32_t mcdvd_compress(const void* source, int32_t sourceRowBytes, void* frame, int32_t frameBytes,
                                  int32_t width, int32_t height, int32_t, uint32_t flags, uint32_t code,
                                  int32_t, int32_t) {
    vivezudadev::RouteLibavMessages();
    const int32_t result =
        mcdvd::Compress(source, sourceRowBytes, frame, frameBytes, width, height, flags, code);
    return mcdvd::Record({true, flags, code, width, height, frameBytes, result});
}

extern "C" int32_t mcdvd_decompress(const void* frame, int32_t frameBytes, void* destination,
                                    int32_t destinationRowBytes, int32_t width, int32_t height,
                                    uint32_t flags, uint32_t code, int32_t, int32_t) {
    vivezudadev::RouteLibavMessages();
    const int32_t result =
        mcdvd::Decompress(frame, frameBytes, destination, destinationRowBytes, width, height, flags, code);
    return mcdvd::Record({false, flags, code, width, height, frameBytes, result});
}

WIN32_ORDINAL_TABLE const win32::ModuleExport win32_ordinal_exports[] = {
    {mcdvd::kOrdinalCompress, "mcdvd_compress", reinterpret_cast<void*>(&mcdvd_compress)},
    {mcdvd::kOrdinalDecompress, "mcdvd_decompress", reinterpret_cast<void*>(&mcdvd_decompress)},
    {0, nullptr, nullptr},
};
