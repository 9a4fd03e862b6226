// The stand-in's media source and video decoders over FFmpeg's libraries: the source demuxes a file
// with one streaming thread per connected output (first video and first audio stream), the
// decoders turn compressed video into bottom-up BGR24 pictures with rows padded to 4 bytes.
#include "outside/dshow/Decoding.h"

#include "outside/avload/PictureRows.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/OutsideFilters.h"
#include "outside/dshow/StreamFilters.h"
#include "outside/dshow/SystemFilters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dshow {

namespace {

inline constexpr AVRational kHundredNs{1, 10000000};
std::atomic<bool> g_sourcesSeek{true};

// The picture's display aspect, reduced (16:9, 4:3, ...): its size times its sample aspect, square
// samples when the file gives none.
AVRational DisplayAspect(AVFormatContext& format, AVStream& stream) {
    AVRational sample = av_guess_sample_aspect_ratio(&format, &stream, nullptr);
    if (sample.num <= 0 || sample.den <= 0) sample = AVRational{1, 1};
    AVRational display{0, 1};
    av_reduce(&display.num, &display.den, int64_t(stream.codecpar->width) * sample.num,
              int64_t(stream.codecpar->height) * sample.den, 1 << 15);
    return display;
}

// The second video block of a plain one, carrying the display aspect.
std::vector<uint8_t> SecondVideoFormat(const VideoInfoHeader& plain, AVRational aspect) {
    VideoInfoHeader2 second;
    second.averageTimePerFrame = plain.averageTimePerFrame;
    second.bitRate = plain.bitRate;
    second.header = plain.header;
    second.pictureAspectRatioX = uint32_t(std::max(aspect.num, 0));
    second.pictureAspectRatioY = uint32_t(std::max(aspect.den, 0));
    std::vector<uint8_t> bytes(sizeof second);
    std::memcpy(bytes.data(), &second, sizeof second);
    return bytes;
}

// The subtype of a compressed video stream: MPEG-1 and MPEG-2 video as the platform's own MPEG
// subtypes (what its MPEG decoders take and what media descriptions classify), DV as 'dvsd',
// others by FFmpeg's codec number. The decoders decode by the sample's codec parameters, so the
// subtype only names the stream.
Guid VideoSubtype(const AVCodecParameters& parameters) {
    switch (parameters.codec_id) {
    case AV_CODEC_ID_MPEG1VIDEO:
        return kSubtypeMpeg1Payload;
    case AV_CODEC_ID_MPEG2VIDEO:
        return kSubtypeMpeg2Video;
    case AV_CODEC_ID_DVVIDEO:
        return FourCCSubtype(0x64737664u); // dvsd
    default:
        return FourCCSubtype(0x00FF0000u | uint32_t(parameters.codec_id));
    }
}

// The audio type of a stream: subtype by codec, with its wave format block.
Guid AudioSubtype(const AVCodecParameters& parameters, WaveFormat& wave) {
    wave.channels = uint16_t(parameters.ch_layout.nb_channels);
    wave.samplesPerSecond = uint32_t(parameters.sample_rate);
    wave.bitsPerSample = uint16_t(parameters.bits_per_coded_sample);
    wave.averageBytesPerSecond = uint32_t(parameters.bit_rate / 8);
    switch (parameters.codec_id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
        wave.formatTag = 0x50;
        return kSubtypeMpeg1AudioPayload;
    case AV_CODEC_ID_MP3:
        wave.formatTag = 0x55;
        return FourCCSubtype(0x55);
    case AV_CODEC_ID_AC3:
        wave.formatTag = 0x2000;
        return kSubtypeDolbyAc3;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S24LE:
        wave.formatTag = 1;
        wave.blockAlign = uint16_t(wave.channels * wave.bitsPerSample / 8);
        wave.averageBytesPerSecond = wave.samplesPerSecond * wave.blockAlign;
        return kSubtypePcm;
    case AV_CODEC_ID_PCM_DVD:
        wave.formatTag = 1;
        return kSubtypeDvdLpcmAudio;
    case AV_CODEC_ID_WMAV2:
        wave.formatTag = 0x161;
        return FourCCSubtype(0x161);
    default:
        wave.formatTag = uint16_t(parameters.codec_tag);
        return FourCCSubtype(0x00FF0000u | uint32_t(parameters.codec_id));
    }
}

bool IsUncompressed(const Guid& subtype) {
    return subtype == kSubtypeRGB24 || subtype == kSubtypeRGB32 || subtype == kSubtypeRGB565;
}

// Reading of an engine byte stream through FFmpeg's I/O: the stream and the read position.
struct ByteStreamIo {
    ByteStreamAccess* bytes;
    int64_t position = 0;
};

int ReadBytes(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<ByteStreamIo*>(opaque);
    int32_t got = 0;
    io->bytes->ReadAt(io->position, buffer, size, &got);
    if (got <= 0) return AVERROR_EOF;
    io->position += got;
    return got;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<ByteStreamIo*>(opaque);
    whence &= ~AVSEEK_FORCE;
    const int64_t size = io->bytes->Size();
    if (whence == AVSEEK_SIZE) return size;
    if (whence == SEEK_SET)
        io->position = offset;
    else if (whence == SEEK_CUR)
        io->position += offset;
    else if (whence == SEEK_END && size >= 0)
        io->position = size + offset;
    else
        return -1; // the end of a stream of unknown size
    return io->position;
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const {
        AVIOContext* own = (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
        avformat_close_input(&context);
        if (own) {
            delete static_cast<ByteStreamIo*>(own->opaque);
            av_freep(&own->buffer);
            avio_context_free(&own);
        }
    }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// A file by host path, or (with bytes) an engine byte stream from its start.
FormatPtr OpenFormat(const std::string& host, ByteStreamAccess* bytes = nullptr) {
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return nullptr;
    AVIOContext* io = nullptr;
    if (bytes) {
        constexpr int kBufferSize = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, new ByteStreamIo{bytes}, ReadBytes, nullptr,
                                         SeekBytes)
                    : nullptr;
        if (!io) {
            av_free(buffer);
            avformat_free_context(context);
            return nullptr;
        }
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    if (avformat_open_input(&context, bytes ? nullptr : host.c_str(), nullptr, nullptr) < 0) {
        // A failed open frees the context but not a custom I/O of the caller's.
        if (io) {
            delete static_cast<ByteStreamIo*>(io->opaque);
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        return nullptr;
    }
    FormatPtr held(context);
    if (avformat_find_stream_info(context, nullptr) < 0) return nullptr;
    return held;
}

// Demuxes one file; the "Video" and "Audio" outputs carry the packets of the first stream of each
// kind. Each connected output streams on a thread of its own over its own reading of the file.
class MediaSourceFilter final : public BaseFilter, public IFileSourceFilter, public IMediaSeeking {
public:
    explicit MediaSourceFilter(const GUID& clsid = kClsidMediaSource) : BaseFilter(clsid) {}
    // As a recording source: see CreateRecordingSource.
    MediaSourceFilter(const GUID& clsid, bool tagged)
        : BaseFilter(clsid), recording_(true), tagged_(tagged) {}
    // As a splitter: an "Input" pin that takes a byte stream and finds its streams on connection.
    struct AsSplitter {};
    MediaSourceFilter(const GUID& clsid, AsSplitter) : BaseFilter(clsid), splitter_(true) {
        AddPin(std::make_unique<SplitterInput>(*this));
    }
    ~MediaSourceFilter() override { StopStreaming(); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        if (iid == kIidIFileSourceFilter && !splitter_) return static_cast<IFileSourceFilter*>(this);
        // A splitter seeks once it has found its streams.
        if (iid == kIidIMediaSeeking && !(splitter_ && outputs_.empty()))
            return static_cast<IMediaSeeking*>(this);
        return nullptr;
    }

    HRESULT Load(const char16_t* file, const MediaType*) override {
        if (!file) return com::kEPointer;
        if (!file_.empty()) return kVfwEWrongState;
        host_ = HostFilePath(file);
        if (host_.empty()) return ResultFromWin32(2);
        FormatPtr format = OpenFormat(host_);
        if (!format) return kVfwEUnsupportedStream;
        file_ = file;
        AddOutputs(*format, false);
        return com::kSOk;
    }
    HRESULT GetCurFile(std::u16string* file, MediaType* type) override {
        if (!file) return com::kEPointer;
        *file = file_;
        if (type) *type = MediaType{};
        return com::kSOk;
    }

    // The splitter's input accepts any byte stream; whether it can be read is decided when it
    // connects.
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinInput) return type.majorType == kMediaTypeStream;
        return BaseFilter::AcceptsType(pin, type);
    }

private:
    // An output per stream kind (the first of each); a splitter names an AC-3 output "AC3".
    void AddOutputs(AVFormatContext& format, bool splitter) {
        duration_ = format.duration > 0 ? format.duration * 10 : 0;
        seekable_ = format.pb != nullptr && (format.pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
        for (unsigned i = 0; i < format.nb_streams; ++i) {
            const AVCodecParameters& parameters = *format.streams[i]->codecpar;
            if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && videoStream_ < 0 && parameters.width > 0) {
                videoStream_ = int(i);
                VideoInfoHeader info;
                info.header.size = 40;
                info.header.width = parameters.width;
                info.header.height = parameters.height;
                const AVRational rate = format.streams[i]->avg_frame_rate;
                if (rate.num > 0 && rate.den > 0)
                    info.averageTimePerFrame = av_rescale(10000000, rate.den, rate.num);
                videoFormat_.resize(sizeof info);
                std::memcpy(videoFormat_.data(), &info, sizeof info);
                videoFormat2_ = SecondVideoFormat(info, DisplayAspect(format, *format.streams[i]));
                videoSubtype_ = VideoSubtype(parameters);
                outputs_.push_back({&AddPin(kPinOutput, u"Video"), {Segment{host_, int(i), 0, 0, -1}}});
            } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO && audioStream_ < 0) {
                audioStream_ = int(i);
                WaveFormat wave;
                audioSubtype_ = AudioSubtype(parameters, wave);
                audioFormat_ = PackWaveFormat(wave);
                const char16_t* name = splitter && parameters.codec_id == AV_CODEC_ID_AC3 ? u"AC3" : u"Audio";
                outputs_.push_back({&AddPin(kPinOutput, name), {Segment{host_, int(i), 0, 0, -1}}});
            }
        }
    }

    // The splitter's input: reads what the connecting filter offers (the stream source's byte
    // stream, a file source's file) and refuses a connection whose data holds no stream.
    class SplitterInput final : public BasePin {
    public:
        explicit SplitterInput(MediaSourceFilter& filter)
            : BasePin(filter, kPinInput, u"Input"), owner_(filter) {}
        HRESULT ReceiveConnection(IPin* connector, const MediaType* type) override {
            if (!connector || !type) return com::kEPointer;
            if (!owner_.NothingAttached() || Peer()) return BasePin::ReceiveConnection(connector, type);
            if (!owner_.Attach(connector)) return kVfwETypeNotAccepted;
            return BasePin::ReceiveConnection(connector, type);
        }

    private:
        MediaSourceFilter& owner_;
    };
    bool NothingAttached() const { return outputs_.empty(); }
    bool Attach(IPin* connector) {
        PinInfo info;
        if (com::Failed(connector->QueryPinInfo(&info))) return false;
        Ref<IBaseFilter> upstream;
        upstream.Attach(info.filter);
        Ref<IRTStreamSource> source;
        Ref<IFileSourceFilter> file;
        FormatPtr format;
        if (com::Succeeded(QueryRef(upstream.Get(), kIidIRTStreamSource, source))) {
            ByteStreamAccess* bytes = nullptr;
            if (com::Failed(source->GetSource(&bytes)) || !bytes) return false;
            format = OpenFormat({}, bytes);
            if (format) bytes_ = bytes;
        } else if (com::Succeeded(QueryRef(upstream.Get(), kIidIFileSourceFilter, file))) {
            std::u16string path;
            if (com::Failed(file->GetCurFile(&path, nullptr))) return false;
            host_ = HostFilePath(path);
            if (!host_.empty()) format = OpenFormat(host_);
        }
        if (!format || format->nb_streams == 0) return false;
        AddOutputs(*format, true);
        return !outputs_.empty();
    }

public:
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        MediaType type;
        std::vector<MediaType> proposed;
        if (pin.Name() == u"Video") {
            type.majorType = kMediaTypeVideo;
            type.subtype = videoSubtype_;
            type.formatType = recording_ && !tagged_ ? kFormatMpeg2Video : kFormatVideoInfo;
            type.format = videoFormat_.data();
            type.formatSize = uint32_t(videoFormat_.size());
            // The second video block, with the picture's display aspect, is offered first, as
            // splitters offer it; a receiver that takes the plain block only connects with the next.
            if (type.formatType == kFormatVideoInfo && !videoFormat2_.empty()) {
                MediaType second = type;
                second.formatType = kFormatVideoInfo2;
                second.format = videoFormat2_.data();
                second.formatSize = uint32_t(videoFormat2_.size());
                MediaType copy;
                CopyMediaType(copy, second);
                proposed.push_back(copy);
            }
        } else {
            type.majorType = kMediaTypeAudio;
            type.subtype = audioSubtype_;
            if (!audioFormat_.empty()) {
                type.formatType = kFormatWaveFormatEx;
                type.format = audioFormat_.data();
                type.formatSize = uint32_t(audioFormat_.size());
            }
        }
        MediaType copy;
        CopyMediaType(copy, type);
        proposed.push_back(copy);
        return proposed;
    }

