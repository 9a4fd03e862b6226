// Video frames of AVI streams: stored RGB rows copied upright, other compressions decoded by libavcodec
// and converted to BGR by libswscale.
#include "outside/vfw/VideoDecoder.h"

#include "outside/avload/PictureRows.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vfw {

namespace {

// Create checks the stream's bitmap header and sets up one of two routes: stored pictures, for
// which codec stays null, or compressed ones with an opened libavcodec decoder. Frame steps back
// over empty samples to one that holds data, lets Stored or Decoded make the rows, and keeps
// header and rows as a cache of one picture. Decoded remembers in nextFeed how far the decoder has
// been fed, so reading forwards goes on from there, while a step back or a long jump starts again
// at a key frame. Both routes give bottom-up rows padded to 4 bytes.
constexpr uint32_t kHeaderBytes = 40;
// Bounds width and height alike. At 32,768 pixels a 32-bit row takes 131,072 bytes, well within
// int32_t.
constexpr uint32_t kMostDimension = 1u << 15;
// Frames a decoder may hold back before it gives out the one asked for.
constexpr int64_t kMostDelay = 16;

// Rounds up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
// 16 bytes. The product is made in 64 bits.
int32_t RowBytes(int32_t width, int32_t bits) {
    return int32_t((int64_t(width) * bits + 31) / 32 * 4);
}

AVCodecID CodecOfCompression(uint32_t compression) {
    // av_codec_get_id walks a list of tag tables up to the null entry, and gives AV_CODEC_ID_NONE
    // for a code that none of them holds.
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    return av_codec_get_id(tags, compression);
}

} // namespace

bool IsUncompressed(uint32_t compression) {
    return compression == 0 || compression == Fcc('D', 'I', 'B', ' ') ||
           compression == Fcc('R', 'G', 'B', ' ') || compression == Fcc('R', 'A', 'W', ' ');
}

// True for stored RGB says nothing about the bit depth, which only Create checks.
bool HaveDecoder(const std::vector<uint8_t>& format) {
    if (format.size() < kHeaderBytes) return false;
    const uint32_t compression = Le32(format.data() + 16);
    if (IsUncompressed(compression)) return true;
    const AVCodecID codec = CodecOfCompression(compression);
    return codec != AV_CODEC_ID_NONE && avcodec_find_decoder(codec) != nullptr;
}

std::vector<InstalledCodec> InstalledVideoDecoders() {
    std::vector<InstalledCodec> codecs;
    std::vector<AVCodecID> seen;
    const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    void* opaque = nullptr;
    // opaque is the iterator's own position: it starts as null and is changed by each call, until
    // a null codec ends the loop.
    while (const AVCodec* codec = av_codec_iterate(&opaque)) {
        unsigned int tag = 0;
        if (!av_codec_is_decoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO ||
            std::find(seen.begin(), seen.end(), codec->id) != seen.end() ||
            av_codec_get_tag2(tags, codec->id, &tag) == 0)
            continue;
        // Several decoders can serve one codec id. The first one met is listed and later ones are
        // skipped, as are codecs without a RIFF tag, which have no code to report.
        seen.push_back(codec->id);
        codecs.push_back({tag, codec->long_name != nullptr ? codec->long_name : codec->name});
    }
    return codecs;
}

// A null codec marks the stored route, and Frame chooses by it. codec and frame are owned here and
// freed by the destructor, which also cleans up when Create gives up half-way; file is only
// borrowed.
struct VideoDecoder::State {
    const AviFile* file = nullptr;
    size_t stream = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    int32_t bits = 0;             // of the stored pictures
    int32_t outBits = 24;         // of the decoded ones
    std::vector<uint8_t> palette; // 256 entries of 4 bytes for stored pictures of 8 bits and below
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    avload::PictureRows rows;
    int64_t nextFeed = -1; // the sample the decoder takes next; -1: it must start from a key frame
    // The sample behind cachedHeader and cachedBits, which for a dropped frame is an earlier one
    // than the frame asked for; -1 until a picture has been made. Decoded also reads it to tell
    // forward reading from a step back.
    int64_t cachedFrame = -1;
    std::vector<uint8_t> cachedHeader;
    std::vector<uint8_t> cachedBits;

