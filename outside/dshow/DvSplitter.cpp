// The Infinite Pin Tee and the DV Splitter of the video graph stand-in.
#include "outside/dshow/Devices.h"

#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/MediaType.h"
#include "outside/dshow/SystemFilters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dshow {

namespace {

// ---- The Infinite Pin Tee.

class InfiniteTee;

// An output that asks its tee for a new free output once it is connected itself.
class TeeOutput final : public BasePin {
public:
    TeeOutput(InfiniteTee& tee, std::u16string name);
    HRESULT CompleteConnect(IPin* receiver) override;

private:
    InfiniteTee& tee_;
};

class InfiniteTee final : public BaseFilter {
public:
    InfiniteTee() : BaseFilter(kClsidInfiniteTee) {
        AddPin(kPinInput, u"Input");
        AddOutput();
        AddOutput();
    }
    void AddOutput() {
        const std::string number = std::to_string(Pins().size());
        AddPin(std::make_unique<TeeOutput>(*this, u"Output" + std::u16string(number.begin(), number.end())));
    }
    // Keeps one output free: a new one when the output connecting now was the last free one.
    void OutputConnecting(const BasePin& connecting) {
        for (const auto& pin : Pins())
            if (pin.get() != &connecting && pin->Direction() == kPinOutput && pin->Peer() == nullptr) return;
        AddOutput();
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override { return InputTypeFor(pin); }
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        for (const auto& pin : Pins())
            if (pin->Direction() == kPinOutput) pin->Deliver(sample);
        return com::kSOk;
    }
};

TeeOutput::TeeOutput(InfiniteTee& tee, std::u16string name)
    : BasePin(tee, kPinOutput, std::move(name)), tee_(tee) {}

HRESULT TeeOutput::CompleteConnect(IPin*) {
    tee_.OutputConnecting(*this);
    return com::kSOk;
}

// ---- The DV Splitter.

constexpr uint32_t kFourCCDvsd = 0x64737664;

// One frame's bytes read through FFmpeg's I/O.
struct FrameIo {
    const uint8_t* data;
    int64_t size;
    int64_t position = 0;
};

int ReadFrame(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<FrameIo*>(opaque);
    const int64_t left = io->size - io->position;
    if (left <= 0) return AVERROR_EOF;
    const int take = int(left < size ? left : size);
    std::memcpy(buffer, io->data + io->position, size_t(take));
    io->position += take;
    return take;
}

// The sound a 48 kHz stereo DV frame may carry (its AAUX count), by standard, and the counts of the
// locked five-frame pattern of 525/60 (8,008 samples in five frames) and of 625/50.
struct FrameSound {
    int32_t fewest, most;
    int32_t pattern[5];
    int32_t patternLength;
};
constexpr FrameSound kSound525{1580, 1620, {1600, 1602, 1602, 1602, 1602}, 5};
constexpr FrameSound kSound625{1896, 1944, {1920}, 1};
constexpr int32_t kSoundRate = 48000;
constexpr int32_t kSoundChannels = 2;

class DvSplitterFilter final : public BaseFilter {
public:
    DvSplitterFilter() : BaseFilter(kClsidDvSplitter) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"DVVidOut0");
        AddPin(kPinOutput, u"AudOut00");
    }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinInput)
            return type.majorType == kMediaTypeInterleaved && type.subtype == FourCCSubtype(kFourCCDvsd);
        return BaseFilter::AcceptsType(pin, type);
    }

    // The picture as DV video of the input's standard, the sound as 48 kHz stereo 16-bit PCM.
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        const BasePin& input = *Pins()[0];
        if (pin.Direction() != kPinOutput || input.Peer() == nullptr) return {};
        const bool ntsc = input.Type().sampleSize != 144000;
        MediaType type;
        if (pin.Name() == u"DVVidOut0") {
            VideoInfoHeader info;
            info.header.size = 40;
            info.header.width = 720;
            info.header.height = ntsc ? 480 : 576;
            info.header.planes = 1;
            info.header.bitCount = 24;
            info.header.compression = kFourCCDvsd;
            info.header.sizeImage = ntsc ? 120000 : 144000;
            info.averageTimePerFrame = ntsc ? 333667 : 400000;
            type.majorType = kMediaTypeVideo;
            type.subtype = FourCCSubtype(kFourCCDvsd);
            type.fixedSizeSamples = 1;
            type.sampleSize = info.header.sizeImage;
            type.formatType = kFormatVideoInfo;
            type.format = new uint8_t[sizeof info];
            type.formatSize = sizeof info;
            std::memcpy(type.format, &info, sizeof info);
            return {type};
        }
        WaveFormat wave;
        wave.formatTag = 1;
        wave.channels = kSoundChannels;
        wave.samplesPerSecond = kSoundRate;
        wave.bitsPerSample = 16;
        wave.blockAlign = 4;
        wave.averageBytesPerSecond = kSoundRate * 4;
        const std::vector<uint8_t> packed = PackWaveFormat(wave);
        type.majorType = kMediaTypeAudio;
        type.subtype = kSubtypePcm;
        type.fixedSizeSamples = 1;
        type.sampleSize = 4;
        type.formatType = kFormatWaveFormatEx;
        type.format = new uint8_t[packed.size()];
        type.formatSize = uint32_t(packed.size());
        std::memcpy(type.format, packed.data(), packed.size());
        return {type};
    }

    void StartStreaming(StreamContext&) override { phase_ = -1; }

    // Every frame gives one picture and one frame's sound, so that picture and sound stay in step
    // however damaged the frame is: the picture is the frame as it came (a DV decoder conceals the
    // blocks it cannot read), the sound what libavformat's DV demuxer reads of the frame, or, when
    // it reads none at the output's rate and channels with a count the standard allows (the frame's
    // header, sound blocks or AAUX packs broken), the frame's share of silence.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        if (sample.data == nullptr || sample.size <= 0) return com::kSOk;
        const FrameSound& standard = StandardOf(sample);
        DeliverPicture(sample, standard);
        if (!DeliverFrameSound(sample, standard)) DeliverSilence(sample, standard);
        return com::kSOk;
    }

