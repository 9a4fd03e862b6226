// Push encoder over libavcodec (the audio codecs) and libavformat (the writer's muxing), with paths
// resolved through the kernel stand-in's drive map.
#include "outside/encoder-framework/PushEncoder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "outside/encoder-framework/ServicesManager.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

namespace {

// The host path of a Windows path whose folder exists; "" otherwise.
std::string HostFileOf(const std::string& windowsPath) {
    const win32::detail::HostPath where =
        win32::detail::ResolvePath(win32::detail::AnsiToWide(windowsPath.c_str()));
    if (where.error != 0 || where.IsDirectory()) return {};
    return where.path;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct EncodedPacket {
    std::vector<uint8_t> data;
    int64_t pts = 0; // in samples
    int64_t duration = 0;
};

} // namespace

// One audio codec: samples in, packets out to its own file and kept for the writer.
class AudioCodecStream {
public:
    ~AudioCodecStream() {
        avcodec_free_context(&context_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        if (file_ != nullptr) std::fclose(file_);
    }

    // Opens the codec for the input properties; the codec's file at hostPath.
    std::string Open(const std::string& code, int32_t bitRate, const CInputProps& props,
                     const std::string& hostPath) {
        const AVCodecID id = code == kAudioCodecMpeg ? AV_CODEC_ID_MP2 : AV_CODEC_ID_PCM_S16LE;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (codec == nullptr) return "no encoder for " + code;
        if (props.ChannelCount() < 1 || props.ChannelCount() > 2 || props.AudioFrequency() == 0)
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
            return "the audio encoder refused the settings: " + AvError(result);
        frameSamples_ = context_->frame_size > 0 ? context_->frame_size : 1152;
        channels_ = int(props.ChannelCount());
        file_ = std::fopen(hostPath.c_str(), "wb");
        if (file_ == nullptr) return "the codec's file cannot be made";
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
        const std::string error = Drain();
        if (file_ != nullptr && std::fclose(file_) != 0 && error.empty())
            return "the codec's file cannot be written";
        file_ = nullptr;
        return error;
    }

    const AVCodecContext* Context() const { return context_; }
    const std::vector<EncodedPacket>& Packets() const { return packets_; }

private:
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
        if (result < 0) return "the audio encoder failed: " + AvError(result);
        return Drain();
    }