    ~State() {
        avcodec_free_context(&codec);
        av_frame_free(&frame);
    }

    // Height is written positive because the rows handed out are bottom-up, and the compression
    // field stays 0. For 8 bits and below the 1,024 palette bytes set up by Create follow, 1,064
    // bytes in all.
    std::vector<uint8_t> Header(int32_t depth) const {
        std::vector<uint8_t> header(kHeaderBytes + (depth <= 8 ? 1024 : 0), 0);
        PutLe32(header.data(), kHeaderBytes);
        PutLe32(header.data() + 4, uint32_t(width));
        PutLe32(header.data() + 8, uint32_t(height));
        PutLe16(header.data() + 12, 1);
        PutLe16(header.data() + 14, uint16_t(depth));
        PutLe32(header.data() + 20, uint32_t(RowBytes(width, depth)) * uint32_t(height));
        if (depth <= 8) {
            PutLe32(header.data() + 32, 256);
            std::copy(palette.begin(), palette.end(), header.begin() + kHeaderBytes);
        }
        return header;
    }

    bool Stored(int64_t sample, std::vector<uint8_t>& bits);
    bool Decoded(int64_t sample, std::vector<uint8_t>& bits);
    bool Feed(int64_t sample);
    bool Picture(std::vector<uint8_t>& bits);
};

// A stored picture: its rows as they are, turned upright when the format says top-down.
bool VideoDecoder::State::Stored(int64_t sample, std::vector<uint8_t>& out) {
    uint32_t size = 0;
    if (!file->SampleInfo(stream, sample, &size, nullptr)) return false;
    const int32_t rowBytes = RowBytes(width, bits);
    const size_t picture = size_t(rowBytes) * size_t(height);
    // A longer sample is accepted and its surplus dropped; a shorter one would have rows read past
    // its end.
    if (size < picture) return false;
    std::vector<uint8_t> stored(size);
    int64_t got = 0;
    if (file->Read(stream, sample, 1, stored.data(), size, &got, nullptr) != kAviErrOk ||
        got < int64_t(picture))
        return false;
    if (!topDown) {
        stored.resize(picture);
        out = std::move(stored);
        return true;
    }
    out.resize(picture);
    // Output row 0 is the bottom one: with a height of 3, stored rows 2, 1 and 0 are taken in
    // turn.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(out.data() + size_t(row) * size_t(rowBytes),
                    stored.data() + size_t(height - 1 - row) * size_t(rowBytes), size_t(rowBytes));
    return true;
}

// Hands the decoder one stored sample (empty samples, dropped frames, are passed over).
bool VideoDecoder::State::Feed(int64_t sample) {
    uint32_t size = 0;
    bool key = false;
    if (!file->SampleInfo(stream, sample, &size, &key)) return false;
    if (size == 0) return true;
    AVPacket* packet = av_packet_alloc();
    // av_new_packet also allocates the padding that decoders may read beyond the data.
    // av_packet_free accepts null, so one branch serves both failures.
    if (packet == nullptr || av_new_packet(packet, int(size)) < 0) {
        av_packet_free(&packet);
        return false;
    }
    int64_t got = 0;
    const bool read = file->Read(stream, sample, 1, packet->data, size, &got, nullptr) == kAviErrOk;
    // The timestamp is the sample number rather than a time. Decoded relies on it to recognise
    // which sample a returned picture belongs to.
    packet->pts = packet->dts = sample;
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    const bool sent = read && avcodec_send_packet(codec, packet) >= 0;
    // The decoder keeps its own reference to the data it needs, so the packet is released whether
    // or not it was sent.
    av_packet_free(&packet);
    return sent;
}

