// The elementary-stream accessor of one track of a VOB's stream plan.
#include "dvd/operations/compilation/TrackESAccessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/CommandTables.h"
#include "dvd/ifo/SubpictureUnit.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/compilation/RawBufferStream.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/StreamParamManagers.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Debug log channels of the byte reads, the highlight reads and the segment changes.
constexpr int kTrackAccessorReadChannel = 65;
constexpr int kTrackAccessorHighlightChannel = 66;
constexpr int kTrackAccessorSegmentChannel = 67;

// The code of a failed stream call; a KV_X without code and any other failure give this one.
constexpr int32_t kTrackAccessorStreamFailure = -19016;

constexpr uint32_t kTrackAccessorMPEGVideo = static_cast<uint32_t>(Stream::eStreamClassMPEGVideo);
constexpr uint32_t kTrackAccessorStillMPEG = static_cast<uint32_t>(Stream::eStreamClassStillMPEG);
constexpr uint32_t kTrackAccessorSPU = static_cast<uint32_t>(Stream::eStreamClassSPU);
constexpr uint32_t kTrackAccessorMultiSPU = static_cast<uint32_t>(Stream::eStreamClassMultiSPU);
constexpr uint32_t kTrackAccessorHLI = static_cast<uint32_t>(Stream::eStreamClassHLI);

// Every accessor built from a track draws the next value; copies keep theirs.
std::atomic<uint32_t> trackAccessorNextID{0};

// A zero code is replaced because callers read 0 as success; a KV_X that carries no code would
// otherwise turn a failed read or open into a good result.
int32_t TrackAccessorCode(const KV_X& error) {
    return error.GetError() != 0 ? error.GetError() : kTrackAccessorStreamFailure;
}

// The exception's own text; empty when it has none but its domain's name.
std::string TrackAccessorFailureText(const KV_X& error) {
    return std::strcmp(error.what(), DomainName(error.GetDomain())) == 0 ? std::string() : error.what();
}

// Both operands become double before the division, so part seconds survive: at 27 MHz, 13500000
// ticks give 0.5.
double TrackAccessorSeconds(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

// Serves the Format line of the dump. A format other than these five gives an empty string, so
// that line then ends after its tab.
const char* TrackAccessorClassName(uint32_t format) {
    switch (format) {
    case kTrackAccessorMPEGVideo:
        return "eStreamClassMPEGVideo";
    case kTrackAccessorStillMPEG:
        return "eStreamClassStillMPEG";
    case kTrackAccessorSPU:
        return "eStreamClassSPU";
    case kTrackAccessorMultiSPU:
        return "eStreamClassMultiSPU";
    case kTrackAccessorHLI:
        return "eStreamClassHLI";
    default:
        return "";
    }
}

// The display time a segment's subpicture unit is assembled for, in seconds: 0 (no stop entry) for
// the two kinds written with display time 0, else the segment's duration.
double TrackAccessorUnitSeconds(const ESSegment& segment) {
    // ReadBytes and GetCurrentAccessUnit both take the display time from here, so the unit that is
    // assembled and the size announced for it rest on the same choice about the stop entry. Change
    // it in one place only.
    return segment.counter == 2 || segment.counter == 3 ? 0.0 : TrackAccessorSeconds(segment.duration);
}

// Raises with code -1, the value by which NextAccessUnit tells the accessor's own faults from
// stream errors: it rethrows -1 and turns other codes into results.
[[noreturn]] void ThrowTrackAccessorError(const char* first, const char* second = nullptr) {
    std::string text = std::string(first) + "\n";
    if (second != nullptr) text += std::string(second) + "\n";
    ThrowDVDErrMsg(-1, text.c_str());
}

} // namespace

