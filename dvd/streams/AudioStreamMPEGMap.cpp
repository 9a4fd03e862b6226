// Audio streams over an MPEG map: frame navigation from the elementary parser's time arithmetic, the
// padding pattern of MPEG audio, and reads that restart the demultiplexer at the map entry of a unit.
#include "dvd/streams/AudioStreamMPEGMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/streams/AudioStreamShared.h"
#include "dvd/streams/ElementaryAudio.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kMapAudioNotInitialized = -19001;
// Thrown by SetFormat for a sampling rate outside its short list of accepted ones.
constexpr int32_t kMapAudioRateRefused = -19923;
constexpr int32_t kMapAudioOutOfMemory = -19021;
constexpr int32_t kMapAudioReadShort = -16072;
// Largest number of bytes asked of the ring in one go, both when skipping and when copying out. It
// also keeps the 64-bit counts of the read loops within the 32-bit arguments of the ring's calls.
constexpr int64_t kMapAudioStep = 65536;
constexpr double kMapAudio90k = 90000.0;
// 44.1 kHz frame timing: units per second and per 1152-sample frame.
constexpr double kMapAudioUnitsPerSecond = 1323000000.0;
// 1323000000 units per second / 44100 samples = 30000 units per sample, and 30000 * 1152 =
// 34560000. Both numbers are whole, so LoadNavigation can compare durations as integers instead of
// as inexact doubles.
constexpr double kMapAudioUnitsPerFrame = 34560000.0;
// A read this many bytes or fewer after the demultiplexer's place continues instead of restarting.
constexpr int64_t kMapAudioContinueLimit = 1 << 20;
// Map entries may start this many 90 kHz ticks after the time looked for.
constexpr uint32_t kMapAudioEntrySlack = 750;

[[noreturn]] void MapAudioNoParser() {
    ThrowDVDErrMsg(kMapAudioNotInitialized, "Not Initialized");
}

// A StreamInfo value as the parser's signed setting; values past its range are refused by it.
int32_t MapAudioSetting(uint32_t value) {
    // Example: 192000 passes unchanged, while 0x80000000 becomes -1 rather than wrapping to some
    // other negative number.
    return value > uint32_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(value);
}

} // namespace

AudioStreamMPEGMap::AudioStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : DVDBaseStream(session, uniqueID, StreamDataMaker()) {}

AudioStreamMPEGMap::AudioStreamMPEGMap(const AudioStreamMPEGMap& other) : DVDBaseStream(other) {}

AudioStreamMPEGMap::~AudioStreamMPEGMap() = default;

// Fetches the map into map_ again on each call and returns a reference to that member, so a
// reference kept from an earlier call shows whatever the latest call loaded.
Stream::MPEGMapEditor& AudioStreamMPEGMap::Map() {
    GetStreamFile().GetMPEGMap(map_);
    return map_;
}

// Turns a parser's return code into an exception that carries the code as its error number; 0
// means success.
void AudioStreamMPEGMap::CheckParserSetting(int32_t rc, const char* what) {
    if (rc != 0) ThrowDVDErrMsg(rc, what);
}

bool AudioStreamMPEGMap::IsDataAvailable() {
    return !IsProxy() && HasSourceFile();
}

// Bits per second, from the stored size and the duration. Example: 576000 bytes over 3 s give
// 576000 * 8 / 3 = 1536000. The negated test also sends a NaN duration to the 0 result.
int64_t AudioStreamMPEGMap::GetAverageBitRate() {
    const double duration = GetDuration();
    if (!(duration > 0.0)) return 0;
    return std::llround(double(GetStreamInfo().GetSize()) * 8.0 / duration);
}

// Entry check of the navigation calls: opens navigation first and treats a parser that is still
// absent afterwards as an error, so callers can use parser_ without testing it.
void AudioStreamMPEGMap::RequireParser() {
    OpenNavigation();
    if (!parser_) MapAudioNoParser();
}

// ---- Navigation set-up

void AudioStreamMPEGMap::PrepareNavigation() {
    // The ring has to exist before the parser, which is built on the ring's stream. The new parser
    // then passes into parser_, which owns it from here on.
    source_.EnsureRing();
    dvd_audio_stream* parser = MakeElementaryParser(source_.GetRingStream());
    if (parser == nullptr) ThrowOSErr(kMapAudioOutOfMemory);
    parser_.reset(parser);
}

