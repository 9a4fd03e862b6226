// MPEG video over an MPEG map: entry look-up by time, the pictures of one GOP rebuilt from the entry's
// header bytes, and elementary-stream reads through the demultiplexing source.
#include "dvd/streams/MPEGVideoStreamMPEGMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/mpeg/GOPBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A map field that is not known yet.
constexpr uint32_t kMapVideoUnset = 0xFFFFFFFF;
constexpr int32_t kMapVideoReadShort = -16072;
// 90 kHz ticks per second; 27 MHz ticks per 90 kHz tick.
constexpr double kMapVideo90k = 90000.0;
constexpr int64_t kMapVideoTicksPer90k = 300;
// The largest step of one skip or fill, bytes.
constexpr int64_t kMapVideoStep = 65536;
const char kMapVideoSourceError[] = "error from video raw file stream";

// x rounded down to a whole multiple of m (m > 0), toward minus infinity.
int64_t MapVideoFloorTo(int64_t x, int64_t m) {
    int64_t q = x / m;
    if (x % m != 0 && x < 0) --q;
    return q * m;
}

// A time in 27 MHz ticks from the map's 32-bit 90 kHz stamps, less a base, taken modulo the stamps'
// range: times after the time stamps' wrap still follow the base.
int64_t MapVideoSinceBase(int64_t ticks, int64_t base) {
    // The % operator keeps the sign of the difference, so the two corrections below bring d into
    // [-kRange/2, kRange/2). A base stamp of 4294967000 and a later stamp of 704 differ by
    // -4294966296 stamps; adding the range yields 1000 stamps, that is 300000 ticks.
    constexpr int64_t kRange = (int64_t(1) << 32) * kMapVideoTicksPer90k;
    int64_t d = (ticks - base) % kRange;
    if (d < -kRange / 2) d += kRange;
    if (d >= kRange / 2) d -= kRange;
    return d;
}

} // namespace

MPEGVideoStreamMPEGMap::MPEGVideoStreamMPEGMap(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : MPEGMotionVideoStream(session, uniqueID) {}

MPEGVideoStreamMPEGMap::MPEGVideoStreamMPEGMap(const MPEGVideoStreamMPEGMap& other)
    : MPEGMotionVideoStream(other), videoFormat_(other.videoFormat_), pictureIndex_(other.pictureIndex_),
      esPosition_(other.esPosition_) {}

MPEGVideoStreamMPEGMap::~MPEGVideoStreamMPEGMap() = default;

DVDBaseStream* MPEGVideoStreamMPEGMap::Clone() const {
    return new MPEGVideoStreamMPEGMap(*this);
}

Stream::MPEGMapEditor& MPEGVideoStreamMPEGMap::Map() {
    // bound anew on each use: the session re-attaches the stream file when it loads
    GetStreamFile().GetMPEGMap(map_);
    return map_;
}

// Refills the member on each call and returns a reference to it, so the references held by a
// caller and by a method it calls are the same object.
Stream::EntryArray& MPEGVideoStreamMPEGMap::Entries() {
    entries_ = Map().GetEntryPoints();
    return entries_;
}

// ---- Navigation

void MPEGVideoStreamMPEGMap::OpenNavigation() {
    if (navigationOpen_) return;
    try {
        LoadSession();
        // Set only after LoadSession has returned; a failed load is closed again and rethrown, and
        // does not count as open here.
        navigationOpen_ = true;
    } catch (...) {
        CloseNavigation();
        throw;
    }
}

// Binary search on time since the first entry, then a choice between the two neighbours. The
// result may be an entry without video, which is why SeekToTimeEx passes it through
// SnapToVideoEntry.
uint32_t MPEGVideoStreamMPEGMap::EntryAtTime(double seconds) {
    Stream::EntryArray& entries = Entries();
    const uint32_t count = entries.GetCount();
    pictureIndex_ = 0;
    if (count == 0) return 0;
    const uint32_t pts0 = entries.GetAt(0).GetPTS();
    const double ticks = std::trunc(seconds * kMapVideo90k);
    // unsigned 32-bit arithmetic, as the stored times; times far outside the range wrap like them
    const uint32_t offset = std::isfinite(ticks) ? uint32_t(int64_t(std::fmod(ticks, 4294967296.0))) : 0;
    const uint32_t target = pts0 + offset;
    // the first entry whose time since the first entry is not below the target's (they grow across the
    // time stamps' wrap too); one second added to both sides so that targets just before the first entry
    // order below it
    const auto since = [&](uint32_t i) { return uint32_t(entries.GetAt(i).GetPTS() - pts0 + 90000u); };
    // A time 0.5 s before the first entry gives 45000, below the first entry's 90000, so entry 0
    // is chosen. More than one second before, the subtraction wraps to a huge value that sorts
    // after the entries.
    const uint32_t wanted = uint32_t(target - pts0 + 90000u);
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (since(mid) < wanted) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < count) {
        if (lo == 0) return 0;
        const uint64_t before = since(lo - 1);
        const uint64_t after = since(lo);
        // Compares with the midpoint without dividing, in 64 bits so that the sum cannot overflow.
        // Between neighbours at 90000 and 135000, a wanted 112499 takes the earlier one (224998 <
        // 225000), while 112500 is a tie and takes the later.
        return 2 * uint64_t(wanted) < before + after ? lo - 1 : lo;
    }
    // The time lies past the last entry: walk back over trailing entries without video. Entry 0
    // ends the walk whatever its duration.
    uint32_t i = count - 1;
    while (i > 0 && entries.GetAt(i).GetVideoDuration() == 0) --i;
    return i;
}

