// Audio file streams: navigation over the frames an elementary audio parser finds, and reads of
// their payload bytes.
#include "dvd/streams/AudioStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/system/Timecode.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/streams/AudioStreamShared.h"
#include "dvd/streams/ElementaryAudio.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/mpeg/AiffInfo.h"
#include "dvd/streams/mpeg/WavStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Read that ended before the bytes asked for.
constexpr int32_t kAudioReadShort = -16072;

// Out of memory: a buffer or parser could not be made.
constexpr int32_t kAudioOutOfMemory = -19021;
// A sample rate the audio streams do not take.
constexpr int32_t kAudioRateRefused = -19923;
// Side files of MPEG audio this long or longer are not time-code side files.
constexpr int64_t kAudioSideFileLimit = 64;

// Being [[noreturn]], it can end a branch without a return after it. The code goes out unchanged,
// and the text tells which operation met it.
[[noreturn]] void ThrowCode(int32_t code, const char* text) {
    ThrowDVDErrMsg(code, text);
}

// The file stream creates a file it does not find, also to read it: a source that is not there is the
// open error "file not found" instead, so that a failed import leaves no empty file under its name.
void RefuseMissingSource(const FileSpec& spec) {
    if (!spec.Exists()) ThrowCode(kFsFileNotFound, "error from audio raw file stream");
}

// The texts of the four settings of a linear PCM parser, in the order rate, bits, channels, mode.
struct PcmSetterTexts {
    const char* rate;
    const char* bits;
    const char* channels;
    const char* mode;
};

const PcmSetterTexts kPcmFromStreamInfo = {
    "error setting sampleRate from pcm stream", "error setting numBits from pcm stream",
    "error setting numChannels from pcm stream", "error setting time code mode from pcm stream"};

// Stops at the first setting the parser refuses and raises the parser's own code, so the text
// tells which of the four it was. Callers run it after ParseWith, on a parser that parser_ already
// owns, so a throw here leaks nothing.
void ConfigurePcmParser(pcm_stream& parser, double rate, int32_t bits, int32_t channels, int32_t mode) {
    int32_t rc = parser.SetSampleRate(rate);
    if (rc != 0) ThrowCode(rc, kPcmFromStreamInfo.rate);
    rc = parser.SetBitsPerSample(bits);
    if (rc != 0) ThrowCode(rc, kPcmFromStreamInfo.bits);
    rc = parser.SetChannels(channels);
    if (rc != 0) ThrowCode(rc, kPcmFromStreamInfo.channels);
    rc = parser.SetTimecodeMode(mode);
    if (rc != 0) ThrowCode(rc, kPcmFromStreamInfo.mode);
}

// A StreamInfo value as the parser's signed setting; values past its range are refused by it.
int32_t PcmSetting(uint32_t value) {
    // 16 stays 16; 3000000000 is above INT32_MAX and becomes -1 rather than some other number from
    // a narrowing cast.
    return value > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int32_t>(value);
}

} // namespace

AudioStream::AudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : DVDBaseStream(session, uniqueID, StreamDataMaker()) {
    // bound now when the record has its parameters; GetAudioEncParams binds (and creates) them
    Stream::StreamFileEditor& file = GetStreamFile();
    if (file.IsValid() && file.HasChild("AudioEncParams")) file.GetAudioEncParams(encParams_);
}

// Copies the base part and the encoder-parameter editor. Parser, buffer, raw file, position and
// durations start from their member defaults, so a clone shares no open file with its source and
// has to open navigation for itself.
AudioStream::AudioStream(const AudioStream& other) : DVDBaseStream(other), encParams_(other.encParams_) {}

AudioStream::~AudioStream() {
    try {
        // A virtual call in a destructor reaches this class's version, not one of a derived class
        // that is already gone. A derived class with resources of its own therefore closes them in
        // its own destructor, as WaveStream does. An exception leaving a destructor would end the
        // program, hence the catch.
        CloseNavigation();
    } catch (...) {
        // closing releases only memory and file handles
    }
}

bool AudioStream::IsDataAvailable() {
    return !IsProxy() && HasSourceFile();
}

int64_t AudioStream::GetAverageBitRate() {
    const double duration = GetDuration();
    // Written as a negated test so that a NaN duration gives 0 as well, along with zero and
    // negative ones. Otherwise 480000 bytes over 2.5 s give 480000 * 8 / 2.5 = 1536000 bits per
    // second.
    if (!(duration > 0.0)) return 0;
    return std::llround(static_cast<double>(GetSize(false)) * 8.0 / duration);
}

// With a source file the answer is the size stored in StreamInfo. Without one it is estimated from
// duration and bit rate: 10 s at 448000 bits per second give 560000 bytes. The flag is ignored,
// and a failure on the way shows as 0, so 0 can also mean "unknown".
uint64_t AudioStream::GetSize(bool) {
    try {
        if (HasSourceFile()) return GetStreamInfo().GetSize();
        const double bytes = GetDuration() * GetStreamInfo().GetBitRate() / 8.0;
        // The upper bound lies just below 2^64, which keeps the cast to uint64_t defined; the
        // negated test also turns NaN into 0.
        if (!(bytes > 0.0) || bytes >= 1.8e19) return 0;
        return static_cast<uint64_t>(bytes);
    } catch (...) {
        return 0;
    }
}

// Lets seeks and steps open navigation on demand. Once it returns, parser_ is set and can be used
// without another test.
void AudioStream::RequireParser() {
    OpenNavigation();
    if (!parser_) ThrowStreamMessage(kStreamNotInitialized);
}

// rawFile_ must be set. For a WaveStream it is the WAV reader and not the file on disk, so the
// size is the one the reader reports.
int64_t AudioStream::RawFileSize() {
    int64_t size = 0;
    const int32_t rc = rawFile_->GetSize(&size);
    if (rc != 0) ThrowDVDErr(rc);
    return size;
}

