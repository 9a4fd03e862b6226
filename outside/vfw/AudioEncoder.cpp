// ADPCM encoded by libavcodec, one block a frame.
#include "outside/vfw/AudioEncoder.h"

#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace vfw {

// Turns interleaved 16-bit PCM into ADPCM blocks through one libavcodec context, reusing a single
// frame and packet for every block. Open builds a State on the side and installs it only when each
// step has succeeded, so the other methods read a null state_ as not open. Callers open first,
// size their input by SamplesPerBlock, then encode a block per call.
struct AudioEncoder::State {
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    WaveFormat format;
    int channels = 0;
    bool planar = false;

    // The libav free calls accept null pointers, so a State abandoned halfway through Open
    // releases just what it had allocated.
    ~State() {
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

AudioEncoder::AudioEncoder() = default;
// Defined here because unique_ptr needs the complete State to delete it.
AudioEncoder::~AudioEncoder() = default;

int AdpcmBlockAlign(int channels, uint32_t rate) {
    int perChannel = 256;
    // A rate just past a step already doubles: 11,026 and 22,050 both give 512 bytes a channel,
    // 44,100 gives 1,024. The cap allows two doublings at most, so above cannot overflow.
    for (uint32_t above = 11025; rate > above && perChannel < 1024; above *= 2) perChannel *= 2;
    return perChannel * channels;
}

bool AudioEncoder::Open(uint16_t formatTag, int channels, int rate, int blockAlign) {
    // A failed Open therefore leaves the encoder closed, not on its earlier format.
    state_.reset();
    if (channels < 1 || channels > 2 || rate < 1 || blockAlign < 32 || blockAlign > 8192) return false;
    const AVCodecID id = formatTag == kWaveFormatImaAdpcm  ? AV_CODEC_ID_ADPCM_IMA_WAV
                         : formatTag == kWaveFormatMsAdpcm ? AV_CODEC_ID_ADPCM_MS
                                                           : AV_CODEC_ID_NONE;
    const AVCodec* encoder = id != AV_CODEC_ID_NONE ? avcodec_find_encoder(id) : nullptr;
    if (encoder == nullptr) return false;
    auto state = std::make_unique<State>();
    state->codec = avcodec_alloc_context3(encoder);
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (state->codec == nullptr || state->frame == nullptr || state->packet == nullptr) return false;
    AVCodecContext& codec = *state->codec;
    codec.sample_rate = rate;
    av_channel_layout_default(&codec.ch_layout, channels);
    // The encoder takes planar or interleaved 16-bit samples, whichever it names first.
    codec.sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (codec.sample_fmt != AV_SAMPLE_FMT_S16 && codec.sample_fmt != AV_SAMPLE_FMT_S16P) return false;
    state->planar = codec.sample_fmt == AV_SAMPLE_FMT_S16P;
    codec.thread_count = 1;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "block_size", blockAlign, 0);
    const int opened = avcodec_open2(&codec, encoder, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (opened < 0 || codec.frame_size <= 0 || codec.block_align != blockAlign) return false;
    WaveFormat& format = state->format;
    format.formatTag = formatTag;
    format.channels = uint16_t(channels);
    format.samplesPerSecond = uint32_t(rate);
    format.blockAlign = uint16_t(blockAlign);
    format.bitsPerSample = 4;
    // The product needs 64 bits. With 505 samples in a 256-byte block at 11,025 a second this
    // gives 5,588, rounded down.
    format.averageBytesPerSecond =
        uint32_t(uint64_t(rate) * uint64_t(blockAlign) / uint64_t(codec.frame_size));
    format.extra.assign(codec.extradata, codec.extradata + codec.extradata_size);
    // IMA ADPCM's extra bytes are its samples per block, which libavcodec leaves to the container.
    if (formatTag == kWaveFormatImaAdpcm && format.extra.empty())
        format.extra = {uint8_t(codec.frame_size), uint8_t(codec.frame_size >> 8)};
    format.extraSize = uint16_t(format.extra.size());
    state->frame->nb_samples = codec.frame_size;
    state->frame->format = codec.sample_fmt;
    // The buffer is sized from the sample count, format and layout, so all three must be set
    // before it is allocated.
    if (av_channel_layout_copy(&state->frame->ch_layout, &codec.ch_layout) < 0 ||
        av_frame_get_buffer(state->frame, 0) < 0)
        return false;
    state->channels = channels;
    state_ = std::move(state);
    return true;
}

// The reference points into the current state and dangles after the next Open.
const WaveFormat& AudioEncoder::Format() const {
    static const WaveFormat none;
    return state_ != nullptr ? state_->format : none;
}

uint32_t AudioEncoder::SamplesPerBlock() const {
    return state_ != nullptr ? uint32_t(state_->codec->frame_size) : 0;
}

bool AudioEncoder::Encode(const int16_t* samples, std::vector<uint8_t>& out) {
    if (state_ == nullptr || samples == nullptr) return false;
    State& s = *state_;
    // The encoder may still hold the last block's buffer; this gives the frame its own before it
    // is overwritten.
    if (av_frame_make_writable(s.frame) < 0) return false;
    const int count = s.codec->frame_size;
    if (s.planar) {
        for (int c = 0; c < s.channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(s.frame->data[c]);
            // In stereo, sample 3 of channel 1 comes from samples[7].
            for (int n = 0; n < count; ++n) plane[n] = samples[n * s.channels + c];
        }
    } else {
        std::memcpy(s.frame->data[0], samples, size_t(count) * size_t(s.channels) * 2);
    }
    if (avcodec_send_frame(s.codec, s.frame) < 0) return false;
    bool made = false;
    // Draining until no packet is left lets the encoder accept the next frame.
    while (avcodec_receive_packet(s.codec, s.packet) == 0) {
        out.insert(out.end(), s.packet->data, s.packet->data + s.packet->size);
        av_packet_unref(s.packet);
        made = true;
    }
    return made;
}

} // namespace vfw
