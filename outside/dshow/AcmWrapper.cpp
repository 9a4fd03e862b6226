// The audio conversion filter of the stand-in: "Input" takes audio packets, "Output" proposes PCM types
// (16 bits before 8, two channels before one, common rates) and delivers what it converts to the one
// connected.
#include "outside/dshow/AcmWrapper.h"

#include "outside/dshow/FilterBase.h"

#include "outside/vfw/AudioDecoder.h"
#include "outside/vfw/WaveFormat.h"

#include <climits>
#include <cstring>
#include <vector>

struct AVCodecParameters;
struct AVPacket;

namespace dshow {

namespace {

// The order matters: ProposedTypes offers the rates as listed, so within each bit depth and
// channel count 44100 comes first.
constexpr uint32_t kRates[] = {44100, 48000, 32000, 22050, 16000, 11025, 8000};

// A wave format block for PCM.
std::vector<uint8_t> PcmBlock(uint16_t channels, uint32_t rate, uint16_t bits) {
    vfw::WaveFormat format;
    format.formatTag = vfw::kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSecond = rate;
    // Bytes of one frame over all channels: 2 channels of 16 bits give 2 * 16 / 8 = 4, and at
    // 44100 frames a second the next line gets 176400 bytes.
    format.blockAlign = uint16_t(uint32_t(channels) * bits / 8);
    format.averageBytesPerSecond = rate * format.blockAlign;
    format.bitsPerSample = bits;
    return vfw::PackWaveFormat(format);
}

// Starts at the highest byte and shifts down to the first, so the bytes 44 AC (hex) give 0xAC44 =
// 44100. The result holds 32 bits, so count may be at most 4.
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
        // Any audio is taken here whatever its coding; whether it can be decoded shows only when
        // the first packet opens the decoder.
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
                    // This only points into block, which ends with this pass of the loop, so the
                    // list gets the copy made below and not type itself.
                    type.format = block.data();
                    type.formatSize = uint32_t(block.size());
                    MediaType copy;
                    CopyMediaType(copy, type);
                    types.push_back(copy);
                }
        return types;
    }

    // Closing here makes the next packet open the decoder anew with the output type then in force,
    // and starts the frame count at 0 again.
    void StartStreaming(StreamContext&) override { Close(); }
    void StopStreaming() override {}

    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        if (sample.packet == nullptr || sample.parameters == nullptr) return com::kEInvalidArg;
        // The decoder is opened this late because the codec parameters arrive with the packets.
        if (!decoder_.IsOpen() && !Open(*static_cast<const AVCodecParameters*>(sample.parameters)))
            return com::kEFail;
        buffer_.clear();
        decoder_.Decode(*static_cast<const AVPacket*>(sample.packet), buffer_);
        return Deliver();
    }
    void EndOfStream(BasePin&) override {
        if (decoder_.IsOpen()) {
            buffer_.clear();
            // Frames the decoder still holds have to go out before the end of stream is passed on,
            // which happens even if no decoder was opened.
            decoder_.Drain(buffer_);
            Deliver();
        }
        output_->DeliverEndOfStream();
    }

private:
    bool Open(const AVCodecParameters& parameters) {
        const MediaType& type = output_->Type();
        // The last field read below, the bit depth, ends at byte 16, so a shorter block is
        // refused.
        if (type.format == nullptr || type.formatSize < 16) return false;
        channels_ = int(ReadLE(type.format + 2, 2));
        rate_ = int(ReadLE(type.format + 4, 4));
        bits_ = int(ReadLE(type.format + 14, 2));
        return decoder_.Open(parameters, channels_, rate_, bits_, false);
    }
    void Close() {
        decoder_.Close();
        produced_ = 0;
    }

    // Delivers what the last packet decoded to; times run on from the first decoded frame's.
    HRESULT Deliver() {
        const int frameBytes = decoder_.FrameBytes();
        // A packet may yield no sound yet, which is no error; the second test also keeps the
        // division below from dividing by zero.
        if (buffer_.empty() || frameBytes <= 0) return com::kSOk;
        const int64_t first = decoder_.FirstTime() == INT64_MIN ? 0 : decoder_.FirstTime();
        StreamSample out;
        out.data = buffer_.data();
        out.size = int32_t(buffer_.size());
        // In 100 ns units, worked out from the total so that rounding does not add up: at 44100,
        // three packets of 1152 frames end at 783673, where adding 261224 three times gives
        // 783672.
        out.time = first + produced_ * 10000000 / rate_;
        produced_ += int64_t(buffer_.size()) / frameBytes;
        const HRESULT result = output_->Deliver(out);
        // Only the wrong-state answer reaches the caller; other failures downstream are reported
        // as success.
        return result == kVfwEWrongState ? result : com::kSOk;
    }

    BasePin* input_ = nullptr;
    BasePin* output_ = nullptr;
    vfw::AudioDecoder decoder_;
    std::vector<uint8_t> buffer_;
    int channels_ = 0;
    int rate_ = 0;
    int bits_ = 16;
    // Frames, not bytes, delivered since the last Close.
    int64_t produced_ = 0;
};

} // namespace

HRESULT CreateAcmWrapper(const GUID& iid, void** object) {
    return CreateObject<AcmWrapperFilter>(iid, object);
}

void RegisterAcmWrapper() {
    com::RegisterInprocClass(kClsidACMWrapper, CreateAcmWrapper);
}

} // namespace dshow