bool AudioStream::ReadRaw(int64_t pos, void* buf, uint32_t n) {
    uint32_t got = 0;
    const int32_t rc = buffer_->ReadAt(pos, buf, n, &got);
    // A code that comes along with the full count is ignored: a read that ends exactly at the end
    // of the file still succeeds.
    if (rc != 0 && got != n) {
        if (got == 0 && rc == -1) return false; // -1: the end of the file
        ThrowDVDErr(rc);
    }
    return got == n;
}

void AudioStream::OpenRawFile(const FileSpec& spec) {
    // Returns without an error when there is nothing to open, so a caller that needs the file has
    // to test buffer_ afterwards.
    if (rawFile_ || IsProxy() || !HasSourceFile()) return;
    RefuseMissingSource(spec);
    // The stream's constructor takes a pointer to a spec that is not const.
    FileSpec copy = spec;
    std::unique_ptr<universal_file_rt_stream> file;
    try {
        file = std::make_unique<universal_file_rt_stream>(&copy, kFileStreamRead);
    } catch (const KV_X& error) {
        // Errors of the DVD domain get the context text added; those of another domain pass on
        // untouched, since their numbers mean nothing as DVD codes.
        if (error.GetDomain() != kDomainDVD) throw;
        ThrowCode(error.GetError(), "error from audio raw file stream");
    }
    // The constructor can also succeed and leave its error in the object. It is tested while the
    // file is still local, so a failed open leaves rawFile_ empty and a later call tries again.
    const int32_t rc = file->GetError();
    if (rc != 0) ThrowCode(rc, "error from audio raw file stream");
    rawFile_ = std::move(file);
    // The buffer keeps a plain pointer to the raw file, so it has to be released before rawFile_.
    buffer_ = std::make_unique<buffered_rt_stream>(rawFile_.get(), kAudioFileBuffer, 0);
}

void AudioStream::CheckSetter(int32_t rc, const char* what) {
    if (rc != 0) ThrowCode(rc, what);
}

// Binds anew at each call, so the editor follows the stream file as it is now and not the one seen
// at construction.
void AudioStream::BindEncParams() {
    LoadSession();
    Stream::StreamFileEditor& file = GetStreamFile();
    if (!file.IsValid()) ThrowStreamMessage(kStreamNotInitialized);
    file.GetAudioEncParams(encParams_);
}

Stream::AudioEncParamsEditor& AudioStream::GetAudioEncParams() {
    BindEncParams();
    return encParams_;
}

EditorBase& AudioStream::GetEncoderParams() {
    return GetAudioEncParams();
}

void AudioStream::CopyEncoderParams(const EditorBase& streamFile) {
    CopyAudioEncParams(streamFile, GetAudioEncParams());
}

void AudioStream::SetupInfoFromLowerStream() {
    if (!parser_) ThrowKVErr(1);
    dataStartTime_ = parser_->GetStartTime();
    // SetFormat compares the rate for equality, so 44099.99 has to become 44100 first. A rate
    // outside the range of the cast becomes 0, which SetFormat then refuses.
    const double rate = std::round(parser_->GetSampleRate());
    const uint32_t sampleRate = rate > 0.0 && rate < 4.0e9 ? static_cast<uint32_t>(rate) : 0;
    // Negative parser values become 0; cast directly, -1 would be stored as 4294967295.
    SetFormat(sampleRate, static_cast<uint32_t>(std::max(parser_->GetBitsPerSample(), 0)),
              static_cast<uint32_t>(std::max(parser_->GetChannels(), 0)),
              static_cast<uint32_t>(std::max(parser_->GetBitRate(), 0)),
              static_cast<uint32_t>(std::max(parser_->GetTimecodeMode(), 0)));
}

void AudioStream::SetFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels, uint32_t bitRate,
                            uint32_t tcFormat) {
    LoadSession();
    Stream::StreamInfoEditor& info = GetStreamInfo();
    info.SetNumChannels(channels);
    if (sampleRate != 44100 && sampleRate != 48000 && sampleRate != 96000)
        ThrowStreamMessageWithContext(kAudioRateRefused,
                                      "invalid audio sampling rate, must be 44.1k, 48k or 96k");
    info.SetSampleRate(sampleRate);
    info.SetSampleSize(sampleSize);
    info.SetTCFormat(tcFormat);
    info.SetBitRate(bitRate);
}

void AudioStream::StoreStreamInfo() {
    if (!parser_) ThrowKVErr(1);
    // Zero is the mark for "not measured yet": LoadNavigation, or MeasureFromFile for MPEG audio,
    // sets the duration from the frame count.
    if (streamDuration_ == 0.0)
        ThrowStreamMessageWithContext(kStreamNotInitialized, "SetupInfoFromLowerStream not yet called");
    LoadSession();
    GetStreamInfo().SetDuration(streamDuration_);
    const uint64_t size = GetSizeBetween(0.0, streamDuration_, false);
    GetStreamInfo().SetSize(size);
    GetStreamInfo().SetAssetModDate(GetDataModDate());
    MarkSessionModified();
}

// Measures the new file in one go: open, copy the parser's format to StreamInfo, then store
// duration, size and date. Navigation is closed again on both ways out, so the file does not stay
// open after an import.
void AudioStream::UpdateFromSource(const FileSpec& spec) {
    DVDBaseStream::UpdateFromSource(spec);
    CloseNavigation(); // navigation of a previous file describes nothing now
    try {
        OpenNavigation();
        SetupInfoFromLowerStream();
        StoreStreamInfo();
        // The tolerance is one frame, taken from unit_, so this has to come while navigation of
        // the new file is loaded. With frames of 0.032 s a start time of 0.02 s is not written,
        // while -0.5 s is, because the absolute value counts.
        if (std::fabs(GetDataStartTime()) > GetStartTimeTolerance()) {
            LoadSession();
            GetStreamInfo().SetStartTime(GetDataStartTime());
        }
    } catch (...) {
        CloseNavigation();
        throw;
    }
    CloseNavigation();
}

