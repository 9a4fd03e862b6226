// The audio encoder chains of a re-encode and the WAV header of a PCM result.
#include "dvd/session/TranscodeUtilities.h"

#include <array>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/streams/rt_stream.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/SampleConverters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"

namespace TranscodeUtilities {

namespace {

constexpr uint32_t kAudioFormatPCM = 0;
constexpr uint32_t kAudioFormatMPEG = 2;
constexpr uint32_t kPCMFormatWAV = 1;
constexpr std::size_t kWavHeaderBytes = 44;

// The output file with its extension (if any) replaced.
FileSpec WithExtension(const FileSpec& file, const std::string& extension) {
    // Only the last dot counts and the folder stays the same: "a.b.mpg" with ".wav" becomes
    // "a.b.wav", and a name without a dot just gains the extension.
    std::string name = file.GetName();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return file.GetParent().GetChild(name + extension);
}

void PutLE16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Low half first, so 176400 (0x0002B110) is stored as 10 B1 02 00 whatever the byte order of the
// machine.
void PutLE32(uint8_t* at, uint32_t value) {
    PutLE16(at, value & 0xFFFFu);
    PutLE16(at + 2, value >> 16);
}

} // namespace

std::pair<TesmarPipes::IDataPin*, TesmarPipes::ODataPin*>
BuildAudioEncodeChain(TesmarPipes::FilterNet& net, FileSpec& output, uint32_t& importClass,
                      Stream::AudioEncParamsEditor& target) {
    const auto format = static_cast<uint32_t>(target.GetAudioFormat());
    if (format == kAudioFormatMPEG) {
        auto* encoder = new TesmarPipes::StereoPCMMPAEncoder();
        // The net takes ownership before Configure runs, so an encoder whose configuration throws
        // is still released by the net. `output` and `importClass` change only after that and keep
        // their old values on such an error.
        net.AddFilter(encoder, true);
        encoder->Configure(static_cast<int32_t>(target.GetAudioBitRate()),
                           static_cast<int32_t>(target.GetAudioSamplingRate()));
        output = WithExtension(output, ".mpeg");
        importClass = kMPEGAudioClass;
        // The pins are members of the filter, so they are valid only as long as the net keeps it.
        return {&encoder->GetInputPin(), &encoder->GetOutputPin()};
    }
    // Tested before "PCMFormat" is read, which has a say only for PCM. A caller must check the
    // pins for null before connecting them.
    if (format != kAudioFormatPCM) return {nullptr, nullptr};
    if (static_cast<uint32_t>(target.GetPCMFormat()) == kPCMFormatWAV) {
        auto* passthrough = new TesmarPipes::PassthroughFilter();
        net.AddFilter(passthrough, true);
        output = WithExtension(output, ".wav");
        importClass = kWAVClass;
        return {&passthrough->input, &passthrough->output};
    }
    // The parameters go to the constructor here, so a refusal comes before the net or `output` has
    // changed.
    auto* swapper = new TesmarPipes::PCMSampleSwapper(static_cast<int32_t>(target.GetAudioBitsPerChannel()),
                                                      static_cast<int32_t>(target.GetAudioSamplingRate()),
                                                      static_cast<int32_t>(target.GetAudioChannels()), false);
    net.AddFilter(swapper, true);
    output = WithExtension(output, ".bin");
    importClass = kRawPCMClass;
    return {&swapper->input, &swapper->output};
}

int32_t WriteWavHeader(rt_stream& stream, uint32_t channels, uint32_t sampleRate, uint32_t bits,
                       uint64_t frames) {
    // Bytes of one sample frame over all channels: 2 channels of 16 bits give 4.
    const uint32_t blockAlign = channels * bits / 8;
    // The product is formed in 64 bits and cut to 32 only at the end. One minute of 16-bit stereo
    // at 48000 Hz is 2 x 2 x 2,880,000 = 11,520,000 bytes.
    const auto dataSize = static_cast<uint32_t>(static_cast<uint64_t>(channels) * (bits / 8) * frames);
    std::array<uint8_t, kWavHeaderBytes> header{};
    const auto text = [&](std::size_t at, const char* four) {
        for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(four[i]);
    };
    text(0, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes, so the other 36 header bytes
    // are added to the data.
    PutLE32(&header[4], dataSize + 36);
    text(8, "WAVE");
    text(12, "fmt ");
    // The length of the "fmt " fields that follow, at offsets 20 to 35.
    PutLE32(&header[16], 16);
    PutLE16(&header[20], 1);
    PutLE16(&header[22], channels);
    PutLE32(&header[24], sampleRate);
    // Bytes per second: 48000 Hz with 4-byte frames gives 192000.
    PutLE32(&header[28], sampleRate * blockAlign);
    PutLE16(&header[32], blockAlign);
    PutLE16(&header[34], bits);
    text(36, "data");
    PutLE32(&header[40], dataSize);
    uint32_t written = 0;
    return stream.Write(header.data(), static_cast<uint32_t>(header.size()), &written);
}

} // namespace TranscodeUtilities
