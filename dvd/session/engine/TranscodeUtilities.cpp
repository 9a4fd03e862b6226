// The video and audio re-encodes of a source's span, the audio encoder chains and the WAV header.
#include "dvd/session/engine/TranscodeUtilities.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGPluginEncoder.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"
#include "dvd/transcode/pipes/SampleConverters.h"
#include "dvd/transcode/pipes/StereoPCMMPAEncoder.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace TranscodeUtilities {

namespace {

constexpr uint32_t kAudioFormatPCM = 0;
constexpr uint32_t kAudioFormatMPEG = 2;
constexpr uint32_t kPCMFormatWAV = 1;
// The sum of what WriteWavHeader lays out: 12 bytes of RIFF and WAVE, 24 of the "fmt " chunk and 8
// of the "data" chunk's head. FinishWavData takes the samples to start this far behind the
// header's start.
constexpr std::size_t kWavHeaderBytes = 44;
constexpr uint32_t kWavPadChunk = 1024;
// For a source of this file type the audio re-encode ignores the stream's own rate, channels and
// sample size and works with the target's.
constexpr uint32_t kGeneratedAudioFileType = 5;
constexpr int32_t kConverterRingBytes = 92160;
constexpr uint32_t kImportSessionMode = 2;
constexpr int32_t kUnknownTargetFormat = -26571;
constexpr uint32_t kMPEGVideoClass = 0x10001;
constexpr uint32_t kVideoFormatPAL = 1;
constexpr uint32_t kAspectWide = 2;

// The status text of a re-encode step: the message's text (message files first), a blank and the
// source's data path.
void ShowStep(const Tickler& tickler, const TesmarMessage& message, const DVDStream& source) {
    // Each step starts its progress again at 0, so the bar runs once per step and not once over
    // the whole re-encode.
    CErrorMessageFinder messages;
    tickler.SetStatusText(messages.GetMessage(message) + " " + source.GetDataPath());
    tickler.Tickle(0.0);
}

// Progress of the encode and of the navigation build as done of total through the tickler; true
// (cancel) when the tickler is cancelled, never without one.
bool ReportTranscodeProgress(double done, double total, const Tickler* tickler) {
    if (tickler == nullptr) return false;
    // A total of 0 or less reports 0.0 instead of dividing by it; 30 done of 120 reports 0.25. The
    // tick comes before the cancel test, so the answer reflects a cancel that arrives during it.
    tickler->Tickle(total > 0.0 ? done / total : 0.0);
    return tickler->IsCancelled();
}

// Adapts the shared progress report to the encoder's callback: `userData` must be the Tickler
// given to Encode, or null, and 1 asks for the cancel.
int32_t EncodeProgress(int64_t done, int64_t total, void* userData) {
    return ReportTranscodeProgress(double(done), double(total), static_cast<const Tickler*>(userData)) ? 1
                                                                                                       : 0;
}

// The fraction is already done over total, so it goes through with a total of 1.0 unchanged.
bool NavigationProgress(double fraction, void* userValue) {
    return ReportTranscodeProgress(fraction, 1.0, static_cast<const Tickler*>(userValue));
}

void PutLE16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first: 192000 (0x0002EE00) becomes the bytes 00 EE 02 00, whatever the byte
// order of the machine.
void PutLE32(uint8_t* at, uint32_t value) {
    PutLE16(at, value & 0xFFFFu);
    PutLE16(at + 2, value >> 16);
}

} // namespace