// Derives the first unit, the frame count and the stream duration from the parser and the stored
// size, then places navigation at the first frame. It needs the parser that PrepareNavigation
// makes.
void AudioStreamMPEGMap::LoadNavigation() {
    if (!parser_) MapAudioNoParser();
    unit_ = FirstAudioUnit(*parser_, static_cast<uint32_t>(GetStreamInfo().GetStreamClassType()));
    unit_.size = uint32_t(std::max(parser_->GetFrameSize(), 0));
    // The parser's own frame size is kept apart because unit_.size can be replaced below by an
    // average. Steps of currentPosition_ use the parser's size, and GetSizeBetween corrects for
    // the difference.
    parserFrameSize_ = unit_.size;
    firstFrame_ = uint32_t(parser_->GetBaseOffset() & 0xFFFFFFFF);
    // True for class type 0x30008 with 1152 samples per unit at 44.1 kHz. At 48 kHz the unit lasts
    // 0.024 s, which scales to 31752000 units and does not match 34560000. Rounding absorbs the
    // error of the stored double.
    is44k_ = unit_.classType == 0x30008 &&
             std::llround(unit_.duration * kMapAudioUnitsPerSecond) == int64_t(kMapAudioUnitsPerFrame);
    const uint64_t size = GetStreamInfo().GetSize();
    if (!is44k_) {
        int32_t frame = 0;
        // The parser takes a signed offset, so a larger unsigned size is capped instead of turning
        // negative.
        int64_t end = int64_t(std::min<uint64_t>(size, uint64_t(std::numeric_limits<int64_t>::max())));
        // Rounding down leaves an incomplete frame at the end out of the count, and the duration
        // is then that of the whole frames.
        parser_->OffsetToFrame(&frame, &end, kFrameRoundDown);
        parser_->FrameToTime(&streamDuration_, &frame);
        frameCount_ = uint32_t(frame);
    } else {
        // A frame count that is already set is kept, and unit_.size then stays at the parser's
        // value.
        if (frameCount_ == 0) {
            // 1152 samples / 8 bits = 144, so this is the mean frame size cut to whole bytes:
            // 192000 * 144 / 44100 = 626.9 gives 626.
            unit_.size = uint32_t(double(parser_->GetBitRate()) * 144.0 / 44100.0);
            // a bit rate of 0 gives no frame size: refused rather than divided by
            if (unit_.size == 0) MapAudioNoParser();
            // Adding 0.1 before the cut counts a last frame that is at least nine tenths there.
            // With 626-byte units, 62595 bytes are 99.99 units and count as 100, while 62500 bytes
            // are 99.84 and count as 99.
            frameCount_ = uint32_t(double(size) / unit_.size + 0.1);
        }
        streamDuration_ = frameCount_ * unit_.duration;
    }
    // Later code multiplies and steps by these three values, so a zero size or a duration that is
    // zero, negative or NaN ends navigation here.
    if (unit_.size == 0 || parserFrameSize_ == 0 || !(unit_.duration > 0.0)) MapAudioNoParser();
    frameIndex_ = firstFrame_;
    currentPosition_ = 0;
}

// Copies the parser's format into the stored stream information. Negative settings become 0, and a
// sampling rate that does not fit becomes 0 too, which SetFormat then refuses with its rate error.
void AudioStreamMPEGMap::SetupInfoFromLowerStream() {
    if (!parser_) ThrowKVErr(1);
    dataStartTime_ = parser_->GetStartTime();
    const double rate = std::round(parser_->GetSampleRate());
    SetFormat(rate > 0.0 && rate < 4.0e9 ? uint32_t(rate) : 0,
              uint32_t(std::max(parser_->GetBitsPerSample(), 0)),
              uint32_t(std::max(parser_->GetChannels(), 0)), uint32_t(std::max(parser_->GetBitRate(), 0)),
              uint32_t(std::max(parser_->GetTimecodeMode(), 0)));
}

void AudioStreamMPEGMap::StoreStreamInfo() {
    if (!parser_) ThrowKVErr(1);
    // A duration of 0 stands for navigation that has not been loaded yet; LoadNavigation fills it
    // in.
    if (streamDuration_ == 0.0)
        ThrowDVDErrMsg(kMapAudioNotInitialized, "SetupInfoFromLowerStream not yet called");
    LoadSession();
    // The duration goes in before the size is asked for, because GetSizeBetween compares its span
    // with the stored duration. With the new value in place the full span takes the shortcut to
    // GetSize; an old value would send it through the frame arithmetic.
    GetStreamInfo().SetDuration(streamDuration_);
    const uint64_t size = GetSizeBetween(0.0, streamDuration_, false);
    GetStreamInfo().SetSize(size);
    GetStreamInfo().SetAssetModDate(GetDataModDate());
    MarkSessionModified();
}