// The id is incremented before use, so the first accessor gets 1. Reset must run before the open,
// because OpenStream dereferences current_, which Reset sets to the first segment.
CTrackESAccessor::CTrackESAccessor(CVolumeNode& volume, const ESTrack& track, bool openFlag1, bool openFlag2)
    : volume_(&volume), track_(&track), uniqueID_(++trackAccessorNextID), format_(track.format),
      streamNumber_(static_cast<int16_t>(track.decodeNumber)), openFlag1_(openFlag1), openFlag2_(openFlag2) {
    if (format_ == kTrackAccessorHLI) highlight_ = std::make_unique<uint8_t[]>(kHighlightBytes);
    Reset();
    OpenStreamOrThrow();
}

// tracks.At runs while the argument is evaluated, so a bad index raises its error before an id is
// drawn or a stream opened.
CTrackESAccessor::CTrackESAccessor(CVolumeNode& volume, const TrackTable& tracks, std::size_t index)
    : CTrackESAccessor(volume, tracks.At(index)) {}

CTrackESAccessor::CTrackESAccessor(const CTrackESAccessor& other) {
    CopyFrom(other);
}

CTrackESAccessor& CTrackESAccessor::operator=(const CTrackESAccessor& other) {
    // Copying onto itself would clear subpictureFilled_ and close and reopen the stream at the
    // segment's start, losing the read position.
    if (this != &other) CopyFrom(other);
    return *this;
}

// Defined here because the header only forward-declares BasicSessionFileMgr, and unique_ptr needs
// the complete type to delete it.
CTrackESAccessor::~CTrackESAccessor() = default;

void CTrackESAccessor::CopyFrom(const CTrackESAccessor& other) {
    volume_ = other.volume_;
    track_ = other.track_;
    uniqueID_ = other.uniqueID_;
    format_ = other.format_;
    streamNumber_ = other.streamNumber_;
    openFlag1_ = other.openFlag1_;
    openFlag2_ = other.openFlag2_;
    mode_ = other.mode_;
    vobTime_ = other.vobTime_;
    bytePosition_ = other.bytePosition_;
    durationPosition_ = other.durationPosition_;
    // The iterator points into the track's own list, which both accessors share, so it stays valid
    // without the other accessor.
    current_ = other.current_;
    if (other.highlight_) {
        if (!highlight_) highlight_ = std::make_unique<uint8_t[]>(kHighlightBytes);
        std::memcpy(highlight_.get(), other.highlight_.get(), kHighlightBytes);
    }
    // Cleared first, so that a unit left in this object's own buffer is not taken for the other
    // accessor's when that one has none assembled.
    subpictureFilled_ = false;
    if (other.subpicture_ && other.subpictureFilled_) {
        if (!subpicture_) subpicture_ = std::make_unique<uint8_t[]>(kSubpictureBytes);
        std::memcpy(subpicture_.get(), other.subpicture_.get(), kSubpictureBytes);
        subpictureFilled_ = true;
    }
    // The open stream is not shared: each accessor owns its manager, so reading from one does not
    // move the position of the other.
    manager_.reset();
    if (track_ != nullptr && HasCurrentSegment()) OpenStreamOrThrow();
}

const ESSegment* CTrackESAccessor::GetCurrentSegment() const {
    return HasCurrentSegment() ? &*current_ : nullptr;
}

// This stays true after the track has been read to its end, since NextSegment leaves current_ on
// the last segment and only closes the stream. The end of the data shows as a null manager_;
// current_ reaches end() only when SeekToTime runs past every segment.
bool CTrackESAccessor::HasCurrentSegment() const {
    return track_ != nullptr && current_ != track_->segments.end();
}

const char* CTrackESAccessor::ModeName(Mode mode) {
    switch (mode) {
    case kByteMode:
        return "ByteMode";
    case kAUMode:
        return "AUMode";
    case kPEMode:
        return "PEMode";
    default:
        return "Unused";
    }
}

// The first call claims the mode and later calls must match it. Byte reads and unit steps move the
// same open stream, but unit steps do not update bytePosition_, so mixing them would leave the
// positions out of step. Reset, and SeekToTime through it, frees the mode again.
void CTrackESAccessor::SetMode(Mode mode) {
    if (mode_ == kUnused) {
        mode_ = mode;
    } else if (mode_ != mode) {
        ThrowDVDErrMsg(-1, "Attempted to use CTrackESAccessor in a mixed mode");
    }
}

