// The export run: suites, job set-up, negotiation, range, markers, and the pass and frame loops
// with their audio chunks.
#include "encoder/sarnel/ExportRun.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "encoder/sarnel/DvdIndexData.h"
#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/InputRules.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SettingsBlob.h"
#include "encoder/sarnel/TimelineMarkers.h"
#include "encoder/shared/AudioSampleConverter.h"
#include "encoder/shared/OutputHints.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

// Item numbers for the settings suite's queryItem. Negotiate reads a non-zero answer as leave to
// export that medium.
constexpr int32_t kSettingsItemAudioAllowed = 6;
constexpr int32_t kSettingsItemVideoAllowed = 7;
constexpr uint32_t kRawCompressor = 0x52415720; // "RAW "
// Places in the working record that Range sets to kRawCompressor before the host's setUpExport
// sees it.
constexpr size_t kVideoCompressor = 8;
constexpr size_t kAudioCompressor = 49;
// How many frames ahead of the one rendered the host is asked to prefetch, itself included.
constexpr int64_t kPrefetchWindow = 5;
// Entries 2 and 3 change places with 4 and 5. The map is its own inverse: entry 2 holds 4 and
// entry 4 holds 2, so it gives the same order whether it is read as source or as destination.
const std::vector<uint32_t> kChannelMap = {0, 1, 4, 5, 2, 3};

// Exact, case-sensitive match. PlanPass uses it to move the audio into pass 1, so a name missing
// here gets its audio in the last passes instead.
bool IsMpegFormat(const std::u16string& format) {
    for (const char16_t* name : {u"MPEG2-DVD", u"MPEG1", u"MPEG1-VCD", u"MPEG2", u"MPEG2-SVCD"}) {
        if (format == name) return true;
    }
    return false;
}

// Frames per second as value over scale, for example 30000 / 1001 = 29.97. A scale of 0 gives 0,
// which Range takes as a record that cannot be timed.
double RateOfRecord(const uint8_t* record) {
    const uint32_t scale = host::OutputU32(record, working::kRateScale);
    return scale != 0 ? double(host::OutputU32(record, working::kRateValue)) / scale : 0.0;
}

// One run's state; every step that fails records its result and says to go to cleanup.
class ExportRun {
public:
    // Keeps references to all three records, so they must outlive the run. RunExport holds the run
    // on its own stack for this reason.
    ExportRun(const host::HostStandardParams& parms, host::CompileRecord& compile,
              const host::RangeRecord& range)
        : parms_(parms), compile_(compile), range_(range), sequence_(compile.sequenceId) {}

    int32_t Run();

private:
    bool SetUp();
    bool Negotiate();
    bool Range();
    bool Pass(uint32_t pass, uint32_t passes);
    // prefetched is the next frame not yet asked for. Pass keeps it across calls, so no frame is
    // prefetched twice within a pass.
    bool FrameVideo(int64_t frame, int64_t* prefetched);
    // Gets and writes n samples; false to stop.
    bool WriteAudioChunk(uint32_t n);
    // An encoder failure: shown through the host and kept as the last encoder error.
    bool EncoderFailed(Tondrel::VResult code) {
        if (code == Tondrel::kVOk) return false;
        encoderError_ = code;
        job_->ReportError(code, true);
        return true;
    }
    // Replaces whatever code running_ held, a cancel included. Callers therefore test for
    // kEntryCancelled before they come here.
    void Message(int32_t id) {
        ReportHostMessage(id, sequence_);
        running_ = kEntryNoEncoder;
    }