// The decoder's picture as bottom-up BGR rows.
bool VideoDecoder::State::Picture(std::vector<uint8_t>& out) {
    // A stream may change its picture size on the way, but header and row buffer are laid out for
    // the size found by Create.
    if (frame->width != width || frame->height != height) return false;
    const AVPixelFormat to = outBits == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    const int32_t rowBytes = RowBytes(width, outBits);
    out.assign(size_t(rowBytes) * size_t(height), 0);
    // The top row last with a negative step: the rows come out bottom-up.
    return rows.Convert(*frame, width, height, to,
                        {out.data() + size_t(height - 1) * size_t(rowBytes), -ptrdiff_t(rowBytes)},
                        SWS_BICUBIC);
}

bool VideoDecoder::State::Decoded(int64_t sample, std::vector<uint8_t>& out) {
    // The running decoder is kept only if the wanted picture can still come out of it. After frame
    // 10 with nextFeed at 11, frame 12 goes on (12 - 11 = 1). Frame 40 starts afresh because 29 is
    // more than 16, and frame 9 because it lies before the cached one.
    const bool goOn = nextFeed >= 0 && sample >= nextFeed - 1 && sample - nextFeed <= kMostDelay &&
                      cachedFrame >= 0 && cachedFrame < sample;
    if (!goOn) {
        const int64_t key = file->KeyFrameAtOrBefore(stream, sample);
        // Drops held pictures and references, and also ends the drained state in which a decoder
        // takes no more input. Without a key frame the feed starts at sample 0.
        avcodec_flush_buffers(codec);
        nextFeed = key >= 0 ? key : 0;
    }
    const int64_t total = file->SampleCount(stream);
    bool draining = false;
    while (true) {
        // Waiting pictures are taken before more input is sent, as a full decoder would refuse the
        // packet.
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            const int64_t shown =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            // Earlier pictures are decoded only because later ones build on them, and are dropped
            // here. Using >= accepts the next picture when the decoder gives none for this very
            // sample. A missing timestamp is a negative number and needs its own test.
            const bool match = shown >= sample || shown == AV_NOPTS_VALUE;
            const bool made = match && Picture(out);
            av_frame_unref(frame);
            if (match) return made;
            continue;
        }
        // While draining nothing more can be fed, so anything but a picture ends the search.
        // Before that, every other negative result leads on to more input.
        if (received == AVERROR_EOF || draining) break;
        // The decoder wants input: the next sample, or the end of the stream.
        if (nextFeed < total && nextFeed <= sample + kMostDelay) {
            if (!Feed(nextFeed)) {
                // The decoder has missed a sample, so the next request must start from a key
                // frame.
                nextFeed = -1;
                return false;
            }
            ++nextFeed;
        } else {
            // A null packet announces the end of input, after which the decoder gives out the
            // pictures it still holds.
            avcodec_send_packet(codec, nullptr);
            draining = true;
        }
    }
    nextFeed = -1; // a drained decoder starts afresh
    return false;
}

