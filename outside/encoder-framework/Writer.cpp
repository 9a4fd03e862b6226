// The framework's muxing writer over libavformat: each codec's own file is demuxed and its packets
// are written, in decode-time order, into one output container.
#include "outside/encoder-framework/Writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "outside/encoder-framework/AudioCodec.h"
#include "outside/encoder-framework/AvText.h"
#include "outside/encoder-framework/Ports.h"

namespace Tondrel {

namespace {

// The start of one coded picture of an MPEG video elementary stream: whether a GOP header comes
// before it, and its temporal reference (its place in display order within the GOP); -1 when the
// bytes hold no picture header.
struct PictureStart {
    bool gop = false;
    int temporalReference = -1;
};

PictureStart ScanPictureStart(const uint8_t* data, int size) {
    PictureStart found;
    for (int i = 0; i + 5 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (data[i + 3] == 0xB8) found.gop = true;
        if (data[i + 3] == 0x00) {
            found.temporalReference = (data[i + 4] << 2) | (data[i + 5] >> 6);
            break;
        }
    }
    return found;
}

// One codec's file opened for reading, with the output stream its packets go to.
struct MuxInput {
    AVFormatContext* format = nullptr;
    AVStream* out = nullptr;
    AVPacket* packet = nullptr;
    bool pending = false;   // packet holds the next packet to write
    bool finished = false;  // the file is read to its end
    bool mpegVideo = false; // a raw MPEG video stream: times come from its picture headers
    bool bigEndian = false; // 16-bit PCM that goes out with its bytes swapped
    int64_t coded = 0;      // pictures read, in coded order
    int64_t gopBase = 0;    // pictures of the GOPs before the current one
    int64_t inGop = 0;      // pictures read of the current GOP

