// Timeline encoding: encoder set-up from the preset and the settings, the output record fitted to
// the encoder's capabilities, then pass by pass every frame (and in pass 1 the audio) pushed.
#include "encoder/korvel/TimelineEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ProgressController.h"
#include "encoder/shared/AudioSampleConverter.h"
#include "outside/encoder-framework/Capabilities.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {

namespace {

using host::OutputU32;
using host::SetOutputU32;
using Tondrel::VResult;

constexpr uint32_t kChannelMasks[] = {4, 3, 63}; // mono, stereo, 5.1 by layout 1 to 3

// Truncation toward zero, held within [lowest, highest]; NaN gives 0. Rates, durations and ranges
// come from the host and the encoder, so no product may leave the integer range undefined.
int64_t Truncated(double value, int64_t lowest, int64_t highest) {
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(value);
    if (whole <= double(lowest)) return lowest;
    if (whole >= double(highest)) return highest;
    return int64_t(whole);
}
constexpr int64_t kU32Max = 0xFFFFFFFF;
constexpr int64_t kI32Min = -2147483647 - 1;
constexpr int64_t kI32Max = 2147483647;

bool Negative(VResult result) {
    return Tondrel::VFailed(result);
}

// A capability answer of 32-bit words: its size first, then the data. Empty on failure (result).
std::vector<uint32_t> CapabilityWords(Tondrel::CPushEncoder& encoder, uint32_t code, VResult* result,
                                      uint32_t* preferred = nullptr, uint32_t* count = nullptr) {
    uint32_t size = 0;
    *result = encoder.GetInputCaps(code, nullptr, &size, nullptr, nullptr);
    if (*result != Tondrel::kVOk) return {};
    std::vector<uint32_t> words((size + 3) / 4 + 1, 0);
    uint32_t scratch = 0;
    uint32_t counted = 0;
    *result = encoder.GetInputCaps(code, words.data(), &size, preferred != nullptr ? preferred : &scratch,
                                   count != nullptr ? count : &counted);
    if (*result != Tondrel::kVOk) return {};
    words.resize(size / 4);
    return words;
}

std::string TemporaryName(const std::string& folder, int number) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    char name[32];
    std::snprintf(name, sizeof name, "Ton%X.TMP", unsigned(number));
    return path + name;
}

intptr_t Query(const ExportSession& session, int32_t selector) {
    intptr_t value = 0;
    session.parms->suites->utilities->settingsQuery(selector, &value);
    return value;
}

// The file a codec object wrote, narrow; "" when it names none.
std::string CodecFile(Tondrel::IVCodecInfo* codec) {
    char16_t path[260] = {};
    uint32_t length = 260;
    if (codec == nullptr || codec->GetOutputPath(path, &length) != Tondrel::kVOk) return {};
    path[259] = 0;
    return win32::detail::WideToAnsi(path);
}

// Everything one call of EncodeTimeline holds, released whatever way it ends.
struct EncodeRun {
    Tondrel::IVCodecInfo* video = nullptr;
    Tondrel::IVCodecInfo* audio = nullptr;
    std::unique_ptr<encoder_shared::AudioSampleConverter> converter;
    ~EncodeRun() {
        if (video != nullptr) video->Release();
        if (audio != nullptr) audio->Release();
    }
};

// One chunk of n converted samples into the encoder.
VResult PushAudio(Tondrel::CPushEncoder& encoder, encoder_shared::AudioSampleConverter& converter,
                  bool interleaved, uint32_t n, const Tondrel::TonvelTimeCode& time) {
    const uint32_t channels = converter.Channels();
    const uint32_t bytes = converter.BytesPerSample();
    if (interleaved) {
        const void* buffers[] = {converter.Output()};
        const uint32_t sizes[] = {channels * n * bytes};
        const int32_t strides[] = {0};
        return encoder.WriteSample(Tondrel::kMediaAudio, 0, buffers, sizes, strides, &time, 0);
    }
    if (Tondrel::CInputProps* props = encoder.GetInputProps(Tondrel::kMediaAudio))
        props->SetAudioChunkSize(n);
    std::vector<const void*> buffers;
    std::vector<uint32_t> sizes;
    std::vector<int32_t> strides;
    for (uint32_t k = 0; k < channels; ++k) {
        buffers.push_back(converter.Output() + k * bytes);
        sizes.push_back(n * bytes);
        strides.push_back(int32_t(channels * bytes));
    }
    if (buffers.empty()) return Tondrel::kVOk;
    return encoder.WriteSample(Tondrel::kMediaAudio, 0, buffers.data(), sizes.data(), strides.data(), &time,
                               0);
}