private:
    // The frame's standard by the input type's sample size (144,000 bytes a 625/50 frame, anything
    // else 525/60); an input type that leaves its sample size at 0 says nothing of it, so then the
    // frame's own header block tells: its DSF bit (byte 3, bit 7) is set in a 625/50 frame.
    const FrameSound& StandardOf(const StreamSample& sample) {
        const uint32_t typed = Pins()[0]->Type().sampleSize;
        if (typed != 0 || sample.size < 4 || (sample.data[0] >> 5) != 0) // no header block first
            return typed != 144000 ? kSound525 : kSound625;
        return (sample.data[3] & 0x80) != 0 ? kSound625 : kSound525;
    }

    // The DV frame's bytes as a packet of its own, as the demuxer hands a frame out (no time of its
    // own: the sample carries the frame's times).
    void DeliverPicture(const StreamSample& sample, const FrameSound& standard) {
        if (picture_ == nullptr && (picture_ = avcodec_parameters_alloc()) == nullptr) return;
        picture_->codec_type = AVMEDIA_TYPE_VIDEO;
        picture_->codec_id = AV_CODEC_ID_DVVIDEO;
        picture_->codec_tag = kFourCCDvsd;
        picture_->width = 720;
        picture_->height = &standard == &kSound525 ? 480 : 576;
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr) return;
        packet->data = const_cast<uint8_t*>(sample.data);
        packet->size = sample.size;
        packet->pts = packet->dts = 0;
        packet->flags |= AV_PKT_FLAG_KEY;
        StreamSample out = sample;
        out.packet = packet;
        out.parameters = picture_;
        out.holder = nullptr;
        Pins()[1]->Deliver(out);
        av_packet_free(&packet);
    }

    // The frame's sound through the DV demuxer; false when it gives none the output can carry.
    bool DeliverFrameSound(const StreamSample& sample, const FrameSound& standard) {
        const AVInputFormat* dv = av_find_input_format("dv");
        AVFormatContext* context = avformat_alloc_context();
        if (dv == nullptr || context == nullptr) {
            avformat_free_context(context);
            return false;
        }
        constexpr int kBufferSize = 32768;
        FrameIo frame{sample.data, sample.size};
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        AVIOContext* io = buffer != nullptr ? avio_alloc_context(buffer, kBufferSize, 0, &frame, ReadFrame,
                                                                 nullptr, nullptr)
                                            : nullptr;
        if (io == nullptr) {
            av_free(buffer);
            avformat_free_context(context);
            return false;
        }
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        bool sent = false;
        if (avformat_open_input(&context, nullptr, dv, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            while (!sent && packet != nullptr && av_read_frame(context, packet) >= 0) {
                const AVCodecParameters& parameters = *context->streams[packet->stream_index]->codecpar;
                const int32_t count = packet->size / (2 * kSoundChannels);
                if (parameters.codec_type == AVMEDIA_TYPE_AUDIO &&
                    parameters.codec_id == AV_CODEC_ID_PCM_S16LE && parameters.sample_rate == kSoundRate &&
                    parameters.ch_layout.nb_channels == kSoundChannels &&
                    packet->size == count * 2 * kSoundChannels && count >= standard.fewest &&
                    count <= standard.most) {
                    Follow(count, standard);
                    StreamSample out = sample;
                    out.data = packet->data;
                    out.size = packet->size;
                    out.packet = packet;
                    out.parameters = &parameters;
                    out.holder = nullptr;
                    Pins()[2]->Deliver(out);
                    sent = true;
                }
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
            avformat_close_input(&context);
        } else {
            context = nullptr; // a failed open frees the context
        }
        av_freep(&io->buffer);
        avio_context_free(&io);
        return sent;
    }

    // Silence of as many samples as the frame's place in the standard's pattern gives, the place
    // known from the last frame whose count was read (the pattern's longest count until one was).
    void DeliverSilence(const StreamSample& sample, const FrameSound& standard) {
        const int32_t next = phase_ < 0 ? -1 : (phase_ + 1) % standard.patternLength;
        int32_t count = standard.pattern[standard.patternLength - 1];
        if (next >= 0) count = standard.pattern[next];
        phase_ = next;
        if (silence_ == nullptr) {
            if ((silence_ = avcodec_parameters_alloc()) == nullptr) return;
            silence_->codec_type = AVMEDIA_TYPE_AUDIO;
            silence_->codec_id = AV_CODEC_ID_PCM_S16LE;
            silence_->codec_tag = 1;
            silence_->format = AV_SAMPLE_FMT_S16;
            silence_->sample_rate = kSoundRate;
            av_channel_layout_uninit(&silence_->ch_layout);
            av_channel_layout_default(&silence_->ch_layout, kSoundChannels);
            silence_->bits_per_coded_sample = 16;
            silence_->block_align = 2 * kSoundChannels;
        }
        AVPacket* packet = av_packet_alloc();
        if (packet != nullptr && av_new_packet(packet, count * 2 * kSoundChannels) >= 0) {
            std::memset(packet->data, 0, size_t(packet->size));
            packet->pts = packet->dts = 0;
            StreamSample out = sample;
            out.data = packet->data;
            out.size = packet->size;
            out.packet = packet;
            out.parameters = silence_;
            out.holder = nullptr;
            Pins()[2]->Deliver(out);
        }
        av_packet_free(&packet);
    }

    // The pattern's place of a frame that held `count` samples: its first count begins the pattern.
    void Follow(int32_t count, const FrameSound& standard) {
        if (count == standard.pattern[0] && standard.patternLength > 1 && count != standard.pattern[1])
            phase_ = 0;
        else if (phase_ >= 0)
            phase_ = (phase_ + 1) % standard.patternLength;
    }

    ~DvSplitterFilter() override {
        avcodec_parameters_free(&picture_);
        avcodec_parameters_free(&silence_);
    }

    // What the decoders downstream are told of the pictures and of the silence (made on first use,
    // on the streaming thread).
    AVCodecParameters* picture_ = nullptr;
    AVCodecParameters* silence_ = nullptr;
    // The place in the sound pattern of the last frame delivered, -1 while unknown.
    int32_t phase_ = -1;
};

} // namespace

void RegisterDeviceTees() {
    com::RegisterInprocClass(kClsidInfiniteTee, &CreateObject<InfiniteTee>);
    com::RegisterInprocClass(kClsidDvSplitter, &CreateObject<DvSplitterFilter>);
}

} // namespace dshow