    ~MuxInput() {
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    // Reads the next packet; false at the end or on a read error (error then holds it).
    bool Fill(std::string* error) {
        if (pending || finished) return pending;
        const int result = av_read_frame(format, packet);
        if (result == AVERROR_EOF) {
            finished = true;
            return false;
        }
        if (result < 0) {
            *error = "a codec's file cannot be read: " + AvErrorText(result);
            finished = true;
            return false;
        }
        const AVStream* in = format->streams[packet->stream_index];
        if (mpegVideo) {
            // An elementary stream carries no times: a picture is presented at its GOP's first
            // picture plus its temporal reference and decoded one picture ahead of its coded
            // place, which leaves room for the B pictures that follow a reference picture.
            const PictureStart start = ScanPictureStart(packet->data, packet->size);
            if (start.temporalReference < 0) {
                *error = "the video codec's file holds a picture without its header";
                finished = true;
                return false;
            }
            if (start.gop) {
                gopBase += inGop;
                inGop = 0;
            }
            const AVRational rate = in->avg_frame_rate.num > 0 ? in->avg_frame_rate : in->r_frame_rate;
            const AVRational frame = rate.num > 0 ? av_inv_q(rate) : AVRational{1, 25};
            packet->pts = av_rescale_q(gopBase + start.temporalReference, frame, in->time_base);
            packet->dts = av_rescale_q(coded - 1, frame, in->time_base);
            packet->duration = av_rescale_q(1, frame, in->time_base);
            ++coded;
            ++inGop;
        } else {
            if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
            if (packet->dts == AV_NOPTS_VALUE) {
                *error = "a codec's file carries no time stamps";
                finished = true;
                return false;
            }
            if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
        }
        pending = true;
        return true;
    }
    double DecodeSeconds() const {
        return double(packet->dts) * av_q2d(format->streams[packet->stream_index]->time_base);
    }
};

// The libavformat muxer of a profile that names an output format; null for a profile that names
// none, whose container then follows the output file's name.
const char* MuxerOfProfile(const std::u16string& profile) {
    static constexpr struct {
        const char16_t* profile;
        const char* muxer;
    } kMuxers[] = {
        {u"MPEG1", "mpeg"},      {u"MPEG2", "mpeg"},    {u"MPEG1-VCD", "vcd"},
        {u"MPEG2-SVCD", "svcd"}, {u"MPEG2-DVD", "dvd"}, {u"Windows Media", "asf"},
    };
    for (const auto& row : kMuxers) {
        if (profile == row.profile) return row.muxer;
    }
    return nullptr;
}

// Whether the output is an MPEG program stream (of a disc or not).
bool IsProgramStream(const AVFormatContext* format) {
    const char* name = format->oformat != nullptr ? format->oformat->name : "";
    for (const char* stream : {"mpeg", "vcd", "svcd", "dvd"})
        if (std::strcmp(name, stream) == 0) return true;
    return false;
}

} // namespace

std::u16string CodecOutputFile(IVCodecInfo* codec) {
    uint32_t length = 0;
    if (codec->GetOutputPath(nullptr, &length) != kVOk || length == 0 || length > 0x8000) return {};
    std::u16string text(length, u'\0');
    if (codec->GetOutputPath(text.data(), &length) != kVOk) return {};
    text.resize(std::min<size_t>(length, text.size()));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

CMuxWriter::CMuxWriter(int32_t mode, std::u16string output, IVCodecInfo* video, IVCodecInfo* audio,
                       WriterProfileInfo profile)
    : mode_(mode), output_(std::move(output)), video_(video), audio_(audio),
      profileInfo_(std::move(profile)) {
    if (video_ != nullptr) video_->AddRef();
    if (audio_ != nullptr) audio_->AddRef();
}

CMuxWriter::~CMuxWriter() {
    if (profile_ != nullptr) profile_->Release();
    if (metadata_ != nullptr) metadata_->Release();
    if (video_ != nullptr) video_->Release();
    if (audio_ != nullptr) audio_->Release();
}

VResult CMuxWriter::GetCodec(uint32_t mediaType, IVCodecInfo** codec) {
    if (codec == nullptr) return kVErrNullPointer;
    *codec = nullptr;
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    IVCodecInfo* held = mediaType == kMediaVideo ? video_ : audio_;
    if (held == nullptr) return kVErrNotFound;
    held->AddRef();
    *codec = held;
    return kVOk;
}

VResult CMuxWriter::GetMode(int32_t* mode) {
    if (mode == nullptr) return kVErrNullPointer;
    *mode = mode_;
    return kVOk;
}

VResult CMuxWriter::GetOutputPath(char16_t* buffer, uint32_t* length) {
    return CopyTextTwoCall(output_, buffer, length);
}

VResult CMuxWriter::GetFileExtension(uint32_t /*spare*/, char16_t* buffer, uint32_t* length) {
    const size_t name = output_.find_last_of(u"\\/:");
    const size_t dot = output_.rfind(u'.');
    const bool has = dot != std::u16string::npos && (name == std::u16string::npos || dot > name) &&
                     dot + 1 < output_.size();
    const std::u16string_view fallback = profileInfo_.name == u"Windows Media" ? u"wmv" : u"mpg";
    return CopyTextTwoCall(has ? std::u16string_view(output_).substr(dot + 1) : fallback, buffer, length);
}

VResult CMuxWriter::GetMetadata(IVUnknown** metadata) {
    if (metadata == nullptr) return kVErrNullPointer;
    if (metadata_ == nullptr) metadata_ = MakeWriterMetadata();
    metadata_->AddRef();
    *metadata = metadata_;
    return kVOk;
}

VResult CMuxWriter::GetProfile(IVUnknown** profile) {
    if (profile == nullptr) return kVErrNullPointer;
    if (profile_ == nullptr) profile_ = MakeWriterProfile(profileInfo_, video_, audio_);
    profile_->AddRef();
    *profile = profile_;
    return kVOk;
}

std::string CMuxWriter::Mux(const CInputProps& /*audio*/, bool* made) {
    *made = false;
    const std::string hostOutput = HostPathOfFile(output_);
    if (hostOutput.empty()) return "the output folder does not exist";
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, MuxerOfProfile(profileInfo_.name),
                                       hostOutput.c_str()) < 0 ||
        format == nullptr)
        return "no writer for the output file's type";
    std::string error;
    std::vector<std::unique_ptr<MuxInput>> inputs;
    for (IVCodecInfo* codec : {video_, audio_}) {
        if (codec == nullptr || !error.empty()) continue;
        const std::string host = HostPathOfFile(CodecOutputFile(codec));
        if (host.empty()) {
            error = "a codec names no file";
            break;
        }
        std::error_code unread;
        if (std::filesystem::file_size(host, unread) == 0 && !unread) continue; // a stream of nothing
        // Every codec's file names its own format (the PCM codec writes a wave file).
        auto input = std::make_unique<MuxInput>();
        int result = avformat_open_input(&input->format, host.c_str(), nullptr, nullptr);
        if (result >= 0) result = avformat_find_stream_info(input->format, nullptr);
        if (result < 0 || input->format->nb_streams != 1) {
            error = "a codec's file cannot be read: " + (result < 0 ? AvErrorText(result) : "not one stream");
            break;
        }
        input->packet = av_packet_alloc();
        input->out = avformat_new_stream(format, nullptr);
        if (input->packet == nullptr || input->out == nullptr ||
            avcodec_parameters_copy(input->out->codecpar, input->format->streams[0]->codecpar) < 0) {
            error = "out of memory";
            break;
        }
        input->out->codecpar->codec_tag = 0;
        input->out->time_base = input->format->streams[0]->time_base;
        input->out->avg_frame_rate = input->format->streams[0]->avg_frame_rate;
        const AVCodecID id = input->format->streams[0]->codecpar->codec_id;
        input->mpegVideo = std::strcmp(input->format->iformat->name, "mpegvideo") == 0 &&
                           (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO);
        // A program stream carries PCM as linear PCM, whose samples are big-endian; the wave file's
        // are little-endian.
        if (id == AV_CODEC_ID_PCM_S16LE && IsProgramStream(format)) {
            input->out->codecpar->codec_id = AV_CODEC_ID_PCM_S16BE;
            input->bigEndian = true;
        }
        inputs.push_back(std::move(input));
    }
    if (error.empty() && inputs.empty()) {
        avformat_free_context(format);
        return {};
    }
    bool opened = false;
    if (error.empty()) {
        opened = avio_open(&format->pb, hostOutput.c_str(), AVIO_FLAG_WRITE) >= 0;
        if (!opened) error = "the output file cannot be made";
    }
    if (error.empty()) {
        if (const int result = avformat_write_header(format, nullptr); result < 0)
            error = "the writer refused the streams: " + AvErrorText(result);
    }
    while (error.empty()) {
        // The input whose next packet decodes first.
        MuxInput* next = nullptr;
        for (const auto& input : inputs) {
            if (input->Fill(&error) && (next == nullptr || input->DecodeSeconds() < next->DecodeSeconds()))
                next = input.get();
        }
        if (next == nullptr || !error.empty()) break;
        av_packet_rescale_ts(next->packet, next->format->streams[0]->time_base, next->out->time_base);
        if (next->bigEndian) {
            if (av_packet_make_writable(next->packet) < 0) {
                error = "out of memory";
                break;
            }
            for (int i = 0; i + 1 < next->packet->size; i += 2)
                std::swap(next->packet->data[i], next->packet->data[i + 1]);
        }
        next->packet->stream_index = next->out->index;
        next->pending = false;
        if (const int result = av_interleaved_write_frame(format, next->packet); result < 0)
            error = "the writer failed: " + AvErrorText(result);
    }
    if (error.empty() && av_write_trailer(format) < 0) error = "the writer failed at the end";
    if (format->pb != nullptr) {
        // A write the disk refused shows in the byte stream's error, or when its last bytes go.
        avio_flush(format->pb);
        const bool refused = format->pb->error < 0;
        if (avio_closep(&format->pb) < 0 || refused) {
            if (error.empty()) error = "the output file cannot be written: the disk may be full";
        }
    }
    avformat_free_context(format);
    inputs.clear();
    *made = error.empty();
    if (!error.empty() && opened) {
        // Nothing half-written passes for the output.
        std::error_code ignored;
        std::filesystem::remove(hostOutput, ignored);
    }
    return error;
}

} // namespace Tondrel
