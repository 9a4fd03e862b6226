// The framework's MPEG audio and PCM codec objects over libavcodec.
#include "outside/encoder-framework/AudioCodec.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "outside/encoder-framework/AvText.h"
#include "outside/encoder-framework/Ports.h"

namespace Tondrel {

namespace {

// Stores a capability answer of words into buffer (when given) and its size.
VResult StoreCapsWords(const std::vector<uint32_t>& words, void* buffer, uint32_t* size) {
    *size = uint32_t(words.size() * 4);
    if (buffer != nullptr) std::memcpy(buffer, words.data(), words.size() * 4);
    return kVOk;
}

} // namespace

// One audio stream: samples in, packets out to the codec's own file.
class AudioCodecStream {
public:
    ~AudioCodecStream() {
        avcodec_free_context(&context_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        if (file_ != nullptr) std::fclose(file_);
    }

    // Opens the codec for the input properties; the codec's file at hostPath.
    std::string Open(uint32_t tag, int32_t bitRate, const CInputProps& props, const std::string& hostPath) {
        const AVCodecID id = tag == kAudioTagMpeg ? AV_CODEC_ID_MP2 : AV_CODEC_ID_PCM_S16LE;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (codec == nullptr) return "no audio encoder in libavcodec";
        // MPEG audio carries one or two channels; PCM also 5.1.
        const uint32_t channels = props.ChannelCount();
        if ((channels != 1 && channels != 2 && (channels != 6 || id != AV_CODEC_ID_PCM_S16LE)) ||
            props.AudioFrequency() == 0)
            return "audio input not accepted";
        if (props.SampleSize() != 0 && props.SampleSize() != 16) return "audio samples must be 16-bit";
        context_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) return "out of memory";
        context_->sample_fmt = AV_SAMPLE_FMT_S16;
        context_->sample_rate = int(props.AudioFrequency());
        av_channel_layout_default(&context_->ch_layout, int(props.ChannelCount()));
        context_->time_base = {1, context_->sample_rate};
        context_->thread_count = 1;
        if (id == AV_CODEC_ID_MP2) context_->bit_rate = bitRate > 0 ? bitRate : 224000;
        if (const int result = avcodec_open2(context_, codec, nullptr); result < 0)
            return "the audio encoder refused the settings: " + AvErrorText(result);
        frameSamples_ = context_->frame_size > 0 ? context_->frame_size : 1152;
        channels_ = int(props.ChannelCount());
        file_ = std::fopen(hostPath.c_str(), "wb");
        if (file_ == nullptr) return "the codec's file cannot be made";
        // Packets of a few hundred bytes reach the disk in blocks of 64 KiB (the buffer outlives
        // the file: it is closed in the destructor's body, before the members go).
        buffer_.resize(1 << 16);
        (void)std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
        // PCM goes into a wave file, which names its rate and channels; its sizes are known at the end.
        if (id == AV_CODEC_ID_PCM_S16LE && !WriteWaveHeader(0)) return "the codec's file cannot be written";
        wave_ = id == AV_CODEC_ID_PCM_S16LE;
        return {};
    }

    std::string Push(const int16_t* samples, size_t frames) {
        pending_.insert(pending_.end(), samples, samples + frames * size_t(channels_));
        while (pending_.size() >= size_t(frameSamples_) * size_t(channels_)) {
            if (std::string error = EncodeFrame(frameSamples_); !error.empty()) return error;
        }
        return {};
    }