// Writes the format into the session's stream information, loading the session first. Rates other
// than the three listed throw, including the 0 that stands for an unusable parser rate.
void AudioStreamMPEGMap::SetFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                                   uint32_t bitRate, uint32_t tcFormat) {
    LoadSession();
    Stream::StreamInfoEditor& info = GetStreamInfo();
    info.SetNumChannels(channels);
    if (sampleRate != 44100 && sampleRate != 48000 && sampleRate != 96000)
        ThrowStreamMessageWithContext(kMapAudioRateRefused,
                                      "invalid audio sampling rate, must be 44.1k, 48k or 96k");
    info.SetSampleRate(sampleRate);
    info.SetSampleSize(sampleSize);
    info.SetTCFormat(tcFormat);
    info.SetBitRate(bitRate);
}

void AudioStreamMPEGMap::SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                                        uint64_t fileOffset, uint32_t tcFormat, double startSeconds) {
    LoadSession();
    // The stored offset is a 32-bit field, so a larger one is refused instead of being cut. An
    // offset of 0 leaves the stored field as it is.
    if (fileOffset > std::numeric_limits<uint32_t>::max())
        ThrowDVDErrMsg(kStreamNotSupported, "PCM file offset beyond 32 bits");
    dataStartTime_ = startSeconds;
    if (fileOffset != 0) GetStreamInfo().SetFileOffset(uint32_t(fileOffset));
    // Computed in 64 bits: 16 * 48000 * 2 = 1536000 is stored as it stands, while a product past
    // 32 bits is stored as 0.
    const uint64_t bitRate = uint64_t(sampleSize) * sampleRate * channels;
    SetFormat(sampleRate, sampleSize, channels,
              bitRate > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bitRate), tcFormat);
    // Runs last so that the information is read again with the new format already stored.
    RereadAudioStreamInfo(*this);
}

void AudioStreamMPEGMap::UpdateFromSource(const FileSpec& spec) {
    DVDBaseStream::UpdateFromSource(spec);
    RereadAudioStreamInfo(*this);
}

double AudioStreamMPEGMap::GetDataStartTime() {
    return dataStartTime_;
}

// One unit's duration, for example 0.024 s for 1152 samples at 48 kHz. It comes from unit_, which
// LoadNavigation fills.
double AudioStreamMPEGMap::GetStartTimeTolerance() {
    return unit_.duration;
}

// Loads the parameters into encParams_ at each call and returns that member, so the reference
// belongs to this stream. A stream file that is not valid throws.
Stream::AudioEncParamsEditor& AudioStreamMPEGMap::GetAudioEncParams() {
    Stream::StreamFileEditor& file = GetStreamFile();
    if (!file.IsValid()) ThrowStreamMessage(kStreamNotInitialized);
    file.GetAudioEncParams(encParams_);
    return encParams_;
}

EditorBase& AudioStreamMPEGMap::GetEncoderParams() {
    return GetAudioEncParams();
}

void AudioStreamMPEGMap::CopyEncoderParams(const EditorBase& streamFile) {
    CopyAudioEncParams(streamFile, GetAudioEncParams());
}

void AudioStreamMPEGMap::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
}

std::string AudioStreamMPEGMap::GetDataFileExtension() {
    return "pcm";
}

// ---- Navigation

void AudioStreamMPEGMap::SetUnitFromIndex() {
    unit_.bytePosition = uint64_t(unit_.size) * frameIndex_;
    unit_.presentationTime = frameIndex_ * unit_.duration;
    unit_.secondPosition = uint64_t(currentPosition_);
}

// Puts the unit's time and both positions at the stream's end and leaves frameIndex_ alone. It
// returns false in every case, so a caller can return its result directly.
bool AudioStreamMPEGMap::EndOfStream() {
    const uint64_t size = GetStreamInfo().GetSize();
    unit_.presentationTime = streamDuration_;
    unit_.bytePosition = size;
    currentPosition_ = int64_t(size);
    unit_.secondPosition = size;
    return false;
}

bool AudioStreamMPEGMap::SeekToTime(double seconds) {
    RequireParser();
    // Dropping this flag makes the next read run PositionDemux for the new unit; the steps to the
    // next and previous unit do the same.
    positioned_ = false;
    int32_t frame = 0;
    double t = seconds;
    parser_->TimeToFrame(&frame, &t, kFrameRoundNearest);
    int64_t pos = 0;
    parser_->FrameToOffset(&pos, &frame);
    frameIndex_ = uint32_t(frame);
    unit_.presentationTime = t;
    currentPosition_ = pos;
    unit_.secondPosition = uint64_t(pos);
    unit_.bytePosition = uint64_t(unit_.size) * frameIndex_;
    // The index just past the last frame still succeeds here, whereas NextAccessUnit returns false
    // on reaching it.
    if (frameIndex_ <= frameCount_) return true;
    EndOfStream();
    // Replaces the stored size that EndOfStream put here with the sum of whole units;
    // secondPosition keeps the stored size.
    unit_.bytePosition = uint64_t(unit_.size) * frameCount_;
    return false;
}