    HRESULT GetDuration(int64_t* duration) override {
        if (!duration) return com::kEPointer;
        *duration = duration_;
        return com::kSOk;
    }
    // Positioning needs an input that can be read from any offset (not a pipe).
    HRESULT CheckCapabilities(uint32_t* capabilities) override {
        if (!capabilities) return com::kEPointer;
        if (seekable_ && g_sourcesSeek) return com::kSOk;
        *capabilities = 0;
        return com::kEFail;
    }
    HRESULT GetCurrentPosition(int64_t* position) override {
        if (!position) return com::kEPointer;
        *position = start_;
        return com::kSOk;
    }
    HRESULT GetStopPosition(int64_t* stop) override {
        if (!stop) return com::kEPointer;
        const int64_t set = stop_.load();
        *stop = set < 0 ? duration_ : set;
        return com::kSOk;
    }
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                         uint32_t stopFlags) override {
        if (current && (currentFlags & kSeekingAbsolutePositioning)) {
            if (*current < 0) return com::kEInvalidArg;
            start_ = *current;
        }
        if (stop && (stopFlags & kSeekingAbsolutePositioning)) stop_ = *stop;
        return com::kSOk;
    }

    // Plays the groups of a timeline: an output per group ("Video" or "Audio", the first of each),
    // its clips one after the other. False when a clip cannot be read or lacks the group's kind.
    bool SetTimeline(const std::vector<TimelineGroup>& groups) {
        for (const TimelineGroup& group : groups) {
            const bool video = group.majorType == kMediaTypeVideo;
            if ((video && videoStream_ >= 0) || (!video && audioStream_ >= 0) || group.clips.empty())
                continue;
            const AVMediaType kind = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
            Output output{nullptr, {}};
            int64_t offset = 0;
            for (const TimelineClip& clip : group.clips) {
                FormatPtr format = OpenFormat(clip.host);
                if (!format) return false;
                const int index = av_find_best_stream(format.get(), kind, -1, -1, nullptr, 0);
                if (index < 0) return false;
                if (video && output.segments.empty()) {
                    VideoInfoHeader info;
                    info.header.size = 40;
                    info.header.width = group.width;
                    info.header.height = group.height;
                    videoFormat_.resize(sizeof info);
                    std::memcpy(videoFormat_.data(), &info, sizeof info);
                    videoSubtype_ = VideoSubtype(*format->streams[index]->codecpar);
                }
                output.segments.push_back(
                    Segment{clip.host, index, offset, clip.start, clip.stop - clip.start});
                offset += clip.stop - clip.start;
            }
            (video ? videoStream_ : audioStream_) = 0;
            output.pin = &AddPin(kPinOutput, video ? u"Video" : u"Audio");
            outputs_.push_back(std::move(output));
            duration_ = std::max(duration_, offset);
        }
        return true;
    }

    void StartStreaming(StreamContext& context) override {
        StopStreaming();
        for (Output& output : outputs_) {
            if (!output.pin->Peer()) continue;
            threads_.emplace_back([this, &context, output] { Stream(context, output); });
        }
    }
    void StopStreaming() override {
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    // A stretch of one file's stream placed at offset (100-ns units) in the output; from and
    // length select the part of the file (length -1: to its end).
    struct Segment {
        std::string host;
        int stream;
        int64_t offset;
        int64_t from;
        int64_t length;
    };
    struct Output {
        BasePin* pin;
        std::vector<Segment> segments;
    };

    // The streaming thread of one output: its segments in turn, from a key frame at or before the
    // start position up to the stop position, then the end of the stream (not after Stop).
    void Stream(StreamContext& context, Output output) {
        const int64_t start = start_;
        const int64_t stop = stop_.load() < 0 ? INT64_MAX : stop_.load();
        for (const Segment& segment : output.segments) {
            if (context.Stopping() || !StreamSegment(context, *output.pin, segment, start, stop)) break;
        }
        if (!context.Stopping()) output.pin->DeliverEndOfStream();
    }

    // False when the output is done (past the stop position or stopping).
    bool StreamSegment(StreamContext& context, BasePin& pin, const Segment& segment, int64_t start,
                       int64_t stop) {
        FormatPtr format = OpenFormat(segment.host, bytes_);
        if (!format) return true;
        const int64_t base = format->start_time != AV_NOPTS_VALUE ? format->start_time * 10 : 0;
        // Seeking in program streams is coarse: land a second early; pictures before the start are
        // decoded (for their references) and dropped by the decoder.
        const int64_t seekTo = segment.from + std::max<int64_t>(0, start - segment.offset) - 10000000;
        if (seekTo > 0) av_seek_frame(format.get(), -1, (base + seekTo) / 10, AVSEEK_FLAG_BACKWARD);
        AVStream* stream = format->streams[segment.stream];
        AVPacket* packet = av_packet_alloc();
        bool more = true;
        const int64_t limit = std::min(stop, duration_ > 0 ? duration_ : INT64_MAX);
        int farRun = 0; // samples in a row of this stream far past the limit
        while (!context.Stopping()) {
            context.WaitWhilePaused();
            if (context.Stopping()) break;
            const int read = av_read_frame(format.get(), packet);
            if (read < 0) {
                if (recording_ && read != AVERROR_EOF) context.Notify(811, read); // read failure
                break;
            }
            if (packet->stream_index == segment.stream) {
                // Stamps in 100-ns units of the output from here on.
                av_packet_rescale_ts(packet, stream->time_base, kHundredNs);
                const int64_t shift = segment.offset - segment.from - base;
                if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
                if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
                const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                StreamSample sample;
                sample.time = stamp == AV_NOPTS_VALUE ? 0 : stamp;
                sample.packet = packet;
                sample.parameters = stream->codecpar;
                const bool inClip = segment.length < 0 || (sample.time >= segment.offset &&
                                                           sample.time < segment.offset + segment.length);
                if (segment.length >= 0 && sample.time >= segment.offset + segment.length) {
                    av_packet_unref(packet);
                    break;
                }
                // Pictures come out up to a few frames after their packets: read a second on.
                // A sample more than a second past the stop (or past the end of the output when
                // no stop is set) is skipped, not taken for the end: one corrupt stamp far away
                // must not cut the stream short. A run of such samples is the end.
                if (sample.time > limit && sample.time - limit > 10000000) {
                    av_packet_unref(packet);
                    if (++farRun >= kFarSamplesToEnd) {
                        more = false;
                        break;
                    }
                    continue;
                }
                farRun = 0;
                if (inClip) pin.Deliver(sample);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return more;
    }

    // Samples in a row far past the stop or the end that end a stream.
    static constexpr int kFarSamplesToEnd = 8;

    bool recording_ = false;
    bool tagged_ = false;
    bool splitter_ = false;
    ByteStreamAccess* bytes_ = nullptr; // a splitter's stream source's, not owned
    std::u16string file_;
    std::string host_;
    int64_t duration_ = 0;
    bool seekable_ = true;
    std::atomic<int64_t> start_{0};
    std::atomic<int64_t> stop_{-1};
    int videoStream_ = -1;
    int audioStream_ = -1;
    Guid videoSubtype_;
    std::vector<uint8_t> videoFormat_;
    std::vector<uint8_t> videoFormat2_; // the second block, with the display aspect; empty: none
    Guid audioSubtype_;
    std::vector<uint8_t> audioFormat_;
    std::vector<Output> outputs_;
    std::vector<std::thread> threads_;
};

// Decodes compressed video on "Input" to BGR24 pictures on "Output" (bottom-up rows of
// (width x 3 + 3) & ~3 bytes), those inside the graph's range only, stamped with their times.
class VideoDecoderFilter : public BaseFilter {
public:
    explicit VideoDecoderFilter(const GUID& clsid = kClsidVideoDecoder) : BaseFilter(clsid) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"Output");
    }
    ~VideoDecoderFilter() override { Close(); }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput) return BaseFilter::AcceptsType(pin, type);
        return type.majorType == kMediaTypeVideo && !IsUncompressed(type.subtype) &&
               type.formatType == kFormatVideoInfo && type.format &&
               type.formatSize >= sizeof(VideoInfoHeader);
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        const BasePin& input = *Pins()[0];
        if (pin.Direction() != kPinOutput || !input.Peer()) return {};
        VideoInfoHeader info;
        std::memcpy(&info, input.Type().format, sizeof info);
        const int32_t width = info.header.width;
        const int32_t height = info.header.height < 0 ? -info.header.height : info.header.height;
        info.header.bitCount = 24;
        info.header.planes = 1;
        info.header.sizeImage = uint32_t(Stride(width) * height);
        MediaType type;
        type.majorType = kMediaTypeVideo;
        type.subtype = kSubtypeRGB24;
        type.formatType = kFormatVideoInfo;
        type.fixedSizeSamples = 1;
        type.sampleSize = info.header.sizeImage;
        type.format = reinterpret_cast<uint8_t*>(&info);
        type.formatSize = sizeof info;
        MediaType copy;
        CopyMediaType(copy, type);
        return {copy};
    }

    void StartStreaming(StreamContext& context) override {
        Close();
        context_ = &context;
    }
    void StopStreaming() override { context_ = nullptr; }

    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        if (!sample.packet || !sample.parameters) return com::kEInvalidArg;
        if (!codec_ && !Open(*static_cast<const AVCodecParameters*>(sample.parameters), sample))
            return com::kEFail;
        if (avcodec_send_packet(codec_, static_cast<const AVPacket*>(sample.packet)) < 0) return com::kSOk;
        return Drain();
    }
    void EndOfStream(BasePin&) override {
        if (codec_) {
            avcodec_send_packet(codec_, nullptr);
            Drain();
        }
        Pins()[1]->DeliverEndOfStream();
    }

