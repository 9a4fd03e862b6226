// The framework's push encoder: the caller loads a preset, names the output and pushes samples pass
// by pass; the audio codecs encode over libavcodec and, after the last pass, a writer muxes their
// streams into the output file with libavformat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/encoder-framework/Capabilities.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// The framework's 24-byte time code: form 3 holds a frame number in values[0], form 1 a 64-bit
// count of 100-nanosecond units in values[0] (low) and values[1] (high).
struct TonvelTimeCode {
    uint32_t form = 0;
    uint32_t spare = 0;
    uint32_t values[4] = {};
};
static_assert(sizeof(TonvelTimeCode) == 24);

inline constexpr uint32_t kMediaAudio = 0;
inline constexpr uint32_t kMediaVideo = 1;

// Audio codec codes of a preset's "Audio" component ("codec", text): MPEG-1 Layer II and 16-bit PCM.
inline constexpr char kAudioCodecMpeg[] = "MCAu";
inline constexpr char kAudioCodecPcm[] = "PCMA";
// The "Writer" component's key "250": mode 7 leaves the codecs' own files and muxes nothing.
inline constexpr int32_t kWriterModeCodecFiles = 7;

class AudioCodecStream;

class CPushEncoder {
public:
    CPushEncoder();
    ~CPushEncoder();
    CPushEncoder(const CPushEncoder&) = delete;
    CPushEncoder& operator=(const CPushEncoder&) = delete;

    // Makes the services manager with the caller's provider (may be null).
    VResult Init(ServiceProvider provider);
    IVServicesManager* Services() const { return services_; }

    // The preset names the audio codec ("Audio": "codec", "bitrate" in bits per second) and the
    // writer mode. A "Video" component is accepted but its pass fails: this encoder carries no
    // video codec of its own.
    VResult LoadPreset(const char* windowsPath);
    VResult LoadPreset(CPort& port);
    // The output file (a Windows path). The audio codec writes "<output without extension>.mp2"
    // or ".pcm" beside it.
    VResult SetOutputDestination(const char16_t* windowsPath);
    VResult IsMediaPresent(uint32_t mediaType, bool* present) const;
    uint32_t GetNumPassesVideo() const;
    uint32_t GetNumPassesAudio() const;
    // The input properties of a media type; null for another type.
    CInputProps* GetInputProps(uint32_t mediaType);

    // Pass numbers start at 1. Audio samples are interleaved signed 16-bit values of the input
    // properties' channel count (1 or 2) at their frequency: buffers[0] with sizes[0] bytes.
    VResult BeginWriting(uint32_t pass);
    VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* buffers,
                        const uint32_t* sizes, const uint32_t* strides, const TonvelTimeCode* time,
                        uint32_t flags);
    VResult EndWriting(uint32_t pass);

    // The text of the last failure, "" after success.
    const std::string& GetErrorMessage() const { return error_; }
    // The Windows paths of the files left after the last pass.
    const std::vector<std::string>& OutputFiles() const { return outputs_; }

private:
    VResult Fail(VResult code, std::string message);
    VResult Mux(const std::string& hostOutput);

    IVServicesManager* services_ = nullptr;
    bool presetLoaded_ = false;
    Preset preset_;
    std::string output_; // Windows path
    CInputProps audioProps_;
    CInputProps videoProps_;
    std::unique_ptr<AudioCodecStream> audio_;
    uint32_t pass_ = 0;
    std::string error_;
    std::vector<std::string> outputs_;
};

} // namespace Tondrel