    const host::HostStandardParams& parms_;
    host::CompileRecord& compile_;
    const host::RangeRecord& range_;
    int32_t sequence_;
    const host::RenderSuite* render_ = nullptr;
    const host::AudioSuite* audio_ = nullptr;
    const host::SettingsSuite* settings_ = nullptr;
    // Points into the compile record's settings block, which the run reads but does not free.
    const uint8_t* blob_ = nullptr;
    std::string path_;
    // The run's own copy of the host's output record. Negotiation and set-up change this copy,
    // while compile_.output keeps the host's values for comparing rates.
    uint8_t working_[host::kOutputRecordBytes] = {};
    std::unique_ptr<EncodeJob> job_;
    std::unique_ptr<encoder_shared::AudioSampleConverter> converter_;
    bool exportVideo_ = false;
    bool exportAudio_ = false;
    bool begun_ = false; // a pass began: the output file may exist
    // Export frames per host frame: a 50 fps timeline exported at 25 fps gives 0.5.
    double ratio_ = 1;
    // First frame and the frame after the last, counted at the export's rate rather than the
    // host's.
    int64_t start_ = 0;
    int64_t end_ = 0;
    uint32_t videoPasses_ = 1;
    uint32_t audioPasses_ = 1;
    // Samples per channel for the whole range. remaining_ is the part of them not yet taken in the
    // current pass.
    int64_t totalSamples_ = 0;
    int64_t remaining_ = 0;
    uint32_t chunk_ = 0;
    uint32_t bytesPerSample_ = 1;
    bool interleaved_ = true;
    // Result of the host's side, 0 to go on. Encoder errors are kept apart in encoderError_, and
    // Run joins the two at the end.
    int32_t running_ = 0;
    Tondrel::VResult encoderError_ = Tondrel::kVOk;
};

// Takes what the later steps rely on: suites, settings blob, path and job. Negotiate and Range use
// job_ and blob_ without a check, so they may run only after this returned true.
bool ExportRun::SetUp() {
    std::memcpy(working_, compile_.output, sizeof working_);
    const host::HostUtilityFuncs* utilities = parms_.suites != nullptr ? parms_.suites->utilities : nullptr;
    const host::SuiteAcquirer* basic = utilities != nullptr ? utilities->suiteAcquirer : nullptr;
    render_ = static_cast<const host::RenderSuite*>(AcquireNamed(basic, host::kRenderSuiteName));
    audio_ = static_cast<const host::AudioSuite*>(AcquireNamed(basic, host::kAudioSuiteName));
    settings_ = static_cast<const host::SettingsSuite*>(AcquireNamed(basic, host::kSettingsSuiteName));
    Module().settingsSuite = settings_;
    Module().errorSuite = static_cast<const host::ErrorSuite*>(AcquireNamed(basic, host::kErrorSuiteName));

    blob_ = static_cast<const uint8_t*>(compile_.settingsBlock);
    if (blob_ == nullptr) {
        Message(kMessageNothingToExport);
        return false;
    }
    path_ = BlobPath(blob_);
    // Zero-filled first and copied up to one byte short, so the name stays terminated. A longer
    // path is cut in the record only, and path_ keeps all of it.
    std::memset(compile_.outputFileName, 0, sizeof compile_.outputFileName);
    std::memcpy(compile_.outputFileName, path_.data(),
                std::min(path_.size(), sizeof compile_.outputFileName - 1));
    // The test host's progress display takes no title: it is started with done 0.
    if (parms_.callbacks != nullptr && parms_.callbacks->progress != nullptr &&
        parms_.callbacks->progress->start != nullptr)
        (void)parms_.callbacks->progress->start(0);

    job_ = std::make_unique<EncodeJob>(&compile_);
    const host::WindowFunctions* windows = parms_.suites != nullptr ? parms_.suites->windows : nullptr;
    if (windows != nullptr && windows->mainWindow != nullptr)
        job_->SetParentWindow(uint32_t(reinterpret_cast<uintptr_t>(windows->mainWindow())));
    job_->SetWorkingRecord(working_);
    if (EncoderFailed(job_->LoadPresetBytes(BlobI32(blob_, blob::kPresetSize), blob_ + blob::kPreset)))
        return false;
    return !EncoderFailed(job_->SetOutputPath(path_));
}