// The television standard of the loaded preset as its video codec answers it (component 5, property
// 32 "TV Standard"): true for PAL, false for NTSC and when the codec does not say (the disc builder
// then makes an NTSC project).
bool PresetIsPal(Tondrel::CPushEncoder& encoder) {
    uint32_t type = 0;
    uint32_t standard = 0;
    uint32_t size = 4;
    return encoder.GetProperty(Tondrel::kComponentVideoCodec, 32, &type, &standard, &size) == Tondrel::kVOk &&
           type == Tondrel::kDataEnum && standard != 0;
}

// An NTSC DVD carries linear PCM or AC-3 sound, never MPEG audio: a preset of an NTSC disc whose sound
// is MPEG audio is loaded again with the framework's PCM codec in its place, so that the engine gets
// sound the disc carries as it is (it would otherwise have to decode and encode it anew, which no
// road without a decoder can). The settings' preset stream becomes the changed copy. A preset that
// cannot be read stays as it is.
void PickSoundTheDiscCarries(ExportSettings& settings, Tondrel::CPushEncoder& encoder) {
    if (settings.presetStream == nullptr || PresetIsPal(encoder)) return;
    Tondrel::Preset preset;
    (void)settings.presetStream->Seek(0);
    const Tondrel::VResult read = Tondrel::ReadPreset(*settings.presetStream, &preset);
    (void)settings.presetStream->Seek(0);
    if (read != Tondrel::kVOk) return;
    bool changed = false;
    for (Tondrel::PresetComponent& component : preset.components) {
        if (component.name != "Audio") continue;
        for (Tondrel::PresetProperty& property : component.properties) {
            if (property.key == "codec" && property.value.text == Tondrel::kAudioCodecMpeg) {
                property.value = Tondrel::TextPresetValue(Tondrel::kAudioCodecPcm);
                changed = true;
            }
        }
    }
    if (!changed) return;
    auto rewritten = std::make_unique<PresetStream>();
    if (Tondrel::WritePreset(*rewritten, preset) != Tondrel::kVOk) return;
    (void)rewritten->Seek(0);
    if (encoder.LoadPreset(*rewritten) != Tondrel::kVOk) return;
    (void)rewritten->Seek(0);
    settings.presetStream = std::move(rewritten);
}

} // namespace