// Looks forward first, and back only when nothing follows. With durations 45045, 0, 0, 45045,
// index 1 becomes 3; with 45045, 0, 0 it becomes 0. A duration still unset (0xFFFFFFFF) is not
// zero and so counts as video.
uint32_t MPEGVideoStreamMPEGMap::SnapToVideoEntry(uint32_t index) {
    Stream::EntryArray& entries = Entries();
    const uint32_t count = entries.GetCount();
    if (count == 0) return 0;
    if (index >= count) index = count - 1;
    for (uint32_t i = index; i < count; ++i) {
        if (entries.GetAt(i).GetVideoDuration() != 0) return i;
    }
    uint32_t i = count - 1;
    while (i > 0 && entries.GetAt(i).GetVideoDuration() == 0) --i;
    return i;
}

bool MPEGVideoStreamMPEGMap::SeekToTime(double seconds) {
    double reached = 0.0;
    return SeekToTimeEx(seconds, reached);
}

bool MPEGVideoStreamMPEGMap::SeekToTimeEx(double seconds, double& reachedSeconds) {
    try {
        OpenNavigation();
        entryIndex_ = SnapToVideoEntry(EntryAtTime(seconds));
        // Must follow the assignment of entryIndex_, because the source is rewound to the byte
        // position of the entry that is current now.
        ResetDemux();
        pictures_.clear();
        Stream::EntryArray& entries = Entries();
        if (entries.GetCount() > 0) {
            const uint32_t pts0 = entries.GetAt(0).GetPTS();
            // The signed 32-bit difference stays right across the stamps' wrap: a first stamp of
            // 4294966296 and an entry stamp of 1000 are 2000 ticks apart. With no entries
            // reachedSeconds is left as the caller set it.
            reachedSeconds = double(int32_t(entries.GetAt(entryIndex_).GetPTS() - pts0)) / kMapVideo90k;
        }
        return true;
    } catch (...) {
        // A failed seek must not leave pictures that belong to the previous entry.
        pictures_.clear();
        throw;
    }
}

bool MPEGVideoStreamMPEGMap::NextGOP() {
    return StepToVideoEntry(true);
}

bool MPEGVideoStreamMPEGMap::PrevGOP() {
    return StepToVideoEntry(false);
}