bool AudioStreamMPEGMap::NextAccessUnit() {
    positioned_ = false;
    RequireParser();
    ++frameIndex_;
    currentPosition_ += parserFrameSize_;
    SetUnitFromIndex();
    if (frameIndex_ < frameCount_) return true;
    return EndOfStream();
}

bool AudioStreamMPEGMap::PrevAccessUnit() {
    positioned_ = false;
    RequireParser();
    // Stepping back stops at the first frame and leaves the unit unchanged.
    if (frameIndex_ == firstFrame_) return false;
    --frameIndex_;
    currentPosition_ -= parserFrameSize_;
    SetUnitFromIndex();
    return true;
}

const VideoAccessUnit* AudioStreamMPEGMap::GetCurrentAccessUnit() {
    OpenNavigation();
    if (!parser_) ThrowStreamMessage(kStreamNotInitialized);
    return &unit_;
}

bool AudioStreamMPEGMap::SeekToTimeEx(double seconds, double& reachedSeconds) {
    const bool ok = SeekToTime(seconds);
    // A failed seek leaves the caller's value untouched, though the stream itself has moved to its
    // end.
    if (ok) reachedSeconds = unit_.presentationTime;
    return ok;
}
// Audio has no larger group here: the calls for a GOP act on a single access unit.
bool AudioStreamMPEGMap::NextGOP() {
    return NextAccessUnit();
}
bool AudioStreamMPEGMap::PrevGOP() {
    return PrevAccessUnit();
}
const VideoAccessUnit* AudioStreamMPEGMap::GetCurrentGOP() {
    return GetCurrentAccessUnit();
}

// Bytes between two times. A span within 10 microseconds of the stored duration returns the whole
// size without opening navigation. Missing navigation data, a failed opening and a reversed span
// give 0.
uint64_t AudioStreamMPEGMap::GetSizeBetween(double t0, double t1, bool wholeUnits) {
    if (std::fabs(t1 - t0 - GetStreamInfo().GetDuration()) < 0.00001) return GetSize(wholeUnits);
    try {
        OpenNavigation();
        if (!HasNavigationData() || !parser_) return 0;
    } catch (...) {
        return 0;
    }
    int32_t f0 = 0;
    int32_t f1 = 0;
    parser_->TimeToFrame(&f0, &t0, kFrameRoundNearest);
    parser_->TimeToFrame(&f1, &t1, kFrameRoundNearest);
    int64_t p0 = 0;
    int64_t p1 = 0;
    parser_->FrameToOffset(&p0, &f0);
    parser_->FrameToOffset(&p1, &f1);
    // The offsets count frames of the parser's size, so the difference to the unit's size is taken
    // off once per frame. Example: offsets 6270 apart over 10 frames, with a parser size of 627
    // and a unit size of 626, give 6270 - 1 * 10 = 6260.
    const int64_t size = p1 - p0 - (int64_t(parserFrameSize_) - int64_t(unit_.size)) * (int64_t(f1) - f0);
    return size > 0 ? uint64_t(size) : 0;
}

// Index of the map entry to start from for a time counted from the first entry. It expects entries
// in rising time order. An empty map gives 0 as well, so PositionDemux checks for that case
// beforehand.
uint32_t AudioStreamMPEGMap::EntryAtTime(double seconds) {
    Stream::EntryArray entries = Map().GetEntryPoints();
    const uint32_t count = entries.GetCount();
    if (count == 0) return 0;
    const uint32_t pts0 = entries.GetAt(0).GetPTS();
    const double ticks = std::trunc(seconds * kMapAudio90k);
    // The remainder keeps the tick count within what the conversions can hold, and the unsigned
    // sum then wraps as the stored times do. An infinite or NaN time counts as 0.
    const uint32_t target =
        pts0 + (std::isfinite(ticks) ? uint32_t(int64_t(std::fmod(ticks, 4294967296.0))) : 0);
    // Times since the first entry, in unsigned 32-bit arithmetic as the stored times: they grow across
    // the time stamps' wrap too.
    const uint32_t offset = target - pts0;
    // Example across the wrap: a first time of 0xFFFFFF00 and an entry at 0x00000100 are 0x200 =
    // 512 ticks apart.
    const auto since = [&](uint32_t i) { return uint32_t(entries.GetAt(i).GetPTS() - pts0); };
    uint32_t lo = 0;
    uint32_t hi = count;
    // Finds the first entry at or after the time; lo ends at count when all of them are earlier,
    // and the last entry is then used.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (since(mid) < offset) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // Example: for offset 9000 and entries at 0, 4000 and 9500, the search gives the third, which
    // is kept since 9500 <= 9000 + 750. At 9800 it would be too late and the second would be
    // taken.
    uint32_t i = lo == count ? count - 1 : lo;
    while (i > 0 && uint64_t(since(i)) > uint64_t(offset) + kMapAudioEntrySlack) --i;
    return i;
}