// Chooses the last filter before the file by the target's format, and settles with it the
// extension of `output` and the class the file is imported as. The caller still has to put a
// stream on the returned output pin. For a format that is neither PCM nor MPEG both pins are null,
// and the net, `output` and `importClass` are left untouched.
std::pair<TesmarPipes::IDataPin*, TesmarPipes::ODataPin*>
BuildAudioEncodeChain(TesmarPipes::FilterNet& net, FileSpec& output, uint32_t& importClass,
                      Stream::AudioEncParamsEditor& target) {
    const auto format = static_cast<uint32_t>(target.GetAudioFormat());
    if (format == kAudioFormatMPEG) {
        auto* encoder = new TesmarPipes::StereoPCMMPAEncoder();
        // The net takes the filter over, here and in the two branches below, so the returned pins
        // are usable only as long as the net lives.
        net.AddFilter(encoder, true);
        encoder->Configure(static_cast<int32_t>(target.GetAudioBitRate()),
                           static_cast<int32_t>(target.GetAudioSamplingRate()));
        output = FileSpec(ReplaceExtension(output.GetPath(), ".mpeg", true));
        importClass = kMPEGAudioClass;
        return {&encoder->GetInputPin(), &encoder->GetOutputPin()};
    }
    if (format != kAudioFormatPCM) return {nullptr, nullptr};
    // The filter adds no WAV header; TranscodeAudioStream writes it around the samples when it
    // sees kWAVClass. A PCM format other than WAV falls through to the headerless file below.
    if (static_cast<uint32_t>(target.GetPCMFormat()) == kPCMFormatWAV) {
        auto* passthrough = new TesmarPipes::PassthroughFilter();
        net.AddFilter(passthrough, true);
        output = FileSpec(ReplaceExtension(output.GetPath(), ".wav", true));
        importClass = kWAVClass;
        return {&passthrough->input, &passthrough->output};
    }
    auto* swapper = new TesmarPipes::PCMSampleSwapper(static_cast<int32_t>(target.GetAudioBitsPerChannel()),
                                                      static_cast<int32_t>(target.GetAudioSamplingRate()),
                                                      static_cast<int32_t>(target.GetAudioChannels()), false);
    net.AddFilter(swapper, true);
    output = FileSpec(ReplaceExtension(output.GetPath(), ".bin", true));
    importClass = kRawPCMClass;
    return {&swapper->input, &swapper->output};
}