// Settles which media are exported, then lets the encoder adjust the working record to what it
// accepts.
bool ExportRun::Negotiate() {
    // Both start at 0, so without a settings suite or an answer neither medium is allowed and the
    // run ends with the nothing-to-export message.
    intptr_t audioAllowed = 0, videoAllowed = 0;
    if (settings_ != nullptr && settings_->queryItem != nullptr) {
        (void)settings_->queryItem(kSettingsItemAudioAllowed, &audioAllowed, sequence_);
        (void)settings_->queryItem(kSettingsItemVideoAllowed, &videoAllowed, sequence_);
    }
    // Starts again from the host's values, dropping any change made to the copy since SetUp gave
    // its address to the job.
    std::memcpy(working_, compile_.output, sizeof working_);
    // A medium needs three consents: the host's record asks for it, the loaded preset has it, and
    // the settings suite allows it.
    exportVideo_ =
        host::OutputU32(compile_.output, working::kExportVideo) != 0 && job_->HasVideo() && videoAllowed != 0;
    exportAudio_ =
        host::OutputU32(compile_.output, working::kExportAudio) != 0 && job_->HasAudio() && audioAllowed != 0;
    // Must be written before SetInputProperties, which reads these flags and removes from the
    // encoder a medium whose flag is 0.
    host::SetOutputU32(working_, working::kExportVideo, exportVideo_ ? 1 : 0);
    host::SetOutputU32(working_, working::kExportAudio, exportAudio_ ? 1 : 0);
    if (!exportVideo_ && !exportAudio_) {
        Message(kMessageNothingToExport);
        return false;
    }
    if (EncoderFailed(job_->SetInputProperties(working_, true))) return false;
    if (job_->Names().format == u"MPEG2-DVD") WriteIndexAndCreatorData(*job_, settings_, path_);
    return true;
}

// Turns the chosen range into export frames, has the host set up for it, then sizes the audio. It
// needs the rate left by Negotiate, because ratio_ compares the negotiated rate with the host's.
bool ExportRun::Range() {
    const double workingRate = RateOfRecord(working_);
    const double hostRate = RateOfRecord(compile_.output);
    const double hostScale = host::OutputU32(compile_.output, working::kRateScale);
    if (workingRate > 0 && hostRate > 0) {
        ratio_ = workingRate / hostRate;
        // With 0 the blob holds host frames. Otherwise the range record holds time units, and
        // dividing by the host's scale gives host frames: 100100 units at scale 1001 are 100
        // frames, or 50 export frames at ratio 0.5.
        if (BlobI32(blob_, blob::kRange) == 0) {
            start_ = RoundHalfUp(BlobI32(blob_, blob::kStart) * ratio_);
            end_ = RoundHalfUp(BlobI32(blob_, blob::kEnd) * ratio_);
        } else {
            start_ = RoundHalfUp(range_.start * ratio_ / hostScale);
            end_ = RoundHalfUp(range_.end * ratio_ / hostScale);
        }
    }
    // A rate of 0 leaves an empty range: nothing can be timed.
    if (end_ <= start_ || end_ - start_ > INT32_MAX) {
        Message(kMessageNothingToExport);
        return false;
    }
    // These two formats get a 1:1 pixel aspect. It is written before setUpExport so that the host
    // sets up with it.
    if (job_->Names().format == u"RealMedia" || job_->Names().format == u"QuickTime") {
        host::SetOutputU32(working_, working::kAspectNumerator, 1);
        host::SetOutputU32(working_, working::kAspectDenominator, 1);
    }
    host::SetOutputU32(working_, kVideoCompressor, kRawCompressor);
    host::SetOutputU32(working_, kAudioCompressor, kRawCompressor);
    const int32_t setUp =
        settings_ != nullptr && settings_->setUpExport != nullptr
            ? host::SuiteErrorToCompilerError(settings_->setUpExport(
                  working_, &compile_.afterOutput, int32_t(start_), int32_t(end_), sequence_))
            : host::kCompileErrFailed;
    if (setUp != 0) {
        Message(kMessageSettingsRefused);
        return false;
    }
    const auto frames = uint32_t(end_ - start_);
    if (EncoderFailed(job_->SetDurations(frames))) return false;
    videoPasses_ = job_->VideoPasses();
    audioPasses_ = job_->AudioPasses();

    if (exportAudio_) {
        converter_ = std::make_unique<encoder_shared::AudioSampleConverter>(
            int32_t(host::OutputU32(working_, working::kLayout)),
            int32_t(host::OutputU32(working_, working::kSampleType)),
            encoder_shared::RecordSampleRate(working_));
        bytesPerSample_ = converter_->BitDepth() / 8;
        // Duration times sample rate: 100 frames at 25 fps and 48000 Hz make 192000 samples.
        totalSamples_ = std::max<int64_t>(
            0, RoundHalfUp(double(frames) / workingRate * encoder_shared::RecordSampleRate(working_)));
        chunk_ = ExportAudioChunk(job_->AudioChunkSize(), totalSamples_, frames);
        // chunk_ is the largest n that reaches WriteAudioChunk, since both callers take the
        // smaller of chunk_ and remaining_. A larger n would not fit what is allocated here.
        converter_->Allocate(chunk_);
        converter_->SetChannelMap(kChannelMap);
    }
    if (exportVideo_) {
        const MarkerTiming timing{ratio_, hostScale, hostRate};
        AddTimelineObjects(*job_->Encoder(),
                           CollectMarkers(parms_.suites != nullptr ? parms_.suites->markers : nullptr,
                                          compile_.markers, start_, end_, timing),
                           timing);
    }
    return true;
}