VideoDecoder::VideoDecoder() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr can delete State only where the type is complete.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Create(const AviFile& file, size_t stream) {
    if (stream >= file.StreamCount() || file.StreamHeader(stream).fccType != kStreamTypeVideo) return nullptr;
    const std::vector<uint8_t>& format = file.StreamFormat(stream);
    if (format.size() < kHeaderBytes) return nullptr;
    const uint32_t headerSize = Le32(format.data());
    const int32_t width = int32_t(Le32(format.data() + 4));
    const int32_t height = int32_t(Le32(format.data() + 8));
    const int32_t bits = Le16(format.data() + 14);
    const uint32_t compression = Le32(format.data() + 16);
    // A headerSize within the block also keeps the later format.size() - headerSize from wrapping
    // below zero.
    if (headerSize < kHeaderBytes || headerSize > format.size() || width <= 0 || height == 0 ||
        uint32_t(width) > kMostDimension || uint32_t(std::abs(height)) > kMostDimension)
        return nullptr;
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    State& state = *decoder->state_;
    state.file = &file;
    state.stream = stream;
    state.width = width;
    state.height = std::abs(height);
    // The sign of the height only tells the row order; the rest of the class works with the
    // positive value.
    state.topDown = height < 0;
    state.bits = bits;
    if (IsUncompressed(compression)) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 4 && bits != 1) return nullptr;
        if (bits <= 8) {
            // The colour table follows the header: clrUsed entries, or all of the depth's.
            const uint32_t used = Le32(format.data() + 32);
            // A count of 0 stands for the full table, 16 entries at 4 bits. The cap of 256 keeps
            // the copy within the 1,024 palette bytes, and held keeps it within the format block;
            // entries not present stay zero.
            const uint32_t entries = std::min<uint32_t>(used != 0 ? used : 1u << bits, 256);
            const size_t held = std::min<size_t>(size_t(entries) * 4, format.size() - headerSize);
            state.palette.assign(1024, 0);
            std::copy_n(format.begin() + headerSize, held, state.palette.begin());
        }
        return decoder;
    }
    const AVCodecParameters* parameters = file.CodecParameters(stream);
    // The file's codec parameters take precedence; the compression code is looked up only when
    // there are none.
    const AVCodecID id = parameters != nullptr ? parameters->codec_id : CodecOfCompression(compression);
    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec == nullptr) return nullptr;
    state.codec = avcodec_alloc_context3(codec);
    state.frame = av_frame_alloc();
    if (state.codec == nullptr || state.frame == nullptr) return nullptr;
    if (parameters != nullptr && avcodec_parameters_to_context(state.codec, parameters) < 0) return nullptr;
    // Set after the parameters are copied, so that the bitmap header's size replaces theirs.
    state.codec->width = state.width;
    state.codec->height = state.height;
    state.codec->thread_count = 1;
    if (avcodec_open2(state.codec, codec, nullptr) < 0) return nullptr;
    state.outBits = bits == 32 ? 32 : 24;
    return decoder;
}

bool VideoDecoder::Frame(int64_t frame, std::vector<uint8_t>& header, std::vector<uint8_t>& bits) {
    const std::vector<uint8_t>* held = nullptr;
    const std::vector<uint8_t>* rows = nullptr;
    if (!Frame(frame, held, rows)) return false;
    header = *held;
    bits = *rows;
    return true;
}

bool VideoDecoder::Frame(int64_t frame, const std::vector<uint8_t>*& header,
                         const std::vector<uint8_t>*& bits) {
    State& state = *state_;
    // An empty sample (a dropped frame) shows the frame before it.
    int64_t sample = frame;
    uint32_t size = 0;
    while (sample >= 0 && state.file->SampleInfo(state.stream, sample, &size, nullptr) && size == 0) --sample;
    // The loop also stops when SampleInfo fails, so asking again tells a sample with data from a
    // number the stream does not have. Below 0, nothing but empty samples came before.
    if (sample < 0 || !state.file->SampleInfo(state.stream, sample, &size, nullptr)) return false;
    // Dropped frames cost nothing: if samples 6 and 7 are empty, asking for 5, 6 and 7 makes the
    // picture once.
    if (sample != state.cachedFrame) {
        // Made in a local vector, so a failure leaves the cached picture as it was.
        std::vector<uint8_t> made;
        const bool stored = state.codec == nullptr;
        if (!(stored ? state.Stored(sample, made) : state.Decoded(sample, made))) return false;
        state.cachedBits = std::move(made);
        state.cachedHeader = state.Header(stored ? state.bits : state.outBits);
        state.cachedFrame = sample;
    }
    header = &state.cachedHeader;
    bits = &state.cachedBits;
    return true;
}

int32_t VideoDecoder::Width() const {
    return state_->width;
}

int32_t VideoDecoder::Height() const {
    return state_->height;
}

} // namespace vfw