// ---- Data

void AudioStreamMPEGMap::OpenData() {
    OpenNavigation();
    dataOpen_ = true;
}

void AudioStreamMPEGMap::CloseData() {
    dataOpen_ = false;
    CloseNavigation();
}

// Brings the demultiplexer to a place from which the current unit can be reached. Afterwards
// readPosition_ is the place of the next ring byte relative to the unit's first byte, negative
// while bytes before the unit are still to be skipped, and unitBase_ is the unit's offset in the
// elementary stream.
void AudioStreamMPEGMap::PositionDemux() {
    if (positioned_) return;
    Stream::EntryArray entries = Map().GetEntryPoints();
    if (entries.GetCount() == 0) ThrowDVDErr(kMapAudioReadShort);
    uint32_t e = EntryAtTime(unit_.presentationTime);
    const uint32_t pts0 = entries.GetAt(0).GetPTS();
    // bytes of the elementary stream before a time: the frame sums of 44.1 kHz MPEG audio, whole
    // samples of linear PCM (whose packets start anywhere in a frame), else the parser's frames
    const bool pcm = unit_.classType == 0x30007;
    // Bytes of one sample across all channels; multiplying before dividing matters for sizes that
    // are not whole bytes, as 2 * 20 / 8 = 5.
    const int64_t sampleBytes = int64_t(parser_->GetChannels()) * parser_->GetBitsPerSample() / 8;
    auto bytesBefore = [&](double t) -> int64_t {
        if (is44k_) return int64_t(GetSizeBetween(0.0, t, false));
        // Example: 0.5 s at 48000 Hz is 24000 samples, or 96000 bytes at 4 bytes each. Rounding to
        // whole samples keeps the channels aligned.
        if (pcm) return std::max<int64_t>(0, std::llround(t * parser_->GetSampleRate())) * sampleBytes;
        int64_t pos = 0;
        parser_->TimeToOffset(&pos, &t, kFrameRoundNearest);
        return pos;
    };
    // The entry's time is that of the first access unit starting in the packet it points at. The
    // private-stream parser starts a restarted stream at that unit; MPEG audio packets are passed
    // whole, so the bytes before the unit (the entry notes how many) belong to the unit before.
    auto lead = [&](const Stream::EntryEditor& entry) -> int64_t {
        return unit_.classType == 0x30008 ? int64_t(entry.GetFirstAccessUnitPtr()) : 0;
    };
    const int64_t unitBytes = bytesBefore(unit_.presentationTime);
    if (continuable_ && source_.HasDemux()) {
        // the demultiplexer is running: a unit at or a little after its place is reached by
        // skipping, which also spares the time stamps of the entries (rounded to 90 kHz ticks)
        const int64_t ring = unitBase_ + readPosition_;
        if (unitBytes >= ring && unitBytes - ring <= kMapAudioContinueLimit) {
            readPosition_ = ring - unitBytes;
            unitBase_ = unitBytes;
            positioned_ = true;
            return;
        }
    }
    // Cleared before the restart, so an exception on the way does not leave the old place marked
    // as usable.
    continuable_ = false;
    readPosition_ = 0;
    int64_t entryBytes = 0;
    for (;;) {
        Stream::EntryEditor entry = entries.GetAt(e);
        // the entry's time since the first, across the time stamps' wrap
        const auto since = int32_t(entry.GetPTS() - pts0);
        // Example: an entry whose unit starts at byte 5000 and which notes 100 bytes before that
        // unit delivers from byte 4900.
        entryBytes = bytesBefore(double(since) / kMapAudio90k) - lead(entry);
        // an entry that starts after the unit cannot deliver it: take the one before
        if (entryBytes <= unitBytes || e == 0) break;
        --e;
    }
    entryIndex_ = e;
    // A start before the unit is recorded as a negative position, which makes the read skip the
    // bytes in between.
    if (unitBytes > entryBytes) readPosition_ = entryBytes - unitBytes;
    // The source is opened at the first restart and reused by later ones, with the interactive
    // flag taken out of the resolve flags.
    if (!source_.IsOpen())
        source_.Open(GetStreamFile(), GetSessionFolderSpec(), GetDefaultResolveFlags() & ~kResolveInteractive,
                     "error from video raw file stream");
    Stream::MPEGMapEditor& map = Map();
    source_.RestartDemux(entries.GetAt(e).GetBytePos(), uint8_t(map.GetStreamID()),
                         uint8_t(map.GetSubstreamID()));
    // The base and both flags are set after the restart has returned, so they describe a
    // demultiplexer that is really at this place.
    unitBase_ = unitBytes;
    continuable_ = true;
    positioned_ = true;
}