void AudioStream::ParseWith(dvd_audio_stream* parser, const char* what) {
    // Ownership is taken before parsing, so the parser is not leaked when Parse fails. A caller's
    // plain pointer to it stays usable as long as parser_ is not reset.
    parser_.reset(parser);
    const int32_t rc = parser_->Parse();
    if (rc != 0) ThrowCode(rc, what);
}

// Turns a parsed and configured parser into the state the steps work on: payload size, prefix
// length, stride, frame count, duration, and the position of frame 0. It has to run after
// PrepareNavigation has set parser_.
void AudioStream::LoadNavigation() {
    if (!parser_) ThrowStreamMessage(kStreamNotInitialized);
    unit_ = FirstAudioUnit(*parser_, static_cast<uint32_t>(GetStreamInfo().GetStreamClassType()));
    // Three sizes must not be mixed up: unit_.size is a frame's payload, headerLength_ the prefix
    // before it, stride_ the distance from one frame start to the next.
    unit_.size = static_cast<uint32_t>(std::max(parser_->GetFrameBytes(), 0));
    headerLength_ = static_cast<uint32_t>(std::max(parser_->GetFramePrefixSize(), 0));
    stride_ = static_cast<uint32_t>(std::max(parser_->GetFrameSize(), 0));
    // ReadData divides by the payload size, and GetSizeBetween subtracts it from the stride as
    // unsigned numbers, so zero sizes and a payload that does not fit its frame are refused here.
    // The fit is not tested where frame sizes vary, and a NaN duration fails the last test.
    if (stride_ == 0 || unit_.size == 0 || (FramesShareOneSize() && headerLength_ + unit_.size > stride_) ||
        !(unit_.duration > 0.0))
        ThrowStreamMessageWithContext(kStreamNotInitialized, "audio frames have no size or duration");
    int32_t frame = 0;
    if (rawFile_) {
        // Rounding down leaves an incomplete frame at the end of the file out of the count, and
        // the duration follows from the whole frames.
        int64_t end = RawFileSize();
        parser_->OffsetToFrame(&frame, &end, kFrameRoundDown);
        parser_->FrameToTime(&streamDuration_, &frame);
        frameCount_ = static_cast<uint32_t>(frame);
    } else {
        // Without an open file the stored duration is the only source for the frame count. The
        // parser gets it by pointer, and the value it leaves there becomes the stream's duration.
        double end = GetDuration();
        parser_->TimeToFrame(&frame, &end, kFrameRoundDown);
        streamDuration_ = end;
        frameCount_ = static_cast<uint32_t>(frame);
    }
    // Navigation starts at the parser's base offset, which lies beyond 0 when a header or other
    // bytes come before the first frame.
    firstFrame_ = static_cast<uint32_t>(parser_->GetBaseOffset() & 0xFFFFFFFF);
    frameIndex_ = 0;
    currentPosition_ = parser_->GetBaseOffset();
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
}

// Moves to the frame nearest to the time and takes over the time that the parser leaves in t, so
// the position reached can differ from the one asked for. Frame and offset come from the parser;
// no header is read from the file here.
bool AudioStream::SeekToTime(double seconds) {
    RequireParser();
    int32_t frame = 0;
    double t = seconds;
    parser_->TimeToFrame(&frame, &t, kFrameRoundNearest);
    frameIndex_ = static_cast<uint32_t>(frame);
    unit_.presentationTime = t;
    int64_t pos = 0;
    parser_->FrameToOffset(&pos, &frame);
    currentPosition_ = pos;
    unit_.secondPosition = static_cast<uint64_t>(pos);
    // Payload bytes before this frame, without prefixes: frame 10 with 1792 payload bytes starts
    // at 17920.
    unit_.bytePosition = static_cast<uint64_t>(unit_.size) * frameIndex_;
    if (frameIndex_ <= frameCount_) return true;
    unit_.presentationTime = streamDuration_;
    unit_.bytePosition = static_cast<uint64_t>(unit_.size) * frameCount_;
    if (rawFile_) {
        currentPosition_ = RawFileSize();
        unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    }
    return false;
}

// Steps by arithmetic alone, without reading the file. That holds because frames lie one stride
// apart; MPEGAudioStream overrides it for rates where they do not.
bool AudioStream::NextAccessUnit() {
    RequireParser();
    ++frameIndex_;
    currentPosition_ += stride_;
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    unit_.bytePosition = static_cast<uint64_t>(unit_.size) * frameIndex_;
    // Computed from the index instead of adding a duration at each step, so rounding errors do not
    // pile up over a long file.
    unit_.presentationTime = frameIndex_ * unit_.duration;
    if (frameIndex_ < frameCount_) return true;
    unit_.presentationTime = streamDuration_;
    if (rawFile_) {
        currentPosition_ = RawFileSize();
        unit_.bytePosition = static_cast<uint64_t>(currentPosition_);
        unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    }
    return false;
}

bool AudioStream::PrevAccessUnit() {
    RequireParser();
    // At the first frame nothing moves and the record stays as it is.
    if (frameIndex_ == 0) return false;
    --frameIndex_;
    currentPosition_ -= stride_;
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    unit_.bytePosition = static_cast<uint64_t>(unit_.size) * frameIndex_;
    unit_.presentationTime = frameIndex_ * unit_.duration;
    return true;
}

const VideoAccessUnit* AudioStream::GetCurrentAccessUnit() {
    RequireParser();
    // Points to the member itself: the next seek or step changes what the caller sees, and the
    // pointer ends with the stream.
    return &unit_;
}