private:
    static int32_t Stride(int32_t width) { return (width * 3 + 3) & ~3; }

    // A decoder that cannot be made leaves nothing half made: every later sample tries again and
    // fails alike, rather than going to a codec that was never opened.
    bool Open(const AVCodecParameters& parameters, const StreamSample&) {
        const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
        if (!decoder) return false;
        codec_ = avcodec_alloc_context3(decoder);
        frame_ = av_frame_alloc();
        if (codec_ && frame_ && avcodec_parameters_to_context(codec_, &parameters) >= 0) {
            codec_->thread_count = 1;
            codec_->pkt_timebase = kHundredNs;
            if (avcodec_open2(codec_, decoder, nullptr) >= 0) return true;
        }
        Close();
        return false;
    }
    void Close() {
        if (codec_) avcodec_free_context(&codec_);
        if (frame_) av_frame_free(&frame_);
        rows_.reset();
        picture_.clear();
        lastTime_ = AV_NOPTS_VALUE;
    }

    HRESULT Drain() {
        while (avcodec_receive_frame(codec_, frame_) == 0) {
            const HRESULT result = DeliverFrame();
            av_frame_unref(frame_);
            if (result == kVfwEWrongState) return result;
        }
        return com::kSOk;
    }

    HRESULT DeliverFrame() {
        // Frame times are the packets' stamps (100-ns units from the start of the file); a picture
        // whose packet had none follows the one before by a frame period.
        int64_t time = frame_->pts;
        if (time == AV_NOPTS_VALUE && lastTime_ != AV_NOPTS_VALUE && codec_->framerate.num > 0)
            time = lastTime_ + av_rescale(10000000, codec_->framerate.den, codec_->framerate.num);
        if (time == AV_NOPTS_VALUE) time = frame_->best_effort_timestamp;
        if (time == AV_NOPTS_VALUE) time = 0;
        lastTime_ = time;
        if (context_) {
            const int64_t stop = context_->StopPosition();
            if (time < context_->StartPosition() - 10000 || (stop >= 0 && time >= stop)) return com::kSOk;
        }
        const int32_t width = frame_->width;
        const int32_t height = frame_->height;
        const int32_t stride = Stride(width);
        if (!rows_) rows_ = std::make_unique<avload::PictureRows>();
        // Zeroed only when the size changes: the conversion writes every pixel of every row, and the
        // rows' padding, never written, stays zero.
        if (picture_.size() != size_t(stride) * size_t(height))
            picture_.assign(size_t(stride) * size_t(height), 0);
        // Bottom-up: the top source row goes to the last memory row.
        if (!rows_->Convert(*frame_, width, height, AV_PIX_FMT_BGR24,
                            {picture_.data() + size_t(stride) * size_t(height - 1), -ptrdiff_t(stride)},
                            SWS_BILINEAR))
            return com::kEFail;
        StreamSample sample;
        sample.data = picture_.data();
        sample.size = int32_t(picture_.size());
        sample.time = time;
        return Pins()[1]->Deliver(sample);
    }

    StreamContext* context_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::unique_ptr<avload::PictureRows> rows_; // made with the first picture
    std::vector<uint8_t> picture_;
    int64_t lastTime_ = AV_NOPTS_VALUE;
};

