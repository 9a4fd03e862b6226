// Compressed audio decoded by libavcodec and converted by libswresample.
#include "outside/vfw/AudioDecoder.h"

#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace vfw {

// Turns compressed packets or raw bytes into interleaved PCM appended to the caller's vector.
// Bytes are first cut into packets by the codec's parser, or by block size when there is none.
// Each packet goes to libavcodec, Receive collects the frames it yields, and Convert passes them
// through libswresample. A State exists only while the decoder is open; without one the decoding
// calls do nothing. Input must end with Drain, or the last samples may stay inside these stages.
struct AudioDecoder::State {
    AVCodecContext* codec = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwrContext* resampler = nullptr;
    int channels = 0;
    int rate = 0;
    int bits = 16;
    int blockAlign = 0; // input split into blocks of this size when there is no parser
    int64_t firstTime = INT64_MIN;

    // Also runs on a State that Open gave up halfway, which is why the pointers start null: the
    // freeing calls accept null objects.
    ~State() {
        if (parser != nullptr) av_parser_close(parser);
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
    }
};

AudioDecoder::AudioDecoder() = default;
AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::Open(const AVCodecParameters& parameters, int channels, int rate, int bits, bool parse) {
    // The old decoder goes first, so a failure below leaves the object closed; the new State is
    // installed only once every step has worked.
    state_.reset();
    if (channels < 1 || rate < 1 || (bits != 8 && bits != 16)) return false;
    const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
    if (decoder == nullptr) return false;
    auto state = std::make_unique<State>();
    state->codec = avcodec_alloc_context3(decoder);
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (state->codec == nullptr || state->frame == nullptr || state->packet == nullptr ||
        avcodec_parameters_to_context(state->codec, &parameters) < 0)
        return false;
    state->codec->thread_count = 1;
    if (avcodec_open2(state->codec, decoder, nullptr) < 0) return false;
    // av_parser_init gives null for a codec without a parser, and the next line then falls back to
    // splitting by block size.
    if (parse) state->parser = av_parser_init(int(parameters.codec_id));
    state->blockAlign = state->parser == nullptr ? parameters.block_align : 0;
    // Zeroed first: av_channel_layout_copy releases what its target held, and a layout of stack garbage
    // would have it free a pointer nobody allocated.
    AVChannelLayout from{};
    if (state->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || state->codec->ch_layout.nb_channels == 0)
        av_channel_layout_default(&from, std::max(1, state->codec->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&from, &state->codec->ch_layout) < 0)
        return false;
    AVChannelLayout to{};
    av_channel_layout_default(&to, channels);
    // Must follow avcodec_open2, since the opened decoder settles the sample format. Both output
    // formats are packed, so Convert needs a single output plane.
    const int made =
        swr_alloc_set_opts2(&state->resampler, &to, bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, rate,
                            &from, state->codec->sample_fmt, state->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&from);
    av_channel_layout_uninit(&to);
    if (made < 0 || swr_init(state->resampler) < 0) return false;
    state->channels = channels;
    state->rate = rate;
    state->bits = bits;
    state_ = std::move(state);
    return true;
}