bool AudioStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    const bool ok = SeekToTime(seconds);
    // Read after the seek, so it holds the start of the frame reached, or the stream's duration
    // when the seek went past the end.
    reachedSeconds = unit_.presentationTime;
    return ok;
}
// Audio has no groups of pictures, so one access unit stands for one group. The virtual calls make
// the three GOP methods follow the stepping rules of a derived class.
bool AudioStream::NextGOP() {
    return NextAccessUnit();
}
bool AudioStream::PrevGOP() {
    return PrevAccessUnit();
}
const VideoAccessUnit* AudioStream::GetCurrentGOP() {
    return GetCurrentAccessUnit();
}

// Counts payload bytes between two times. It goes from the cheapest source to the dearest: bit
// rate when there is no source file, the stored size for the whole duration, and the parser last.
// Failures while getting that far give 0 instead of an exception.
uint64_t AudioStream::GetSizeBetween(double t0, double t1, bool) {
    try {
        if (!HasSourceFile()) {
            const double bytes = (t1 - t0) * GetStreamInfo().GetBitRate() / 8.0;
            return bytes > 0.0 && bytes < 1.8e19 ? static_cast<uint64_t>(bytes) : 0;
        }
        // A span within 0.00001 s of the stored duration takes the stored size and needs no open
        // navigation.
        if (std::fabs(t1 - t0 - GetStreamInfo().GetDuration()) < 0.00001) return GetStreamInfo().GetSize();
        if (!HasNavigationData()) return 0;
        OpenNavigation();
        if (!parser_) return 0;
    } catch (...) {
        return 0;
    }
    int32_t f0 = 0;
    int32_t f1 = 0;
    int64_t p0 = 0;
    int64_t p1 = 0;
    parser_->TimeToOffset(&p0, &t0, kFrameRoundNearest);
    parser_->TimeToOffset(&p1, &t1, kFrameRoundNearest);
    parser_->OffsetToFrame(&f0, &p0, kFrameRoundDown);
    parser_->OffsetToFrame(&f1, &p1, kFrameRoundDown);
    // Takes the non-payload bytes of each frame off the distance in the file. With a stride of
    // 1004, a payload of 1000 and 10 frames in between, 10040 - 4 * 10 = 10000 bytes remain.
    const int64_t size = p1 - p0 - static_cast<int64_t>(stride_ - unit_.size) * (f1 - f0);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

// Delivers payload bytes, with `position` counted from the start of the current frame's payload
// and running on into later frames. Prefixes are skipped and swapped samples put in order. The
// current frame does not move, so reads may be repeated. The result is the full length or an
// exception; a length of 0 or less and a negative position give 0.
int64_t AudioStream::ReadData(void* buffer, int64_t length, int64_t position) {
    OpenData();
    if (buffer == nullptr || !parser_) ThrowStreamMessage(kStreamNotInitialized);
    if (length <= 0 || position < 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t unitSize = unit_.size;
    const int64_t k = position / unitSize;
    int64_t r = position % unitSize;
    // With payload 1000, prefix 4 and stride 1004, position 2500 means k = 2 and r = 500: the byte
    // lies 2 * 1004 + 4 + 500 = 2512 bytes after the current frame's start.
    int64_t filePos = currentPosition_ + k * stride_ + headerLength_ + r;
    int64_t remaining = length;
    const bool swapped = parser_->GetByteOrder() == 0;
    if (swapped && (r & 1) != 0) {
        // the first byte asked is the second of a swapped pair: it is stored just before
        if (!ReadRaw(filePos - 1, out, 1)) ThrowDVDErr(kAudioReadShort);
        ++out;
        ++filePos;
        ++r;
        --remaining;
        // That single byte may have been the last of its payload; the next one then lies behind
        // the gap and the prefix of the following frame.
        if (r == unitSize) {
            r = 0;
            filePos += headerLength_ + (stride_ - headerLength_ - unitSize);
        }
    }
    // Swapping starts here and not at the buffer's start, since a leading odd byte is already in
    // its final place. From here on the data lines up with the pairs in the file.
    uint8_t* const swapStart = out;
    int64_t copied = 0;
    while (remaining > 0) {
        // Keeps a read inside one payload, so no prefix bytes reach the caller's buffer.
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(remaining, unitSize - r));
        uint32_t got = 0;
        const int32_t rc = buffer_->ReadAt(filePos, out, n, &got);
        // No progress ends the loop: a real error keeps its code, while the end of the file (-1)
        // becomes the short-read code.
        if (got == 0) ThrowDVDErr(rc != 0 && rc != -1 ? rc : kAudioReadShort);
        // The end-of-file code together with some bytes is let through: the bytes count, and the
        // next round finds nothing more and raises the short read.
        if (rc != 0 && rc != -1 && got != n) ThrowDVDErr(rc);
        out += got;
        copied += got;
        remaining -= got;
        r += got;
        filePos += got;
        if (r == unitSize) {
            // on to the next frame's payload, past its prefix and anything between frames
            filePos += static_cast<int64_t>(stride_) - unitSize;
            r = 0;
        }
    }
    if (swapped) {
        // Done after the loop, because the buffered read may return a piece that ends in the
        // middle of a pair.
        for (int64_t i = 0; i + 1 < copied; i += 2) std::swap(swapStart[i], swapStart[i + 1]);
        // Example: three bytes are asked of 11 22 33 44 in the file. The loop reads 11 22 33 and
        // the swap gives 22 11 33; the third byte has to be 44, which lies at filePos, so it
        // replaces 33.
        if ((copied & 1) != 0) {
            // the last byte is the first of a pair: its partner in the file comes next
            if (!ReadRaw(filePos, &swapStart[copied - 1], 1)) ThrowDVDErr(kAudioReadShort);
        }
    }
    return length;
}

void AudioStream::OpenData() {
    // Refused before navigation opens, so a proxy gets its own error code and not one from the
    // parser.
    if (IsProxy() || !HasSourceFile()) ThrowStreamMessage(kStreamProxyUnsupported);
    OpenNavigation();
    dataOpen_ = true;
}

void AudioStream::CloseData() {
    dataOpen_ = false;
    // Closing the data gives up navigation too; a later read goes through OpenData and opens it
    // again.
    CloseNavigation();
}

// The parser reads through the buffer and the buffer through the raw file, so they go in that
// order. The flag is looked at before the base class has its turn at closing.
void AudioStream::CloseNavigation() {
    if (navigationOpen_) {
        parser_.reset();
        buffer_.reset();
        rawFile_.reset();
    }
    DVDBaseStream::CloseNavigation();
}

void AudioStream::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
}