// The DV video decoder: the same decoding, with its picture-size control (full size only here).
class DvDecoderFilter final : public VideoDecoderFilter, public IIPDVDec {
public:
    DvDecoderFilter() : VideoDecoderFilter(kClsidDvVideoDecoder) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        return iid == kIidIIPDVDec ? static_cast<IIPDVDec*>(this) : nullptr;
    }
    HRESULT get_IPDisplay(int32_t* resolution) override {
        if (!resolution) return com::kEPointer;
        *resolution = resolution_;
        return com::kSOk;
    }
    HRESULT put_IPDisplay(int32_t resolution) override {
        if (resolution < kDvResolutionFull || resolution > 1003) return com::kEInvalidArg;
        resolution_ = resolution;
        return com::kSOk;
    }

private:
    int32_t resolution_ = kDvResolutionHalf;
};

// An outside MPEG video decoder: the same decoding, for MPEG-1 and MPEG-2 video only.
template <const GUID& clsid> class MpegVideoDecoderFilter final : public VideoDecoderFilter {
public:
    MpegVideoDecoderFilter() : VideoDecoderFilter(clsid) {}
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinInput && type.subtype != kSubtypeMpeg1Payload &&
            type.subtype != kSubtypeMpeg2Video)
            return false;
        return VideoDecoderFilter::AcceptsType(pin, type);
    }
};