bool MPEGVideoStreamMPEGMap::StepToVideoEntry(bool forward) {
    OpenNavigation();
    Stream::EntryArray& entries = Entries();
    const uint32_t count = entries.GetCount();
    uint32_t i = entryIndex_;
    for (;;) {
        // At the end, entryIndex_ stays on the last entry examined, even one without video, and
        // pictureIndex_ is not touched. The test also covers an empty map, since i + 1 >= 0 holds.
        if (forward ? i + 1 >= count : i == 0) {
            entryIndex_ = i;
            pictures_.clear();
            return false;
        }
        i = forward ? i + 1 : i - 1;
        if (entries.GetAt(i).GetVideoDuration() != 0) break;
    }
    entryIndex_ = i;
    pictureIndex_ = 0;
    ResetDemux();
    pictures_.clear();
    return true;
}

// Steps in the order the pictures are stored, not the order they are shown. At the end of the last
// entry the index stays past the list, so GetCurrentAccessUnit throws there instead of returning
// the last picture again.
bool MPEGVideoStreamMPEGMap::NextAccessUnit() {
    OpenNavigation();
    BuildGOPPictures();
    ++pictureIndex_;
    if (pictureIndex_ < pictures_.size()) return true;
    return NextGOP();
}

bool MPEGVideoStreamMPEGMap::PrevAccessUnit() {
    OpenNavigation();
    if (pictureIndex_ > 0) {
        --pictureIndex_;
        return true;
    }
    if (!PrevGOP()) return false;
    // PrevGOP has emptied the list and set the index to 0; the last picture's index is known only
    // once the entry's pictures are rebuilt.
    BuildGOPPictures();
    pictureIndex_ = pictures_.empty() ? 0 : uint32_t(pictures_.size() - 1);
    return true;
}

const VideoAccessUnit* MPEGVideoStreamMPEGMap::GetCurrentAccessUnit() {
    OpenNavigation();
    BuildGOPPictures();
    if (pictureIndex_ >= pictures_.size()) throw std::out_of_range("invalid vector<T> subscript");
    // The pointer refers into pictures_, so it is valid only until a seek or a step to another
    // entry clears the list.
    return &pictures_[pictureIndex_];
}

const VideoAccessUnit* MPEGVideoStreamMPEGMap::GetCurrentGOP() {
    OpenNavigation();
    BuildGOPPictures();
    return &gop_;
}

uint32_t MPEGVideoStreamMPEGMap::GetVideoFormat() {
    if (videoFormat_ != kVideoFormatUndetermined) return videoFormat_;
    videoFormat_ = VideoFormatOfTVSystem(static_cast<int64_t>(GetStreamInfo().GetTVSystem()));
    return videoFormat_;
}

uint64_t MPEGVideoStreamMPEGMap::GetLine21Offset(uint64_t) {
    return 0;
}