void CTrackESAccessor::Reset() {
    mode_ = kUnused;
    vobTime_ = 0;
    bytePosition_ = 0;
    // Highlight slices are counted from VOB time 0, not from the first segment's VOBOffset;
    // ReadHighlight relies on this to hand out empty records until the segment starts.
    durationPosition_ = 0;
    if (track_ == nullptr || track_->segments.empty())
        ThrowTrackAccessorError("ERROR: Empty segment list accessed by track accessor.",
                                "  Probable error in Dravel");
    current_ = track_->segments.begin();
    vobTime_ = current_->VOBOffset;
    // The buffer may still hold the unit of a later segment, so it has to be assembled again.
    subpictureFilled_ = false;
}

// Needs a current segment, as current_ is dereferenced unchecked; the callers make sure of that.
// Failures come back as codes, with their text kept in lastOpenError_ for FailureText. A seek that
// finds no data returns kStreamEndReached and leaves that text empty.
int32_t CTrackESAccessor::OpenStream() {
    const ESSegment& segment = *current_;
    // The old manager goes before the new one is built, so this accessor does not hold two streams
    // open at once.
    manager_.reset();
    lastOpenError_.clear();
    try {
        manager_ = std::make_unique<BasicSessionFileMgr>(volume_->ProjectTree(), segment.SFRef);
        manager_->OpenStream(segment.StreamID, openFlag1_, openFlag2_);
        DVDStream& stream = manager_->GetStream();
        if ((format_ == kTrackAccessorStillMPEG || format_ == kTrackAccessorMPEGVideo) &&
            (segment.flag1 != 0 || segment.flag2 != 0)) {
            stream.SetLine21Data(int32_t(segment.flag1), segment.texts[3], double(segment.value1),
                                 int32_t(segment.flag2), segment.texts[4], double(segment.value2));
        }
        // Highlight records are built from the project's button actions, not read from a position
        // in the stream, so there is nothing to seek to; a stream without a source file is left
        // where it opened.
        if (format_ != kTrackAccessorHLI && stream.HasSourceFile()) {
            if (!manager_->SeekToTime(TrackAccessorSeconds(segment.startTime))) return kStreamEndReached;
        }
    } catch (const KV_X& error) {
        lastOpenError_ = TrackAccessorFailureText(error);
        return TrackAccessorCode(error);
    } catch (const std::exception& error) {
        lastOpenError_ = error.what();
        return kTrackAccessorStreamFailure;
    }
    // Each segment has its own subpicture unit; without this, ReadBytes would go on serving the
    // previous segment's bytes.
    if (format_ == kTrackAccessorSPU) subpictureFilled_ = false;
    return 0;
}

void CTrackESAccessor::OpenStreamOrThrow() {
    const int32_t code = OpenStream();
    if (code != 0) throw KV_X(kDomainDVD, code, lastOpenError_);
}

bool CTrackESAccessor::IsPastSegmentEnd(int64_t t) const {
    if (!HasCurrentSegment()) return false;
    // The end is exclusive: with VOBOffset 1000 and duration 500, t = 1499 is still inside and t =
    // 1500 is past the end.
    return t >= current_->VOBOffset + current_->duration;
}