// An outside MPEG audio decoder: passes the audio stream on.
template <const GUID& clsid> class AudioPassFilter final : public BaseFilter {
public:
    AudioPassFilter() : BaseFilter(clsid) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"Output");
    }
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput) return BaseFilter::AcceptsType(pin, type);
        return type.majorType == kMediaTypeAudio;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        if (pin.Direction() != kPinOutput) return {};
        MediaType type;
        type.majorType = kMediaTypeAudio;
        return {type};
    }
    HRESULT Receive(BasePin&, const StreamSample& sample) override { return Pins()[1]->Deliver(sample); }
};

// An outside MPEG splitter: demuxes the byte stream on its "Input" ("Video", "Audio", "AC3").
template <const GUID& clsid> HRESULT MakeSplitter(const GUID& iid, void** object) {
    auto* made = new MediaSourceFilter(clsid, MediaSourceFilter::AsSplitter{});
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

template <typename Filter> HRESULT MakeOutside(const GUID& iid, void** object) {
    return CreateObject<Filter>(iid, object);
}

struct OutsideRow {
    const GUID* clsid;
    com::ClassFactoryFunction factory;
};

const OutsideRow kOutsideRows[] = {
    {&kClsidLigosVideo, MakeOutside<MpegVideoDecoderFilter<kClsidLigosVideo>>},
    {&kClsidTesmarVideo, MakeOutside<MpegVideoDecoderFilter<kClsidTesmarVideo>>},
    {&kClsidMoradelVideo, MakeOutside<MpegVideoDecoderFilter<kClsidMoradelVideo>>},
    {&kClsidViveZudadevVideo, MakeOutside<MpegVideoDecoderFilter<kClsidViveZudadevVideo>>},
    {&kClsidLigosAudio, MakeOutside<AudioPassFilter<kClsidLigosAudio>>},
    {&kClsidTesmarAudioPro, MakeOutside<AudioPassFilter<kClsidTesmarAudioPro>>},
    {&kClsidTesmarAudioConsumer, MakeOutside<AudioPassFilter<kClsidTesmarAudioConsumer>>},
    {&kClsidTesmarAudioNoAc3, MakeOutside<AudioPassFilter<kClsidTesmarAudioNoAc3>>},
    {&kClsidMoradelAudio, MakeOutside<AudioPassFilter<kClsidMoradelAudio>>},
    {&kClsidViveZudadevAudio, MakeOutside<AudioPassFilter<kClsidViveZudadevAudio>>},
    {&kClsidLigosSplitter, MakeSplitter<kClsidLigosSplitter>},
    {&kClsidMoradelSplitter, MakeSplitter<kClsidMoradelSplitter>},
    {&kClsidMicrosoftSplitter, MakeSplitter<kClsidMicrosoftSplitter>},
    {&kClsidViveZudadevSplitter, MakeSplitter<kClsidViveZudadevSplitter>},
    {&kClsidStreamSplitter, MakeSplitter<kClsidStreamSplitter>},
};

} // namespace

