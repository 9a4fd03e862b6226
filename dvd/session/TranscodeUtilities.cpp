// The audio encoder chains of a re-encode and the WAV header of a PCM result.
#include "dvd/session/TranscodeUtilities.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/operations/Tickler.h"
#include "dvd/platform/streams/FileStreams.h"
#include "dvd/platform/streams/rt_stream.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/SampleConverters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace TranscodeUtilities {

namespace {

constexpr uint32_t kAudioFormatPCM = 0;
constexpr uint32_t kAudioFormatMPEG = 2;
constexpr uint32_t kPCMFormatWAV = 1;
constexpr std::size_t kWavHeaderBytes = 44;
constexpr uint32_t kWavPadChunk = 1024;
constexpr uint32_t kGeneratedAudioFileType = 5;
constexpr int32_t kConverterRingBytes = 92160;
constexpr uint32_t kImportSessionMode = 2;
constexpr int32_t kUnknownTargetFormat = -26571;

// The output file with its extension (if any) replaced.
FileSpec WithExtension(const FileSpec& file, const std::string& extension) {
    std::string name = file.GetName();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return file.GetParent().GetChild(name + extension);
}

void PutLE16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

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
        net.AddFilter(encoder, true);
        encoder->Configure(static_cast<int32_t>(target.GetAudioBitRate()),
                           static_cast<int32_t>(target.GetAudioSamplingRate()));
        output = WithExtension(output, ".mpeg");
        importClass = kMPEGAudioClass;
        return {&encoder->GetInputPin(), &encoder->GetOutputPin()};
    }
    if (format != kAudioFormatPCM) return {nullptr, nullptr};
    if (static_cast<uint32_t>(target.GetPCMFormat()) == kPCMFormatWAV) {
        auto* passthrough = new TesmarPipes::PassthroughFilter();
        net.AddFilter(passthrough, true);
        output = WithExtension(output, ".wav");
        importClass = kWAVClass;
        return {&passthrough->input, &passthrough->output};
    }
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
    const uint32_t blockAlign = channels * bits / 8;
    const auto dataSize = static_cast<uint32_t>(static_cast<uint64_t>(channels) * (bits / 8) * frames);
    std::array<uint8_t, kWavHeaderBytes> header{};
    const auto text = [&](std::size_t at, const char* four) {
        for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(four[i]);
    };
    text(0, "RIFF");
    PutLE32(&header[4], dataSize + 36);
    text(8, "WAVE");
    text(12, "fmt ");
    PutLE32(&header[16], 16);
    PutLE16(&header[20], 1);
    PutLE16(&header[22], channels);
    PutLE32(&header[24], sampleRate);
    PutLE32(&header[28], sampleRate * blockAlign);
    PutLE16(&header[32], blockAlign);
    PutLE16(&header[34], bits);
    text(36, "data");
    PutLE32(&header[40], dataSize);
    uint32_t written = 0;
    return stream.Write(header.data(), static_cast<uint32_t>(header.size()), &written);
}

int32_t FinishWavData(rt_stream& stream, int64_t headerStart, uint32_t channels, uint32_t sampleRate,
                      uint32_t bits, uint64_t frames) {
    const uint64_t blockAlign = uint64_t(channels) * (bits / 8);
    const int64_t dataStart = headerStart + int64_t(kWavHeaderBytes);
    const int64_t expectedEnd = dataStart + int64_t(blockAlign * frames);
    const int64_t end = stream.GetWritePos();
    if (end < expectedEnd) {
        static const std::array<uint8_t, kWavPadChunk> zeros{};
        for (int64_t at = end; at < expectedEnd;) {
            const auto n = static_cast<uint32_t>(std::min<int64_t>(kWavPadChunk, expectedEnd - at));
            uint32_t written = 0;
            if (const int32_t result = stream.Write(zeros.data(), n, &written); result != 0) return result;
            at += n;
        }
        return 0;
    }
    if (end == expectedEnd || blockAlign == 0) return 0;
    if (const int32_t result = stream.SetWritePos(headerStart); result != 0) return result;
    const int32_t result =
        WriteWavHeader(stream, channels, sampleRate, bits, uint64_t(end - dataStart) / blockAlign);
    if (result != 0) return result;
    return stream.SetWritePos(end);
}