int32_t CTrackESAccessor::NextSegment() {
    if (!HasCurrentSegment()) return -1;
    LogChannelScope log(kTrackAccessorSegmentChannel);
    if (log.IsEnabled()) log.Stream() << "Changing segments..." << std::endl << *current_ << *this;
    // The successor is held apart from current_, so that current_ can stay on the last segment
    // when there is none.
    SegmentIterator next = std::next(current_);
    if (next == track_->segments.end()) {
        if (log.IsEnabled()) log.Stream() << "No further segments" << std::endl;
        // Closing the stream is what marks the end of the track; ReadBytes, GetCurrentAccessUnit
        // and NextAccessUnit test manager_ for it.
        manager_.reset();
        return kStreamEndReached;
    }
    // The reference stays good after current_ moves on, because the elements of a list do not
    // move.
    const ESSegment& previous = *current_;
    current_ = next;
    // Byte positions count within one segment and are compared with its totalBytes, so they start
    // again at 0.
    bytePosition_ = 0;
    vobTime_ = current_->VOBOffset;
    int32_t result = 0;
    // When the next segment continues the same stream, a seek replaces the reopening. Subpicture
    // tracks take the OpenStream path even then, since that is where subpictureFilled_ is cleared.
    if (manager_ && current_->SFRef == previous.SFRef && current_->StreamID == previous.StreamID &&
        format_ != kTrackAccessorSPU) {
        if (log.IsEnabled()) log.Stream() << " different segment but same stream" << std::endl;
        try {
            if (!manager_->SeekToTime(TrackAccessorSeconds(current_->startTime))) result = kStreamEndReached;
        } catch (const KV_X& error) {
            result = TrackAccessorCode(error);
        }
    } else {
        if (log.IsEnabled()) log.Stream() << " different segment and different stream" << std::endl;
        result = OpenStream();
    }
    if (log.IsEnabled()) log.Stream() << "Segment changed" << std::endl << *current_ << *this;
    return result;
}

int64_t CTrackESAccessor::SeekToTime(int64_t t, uint64_t byteOffset) {
    // Starts over from the first segment, so a seek may go backwards, and it also frees the mode:
    // byte reads may follow unit steps after a seek.
    Reset();
    while (HasCurrentSegment() && t >= current_->VOBOffset + current_->duration) ++current_;
    if (!HasCurrentSegment()) return 0;
    vobTime_ = t;
    OpenStreamOrThrow();
    const ESSegment& segment = *current_;
    // Maps VOB time to stream time: with startTime 900, VOBOffset 1000 and t = 1500 the offset is
    // 1400. A t before the segment can go negative, as t = 0 gives -100, and is then held at 0.
    const int64_t offset = std::max<int64_t>(0, segment.startTime + (t - segment.VOBOffset));
    if (format_ == kTrackAccessorHLI) {
        // The next ReadHighlight slice begins at t.
        durationPosition_ = t;
        return offset;
    }
    if (format_ == kTrackAccessorSPU) {
        // A subpicture unit is assembled and handed out whole, so it cannot be entered part way
        // through.
        if (offset != 0) ThrowStreamMessage(kStreamEndReached);
        bytePosition_ = 0;
        return 0;
    }
    // OpenStream has already moved the stream to the segment's start; this second seek goes on to
    // the offset within it.
    if (!manager_->SeekToTime(TrackAccessorSeconds(offset), byteOffset))
        ThrowStreamMessage(kStreamEndReached);
    bytePosition_ = byteOffset;
    return 1;
}

