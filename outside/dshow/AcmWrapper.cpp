// The audio conversion filter of the stand-in: "Input" takes audio packets, "Output" proposes PCM types
// (16 bits before 8, two channels before one, common rates) and delivers what it converts to the one
// connected.
#include "outside/dshow/AcmWrapper.h"

#include "outside/dshow/FilterBase.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace dshow {

namespace {

constexpr AVRational kHundredNsUnits{1, 10000000};
constexpr uint32_t kRates[] = {44100, 48000, 32000, 22050, 16000, 11025, 8000};

// A WAVEFORMATEX block for PCM, little-endian.
std::vector<uint8_t> PcmBlock(uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> block(18, 0);
    auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) block[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const uint32_t align = uint32_t(channels) * bits / 8;
    put(0, 1, 2);
    put(2, channels, 2);
    put(4, rate, 4);
    put(8, rate * align, 4);
    put(12, align, 2);
    put(14, bits, 2);
    return block;
}

uint32_t ReadLE(const uint8_t* at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

class AcmWrapperFilter final : public BaseFilter {
public:
    AcmWrapperFilter() : BaseFilter(kClsidACMWrapper) {
        input_ = &AddPin(kPinInput, u"Input");
        output_ = &AddPin(kPinOutput, u"Output");
    }
    ~AcmWrapperFilter() override { Close(); }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (&pin == input_) return type.majorType == kMediaTypeAudio;
        return BaseFilter::AcceptsType(pin, type);
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        std::vector<MediaType> types;
        if (&pin != output_) return types;
        for (uint16_t bits : {16, 8})
            for (uint16_t channels : {2, 1})
                for (uint32_t rate : kRates) {
                    std::vector<uint8_t> block = PcmBlock(channels, rate, bits);
                    MediaType type;
                    type.majorType = kMediaTypeAudio;
                    type.formatType = kFormatWaveFormatEx;
                    type.fixedSizeSamples = 1;
                    type.sampleSize = uint32_t(channels) * bits / 8;
                    type.format = block.data();
                    type.formatSize = uint32_t(block.size());
                    MediaType copy;
                    CopyMediaType(copy, type);
                    types.push_back(copy);
                }
        return types;
    }

    void StartStreaming(StreamContext&) override { Close(); }
    void StopStreaming() override {}

    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        if (sample.packet == nullptr || sample.parameters == nullptr) return com::kEInvalidArg;
        if (codec_ == nullptr && !Open(*static_cast<const AVCodecParameters*>(sample.parameters)))
            return com::kEFail;
        if (avcodec_send_packet(codec_, static_cast<const AVPacket*>(sample.packet)) < 0) return com::kSOk;
        return Drain();
    }
    void EndOfStream(BasePin&) override {
        if (codec_ != nullptr) {
            avcodec_send_packet(codec_, nullptr);
            Drain();
            Convert(nullptr, 0);
        }
        output_->DeliverEndOfStream();
    }

private:
    bool Open(const AVCodecParameters& parameters) {
        const MediaType& type = output_->Type();
        if (type.format == nullptr || type.formatSize < 16) return false;
        channels_ = int(ReadLE(type.format + 2, 2));
        rate_ = int(ReadLE(type.format + 4, 4));
        bits_ = int(ReadLE(type.format + 14, 2));
        const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
        if (decoder == nullptr) return false;
        codec_ = avcodec_alloc_context3(decoder);
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_, &parameters) < 0) return false;
        codec_->thread_count = 1;
        codec_->pkt_timebase = kHundredNsUnits;
        frame_ = av_frame_alloc();
        if (frame_ == nullptr || avcodec_open2(codec_, decoder, nullptr) < 0) return false;
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels_);
        const int made = swr_alloc_set_opts2(
            &resampler_, &layout, bits_ == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, rate_,
            &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        return made >= 0 && swr_init(resampler_) >= 0;
    }
    void Close() {
        if (codec_ != nullptr) avcodec_free_context(&codec_);
        if (frame_ != nullptr) av_frame_free(&frame_);
        swr_free(&resampler_);
        produced_ = 0;
        firstTime_ = AV_NOPTS_VALUE;
    }

    HRESULT Drain() {
        while (avcodec_receive_frame(codec_, frame_) == 0) {
            if (firstTime_ == AV_NOPTS_VALUE)
                firstTime_ =
                    frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : 0;
            const HRESULT result =
                Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_);
            if (result == kVfwEWrongState) return result;
        }
        return com::kSOk;
    }

    // Resamples and delivers; null input drains the resampler. Times run on from the first frame's.
    HRESULT Convert(const uint8_t** data, int samples) {
        if (resampler_ == nullptr) return com::kSOk;
        const int room = swr_get_out_samples(resampler_, samples);
        if (room <= 0) return com::kSOk;
        const int frameBytes = channels_ * bits_ / 8;
        buffer_.resize(size_t(room) * size_t(frameBytes));
        uint8_t* target[1] = {buffer_.data()};
        const int made = swr_convert(resampler_, target, room, data, samples);
        if (made <= 0) return com::kSOk;
        StreamSample out;
        out.data = buffer_.data();
        out.size = made * frameBytes;
        out.time = (firstTime_ == AV_NOPTS_VALUE ? 0 : firstTime_) + produced_ * 10000000 / rate_;
        produced_ += made;
        return output_->Deliver(out);
    }

    BasePin* input_ = nullptr;
    BasePin* output_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    std::vector<uint8_t> buffer_;
    int channels_ = 0;
    int rate_ = 0;
    int bits_ = 16;
    int64_t produced_ = 0;
    int64_t firstTime_ = AV_NOPTS_VALUE;
};

} // namespace

HRESULT CreateAcmWrapper(const GUID& iid, void** object) {
    return CreateObject<AcmWrapperFilter>(iid, object);
}

void RegisterAcmWrapper() {
    com::RegisterInprocClass(kClsidACMWrapper, CreateAcmWrapper);
}

} // namespace dshow
