// The framework's own audio codecs as codec objects: MPEG-1 Layer II ('MCAu') and 16-bit PCM
// ('PCMA') over libavcodec, each writing its stream to its own file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "outside/encoder-framework/Capabilities.h"
#include "outside/encoder-framework/CodecInfoDefaults.h"

namespace Tondrel {

inline constexpr uint32_t kAudioTagMpeg = 0x4D434175; // 'MCAu'
inline constexpr uint32_t kAudioTagPcm = 0x50434D41;  // 'PCMA'

class AudioCodecStream;

// One pass (pass 1) per output. Samples are interleaved signed 16-bit values of the configured
// channel count (1 or 2) at the configured frequency, data[0] with sizes[0] bytes; a buffer that
// ends inside a sample frame is refused with kVErrOutOfRange. Not thread-safe: the push encoder
// calls it from one thread at a time.
class CAudioCodec final : public CCodecInfoDefaults {
public:
    // tag is kAudioTagMpeg or kAudioTagPcm; bitRate in bits per second (0: 224000) for MPEG audio.
    CAudioCodec(uint32_t tag, int32_t bitRate);

    // The input the next pass takes (the push encoder's audio input properties).
    void Configure(const CInputProps& props) { props_ = props; }
    const CInputProps& Input() const { return props_; }
    // The last failure's text, "" after success.
    const std::string& LastError() const { return error_; }

    VResult GetFormatCount(uint32_t* count) override;
    VResult GetName(char16_t* buffer, uint32_t* length) override;
    VResult GetFourCC(uint32_t* tag) override;
    VResult GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) override;
    VResult BeginPass(uint32_t pass) override;
    VResult EndPass(void* spare) override;
    VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data, const uint32_t* sizes,
                        const int32_t* pitch, uint32_t flags, TonvelTimeCode time) override;
    VResult SetOutputPath(const char16_t* path) override;
    VResult GetOutputPath(char16_t* buffer, uint32_t* length) override;
    // The framework's audio codes of Capabilities.h; a list's first value is its entry count.
    VResult GetInputCaps(uint32_t code, void* spare, void* buffer, uint32_t* size, void* preferred,
                         uint32_t* preferredSize) override;

private:
    ~CAudioCodec() override;
    VResult Fail(VResult code, std::string message);

    uint32_t tag_;
    int32_t bitRate_;
    CInputProps props_;
    std::u16string output_;
    std::unique_ptr<AudioCodecStream> stream_;
    std::string error_;
};

} // namespace Tondrel