// Renders one frame and hands it to the encoder. render_ must not be null, which Pass checks
// before the call.
bool ExportRun::FrameVideo(int64_t frame, int64_t* prefetched) {
    static constexpr uint32_t kFormats[] = {host::kPixelFormatBgra};
    // The first call asks for up to five frames and each later one for the next frame only: frame
    // 0 prefetches 0 to 4, frame 1 adds 5. Nothing at or past end_ is asked for.
    const int64_t until = std::min(end_, frame + kPrefetchWindow);
    for (; *prefetched < until; ++*prefetched) {
        if (render_->prefetchFrame != nullptr) (void)render_->prefetchFrame(int32_t(*prefetched), sequence_);
    }
    host::FrameInfo info{};
    running_ =
        host::SuiteErrorToCompilerError(render_->renderFrame(int32_t(frame), kFormats, 1, &info, sequence_));
    // A cancel leaves quietly with its own code. Going on to Message would show an error and turn
    // it into a failure.
    if (running_ == kEntryCancelled) return false;
    // Widened to 64 bits so that four times the width cannot overflow in the comparison below,
    // which also turns away a negative row size.
    const auto width = int64_t(host::OutputU32(working_, working::kWidth));
    const auto height = int64_t(host::OutputU32(working_, working::kHeight));
    // A frame other than the one asked for would be read beyond its rows.
    if (running_ == 0 &&
        (info.pixels == nullptr || info.height != height || info.rowBytes < 4 * width || height <= 0))
        running_ = host::kCompileErrFailed;
    if (running_ != 0) {
        Message(kMessageRenderFailed);
        return false;
    }
    // The encoder gets the last row and a negative stride, so it walks the picture from bottom to
    // top. For 480 rows of 2880 bytes, last lies 1379520 bytes in and the size is 1382400. Frame
    // numbers count from 0 at start_.
    const uint8_t* last = info.pixels + int64_t(info.rowBytes) * (height - 1);
    return !EncoderFailed(job_->WriteVideoFrame(last, uint32_t(int64_t(info.rowBytes) * height),
                                                -info.rowBytes, uint32_t(frame - start_)));
}