// Each pass of the loop copies what the current segment can still give, then steps to the next
// segment once this one is used up. For subpicture tracks the bytes come from the assembled unit,
// for others from the stream. A failed read or open ends the call with its code.
int32_t CTrackESAccessor::ReadBytes(void* buffer, uint64_t length) {
    SetMode(kByteMode);
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t remaining = length;
    uint64_t done = 0;
    LogChannelScope log(kTrackAccessorReadChannel);
    auto trace = [&](const char* label) {
        if (!log.IsEnabled()) return;
        log.Stream() << label << remaining << "\t" << bytePosition_ << "\t"
                     << (HasCurrentSegment() ? current_->totalBytes : 0) << "\t" << done << std::endl;
    };
    trace("before read \t");
    while (remaining > 0 && HasCurrentSegment()) {
        const ESSegment& segment = *current_;
        // SeekToTime takes the byte offset unchecked, so the position may lie beyond totalBytes;
        // the test keeps the unsigned subtraction from wrapping to a huge count.
        const uint64_t left = segment.totalBytes > bytePosition_ ? segment.totalBytes - bytePosition_ : 0;
        const uint64_t n = std::min(remaining, left);
        if (!manager_)
            ThrowTrackAccessorError("ERROR: Tried to read beyond number of segments available (notHLI).",
                                    "  Probable error in Dravel");
        if (format_ == kTrackAccessorSPU) {
            if (!subpicture_) subpicture_ = std::make_unique<uint8_t[]>(kSubpictureBytes);
            // Assembled once per segment; later calls that read the rest of the unit copy from the
            // same buffer at bytePosition_.
            if (!subpictureFilled_) {
                AssembleSPU(
                    GetStream(), [this](uint8_t* buffer, uint32_t length) { ReadStoredUnit(buffer, length); },
                    subpicture_.get(), static_cast<uint32_t>(kSubpictureBytes),
                    TrackAccessorUnitSeconds(segment), segment.flag1 != 0);
                subpictureFilled_ = true;
            }
            // A segment claiming more bytes than the unit buffer holds is refused, not read past it.
            if (bytePosition_ + n > kSubpictureBytes)
                ThrowTrackAccessorError("ERROR: Subpicture segment larger than the unit buffer.");
            std::memcpy(out, subpicture_.get() + bytePosition_, n);
        } else {
            try {
                // ReadData takes a 32-bit length, so a large read is cut into pieces of at most 1
                // GiB: 2.5 GiB become 1, 1 and 0.5.
                for (uint64_t part = 0; part < n;) {
                    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(n - part, 0x40000000u));
                    manager_->ReadData(out + part, chunk);
                    part += chunk;
                }
            } catch (const KV_X& error) {
                // bytePosition_ has not moved yet, so it still marks where the failed part began.
                lastOpenError_ = TrackAccessorFailureText(error);
                return TrackAccessorCode(error);
            }
        }
        bytePosition_ += n;
        out += n;
        done += n;
        remaining -= n;
        // The step is taken as soon as the segment is used up, not on the next read, so a read
        // that ends on the border leaves the accessor at byte 0 of the next segment. A segment
        // with no bytes copies nothing and is passed over here.
        if (bytePosition_ >= segment.totalBytes) {
            const int32_t result = NextSegment();
            // The end of the track is no error when the request is met exactly. If bytes are still
            // wanted, the next pass finds manager_ null and throws: asking for 1200 bytes with
            // 1000 left copies 1000 and then raises the error.
            if (result != 0 && result != kStreamEndReached) return result;
        }
    }
    trace("after read  \t");
    return 0;
}

int32_t CTrackESAccessor::ReadHighlight(uint8_t* destination, int64_t sliceLength) {
    if (!HasCurrentSegment()) return -1;
    SetMode(kByteMode);
    if (!highlight_) highlight_ = std::make_unique<uint8_t[]>(kHighlightBytes);
    const ESSegment& segment = *current_;
    const int64_t d = durationPosition_;
    const int64_t s = segment.VOBOffset;
    LogChannelScope log(kTrackAccessorHighlightChannel);
    if (log.IsEnabled())
        log.Stream() << "highlight slice \t" << d << "\t" << sliceLength << "\t" << s << std::endl;
    // With slices of 400 and a segment starting at 1000, the slices at 0 and 400 give zeros, the
    // one at 800 writes the record and the one at 1200 keeps it. A segment that starts exactly
    // where a slice ends belongs to the next slice.
    if (d + sliceLength <= s) {
        // The slice ends before the segment starts: no highlight.
        std::memset(highlight_.get(), 0, kHighlightBytes);
    } else if (d <= s) {
        // The segment starts within the slice: its record, written from the project's button actions.
        if (!manager_)
            ThrowTrackAccessorError("ERROR: Tried to read beyond number of segments available (HLI).",
                                    "  Probable error in Dravel");
        PGCEditor pgc = volume_->ProjectTree().GetPGCByName(segment.texts[0]);
        SegmentEditor item = pgc.GetTrackByName(segment.texts[1]).FindSegmentByName(segment.texts[2]);
        ButtonActionArray actions = item.GetButtonsArray();
        // Bytes that WriteHighlight does not reach stay 0 instead of keeping the previous
        // segment's record.
        std::memset(highlight_.get(), 0, kHighlightBytes);
        RawBufferStreamBuf buffer;
        buffer.open(reinterpret_cast<char*>(highlight_.get()), kHighlightBytes, 0,
                    RawBufferStreamBuf::kReadWrite);
        std::ostream out(&buffer);
        WriteHighlight(*volume_, manager_->GetStream(), pgc, actions, out);
    }
    // Otherwise the segment started in an earlier slice: its record stays.
    durationPosition_ = d + sliceLength;
    // The full record is copied whichever case applied, so the destination must hold
    // kHighlightBytes.
    std::memcpy(destination, highlight_.get(), kHighlightBytes);
    // The record is already delivered here, so a kStreamEndReached from NextSegment means that no
    // slice follows, not that this one failed. At most one segment is passed per call.
    if (durationPosition_ >= s + segment.duration) return NextSegment();
    return 0;
}