    // The last part frame (padded with silence for fixed-size codecs), then the encoder's delay.
    std::string Finish() {
        if (!pending_.empty()) {
            const int frames = int(pending_.size() / size_t(channels_));
            if (context_->frame_size > 0) pending_.resize(size_t(frameSamples_) * size_t(channels_), 0);
            if (std::string error = EncodeFrame(context_->frame_size > 0 ? frameSamples_ : frames);
                !error.empty())
                return error;
        }
        avcodec_send_frame(context_, nullptr);
        std::string error = Drain();
        if (error.empty() && wave_ && file_ != nullptr &&
            (std::fseek(file_, 0, SEEK_SET) != 0 || !WriteWaveHeader(dataBytes_)))
            error = "the codec's file cannot be written";
        // The file is closed once, whatever fclose answers: the stream no longer holds it.
        std::FILE* file = std::exchange(file_, nullptr);
        if (file != nullptr && std::fclose(file) != 0 && error.empty())
            return "the codec's file cannot be written";
        return error;
    }

private:
    // The RIFF header of 16-bit PCM at the codec's rate and channels over dataBytes of samples: 44
    // bytes of plain PCM for one or two channels; for more, 68 bytes of the extensible format,
    // whose speaker mask names them (0x3F: front left, right and centre, low frequency, back left
    // and right, in the order the samples come).
    bool WriteWaveHeader(uint32_t dataBytes) {
        uint8_t header[68] = {};
        const auto put = [&header](size_t at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) header[at + size_t(i)] = uint8_t(value >> (8 * i));
        };
        const uint32_t channels = uint32_t(context_->ch_layout.nb_channels);
        const uint32_t rate = uint32_t(context_->sample_rate);
        const bool extensible = channels > 2;
        const uint32_t format = extensible ? 40 : 16;
        const size_t data = 20 + format;
        std::memcpy(header, "RIFF", 4);
        put(4, uint32_t(data) + dataBytes, 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        put(16, format, 4);
        put(20, extensible ? 0xFFFE : 1, 2);
        put(22, channels, 2);
        put(24, rate, 4);
        put(28, rate * channels * 2, 4);
        put(32, channels * 2, 2);
        put(34, 16, 2);
        if (extensible) {
            static constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            put(36, 22, 2); // the extension's size
            put(38, 16, 2); // valid bits a sample
            put(40, 0x3F, 4);
            std::memcpy(header + 44, kPcmSubFormat, sizeof kPcmSubFormat);
        }
        std::memcpy(header + data, "data", 4);
        put(data + 4, dataBytes, 4);
        const size_t size = data + 8;
        return std::fwrite(header, 1, size, file_) == size;
    }

    std::string EncodeFrame(int frames) {
        frame_->nb_samples = frames;
        frame_->format = AV_SAMPLE_FMT_S16;
        frame_->sample_rate = context_->sample_rate;
        if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0 ||
            av_frame_get_buffer(frame_, 0) < 0)
            return "out of memory";
        std::memcpy(frame_->data[0], pending_.data(), size_t(frames) * size_t(channels_) * 2);
        pending_.erase(pending_.begin(), pending_.begin() + long(frames) * channels_);
        frame_->pts = nextPts_;
        nextPts_ += frames;
        const int result = avcodec_send_frame(context_, frame_);
        av_frame_unref(frame_);
        if (result < 0) return "the audio encoder failed: " + AvErrorText(result);
        return Drain();
    }

    std::string Drain() {
        for (;;) {
            const int result = avcodec_receive_packet(context_, packet_);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
            if (result < 0) return "the audio encoder failed: " + AvErrorText(result);
            if (std::fwrite(packet_->data, 1, size_t(packet_->size), file_) != size_t(packet_->size))
                return "the codec's file cannot be written";
            dataBytes_ += uint32_t(packet_->size);
            av_packet_unref(packet_);
        }
    }

    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::FILE* file_ = nullptr;
    int frameSamples_ = 0;
    int channels_ = 0;
    int64_t nextPts_ = 0;
    std::vector<int16_t> pending_;
    std::vector<char> buffer_; // the file's buffer
    bool wave_ = false;        // the file is a wave file whose header takes the sizes at the end
    uint32_t dataBytes_ = 0;   // sample bytes written
};

CAudioCodec::CAudioCodec(uint32_t tag, int32_t bitRate) : tag_(tag), bitRate_(bitRate) {}

CAudioCodec::~CAudioCodec() = default;

VResult CAudioCodec::Fail(VResult code, std::string message) {
    error_ = std::move(message);
    return code;
}

VResult CAudioCodec::GetFormatCount(uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    *count = 1;
    return kVOk;
}