std::string AudioStream::GetDataFileExtension() {
    return "pcm";
}

double AudioStream::GetDataStartTime() {
    return dataStartTime_;
}

// Meaningful once LoadNavigation has filled unit_; UpdateFromSource asks for it before it closes
// navigation.
double AudioStream::GetStartTimeTolerance() {
    return unit_.duration;
}

// ---- AC-3 and DTS

AC3AudioStream::AC3AudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

DVDBaseStream* AC3AudioStream::Clone() const {
    return new AC3AudioStream(*this);
}

void AC3AudioStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    // OpenRawFile returns quietly for a proxy or a missing source setting; an empty buffer_ is the
    // sign of it. The parser has to read frames from the file, so there is nothing to navigate
    // then.
    if (!buffer_)
        ThrowStreamMessageWithContext(kStreamNotEncoded,
                                      "Navigation services are not available, no raw file");
    ParseWith(new ac3_stream(buffer_.get()), "error parsing ac3 audio stream");
}

DTSAudioStream::DTSAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

DVDBaseStream* DTSAudioStream::Clone() const {
    return new DTSAudioStream(*this);
}

// Same path as AC-3, with the DTS parser over the buffer.
void DTSAudioStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    if (!buffer_)
        ThrowStreamMessageWithContext(kStreamNotEncoded,
                                      "Navigation services are not available, no raw file");
    ParseWith(new dts_stream(buffer_.get()), "error parsing dts audio stream");
}

// ---- MPEG audio

MPEGAudioStream::MPEGAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

DVDBaseStream* MPEGAudioStream::Clone() const {
    return new MPEGAudioStream(*this);
}

bool MPEGAudioStream::IsDataAvailable() {
    if (!AudioStream::IsDataAvailable()) return false;
    FileRef navData;
    GetStreamFile().GetMPEGAudioNavDataFile(navData);
    return !navData.IsEmpty();
}

const VideoAccessUnit* MPEGAudioStream::GetCurrentAccessUnit() {
    if (HasNavigationData()) RequireParser();
    return &unit_;
}

void MPEGAudioStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    if (!buffer_)
        ThrowStreamMessageWithContext(kStreamNotEncoded,
                                      "Navigation services are not available, no raw file");
    ParseWith(new mpeg_audio_stream(buffer_.get()), "error parsing mpeg audio stream");
    // Has to follow ParseWith, since it sets values on parser_.
    ReadSideFile();
}

// Optional input: a file that is absent, too long, unreadable or not a time code leaves the
// parser's start time and mode as parsed, without an error. The suffix is added to the whole name,
// so "a.mpa" looks for "a.mpa.ts".
void MPEGAudioStream::ReadSideFile() {
    std::string text;
    try {
        FileSpec side(GetDataPath() + ".ts");
        if (!side.IsSet() || !side.Exists()) return;
        if (side.GetSize() >= kAudioSideFileLimit) return;
        universal_file_rt_stream file(&side, kFileStreamRead);
        char bytes[kAudioSideFileLimit] = {};
        uint32_t got = 0;
        if (file.ReadAt(0, bytes, sizeof bytes, &got) != 0 && got == 0) return;
        // Tests the bytes really read as well, since the file can grow after its size was asked.
        if (got >= kAudioSideFileLimit) return;
        text.assign(bytes, got);
    } catch (...) {
        return; // a side file that cannot be read is no side file
    }
    double seconds = 0.0;
    TCMode mode = 0;
    // Both values are set together or not at all, and a start time that is infinite or NaN does
    // not reach the parser.
    if (ParseTimecodeHeader(text, &seconds, &mode) != 0 || !std::isfinite(seconds)) return;
    parser_->SetStartTime(seconds);
    parser_->SetTimecodeMode(mode);
}

void MPEGAudioStream::SetupInfoFromLowerStream() {
    // Comes first because it writes the sample rate that the test for 48000 below reads back.
    AudioStream::SetupInfoFromLowerStream();
    auto* mpeg = static_cast<mpeg_audio_stream*>(parser_.get());
    // The layer bits of an MPEG audio header count downwards: 3 is Layer I, 2 Layer II, 1 Layer
    // III. Bits 2 give layer 2, stored as 1; the reserved value 0 gives 4, which is out of range
    // and stored as 0.
    const int32_t layer = 4 - mpeg->GetLayerBits(); // 1, 2 or 3
    GetStreamInfo().SetLayer(
        static_cast<M1ATypes::eMPEGAudioLayer>(layer >= 1 && layer <= 3 ? layer - 1 : 0));
    if (GetStreamInfo().GetSampleRate() != 48000 && rawFile_) {
        frameIndex_ = 0;
        currentPosition_ = 0;
        unit_.secondPosition = 0;
        unit_.bytePosition = 0;
        // Reads the header at currentPosition_, so the position has to be back at the start of the
        // file before this call.
        MeasureFromFile();
    }
}