// Runs only while pictures_ is empty, so clearing that list is how the seek and step methods
// request a rebuild for a new entry. Header bytes go through the builder, unknown map fields are
// completed from its result, and the access-unit records are then derived from both.
void MPEGVideoStreamMPEGMap::BuildGOPPictures() {
    if (!pictures_.empty()) return;
    Stream::EntryArray& entries = Entries();
    if (entryIndex_ >= entries.GetCount()) return;
    // One field in 27 MHz ticks: 27000000 / 50 = 540000, and 27000000 * 1001 / 60000 = 450450.
    const uint64_t field = GetVideoFormat() == kVideoFormatPAL ? 540000 : 450450;
    Stream::EntryEditor entry = entries.GetAt(entryIndex_);
    GOPBuilder builder(field, GetStreamInfo().GetProgSeq());
    const std::string header = entry.GetHeaderData();
    const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
    builder.bytesOffered += header.size();
    builder.Consume(bytes, bytes + header.size());
    builder.EndOnce();
    const std::vector<GOPPicture>& pictures = builder.GetPictures();
    if (pictures.empty()) {
        // Header bytes that yield no picture settle an unknown duration as 0, which makes later
        // seeks and steps skip this entry.
        if (entry.GetVideoDuration() == kMapVideoUnset) entry.SetVideoDuration(0);
        return;
    }
    // complete what the map does not know yet
    const uint32_t pts = entry.GetPTS();
    const uint32_t ref = entry.GetPTSPictureNumber();
    const uint64_t end = pts == kMapVideoUnset
                             ? builder.ComputePTSs(0, 0)
                             : builder.ComputePTSs(uint64_t(pts) * kMapVideoTicksPer90k, int32_t(ref));
    const uint64_t firstTime = builder.GetInPresentionOrder(0).pts;
    // While a picture number is present, the stored PTS is replaced by the time of the first
    // picture in presentation order. Clearing the number keeps a later build from converting it
    // again.
    if (ref != kMapVideoUnset) {
        entry.SetPTS(uint32_t(firstTime / kMapVideoTicksPer90k));
        entry.SetPTSPictureNumber(kMapVideoUnset);
    }
    // Has to come after the PTS update above, because it copies the PTS as it stands now.
    if (entry.GetSPTM() == kMapVideoUnset) entry.SetSPTM(entry.GetPTS());
    // From the first presented picture to the end of the last, in 90 kHz ticks: 30 fields of
    // 450450 make 13513500 ticks, stored as 45045.
    if (entry.GetVideoDuration() == kMapVideoUnset)
        entry.SetVideoDuration(uint32_t((end - firstTime) / kMapVideoTicksPer90k));

    // Entry 0's SPTM is time zero for the presentation times. It is read after the completion
    // above, so that a build of entry 0 uses its newly set value.
    const int64_t base = int64_t(entries.GetAt(0).GetSPTM()) * kMapVideoTicksPer90k;
    const bool elementary = Map().GetMPEGStreamType() == 4;
    const uint64_t bytePos = entry.GetBytePos();
    const uint32_t gopEnd = entry.GetGOPEnd();
    const int64_t u = int64_t(field);
    std::vector<VideoAccessUnit> units;
    units.reserve(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const GOPPicture& p = pictures[i];
        VideoAccessUnit unit;
        unit.classType = 0x10003;
        // Adding half a field before rounding down gives the nearest field, which absorbs the loss
        // from 90 kHz stamps. A time of 900600 becomes 1125825 and rounds down to 900900, exactly
        // two fields of 450450.
        unit.presentationTime =
            double(MapVideoFloorTo(MapVideoSinceBase(int64_t(p.pts) + u / 2, base), u)) / kTicksPerSecond;
        unit.duration = double(p.duration) / kTicksPerSecond;
        // The first picture starts at 0, not at its own picture start, so the headers in front of
        // it belong to its unit; headerBytes below tells how many there are.
        const uint32_t start = i == 0 ? 0 : entry.GetPictureStart(uint32_t(i));
        const uint32_t next = i + 1 < pictures.size() ? entry.GetPictureStart(uint32_t(i + 1)) : gopEnd;
        // The offsets are unsigned, so a next start below this one would wrap to a huge size; such
        // a unit gets size 0.
        unit.size = next >= start ? next - start : 0;
        unit.bytePosition = elementary ? bytePos + (i == 0 ? 0 : entry.GetPictureStart(uint32_t(i)))
                                       : VideoAccessUnit::kUnknownPosition;
        unit.secondPosition = VideoAccessUnit::kUnknownPosition;
        unit.hasGOPHeader = p.gopHeaderBefore;
        unit.gopHeaderOffset = p.gopHeaderBefore ? entry.GetGOPHeaderOffset() : 0;
        unit.sequenceEndFollows = p.sequenceEndFollows;
        unit.headerBytes = i == 0 ? entry.GetPictureStart(0) : 0;
        unit.temporalReference = uint32_t(p.temporalReference);
        unit.codingType = uint32_t(p.codingType);
        unit.pictureStructure = uint32_t(p.structure);
        unit.topFieldFirst = p.topFieldFirst;
        unit.repeatFirstField = p.repeatFirstField;
        units.push_back(unit);
    }
    // Storage order can differ from presentation order, as when a picture is stored ahead of
    // others shown before it. The GOP record therefore starts from the unit with the lowest time,
    // and its size, position and duration are then taken from the entry.
    size_t earliest = 0;
    for (size_t i = 1; i < units.size(); ++i) {
        if (units[i].presentationTime < units[earliest].presentationTime) earliest = i;
    }
    gop_ = units[earliest];
    gop_.size = gopEnd;
    gop_.bytePosition = bytePos;
    gop_.duration = entry.GetVideoDuration() / kMapVideo90k;
    // Assigned last, so an exception earlier in the build leaves the list empty and the next call
    // builds again.
    pictures_ = std::move(units);
}

