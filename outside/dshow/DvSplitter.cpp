// The Infinite Pin Tee and the DV Splitter of the video graph stand-in.
#include "outside/dshow/Devices.h"

#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/MediaType.h"
#include "outside/dshow/SystemFilters.h"

extern "C" {
#include <libavformat/avformat.h>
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
        wave.channels = 2;
        wave.samplesPerSecond = 48000;
        wave.bitsPerSample = 16;
        wave.blockAlign = 4;
        wave.averageBytesPerSecond = 48000 * 4;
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

    // Each frame through the DV demuxer; its packets go out with the frame's times.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        if (sample.data == nullptr || sample.size <= 0) return com::kSOk;
        const AVInputFormat* dv = av_find_input_format("dv");
        AVFormatContext* context = avformat_alloc_context();
        if (dv == nullptr || context == nullptr) {
            avformat_free_context(context);
            return com::kSOk;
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
            return com::kSOk;
        }
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&context, nullptr, dv, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            while (packet != nullptr && av_read_frame(context, packet) >= 0) {
                const AVStream* stream = context->streams[packet->stream_index];
                const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
                StreamSample out = sample;
                out.data = packet->data;
                out.size = packet->size;
                out.packet = packet;
                out.parameters = stream->codecpar;
                out.holder = nullptr;
                Pins()[video ? 1 : 2]->Deliver(out);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
            avformat_close_input(&context);
        } else {
            context = nullptr; // a failed open frees the context
        }
        av_freep(&io->buffer);
        avio_context_free(&io);
        return com::kSOk;
    }
};

} // namespace

void RegisterDeviceTees() {
    com::RegisterInprocClass(kClsidInfiniteTee, &CreateObject<InfiniteTee>);
    com::RegisterInprocClass(kClsidDvSplitter, &CreateObject<DvSplitterFilter>);
}

} // namespace dshow
