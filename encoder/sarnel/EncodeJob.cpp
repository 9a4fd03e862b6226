// The encode job's life: encoder and services at creation, preferences loaded then and saved at the
// end.
#include "encoder/sarnel/EncodeJob.h"

#include <cmath>

#include "encoder/sarnel/InputRules.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SarnelServices.h"
#include "encoder/shared/OutputHints.h"
#include "outside/com/Com.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

// The working record's sample rate; 0 without a record.
double RateOf(const uint8_t* record) {
    // The 0 is a value SampleTimeCode accepts: audio written without a record is stamped with time
    // 0 instead of being divided by a missing rate.
    return record != nullptr ? encoder_shared::RecordSampleRate(record) : 0.0;
}

// Wide text in the ANSI code page, "x" for what the code page lacks.
std::string NarrowWithX(const std::u16string& text) {
    // The length of -1 makes the count include the terminator: "abc" asks for 4 bytes and is cut
    // back to 3 at the end. A count of 1 is an empty text and 0 a failure; both give an empty
    // string.
    const int32_t bytes = win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, nullptr, 0, "x");
    if (bytes <= 1) return {};
    std::string narrow(size_t(bytes), '\0');
    win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, narrow.data(), bytes, "x");
    narrow.resize(size_t(bytes) - 1);
    return narrow;
}

} // namespace

Tondrel::TonvelTimeCode FrameTimeCode(uint32_t frames) {
    Tondrel::TonvelTimeCode time;
    time.form = 3;
    time.values[0] = frames;
    return time;
}

Tondrel::TonvelTimeCode SampleTimeCode(int64_t sampleOffset, double sampleRate) {
    Tondrel::TonvelTimeCode time;
    time.form = 1;
    uint64_t units = 0;
    // A NaN rate fails this comparison too, so it also gives 0.
    if (sampleRate > 0 && sampleOffset > 0) {
        // 22050 samples at 44100 Hz are half a second, which gives 5,000,000 units.
        const double exact = std::trunc(double(sampleOffset) / sampleRate * 1e7);
        // The bound is the largest double below 2^64. Converting a double of 2^64 or more to a
        // 64-bit integer is undefined, so the value is capped before the cast.
        units = exact >= 18446744073709549568.0 ? UINT64_MAX : uint64_t(exact);
    }
    // Ten minutes are 6,000,000,000 units, more than 32 bits hold: the low half is 1705032704 and
    // the high half 1.
    time.values[0] = uint32_t(units);
    time.values[1] = uint32_t(units >> 32);
    return time;
}

// The lists point into one interleaved buffer and copy nothing, so base must stay valid while they
// are used. For 1024 samples of 2 channels at 2 bytes the addresses are base and base + 2, each
// size is 2048 and each stride 4.
AudioPlanes MakeAudioPlanes(const uint8_t* base, uint32_t samples, uint32_t channels,
                            uint32_t bytesPerSample) {
    AudioPlanes planes;
    const uint32_t listed = channels < kMaxAudioPlanes ? channels : uint32_t(kMaxAudioPlanes);
    for (uint32_t i = 0; i < listed; ++i) {
        planes.addresses.push_back(base + size_t(i) * bytesPerSample);
        planes.sizes.push_back(samples * bytesPerSample);
        // The stride counts all channels, also those past the listed ones, because their samples
        // still lie between two samples of a listed channel.
        planes.strides.push_back(int32_t(channels * bytesPerSample));
    }
    return planes;
}

EncodeJob::EncodeJob(host::CompileRecord* compile)
    : encoder_(std::make_unique<Tondrel::CPushEncoder>()), compile_(compile),
      workingRecord_(compile != nullptr ? compile->output : nullptr) {
    // Every call succeeds here; a second initialisation of the thread only counts.
    (void)com::CoInitialize(nullptr);
    (void)encoder_->Init(ProvideService);
    LoadJobPreferences(preferences_, names_);
    // Set last, after the encoder is initialised and the preferences are read, so code that goes
    // through the module's current job does not meet a half-built one.
    Module().currentJob = this;
}

EncodeJob::~EncodeJob() {
    // A job created later may have taken the slot; it must keep it when this one ends.
    if (Module().currentJob == this) Module().currentJob = nullptr;
    com::CoUninitialize();
    // The names are saved as they stand at the end, so changes made through Names() during the job
    // are kept.
    SaveJobPreferences(preferences_, names_);
}

void EncodeJob::ReportError(Tondrel::VResult code, bool throughHost) {
    if (code == kMessageShown) return;
    uint32_t length = 0;
    // The first call asks only for the length. The buffer then gets one unit more, which leaves
    // room for a terminator.
    if (encoder_->GetErrorMessage(code, nullptr, &length) != Tondrel::kVOk || length == 0) return;
    std::u16string wide(size_t(length) + 1, u'\0');
    uint32_t room = length + 1;
    if (encoder_->GetErrorMessage(code, wide.data(), &room) != Tondrel::kVOk) return;
    // Cuts the text at its first NUL, so the unused rest of the buffer does not reach the message.
    wide.resize(wide.find(u'\0'));
    const std::string text = NarrowWithX(wide);
    if (throughHost) {
        if (const host::ErrorSuite* errors = Module().errorSuite)
            (void)errors->showError(nullptr, text.c_str(), compile_ != nullptr ? compile_->hostValue : 0);
        return;
    }
    char title[260];
    LoadPlugInString(title, kStringErrorTitle);
    (void)win32::MessageBoxA(parentWindow_, text.c_str(), title, win32::kMbIconStop);
}