// ---- Sizes

uint64_t MPEGVideoStreamMPEGMap::GetSize(bool withLine21) {
    const uint64_t size = GetStreamInfo().GetSize();
    if (!withLine21) return size;
    try {
        const double duration = GetDuration();
        const double field = GetFieldDuration();
        if (!(field > 0.0)) return 0;
        // Three bytes per field and nine per tenth of a second: 10 s of 0.02 s fields adds 1500 +
        // 900 = 2400 bytes.
        const double extra = 3.0 * std::round(duration / field) + 9.0 * std::round(duration * 10.0);
        // Written as a negation so that NaN fails too; the upper bound keeps the conversion to an
        // integer defined.
        if (!(extra >= 0.0) || extra > 1.0e18) return 0;
        return size + uint64_t(extra);
    } catch (...) {
        return 0;
    }
}

uint64_t MPEGVideoStreamMPEGMap::GetSizeBetween(double t0, double t1, bool withLine21) {
    // A span equal to the whole duration is answered from the stream info, without loading
    // navigation.
    if (std::fabs(t1 - t0 - GetStreamInfo().GetDuration()) < 0.00001) return GetSize(withLine21);
    OpenNavigation();
    if (t1 < t0) return 0;
    const uint32_t first = EntryAtTime(t0);
    const uint32_t last = EntryAtTime(t1);
    Stream::EntryArray& entries = Entries();
    uint64_t sum = 0;
    // Both end entries are counted in full, so the sum is in whole GOPs.
    for (uint32_t i = first; i <= last && i < entries.GetCount(); ++i) sum += entries.GetAt(i).GetGOPEnd();
    return sum;
}

uint64_t MPEGVideoStreamMPEGMap::GetOffsetAtTime(double seconds) {
    double reached = 0.0;
    SeekToTimeEx(seconds, reached);
    // The nearest entry may lie after the time; one step back gives an entry at or before it. With
    // entries at 0 and 0.5 s, 0.3 s first reaches 0.5 and then returns to 0. The seek also moves
    // the stream's current entry.
    if (reached > seconds) PrevGOP();
    Stream::EntryArray& entries = Entries();
    return entryIndex_ < entries.GetCount() ? entries.GetAt(entryIndex_).GetBytePos() : 0;
}

// ---- Data

void MPEGVideoStreamMPEGMap::OpenSource() {
    source_.Open(GetStreamFile(), GetSessionFolderSpec(), GetDefaultResolveFlags() & ~kResolveInteractive,
                 kMapVideoSourceError);
    Stream::EntryArray& entries = Entries();
    const uint64_t at = entryIndex_ < entries.GetCount() ? entries.GetAt(entryIndex_).GetBytePos() : 0;
    source_.Rewind(at);
}

void MPEGVideoStreamMPEGMap::OpenData() {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    if (dataOpen_) return;
    OpenSource();
    // Set after OpenSource, so an open that throws is tried again by the next call.
    dataOpen_ = true;
}

void MPEGVideoStreamMPEGMap::CloseData() {
    if (!dataOpen_) return;
    source_.CloseSource();
    dataOpen_ = false;
}