// Asks the parser and not StreamInfo: LoadNavigation uses it during an import, when StreamInfo may
// not yet hold the rate of the new file.
bool MPEGAudioStream::FramesShareOneSize() {
    return parser_ && parser_->GetSampleRate() == 48000.0;
}

// Reads the stored rate, so methods can choose their path before navigation is open.
bool MPEGAudioStream::Is48k() {
    return GetStreamInfo().GetSampleRate() == 48000;
}

// Needs a parser. Works out the mean frame length once and keeps it; nominalInt_ 0 means "not
// computed". A frame of 1152 samples takes 144 * bit rate / sample rate bytes: 192000 bits per
// second give about 626.94, so nominalInt_ is 626 and real frames have 626 or 627 bytes.
void MPEGAudioStream::ComputeNominal() {
    if (nominalInt_ != 0) return;
    auto* mpeg = static_cast<mpeg_audio_stream*>(parser_.get());
    const int32_t bitRate = mpeg->GetBitRateIndex() == 0 ? 0 : parser_->GetBitRate();
    // free format (0) or a damaged rate gives no frame size: refuse instead of dividing by it
    if (bitRate <= 0) ThrowStreamMessageWithContext(kStreamNotSupported, "MPEG audio bit rate is 0");
    nominal_ = bitRate * 144.0 / 44100.0;
    nominalInt_ = static_cast<uint32_t>(nominal_);
    // Header reads take 4 bytes, so a frame must be at least that long.
    if (nominalInt_ < 4) ThrowStreamMessageWithContext(kStreamNotSupported, "MPEG audio bit rate too low");
}

// The padding flag is bit 1 of the third header byte: with 0xA2 there, (0xA2 >> 1) & 1 = 1 and a
// 626-byte frame has 627 bytes. A failed read leaves the unit size as it was.
bool MPEGAudioStream::ReadUnitSizeAt(int64_t pos) {
    uint8_t header[4] = {};
    if (!ReadRaw(pos, header, 4)) return false;
    unit_.size = nominalInt_ + ((header[2] >> 1) & 1);
    return true;
}

// Puts the record on the end of the file, with the index one past the last frame. Its result is
// false so that seeks and steps can return it directly.
bool MPEGAudioStream::EndOfStream() {
    unit_.presentationTime = streamDuration_;
    currentPosition_ = RawFileSize();
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    unit_.bytePosition = static_cast<uint64_t>(currentPosition_);
    frameIndex_ = frameCount_;
    return false;
}

void MPEGAudioStream::LoadNavigation() {
    AudioStream::LoadNavigation();
    if (parser_->GetSampleRate() == 48000.0 || !rawFile_) return;
    // Drops the length kept from a file opened before, so that ComputeNominal works with the bit
    // rate of this one.
    nominalInt_ = 0;
    MeasureFromFile();
}

void MPEGAudioStream::MeasureFromFile() {
    ComputeNominal();
    if (!ReadUnitSizeAt(currentPosition_)) unit_.size = nominalInt_;
    const double fileSize = static_cast<double>(RawFileSize());
    // Divides by the exact mean and not by the whole number, whose error would grow with the file:
    // 6269388 bytes / 626.9388 make 10000 frames, or about 261.22 s.
    frameCount_ = static_cast<uint32_t>(std::llround(fileSize / nominal_));
    streamDuration_ = frameCount_ * kTicksPerFrame / kTicksPerSecond;
}

// Away from 48 kHz a frame's offset cannot be calculated exactly, so the seek estimates it and
// then searches for the header there.
bool MPEGAudioStream::SeekToTime(double seconds) {
    if (Is48k()) return AudioStream::SeekToTime(seconds);
    RequireParser();
    ComputeNominal();
    const int64_t fileSize = RawFileSize();
    const double ticks = std::round(seconds * kTicksPerSecond);
    // One second is 1323000000 ticks; divided by 34560000 that is 38.28, so frame 38 is the
    // nearest.
    const double index = std::round(ticks / kTicksPerFrame);
    // Negative and NaN times fail the first test and, like times past the last frame, leave the
    // stream at its end with false.
    if (!(index >= 0.0) || index > frameCount_) return EndOfStream();
    // Starts half a frame early so that the expected header falls in the middle of the window. At
    // 192000 bits per second frame 38 is expected near 23823 and the search starts at 23510. Frame
    // 0 would start below 0 and is held there.
    const int64_t candidate = std::max<int64_t>(0, static_cast<int64_t>(nominal_ * index - nominal_ / 2.0));
    if (candidate < fileSize - static_cast<int64_t>(nominalInt_)) {
        std::unique_ptr<uint8_t[]> window(new uint8_t[nominalInt_]);
        if (ReadRaw(candidate, window.get(), nominalInt_)) {
            // Stops two bytes early because the byte with the padding flag is read along with the
            // two sync bytes.
            for (uint32_t i = 0; i + 2 < nominalInt_; ++i) {
                // FF FC and FF FD are the start of an MPEG-1 Layer II header, with and without
                // CRC. The first match in the window is taken.
                if (window[i] == 0xFF && (window[i + 1] == 0xFC || window[i + 1] == 0xFD)) {
                    currentPosition_ = candidate + i;
                    unit_.size = nominalInt_ + ((window[i + 2] >> 1) & 1);
                    frameIndex_ = static_cast<uint32_t>(index);
                    unit_.presentationTime = frameIndex_ * kTicksPerFrame / kTicksPerSecond;
                    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
                    unit_.bytePosition = static_cast<uint64_t>(currentPosition_);
                    return true;
                }
            }
        }
        // no whole header in the window: treated as the end of the stream
    }
    return EndOfStream();
}