VResult CAudioCodec::GetName(char16_t* buffer, uint32_t* length) {
    return CopyTextTwoCall(tag_ == kAudioTagMpeg ? u"MPEG Audio Layer II" : u"PCM Audio", buffer, length);
}

VResult CAudioCodec::GetFourCC(uint32_t* tag) {
    if (tag == nullptr) return kVErrNullPointer;
    *tag = tag_;
    return kVOk;
}

VResult CAudioCodec::GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    if (mediaType != kMediaAudio || index != 0) return kVErrOutOfRange;
    *count = 1;
    return kVOk;
}

VResult CAudioCodec::SetOutputPath(const char16_t* path) {
    if (path == nullptr) return kVErrNullPointer;
    output_ = path;
    return kVOk;
}

VResult CAudioCodec::GetOutputPath(char16_t* buffer, uint32_t* length) {
    return CopyTextTwoCall(output_, buffer, length);
}

VResult CAudioCodec::BeginPass(uint32_t pass) {
    if (pass != 1) return Fail(kVErrOutOfRange, "the audio codecs run one pass");
    const std::string host = HostPathOfFile(output_);
    if (host.empty()) return Fail(kVErrNotFound, "the audio codec's folder does not exist");
    stream_ = std::make_unique<AudioCodecStream>();
    if (std::string error = stream_->Open(tag_, bitRate_, props_, host); !error.empty()) {
        stream_.reset();
        return Fail(kVErrEncoderLibrary, std::move(error));
    }
    error_.clear();
    return kVOk;
}

VResult CAudioCodec::WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data,
                                 const uint32_t* sizes, const int32_t* /*pitch*/, uint32_t /*flags*/,
                                 TonvelTimeCode /*time*/) {
    if (data == nullptr || sizes == nullptr || data[0] == nullptr) return kVErrNullPointer;
    if (mediaType != kMediaAudio || stream != 0) return kVErrOutOfRange;
    if (stream_ == nullptr) return Fail(kVErrNotFound, "no pass begun");
    const size_t frameBytes = 2 * size_t(props_.ChannelCount());
    if (sizes[0] % frameBytes != 0) return Fail(kVErrOutOfRange, "a sample buffer ends inside a sample");
    std::string error = stream_->Push(static_cast<const int16_t*>(data[0]), sizes[0] / frameBytes);
    return error.empty() ? kVOk : Fail(kVErrEncoderLibrary, std::move(error));
}

VResult CAudioCodec::EndPass(void* /*spare*/) {
    if (stream_ == nullptr) return Fail(kVErrOutOfRange, "no pass begun");
    std::string error = stream_->Finish();
    stream_.reset();
    return error.empty() ? kVOk : Fail(kVErrEncoderLibrary, std::move(error));
}

VResult CAudioCodec::GetInputCaps(uint32_t code, void* /*spare*/, void* buffer, uint32_t* size,
                                  void* preferred, uint32_t* preferredSize) {
    if (size == nullptr) return kVErrNullPointer;
    if (preferredSize != nullptr) *preferredSize = 0;
    (void)preferred;
    switch (code) {
    case kCapsAudioChunk:
        return StoreCapsWords({kCapsAny}, buffer, size);
    case kCapsInterleaving:
        return StoreCapsWords({1}, buffer, size);
    case kCapsSampleSizes:
        return StoreCapsWords({2}, buffer, size);
    case kCapsChannelLayouts:
        // Stereo first, so that a layout a codec does not carry is mixed down to two channels
        // rather than to the first one alone; PCM keeps 5.1 as it is; mono stays mono.
        if (tag_ == kAudioTagPcm) return StoreCapsWords({3, 3, 63, 4}, buffer, size);
        return StoreCapsWords({2, 3, 4}, buffer, size);
    case kCapsSampleRates:
        // The rates of MPEG-1 and MPEG-2 Layer II, 48 kHz (the disc rate) last; PCM takes any.
        if (tag_ == kAudioTagMpeg)
            return StoreCapsWords({6, 16000, 22050, 24000, 32000, 44100, 48000}, buffer, size);
        return StoreCapsWords({kCapsAny}, buffer, size);
    default:
        return kVCapabilityUnknown;
    }
}

} // namespace Tondrel