// Reads bytes at a position counted from the start of the current unit. The result is the full
// length or an exception, not a partial count; a negative length gives 0, and a null buffer is
// accepted for length 0.
int64_t AudioStreamMPEGMap::ReadData(void* buffer, int64_t length, int64_t position) {
    if (length < 0) return 0;
    OpenData();
    if (!parser_) MapAudioNoParser();
    if (buffer == nullptr && length > 0) ThrowStreamMessage(kStreamNotInitialized);
    // A read that follows on from the last one continues without new positioning: after 960 bytes
    // from position 0, position 960 matches. Any other position goes through PositionDemux again,
    // which restarts if the bytes have already passed.
    if (position != readPosition_) positioned_ = false;
    try {
        ReadPositioned(buffer, length, position);
    } catch (...) {
        // the demultiplexer's place is not known after a failed read
        continuable_ = false;
        positioned_ = false;
        throw;
    }
    return length;
}

// Skips forward to the position, then copies out. ReadData wraps this call because an exception
// here can leave the ring part way through.
void AudioStreamMPEGMap::ReadPositioned(void* buffer, int64_t length, int64_t position) {
    PositionDemux();
    if (position < readPosition_) ThrowDVDErr(kMapAudioReadShort); // before the entry's first byte
    while (readPosition_ != position) {
        const uint32_t d = uint32_t(std::min<int64_t>(position - readPosition_, kMapAudioStep));
        source_.FillRing(d);
        // Checked before skipping, so that readPosition_ does not move past bytes the ring never
        // held.
        if (source_.Available() < d) ThrowDVDErr(kMapAudioReadShort);
        source_.Skip(d);
        readPosition_ += d;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t remaining = length;
    while (remaining > 0) {
        // Zero or negative when the ring already holds enough, in which case it is not filled
        // again.
        const int64_t missing = remaining - int64_t(source_.Available());
        if (missing > 0) source_.FillRing(uint32_t(std::min<int64_t>(missing, kMapAudioStep)));
        int32_t error = 0;
        const uint32_t got = source_.Read(out, uint32_t(std::min<int64_t>(remaining, kMapAudioStep)), &error);
        // A smaller read than asked for just goes round the loop again; no bytes at all ends it,
        // with the ring's own error if there is one.
        if (got == 0) ThrowDVDErr(error != 0 ? error : kMapAudioReadShort);
        out += got;
        remaining -= got;
        readPosition_ += got;
    }
}

// ---- The three kinds

DVDBaseStream* PCMAudioStreamMPEGMap::Clone() const {
    return new PCMAudioStreamMPEGMap(*this);
}

dvd_audio_stream* PCMAudioStreamMPEGMap::MakeElementaryParser(rt_stream* input) {
    // Held by a smart pointer while the settings are made, so a refused setting throws without
    // leaking the parser. release() then hands it to PrepareNavigation. The other two kinds work
    // the same way.
    std::unique_ptr<pcm_stream> parser(new (std::nothrow) pcm_stream(input, 0));
    if (!parser) ThrowOSErr(kMapAudioOutOfMemory);
    Stream::StreamInfoEditor& info = GetStreamInfo();
    CheckParserSetting(parser->SetSampleRate(info.GetSampleRate()), "error setting sampleRate in pcm stream");
    CheckParserSetting(parser->SetBitsPerSample(MapAudioSetting(info.GetSampleSize())),
                       "error setting numBits in pcm stream");
    CheckParserSetting(parser->SetChannels(MapAudioSetting(info.GetNumChannels())),
                       "error setting numChannels in pcm stream");
    CheckParserSetting(parser->SetTimecodeMode(MapAudioSetting(info.GetTCFormat())),
                       "error setting Time Code Format in pcm stream");
    return parser.release();
}

DVDBaseStream* AC3AudioStreamMPEGMap::Clone() const {
    return new AC3AudioStreamMPEGMap(*this);
}

dvd_audio_stream* AC3AudioStreamMPEGMap::MakeElementaryParser(rt_stream* input) {
    std::unique_ptr<ac3_stream> parser(new (std::nothrow) ac3_stream(input));
    if (!parser) ThrowOSErr(kMapAudioOutOfMemory);
    Stream::StreamInfoEditor& info = GetStreamInfo();
    CheckParserSetting(parser->SetSampleRate(info.GetSampleRate()), "error setting sampleRate in ac3 stream");
    CheckParserSetting(parser->SetBitRate(MapAudioSetting(info.GetBitRate())),
                       "error setting bit rate in ac3 stream");
    return parser.release();
}

MPEGAudioStreamMPEGMap::MPEGAudioStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : AudioStreamMPEGMap(session, uniqueID) {}

MPEGAudioStreamMPEGMap::MPEGAudioStreamMPEGMap(const MPEGAudioStreamMPEGMap& other)
    : AudioStreamMPEGMap(other) {}

MPEGAudioStreamMPEGMap::~MPEGAudioStreamMPEGMap() {
    // the cursors point into the sequence
    sumCursor_.reset();
    cursor_.reset();
}

DVDBaseStream* MPEGAudioStreamMPEGMap::Clone() const {
    return new MPEGAudioStreamMPEGMap(*this);
}

dvd_audio_stream* MPEGAudioStreamMPEGMap::MakeElementaryParser(rt_stream* input) {
    std::unique_ptr<mpeg_audio_stream> parser(new (std::nothrow) mpeg_audio_stream(input));
    if (!parser) ThrowOSErr(kMapAudioOutOfMemory);
    Stream::StreamInfoEditor& info = GetStreamInfo();
    CheckParserSetting(parser->SetSampleRate(info.GetSampleRate()), "error setting sampleRate in mpa stream");
    const uint32_t bitRate = info.GetBitRate();
    // a rate of 0 (or past the parser's range) would give frames of no size
    CheckParserSetting(bitRate == 0 ? kAudioOutOfRange : parser->SetBitRate(MapAudioSetting(bitRate)),
                       "error setting bit rate in mpa stream");
    return parser.release();
}

// Builds the frame size pattern on first use and keeps it. The numerator over the rate is the mean
// frame size: 192000 / 8 * 1152 / 44100 = 626.9, so padding makes frames of 626 and 627 bytes
// alternate unevenly. The numerator must fit 32 bits.
void MPEGAudioStreamMPEGMap::MakeSizes() {
    if (sizes_) return;
    Stream::StreamInfoEditor& info = GetStreamInfo();
    const uint64_t numerator = uint64_t(info.GetBitRate()) / 8 * 1152;
    const uint32_t rate = info.GetSampleRate();
    if (numerator == 0 || numerator > std::numeric_limits<uint32_t>::max() || rate == 0) MapAudioNoParser();
    std::vector<AudioFrameSizePredictor::ResyncPoint> points;
    auto records = Map().GetAudioFramesizes();
    for (uint32_t i = 0; i < records.GetCount(); ++i) {
        auto record = records.GetAt(i);
        points.push_back({record.GetFrameIndex(), record.GetPhase()});
    }
    // The resync points are handed over in frame order, whatever the order of the map's records.
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.frameIndex < b.frameIndex; });
    sizes_ = std::make_unique<AudioFrameSizePredictor>(uint32_t(numerator), rate, std::move(points), 0);
    // Two cursors, so that finding the current unit's size does not move the one whose place
    // sumBytes_ belongs to.
    cursor_ = std::make_unique<AudioFrameSizePredictor::Cursor>(*sizes_);
    sumCursor_ = std::make_unique<AudioFrameSizePredictor::Cursor>(*sizes_);
    sumBytes_ = 0;
}