bool MPEGAudioStream::NextAccessUnit() {
    if (Is48k()) return AudioStream::NextAccessUnit();
    RequireParser();
    ComputeNominal();
    // The last position from which a frame of nominal length still fits into the file.
    const int64_t limit = RawFileSize() - nominalInt_;
    if (currentPosition_ > limit) return EndOfStream();
    // Uses the size of the frame being left, padding included, so it has to come before
    // ReadUnitSizeAt replaces that size.
    currentPosition_ += unit_.size;
    ++frameIndex_;
    if (currentPosition_ > limit || !ReadUnitSizeAt(currentPosition_)) return EndOfStream();
    unit_.presentationTime = frameIndex_ * kTicksPerFrame / kTicksPerSecond;
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    unit_.bytePosition = static_cast<uint64_t>(currentPosition_);
    return true;
}

// Nothing in the file tells the length of the frame before, so the step tries the padded length
// first and looks for a header there.
bool MPEGAudioStream::PrevAccessUnit() {
    if (Is48k()) return AudioStream::PrevAccessUnit();
    RequireParser();
    ComputeNominal();
    if (frameIndex_ == 0) {
        currentPosition_ = 0;
        unit_.secondPosition = 0;
        unit_.bytePosition = 0;
        return false;
    }
    --frameIndex_;
    // From 10000 with a nominal 626 it looks at 9373. A header there means a padded frame of 627
    // bytes; otherwise the frame is taken to start at 9374 with 626 bytes.
    currentPosition_ = std::max<int64_t>(0, currentPosition_ - (nominalInt_ + 1));
    // Zeroed, so that a read which returns false looks like "no header here".
    uint8_t header[8] = {};
    ReadRaw(currentPosition_, header, 8);
    if (header[0] == 0xFF && (header[1] == 0xFC || header[1] == 0xFD)) {
        unit_.size = nominalInt_ + 1;
    } else {
        unit_.size = nominalInt_;
        ++currentPosition_;
    }
    unit_.presentationTime = frameIndex_ * kTicksPerFrame / kTicksPerSecond;
    unit_.secondPosition = static_cast<uint64_t>(currentPosition_);
    unit_.bytePosition = static_cast<uint64_t>(currentPosition_);
    return true;
}

// Estimates from the mean frame length instead of visiting frames. At 192000 bits per second, 0 to
// 10 s are 382.8125 frames of 626.9388 bytes, about 240000 bytes. Failures give 0, as in the base
// version.
uint64_t MPEGAudioStream::GetSizeBetween(double t0, double t1, bool wholeUnits) {
    try {
        if (Is48k() || !HasSourceFile()) return AudioStream::GetSizeBetween(t0, t1, wholeUnits);
        if (std::fabs(t1 - t0 - GetStreamInfo().GetDuration()) < 0.00001) return GetStreamInfo().GetSize();
        RequireParser();
        ComputeNominal();
        const int64_t fileSize = RawFileSize();
        const double size =
            nominal_ * (std::round(t1 * kTicksPerSecond) - std::round(t0 * kTicksPerSecond)) / kTicksPerFrame;
        if (!(size > 0.0)) return 0;
        // A span that comes within one frame of the file's length counts as the whole file.
        if (size > static_cast<double>(fileSize - nominalInt_)) return static_cast<uint64_t>(fileSize);
        return static_cast<uint64_t>(size);
    } catch (...) {
        return 0;
    }
}

// Away from 48 kHz `position` is a plain byte distance from the current frame's start, and whole
// frames are delivered with their headers. The buffer is filled completely or an exception is
// raised.
int64_t MPEGAudioStream::ReadData(void* buffer, int64_t length, int64_t position) {
    if (Is48k()) return AudioStream::ReadData(buffer, length, position);
    OpenData();
    if (buffer == nullptr || !parser_) ThrowStreamMessage(kStreamNotInitialized);
    if (length <= 0 || position < 0) return 0;
    // ReadRaw takes a 32-bit count; a longer request would be cut by the cast below.
    if (length > UINT32_MAX) ThrowDVDErr(kAudioReadShort);
    if (!ReadRaw(currentPosition_ + position, buffer, static_cast<uint32_t>(length)))
        ThrowDVDErr(kAudioReadShort);
    return length;
}

// ---- Linear PCM: headerless files, WAV and AIFF

PCMAudioStream::PCMAudioStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

DVDBaseStream* PCMAudioStream::Clone() const {
    return new PCMAudioStream(*this);
}

// Does not insist on a file, unlike AC-3, DTS and MPEG audio: buffer_ is null when OpenRawFile had
// nothing to open, and LoadNavigation then counts frames from the stored duration.
void PCMAudioStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    Stream::StreamInfoEditor& info = GetStreamInfo();
    const int64_t offset = info.GetFileOffset();
    // The nothrow form lets a failed allocation come out as a DVD error code instead of
    // std::bad_alloc.
    auto* parser = new (std::nothrow) pcm_stream(buffer_.get(), offset);
    if (parser == nullptr) ThrowStreamMessage(kAudioOutOfMemory);
    ParseWith(parser, "error parsing pcm audio stream");
    ConfigurePcmParser(*parser, info.GetSampleRate(), PcmSetting(info.GetSampleSize()),
                       PcmSetting(info.GetNumChannels()), PcmSetting(info.GetTCFormat()));
}

// Measures a file whose format is already in StreamInfo, since PrepareNavigation configures the
// parser from there. The progress callback is not called.
void PCMAudioStream::BuildNavigation(DVDProgressProc, void*) {
    OpenNavigation();
    SetupInfoFromLowerStream();
    StoreStreamInfo();
    CloseNavigation();
}

void PCMAudioStream::UpdateFromSource(const FileSpec& spec) {
    DVDBaseStream::UpdateFromSource(spec);
}