void SetSourcesSeekForTesting(bool seek) {
    g_sourcesSeek = seek;
}

void RegisterOutsideDecoders() {
    for (const OutsideRow& row : kOutsideRows) com::RegisterInprocClass(*row.clsid, row.factory);
}

HRESULT CreateMediaSource(const GUID& iid, void** object) {
    return CreateObject<MediaSourceFilter>(iid, object);
}

HRESULT CreateRecordingSource(const GUID& clsid, bool tagged, const GUID& iid, void** object) {
    auto* made = new MediaSourceFilter(clsid, tagged);
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

HRESULT CreateTimelineSource(const std::vector<TimelineGroup>& groups, IBaseFilter** filter) {
    if (!filter) return com::kEPointer;
    *filter = nullptr;
    auto* made = new MediaSourceFilter(kClsidTimelineSource);
    if (!made->SetTimeline(groups)) {
        made->Release();
        return kVfwEUnsupportedStream;
    }
    *filter = made;
    return com::kSOk;
}

HRESULT CreateAsfReader(const GUID& iid, void** object) {
    auto* made = new MediaSourceFilter(kClsidWMAsfReader);
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

HRESULT CreateVideoDecoder(const GUID& iid, void** object) {
    return CreateObject<VideoDecoderFilter>(iid, object);
}

HRESULT CreateDvVideoDecoder(const GUID& iid, void** object) {
    return CreateObject<DvDecoderFilter>(iid, object);
}

const GUID* DecoderClassFor(const MediaType& type) {
    if (type.majorType != kMediaTypeVideo || IsUncompressed(type.subtype) || type.subtype == kGuidNull)
        return nullptr;
    return type.subtype.data1 == 0x64737664u ? &kClsidDvVideoDecoder : &kClsidVideoDecoder;
}

} // namespace dshow