bool AudioDecoder::Open(const WaveFormat& format, int channels, int rate, int bits, bool parse) {
    const int codec = CodecOfWaveFormat(format.formatTag);
    if (codec == 0 || format.channels == 0 || format.samplesPerSecond == 0) {
        state_.reset();
        return false;
    }
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    if (parameters == nullptr) return false;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AVCodecID(codec);
    parameters->codec_tag = format.formatTag;
    av_channel_layout_default(&parameters->ch_layout, format.channels);
    parameters->sample_rate = int(format.samplesPerSecond);
    parameters->block_align = format.blockAlign;
    parameters->bits_per_coded_sample = format.bitsPerSample;
    parameters->bit_rate = int64_t(format.averageBytesPerSecond) * 8;
    if (!format.extra.empty()) {
        // libavcodec may read past the end of the extra data, so it needs zeroed padding, and the
        // memory must come from the av_malloc family because avcodec_parameters_free releases it.
        parameters->extradata =
            static_cast<uint8_t*>(av_mallocz(format.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (parameters->extradata != nullptr) {
            std::copy(format.extra.begin(), format.extra.end(), parameters->extradata);
            parameters->extradata_size = int(format.extra.size());
        }
    }
    // The codec context takes its own copy of the parameters, so they can be freed whether or not
    // opening worked.
    const bool opened = Open(*parameters, channels, rate, bits, parse);
    avcodec_parameters_free(&parameters);
    return opened;
}

bool AudioDecoder::IsOpen() const {
    return state_ != nullptr;
}

void AudioDecoder::Close() {
    state_.reset();
}

int64_t AudioDecoder::FirstTime() const {
    return state_ != nullptr ? state_->firstTime : INT64_MIN;
}

int AudioDecoder::FrameBytes() const {
    return state_ != nullptr ? state_->channels * state_->bits / 8 : 0;
}

// Receive empties the decoder after each packet, which leaves it ready to accept the next one.
void AudioDecoder::Decode(const AVPacket& packet, std::vector<uint8_t>& out) {
    if (state_ == nullptr) return;
    if (avcodec_send_packet(state_->codec, &packet) < 0) return;
    Receive(out);
}

void AudioDecoder::Decode(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    if (state_ == nullptr || data == nullptr) return;
    State& state = *state_;
    while (size > 0) {
        const int piece = int(std::min<size_t>(size, INT_MAX / 2));
        if (state.parser != nullptr) {
            uint8_t* parsed = nullptr;
            int parsedSize = 0;
            const int used = av_parser_parse2(state.parser, state.codec, &parsed, &parsedSize, data, piece,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) return;
            data += used;
            size -= size_t(used);
            // The packet only borrows the parser's bytes, which the next parse call may overwrite,
            // so it is decoded at once.
            if (parsedSize > 0) {
                state.packet->data = parsed;
                state.packet->size = parsedSize;
                Decode(*state.packet, out);
            }
            // A parse call may consume nothing and still yield a packet, so both are tested; with
            // neither, the loop would never end.
            if (used == 0 && parsedSize == 0) return;
            continue;
        }
        // Without a parser a packet is one block (or everything for a stream without blocks).
        const int block = state.blockAlign > 0 ? std::min(piece, state.blockAlign) : piece;
        // Blocks of 256 split 600 bytes into packets of 256, 256 and 88.
        state.packet->data = const_cast<uint8_t*>(data);
        state.packet->size = block;
        Decode(*state.packet, out);
        data += block;
        size -= size_t(block);
    }
}

// Empties the stages in the order the data flows, since what one still holds has to pass through
// the next.
void AudioDecoder::Drain(std::vector<uint8_t>& out) {
    if (state_ == nullptr) return;
    State& state = *state_;
    if (state.parser != nullptr) {
        uint8_t* parsed = nullptr;
        int parsedSize = 0;
        av_parser_parse2(state.parser, state.codec, &parsed, &parsedSize, nullptr, 0, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        if (parsedSize > 0) {
            state.packet->data = parsed;
            state.packet->size = parsedSize;
            Decode(*state.packet, out);
        }
    }
    // A null packet tells the codec that the input has ended, after which it refuses packets until
    // it is flushed; Restart below does that.
    if (avcodec_send_packet(state.codec, nullptr) >= 0) Receive(out);
    Convert(nullptr, 0, out);
    Restart();
}

// The parser is replaced because the old one may hold part of a frame. FirstTime has no value
// again until the next decoded frame, which also applies after Drain.
void AudioDecoder::Restart() {
    if (state_ == nullptr) return;
    State& state = *state_;
    avcodec_flush_buffers(state.codec);
    if (state.parser != nullptr) {
        av_parser_close(state.parser);
        state.parser = av_parser_init(int(state.codec->codec_id));
    }
    // Samples held back for the rate conversion are dropped with the stream they came from.
    swr_close(state.resampler);
    swr_init(state.resampler);
    state.firstTime = INT64_MIN;
}

void AudioDecoder::Receive(std::vector<uint8_t>& out) {
    State& state = *state_;
    while (avcodec_receive_frame(state.codec, state.frame) == 0) {
        // Only the first frame since opening or restarting counts; without a time stamp it is
        // taken to start at 0.
        if (state.firstTime == INT64_MIN)
            state.firstTime =
                state.frame->best_effort_timestamp != AV_NOPTS_VALUE ? state.frame->best_effort_timestamp : 0;
        Convert(const_cast<const uint8_t**>(state.frame->extended_data), state.frame->nb_samples, out);
        av_frame_unref(state.frame);
    }
}

// Grows out to the most the resampler may give, then trims it: room for 1200 frames of 4 bytes
// adds 4800 bytes, and 1152 frames made keep 4608. An error trims back to the old size. Null data,
// as Drain passes, fetches samples the resampler still holds.
void AudioDecoder::Convert(const uint8_t** data, int samples, std::vector<uint8_t>& out) {
    State& state = *state_;
    const int room = swr_get_out_samples(state.resampler, samples);
    if (room <= 0) return;
    const size_t frameBytes = size_t(FrameBytes());
    const size_t at = out.size();
    out.resize(at + size_t(room) * frameBytes);
    // Taken after the resize, which may have moved the storage.
    uint8_t* target[1] = {out.data() + at};
    const int made = swr_convert(state.resampler, target, room, data, samples);
    out.resize(at + size_t(std::max(made, 0)) * frameBytes);
}

// A tag added here also needs a case in SamplesPerBlock, or the manager's streams refuse it as a
// source.
int CodecOfWaveFormat(uint16_t formatTag) {
    switch (formatTag) {
    case kWaveFormatMpegLayer3:
        return AV_CODEC_ID_MP3;
    case kWaveFormatImaAdpcm:
        return AV_CODEC_ID_ADPCM_IMA_WAV;
    case kWaveFormatMsAdpcm:
        return AV_CODEC_ID_ADPCM_MS;
    default:
        return 0;
    }
}

std::string DecoderName(uint16_t formatTag) {
    const int codec = CodecOfWaveFormat(formatTag);
    const AVCodec* decoder = codec != 0 ? avcodec_find_decoder(AVCodecID(codec)) : nullptr;
    if (decoder == nullptr) return "";
    return decoder->long_name != nullptr ? decoder->long_name : decoder->name;
}

uint32_t SamplesPerBlock(const WaveFormat& format) {
    const uint32_t channels = format.channels;
    const uint32_t block = format.blockAlign;
    if (channels == 0 || block == 0) return 0;
    // The ADPCM formats name their samples per block in the first extra word.
    const uint32_t named = format.extra.size() >= 2 ? Le16(format.extra.data()) : 0;
    switch (format.formatTag) {
    case kWaveFormatImaAdpcm: {
        // A named count the block cannot hold is not believed.
        if (block <= 4 * channels) return 0;
        // Each channel's 4-byte header holds one sample and the others take 4 bits each: 256 bytes
        // of mono give 252 * 8 / 4 + 1 = 505. A named count of 2000 is cut to that.
        const uint32_t most = (block - 4 * channels) * 8 / (4 * channels) + 1;
        return named != 0 ? std::min(named, most) : most;
    }
    case kWaveFormatMsAdpcm: {
        if (block <= 7 * channels) return 0;
        // Here the header takes 7 bytes a channel and holds two samples: 256 bytes of mono give
        // 249 * 2 + 2 = 500.
        const uint32_t most = (block - 7 * channels) * 2 / channels + 2;
        return named != 0 ? std::min(named, most) : most;
    }
    // 32000 is the lowest MPEG-1 rate, so 44100 gives 1152 and 22050 gives 576.
    case kWaveFormatMpegLayer3:
        // MPEG-1 frames hold 1,152 samples, the lower rates of MPEG-2 and 2.5 half as many.
        return format.samplesPerSecond >= 32000 ? 1152 : 576;
    default:
        return 0;
    }
}

} // namespace vfw