    std::string Drain() {
        for (;;) {
            const int result = avcodec_receive_packet(context_, packet_);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
            if (result < 0) return "the audio encoder failed: " + AvError(result);
            if (std::fwrite(packet_->data, 1, size_t(packet_->size), file_) != size_t(packet_->size))
                return "the codec's file cannot be written";
            packets_.push_back({std::vector<uint8_t>(packet_->data, packet_->data + packet_->size),
                                packet_->pts, packet_->duration});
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
    std::vector<EncodedPacket> packets_;
};

CPushEncoder::CPushEncoder() = default;

CPushEncoder::~CPushEncoder() {
    if (services_ != nullptr) services_->Release();
}

VResult CPushEncoder::Fail(VResult code, std::string message) {
    error_ = std::move(message);
    return code;
}

VResult CPushEncoder::Init(ServiceProvider provider) {
    if (services_ != nullptr) services_->Release();
    services_ = CreateServicesManager(provider);
    return services_ != nullptr ? kVOk : Fail(kVErrNoMemory, "out of memory");
}

VResult CPushEncoder::LoadPreset(const char* windowsPath) {
    CFilePort port;
    if (const VResult result = port.Open(windowsPath, false); result != kVOk)
        return Fail(result, "the preset file cannot be opened");
    return LoadPreset(port);
}

VResult CPushEncoder::LoadPreset(CPort& port) {
    Preset read;
    if (const VResult result = ReadPreset(port, &read); result != kVOk)
        return Fail(result, "the preset file is damaged");
    preset_ = std::move(read);
    presetLoaded_ = true;
    error_.clear();
    return kVOk;
}

VResult CPushEncoder::SetOutputDestination(const char16_t* windowsPath) {
    if (windowsPath == nullptr) return kVErrNullPointer;
    output_ = win32::detail::WideToAnsi(windowsPath);
    return kVOk;
}

VResult CPushEncoder::IsMediaPresent(uint32_t mediaType, bool* present) const {
    if (present == nullptr) return kVErrNullPointer;
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    *present = false;
    const char* name = mediaType == kMediaVideo ? "Video" : "Audio";
    for (const PresetComponent& component : preset_.components) {
        if (component.name == name) *present = true;
    }
    return kVOk;
}

uint32_t CPushEncoder::GetNumPassesVideo() const {
    bool present = false;
    return IsMediaPresent(kMediaVideo, &present) == kVOk && present ? 1 : 0;
}

uint32_t CPushEncoder::GetNumPassesAudio() const {
    bool present = false;
    return IsMediaPresent(kMediaAudio, &present) == kVOk && present ? 1 : 0;
}

CInputProps* CPushEncoder::GetInputProps(uint32_t mediaType) {
    if (mediaType == kMediaAudio) return &audioProps_;
    if (mediaType == kMediaVideo) return &videoProps_;
    return nullptr;
}

namespace {

const PresetValue* Find(const Preset& preset, const char* component, const char* key) {
    for (const PresetComponent& one : preset.components) {
        if (one.name != component) continue;
        for (const PresetProperty& property : one.properties) {
            if (property.key == key) return &property.value;
        }
    }
    return nullptr;
}

} // namespace

VResult CPushEncoder::BeginWriting(uint32_t pass) {
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    if (output_.empty()) return Fail(kVErrNotFound, "no output destination");
    if (GetNumPassesVideo() != 0) return Fail(kVNotSupported, "no video codec to encode with");
    const uint32_t passes = GetNumPassesAudio();
    if (pass < 1 || pass > passes) return Fail(kVErrOutOfRange, "no such pass");
    const PresetValue* code = Find(preset_, "Audio", "codec");
    if (code == nullptr || code->type != PresetType::kText ||
        (code->text != kAudioCodecMpeg && code->text != kAudioCodecPcm))
        return Fail(kVErrNotFound, "unknown audio codec");
    const PresetValue* bitRate = Find(preset_, "Audio", "bitrate");
    const std::string host = HostFileOf(output_);
    if (host.empty()) return Fail(kVErrNotFound, "the output folder does not exist");
    const std::string own =
        std::filesystem::path(host).replace_extension(code->text == kAudioCodecMpeg ? ".mp2" : ".pcm");
    audio_ = std::make_unique<AudioCodecStream>();
    const std::string error = audio_->Open(
        code->text, bitRate != nullptr && bitRate->type == PresetType::kInt32 ? bitRate->integer : 0,
        audioProps_, own);
    if (!error.empty()) {
        audio_.reset();
        return Fail(kVErrEncoderLibrary, error);
    }
    pass_ = pass;
    error_.clear();
    return kVOk;
}

VResult CPushEncoder::WriteSample(uint32_t mediaType, uint32_t stream, const void* const* buffers,
                                  const uint32_t* sizes, const uint32_t* /*strides*/,
                                  const TonvelTimeCode* /*time*/, uint32_t /*flags*/) {
    if (buffers == nullptr || sizes == nullptr || buffers[0] == nullptr) return kVErrNullPointer;
    if (mediaType != kMediaAudio || stream != 0) return kVErrOutOfRange;
    if (audio_ == nullptr) return Fail(kVErrNotFound, "no pass begun");
    const size_t frameBytes = 2 * size_t(audioProps_.ChannelCount());
    if (sizes[0] % frameBytes != 0) return Fail(kVErrOutOfRange, "a sample buffer ends inside a sample");
    const std::string error = audio_->Push(static_cast<const int16_t*>(buffers[0]), sizes[0] / frameBytes);
    return error.empty() ? kVOk : Fail(kVErrEncoderLibrary, error);
}

VResult CPushEncoder::EndWriting(uint32_t pass) {
    if (audio_ == nullptr || pass != pass_) return Fail(kVErrOutOfRange, "no such pass begun");
    if (std::string error = audio_->Finish(); !error.empty()) {
        audio_.reset();
        return Fail(kVErrEncoderLibrary, error);
    }
    const PresetValue* code = Find(preset_, "Audio", "codec");
    const std::string own = std::filesystem::path(output_)
                                .replace_extension(code->text == kAudioCodecMpeg ? ".mp2" : ".pcm")
                                .string();
    outputs_.clear();
    VResult result = kVOk;
    if (pass == GetNumPassesAudio()) {
        const PresetValue* mode = Find(preset_, "Writer", "250");
        if (mode != nullptr && mode->type == PresetType::kInt32 && mode->integer == kWriterModeCodecFiles) {
            outputs_.push_back(own);
        } else {
            result = Mux(HostFileOf(output_));
            std::filesystem::remove(HostFileOf(own));
            if (result == kVOk) outputs_.push_back(output_);
        }
    }
    audio_.reset();
    pass_ = 0;
    return result;
}

VResult CPushEncoder::Mux(const std::string& hostOutput) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, nullptr, hostOutput.c_str()) < 0 ||
        format == nullptr)
        return Fail(kVErrEncoderLibrary, "no writer for the output file's type");
    std::string error;
    AVStream* out = avformat_new_stream(format, nullptr);
    if (out == nullptr || avcodec_parameters_from_context(out->codecpar, audio_->Context()) < 0)
        error = "out of memory";
    if (error.empty()) {
        out->time_base = audio_->Context()->time_base;
        if (avio_open(&format->pb, hostOutput.c_str(), AVIO_FLAG_WRITE) < 0)
            error = "the output file cannot be made";
    }
    if (error.empty()) {
        if (const int result = avformat_write_header(format, nullptr); result < 0)
            error = "the writer refused the stream: " + AvError(result);
    }
    AVPacket* packet = error.empty() ? av_packet_alloc() : nullptr;
    for (size_t i = 0; error.empty() && i < audio_->Packets().size(); ++i) {
        const EncodedPacket& encoded = audio_->Packets()[i];
        if (packet == nullptr || av_new_packet(packet, int(encoded.data.size())) < 0) {
            error = "out of memory";
            break;
        }
        std::memcpy(packet->data, encoded.data.data(), encoded.data.size());
        packet->pts = packet->dts = av_rescale_q(encoded.pts, audio_->Context()->time_base, out->time_base);
        packet->duration = av_rescale_q(encoded.duration, audio_->Context()->time_base, out->time_base);
        packet->stream_index = out->index;
        if (const int result = av_interleaved_write_frame(format, packet); result < 0)
            error = "the writer failed: " + AvError(result);
    }
    av_packet_free(&packet);
    if (error.empty() && av_write_trailer(format) < 0) error = "the writer failed at the end";
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    return error.empty() ? kVOk : Fail(kVErrEncoderLibrary, error);
}

} // namespace Tondrel