// Sets unit_.size to the padded size of the current frame. The error paths call it too, possibly
// before a parser exists, hence the early return.
void MPEGAudioStreamMPEGMap::SyncFrameSize() {
    if (!parser_) return;
    MakeSizes();
    // A seek past the end leaves frameIndex_ above frameCount_, so the cursor is held at the
    // count.
    const uint32_t target = std::min(frameIndex_, frameCount_);
    const uint32_t at = cursor_->GetFrameIndex();
    // A fresh cursor is used when the start is nearer than the present place: from frame 1000 to
    // 100, 100 steps forward beat 900 back, but to 700 it walks back 300.
    if (target < at && target < at - target)
        cursor_ = std::make_unique<AudioFrameSizePredictor::Cursor>(*sizes_);
    cursor_->Move(int64_t(target) - int64_t(cursor_->GetFrameIndex()));
    unit_.size = cursor_->GetFrameSize();
}

// Sum of the sizes of the frames before the given one, which is capped at the frame count.
// sumBytes_ matches the place of sumCursor_ between calls, so nearby requests cost few steps; the
// two must be changed together.
uint64_t MPEGAudioStreamMPEGMap::BytesBefore(uint32_t frame) {
    MakeSizes();
    frame = std::min(frame, frameCount_);
    if (frame < sumCursor_->GetFrameIndex() && frame < sumCursor_->GetFrameIndex() - frame) {
        sumCursor_ = std::make_unique<AudioFrameSizePredictor::Cursor>(*sizes_);
        sumBytes_ = 0;
    }
    while (sumCursor_->GetFrameIndex() < frame) {
        sumBytes_ += sumCursor_->GetFrameSize();
        sumCursor_->Forward();
    }
    while (sumCursor_->GetFrameIndex() > frame) {
        // Stepping back comes first, so the size taken off is that of the frame being left out,
        // the reverse of the forward loop. Sizes 626, 627 and 627 sum to 1880 before frame 3;
        // going back to frame 2 takes off 627 and leaves 1253.
        sumCursor_->Back();
        sumBytes_ -= sumCursor_->GetFrameSize();
    }
    return sumBytes_;
}