// The caller must already have taken n off remaining_, because the write position is worked out
// from it.
bool ExportRun::WriteAudioChunk(uint32_t n) {
    running_ =
        audio_ != nullptr && audio_->getAudio != nullptr
            ? host::SuiteErrorToCompilerError(audio_->getAudio(
                  converter_->ChannelBuffers(), int32_t(converter_->Channels()), int32_t(n), sequence_))
            : host::kCompileErrFailed;
    if (running_ == kEntryCancelled) return false;
    if (running_ != 0) {
        Message(kMessageAudioFailed);
        return false;
    }
    converter_->Convert(n);
    // Position of the chunk's first sample. With 4800 samples in chunks of 1920, the last call has
    // n = 960 and remaining_ = 0, which gives 3840.
    const int64_t offset = totalSamples_ - remaining_ - n;
    const uint32_t channels = converter_->Channels();
    if (interleaved_)
        return !EncoderFailed(
            job_->WriteAudioInterleaved(converter_->Output(), channels * bytesPerSample_ * n, offset));
    // Set again for each write because the last chunk can be shorter than chunk_.
    job_->SetAudioChunk(n);
    return !EncoderFailed(job_->WriteAudioPlanes(converter_->Output(), n, channels, bytesPerSample_, offset));
}

// Runs one pass over the whole range, interleaving at most one audio chunk with each frame, then
// writes the audio left over.
bool ExportRun::Pass(uint32_t pass, uint32_t passes) {
    const PassPlan plan =
        PlanPass(job_->Names().format, pass, passes, videoPasses_, audioPasses_, exportVideo_, exportAudio_);
    // getAudio is given no position, so a second reading from the start needs a reset. It comes
    // before BeginWriting, so a refusal here leaves no pass to end.
    if (plan.resetAudio) {
        const int32_t reset = audio_ != nullptr && audio_->reset != nullptr
                                  ? host::SuiteErrorToCompilerError(audio_->reset(sequence_))
                                  : host::kCompileErrFailed;
        if (reset != 0) {
            Message(kMessageAudioResetFailed);
            return false;
        }
    }
    if (EncoderFailed(job_->BeginWriting(pass))) return false;
    // Set only once BeginWriting succeeded. Run removes files only when it is set, so a run that
    // fails earlier leaves an existing file at that path alone.
    begun_ = true;
    // Each pass counts its audio from the full total again.
    remaining_ = totalSamples_;
    interleaved_ = job_->UsesInterleavedAudio();
    int64_t prefetched = start_;
    for (int64_t frame = start_; frame < end_; ++frame) {
        if (plan.video && (render_ == nullptr || !FrameVideo(frame, &prefetched))) {
            if (render_ == nullptr) Message(kMessageRenderFailed);
            break;
        }
        if (plan.audio) {
            const auto n = uint32_t(std::min<int64_t>(chunk_, remaining_));
            remaining_ -= n;
            if (n > 0 && !WriteAudioChunk(n)) break;
        }
        if (parms_.callbacks != nullptr && parms_.callbacks->progress != nullptr &&
            parms_.callbacks->progress->progress != nullptr)
            running_ = parms_.callbacks->progress->progress(int32_t(frame), int32_t(end_));
    }
    // A pass that began is ended here too. The result of EndWriting is dropped so that the first
    // error stays the one reported.
    if (encoderError_ != Tondrel::kVOk || running_ != 0) {
        (void)job_->EndWriting(pass);
        return false;
    }
    if (plan.audio) {
        // Truncated chunks leave a rest: 1000000 samples over 300 frames give chunks of 3333, so
        // 100 samples are still to be written here.
        while (remaining_ > 0) {
            const auto n = uint32_t(std::min<int64_t>(chunk_, remaining_));
            remaining_ -= n;
            if (!WriteAudioChunk(n)) break;
        }
    }
    if (EncoderFailed(job_->EndWriting(pass))) return false;
    // A failure of the audio after the frame loop ends the export once the pass is ended.
    return running_ == 0 && encoderError_ == Tondrel::kVOk;
}