void PCMAudioStream::SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                                    uint64_t fileOffset, uint32_t tcFormat, double startSeconds) {
    LoadSession();
    // the field holds 32 bits: a larger offset would be stored cut and read the wrong bytes
    if (fileOffset > UINT32_MAX) ThrowDVDErrMsg(kStreamNotSupported, "PCM file offset beyond 32 bits");
    dataStartTime_ = startSeconds;
    if (fileOffset != 0) GetStreamInfo().SetFileOffset(static_cast<uint32_t>(fileOffset));
    // The first factor is widened, so the product is formed in 64 bits. 24 bits * 96000 * 8
    // channels = 18432000 fits the field; a product beyond 32 bits is stored as 0.
    const uint64_t bitRate = static_cast<uint64_t>(sampleSize) * sampleRate * channels;
    SetFormat(sampleRate, sampleSize, channels, bitRate > UINT32_MAX ? 0 : static_cast<uint32_t>(bitRate),
              tcFormat);
    RereadAudioStreamInfo(*this);
}

WaveStream::WaveStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

// Leaves wavFile_ empty, so the copy opens a file handle of its own.
WaveStream::WaveStream(const WaveStream& other) : AudioStream(other) {}

WaveStream::~WaveStream() {
    try {
        // Needed here although the base destructor closes too: by then this part of the object is
        // gone and the call would no longer reach this class's CloseNavigation.
        CloseNavigation();
    } catch (...) {
        // closing releases only memory and file handles
    }
}

DVDBaseStream* WaveStream::Clone() const {
    return new WaveStream(*this);
}

// Builds two layers: wavFile_ is the file on disk and rawFile_ the WAV reader over it. Sizes and
// reads of the base class go through rawFile_ and so see what the reader delivers, not the bytes
// of the RIFF file.
void WaveStream::OpenRawFile(const FileSpec& spec) {
    if (rawFile_ || IsProxy() || !HasSourceFile()) return;
    RefuseMissingSource(spec);
    FileSpec copy = spec;
    try {
        wavFile_ = std::make_unique<universal_file_rt_stream>(&copy, kFileStreamRead);
    } catch (const KV_X& error) {
        if (error.GetDomain() != kDomainDVD) throw;
        ThrowCode(error.GetError(), "error from audio raw file stream");
    }
    const int32_t rc = wavFile_->GetError();
    if (rc != 0) {
        // The file was put straight into the member, so a handle with an error has to be taken out
        // again by hand.
        wavFile_.reset();
        ThrowCode(rc, "error from audio raw file stream");
    }
    rawFile_ = std::make_unique<wav_rt_stream>(wavFile_.get());
    buffer_ = std::make_unique<buffered_rt_stream>(rawFile_.get(), kAudioFileBuffer, 0);
}

// Releases without looking at navigationOpen_, so an open that failed halfway is cleared as well.
// The base version then finds its pointers empty.
void WaveStream::CloseNavigation() {
    // the reader and the buffer over it go before the file they read
    parser_.reset();
    buffer_.reset();
    rawFile_.reset();
    wavFile_.reset();
    AudioStream::CloseNavigation();
}

void WaveStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    // Also null when OpenRawFile opened nothing, so a proxy ends here with the error.
    auto* wav = dynamic_cast<wav_rt_stream*>(rawFile_.get());
    if (wav == nullptr) ThrowKVErr(1);
    // Offset 0, because positions count in the reader's output and not in the RIFF file.
    auto* parser = new (std::nothrow) pcm_stream(buffer_.get(), 0);
    if (parser == nullptr) ThrowStreamMessage(kAudioOutOfMemory);
    ParseWith(parser, "error parsing pcm audio stream");
    LoadSession();
    Stream::StreamInfoEditor& info = GetStreamInfo();
    info.SetSampleRate(wav->GetSampleRate());
    info.SetSampleSize(wav->GetBitsPerSample());
    info.SetNumChannels(wav->GetChannels());
    info.SetTCFormat(0);
    // Takes the values from the file's header and not from what StreamInfo held before, so stale
    // settings cannot describe the samples wrongly.
    ConfigurePcmParser(*parser, wav->GetSampleRate(), PcmSetting(wav->GetBitsPerSample()),
                       PcmSetting(wav->GetChannels()), 0);
}

AIFFStream::AIFFStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStream(session, uniqueID) {}

DVDBaseStream* AIFFStream::Clone() const {
    return new AIFFStream(*this);
}

// Uses the plain raw file with the linear PCM parser; the AIFF header is read separately for the
// data offset and the format. OpenRawFile comes first, so a file that is not there raises its
// "file not found" before the header is read.
void AIFFStream::PrepareNavigation() {
    OpenRawFile(ResolveDataFile(GetDefaultResolveFlags()));
    const AIFFInfo header = ReadAIFFInfo(GetDataPath());
    // The offset becomes the parser's start of data, so frame 0 is the first sample frame and not
    // the AIFF header.
    auto* parser = new (std::nothrow) pcm_stream(buffer_.get(), header.dataOffset);
    if (parser == nullptr) ThrowStreamMessage(kAudioOutOfMemory);
    ParseWith(parser, "error parsing pcm audio stream");
    // the reader refuses rates that are not finite and above 0; larger ones are refused below
    const double rate = header.sampleRate < 4.0e9 ? std::trunc(header.sampleRate) : 0.0;
    LoadSession();
    Stream::StreamInfoEditor& info = GetStreamInfo();
    info.SetSampleRate(static_cast<uint32_t>(rate));
    info.SetSampleSize(header.sampleSize);
    info.SetNumChannels(header.channels);
    info.SetTCFormat(0);
    // The parser gets the rate as the header gives it, fraction included, while StreamInfo holds
    // whole hertz.
    ConfigurePcmParser(*parser, header.sampleRate, header.sampleSize, header.channels, 0);
}