// Needs an existing parser, so callers open navigation first. Times that give a negative frame
// count as frame 0.
uint32_t MPEGAudioStreamMPEGMap::NearestFrame(double seconds) {
    int32_t frame = 0;
    parser_->TimeToFrame(&frame, &seconds, kFrameRoundNearest);
    return uint32_t(std::max(frame, 0));
}

bool MPEGAudioStreamMPEGMap::SeekToTime(double seconds) {
    bool ok = false;
    try {
        ok = AudioStreamMPEGMap::SeekToTime(seconds);
    } catch (...) {
        // The base seek may have moved frameIndex_ before throwing, so the size is brought in line
        // before the error goes on.
        SyncFrameSize();
        throw;
    }
    SyncFrameSize();
    // The base class places units by the parser's fixed frame size; at 44.1 kHz padding makes
    // sizes vary, so the positions are replaced by the sum of the real frames, or by the stored
    // size past the end.
    if (is44k_) {
        const uint64_t size =
            frameIndex_ > frameCount_ ? GetStreamInfo().GetSize() : BytesBefore(frameIndex_);
        unit_.bytePosition = size;
        unit_.secondPosition = size;
        currentPosition_ = int64_t(size);
    }
    return ok;
}

bool MPEGAudioStreamMPEGMap::SeekToTimeEx(double seconds, double& reachedSeconds) {
    const bool ok = SeekToTime(seconds);
    if (ok) reachedSeconds = unit_.presentationTime;
    return ok;
}

// Shared body of both steps: the base class moves the index, then the frame size and, at 44.1 kHz,
// the position are corrected.
bool MPEGAudioStreamMPEGMap::StepFrame(bool forward) {
    bool ok = false;
    try {
        ok = forward ? AudioStreamMPEGMap::NextAccessUnit() : AudioStreamMPEGMap::PrevAccessUnit();
    } catch (...) {
        SyncFrameSize();
        throw;
    }
    SyncFrameSize();
    // A step that fails keeps the positions the base class left, such as those EndOfStream set.
    if (ok && is44k_) {
        // the frames before this one, each with its own padding
        currentPosition_ = int64_t(BytesBefore(frameIndex_));
        unit_.secondPosition = uint64_t(currentPosition_);
    }
    return ok;
}

bool MPEGAudioStreamMPEGMap::NextAccessUnit() {
    return StepFrame(true);
}

bool MPEGAudioStreamMPEGMap::PrevAccessUnit() {
    return StepFrame(false);
}

bool MPEGAudioStreamMPEGMap::NextGOP() {
    return NextAccessUnit();
}

bool MPEGAudioStreamMPEGMap::PrevGOP() {
    return PrevAccessUnit();
}

// As in the base class, but summing padded frames. Both ends are rounded to the nearest frame and
// capped at the frame count; an empty or reversed range gives 0. A KV_X raised while opening also
// gives 0, while other exceptions pass through.
uint64_t MPEGAudioStreamMPEGMap::GetSizeBetween(double t0, double t1, bool wholeUnits) {
    if (std::fabs(t1 - t0 - GetStreamInfo().GetDuration()) < 0.00001) return GetSize(wholeUnits);
    try {
        if (!HasNavigationData()) return 0;
        OpenNavigation();
        if (!parser_) return 0;
    } catch (const KV_X&) {
        return 0;
    }
    const uint32_t f0 = std::min(NearestFrame(t0), frameCount_);
    const uint32_t f1 = std::min(NearestFrame(t1), frameCount_);
    if (f1 <= f0) return 0;
    // The two calls may run in either order, since the cursor walks both ways to the same sums.
    return BytesBefore(f1) - BytesBefore(f0);
}