Tondrel::VResult EncodeJob::LoadPresetBytes(int32_t size, const void* bytes) {
    if (encoder_ == nullptr || size <= 0 || bytes == nullptr) return kNoPreset;
    const auto* at = static_cast<const uint8_t*>(bytes);
    // The encoder reads from this copy, not from the caller's buffer. The copy is replaced before
    // the encoder answers, so PresetBytes() holds the new bytes even when the preset is refused.
    // The bytes passed in must not lie inside presetBytes_ itself, since assigning a vector from
    // its own elements is not allowed.
    presetBytes_.assign(at, at + size);
    Tondrel::CStaticRamFilePort port(presetBytes_.data(), uint32_t(size), uint32_t(size));
    return encoder_->LoadPreset(port);
}

Tondrel::VResult EncodeJob::SetOutputPath(const std::string& path) {
    return encoder_->SetOutputDestination(win32::detail::AnsiToWide(path.c_str()).c_str());
}

bool EncodeJob::HasVideo() const {
    // Stays false unless the encoder sets it, and a failed query counts as no video.
    bool present = false;
    return encoder_->IsMediaPresent(Tondrel::kMediaVideo, &present) == Tondrel::kVOk && present;
}

bool EncodeJob::HasAudio() const {
    bool present = false;
    return encoder_->IsMediaPresent(Tondrel::kMediaAudio, &present) == Tondrel::kVOk && present;
}

uint32_t EncodeJob::VideoPasses() const {
    return encoder_->GetNumPassesVideo();
}

uint32_t EncodeJob::AudioPasses() const {
    return encoder_->GetNumPassesAudio();
}

uint32_t EncodeJob::AudioChunkSize() {
    if (!HasAudio()) return kUnknownAudioChunk;
    const Tondrel::CInputProps* props = encoder_->GetInputProps(Tondrel::kMediaAudio);
    return props != nullptr ? props->GetAudioChunkSize() : kUnknownAudioChunk;
}

bool EncodeJob::UsesInterleavedAudio() {
    if (!HasAudio()) return true;
    uint32_t flags = 0, size = sizeof flags, preferred = 0, count = 0;
    if (encoder_->GetInputCaps(Tondrel::kCapsInterleaving, &flags, &size, &preferred, &count) !=
        Tondrel::kVOk)
        return true;
    // A preferred value outranks the flags: with a count of 1 and a preferred value of 2 the
    // answer is false even if bit 0 is set. With a count of 0, flags of 3 give true and flags of 2
    // give false.
    return count > 0 ? preferred == 1 : (flags & 1) != 0;
}

void EncodeJob::SetAudioChunk(uint32_t frames) {
    if (Tondrel::CInputProps* props = encoder_->GetInputProps(Tondrel::kMediaAudio))
        props->SetAudioChunkSize(frames);
}

// The count is stored first and stays stored when a later step fails. Likewise the video duration
// remains set if the audio properties turn out to be missing.
Tondrel::VResult EncodeJob::SetDurations(uint32_t frames) {
    frameCount_ = frames;
    const Tondrel::TonvelTimeCode duration = FrameTimeCode(frames);
    if (HasVideo()) {
        Tondrel::CInputProps* props = encoder_->GetInputProps(Tondrel::kMediaVideo);
        if (props == nullptr) return Tondrel::kVErrNotFound;
        // SetDurations takes both durations at once, so the other one is read back and passed
        // along unchanged; the audio branch does the same the other way round.
        props->SetDurations(duration, props->AudioDuration());
    }
    if (HasAudio()) {
        Tondrel::CInputProps* props = encoder_->GetInputProps(Tondrel::kMediaAudio);
        if (props == nullptr) return Tondrel::kVErrNotFound;
        props->SetDurations(props->VideoDuration(), duration);
    }
    return Tondrel::kVOk;
}

Tondrel::VResult EncodeJob::BeginWriting(uint32_t pass) {
    // Only the low half is passed on: 0x10001 reaches the encoder as pass 1.
    return encoder_->BeginWriting(pass & 0xFFFF);
}

Tondrel::VResult EncodeJob::EndWriting(uint32_t pass) {
    return encoder_->EndWriting(pass & 0xFFFF);
}

Tondrel::VResult EncodeJob::WriteVideoFrame(const void* address, uint32_t size, int32_t stride,
                                            uint32_t frameIndex) {
    const Tondrel::TonvelTimeCode time = FrameTimeCode(frameIndex);
    // The encoder takes lists of addresses, sizes and strides. A picture is a single block, so the
    // parameters themselves serve as lists of one entry.
    return encoder_->WriteSample(Tondrel::kMediaVideo, 0, &address, &size, &stride, &time, 0);
}

Tondrel::VResult EncodeJob::WriteAudioInterleaved(const void* address, uint32_t bytes, int64_t sampleOffset) {
    // The time comes from the sample offset, not from the bytes written so far: offset 96000 at
    // 48000 Hz gives 20,000,000 units. The caller must therefore advance the offset itself.
    const Tondrel::TonvelTimeCode time = SampleTimeCode(sampleOffset, RateOf(workingRecord_));
    const int32_t stride = 0;
    return encoder_->WriteSample(Tondrel::kMediaAudio, 0, &address, &bytes, &stride, &time, 0);
}

Tondrel::VResult EncodeJob::WriteAudioPlanes(const uint8_t* base, uint32_t samples, uint32_t channels,
                                             uint32_t bytesPerSample, int64_t sampleOffset) {
    // The lists are held in a local that outlives the call, since only their raw pointers are
    // passed. No count goes with them.
    const AudioPlanes planes = MakeAudioPlanes(base, samples, channels, bytesPerSample);
    const Tondrel::TonvelTimeCode time = SampleTimeCode(sampleOffset, RateOf(workingRecord_));
    return encoder_->WriteSample(Tondrel::kMediaAudio, 0, planes.addresses.data(), planes.sizes.data(),
                                 planes.strides.data(), &time, 0);
}

} // namespace sarnel