double OutputDouble(const uint8_t* output, size_t offset) {
    const uint64_t bits = uint64_t(OutputU32(output, offset)) | uint64_t(OutputU32(output, offset + 4)) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SetOutputDouble(uint8_t* output, size_t offset, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SetOutputU32(output, offset, uint32_t(bits));
    SetOutputU32(output, offset + 4, uint32_t(bits >> 32));
}

VResult FitVideoToEncoder(Tondrel::CPushEncoder& encoder, uint8_t* output) {
    VResult result = Tondrel::kVOk;
    uint32_t preferred = 0;
    uint32_t count = 0;
    const std::vector<uint32_t> rates =
        CapabilityWords(encoder, Tondrel::kCapsFrameRate, &result, &preferred, &count);
    if (result != Tondrel::kVOk) return result;
    if (count > 0) {
        float rate = 0;
        std::memcpy(&rate, &preferred, 4);
        encoder_shared::AdaptFrameRate(output, &rate, 0, 0);
    } else if (rates.size() >= 2) {
        float lowest = 0;
        float highest = 0;
        std::memcpy(&lowest, &rates[0], 4);
        std::memcpy(&highest, &rates[1], 4);
        encoder_shared::AdaptFrameRate(output, nullptr, lowest, highest);
    }
    uint32_t type = 0;
    uint32_t aspect = 0;
    uint32_t size = 4;
    if (encoder.GetProperty(5, 8, &type, &aspect, &size) == Tondrel::kVOk && type == Tondrel::kDataEnum)
        encoder_shared::ApplyAspectCode(output, aspect);
    return Tondrel::kVOk;
}

VResult FitAudioToEncoder(Tondrel::CPushEncoder& encoder, uint8_t* output) {
    VResult result = Tondrel::kVOk;
    // Sample sizes: keep the record's type when offered, else the widest offered (none offered
    // leaves it).
    const std::vector<uint32_t> sizes = CapabilityWords(encoder, Tondrel::kCapsSampleSizes, &result);
    if (result != Tondrel::kVOk) return result;
    (void)encoder_shared::AdaptSampleType(output, nullptr, sizes.empty() ? 0 : sizes[0]);
    const std::vector<uint32_t> interleaving = CapabilityWords(encoder, Tondrel::kCapsInterleaving, &result);
    encoder_shared::AdaptInterleaving(output, nullptr, interleaving.empty() ? 0 : interleaving[0]);
    // Channel layouts.
    uint32_t preferred = 0;
    uint32_t count = 0;
    const std::vector<uint32_t> layouts =
        CapabilityWords(encoder, Tondrel::kCapsChannelLayouts, &result, &preferred, &count);
    if (result != Tondrel::kVOk) return result;
    const uint32_t layout = OutputU32(output, kOutChannelLayout);
    bool decided = false;
    if (count > 0) {
        if (preferred == 4) {
            SetOutputU32(output, kOutChannelLayout, 1);
            decided = true;
        } else if (preferred == 3 && (layout == 2 || layout == 3)) {
            SetOutputU32(output, kOutChannelLayout, 2);
            decided = true;
        } else if (preferred == 63 && layout == 3) {
            decided = true;
        }
    }
    if (!decided && !layouts.empty() && layouts[0] != Tondrel::kCapsAny) {
        const uint32_t entries = std::min<uint32_t>(layouts[0], uint32_t(layouts.size() - 1));
        const uint32_t ownMask = layout >= 1 && layout <= 3 ? kChannelMasks[layout - 1] : 0;
        bool kept = false;
        for (uint32_t i = 1; i <= entries && !kept; ++i) kept = layouts[i] == ownMask;
        if (!kept) {
            VResult refused = Tondrel::kVOk;
            bool chosen = false;
            for (uint32_t i = 1; i <= entries && !chosen; ++i) {
                const uint32_t mask = layouts[i];
                if (mask == 3 && (layout == 2 || layout == 3)) {
                    SetOutputU32(output, kOutChannelLayout, 2);
                    chosen = true;
                } else if (mask == 4) {
                    SetOutputU32(output, kOutChannelLayout, 1);
                    chosen = true;
                } else if (mask == 63 && layout == 3) {
                    chosen = true;
                } else {
                    refused = mask == 3 || mask == 63 ? VResult(0xFFFFFFFF) : Tondrel::kVErrNotFound;
                }
            }
            if (!chosen && entries > 0) return refused;
        }
    }
    // Sample rates: kept when listed, else the list's last.
    const std::vector<uint32_t> rates = CapabilityWords(encoder, Tondrel::kCapsSampleRates, &result);
    if (result == Tondrel::kVOk) {
        if (const auto listed = encoder_shared::ListEntries(rates.data(), rates.size()))
            encoder_shared::AdaptSampleRate(output, nullptr, *listed);
    }
    const std::vector<uint32_t> chunk = CapabilityWords(encoder, Tondrel::kCapsAudioChunk, &result);
    if (result == Tondrel::kVOk && !chunk.empty()) encoder_shared::AdaptChunk(output, chunk[0]);
    return Tondrel::kVOk;
}

float FrameFactor(ExportSession& session, const uint8_t* output) {
    const uint32_t scale = OutputU32(output, kOutRateScale);
    const float fps = scale != 0 ? float(OutputU32(output, kOutRateValue)) / float(scale) : 0.0f;
    // The host's frames per second: its time base over one frame's duration.
    const auto hostDuration = float(Query(session, host::kSettingFrameDuration));
    const float hostRate =
        hostDuration != 0 ? float(Query(session, host::kSettingTimeBase)) / hostDuration : 0.0f;
    if (hostRate == 0) return 0.0f;
    // The fit rules store NTSC rates as 29970 / 1000 (23976 / 1000, 59940 / 1000) while the host
    // counts 30000 / 1001: the quotient 0.999999 would truncate a range of n frames to n - 1 and drop
    // its last picture. Rates that agree within one part in 10,000 are the same rate.
    const float x = fps / hostRate;
    return std::fabs(x - 1.0f) < 1e-4f ? 1.0f : x;
}

VResult SetEncoderInputs(ExportSession& session, uint8_t* output, bool video, bool audio) {
    Tondrel::CPushEncoder& encoder = *session.encoder;
    if (video && Negative(FitVideoToEncoder(encoder, output))) return Tondrel::kVErrNotFound;
    if (audio && Negative(FitAudioToEncoder(encoder, output))) return Tondrel::kVErrNotFound;
    Tondrel::CInputProps* videoProps = encoder.GetInputProps(Tondrel::kMediaVideo);
    Tondrel::CInputProps* audioProps = encoder.GetInputProps(Tondrel::kMediaAudio);
    if (audioProps == nullptr || videoProps == nullptr) return Tondrel::kVErrNotFound;
    if (video) {
        videoProps->SetColorSpace(Tondrel::kColourBgra32);
        videoProps->SetVideoFrameSize(OutputU32(output, kOutHeight), OutputU32(output, kOutWidth));
        const uint32_t scale = OutputU32(output, kOutRateScale);
        videoProps->SetVideoFrameRate(scale != 0 ? float(OutputU32(output, kOutRateValue)) / float(scale)
                                                 : 0.0f);
        switch (OutputU32(output, kOutFieldType)) {
        case 0:
            videoProps->SetVideoInputType(2);
            break;
        case 2:
            videoProps->SetVideoTopFieldFirst(true);
            break;
        case 3:
            videoProps->SetVideoTopFieldFirst(false);
            break;
        default:
            break;
        }
        const float x = FrameFactor(session, output);
        Tondrel::TonvelTimeCode duration;
        duration.form = 3;
        duration.values[0] =
            uint32_t(Truncated(double(x * float(session.compile->wholeEnd)), kI32Min, kI32Max) -
                     Truncated(double(x * float(session.compile->wholeStart)), kI32Min, kI32Max));
        videoProps->SetDurations(duration, duration);
    }
    if (audio) {
        const double rate = OutputDouble(output, kOutSampleRate);
        audioProps->SetAudioFrequency(uint32_t(Truncated(rate, 0, kU32Max)));
        // The converter's bit depth, so that 24- and 32-bit samples are told as they are pushed.
        const encoder_shared::AudioSampleConverter shape(int32_t(OutputU32(output, kOutChannelLayout)),
                                                         int32_t(OutputU32(output, kOutSampleType)), rate);
        audioProps->SetSampleSize(shape.BitDepth() != 0 ? shape.BitDepth() : 8);
        const uint32_t layout = OutputU32(output, kOutChannelLayout);
        audioProps->SetChannelCount(layout == 2 ? 2 : 1);
        VResult result = Tondrel::kVOk;
        const std::vector<uint32_t> chunk = CapabilityWords(encoder, Tondrel::kCapsAudioChunk, &result);
        if (result != Tondrel::kVOk) return result;
        if (!chunk.empty() && chunk[0] != 0 && chunk[0] != Tondrel::kCapsAny)
            audioProps->SetAudioChunkSize(chunk[0]);
        audioProps->SetChannelMask(layout >= 1 && layout <= 3 ? kChannelMasks[layout - 1] : 4);
    }
    return Tondrel::kVOk;
}

int32_t EncodeTimeline(ExportSession& session) {
    ModuleState& module = Module();
    ExportSettings& settings = session.settings;
    Tondrel::CPushEncoder& encoder = *session.encoder;
    EncodeRun run;
    // 1. Temporary names.
    if (!module.TemporaryFolder.empty()) {
        std::snprintf(session.videoFile, sizeof session.videoFile, "%s",
                      TemporaryName(module.TemporaryFolder, 1).c_str());
        std::snprintf(session.audioFile, sizeof session.audioFile, "%s",
                      TemporaryName(module.TemporaryFolder, 2).c_str());
    }
    // 2. The encoder with the preset; failures here show at the codecs.
    try {
        (void)encoder.Init(ProvideService);
        if (settings.presetStream != nullptr) {
            (void)settings.presetStream->Seek(0);
            (void)encoder.LoadPreset(*settings.presetStream);
            (void)settings.presetStream->Seek(0);
            PickSoundTheDiscCarries(settings, encoder);
        }
    } catch (...) {
    }
    const auto fail = [&session, &run]() {
        session.settings.presetStream.reset();
        // What the codecs wrote of streams that did not end is no export's: it goes, so that a full
        // disk is not left fuller.
        for (Tondrel::IVCodecInfo* codec : {run.video, run.audio}) {
            if (const std::string written = CodecFile(codec); !written.empty())
                (void)win32::DeleteFileA(written.c_str());
        }
        return session.cancelRequested.load() ? kEncodeDone : kEncodeFailed;
    };
    // 3. Both codecs.
    if (encoder.AcquireCodec(Tondrel::kMediaVideo, &run.video) != Tondrel::kVOk ||
        encoder.AcquireCodec(Tondrel::kMediaAudio, &run.audio) != Tondrel::kVOk)
        return fail();
    // 4. Output.
    (void)encoder.SetOutputDestination(win32::detail::AnsiToWide(session.videoFile).c_str());
    // 5. Properties.
    const auto set32 = [&encoder](uint32_t component, uint32_t id, uint32_t value) {
        return encoder.SetProperty(component, id, &value, 4, 0);
    };
    if (settings.fieldOrder != 0) {
        (void)set32(5, 409, 0);
        (void)set32(5, 416, 0);
        (void)set32(5, 323, settings.fieldOrder == 1 ? 1 : 0);
    } else {
        (void)set32(5, 409, 1);
        (void)set32(5, 416, 1);
    }
    (void)set32(6, 250, uint32_t(Tondrel::kWriterModeCodecFiles));
    const uint8_t automaticGop = 0;
    VResult last = encoder.SetProperty(5, 476, &automaticGop, 1, 0);
    if (settings.maxBitrate != 0) {
        const auto rate = float(settings.videoBitrate);
        if (settings.forceVBR != 0) (void)set32(5, 31, 0);
        (void)encoder.SetProperty(5, 9, &rate, 4, 0);
        (void)encoder.SetProperty(5, 10, &rate, 4, 0);
        last = encoder.SetProperty(5, 30, &rate, 4, 0);
    }
    uint32_t type = 0;
    uint32_t standard = 0;
    uint32_t size = 4;
    if (encoder.GetProperty(5, 32, &type, &standard, &size) == Tondrel::kVOk && type == Tondrel::kDataEnum)
        settings.isPAL = standard != 0 ? 1 : 0;
    if (last != Tondrel::kVOk) return fail();
    // 6. The private output record and the streams to encode.
    uint8_t output[host::kOutputRecordBytes];
    std::memcpy(output, session.compile->output, sizeof output);
    bool hasVideo = false;
    bool hasAudio = false;
    (void)encoder.IsMediaPresent(Tondrel::kMediaVideo, &hasVideo);
    (void)encoder.IsMediaPresent(Tondrel::kMediaAudio, &hasAudio);
    const bool videoOn = OutputU32(output, kOutExportVideo) != 0 && hasVideo && settings.outputVideo != 0;
    const bool audioOn = OutputU32(output, kOutExportAudio) != 0 && hasAudio && settings.outputAudio != 0;
    session.videoEncoded = videoOn ? 1 : 0;
    session.audioEncoded = audioOn ? 1 : 0;
    // A preset's medium that is not pushed is taken out, so that its codec runs no pass without an
    // input description.
    if (hasAudio && !audioOn) (void)encoder.RemoveMedia(Tondrel::kMediaAudio);
    // 7. Video description.
    SetOutputU32(output, kOutExportVideo, videoOn ? 1 : 0);
    if (videoOn) {
        // The host's rate as value / scale: its time base over one frame's duration.
        SetOutputU32(output, kOutRateValue, uint32_t(Query(session, host::kSettingTimeBase)));
        SetOutputU32(output, kOutRateScale, uint32_t(Query(session, host::kSettingFrameDuration)));
        VResult result = Tondrel::kVOk;
        const std::vector<uint32_t> frameSize = CapabilityWords(encoder, Tondrel::kCapsFrameSize, &result);
        if (frameSize.size() >= 3) {
            SetOutputU32(output, kOutWidth, frameSize[1]);
            SetOutputU32(output, kOutHeight, frameSize[2]);
        }
        SetOutputU32(output, kOutFieldType, settings.fieldOrder == 1 ? 2 : settings.fieldOrder == 2 ? 3 : 0);
        SetOutputU32(output, kOutVideoSubtype, kSubtypeRaw);
    }
    // 8. Rendering starts.
    if (session.parms->callbacks != nullptr && session.parms->callbacks->progress != nullptr &&
        session.parms->callbacks->progress->start != nullptr)
        (void)session.parms->callbacks->progress->start(0);
    // 9. Audio description.
    SetOutputU32(output, kOutExportAudio, audioOn ? 1 : 0);
    if (audioOn) {
        SetOutputDouble(output, kOutSampleRate, double(Query(session, host::kSettingSampleRate)));
        SetOutputU32(output, kOutSampleType, encoder_shared::kSampleS16);
        SetOutputU32(output, kOutInterleaving, 0);
        SetOutputU32(output, kOutAudioSubtype, kSubtypeRaw);
    }
    // 10. The transcoding task becomes the current one.
    session.progress.SetStage(0);
    // 11. The source.
    if (SetEncoderInputs(session, output, videoOn, audioOn) != Tondrel::kVOk) return fail();
    // 12. The range in the encoder's frames.
    const uint32_t rateScale = OutputU32(output, kOutRateScale);
    const float fps = rateScale != 0 ? float(OutputU32(output, kOutRateValue)) / float(rateScale) : 0.0f;
    const float x = FrameFactor(session, output);
    const auto start = int32_t(Truncated(double(x * float(session.compile->wholeStart)), kI32Min, kI32Max));
    const auto end = int32_t(Truncated(double(x * float(session.compile->wholeEnd)), kI32Min, kI32Max));
    const int64_t frames = int64_t(end) - int64_t(start);
    const int32_t sequence = session.compile->sequenceId;
    // 13. The host is set up with the fitted record and the range in its frames: it renders pictures
    // of the encoder's size and sound at the encoder's rate, which the encoder was told above (a host
    // left at its own 44.1 kHz would have its samples taken for 48 kHz ones). The answer is not looked at.
    const uint32_t width = OutputU32(output, kOutWidth);
    const uint32_t height = OutputU32(output, kOutHeight);
    if (session.settingsSuite != nullptr && session.settingsSuite->setUpExport != nullptr)
        (void)session.settingsSuite->setUpExport(output, &session.compile->afterOutput, start, end, sequence);
    // 14, 15. Passes and audio preparation. An empty range has no samples per frame.
    const uint32_t passes = encoder.GetNumPassesVideo();
    if (frames <= 0) return fail();
    const double sampleRate = OutputDouble(output, kOutSampleRate);
    run.converter = std::make_unique<encoder_shared::AudioSampleConverter>(
        int32_t(OutputU32(output, kOutChannelLayout)), int32_t(OutputU32(output, kOutSampleType)),
        sampleRate);
    const double duration = settings.exportRange == 0 ? settings.timelineDuration : settings.workAreaDuration;
    const double t = duration * sampleRate + 0.5;
    const int64_t total = Truncated(t, 0, INT64_MAX / 2);
    auto perChunk = uint32_t(Truncated(t / double(frames), 0, kU32Max));
    {
        VResult result = Tondrel::kVOk;
        const std::vector<uint32_t> chunk = CapabilityWords(encoder, Tondrel::kCapsAudioChunk, &result);
        if (audioOn && result == Tondrel::kVOk && !chunk.empty() && chunk[0] != 0 &&
            chunk[0] != Tondrel::kCapsAny)
            perChunk = chunk[0];
    }
    encoder_shared::AudioSampleConverter& converter = *run.converter;
    converter.SetChannelMap({0, 1, 4, 5, 2, 3});
    if (audioOn) converter.Allocate(perChunk);
    const bool interleaved = OutputU32(output, kOutInterleaving) == 1;
    const auto markerGap = Truncated(double(fps * 0.4f + 0.5f), 0, kI32Max);
    // A frame for the encoder when the host could not render one: black, of the output's size.
    std::vector<uint8_t> blank;
    int32_t result = kEncodeDone;
    int64_t remaining = total;
    // The first frame or chunk the encoder refused: the streams are no longer whole, so the pass
    // stops and encoding fails (a full disk, a codec error), never passing for done.
    VResult written = Tondrel::kVOk;
    const auto pushChunk = [&](uint32_t n) {
        if (n == 0) return;
        const int32_t got =
            session.audioSuite != nullptr
                ? session.audioSuite->getAudio(converter.ChannelBuffers(), int32_t(converter.Channels()),
                                               int32_t(n), sequence)
                : host::kSuiteErrGeneric;
        if (got != host::kSuiteErrNone) return; // a failed chunk is not pushed; the count still went down
        converter.Convert(n);
        Tondrel::TonvelTimeCode time;
        time.form = 1;
        const auto at = uint64_t(Truncated(
            double(Truncated(t - double(remaining) - double(n), 0, INT64_MAX / 2)) / sampleRate * 1e7, 0,
            INT64_MAX));
        time.values[0] = uint32_t(at);
        time.values[1] = uint32_t(at >> 32);
        if (const VResult pushed = PushAudio(encoder, converter, interleaved, n, time);
            pushed != Tondrel::kVOk && written == Tondrel::kVOk)
            written = pushed;
    };
    for (uint32_t pass = 1; pass <= passes; ++pass) {
        if (encoder.BeginWriting(pass) != Tondrel::kVOk) return fail();
        for (int32_t frame = start;
             frame < end && written == Tondrel::kVOk && !session.cancelRequested.load(); ++frame) {
            if (videoOn) {
                const uint32_t formats[] = {host::kPixelFormatBgra};
                host::FrameInfo info = {};
                const int32_t rendered =
                    session.renderSuite != nullptr
                        ? session.renderSuite->renderFrame(frame, formats, 1, &info, sequence)
                        : host::kSuiteErrGeneric;
                const int32_t i = frame - start;
                const bool chapter = pass == 1 && settings.chaptersAtMarkers != 0 &&
                                     rendered == host::kSuiteErrNone && info.marker != 0 && i != 0 &&
                                     i > markerGap;
                if (chapter) settings.chapterTimes.push_back(double(i) / double(fps));
                const uint8_t* base = info.pixels;
                int32_t rowBytes = info.rowBytes;
                // Only a frame the host filled, of the encoder's size, is read.
                if (rendered != host::kSuiteErrNone || base == nullptr || uint32_t(info.width) != width ||
                    uint32_t(info.height) != height || rowBytes < int32_t(width * 4)) {
                    rowBytes = int32_t(width * 4);
                    blank.assign(size_t(rowBytes) * height, 0);
                    base = blank.data();
                }
                const void* buffers[] = {base + size_t(rowBytes) * (height > 0 ? height - 1 : 0)};
                const uint32_t sizes[] = {uint32_t(rowBytes) * height};
                const int32_t strides[] = {-rowBytes};
                Tondrel::TonvelTimeCode time;
                time.form = 3;
                time.values[0] = uint32_t(i);
                if (const VResult pushed = encoder.WriteSample(Tondrel::kMediaVideo, 0, buffers, sizes,
                                                               strides, &time, chapter ? 1 : 0);
                    pushed != Tondrel::kVOk)
                    written = pushed;
            }
            if (audioOn && pass == 1) {
                const auto n = uint32_t(std::min<int64_t>(perChunk, std::max<int64_t>(remaining, 0)));
                remaining -= n;
                pushChunk(n);
            }
            if (passes == 1 || uint32_t(frame) % passes != 0) {
                ++session.progressSteps;
                session.progress.Advance(1, 1, -1);
            }
        }
        if (audioOn && pass == 1 && written == Tondrel::kVOk && !session.cancelRequested.load()) {
            while (remaining > 0 && written == Tondrel::kVOk) {
                const auto n = uint32_t(std::min<int64_t>(perChunk, remaining));
                remaining -= n;
                pushChunk(n);
                if (n == 0) break;
            }
        }
        const VResult ended = encoder.EndWriting(pass);
        if (written != Tondrel::kVOk || ended != Tondrel::kVOk) return fail();
        result = kEncodeDone;
    }
    // 17. The codecs' files get the session's names.
    const std::string audioWritten = CodecFile(run.audio);
    const std::string videoWritten = CodecFile(run.video);
    if (!audioWritten.empty()) (void)win32::MoveFileExA(audioWritten.c_str(), session.audioFile, 0);
    if (!videoWritten.empty()) (void)win32::MoveFileExA(videoWritten.c_str(), session.videoFile, 0);
    settings.presetStream.reset();
    return result;
}

} // namespace korvel