void TranscodeAudioStream(DVDStream& source, const DVDSession& session, const FileSpec& folder,
                          Stream::AudioEncParamsEditor& target, double in, double out,
                          const Tickler& tickler) {
    CErrorMessageFinder messages;
    tickler.SetStatusText(messages.GetMessage(EngineMessages::kTranscodingProgress[1]) + " " +
                          source.GetDataPath());
    tickler.Tickle(0.0);
    Stream::StreamInfoEditor info = source.GetStreamInfo();
    CWinDecoders decoders;
    decoders.OpenAudio(source.GetDataFileSpec(0));
    (void)decoders.SelectAudioStream(static_cast<int32_t>(info.GetUniqueID()),
                                     static_cast<int32_t>(info.GetDecoderIDOffset()), 1);

    // The file outlives the net, whose encoder writes into it.
    std::unique_ptr<universal_file_rt_stream> holder;
    TesmarPipes::FilterNetSync net;
    FileSpec output = folder.GetChild(folder.GetName());
    uint32_t importClass = 0;
    auto [encoderInput, encoderOutput] = BuildAudioEncodeChain(net, output, importClass, target);
    if (encoderInput == nullptr) throw KV_X(kDomainDVD, kUnknownTargetFormat, "");
    holder = std::make_unique<universal_file_rt_stream>(&output, kFileStreamWrite);
    universal_file_rt_stream& file = *holder;
    encoderOutput->stream = &file;

    const auto targetRate = static_cast<uint32_t>(target.GetAudioSamplingRate());
    const auto targetChannels = static_cast<uint32_t>(target.GetAudioChannels());
    const auto targetBits = static_cast<uint32_t>(target.GetAudioBitsPerChannel());
    uint32_t rate = targetRate;
    uint32_t channels = targetChannels;
    uint32_t bits = targetBits;
    TesmarPipes::IDataPin* feed = encoderInput;
    if (source.GetStreamFileType() != kGeneratedAudioFileType) {
        const uint32_t sourceRate = info.GetSampleRate();
        if (sourceRate != targetRate) {
            auto converter = std::make_unique<TesmarPipes::SRClinterp>();
            try {
                converter->SetRates(sourceRate, targetRate);
                converter->SetCount(targetChannels);
                net.Connect(converter->output, *encoderInput, kConverterRingBytes, false);
                feed = &converter->input;
                rate = sourceRate;
                net.AddFilter(converter.release(), true);
            } catch (const std::logic_error& refused) {
                std::printf("TranscodeUtilities::TranscodeAudioStream() - failed to setup SRC because %s\n",
                            refused.what());
            }
        }
        if (info.GetNumChannels() != 0) channels = info.GetNumChannels();
        if (info.GetSampleSize() != 0) bits = info.GetSampleSize();
    }

    const bool wav = importClass == kWAVClass;
    const auto frames = static_cast<uint64_t>(double(targetRate) * (out - in));
    const int64_t headerStart = file.GetWritePos();
    if (wav && WriteWavHeader(file, targetChannels, targetRate, targetBits, frames) != 0)
        throw KV_X(kDomainDVD, file.GetError(), "");
    Tickler* progress = const_cast<Tickler*>(&tickler);
    decoders.ExtractAudio(&net, feed, static_cast<uint8_t>(channels), static_cast<int32_t>(rate),
                          static_cast<uint8_t>(bits), in, out, progress);
    if (wav && FinishWavData(file, headerStart, targetChannels, targetRate, targetBits, frames) != 0)
        throw KV_X(kDomainDVD, file.GetError(), "");
    if (file.Flush() != 0) throw KV_X(kDomainDVD, file.GetError(), "");
    encoderOutput->stream = nullptr;

    std::vector<DVDStream> imported;
    session.ImportFile(output, kImportSessionMode, importClass, imported, tickler);
    if (importClass == kRawPCMClass && !imported.empty()) {
        Stream::StreamInfoEditor made = imported.front().GetStreamInfo();
        made.SetSampleRate(targetRate);
        made.SetSampleSize(targetBits);
        made.SetNumChannels(targetChannels);
    }
}

} // namespace TranscodeUtilities