// Makes the current entry's first byte elementary-stream position 0. The demultiplexer is only
// dropped here; the next ReadData makes a new one.
void MPEGVideoStreamMPEGMap::ResetDemux() {
    Stream::EntryArray& entries = Entries();
    const uint64_t at = entryIndex_ < entries.GetCount() ? entries.GetAt(entryIndex_).GetBytePos() : 0;
    source_.Rewind(at);
    esPosition_ = 0;
    source_.DropDemux();
}

// Either delivers the full length or throws; a negative length is the exception and returns 0.
int64_t MPEGVideoStreamMPEGMap::ReadData(void* buffer, int64_t length, int64_t position) {
    if (length < 0) return 0;
    OpenData();
    if (buffer == nullptr && length > 0) ThrowStreamMessage(kStreamNotInitialized);
    if (position < 0) ThrowDVDErr(kMapVideoReadShort);
    // A forward jump restarts as well: after reading up to 5000, a read at 8000 goes back to the
    // entry's start and skips 8000 bytes.
    if (uint64_t(position) != esPosition_) ResetDemux();
    // The stream's number is looked up in the map only when a demultiplexer is made: binding the map
    // costs an editor per call, and reads come an access unit at a time.
    if (!source_.HasDemux()) source_.EnsureDemux(uint8_t(Map().GetStreamID()), 0);
    // Position 200000 after a restart is reached in three steps of 65536 and one of 3392. A source
    // that runs out on the way counts as a short read.
    while (esPosition_ < uint64_t(position)) {
        const uint32_t d = uint32_t(std::min<uint64_t>(uint64_t(position) - esPosition_, kMapVideoStep));
        source_.FillRing(d);
        if (source_.Available() < d) ThrowDVDErr(kMapVideoReadShort);
        source_.Skip(d);
        esPosition_ += d;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t remaining = length;
    while (remaining > 0) {
        const int64_t missing = remaining - int64_t(source_.Available());
        if (missing > 0) source_.FillRing(uint32_t(std::min<int64_t>(missing, kMapVideoStep)));
        int32_t error = 0;
        const uint32_t got = source_.Read(out, uint32_t(std::min<int64_t>(remaining, kMapVideoStep)), &error);
        // Fewer bytes than asked are accepted and the loop goes on; only zero bytes end it, with
        // the source's own error if it gave one.
        if (got == 0) ThrowDVDErr(error != 0 ? error : kMapVideoReadShort);
        out += got;
        remaining -= got;
        // Advanced per chunk, so it matches the bytes delivered even when a later chunk throws.
        esPosition_ += got;
    }
    return length;
}

void MPEGVideoStreamMPEGMap::WriteRange(rt_stream& out, double startSeconds, double& endSeconds) {
    OpenNavigation();
    OpenData();
    auto* target = dynamic_cast<multi_rt_stream*>(&out);
    if (target == nullptr) ThrowDVDErr(kStreamNotSupported);
    // The end is sought first so that the stream is left on the start entry. Both times snap to
    // entries with video, and two times that snap to the same entry give an empty range.
    SeekToTime(endSeconds);
    Stream::EntryArray& entries = Entries();
    if (entries.GetCount() == 0) return;
    const uint64_t end = entries.GetAt(entryIndex_).GetBytePos();
    SeekToTime(startSeconds);
    const uint64_t start = entries.GetAt(entryIndex_).GetBytePos();
    if (!source_.IsOpen()) OpenSource();
    const int32_t rc = target->AppendRange(source_.GetSource(), int64_t(start), int64_t(end));
    if (rc != 0) ThrowDVDErr(rc);
}

void MPEGVideoStreamMPEGMap::SaveSession() {
    if (IsProxy()) return;
    DVDBaseStream::SaveSession();
}

void MPEGVideoStreamMPEGMap::SetLine21Data(int32_t, const std::string&, double, int32_t, const std::string&,
                                           double) {
    ThrowDVDErr(kStreamNotSupported);
}