// Writes at the stream's current position and answers the result of that write, 0 for success. For
// 480,000 frames of 16-bit stereo at 48,000 Hz a frame is 4 bytes, the data 1,920,000 bytes and
// the byte rate 192,000.
int32_t WriteWavHeader(rt_stream& stream, uint32_t channels, uint32_t sampleRate, uint32_t bits,
                       uint64_t frames) {
    const uint32_t blockAlign = channels * bits / 8;
    const auto dataSize = static_cast<uint32_t>(static_cast<uint64_t>(channels) * (bits / 8) * frames);
    std::array<uint8_t, kWavHeaderBytes> header{};
    const auto text = [&](std::size_t at, const char* four) {
        for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(four[i]);
    };
    text(0, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes, so 36 of the 44 header bytes
    // count along with the data.
    PutLE32(&header[4], dataSize + 36);
    text(8, "WAVE");
    text(12, "fmt ");
    // 16 is the length of the plain PCM "fmt " body that follows, and the 1 after it the format
    // tag of uncompressed PCM.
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

// Makes the header, written before the decode from an estimated frame count, agree with what was
// really written. Too little data is filled up with zeros to the promised length; too much keeps
// its samples and gets a new header. `headerStart` must be where WriteWavHeader began, and the
// write position must be at the end of the data.
int32_t FinishWavData(rt_stream& stream, int64_t headerStart, uint32_t channels, uint32_t sampleRate,
                      uint32_t bits, uint64_t frames) {
    const uint64_t blockAlign = uint64_t(channels) * (bits / 8);
    const int64_t dataStart = headerStart + int64_t(kWavHeaderBytes);
    const int64_t expectedEnd = dataStart + int64_t(blockAlign * frames);
    const int64_t end = stream.GetWritePos();
    if (end < expectedEnd) {
        static const std::array<uint8_t, kWavPadChunk> zeros{};
        for (int64_t at = end; at < expectedEnd;) {
            // The last piece is cut to what is left: 2,500 missing bytes go out as 1,024, 1,024
            // and 452, so the file ends exactly where the header says.
            const auto n = static_cast<uint32_t>(std::min<int64_t>(kWavPadChunk, expectedEnd - at));
            uint32_t written = 0;
            if (const int32_t result = stream.Write(zeros.data(), n, &written); result != 0) return result;
            at += n;
        }
        return 0;
    }
    // The test for 0 also protects the division below, as fewer than 8 bits or no channels give a
    // frame of no bytes.
    if (end == expectedEnd || blockAlign == 0) return 0;
    if (const int32_t result = stream.SetWritePos(headerStart); result != 0) return result;
    // Whole frames are counted from the real end: with the header at 0, 4-byte frames and an end
    // at 1,920,444, that is 480,100 frames.
    const int32_t result =
        WriteWavHeader(stream, channels, sampleRate, bits, uint64_t(end - dataStart) / blockAlign);
    if (result != 0) return result;
    // Rewriting the header left the position at the start of the data, where a further write would
    // overwrite samples.
    return stream.SetWritePos(end);
}

// Encodes the span from `in` to `out` of the source's video into an .m2v in `folder` and imports
// it into `session`. The picture format, size and rate come from `target`, which the caller has
// filled in beforehand; the source's own aspect decides only the letterboxing.
void TranscodeVideoStream(DVDStream& source, const DVDSession& session, const FileSpec& folder,
                          Stream::MPVEPARAMEditor& target, double in, double out, const Tickler& tickler) {
    M2VMotionPluginTranscoder transcoder;
    transcoder.Init(static_cast<uint32_t>(target.GetVideoFormat()) == kVideoFormatPAL ? 1 : 0,
                    static_cast<uint32_t>(target.GetMPEGFormat()) != 0 ? 1 : 0,
                    static_cast<int32_t>(target.GetSourceWidth()),
                    static_cast<int32_t>(target.GetSourceHeight()),
                    static_cast<uint32_t>(target.GetAspectRatio()) == kAspectWide ? 1 : 0,
                    target.GetProgressiveSequence() ? 1 : 0);
    transcoder.SetBitRate(static_cast<int32_t>(target.GetMeanBitRate()));
    // A wide source keeps its shape in a picture that is not wide.
    transcoder.letterbox = static_cast<uint32_t>(target.GetAspectRatio()) != kAspectWide &&
                           static_cast<uint32_t>(source.GetStreamInfo().GetAspectRatio()) == kAspectWide;
    transcoder.SetStartTime(in);
    transcoder.SetEndTime(out);
    DVDStreamEncoders::MPEGPluginEncoder encoder(transcoder);

    const FileSpec input = source.GetDataFileSpec(GetDefaultResolveFlags());
    // The file takes the folder's name with another extension. TranscodeSegment later opens the
    // .ses of that same name in the folder, so the naming in both places has to stay in step.
    const FileSpec output =
        FileSpec(ReplaceExtension(folder.GetChild(folder.GetName()).GetPath(), ".m2v", true));
    ShowStep(tickler, EngineMessages::kTranscodingProgress[0], source);
    // The callbacks take a plain void pointer; they turn it back into a const Tickler, so the cast
    // changes nothing in the tickler.
    void* progressTarget = const_cast<Tickler*>(&tickler);
    encoder.Encode(input, output, &EncodeProgress, progressTarget);

    ShowStep(tickler, EngineMessages::kTranscodingProgress[2], source);
    std::vector<DVDStream> imported;
    session.ImportFile(output, kImportSessionMode, kMPEGVideoClass, imported, tickler);
    source.BuildNavigation(&NavigationProgress, progressTarget);
}

// Decodes the span through a filter net into one file, then imports that file. The net is built
// backwards from the file: first the encoder, then, if the rates differ, a rate converter before
// it, and `feed` names the pin the decoder has to write to.
void TranscodeAudioStream(DVDStream& source, const DVDSession& session, const FileSpec& folder,
                          Stream::AudioEncParamsEditor& target, double in, double out,
                          const Tickler& tickler) {
    ShowStep(tickler, EngineMessages::kTranscodingProgress[1], source);
    Stream::StreamInfoEditor info = source.GetStreamInfo();
    CWinDecoders decoders;
    // Opened before the output file is, so a source that no decoder takes throws without leaving a
    // started file.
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
    // Must follow BuildAudioEncodeChain, which gives `output` its extension.
    holder = std::make_unique<universal_file_rt_stream>(&output, kFileStreamWrite);
    universal_file_rt_stream& file = *holder;
    encoderOutput->stream = &file;

    const auto targetRate = static_cast<uint32_t>(target.GetAudioSamplingRate());
    const auto targetChannels = static_cast<uint32_t>(target.GetAudioChannels());
    const auto targetBits = static_cast<uint32_t>(target.GetAudioBitsPerChannel());
    // These three describe the samples that enter at `feed`. They start as the target's and change
    // only where the source's own values are known and used.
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
                // Set only once the converter is connected. If SetRates or Connect refuses with a
                // logic_error, `feed` is still the encoder's pin and `rate` the target's, so the
                // decoder is asked for the target rate directly.
                feed = &converter->input;
                rate = sourceRate;
                // Released from the unique_ptr because the net owns it from here; before this
                // point a refusal frees it.
                net.AddFilter(converter.release(), true);
            } catch (const std::logic_error& refused) {
                DebugPrintf("TranscodeUtilities::TranscodeAudioStream() - failed to setup SRC because %s\n",
                            refused.what());
            }
        }
        // 0 means that the stream's information does not give the value, and the target's stays.
        if (info.GetNumChannels() != 0) channels = info.GetNumChannels();
        if (info.GetSampleSize() != 0) bits = info.GetSampleSize();
    }

    const bool wav = importClass == kWAVClass;
    // A fraction of a frame is dropped: 2.5 seconds at 48,000 Hz are 120,000 frames. This is only
    // the expected count, which FinishWavData corrects.
    const auto frames = static_cast<uint64_t>(double(targetRate) * (out - in));
    const int64_t headerStart = file.GetWritePos();
    if (wav && WriteWavHeader(file, targetChannels, targetRate, targetBits, frames) != 0)
        throw KV_X(kDomainDVD, file.GetError(), "");
    Tickler* progress = const_cast<Tickler*>(&tickler);
    // With a converter from 44,100 to 48,000 Hz in place the rate passed is 44,100 and the net
    // does the conversion; without one it is 48,000.
    decoders.ExtractAudio(&net, feed, static_cast<uint8_t>(channels), static_cast<int32_t>(rate),
                          static_cast<uint8_t>(bits), in, out, progress);
    if (wav && FinishWavData(file, headerStart, targetChannels, targetRate, targetBits, frames) != 0)
        throw KV_X(kDomainDVD, file.GetError(), "");
    // ImportFile opens the file by its name while this stream still exists, so buffered bytes have
    // to be written out first.
    if (file.Flush() != 0) throw KV_X(kDomainDVD, file.GetError(), "");
    encoderOutput->stream = nullptr;

    std::vector<DVDStream> imported;
    // `importClass` tells the import what the chain produced, so it must be the value
    // BuildAudioEncodeChain set for this very file.
    session.ImportFile(output, kImportSessionMode, importClass, imported, tickler);
    // A headerless file says nothing of its format: the stream is given it through the operation that
    // also reads the file with it, so that its duration and size are known (stored as 0 otherwise, and
    // the segment that plays the stream would be cut to nothing).
    if (importClass == kRawPCMClass && !imported.empty())
        imported.front().SetAudioFormat(targetRate, targetBits, targetChannels, 0, 0, 0.0);
}

} // namespace TranscodeUtilities