// Runs the steps in order and stops at the first that returns false. Cleanup follows in every
// case, also after an exception.
int32_t ExportRun::Run() {
    try {
        if (SetUp() && Negotiate() && Range()) {
            // The medium with more passes sets the number, and PlanPass decides which passes the
            // other one joins.
            const uint32_t passes = std::max(videoPasses_, audioPasses_);
            for (uint32_t pass = 1; pass <= passes; ++pass) {
                if (!Pass(pass, passes)) break;
            }
        }
    } catch (...) {
        Message(kMessageExportFailed);
    }
    // The host's code comes first, so a cancel is returned as such. An encoder error matters only
    // when running_ is 0.
    int32_t result = running_;
    if (result == 0 && encoderError_ != Tondrel::kVOk) result = kEntryNoEncoder;
    try {
        // Destroyed here rather than with the run, so that the job is gone before the files are
        // removed below.
        converter_.reset();
        job_.reset(); // saves the preferences; the encoder removes its unfinished streams
    } catch (...) {
        result = kEntryNoEncoder;
    }
    // A cancelled or failed export leaves no output and no index of it: what the encoder wrote (also
    // a whole file muxed when the cancel came in the last pass) is not what the user asked for.
    if (result != 0 && begun_) {
        // Both names are tried whatever the format. A file that does not exist is no error for
        // remove, and other errors are ignored because the result is already a failure.
        for (const std::string& file : {path_, IndexPathOf(path_)}) {
            std::error_code ignored;
            std::filesystem::remove(Tondrel::HostPathOfFile(win32::detail::AnsiToWide(file.c_str())),
                                    ignored);
        }
    }
    return result;
}

} // namespace

const void* AcquireNamed(const host::SuiteAcquirer* basic, const char* name) {
    const void* suite = nullptr;
    if (basic == nullptr || basic->acquireSuiteByName == nullptr ||
        basic->acquireSuiteByName(name, host::kSuiteVersion, &suite) != host::kSuiteErrNone)
        return nullptr;
    return suite;
}

PassPlan PlanPass(const std::u16string& format, uint32_t pass, uint32_t passes, uint32_t videoPasses,
                  uint32_t audioPasses, bool exportVideo, bool exportAudio) {
    PassPlan plan;
    // Counts down to 1 in the last pass. With two video passes and one audio pass, pass 1 has left
    // = 2 and writes video only, and pass 2 has left = 1 and writes both.
    const uint32_t left = passes - pass + 1; // this pass and the ones after it
    plan.resetAudio = exportAudio && audioPasses == 2 && left == 1;
    plan.audio = exportAudio && left <= audioPasses;
    plan.video = exportVideo && left <= videoPasses;
    if (IsMpegFormat(format)) plan.audio = exportAudio && pass == 1;
    return plan;
}

uint32_t ExportAudioChunk(uint32_t encoderChunk, int64_t totalSamples, uint32_t frames) {
    uint32_t chunk = encoderChunk;
    // For 192000 samples over 100 frames this gives 1920. The test of frames avoids a division by
    // zero, and the limit keeps the quotient within 32 bits.
    if ((chunk == 0 || chunk == kUnknownAudioChunk) && frames > 0)
        chunk = uint32_t(std::min<int64_t>(totalSamples / frames, UINT32_MAX));
    if (chunk == 0 && totalSamples > 0) chunk = 1;
    return chunk;
}

int32_t RunExport(const host::HostStandardParams& parms, host::CompileRecord& compile,
                  const host::RangeRecord& range) noexcept {
    try {
        // Run has its own handlers, but an exception thrown inside them, for instance while a
        // message is shown, still ends up in the catch here.
        ExportRun run(parms, compile, range);
        return run.Run();
    } catch (...) {
        return kEntryNoEncoder;
    }
}

} // namespace sarnel