std::optional<TrackAccessUnit> CTrackESAccessor::GetCurrentAccessUnit() {
    SetMode(kAUMode);
    if (!HasCurrentSegment()) return std::nullopt;
    const ESSegment& segment = *current_;
    TrackAccessUnit unit;
    int64_t streamTime = 0;
    if (format_ == kTrackAccessorHLI) {
        unit.classType = kTrackAccessorHLI;
        unit.size = static_cast<uint32_t>(kHighlightBytes);
    } else {
        // The stream is closed after the last segment, although current_ still points at it.
        if (!manager_) return std::nullopt;
        const VideoAccessUnit* record = manager_->GetCurrentAccessUnit();
        if (record == nullptr)
            ThrowDVDErrMsg(-1, ("Couldn't find Navigation data for " + segment.SFRef).c_str());
        unit.classType = record->classType;
        unit.size = record->size;
        if (format_ == kTrackAccessorSPU) {
            // The packs carry the unit as it is assembled, whole: with the segment's own stop entry
            // (none for the kinds shown from time 0), which the stored unit does not hold, and the
            // pad byte to the even size its head declares.
            unit.size = AssembledSPUSize(GetStream(), TrackAccessorUnitSeconds(segment));
        }
        // The record's times are in seconds; rounding rather than truncating keeps a value just
        // below a whole tick from losing that tick.
        streamTime = std::llround(record->presentationTime * static_cast<double>(kTicksPerSecond));
        unit.duration = std::llround(record->duration * static_cast<double>(kTicksPerSecond));
        if (Stream::IsVideoClass(unit.classType) || Stream::StreamMajorType(unit.classType) == 0x20000u)
            unit.picture = record;
    }
    // The reverse of the mapping in SeekToTime: stream time 1400 with startTime 900 and VOBOffset
    // 1000 gives VOB time 1500.
    unit.vobTime = streamTime + segment.VOBOffset - segment.startTime;
    if (unit.classType == kTrackAccessorSPU || unit.classType == kTrackAccessorMultiSPU ||
        unit.classType == kTrackAccessorHLI)
        unit.duration = segment.duration;
    return unit;
}

int32_t CTrackESAccessor::NextAccessUnit() {
    SetMode(kAUMode);
    if (!manager_) return kStreamEndReached;
    try {
        if (manager_->NextFrame()) {
            const std::optional<TrackAccessUnit> unit = GetCurrentAccessUnit();
            if (!unit) return kStreamEndReached;
            // A unit that starts at or after the segment's end is not handed out, even though the
            // stream goes on: with VOBOffset 1000 and duration 500, a unit at 1480 is taken, while
            // one at 1500 leads to NextSegment. vobTime_ moves only for a unit that is taken.
            if (unit->vobTime < current_->VOBOffset + current_->duration) {
                vobTime_ = unit->vobTime;
                return 0;
            }
        }
    } catch (const KV_X& error) {
        if (error.GetError() == -1) throw; // the accessor's own faults
        return TrackAccessorCode(error);
    }
    return NextSegment();
}

CStreamParamInfoBase& CTrackESAccessor::GetStreamParams() {
    CStreamParamInfoBase* params = nullptr;
    if (manager_) {
        // The stream time that matches vobTime_. Byte reads do not advance vobTime_ within a
        // segment, so in byte mode this stays at the segment's start or at the time last sought.
        int64_t context = 0;
        if (HasCurrentSegment())
            context = std::max<int64_t>(0, current_->startTime + vobTime_ - current_->VOBOffset);
        params = manager_->GetParamManager(context);
    }
    if (params == nullptr) ThrowKVErr(1);
    return *params;
}

DVDStream& CTrackESAccessor::GetStream() {
    if (!manager_) ThrowKVErr(1);
    return manager_->GetStream();
}

// ReadBytes hands this to AssembleSPU as the source of the stored unit. The smaller size is chosen
// in 64 bits before narrowing, so a stream larger than the buffer is cut to length.
uint32_t CTrackESAccessor::ReadStoredUnit(uint8_t* buffer, uint32_t length) {
    DVDStream& stream = GetStream();
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(stream.GetSize(false), length));
    if (n > 0) stream.ReadData(buffer, n, 0);
    return n;
}

std::ostream& operator<<(std::ostream& out, const CTrackESAccessor& accessor) {
    out << "TrackESAccessor" << std::endl;
    out << "    Last Mode:            \t" << CTrackESAccessor::ModeName(accessor.mode_) << std::endl;
    out << "    Unique ID:            \t" << accessor.uniqueID_ << std::endl;
    out << "    Format:               \t" << TrackAccessorClassName(accessor.format_) << std::endl;
    out << "    Current VOB Time:     \t" << accessor.vobTime_ << std::endl;
    out << "    Current byte position:\t" << accessor.bytePosition_ << std::endl;
    out << "    Current dur position: \t" << accessor.durationPosition_ << std::endl;
    return out;
}

int32_t CTrackESAccessor::ReadPayload(uint8_t* buffer, uint32_t length) {
    return ReadBytes(buffer, length);
}

int32_t CTrackESAccessor::FillHighlight(uint8_t* destination, int64_t vobuDuration) {
    return ReadHighlight(destination, vobuDuration);
}

LPCMParameters CTrackESAccessor::GetLPCMParameters() {
    LPCMParameters parameters;
    CStreamParamInfoBase* base = nullptr;
    try {
        // GetStreamParams throws when no stream is open or it has no parameters; both cases end in
        // the default parameters here, so the caller gets no exception for them.
        base = &GetStreamParams();
    } catch (const KV_X&) {
        return parameters;
    }
    const auto* pcm = dynamic_cast<const CStreamParamPCM*>(base);
    if (pcm == nullptr) return parameters;
    parameters.channels = pcm->GetChannelCount();
    // Rounded, because a rate held as 47999.9999 would otherwise be cut to 47999.
    parameters.sampleRate = static_cast<uint32_t>(std::lround(pcm->GetSampleRate()));
    parameters.bitsPerSample = pcm->GetBitsPerSample();
    parameters.emphasis = pcm->GetFlag1();
    parameters.mute = pcm->GetFlag2();
    parameters.dynamicRange = static_cast<uint8_t>(pcm->GetValue128());
    return parameters;
}

std::string CTrackESAccessor::ReaderName() const {
    const ESSegment* segment = GetCurrentSegment();
    // The last segment stays current after the end of the track, so its name is still found then.
    if (segment != nullptr && !segment->texts[1].empty()) return segment->texts[1];
    return "track " + std::to_string(track_ != nullptr ? track_->trackNumber : 0);
}
